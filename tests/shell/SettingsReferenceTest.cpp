// The settings reference against the code: every table of the settings catalogue is in it,
// every key that a reader takes straight from the INI file (outside the catalogue) is a row of
// it naming that reader, and docs/settings.md is the page the build writes from it. A key added
// to the code without the reference, or the reference without the committed page, fails here.
#include "shell/settings_reference.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace vorn::shell::settings_detail;

namespace {

const fs::path kSource = VORN_SOURCE_DIR;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The program's sources (the tests' excluded), relative to the source folder.
std::vector<std::string> programSources() {
    std::vector<std::string> out;
    for (const char* top : {"platform", "shell", "jobs", "print", "backoffice", "app", "pdf"})
        for (const auto& e : fs::recursive_directory_iterator(kSource / top)) {
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".cpp" || ext == ".h"))
                out.push_back(fs::relative(e.path(), kSource).string());
        }
    return out;
}

// The INI access itself and the catalogue's reader: the places that read for every key.
const std::set<std::string> kReaders = {"shell/ini.h", "shell/ini.cpp", "shell/services.h",
                                        "shell/settings_io.cpp"};

const std::regex kIniRead("\\biniREAD(LONG|FILE)?\\s*\\(");

} // namespace

TEST(SettingsReference, EveryCatalogueTableIsInTheReference) {
    const std::string header = readFile(kSource / "shell/settings_catalogue.h");
    const std::string reference = readFile(kSource / "shell/settings_reference.cpp");
    const std::regex table("extern const std::span<const Key<\\w+>> (k\\w+);");
    size_t tables = 0;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), table);
         it != std::sregex_iterator(); ++it) {
        ++tables;
        EXPECT_NE(reference.find("add(" + (*it)[1].str() + ", out, seen);"), std::string::npos)
            << (*it)[1] << " is read by the settings but missing from settingsReference()";
    }
    EXPECT_GE(tables, 18u);
}

TEST(SettingsReference, EveryKeyReadOutsideTheCatalogueIsARowNamingItsReader) {
    const auto rows = settingsReference();
    std::map<std::string, std::vector<const KeyReference*>> byReader;
    for (const KeyReference& r : rows)
        if (!r.readBy.empty())
            byReader[r.readBy].push_back(&r);
    ASSERT_FALSE(byReader.empty());

    std::set<std::string> reading;
    for (const std::string& file : programSources()) {
        if (kReaders.count(file))
            continue;
        const std::string text = readFile(kSource / file);
        if (!std::regex_search(text, kIniRead))
            continue;
        reading.insert(file);
        EXPECT_TRUE(byReader.count(file))
            << file << " reads the INI outside the settings catalogue: its keys belong in the "
            << "catalogue or in directKeys() (shell/settings_reference.cpp) with this file";
        // A key named as a literal in a read must be a row of the reference.
        const std::regex literal("\\biniREAD\\s*\\([^,;]*,\\s*\"([^\"]+)\"");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), literal);
             it != std::sregex_iterator(); ++it) {
            bool known = false;
            for (const KeyReference& r : rows)
                known = known ||
                        keyPatternMatches(r.pattern.empty() ? r.key : r.pattern, (*it)[1].str());
            EXPECT_TRUE(known) << file << " reads the key " << (*it)[1]
                               << ", which the reference lacks";
        }
    }
    for (const auto& [file, keys] : byReader) {
        EXPECT_TRUE(reading.count(file)) << file << " is named as a reader but reads no key";
        // The reader names what the row says: the section and every fixed piece of the key.
        std::string text = readFile(kSource / file);
        const fs::path header = (kSource / file).replace_extension(".h");
        if (fs::exists(header))
            text += readFile(header);
        for (const KeyReference* r : keys) {
            EXPECT_NE(text.find("\"" + r->section + "\""), std::string::npos)
                << file << " does not name the section [" << r->section << "]";
            std::string piece;
            for (const char c : r->pattern + "*") {
                if (c != '*') {
                    piece += c;
                    continue;
                }
                if (!piece.empty()) {
                    EXPECT_NE(text.find(piece), std::string::npos)
                        << file << " does not name " << piece << " of [" << r->section << "] "
                        << r->key;
                }
                piece.clear();
            }
            EXPECT_FALSE(r->meaning.empty()) << r->section << " " << r->key;
        }
    }
}

TEST(SettingsReference, TheCommittedPageIsTheOneTheBuildWrites) {
    // cmake --build build --target settings_doc_update brings docs/settings.md up to date.
    const std::string committed = readFile(kSource / "docs/settings.md");
    const std::string written = settingsMarkdown();
    size_t at = 0;
    while (at < committed.size() && at < written.size() && committed[at] == written[at])
        ++at;
    const size_t line =
        committed.rfind('\n', at) == std::string::npos ? 0 : committed.rfind('\n', at);
    EXPECT_TRUE(committed == written)
        << "docs/settings.md is out of date (cmake --build build --target settings_doc_update); "
           "first difference:\n  committed: "
        << committed.substr(line, committed.find('\n', line + 1) - line)
        << "\n  written:   " << written.substr(line, written.find('\n', line + 1) - line);
    // The sections the reference once lacked, and the change notice's switch as it works.
    const std::string md = settingsMarkdown();
    for (const char* section :
         {"[Commessa]", "[Cartoline]", "[ContrattiPartner]", "[Omologazioni]", "[CartolineMarket]",
          "[CartolineSmart]", "[Liste]", "[ProgressivoSM]"})
        EXPECT_NE(md.find("\n| " + std::string(section) + " | "), std::string::npos) << section;
    EXPECT_NE(md.find("| [Notifiche] | `notifyALL` | off | switch: on only for 1 |  | switch of "
                      "the change notice"),
              std::string::npos);
}
