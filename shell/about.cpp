#include "shell/about.h"

#include "platform/vb_format.h"
#include "shell/services.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn::shell {

namespace {

constexpr const char* kCrLf = "\r\n";

// Lines as a line reader sees them: CR LF, LF or CR end a line; a last line without an end
// counts, an end after the last line adds no empty line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            continue;
        }
        line += c;
        open = true;
    }
    if (open)
        lines.push_back(std::move(line));
    return lines;
}

} // namespace

AboutBox::AboutBox(Services& services, ProgramVersion version)
    : svc_(services),
      version_("Versione " + std::to_string(version.major) + "." + std::to_string(version.minor) +
               " (" + std::to_string(version.revision) + ")") {
    info_.setColumns({"variable", "value"});
}

std::string AboutBox::joinedLines(Services& services, std::string_view path) {
    if (path.empty() || !services.files().isFile(path))
        return "";
    const auto text = services.files().readAll(path);
    if (!text)
        return "";
    std::string out;
    bool first = true;
    for (const std::string& line : splitLines(*text)) {
        if (!first)
            out += kCrLf;
        out += line;
        first = false;
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> AboutBox::infoRows(Services& services) {
    platform::WindowState& w = services.window();
    const std::pair<const char*, const platform::ListTable*> pools[] = {
        {"Norvesta MARKET (buste)", &w.lstBUSTE}, {"Norvesta MARKET (bustoni)", &w.lstBUSTONI},
        {"Oxel SMART (buste)", &w.lstSMART},      {"Oxel SMART (bustoni)", &w.lstSMARTONI},
        {"Jolb MARKET (buste)", &w.lstJOLB},      {"Zirvan XOD (buste)", &w.lstZ1},
        {"Zirvan PRV (buste)", &w.lstZ2},         {"Zirvan FIZU (buste)", &w.lstZ3},
        {"Zirvan OSMI (buste)", &w.lstZ4},        {"Zirvan DUVRA (buste)", &w.lstZ5},
        {"Zirvan QEMAR (buste)", &w.lstZ6},       {"Zirvan PEV (buste)", &w.lstZ7},
        {"Zirvan FUZ (buste)", &w.lstZ8},         {"Zirvan BELSIRA (buste)", &w.lstZ9},
        {"Zirvan CORMALE (buste)", &w.lstZA},     {"Zirvan FALDIVENTO (buste)", &w.lstZB},
    };
    std::vector<std::pair<std::string, std::string>> rows;
    rows.emplace_back("** codici di tracciamento -----", "");
    for (const auto& [name, list] : pools)
        rows.emplace_back(name, vb::Format(list->count(), "#,##0"));
    const std::string rule(31, '-');
    rows.emplace_back(rule, "");
    for (const platform::ListRow& r : w.lvwINFO.rows())
        rows.emplace_back(r.cell(0), r.cell(1));
    rows.emplace_back(rule, "");
    return rows;
}

void AboutBox::load() {
    iniText_ = joinedLines(svc_, svc_.ini().fileINI());
    info_.clear();
    notes_.clear();
    for (auto& [name, value] : infoRows(svc_))
        info_.add({name, value});
    notes_ = joinedLines(svc_, svc_.peRC() + kVersionNotesFile);
}

bool AboutBox::writeIniFile(Services& services, const std::string& path, const std::string& bytes) {
    // The INI holds passwords: the file is readable by its owner only.
    return services.files().replace(path, bytes, 0600);
}

bool AboutBox::saveINI(const std::string& editorText) {
    platform::Dialogs& d = svc_.dialogs();
    if (d.msgBox("Vuoi salvare le modifiche fatte al file INI?", platform::Buttons::YesNo,
                 platform::Icon::Question, "Salva file INI") != platform::Answer::Yes)
        return false;
    const std::string& file = svc_.ini().fileINI();
    if (!writeIniFile(svc_, file, editorText + kCrLf)) {
        // The old file is still whole: say so instead of confirming.
        d.msgBox("Impossibile salvare il file INI:" + std::string(kCrLf) + "[" + file + "]" +
                     kCrLf + "Il file non è stato modificato.",
                 platform::Buttons::OK, platform::Icon::Critical, "File INI non salvato");
        return false;
    }
    d.msgBox("Le modifiche al file INI sono state salvate.", platform::Buttons::OK,
             platform::Icon::Information, "File INI salvato");
    iniText_ = editorText;
    return true;
}

void AboutBox::openLink(std::string_view address) { svc_.processes().openOrReport(address); }

} // namespace vorn::shell
