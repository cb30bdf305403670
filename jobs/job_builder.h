// The job builder extractCSV: one job of the catalogue (a per-job list) turned into its
// production outputs. The frame: the INI re-reads, the parameter table, the order, the job name
// and its folders, the batches 008 (at most 16 pages) and 009, the GU numbers and omoLOTTO of
// each batch; per document the .002 receipt, the GU line, the page total with cover and duplex
// padding, the box text, the print file, the source moves, the postcard and listing rows, the
// production-database row, the two CSV rows, the inserter figure and the metadata backup; then
// the GU clean-up, the listing, volumes, box labels, postcards, hand-off, inserter job file and
// print registration.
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

#include "jobs/catalogue.h"
#include "jobs/job_files.h"
#include "jobs/job_journal.h"
#include "jobs/job_ledger.h"
#include "jobs/job_plan.h"
#include "jobs/job_products.h"
#include "jobs/job_rules.h"
#include "platform/datetime.h"
#include "platform/list_table.h"
#include "shell/settings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::shell {
class MainWindowState;
class Services;
} // namespace vorn::shell
namespace vorn::backoffice {
class ProductionDb;
}

namespace vorn::jobs {

// What the builder and the job runs ask of the running server. app/ implements every member with
// the server's routines; tests bind recorders.
class JobHost {
public:
    virtual ~JobHost() = default;
    virtual bool modoTEST() = 0;
    // Whether automatic mode is on (timAUTO running).
    virtual bool automatic() = 0;
    virtual void setAUTO(bool on, bool showJobPanel, const std::string& caption) = 0;
    // The manual-mode timer timALL stopped (false) or started.
    virtual void setTimALL(bool running) = 0;
    // The next GU number of the SMART or the MARKET counter: "0000" digits, or "****". `take`
    // names the job and batch it is for: outside test mode the number is reserved for it before
    // the counter commits, and the same take gets it again (after a restart too) until
    // guNumberKept tells that the job's journal holds it.
    virtual std::string guCodeOBTAIN(bool smart, const std::string& take) = 0;
    virtual void guNumberKept(const std::string& take, const std::string& number) = 0;
    virtual void mailSEND_WARNING(const std::string& subject, const std::string& body) = 0;
    // The intake refresh (leggiNEWMAIL) and the routing (updateLIST).
    virtual void leggiNEWMAIL() = 0;
    virtual void updateLIST() = 0;
    // Lets the message loop run for about `ms` milliseconds (a job waiting for the next
    // minute); tests move their clock here.
    virtual void pause(int ms) = 0;
};

// Result texts.
inline constexpr const char* kResultDone = "dati esportati correttamente";
inline constexpr const char* kResultNoParameters = "parametri del lavoro non trovati!";
inline constexpr const char* kResultGuFailed =
    "(GU) impossibile ottenere il numero di accettazione!";
inline constexpr const char* kResultLogoMissing = "(logo) manca il logo della società!";
inline constexpr const char* kResultNoHotFolder =
    "(TrelPRINT) cartella di produzione non raggiungibile!";
inline constexpr const char* kResultNotSent = "(TrelPRINT) commessa non inviata!";
inline constexpr const char* kResultDbFailed =
    "(DB) impossibile scrivere nel database di produzione!";
inline constexpr const char* kResultOutputsFailed =
    "(uscite) file del lavoro non scritti: commessa non inviata!";
inline constexpr const char* kResultJournal =
    "(lavoro) impossibile scrivere il giornale del lavoro!";
inline constexpr const char* kResultBackupFailed =
    "(bakLOC) documenti non spostati nel backup: commessa non inviata!";

class JobBuilder {
public:
    // `productionDb` may be null (no production database on this server).
    JobBuilder(shell::Services& services, shell::Settings& settings, shell::MainWindowState& window,
               JobHost& host, JobProducts& products, backoffice::ProductionDb* productionDb);
    JobBuilder(const JobBuilder&) = delete;
    JobBuilder& operator=(const JobBuilder&) = delete;

    // Builds one job: tariff T, new-file flag, output root R, client C, reference tariff F.
    // Answers kResultDone or the failure's result text.
    std::string extractCSV(const std::string& tariff, bool newFile, const std::string& root,
                           const std::string& client, const std::string& reference);

    // The jobs a kill, an output or a hand-off left unfinished (their journals), each taken up
    // where it stopped: documents past their point of no return are finished, the others go
    // back to waiting; the closing outputs are made and the job is handed off. A job finished
    // so gets one log line and one warning mail. Start-up and every run call it first. Answers
    // how many journals it found.
    size_t resumeJobs();
    // A run begins: the production database's failure is announced once per run.
    void beginRun() { dbFailureShown_ = false; }

    JobState& state() { return state_; }
    const JobState& state() const { return state_; }

