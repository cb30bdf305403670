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
#include "shell/waiting_store.h"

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
      moves_(services, settings, productionDb), context_{services, settings,     window,
                                                         products, productionDb, op_,
                                                         moves_,   inserterJob_},
      batches_(context_), closing_(context_, guNumbers) {}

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
StepResult JobBuilder::dropJob(BuildingJob& job, StepResult result) {
    if (std::optional<JobLedger> ledger = job.endLedger())
        closing_.drop(ledger->record(), ledger->path());
    return result;
}

std::string JobBuilder::extractCSV(const std::string& tariff, bool newFile, const std::string& root,
                                   const std::string& client, const std::string& reference,
                                   print::BoxLabels labels) {
    return jobResultText(build(tariff, newFile, root, client, reference, std::move(labels)));
}

StepResult JobBuilder::build(const std::string& tariff, bool newFile, const std::string& root,
                             const std::string& client, const std::string& reference,
                             print::BoxLabels labels) {
    summary_ = Summary{};
    // The busy cursor and the window's sign go off however the job ends.
    Working working(win_);
    JobOperator::Busy busy(op_.dialogs());
    JobSettled settled;
    settled.request = JobRequest{tariff,  client,           reference,        withSlash(root),
                                 newFile, host_.modoTEST(), std::move(labels)};
    op_.progress("fermo i timer");
    const bool automaticAtStart = op_.automatic();
    bool automatic = automaticAtStart;
    op_.stopTimers();
    // A job refused before its first document: the timers as they were; every document waits.
    const platform::ListTable* list = nullptr;
    const auto refuse = [&](StepResult s) {
        op_.restartTimers(automatic);
        summary_.waiting = list ? svc_.waiting().list(list->name()).entries.size() : 0;
        return s;
    };

    settled.accounts = setUpJob(settled.request);
    working.on();
    if (StepResult s = readJobParameters(settled); !s.ok())
        return refuse(std::move(s));
    list = settled.list;
    openOrder(settled, busy, automaticAtStart);
    // Automatic mode off again (the box of the order may have switched it back on).
    automatic = op_.automatic();
    op_.stopTimers();
    op_.progress("pulisco le liste dei documenti");
    platform::WindowState& w = svc_.window();
    for (platform::ListTable* l : {&w.lvwREP8, &w.lvwREP9, &w.lvwCAR8, &w.lvwCAR9})
        l->clear();
    for (platform::ListTable* l : {&w.lvw008, &w.lvw009})
        shell::clearList(svc_.waiting(), *l);
    if (StepResult s = placeJob(settled); !s.ok())
        return refuse(std::move(s));
    BuildingJob job(std::move(settled));
    if (StepResult s = prepareBatches(job); !s.ok())
        return refuse(std::move(s));
    const std::optional<GuPair> gu = takeGuNumbers(job);
    if (!gu)
        return refuse(StepResult::failed(kResultGuFailed));
    // The journal comes before anything the job makes of its own (its folders, its outputs), so
    // that a stop anywhere leaves nothing that no journal names.
    if (StepResult s = openJobJournal(job, *gu); !s.ok())
        return refuse(std::move(s));
    for (StepResult (JobBuilder::*step)(BuildingJob&) :
         {&JobBuilder::makeJobFolders, &JobBuilder::openJobOutputs})
        if (StepResult s = (this->*step)(job); !s.ok())
            return refuse(std::move(s));
    const StepResult built = buildBatches(job);
    const StepResult result = closeBuiltJob(job, built);
    op_.progress("riavvio i timer");
    op_.restartTimers(automatic);
    return result;
}

