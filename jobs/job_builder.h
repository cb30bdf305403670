// The job builder extractCSV: one job of the catalogue (a per-job list) turned into its
// production outputs. This is the frame: the INI re-reads, the parameter table, the order, the
// job name and its folders, the GU numbers, the production database, the general CSV and the
// job's ledger, the approval text of each batch; then the documents (batch_builder.h) and the
// closing steps on the ledger (job_closing.h), which are also those of a job taken up after a
// stop. The parts: the plan (job_plan.h, no files), the ledger (job_ledger.h), the document
// moves (document_moves.h), the outputs (job_outputs.h), the hand-off (hand_off.h) and the
// operator port (job_operator.h).
//
// A half-built job is never reported as built: this builder leaves documents waiting
// instead:
//  - the job is refused before any document is handled when a GU counter fails ("****"), a
//    cover-sheet document's logo file is missing, the hand-off folder cannot be reached or the
//    cover routine is not part of this build: result text, box, ATTENZIONE line (and for the
//    counter and the logo a warning mail); every document stays waiting;
//  - a document whose PDF or metadata has gone by batch time, or whose print file cannot be
//    written, stays waiting: no .002, no GU line, no CSV row, and the GU counts stay right;
//  - a job never builds into an existing job folder: it waits for the next minute;
//  - a document whose production-database row cannot be written stays waiting, and the run
//    stops there (one box and one log line per run);
//  - a job is a unit that is finished after any interruption (job_journal.h): a kill, a closing
//    output that could not be written or a failed hand-off leaves its journal, and
//    resumeJobs() finishes it at start-up and before the next run. Such a job is not reported
//    as "dati esportati correttamente";
//  - a journal line that cannot be written, or a document whose metadata or cover-sheet PDF
//    cannot reach the backup job folder, stops the job where it stands (one box and one log line
//    per run): it is not closed nor handed off until a resume can write its journal and finish
//    those moves. Every closing step after the hand-off is journalled before and after, so that
//    a resume never repeats it.
#pragma once

#include "jobs/batch_builder.h"
#include "jobs/building_job.h"
#include "jobs/document_moves.h"
#include "jobs/gu_numbers.h"
#include "jobs/job_closing.h"
#include "jobs/job_context.h"
#include "jobs/job_host.h"
#include "jobs/job_operator.h"
#include "jobs/job_products.h"
#include "jobs/job_rules.h"
#include "shell/settings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vorn::shell {
class MainWindowState;
class Services;
class SettingsHost;
} // namespace vorn::shell
namespace vorn::backoffice {
class MailNotices;
class ProductionDb;
} // namespace vorn::backoffice

namespace vorn::jobs {

class JobBuilder {
public:
    // `productionDb` may be null (no production database on this server).
    // `switches` sets automatic mode and `mail` sends the warning mails (the job operator's).
    JobBuilder(shell::Services& services, shell::Settings& settings, shell::MainWindowState& window,
               JobHost& host, shell::SettingsHost& switches, backoffice::MailNotices& mail,
               JobProducts& products, backoffice::ProductionDb* productionDb, GuNumbers& guNumbers);
    JobBuilder(const JobBuilder&) = delete;
    JobBuilder& operator=(const JobBuilder&) = delete;

    // Builds one job: tariff T, new-file flag, output root R, client C, reference tariff F and
    // the box labels its run made. Answers done or the failure; one that stopped the job where
    // it stands (stopsRun()) stops the run too.
    StepResult build(const std::string& tariff, bool newFile, const std::string& root,
                     const std::string& client, const std::string& reference,
                     print::BoxLabels labels = {});
    // The same, as the job's result text: kResultDone or the failure's.
    std::string extractCSV(const std::string& tariff, bool newFile, const std::string& root,
                           const std::string& client, const std::string& reference,
                           print::BoxLabels labels = {});

    // The jobs a kill, an output or a hand-off left unfinished (their journals), each taken up
    // where it stopped: documents past their point of no return are finished, the others go
    // back to waiting; the closing outputs are made and the job is handed off. A job finished
    // so gets one log line and one warning mail. Start-up and every run call it first. Answers
    // how many journals it found.
    size_t resumeJobs(bool startUp = false);
    // A run begins: the production database's failure is announced once per run.
    void beginRun() { op_.beginRun(); }

    // What the last build made (for the runs' panels and for tests).
    struct Summary {
        std::string jobName, jobFolder, backupFolder, generalCsv;
        std::string numCOMMESSA;  // the order number
        std::string gu008, gu009; // GU numbers
        size_t built = 0;         // documents built
        size_t waiting = 0;       // documents left waiting
        int64_t pageTotal = 0;
    };
    const Summary& summary() const { return summary_; }

private:
    StepResult folderStep(const std::string& folder, const char* step, const char* result);
    CardAccounts setUpJob(const JobRequest& request);
    StepResult readJobParameters(JobSettled& job);
    void openOrder(JobSettled& job, JobOperator::Busy& busy, bool automaticAtStart);
    void nameJob(JobSettled& job, const std::string& backupCode);
    StepResult placeJob(JobSettled& job);
    StepResult prepareBatches(BuildingJob& job);
    struct GuPair {
        std::string gu008, gu009;
    };
    std::optional<GuPair> takeGuNumbers(const BuildingJob& job);
    StepResult openJobJournal(BuildingJob& job, const GuPair& gu);
    StepResult makeJobFolders(BuildingJob& job);
    StepResult openJobOutputs(BuildingJob& job);
    std::optional<JobLedger> createJobJournal(const BuildingJob& job, const GuPair& gu,
                                              const std::string& path);
    // A job refused after its journal was written, before its first document: dropped whole.
    StepResult dropJob(BuildingJob& job, StepResult result);
    StepResult buildBatches(BuildingJob& job);
    StepResult closeBuiltJob(BuildingJob& job, const StepResult& built);

    shell::Services& svc_;
    shell::Settings& settings_;
    shell::MainWindowState& win_;
    JobHost& host_;
    JobProducts& products_;
    backoffice::ProductionDb* db_;
    GuNumbers& gu_;
    Summary summary_;
    std::string inserterJob_; // the inserter job the last order or resumed job named
    JobOperator op_;
    DocumentMoves moves_;
    const JobContext context_;
    BatchBuilder batches_;
    JobClosing closing_;
};

} // namespace vorn::jobs