    // What the last build made (for the runs' panels and for tests).
    struct Summary {
        std::string jobName, jobFolder, backupFolder, generalCsv;
        std::string gu008, gu009; // GU numbers
        size_t built = 0;         // documents built
        size_t waiting = 0;       // documents left waiting
        int64_t pageTotal = 0;
        bool stopped = false; // the production database could not be written: the run stops
    };
    const Summary& summary() const { return summary_; }

private:
    struct Job;
    struct Batch;
    struct Document;
    struct Placement;
    void progress(std::string_view text);
    bool folderStep(const std::string& folder, const char* boxText, const char* result,
                    std::string& out);
    std::string fail(Job& job, const std::string& result, const std::string& boxText,
                     const std::string& boxTitle);
    void setUpJob(Job& job);
    std::optional<std::string> readJobParameters(Job& job);
    void openOrder(Job& job);
    void nameJob(Job& job);
    std::optional<std::string> prepareJobFolders(Job& job);
    std::optional<std::string> takeGuNumbers(Job& job);
    void keepGuNumbers(const JobJournal& j);
    std::optional<std::string> openJobOutputs(Job& job);
    void buildBatches(Job& job);
    std::string closeBuiltJob(Job& job);
    void splitBatches(Job& job);
    bool checkDocuments(Job& job, std::string& result);
    void buildBatch(Job& job, Batch& batch);
    bool buildDocument(Job& job, Batch& batch, size_t i);
    void readDocumentFlags(const DocumentRecord& record);
    int countPages(const std::string& source, int pages);
    Placement placeDocument(Job& job, Batch& batch, const Document& d);
    void undoDocument(Job& job, Batch& batch, const Placement& place);
    bool writePrintFile(Job& job, Batch& batch, const Document& d, const Placement& place,
                        const std::string& source);
    std::string receiptNameOf(const Document& d);
    std::string writeReceipt(const Document& d);
    JournalDocument journalEntry(Job& job, const Batch& batch, const Document& d,
                                 const DocumentPlace& place);
    // Answers whether the document's backup moves are done.
    bool finishDocument(Job& job, Batch& batch, Document& d, const JournalDocument& done,
                        const std::string& receiptName);
    void stopJob(Job& job, const std::string& result, const std::string& what,
                 const std::string& boxText);
    // The job stops and is not closed in this run: a journal line could not be written, or a
    // document's backup move failed.
    void journalFault(Job& job);
    void backupFault(Job& job);
    // The box and the log line of a stop, once per run.
    void announceStop(const std::string& jobName, const std::string& what,
                      const std::string& boxText);
    // A closing step's journal line could not be written: the job stops where it stands.
    bool closingJournalFault(const JobLedger& ledger, std::string& result);
    // Answers whether the receipts went with the PDF (a cover-sheet document's, moved to the
    // backup folder).
    bool releaseSources(const std::string& backupJob, const JournalDocument& d,
                        const std::vector<std::string>* receipts, FolderNames* backupNames);
    // Answers whether the metadata is out of the intake folder (in the backup job folder).
    bool releaseMetadata(const std::string& backupJob, const std::string& metaName,
                         FolderNames* backupNames, bool sayFailure);
    bool createJobJournal(Job& job);
    // The closing steps of a job from its ledger: the tables and the job's state put back from
    // it, the acceptance files, the CSV rows it cannot vouch for, the listing, volumes, box labels
    // and postcards, the hand-off, the inserter file and the print registration.
    bool closeJob(JobLedger& ledger, std::string& result);
    void restoreJob(const JobJournal& j);
    bool writeGuFiles(const JobJournal& j);
    bool ensureCsvRows(const JobJournal& j);
    void removeEarlierOutputs(const JobJournal& j);
    bool handOff(JobLedger& ledger, std::string& result);
    // The inserter file and the print registration, each once whatever stops the job.
    enum class OnceStep { InserterFile, Registration };
    bool stepOnce(JobLedger& ledger, OnceStep step, const std::function<void()>& make,
                  const std::function<void()>& unconfirmed, std::string& result);
    bool sendInserterFile(JobLedger& ledger, std::string& result);
    bool registerPrint(JobLedger& ledger, std::string& result);
    // The ledger of a finished job goes (or is marked done where it stands, said once).
    void removeJournal(JobLedger& ledger);
    // Answers whether the journal was taken up (not one already done).
    bool resumeJob(const std::string& journal);
    void rollBack(const JobJournal& j);
    void removeRows(const std::vector<std::string>& clsids);

    shell::Services& svc_;
    shell::Settings& settings_;
    shell::MainWindowState& win_;
    JobHost& host_;
    JobProducts& products_;
    backoffice::ProductionDb* db_;
    JobState state_;
    Summary summary_;
    bool dbFailureShown_ = false;
};

} // namespace vorn::jobs
