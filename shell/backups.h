// Backups and archives of the intake folder pathFTP, and the zip helpers other subsystems use.
//
//   backupALL   full backup: an incremental mirror of the intake tree into bakDIR;
//   backupDAY   daily backup: a copy of the tree into a dated folder under the production-log
//               root + vornIDIR, then the "[DAILY BACKUP]" warning mail;
//   zipFOLDER   the files at the top of the intake folder into
//               bakZipDIR + "BAK_yyyymmdd_hhmmss_VornSERVER_FTP.zip", only when a scan has
//               listed waiting documents since the last archive (daZIPPARE) or when forced.
//
// The tree copy has the effect of xcopy /s /e /v /c /h /y /d: subfolders with the empty ones,
// hidden files too, existing files overwritten only when the source is newer, every error
// counted and the copy going on. It runs on a worker thread, as xcopy ran in its own process,
// so the window stays live; the copy touches only native paths resolved beforehand and never
// the server's state. Its end is reported on the window's thread by pollCopies() (each timer
// tick calls it): a log line with the outcome and, for the daily backup, the mail, which thus
// tells whether the copy worked.
#pragma once

#include "platform/net/zip_archive.h"
#include "shell/automode.h"
#include "shell/settings.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vorn::shell {

class Services;

// What a tree copy did.
struct CopyOutcome {
    uint64_t files = 0;     // files copied
    uint64_t skipped = 0;   // files whose copy was as new as the source
    uint64_t folders = 0;   // folders created
    uint64_t errors = 0;    // files or folders that could not be copied or created
    std::string firstError; // native path of the first failure
    bool ok() const { return errors == 0; }
};

// Copies the tree below `source` into `target` (created when missing): every folder, empty
// ones included, and every file whose copy is missing or older than the source, with the
// source's modification time. Links to folders are not followed. Never throws.
CopyOutcome mirrorTree(const std::filesystem::path& source, const std::filesystem::path& target);

// The zip helpers (path texts; every log line as the component manager writes them).
// With subfolders the entries keep their folder below `folder`; without, only the files at
// the top of `folder` go in, under their bare names.
bool zippaDIR(Services& svc, const std::string& zipFile, const std::string& folder,
              const std::string& pattern, bool withFolders);
// Files of `folder` (no subfolders) into a new archive or added to an existing one; the
// entries are stored by their names relative to `folder`.
bool zippaFILE(Services& svc, const std::string& zipFile, const std::string& folder,
               const std::string& pattern, bool relativeNames, bool newArchive);
// Extracts the archive into the folder. Entries with absolute names, ".." or control bytes are
// refused, each with a log line, and the others extracted. True when the archive opened and the
// extraction did not fail; a damaged entry (size or CRC) or one larger than `maxEntryBytes`
// fails it with a log line, and then no file of the archive is left in the folder.
bool unzippaFILE(Services& svc, const std::string& zipFile, const std::string& folder,
                 int64_t maxEntryBytes = int64_t{1024} << 20);
// The same within all the limits of `limits`: an archive over its entry count or its total
// size, or one that the close request stops, fails with its log line and leaves nothing.
bool unzippaFILE(Services& svc, const std::string& zipFile, const std::string& folder,
                 const platform::net::ExtractLimits& limits);

struct ServerOperations;

class Backups {
public:
    // What the backups ask of the other subsystems are the server's operations: the daily
    // backup's warning mail (notices), the production-log root in force (links: the one
    // i40logINIT found, possibly "") and the intake's documents-to-archive flag daZIPPARE, which
    // zipFOLDER reads and clears. Those three must be bound (std::logic_error otherwise).
    Backups(Services& services, const Settings& settings, AutoMode& mode,
            ServerOperations& operations);
    // Waits for copies still running (their end is not reported any more).
    ~Backups();
    Backups(const Backups&) = delete;
    Backups& operator=(const Backups&) = delete;

    void backupALL(bool confirm);
    void backupDAY(bool confirm);
    void zipFOLDER(bool forced);

    // The daily-backup root: production-log root + vornIDIR.
    std::string dailyRoot() const;
    // The command line the copy stands for, as it is logged.
    static std::string xcopyLine(const std::string& source, const std::string& target);

    // --- copies on their worker threads ---
    size_t copiesRunning() const;
    // On the window's thread: reports every copy that has ended (log line; the daily
    // backup's mail). Answers how many it reported.
    size_t pollCopies();
    // Waits for every copy, then reports them (shut-down, tests).
    size_t finishCopies();

    // The documents-to-archive flag of the intake.
    bool daZIPPARE() const;
    void setDaZIPPARE(bool on);

private:
    enum class Kind { Full, Daily };
    struct Copy {
        Kind kind;
        std::string target; // path text, for the report
        std::thread worker;
        std::atomic<bool> done{false};
        CopyOutcome outcome;
    };

    void startCopy(Kind kind, const std::string& sourceFolder, const std::string& target);
    void report(Copy& copy);
    void dailyMail(const std::string& outcomeText);
    // A progress line of the archive run in the progress list lisWIP.
    void progress(const std::string& text);

    Services& svc_;
    const Settings& settings_;
    AutoMode& mode_;
    ServerOperations& ops_;
    std::vector<std::unique_ptr<Copy>> copies_;
};

} // namespace vorn::shell
