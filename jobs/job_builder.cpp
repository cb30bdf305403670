#include "jobs/job_builder.h"

#include "backoffice/production_db.h"
#include "jobs/catalogue.h"
#include "jobs/job_files.h"
#include "platform/file_layer.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "shell/main_window_state.h"
#include "shell/needed_settings.h"
#include "shell/services.h"
#include "shell/settings_readers.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace vorn::jobs {

namespace {

std::string withSlash(std::string s) {
    if (s.empty() || (s.back() != '\\' && s.back() != '/'))
        s += '\\';
    return s;
}

// A folder of the job: said on the progress line, then made (or found); one that cannot be made
// stops the job with its step's result.
struct FolderStep {
    std::string progress;
    const std::string& path;
    const char* step;
    const char* result;
};
constexpr const char* kBackupNotMade = "(bakLOC) impossibile creare il percorso di destinazione!";
constexpr const char* kTariffNotMade = "(dstTAR) impossibile creare il percorso di destinazione!";

// The window's sign that a job is being built, on from on() to the end of the job's scope.
class Working {
public:
    explicit Working(shell::MainWindowState& window) : win_(window) {}
    ~Working() {
        if (on_)
            win_.wipSIGN(false);
    }
    Working(const Working&) = delete;
    Working& operator=(const Working&) = delete;
    void on() {
        on_ = true;
        win_.wipSIGN(true);
    }

private:
    shell::MainWindowState& win_;
    bool on_ = false;
};

} // namespace

JobBuilder::JobBuilder(shell::Services& services, shell::Settings& settings,
                       shell::MainWindowState& window, JobHost& host, shell::SettingsHost& switches,
                       backoffice::MailNotices& mail, JobProducts& products,
                       backoffice::ProductionDb* productionDb, GuNumbers& guNumbers)
    : svc_(services), settings_(settings), win_(window), host_(host), products_(products),
      db_(productionDb), gu_(guNumbers), op_(services, window, host, switches, mail),
      moves_(services, settings, productionDb),
      batches_(services, settings, window, host, products, productionDb, moves_, op_, state_),
      closing_(services, settings, window, host, products, guNumbers, moves_, op_, state_) {}

size_t JobBuilder::resumeJobs(bool startUp) { return closing_.resumeJobs(startUp); }

StepResult JobBuilder::folderStep(const std::string& folder, const char* step, const char* result) {
    std::string f = folder;
    while (!f.empty() && (f.back() == '\\' || f.back() == '/'))
        f.pop_back();
    if (svc_.folderEXISTS(f) == "True")
        return StepResult::done();
    // One new directory level: the folder above must be there already.
    const int64_t cut = std::max(vb::InStrRev(f, "\\"), vb::InStrRev(f, "/"));
    const std::string parent = cut > 1 ? vb::Left(f, cut - 1) : std::string();
    if ((parent.empty() || svc_.folderEXISTS(parent) == "True" ||
         (parent.size() == 2 && parent[1] == ':')) &&
        svc_.files().createFolder(f) && svc_.folderEXISTS(f) == "True")
        return StepResult::done();
    op_.folderFailed(step);
    return StepResult::failed(result);
}

// A job refused after its journal: its journal, its folders and its GU numbers go as a resume
// drops a job stopped before its first document.
StepResult JobBuilder::dropJob(BuildingJob& job, const std::string& result) {
    if (job.ledger) {
        closing_.drop(job.ledger->record(), job.ledger->path());
        job.ledger.reset();
    }
    return fail(job, result);
}

// A job refused before its first document: the timers as they were; every document waits.
StepResult JobBuilder::fail(BuildingJob& job, const std::string& result) {
    op_.restartTimers(job.automatic);
    summary_.waiting = job.list ? job.list->count() : 0;
    summary_.stopped = job.stopped();
    return StepResult::failed(result);
}

