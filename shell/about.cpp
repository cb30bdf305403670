/*
 * Fills the about box with the version, tracking code counts, info rows, INI text and version
 * notes, and saves the INI text edited there. load() masks the secrets before the text is kept for
 * the editor; saveINI() reads the file again and puts the masked values back before replacing it.
 * Both directions parse with iniLines() and rely on shown(), so a change to what is masked has to
 * be matched by what unmaskedIni() restores.
 */
#include "shell/about.h"

#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "records/text_lines.h"
#include "shell/info_report.h"
#include "shell/secret_mask.h"
#include "shell/services.h"
#include "shell/settings.h"
#include "shell/settings_reference.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn::shell {

namespace {

constexpr const char* kCrLf = "\r\n";

// The INI file's lines with what the box needs to know of each: the section it stands in and,
// for a line "key=value", its key, its value and whether the key is a secret (by the settings
// catalogue or by its name).
struct IniLine {
    // The line as read, without its line end. joined() writes this and not the value, so an edit
    // takes effect only when made here.
    std::string text;
    std::string section;
    std::string key;   // "" when the line holds no key
    std::string value; // without the blanks around it
    bool secret = false;
    // What the editor shows in place of the value; the value itself when nothing is masked.
    std::string shown() const {
        // An empty secret stays empty, so the editor tells a password that is not set from one
        // that is hidden.
        return secret ? (value.empty() ? value : Secret::masked()) : shownValue(key, value);
    }
};

std::string trimmed(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    return std::string(text.substr(b, e - b));
}

bool isSecretKey(const std::string& section, const std::string& key) {
    // Built at the first call and kept, since the question is asked for each line with a key.
    static const std::vector<settings_detail::KeyReference> keys =
        settings_detail::settingsReference();
    for (const auto& k : keys)
        if (k.secret && vb::equalsNoCase(k.section, section) && vb::equalsNoCase(k.key, key))
            return true;
    return false;
}

std::vector<IniLine> iniLines(const std::string& text) {
    std::vector<IniLine> out;
    std::string section;
    for (std::string& line : records::splitLines(text)) {
        IniLine l;
        const std::string t = trimmed(line);
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            // Holds for the header line itself and the lines after it, up to the next header;
            // lines before the first header have the section "".
            section = trimmed(std::string_view(t).substr(1, t.size() - 2));
        } else if (const std::size_t eq = line.find('='); eq != std::string::npos && t[0] != ';') {
            // Cuts at the first "=", so the value may hold others: "a = b=c" gives the key "a" and
            // the value "b=c".
            l.key = trimmed(std::string_view(line).substr(0, eq));
            l.value = trimmed(std::string_view(line).substr(eq + 1));
            // Either test is enough: a key missing from the catalogue is still hidden when its
            // name gives it away.
            l.secret = isSecretKey(section, l.key) || isSecretName(l.key);
        }
        l.section = section;
        // Moved only now, since the key and the value are cut from the line above.
        l.text = std::move(line);
        out.push_back(std::move(l));
    }
    return out;
}

std::string joined(const std::vector<IniLine>& lines) {
    std::string out;
    // The line end stands between lines and not after the last one; saveINI() adds the final one.
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i ? kCrLf : "") + lines[i].text;
    return out;
}

} // namespace

std::string AboutBox::maskedIni(const std::string& text) {
    std::vector<IniLine> lines = iniLines(text);
    for (IniLine& l : lines)
        if (!l.key.empty())
            if (const std::string shown = l.shown(); shown != l.value)
                l.text = l.text.substr(0, l.text.find('=') + 1) + shown;
    return joined(lines);
}

