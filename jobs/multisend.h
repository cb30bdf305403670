// Multi-send requests: customers' sender programs drop a request (a "*.txt" file) with
// companion files of the same name into their multi-send folder under the intake share. Each
// pass files every request's files into a time-stamped subfolder, forwards the files of three
// customers to their processing folders, copies one sub-customer's zips to its broker's
// inbox, removes the dropped files and counts the requests for the notification mails.
//
// A dropped file is removed only when each of its copies has been read back
// equal to it; a copy that fails leaves the dropped file where it was and is logged. No copy
// follows a symbolic link, neither a dropped link nor one planted where a copy goes. Names found
// in the folders are used literally: they are never expanded as patterns, and a name that
// holds a path separator is left alone.
#pragma once

#include "backoffice/mail_send.h"
#include "backoffice/mail_texts.h"
#include "shell/services.h"
#include "shell/settings.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vorn::jobs {

class MultiSend final : public backoffice::MultiSendService {
public:
    // Reads the multi-send folders and forwarding targets (settings.multi) and the intake
    // folder (settings.general.pathFTP) at each pass.
    // `missing` holds the folders whose absence the log has named (shared by the objects that
    // look at the same folders; null: this object's own).
    MultiSend(shell::Services& services, const shell::Settings& settings,
              std::shared_ptr<std::set<std::string>> missing = nullptr);

    // massivaAlertTEST: processes every multi-send folder and the group folder, refreshes the
    // counters and answers the total number of requests found.
    int massivaAlertTEST() override;
    // cntMASSIVA: the counters of the last pass.
    const backoffice::MultiSendCounts& cntMASSIVA() const override { return counts_; }

    // numMULTI: processes one folder; the number of requests ("*.txt") found there.
    int numMULTI(const std::string& folder);
    // multiCOPY_CONNECT: forwards one file when its folder and kind call for it. False when a
    // forwarding step failed (the caller then keeps the dropped file).
    bool multiCOPY_CONNECT(const std::string& fullPath, const std::string& name);
    // multiCOPY_TIPO: "FATT" (first file entry a ".csv"), "RACC" (a ".xls") or "NULL".
    std::string multiCOPY_TIPO(const std::string& zipPath) const;

    // Multi-send folder k (1..12) and the customer group's folder, as path texts.
    std::string multiFolder(int k) const;
    std::string groupFolder() const;

private:
    struct Target {
        std::string folder; // drive + folder setting, ending in "\"
        std::string name;
    };
    bool forwardTarget(const std::string& fullPath, const std::string& name, Target& out) const;
    // Copies and reads the copy back; a planted name (a link at either name or at a folder
    // below its root, a FIFO, ...) is refused with one log line and not followed
    // (sourceLink_ / linkRefused_ then tell which).
    bool copyVerified(const std::string& from, const std::string& to);
    // A link at the path's name or at any folder below its root.
    bool isLink(const std::string& path) const;
    void logPlanted(const std::string& path, platform::Refusal why);
    std::vector<std::string> listFiles(const std::string& folder) const;
    void logError(const std::string& text) const;

    const shell::MultiSendSettings& multi() const { return settings_.multi; }
    const std::string& pathFTP() const { return settings_.general.pathFTP; }

    shell::Services& services_;
    const shell::Settings& settings_;
    platform::FileLayer& files_;
    backoffice::MultiSendCounts counts_;
    std::shared_ptr<std::set<std::string>> missing_;
    bool sourceLink_ = false;        // the last copy's source was planted
    bool linkRefused_ = false;       // a copy of the current file met a planted name
    platform::RefusalNotes planted_; // the planted names the log has named
};

// Whether a name read from a folder or an archive can be joined to a folder as one component:
// not empty, not "." or "..", no "\" or "/", no ":" and no control character.
bool isPlainFileName(const std::string& name);

} // namespace vorn::jobs