std::string JobBuilder::extractCSV(const std::string& tariffIn, bool newFile,
                                   const std::string& root, const std::string& client,
                                   const std::string& reference) {
    summary_ = Summary{};
    // The busy cursor and the window's sign go off however the job ends.
    Working working(win_);
    JobOperator::Busy busy(op_.dialogs());
    BuildingJob job;
    job.tariff = tariffIn;
    job.client = client;
    job.reference = reference;
    job.newFile = newFile;
    job.testMode = host_.modoTEST();
    job.root = withSlash(root);

    setUpJob(job);
    working.on();
    if (StepResult s = readJobParameters(job); !s.ok())
        return s.result();
    openOrder(job, busy);
    // Automatic mode off again (the box of the order may have switched it back on).
    job.automatic = op_.automatic();
    op_.stopTimers();
    op_.progress("pulisco le liste dei documenti");
    platform::WindowState& w = svc_.window();
    for (platform::ListTable* l :
         {&w.lvwREP8, &w.lvwREP9, &w.lvw008, &w.lvw009, &w.lvwCAR8, &w.lvwCAR9})
        l->clear();
    // The journal comes before anything the job makes of its own (its folders, its outputs), so
    // that a stop anywhere leaves nothing that no journal names.
    for (StepResult (JobBuilder::*step)(BuildingJob&) :
         {&JobBuilder::prepareJobFolders, &JobBuilder::takeGuNumbers, &JobBuilder::openJobJournal,
          &JobBuilder::makeJobFolders, &JobBuilder::openJobOutputs})
        if (StepResult s = (this->*step)(job); !s.ok())
            return s.result();
    buildBatches(job);
    return closeBuiltJob(job);
}

void JobBuilder::setUpJob(BuildingJob& job) {
    platform::WindowState& w = svc_.window();
    op_.progress("fermo i timer");
    job.automaticAtStart = op_.automatic();
    op_.stopTimers();
    op_.progress("aggiorno le variabili con i parametri (INIT)");
    shell::initINI_PDF(settings_, svc_);
    products_.initCartolineAR();
    w.lstBUSTA.clear();
    job.accounts = cardAccountsFromIni(svc_);
    shell::logEmptyNeededSettings(svc_, settings_, job.tariff, "extractCSV: ");
    if (!job.testMode) {
        products_.initJSON();
        shell::initINI_I40(settings_, svc_);
        state_.recCOMMESSA = OrderRecord{};
        state_.recSTAMPA = PrintRecord{};
    }
}

StepResult JobBuilder::readJobParameters(BuildingJob& job) {
    const std::optional<JobParameters> params =
        jobParameters(job.tariff, job.client, job.reference);
    job.automatic = job.automaticAtStart;
    if (!params) {
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: nessun parametro per (" + job.tariff + "|" + job.client + "|" +
                          job.reference + ")");
        return fail(job, kResultNoParameters);
    }
    job.params = *params;
    job.tariff = params->tariff;
    state_.codAZIENDA = params->company;
    state_.recCOMMESSA.customer = params->orderCustomer;
    state_.recCOMMESSA.lavoro = params->workText;
    state_.recSTAMPA.note = params->printNote;

    // The folder table (used here already: the job name must not name an existing folder).
    if (std::optional<JobFolder> f =
            jobFolder(params->jobCode, job.tariff, job.client, job.reference)) {
        job.folder = *f;
    } else if (params->jobCode == "EQ") {
        // The customer EQ has no folder row: its documents are routed into lvwEQ, and it is
        // built as the Posta Contest product it is handed over with.
        job.folder = JobFolder{0, "PC", "lvwEQ", false};
    } else {
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: nessuna cartella per (" + params->jobCode + "|" + job.tariff +
                          "|" + job.client + "|" + job.reference + ")");
        return fail(job, kResultNoParameters);
    }
    job.list = svc_.window().find(job.folder.list);
    if (!job.list)
        return fail(job, kResultNoParameters);
    return StepResult::done();
}