std::string AboutBox::unmaskedIni(const std::string& editorText, const std::string& fileText) {
    // The n-th line of a key in a section takes what its masks stood for from the n-th line of
    // that key in that section of the file.
    const std::vector<IniLine> file = iniLines(fileText);
    // The count is the lambda's own copy and falls by one at each match: with 1, the first match
    // is passed over and the second returned.
    auto original = [&](const IniLine& l, int nth) -> const IniLine* {
        for (const IniLine& f : file)
            if (vb::equalsNoCase(f.section, l.section) && vb::equalsNoCase(f.key, l.key))
                if (nth-- == 0)
                    return &f;
        return nullptr;
    };
    std::vector<IniLine> lines = iniLines(editorText);
    // Walks the editor's lines, not the file's: a line deleted in the editor stays deleted, and
    // one without a counterpart in the file is kept as typed.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        IniLine& l = lines[i];
        if (l.key.empty())
            continue;
        int nth = 0;
        // Counts the lines above with the same section and key, so the second of two equal keys
        // gets 1. The loop changes only the text of a line, which leaves these comparisons valid.
        for (std::size_t j = 0; j < i; ++j)
            nth += vb::equalsNoCase(lines[j].section, l.section) &&
                   vb::equalsNoCase(lines[j].key, l.key);
        const IniLine* f = original(l, nth);
        if (!f || f->value.empty() || f->shown() == f->value)
            continue; // nothing of the file's line was masked
        // Tested before any value is worked out, because taking the whole line also brings back
        // the blanks that masking dropped.
        if (l.value == f->shown()) {
            l.text = f->text; // left as shown: the file's line as it stands
            continue;
        }
        // A secret is either the bare mask, which stands for the file's value, or a new value
        // taken whole. The value of another key may be masked in part, so unmaskedValue() gets the
        // file's value to restore from.
        const std::string value = l.secret ? (l.value == Secret::kMask ? f->value : l.value)
                                           : unmaskedValue(l.key, l.value, f->value);
        if (value != l.value)
            l.text = l.text.substr(0, l.text.find('=') + 1) + value;
    }
    return joined(lines);
}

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
    for (const std::string& line : records::splitLines(*text)) {
        // A flag and not a test for empty output, which would lose the empty lines at the start of
        // a file.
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
    // The value passes shownINFO() together with its variable's name, so the box and shownText()
    // get it only in the form meant for display.
    for (const platform::ListRow& r : w.lvwINFO.rows())
        rows.emplace_back(r.cell(0), shownINFO(r.cell(0), r.cell(1)));
    rows.emplace_back(rule, "");
    return rows;
}

void AboutBox::load() {
    iniText_ = maskedIni(joinedLines(svc_, svc_.ini().fileINI()));
    // Emptied first, so that loading again does not list the rows twice.
    info_.clear();
    notes_.clear();
    for (auto& [name, value] : infoRows(svc_))
        info_.add({name, value});
    notes_ = joinedLines(svc_, svc_.peRC() + kVersionNotesFile);
}

std::string AboutBox::shownText() const {
    std::string out = version_ + kCrLf + "[lvwINFO]";
    for (const platform::ListRow& r : info_.rows())
        out += kCrLf + r.cell(0) + "\t" + r.cell(1);
    // Takes the INI text as load() or saveINI() left it, already masked.
    return out + kCrLf + "[txtINI]" + kCrLf + iniText_ + kCrLf + "[txtINFO]" + kCrLf + notes_;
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
    // The masked passwords get their values back from the file as it stands now.
    if (!writeIniFile(svc_, file, unmaskedIni(editorText, joinedLines(svc_, file)) + kCrLf)) {
        // The old file is still whole: say so instead of confirming.
        d.msgBox("Impossibile salvare il file INI:" + std::string(kCrLf) + "[" + file + "]" +
                     kCrLf + "Il file non è stato modificato.",
                 platform::Buttons::OK, platform::Icon::Critical, "File INI non salvato");
        return false;
    }
    d.msgBox("Le modifiche al file INI sono state salvate.", platform::Buttons::OK,
             platform::Icon::Information, "File INI salvato");
    // Masked again, because a newly typed password stands in the editor's text in clear. A
    // declined or failed save returns earlier and leaves the kept text as it was.
    iniText_ = maskedIni(editorText);
    return true;
}

void AboutBox::openLink(std::string_view address) { svc_.processes().openOrReport(address); }

} // namespace vorn::shell
