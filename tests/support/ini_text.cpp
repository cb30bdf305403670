/*
 * Groups loose (section, line) pairs in two passes: a search through the sections met so far files
 * each line, then the groups are written out.
 */
#include "support/ini_text.h"

#include "platform/vb_text.h"

namespace vorn::test {

std::string iniText(const IniLines& lines) {
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;
    for (const auto& [section, line] : lines) {
        auto it = sections.begin();
        // A list, not a map, keeps sections in order of first appearance.
        while (it != sections.end() && !vb::equalsNoCase(it->first, section))
            ++it;
        if (it == sections.end())
            it = sections.insert(sections.end(), {section, {}});
        it->second.push_back(line);
    }
    std::string text;
    for (const auto& [section, body] : sections) {
        text += "[" + section + "]\r\n";
        for (const auto& l : body)
            text += l + "\r\n";
    }
    return text;
}

} // namespace vorn::test