// The order of the job in the order system, outside test mode.
void JobBuilder::openOrder(BuildingJob& job, JobOperator::Busy& busy) {
    platform::WindowState& w = svc_.window();
    const JobParameters& params = job.params;
    op_.progress("inizializzo JSON");
    state_.numCOMMESSA = "00000000";
    if (job.testMode)
        return;
    const std::string title =
        params.panelTitle +
        std::to_string(w.find(params.titleList) ? w.find(params.titleList)->count()
                                                : job.list->count()) +
        ")";
    products_.jsonGETDATALIST();
    state_.txtCLI = products_.jsonFINDCUSTOMER(params.firm);
    state_.txtSLA = "1";
    state_.txtOPE = "100";
    state_.txtLAV = title;
    state_.txtDES = params.panelDescription;
    win_.changed();
    if (state_.txtCLI.empty()) {
        op_.box("Impossibile trovare il cliente:\r\n'" + params.firm + "'", "ATTENZIONE!",
                platform::Icon::Critical);
        op_.restartTimers(job.automaticAtStart);
    }
    busy.on();
    if (job.tariff != "PT") {
        op_.progress("creo la commessa");
        const std::string id = products_.jsonCOMMESSA(state_.recCOMMESSA);
        state_.numCOMMESSA = vb::Format(id, "00000000");
        if (state_.numCOMMESSA.empty())
            state_.numCOMMESSA = "00000000";
        state_.recSTAMPA.idCommessa = state_.numCOMMESSA;
        op_.progress("numero commessa: [" + state_.numCOMMESSA + "]");
    } else {
        op_.progress("POSTA TIME: non creo la commessa");
    }
    op_.progress("inizializzo la lista degli elementi per il file JAF");
    w.lstI40.clear();
    w.lstI40.setTag(products_.I40nomeJAF(state_.numCOMMESSA));
}

// The job name, taken once; a job never builds into the folder of an earlier one.
void JobBuilder::nameJob(BuildingJob& job) {
    for (;;) {
        JobNames names = jobNames(svc_.clock().now(), state_.numCOMMESSA, state_.codAZIENDA,
                                  job.tariffFolder, job.backupCode);
        job.jobName = std::move(names.jobName);
        job.jobFolder = std::move(names.jobFolder);
        job.backupJob = std::move(names.backupJob);
        if (svc_.folderEXISTS(job.jobFolder) != "True" &&
            svc_.folderEXISTS(job.backupJob) != "True")
            break;
        op_.progress("la cartella " + job.jobName + " esiste: attendo il minuto successivo");
        op_.waitASecond();
    }
    job.generalCsv = records::generalCsvPath(job.root, settings_.general.logGeneraleCSV_UsaXLSX);
    summary_.jobName = job.jobName;
    summary_.jobFolder = job.jobFolder;
    summary_.backupFolder = job.backupJob;
    summary_.generalCsv = job.generalCsv;
}

// The backup and output folders, the job's name, its batches and the check of their documents.
StepResult JobBuilder::prepareJobFolders(BuildingJob& job) {
    // Each folder is said on the progress line, then made (or found); one that cannot be made
    // stops the job with its step's result.
    const auto make = [&](std::initializer_list<FolderStep> folders) {
        for (const FolderStep& f : folders) {
            op_.progress(f.progress);
            if (StepResult s = folderStep(f.path, f.step, f.result); !s.ok())
                return fail(job, s.result());
        }
        return StepResult::done();
    };
    constexpr const char* kNotMade = "impossibile creare il percorso di destinazione!";
    job.backupRoot = settings_.general.pathFTP + "_backup";
    if (StepResult s = make({{"verifico il percorso di destinazione (" + job.backupRoot + ")",
                              job.backupRoot, "0", kNotMade}});
        !s.ok())
        return s;

    job.tariffFolder = job.root + job.folder.tariffFolder;
    job.backupCode = job.backupRoot + "\\" + job.params.jobCode;
    nameJob(job);

    if (StepResult s =
            make({{"creo la root del percorso di destinazione (" + job.root + ")", job.root, "1",
                   "(rootFOLDER) impossibile creare il percorso di destinazione!"},
                  {"creo il percorso del backup dei documenti lavorati (" + job.backupCode + ")",
                   job.backupCode, "2", kBackupNotMade}});
        !s.ok())
        return s;

    op_.progress("imposto i parametri legati alla tariffa  (" + job.params.jobCode + ")");
    state_.jobAZIENDA = job.list->tag();
    const std::string& tip = job.list->toolTip();
    state_.omo008 = vb::Left(tip, 9);
    state_.omo009 = tip.size() > 9 ? vb::Right(tip, 9) : std::string();

    op_.progress("creo le liste con pagine (008/009)");
    batches_.split(job);
    if (StepResult s = batches_.check(job); !s.ok())
        return fail(job, s.result());

    return StepResult::done();
}