CardAccounts JobBuilder::setUpJob(const JobRequest& request) {
    platform::WindowState& w = svc_.window();
    op_.progress("aggiorno le variabili con i parametri (INIT)");
    shell::initINI_PDF(settings_, svc_);
    products_.initCartolineAR();
    w.lstBUSTA.clear();
    CardAccounts accounts = cardAccountsFromIni(svc_);
    shell::logEmptyNeededSettings(svc_, settings_, request.tariff, "extractCSV: ");
    if (!request.testMode) {
        products_.initJSON();
        shell::initINI_I40(settings_, svc_);
    }
    return accounts;
}

StepResult JobBuilder::readJobParameters(JobSettled& job) {
    JobRequest& request = job.request;
    const std::optional<JobParameters> params =
        jobParameters(request.tariff, request.client, request.reference);
    if (!params) {
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: nessun parametro per (" + request.tariff + "|" + request.client +
                          "|" + request.reference + ")");
        return StepResult::failed(kResultNoParameters);
    }
    job.params = *params;
    request.tariff = params->tariff;
    job.order.recCOMMESSA.customer = params->orderCustomer;
    job.order.recCOMMESSA.lavoro = params->workText;
    job.order.recSTAMPA.note = params->printNote;

    // The folder table (used here already: the job name must not name an existing folder).
    if (std::optional<JobFolder> f =
            jobFolder(params->jobCode, request.tariff, request.client, request.reference)) {
        job.folder = *f;
    } else if (params->jobCode == "EQ") {
        // The customer EQ has no folder row: its documents are routed into lvwEQ, and it is
        // built as the Posta Contest product it is handed over with.
        job.folder = JobFolder{0, "PC", "lvwEQ", false};
    } else {
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: nessuna cartella per (" + params->jobCode + "|" +
                          request.tariff + "|" + request.client + "|" + request.reference + ")");
        return StepResult::failed(kResultNoParameters);
    }
    job.list = svc_.window().find(job.folder.list);
    if (!job.list)
        return StepResult::failed(kResultNoParameters);
    return StepResult::done();
}

// The order of the job in the order system, outside test mode, and the inserter job named after
// it. Test mode makes neither: its cover pages name the inserter job the last order named.
void JobBuilder::openOrder(JobSettled& job, JobOperator::Busy& busy, bool automaticAtStart) {
    platform::WindowState& w = svc_.window();
    const JobParameters& params = job.params;
    JobOrder& order = job.order;
    op_.progress("inizializzo JSON");
    order.inserterJob = inserterJob_;
    if (job.request.testMode)
        return;
    products_.jsonGETDATALIST();
    const std::string customer = products_.jsonFINDCUSTOMER(params.firm);
    win_.changed();
    if (customer.empty()) {
        op_.box("Impossibile trovare il cliente:\r\n'" + params.firm + "'", "ATTENZIONE!",
                platform::Icon::Critical);
        op_.restartTimers(automaticAtStart);
    }
    busy.on();
    if (job.request.tariff != "PT") {
        op_.progress("creo la commessa");
        const std::string id = products_.jsonCOMMESSA(order.recCOMMESSA);
        order.numCOMMESSA = vb::Format(id, "00000000");
        if (order.numCOMMESSA.empty())
            order.numCOMMESSA = "00000000";
        order.recSTAMPA.idCommessa = order.numCOMMESSA;
        op_.progress("numero commessa: [" + order.numCOMMESSA + "]");
    } else {
        op_.progress("POSTA TIME: non creo la commessa");
    }
    op_.progress("inizializzo la lista degli elementi per il file JAF");
    order.inserterJob = inserterJob_ = products_.I40nomeJAF(order.numCOMMESSA);
    // The window's view of the inserter job, filled as its documents are placed.
    w.lstI40.clear();
    w.lstI40.setTag(order.inserterJob);
}

