/*
 * Binds drive letters to shares in the path layer's tables, checks that a mapped letter answers as
 * a folder, and gathers size and free space for the drive panel. mountTEST works through mapDRIVE
 * and then judges by the folder test, since mapDRIVE returns nothing; driveFreeSPACE builds its
 * rows from the record driveINFO fills. Failures to map reach the operator as a message box, and
 * some also reach the daily log.
 */
#include "shell/drives.h"

#include "platform/path_layer.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"

namespace vorn::shell {

std::string networkErrorText(std::string_view drive, std::string_view share, int64_t number,
                             std::string_view description) {
    return "Unità:  \t'" + std::string(drive) + "'\r\nCartella:\t '" + std::string(share) +
           "'\r\n\r\nErrore di rete: " + vb::CStr(number) + "\r\n" + std::string(description);
}

void Drives::mapDRIVE(std::string& drive, std::string_view share, bool map, std::string_view user,
                      std::string_view password) {
    (void)user;
    (void)password;
    // Both tests must pass: a letter that answers but lacks the share's folder below it is mapped
    // again. On this return the caller's drive text keeps its case.
    if (isTrue(fileUtils_.folderEXISTS(drive)) &&
        isTrue(fileUtils_.folderEXISTS(drive + "\\" + std::string(share))))
        return;
    drive = vb::UCase(drive);
    platform::PathLayer& paths = files_.paths();
    paths.removeNetworkDrive(drive);
    if (!map)
        return;
    const auto error = paths.mapNetworkDrive(drive, share);
    if (!error)
        return;
    dialogs_.msgBox(networkErrorText(drive, share, error->number, error->description),
                    platform::Buttons::OK, platform::Icon::Critical, "Percorso non raggiungibile");
    // The box keeps its fixed text, which operators know; the log says where the share was looked
    // for.
    if (error->number == platform::kErrBadNetName || error->number == platform::kErrBadNetPath)
        log_.logWRITE("        **ERROR** shareTABLE", ": ", paths.shareTableDetails(share));
}

bool Drives::mountTEST(std::string& drive, std::string_view share, std::string_view user,
                       std::string_view password, bool removeFirst) {
    // A copy, because one closing "\" is cut off: "srv\data\" becomes "srv\data".
    std::string s(share);
    if (!s.empty() && s.back() == '\\')
        s.pop_back();
    if (removeFirst)
        mapDRIVE(drive, s, false, "", "");
    mapDRIVE(drive, s, true, user, password);
    // mapDRIVE gives no result, so the drive itself is asked. A failed mapping has already shown
    // its box by then.
    if (isTrue(fileUtils_.folderEXISTS(drive)))
        return true;
    log_.logWRITE("        **ERROR** testPATH", ": ", "mount " + drive + "|" + s + "|");
    return false;
}

std::optional<int32_t> Drives::driveINFO(std::string_view path, DriveInfo& info) const {
    // Reset first, so that a reused record never shows an earlier drive's figures; when the space
    // query fails, both sizes stay 0.
    info = DriveInfo{};
    info.name = vb::UCase(path);
    const char letter = platform::driveLetter(path);
    // A path without a drive letter skips this lookup: volumeName stays empty and the space is
    // asked for the path as it stands.
    const auto binding = letter ? files_.paths().drive(letter) : std::nullopt;
    if (binding) {
        const auto parts = platform::splitPath(
            binding->network ? binding->share : platform::PathLayer::fromNative(binding->folder));
        info.volumeName = parts.empty() ? "" : parts.back();
    }
    const auto space = files_.space(letter ? std::string(1, letter) + ":" : std::string(path));
    if (!space)
        return std::nullopt;
    info.totalSize = space->total;
    info.availableSpace = space->available;
    // 0x7FFFFFFF is 2,147,483,647 bytes, just under 2 GiB. The record is filled before this test,
    // so a caller can still read the full figure there.
    if (space->available > 0x7FFFFFFFULL)
        return std::nullopt;
    return static_cast<int32_t>(space->available);
}

int Drives::driveTYPE(std::string_view drive) const {
    const char letter = platform::driveLetter(drive);
    const auto binding = letter ? files_.paths().drive(letter) : std::nullopt;
    if (!binding)
        return 0;
    return binding->network ? 3 : 2;
}

void Drives::driveFreeSPACE(platform::ListTable& lvwDRV, bool add) const {
    try {
        if (add) {
            lvwDRV.clear();
            // Headings are set only when there are none, so a rebuild keeps those already present.
            if (lvwDRV.columns().empty())
                lvwDRV.setColumns({"percorso", "% disp", "dimensione", "liberi"});
        }
        const auto drives = files_.paths().drives();
        for (size_t i = 0; i < drives.size(); ++i) {
            const std::string name = std::string(1, drives[i].letter) + ":";
            DriveInfo info;
            // The result is ignored on purpose: it is empty for a drive with 2 GiB free or more,
            // while the record holds the 64-bit figures.
            driveINFO(name, info);
            // A drive that gave no size has a total of 0 and must not be divided by; 250 free of
            // 1,000 gives 25.
            const double pct = info.totalSize == 0
                                   ? 0.0
                                   : 100.0 * static_cast<double>(info.availableSpace) /
                                         static_cast<double>(info.totalSize);
            std::vector<std::string> cells = {
                info.name, vb::Format(pct, "#,##0.00"),
                vb::Format(static_cast<int64_t>(info.totalSize), "#,##0"),
                vb::Format(static_cast<int64_t>(info.availableSpace), "#,##0")};
            if (add) {
                lvwDRV.add(std::move(cells));
            } else if (i < lvwDRV.count()) {
                // Rows are matched by position, so a refresh relies on the same drives in the same
                // order as at the last rebuild. A drive beyond the last row is passed over.
                for (size_t c = 0; c < cells.size(); ++c)
                    lvwDRV.setCell(i, c, cells[c]);
            }
        }
    } catch (...) {
        // Errors are ignored, as the panel is only informative.
    }
}

} // namespace vorn::shell
