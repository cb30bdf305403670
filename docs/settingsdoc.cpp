// settingsdoc FILE: writes the settings reference (docs/settings.md) from the settings
// catalogue. Keys without a meaning are named on stderr (the catalogue's tests fail on them).
#include "shell/settings_reference.h"

#include <cstdio>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: settingsdoc FILE\n";
        return 2;
    }
    using namespace vorn::shell::settings_detail;
    for (const KeyReference& r : settingsReference())
        if (r.meaning.empty())
            std::cerr << "settingsdoc: [" << r.section << "] " << r.key << " has no meaning\n";
    const std::string part = std::string(argv[1]) + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << settingsMarkdown();
        if (!out) {
            std::cerr << "settingsdoc: cannot write " << part << "\n";
            return 1;
        }
    }
    return std::rename(part.c_str(), argv[1]) == 0 ? 0 : 1;
}