// The job name, taken once; a job never builds into the folder of an earlier one.
void JobBuilder::nameJob(JobSettled& job, const std::string& backupCode) {
    for (;;) {
        job.names = jobNames(svc_.clock().now(), job.order.numCOMMESSA, job.params.company,
                             job.tariffFolder, backupCode);
        if (svc_.folderEXISTS(job.names.jobFolder) != "True" &&
            svc_.folderEXISTS(job.names.backupJob) != "True")
            break;
        op_.progress("la cartella " + job.names.jobName + " esiste: attendo il minuto successivo");
        op_.waitASecond();
    }
    job.generalCsv =
        records::generalCsvPath(job.request.root, settings_.general.logGeneraleCSV_UsaXLSX);
    summary_.jobName = job.names.jobName;
    summary_.jobFolder = job.names.jobFolder;
    summary_.backupFolder = job.names.backupJob;
    summary_.generalCsv = job.generalCsv;
}

// The backup and output folders, the job's name and the customer texts of its list.
StepResult JobBuilder::placeJob(JobSettled& job) {
    // Each folder is said on the progress line, then made (or found); one that cannot be made
    // stops the job with its step's result.
    const auto make = [&](std::initializer_list<FolderStep> folders) {
        for (const FolderStep& f : folders) {
            op_.progress(f.progress);
            if (StepResult s = folderStep(f.path, f.step, f.result); !s.ok())
                return s;
        }
        return StepResult::done();
    };
    constexpr const char* kNotMade = "impossibile creare il percorso di destinazione!";
    const std::string backupRoot = settings_.general.pathFTP + "_backup";
    if (StepResult s = make({{"verifico il percorso di destinazione (" + backupRoot + ")",
                              backupRoot, "0", kNotMade}});
        !s.ok())
        return s;

    const std::string& root = job.request.root;
    job.tariffFolder = root + job.folder.tariffFolder;
    const std::string backupCode = backupRoot + "\\" + job.params.jobCode;
    nameJob(job, backupCode);

    if (StepResult s =
            make({{"creo la root del percorso di destinazione (" + root + ")", root, "1",
                   "(rootFOLDER) impossibile creare il percorso di destinazione!"},
                  {"creo il percorso del backup dei documenti lavorati (" + backupCode + ")",
                   backupCode, "2", kBackupNotMade}});
        !s.ok())
        return s;

    op_.progress("imposto i parametri legati alla tariffa  (" + job.params.jobCode + ")");
    const shell::DocumentList& texts = svc_.waiting().list(job.list->name());
    job.customer = texts.customer;
    const std::string& codes = texts.approvals;
    job.omo008 = vb::Left(codes, 9);
    job.omo009 = codes.size() > 9 ? vb::Right(codes, 9) : std::string();
    return StepResult::done();
}

// The job's batches and the check of their documents.
StepResult JobBuilder::prepareBatches(BuildingJob& job) {
    op_.progress("creo le liste con pagine (008/009)");
    batches_.split(job);
    return batches_.check(job);
}

// The job's own folders, once its journal names them: the backup job folder, the job folder and
// its batch folders.
StepResult JobBuilder::makeJobFolders(BuildingJob& job) {
    const std::string& tariffFolder = job.settled().tariffFolder;
    const std::string folder008 = batchFolder(job.jobFolder(), "008");
    const std::string folder009 = batchFolder(job.jobFolder(), "009");
    const FolderStep folders[] = {
        {"creo i percorsi di backup (008/009) (" + job.jobName() + ")", job.backupJob(), "3",
         kBackupNotMade},
        {"entro nel percorso della tariffa (" + tariffFolder + ")\"", tariffFolder, "1",
         kTariffNotMade},
        {"creo la cartella della tariffa (" + job.jobFolder() + ")", job.jobFolder(), "2",
         kTariffNotMade},
        {"imposto il percorso della tariffa 008 (" + folder008 + ")", folder008, "3",
         "(dst008) impossibile creare il percorso di destinazione!"},
        {"imposto il percorso della tariffa 009 (" + folder009 + ")", folder009, "4",
         "(dst009) impossibile creare il percorso di destinazione!"}};
    for (const FolderStep& f : folders) {
        op_.progress(f.progress);
        if (StepResult s = folderStep(f.path, f.step, f.result); !s.ok())
            return dropJob(job, std::move(s));
        if (&f.path == &job.backupJob())
            job.backupNames().open(svc_.files(), job.backupJob());
    }
    return StepResult::done();
}

