// The about box frmABOUT without Qt: the version label, the information list (code-pool sizes
// and the configuration report), the version notes and the editor of the INI file.
//
// The editor shows the whole file as it stands and saves what it holds, without any check of
// the INI syntax; the running server keeps the settings it read at start-up. The save goes
// through a temporary file in the same folder and a rename, so a failed write leaves the old
// file whole, and the file keeps mode 0600 (it holds passwords). Its text is never logged.
// Passwords are never shown: the editor holds the mask in place of the value of every key that
// the settings catalogue marks secret, and a save puts the file's value back where the mask
// still stands (a value typed in its place is saved as typed).
#pragma once

#include "platform/list_table.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::shell {

class Services;

struct ProgramVersion {
    int major = 1;
    int minor = 0;
    int revision = 0;
};

inline constexpr const char* kAboutCaption = "Vorn Server ZIRA - Informazioni su...";
inline constexpr const char* kVersionNotesFile = "VornServer_ZIRA.info";
// The publisher's addresses behind the two link labels.
inline constexpr const char* kPublisherWeb = "https://www.vornapps.example/";
inline constexpr const char* kPublisherMail = "mailto:info@vornapps.example";

class AboutBox {
public:
    AboutBox(Services& services, ProgramVersion version = {});

    // Form_Load: the version label, the INI editor and the information list.
    void load();

    // "Versione 1.0 (0)"
    const std::string& versionLabel() const { return version_; }
    // The INI file's lines joined with CR LF (no line break after the last), each secret value
    // masked; "" without file.
    const std::string& iniText() const { return iniText_; }
    // The version notes peRC + "VornServer_ZIRA.info", joined in the same way.
    const std::string& notesText() const { return notes_; }
    // The information list: columns "variable" and "value".
    platform::ListTable& info() { return info_; }
    // What the box shows, as one text (CR LF between lines): the version label, then
    // "[lvwINFO]" and one "variable<TAB>value" line per row, "[txtINI]" and the editor's text,
    // "[txtINFO]" and the version notes. A script that answers the boxes gets the box so.
    std::string shownText() const;

    // The rows of the information list (loadINFO).
    static std::vector<std::pair<std::string, std::string>> infoRows(Services& services);
    // Lines of a text file joined with CR LF ("" when it does not exist).
    static std::string joinedLines(Services& services, std::string_view path);

    // cmdSaveINI_Click with the editor's text: asks, then replaces the file with the text and
    // one CR LF. Answers whether the file was written.
    bool saveINI(const std::string& editorText);
    // The INI text with the value of every secret key (when it has one) replaced by the mask.
    static std::string maskedIni(const std::string& text);
    // The editor's text with every masked secret given back its value from the file's text (the
    // same key, in the same section, the same occurrence); the lines joined with CR LF.
    static std::string unmaskedIni(const std::string& editorText, const std::string& fileText);
    // The save itself: temporary file, mode 0600, rename over the INI file.
    static bool writeIniFile(Services& services, const std::string& path, const std::string& bytes);

    // A link label clicked: its address opened with the associated program.
    void openLink(std::string_view address);

private:
    Services& svc_;
    std::string version_;
    std::string iniText_;
    std::string notes_;
    platform::ListTable info_{"lvwINFO"};
};

} // namespace vorn::shell
