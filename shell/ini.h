// Access to the configuration file fileINI and the small path and environment routines of
// the configuration module. Every read and write goes to the file (no cache), with the
// profile semantics of platform/profile.h; fileINI is a path text resolved through the path
// layer, so the file may lie on a mapped drive.
#pragma once

#include "platform/dialogs.h"
#include "platform/file_layer.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::shell {

class Drives;

inline constexpr const char* kIniFileName = "VornSERVER_ZIRA.ini";
inline constexpr const char* kPointerFileName = "VornServer_ZIRA_SharedIniPATH.ini";
inline constexpr const char* kPointerSection = "VornSERVER_ZIRA";

class Ini {
public:
    Ini(platform::FileLayer& files, platform::Dialogs& dialogs)
        : files_(files), dialogs_(dialogs) {}

    const std::string& fileINI() const { return fileINI_; }
    void setFileINI(std::string path) { fileINI_ = std::move(path); }

    // The key's value from fileINI, at most 1,023 characters; "" when missing or empty. With
    // `show` the value is also shown in a warning box titled "|section|key|".
    std::string iniREAD(std::string_view section, std::string_view key, bool show = false) const;
    // Sets the key in fileINI (creating the file, section or key); non-zero on success.
    int32_t iniWRITE(std::string_view section, std::string_view key, std::string_view value);
    // The key's value from the given file, at most 255 characters, cut at a NUL.
    std::string iniREADFILE(std::string_view section, std::string_view key,
                            std::string_view file) const;
    // Key Dati of [PercorsoAlternativo] (up to 32,766 characters).
    std::string altDataPATH() const;
    // A key read as a whole number; an empty value counts as 0, a text that is not a number
    // as 0 too.
    int32_t iniREADLONG(std::string_view section, std::string_view key) const;

    // Locates the configuration file at start-up and sets fileINI: with the pointer file
    // peRC + "VornServer_ZIRA_SharedIniPATH.ini" present, maps its drive (mapDRV, mapDIR),
    // tests it (mountTEST with iniDIR) and takes mapDRV + iniDIR + iniNAME; otherwise
    // peRC + "VornSERVER_ZIRA.ini". When that file does not exist, shows the
    // "Il file INI non esiste!" box and answers false: the program then ends at once.
    bool locate(std::string_view peRC, Drives& drives);

private:
    platform::FileLayer& files_;
    platform::Dialogs& dialogs_;
    std::string fileINI_;
};

// The text up to its first NUL (all of it when it holds none).
std::string trimNULL(std::string_view text);
// Drops trailing blanks and adds a closing "\" unless the text already ends in a separator.
void addBACKSLASH(std::string& text);
// This system gives no Windows folders: both answer "".
std::string sysDIR();
std::string winDIR();
// TEMP, else TMP, else TMPDIR, else the system's temporary folder; with a closing separator.
std::string tempDIR();
// Folders from the environment with their fallbacks; using a fallback shows an information
// box "Attenzione!" naming it. Each answer ends in a separator.
std::string publicDIR(platform::Dialogs& dialogs);
std::string programDataDIR(platform::Dialogs& dialogs);
std::string commonFilesDIR(platform::Dialogs& dialogs);

} // namespace vorn::shell