// Both GU numbers before any document is handled; nullopt when a counter fails
// (kResultGuFailed).
std::optional<JobBuilder::GuPair> JobBuilder::takeGuNumbers(const BuildingJob& job) {
    const JobRequest& r = job.request();
    GuPair gu{"S9991", "S9992"};
    if (!r.testMode) {
        const std::string a = gu_.guCodeOBTAIN(job.settled().folder.smart,
                                               guTake(r.tariff, r.client, r.reference, "008"));
        const std::string b =
            gu_.guCodeOBTAIN(false, guTake(r.tariff, r.client, r.reference, "009"));
        auto good = [](const std::string& n) {
            return !n.empty() && vb::IsNumeric(n) &&
                   n.find_first_not_of("0123456789") == std::string::npos;
        };
        if (!good(a) || !good(b)) {
            svc_.logWRITE(kWarn, kStars,
                          "extractCSV: numero GU non disponibile (" + a + "|" + b + ") " +
                              job.jobName());
            op_.mailSEND_WARNING("[JOB MAKER] ERRORE NUMERO GU",
                                 "Vorn® SERVER ZIRA\r\n\r\nIl lavoro " + job.jobName() +
                                     " non è stato creato: il contatore GU non risponde (" + a +
                                     "|" + b + ").\r\nI documenti restano in attesa.");
            return std::nullopt;
        }
        gu = GuPair{"S" + vb::Format(a, "0000"), "S" + vb::Format(b, "0000")};
    }
    summary_.gu008 = gu.gu008;
    summary_.gu009 = gu.gu009;
    return gu;
}

// The production database session and the general CSV's header, held open for the documents.
StepResult JobBuilder::openJobOutputs(BuildingJob& job) {
    op_.progress("creo intestazione CSV");
    std::unique_ptr<backoffice::ProductionDbSession> session = db_ ? db_->open() : nullptr;
    // A production database that is there but cannot be opened takes no rows: nothing is built.
    if (db_ && db_->present() && !session)
        return dropJob(job, op_.dbFault(job.jobName(), "database di produzione non apribile",
                                        "Impossibile aprire il database di produzione."));
    op_.progress("apro il CSV generale delle attività");
    if (!job.open(svc_.files(), std::move(session)).open()) {
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: impossibile scrivere " + job.settled().generalCsv);
        job.ledger().csvRowsUnknown();
    }
    return StepResult::done();
}

// The journal before the job's folders and its first document: from here on the job is finished
// (or, stopped before its first document, dropped) whatever stops it.
StepResult JobBuilder::openJobJournal(BuildingJob& job, const GuPair& gu) {
    const std::string path = journalPath(svc_.peRC(), job.params().jobCode, job.jobName());
    std::optional<JobLedger> ledger = createJobJournal(job, gu, path);
    if (!ledger) {
        svc_.logWRITE(kWarn, kStars, "extractCSV: impossibile scrivere " + path);
        op_.box("Impossibile scrivere il giornale del lavoro:\r\n" + path, "extractCSV",
                platform::Icon::Exclamation);
        return StepResult::failed(kResultJournal);
    }
    closing_.keepGuNumbers(ledger->record());
    job.begin(std::move(*ledger));
    return StepResult::done();
}

