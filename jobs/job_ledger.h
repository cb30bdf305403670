// The ledger of a job: its journal (job_journal.h) as the one record of what the job has done,
// on the disk and in memory alike. A new job begins with a ledger that holds only its first part
// (names, folders, GU numbers, order, labels), written before any document; a job that a stop
// left is taken up from its ledger read back. From there one path builds, closes and hands off
// both: every step asks the ledger what is done, and a step's line is on the disk before the
// ledger holds it. A line that cannot be written leaves the ledger as it was and answers the
// job's stop (held: kResultJournal), the one place where a journal write's failure becomes the
// job's.
//
// The ledger keeps the order of the steps in this one place: documents and batch texts before
// the closing outputs; the hand-off after them; the inserter file (begun, whole in the share,
// its log copy whole, done) after the hand-off; the print registration (begun, its "to check"
// notice begun and given, done) after the inserter file; a resumed job's notice (begun, given)
// once all of them are done. A line out of that order, or a second line of a step already
// recorded, is refused (nothing written), as a line that cannot be written is.
#pragma once

#include "jobs/job_journal.h"
#include "jobs/step_result.h"

#include <optional>
#include <string>

namespace vorn::platform {
class FileLayer;
}

namespace vorn::jobs {

class JobLedger {
public:
    // A new job's ledger, its first part written durably; nullopt when it cannot be written.
    static std::optional<JobLedger> begin(platform::FileLayer& files, std::string path,
                                          JobJournal head);
    // The ledger a stop left; nullopt when the file is missing or holds no job.
    static std::optional<JobLedger> takeUp(platform::FileLayer& files, std::string path);

    const JobJournal& record() const { return j_; }
    const std::string& path() const { return path_; }

    // Whether every document's CSV rows are known to be in the batch CSV and the general CSV:
    // not for a ledger read back (a stop may have come between a document's line and its rows),
    // nor once a row could not be written.
    bool csvRowsKnown() const { return csvRowsKnown_; }
    void csvRowsUnknown() { csvRowsKnown_ = false; }

    // Each line appended durably, then held; held(kResultJournal) when it could not be written.
    // The texts a batch sets on its postcard and listing tables.
    StepResult batchTexts(const std::string& batch, const print::BatchTexts& texts);
    StepResult document(JournalDocument d);
    StepResult closed();
    StepResult warned();
    StepResult copying(const std::string& name);
    StepResult copied(const std::string& name);
    StepResult sent();
    StepResult inserterFile(bool done);
    // The inserter file whole in the inserter's share under its scratch name (path text `drop`).
    StepResult inserterWhole(const std::string& drop);
    // Its copy among the production logs whole under its scratch name (path text `copy`).
    StepResult inserterLog(const std::string& copy);
    StepResult registration(bool done);
    // The notice of a registration begun and not confirmed: begun (before it is given), given.
    StepResult checkNotice(bool given);
    // A resumed job's log line and mail: begun (before they are given), given.
    StepResult announced(bool given);
    // The ledger of a finished job removed, or marked done where it stands; answers whether the
    // file was removed.
    bool end();

private:
    // Appends the line when `inOrder`, and then `hold` marks it held; nothing written and nothing
    // held otherwise or when the write fails.
    template <class Write, class Hold>
    StepResult step(bool inOrder, const Write& write, const Hold& hold);

    JobLedger(platform::FileLayer& files, std::string path, JobJournal j, bool csvRowsKnown)
        : files_(&files), path_(std::move(path)), j_(std::move(j)), csvRowsKnown_(csvRowsKnown) {}

    platform::FileLayer* files_;
    std::string path_;
    JobJournal j_;
    bool csvRowsKnown_;
};

} // namespace vorn::jobs
