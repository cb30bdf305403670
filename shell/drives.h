// Network drives and disk space. A drive letter is bound to a share through the drive and
// share tables of the path layer; a share whose folder is missing fails as an unreachable
// share, with the network-error box and, from mountTEST, its log line. User and password are
// accepted for the callers' sake: the operating system mounts the shares, so they are not
// used and never shown or logged.
#pragma once

#include "platform/dialogs.h"
#include "platform/file_layer.h"
#include "platform/list_table.h"
#include "shell/daily_log.h"
#include "shell/file_utils.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::shell {

// A drive's information record.
struct DriveInfo {
    std::string name;       // the path given, upper case
    std::string volumeName; // the share's last component, or the fixed drive's folder name
    uint64_t totalSize = 0;
    uint64_t availableSpace = 0;
};

class Drives {
public:
    Drives(platform::FileLayer& files, platform::Dialogs& dialogs, DailyLog& log,
           FileUtils& fileUtils)
        : files_(files), dialogs_(dialogs), log_(log), fileUtils_(fileUtils) {}

    // Maps (or with `map` false unmaps) the share to the letter; the caller's drive text is
    // turned to upper case. Does nothing when the drive and drive + "\" + share already
    // answer as folders. Any failure shows the "Percorso non raggiungibile" box and leaves
    // the drive as it was.
    void mapDRIVE(std::string& drive, std::string_view share, bool map, std::string_view user,
                  std::string_view password);
    // Drops one closing "\" of the share, removes an old mapping first when asked, maps, and
    // answers whether the drive answers as a folder afterwards; when it does not, writes
    // "        **ERROR** testPATH: mount X:|share|" to the log.
    bool mountTEST(std::string& drive, std::string_view share, std::string_view user,
                   std::string_view password, bool removeFirst);
    // The same for a drive text the caller keeps as it is.
    bool mountTEST(std::string_view drive, std::string_view share, std::string_view user,
                   std::string_view password, bool removeFirst) {
        std::string d(drive);
        return mountTEST(d, share, user, password, removeFirst);
    }

    // Fills the record and answers the available space as a 32-bit number; nullopt when the
    // drive is unknown or the space does not fit 32 bits (the record still holds it).
    std::optional<int32_t> driveINFO(std::string_view path, DriveInfo& info) const;
    // 0 unknown, 2 fixed, 3 network.
    int driveTYPE(std::string_view drive) const;
    // The drive panel lvwDRV: one row per bound drive (name, free percentage "#,##0.00",
    // total and available bytes "#,##0"); with `add` the list is rebuilt, else row i is
    // updated in place.
    void driveFreeSPACE(platform::ListTable& lvwDRV, bool add) const;

private:
    platform::FileLayer& files_;
    platform::Dialogs& dialogs_;
    DailyLog& log_;
    FileUtils& fileUtils_;
};

// The network-error box text for a drive, a share and an error.
std::string networkErrorText(std::string_view drive, std::string_view share, int64_t number,
                             std::string_view description);

} // namespace vorn::shell