// The job's closing steps after its documents (none when its journal or its backup job folder
// did not take them: a resume closes it); the job's result.
StepResult JobBuilder::closeBuiltJob(BuildingJob& job, const StepResult& built) {
    StepResult result = built;
    if (!built.holdsClose()) {
        const StepResult closed = closing_.close(job.ledger());
        if (closed.ok())
            closing_.remove(job.ledger());
        // A closing step that fails ends this job only: the next run takes it up, and this run
        // builds the next job.
        if (built.ok())
            result = closed.ok() ? StepResult::done() : StepResult::failed(closed.result());
    }
    const JobJournal& j = job.ledger().record();
    summary_.numCOMMESSA = j.numCOMMESSA;
    summary_.built = j.documents.size();
    for (const JournalDocument& d : j.documents)
        summary_.pageTotal += d.pageTotal;
    summary_.waiting = svc_.waiting().list(job.list().name()).entries.size() - summary_.built;
    return result;
}

// The documents of both batches, each under its approval text, until the job stops.
StepResult JobBuilder::buildBatches(BuildingJob& job) {
    platform::WindowState& w = svc_.window();
    StepResult built = StepResult::done();
    // The customer text the batches' tables take: the job list's, unless a batch renames it.
    std::string customer = job.settled().customer;
    for (BuildingBatch* b : {&job.b008, &job.b009}) {
        op_.progress("imposto le variabili per " + b->name);
        const JobRequest& r = job.request();
        const BatchApproval ap =
            batchApproval(b->name, r.tariff, r.client, job.settled().omo008, settings_.print);
        if (!ap.renamedCustomer.empty()) {
            customer = ap.renamedCustomer;
            shell::DocumentList& texts = svc_.waiting().list(job.list().name());
            texts.customer = ap.renamedCustomer;
            shell::showTexts(texts, job.list());
            for (platform::ListTable* l :
                 {&w.lvw008, &w.lvw009, &w.lvwREP8, &w.lvwREP9, &w.lvwCAR8, &w.lvwCAR9})
                l->setTag(ap.renamedCustomer);
        }
        const JobSettled& settled = job.settled();
        for (const BuildingBatch* t : {&job.b008, &job.b009})
            if (built.ok())
                if (StepResult line = job.ledger().batchTexts(
                        t->name, {customer, t == &job.b008 ? settled.omo008 : settled.omo009});
                    !line.ok())
                    built = op_.journalLine(job.ledger(), std::move(line));
        if (built.ok())
            built = batches_.build(job, *b, ap.omoLOTTO);
    }
    job.close();
    return built;
}

std::optional<JobLedger> JobBuilder::createJobJournal(const BuildingJob& job, const GuPair& gu,
                                                      const std::string& path) {
    const JobSettled& settled = job.settled();
    JobJournal j;
    j.tariff = settled.request.tariff;
    j.client = settled.request.client;
    j.reference = settled.request.reference;
    j.jobCode = settled.params.jobCode;
    j.firm = settled.params.firm;
    j.suffix = settled.params.suffix;
    j.letter = settled.params.letter;
    j.codAZIENDA = settled.params.company;
    j.numCOMMESSA = settled.order.numCOMMESSA;
    j.jobAZIENDA = settled.customer;
    j.jobName = job.jobName();
    j.jobFolder = job.jobFolder();
    j.tariffFolder = settled.folder.tariffFolder;
    j.backupJob = job.backupJob();
    j.generalCsv = settled.generalCsv;
    j.jobDate = std::to_string(win_.dtpJOB.milliseconds());
    j.testMode = settled.request.testMode;
    j.newFile = settled.request.newFile;
    j.gu008 = gu.gu008;
    j.gu009 = gu.gu009;
    for (std::string* file : {&j.guFile008, &j.guFile009})
        *file =
            job.jobFolder() + "\\" +
            records::guFileName(win_.dtpJOB, records::acceptanceFirm(settled.params.firm),
                                settled.params.suffix, file == &j.guFile008 ? gu.gu008 : gu.gu009);
    j.inserterJob = job.inserterJob().name;
    j.order = settled.order.recCOMMESSA;
    j.print = settled.order.recSTAMPA;
    j.labels = settled.request.labels;
    return JobLedger::begin(svc_.files(), path, std::move(j));
}

} // namespace vorn::jobs
