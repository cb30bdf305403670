/*
 * Finds the program's INI file, reads and writes its keys, and works out standard folders from
 * environment variables. locate stores the path in fileINI_, which iniREAD, iniWRITE, iniREADLONG
 * and altDataPATH then use. iniREADFILE takes a path of its own, so locate can read the pointer
 * file before fileINI_ is settled.
 */
#include "shell/ini.h"

#include "shell/drives.h"

#include "platform/codec.h"
#include "platform/profile.h"
#include "platform/vb_text.h"

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <system_error>

namespace vorn::shell {
namespace {

using platform::profile::readStringFile;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    // getenv gives null for an unset variable, which a string must not be built from. Unset and
    // empty look the same to the callers.
    return v ? platform::utf8ToCp1252(v) : std::string();
}

// The first variable that is set, else the fallback with the operator told about it.
std::string envFolder(platform::Dialogs& dialogs, std::initializer_list<const char*> names,
                      const std::string& fallback, const char* what) {
    std::string v;
    for (const char* n : names) {
        v = env(n);
        // Variable names are case-sensitive on Linux, so "ProgramData" is also tried as
        // "PROGRAMDATA".
        if (v.empty())
            v = env(vb::UCase(n).c_str());
        if (!v.empty())
            break;
    }
    // Nothing is remembered between calls, so each call that finds no variable shows the box
    // again.
    if (v.empty()) {
        v = fallback;
        dialogs.msgBox(std::string("Impossibile determinare la cartella '") + what + "'\r\n" +
                           "verrà usata: '" + fallback + "'",
                       platform::Buttons::OK, platform::Icon::Information, "Attenzione!");
    }
    addBACKSLASH(v);
    return v;
}

} // namespace

std::string Ini::iniREAD(std::string_view section, std::string_view key, bool show) const {
    std::string value;
    if (const auto file = files_.native(fileINI_))
        value = readStringFile(*file, section, key, 1024);
    // The bars make blanks at either end of the value visible.
    if (show)
        dialogs_.msgBox("|" + value + "|", platform::Buttons::OK, platform::Icon::Exclamation,
                        "|" + std::string(section) + "|" + std::string(key) + "|");
    return value;
}

int32_t Ini::iniWRITE(std::string_view section, std::string_view key, std::string_view value) {
    const auto file = files_.native(fileINI_);
    if (!file)
        return 0;
    return platform::profile::writeStringFile(*file, section, key, value) ? 1 : 0;
}

std::string Ini::iniREADFILE(std::string_view section, std::string_view key,
                             std::string_view file) const {
    const auto native = files_.native(file);
    if (!native)
        return "";
    return trimNULL(readStringFile(*native, section, key, 256));
}

std::string Ini::altDataPATH() const {
    const auto file = files_.native(fileINI_);
    if (!file)
        return "";
    return readStringFile(*file, "PercorsoAlternativo", "Dati", 32767);
}

int32_t Ini::iniREADLONG(std::string_view section, std::string_view key) const {
    const std::string v = iniREAD(section, key);
    if (v.empty())
        return 0;
    const auto n = vb::tryCDbl(v);
    // An empty, non-numeric or far too large value reads as 0, so a caller cannot tell these from
    // a stored 0. The bounds carry a half because CLng rounds: 2147483647.4 passes and becomes
    // 2147483647.
    if (!n || *n < -2147483648.5 || *n > 2147483647.5)
        return 0;
    return vb::CLng(*n);
}

bool Ini::locate(std::string_view peRC, Drives& drives) {
    const std::string pointer = std::string(peRC) + kPointerFileName;
    std::string folder;
    std::string name;
    if (files_.isFile(pointer)) {
        // Not const, because mapDRIVE turns the drive text to upper case in place.
        std::string mapDRV = iniREADFILE(kPointerSection, "mapDRV", pointer);
        const std::string mapDIR = iniREADFILE(kPointerSection, "mapDIR", pointer);
        const std::string iniDIR = iniREADFILE(kPointerSection, "iniDIR", pointer);
        name = iniREADFILE(kPointerSection, "iniNAME", pointer);
        drives.mapDRIVE(mapDRV, mapDIR, true, "", "");
        // When the letter already holds iniDIR as a folder, mountTEST leaves the mapping alone.
        // Its answer is not used here; the test for the INI file below decides.
        drives.mountTEST(mapDRV, iniDIR, "", "", true);
        // Joined without a separator: "X:" and "\conf" give "X:\conf".
        folder = mapDRV + iniDIR;
    } else {
        folder = std::string(peRC);
        name = kIniFileName;
    }
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/'))
        folder.push_back('\\');
    // Set before the test, so the path stays in place for later reads and writes even when locate
    // answers false.
    fileINI_ = folder + name;
    if (files_.isFile(fileINI_))
        return true;
    dialogs_.msgBox("iniSharedPATH=\t[" + folder + "]\r\niniSharedFILE=\t[" + name + "]",
                    platform::Buttons::OK, platform::Icon::Critical, "Il file INI non esiste!");
    return false;
}

std::string trimNULL(std::string_view text) {
    const size_t nul = text.find('\0');
    return std::string(nul == std::string_view::npos ? text : text.substr(0, nul));
}

void addBACKSLASH(std::string& text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (text.empty() || (text.back() != '\\' && text.back() != '/'))
        text.push_back('\\');
}

// Both give an empty text, without the closing separator the other folder functions add.
std::string sysDIR() { return ""; }
std::string winDIR() { return ""; }

std::string tempDIR() {
    std::string v;
    for (const char* n : {"TEMP", "TMP", "TMPDIR"}) {
        v = env(n);
        if (!v.empty())
            break;
    }
    if (v.empty()) {
        std::error_code ec;
        // Asked only when none of the three variables is set. The `ec` form reports failure
        // without throwing, and "/tmp" is the last resort; unlike envFolder, no box is shown.
        const auto p = std::filesystem::temp_directory_path(ec);
        v = ec ? "/tmp" : platform::utf8ToCp1252(p.native());
    }
    addBACKSLASH(v);
    return v;
}

std::string publicDIR(platform::Dialogs& d) {
    return envFolder(d, {"PUBLIC"}, "c:\\Users\\Public", "Public");
}

std::string programDataDIR(platform::Dialogs& d) {
    return envFolder(d, {"ProgramData"}, "c:\\ProgramData", "File Comuni");
}

std::string commonFilesDIR(platform::Dialogs& d) {
    return envFolder(d, {"CommonProgramFiles"}, "c:\\Program Files\\Common Files", "File Comuni");
}

} // namespace vorn::shell