// The job's own folders, once its journal names them: the backup job folder, the job folder and
// its batch folders.
StepResult JobBuilder::makeJobFolders(BuildingJob& job) {
    const FolderStep folders[] = {
        {"creo i percorsi di backup (008/009) (" + job.jobName + ")", job.backupJob, "3",
         kBackupNotMade},
        {"entro nel percorso della tariffa (" + job.tariffFolder + ")\"", job.tariffFolder, "1",
         kTariffNotMade},
        {"creo la cartella della tariffa (" + job.jobFolder + ")", job.jobFolder, "2",
         kTariffNotMade},
        {"imposto il percorso della tariffa 008 (" + job.b008.folder + ")", job.b008.folder, "3",
         "(dst008) impossibile creare il percorso di destinazione!"},
        {"imposto il percorso della tariffa 009 (" + job.b009.folder + ")", job.b009.folder, "4",
         "(dst009) impossibile creare il percorso di destinazione!"}};
    for (const FolderStep& f : folders) {
        op_.progress(f.progress);
        if (StepResult s = folderStep(f.path, f.step, f.result); !s.ok())
            return dropJob(job, s.result());
        if (&f.path == &job.backupJob)
            job.backupNames.open(svc_.files(), job.backupJob);
    }
    return StepResult::done();
}

// Both GU numbers before any document is handled.
StepResult JobBuilder::takeGuNumbers(BuildingJob& job) {
    if (job.testMode) {
        job.b008.guNumber = "S9991";
        job.b009.guNumber = "S9992";
    } else {
        const std::string a = gu_.guCodeOBTAIN(
            job.folder.smart, guTake(job.tariff, job.client, job.reference, "008"));
        const std::string b =
            gu_.guCodeOBTAIN(false, guTake(job.tariff, job.client, job.reference, "009"));
        auto good = [](const std::string& n) {
            return !n.empty() && vb::IsNumeric(n) &&
                   n.find_first_not_of("0123456789") == std::string::npos;
        };
        if (!good(a) || !good(b)) {
            svc_.logWRITE(kWarn, kStars,
                          "extractCSV: numero GU non disponibile (" + a + "|" + b + ") " +
                              job.jobName);
            op_.mailSEND_WARNING("[JOB MAKER] ERRORE NUMERO GU",
                                 "Vorn® SERVER ZIRA\r\n\r\nIl lavoro " + job.jobName +
                                     " non è stato creato: il contatore GU non risponde (" + a +
                                     "|" + b + ").\r\nI documenti restano in attesa.");
            return fail(job, kResultGuFailed);
        }
        job.b008.guNumber = "S" + vb::Format(a, "0000");
        job.b009.guNumber = "S" + vb::Format(b, "0000");
    }
    summary_.gu008 = job.b008.guNumber;
    summary_.gu009 = job.b009.guNumber;
    return StepResult::done();
}

// The production database session, the general CSV's header and the job's journal.
StepResult JobBuilder::openJobOutputs(BuildingJob& job) {
    op_.progress("creo intestazione CSV");
    if (db_)
        job.db = db_->open();
    // A production database that is there but cannot be opened takes no rows: nothing is built.
    if (db_ && db_->present() && !job.db) {
        job.stopWith(op_, kResultDbFailed, "database di produzione non apribile",
                     "Impossibile aprire il database di produzione.");
        return dropJob(job, kResultDbFailed);
    }
    op_.progress("apro il CSV generale delle attività");
    job.general.emplace(svc_.files(), job.generalCsv);
    if (!job.general->open()) {
        svc_.logWRITE(kWarn, kStars, "extractCSV: impossibile scrivere " + job.generalCsv);
        job.csvIncomplete = true;
    }
    if (job.csvIncomplete)
        job.ledger->csvRowsUnknown();
    return StepResult::done();
}

