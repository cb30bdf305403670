// A document's files on their way out of the intake folder, and back. Past its point of no
// return a document's PDF leaves the intake folder (with a cover sheet into the backup job
// folder, its receipts deleted; without one deleted) and its metadata file goes to the backup job
// folder; a job taken up after a stop finds some of it done and does the rest. A document taken
// back before that point (a stop before its journal line) goes back to waiting: its print file
// leaves the batch folder, a .002 written for it and its production-database row go, and a PDF
// already in the backup folder comes back.
#pragma once

#include "jobs/job_journal.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorn::platform {
class FileLayer;
}
namespace vorn::shell {
class Services;
class Settings;
} // namespace vorn::shell
namespace vorn::backoffice {
class ProductionDb;
}

namespace vorn::jobs {

class FolderNames;

// The native path of a document's file `name` in the intake folder `folder`, unless the name is
// found there only in another letter case: that is another document's file, which waits in the
// folder as the intake keeps it, and never stands for this one.
std::optional<std::filesystem::path>
ownIntakeFile(const platform::FileLayer& files, const std::string& folder, const std::string& name);
// Whether a file (anything but a folder) stands at ownIntakeFile.
bool hasOwnIntakeFile(const platform::FileLayer& files, const std::string& folder,
                      const std::string& name);

class DocumentMoves {
public:
    // `productionDb` may be null (no production database on this server).
    DocumentMoves(shell::Services& services, const shell::Settings& settings,
                  backoffice::ProductionDb* productionDb)
        : svc_(services), settings_(settings), db_(productionDb) {}

    // The PDF out of the intake folder; answers whether the receipts went with it (a cover-sheet
    // document's, moved to the backup folder). `receipts` are the document's receipts in the
    // intake folder when the job has listed them, else (null) they are looked for; `backupNames`
    // the job's index of the backup folder, when it keeps one.
    bool releaseSources(const std::string& backupJob, const JournalDocument& d,
                        const std::vector<std::string>* receipts, FolderNames* backupNames);
    // The metadata to the backup job folder; answers whether it is out of the intake folder.
    // `sayFailure` off keeps a move that fails again at every resume out of the log.
    bool releaseMetadata(const std::string& backupJob, const std::string& metaName,
                         FolderNames* backupNames, bool sayFailure);
    // The documents of an unclosed job that had not reached their point of no return go back to
    // waiting.
    void rollBack(const JobJournal& j);

private:
    void removeRows(const std::vector<std::string>& clsids);

    shell::Services& svc_;
    const shell::Settings& settings_;
    backoffice::ProductionDb* db_;
};

} // namespace vorn::jobs