// The journal before the job's folders and its first document: from here on the job is finished
// (or, stopped before its first document, dropped) whatever stops it.
StepResult JobBuilder::openJobJournal(BuildingJob& job) {
    if (!createJobJournal(job)) {
        svc_.logWRITE(kWarn, kStars, "extractCSV: impossibile scrivere " + job.journal);
        op_.box("Impossibile scrivere il giornale del lavoro:\r\n" + job.journal, "extractCSV",
                platform::Icon::Exclamation);
        return fail(job, kResultJournal);
    }
    return StepResult::done();
}

// The job's closing steps, the timers restarted; the job's result text.
std::string JobBuilder::closeBuiltJob(BuildingJob& job) {
    std::string result;
    if (!job.holdClose) {
        const StepResult closed = closing_.close(*job.ledger);
        if (closed.ok())
            closing_.remove(*job.ledger);
        result = closed.ok() ? kResultDone : closed.result();
    }
    if (job.stopped())
        result = job.stop.result();
    summary_.built = job.b008.built + job.b009.built;
    summary_.pageTotal = job.pageTotal;
    summary_.waiting = job.list->count() - summary_.built;
    summary_.stopped = job.stopped();

    op_.progress("riavvio i timer");
    op_.restartTimers(job.automatic);
    return result;
}

void JobBuilder::buildBatches(BuildingJob& job) {
    platform::WindowState& w = svc_.window();
    for (BuildingBatch* b : {&job.b008, &job.b009}) {
        op_.progress("imposto le variabili per " + b->name);
        const BatchApproval ap =
            batchApproval(b->name, job.tariff, job.client, state_.omo008, settings_.print);
        state_.omoLOTTO = ap.omoLOTTO;
        if (!ap.renamedCustomer.empty()) {
            state_.jobAZIENDA = ap.renamedCustomer;
            job.list->setTag(ap.renamedCustomer);
            for (platform::ListTable* l :
                 {&w.lvw008, &w.lvw009, &w.lvwREP8, &w.lvwREP9, &w.lvwCAR8, &w.lvwCAR9})
                l->setTag(ap.renamedCustomer);
        }
        for (const BuildingBatch* t : {&job.b008, &job.b009})
            if (!job.stopped() &&
                !job.ledger->batchTexts(
                    t->name, {state_.jobAZIENDA, t == &job.b008 ? state_.omo008 : state_.omo009}))
                job.journalFault(op_);
        if (!job.stopped())
            batches_.build(job, *b);
    }
    job.db.reset();
    job.general.reset();
}

bool JobBuilder::createJobJournal(BuildingJob& job) {
    platform::WindowState& w = svc_.window();
    JobJournal j;
    j.tariff = job.tariff;
    j.client = job.client;
    j.reference = job.reference;
    j.jobCode = job.params.jobCode;
    j.firm = job.params.firm;
    j.suffix = job.params.suffix;
    j.letter = job.params.letter;
    j.codAZIENDA = state_.codAZIENDA;
    j.numCOMMESSA = state_.numCOMMESSA;
    j.jobAZIENDA = state_.jobAZIENDA;
    j.jobName = job.jobName;
    j.jobFolder = job.jobFolder;
    j.tariffFolder = job.folder.tariffFolder;
    j.backupJob = job.backupJob;
    j.generalCsv = job.generalCsv;
    j.jobDate = std::to_string(win_.dtpJOB.milliseconds());
    j.testMode = job.testMode;
    j.newFile = job.newFile;
    j.gu008 = job.b008.guNumber;
    j.gu009 = job.b009.guNumber;
    for (BuildingBatch* b : {&job.b008, &job.b009})
        (b == &job.b008 ? j.guFile008 : j.guFile009) =
            job.jobFolder + "\\" +
            records::guFileName(win_.dtpJOB, records::acceptanceFirm(job.params.firm),
                                job.params.suffix, b->guNumber);
    j.inserterJob = w.lstI40.tag();
    j.order = state_.recCOMMESSA;
    j.print = state_.recSTAMPA;
    j.labels = products_.boxLabels();
    job.journal = journalPath(svc_.peRC(), j.jobCode, j.jobName);
    job.ledger = JobLedger::begin(svc_.files(), job.journal, std::move(j));
    if (!job.ledger)
        return false;
    closing_.keepGuNumbers(job.ledger->record());
    return true;
}

} // namespace vorn::jobs
