#include "jobs/job_builder.h"

#include "backoffice/production_db.h"
#include "jobs/catalogue.h"
#include "jobs/job_files.h"
#include "jobs/takeover.h"
#include "platform/file_layer.h"
#include "platform/path_layer.h"
#include "platform/replacing_file.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "print/handoff.h"
#include "print/page_count.h"
#include "shell/main_window_state.h"
#include "shell/needed_settings.h"
#include "shell/services.h"
#include "shell/settings_readers.h"
#include "shell/temp_files.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unistd.h>

namespace vorn::jobs {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWarn = "ATTENZIONE";
constexpr const char* kStars = " ******************** ";
constexpr const char* kFolderFailed =
    " Il percorso di destinazione non esiste e non riesco a crearlo!";

const std::string& field(const std::vector<std::string>& r, size_t i) {
    static const std::string empty;
    return i < r.size() ? r[i] : empty;
}

std::string withSlash(std::string s) {
    if (s.empty() || (s.back() != '\\' && s.back() != '/'))
        s += '\\';
    return s;
}

// The records the intake scan carries in lvwFILE's rows (each row's tag: the record + ";;"), by
// the row's place in the scan (its tool tip, which the per-job copies keep).
using CarriedRecords = std::map<std::string_view, const platform::ListRow*>;

CarriedRecords carriedRecords(const platform::ListTable& lvwFILE) {
    CarriedRecords carried;
    for (const platform::ListRow& row : lvwFILE.rows())
        carried.emplace(row.toolTip, &row);
    return carried;
}

// The record line of a per-job row's document as the last scan left it in its metadata file:
// the record the scan read (the tag of its lvwFILE row, the record + ";;") or, for a document
// the scan took over, that record extended as the take-over wrote it (the row's fields 28 and
// 29 are then the take-over's). nullopt when the scan's row is not the same document's, or
// when the row cannot tell which of the two the file holds.
std::optional<std::string> carriedRecord(const CarriedRecords& carried,
                                         const platform::ListRow& row) {
    const auto it = carried.find(row.toolTip);
    if (it == carried.end() || it->second->cell(docrow::kFile) != row.cell(docrow::kFile))
        return std::nullopt;
    const platform::ListRow& scanned = *it->second;
    if (!scanned.tag.ends_with(";;"))
        return std::nullopt;
    std::string line = scanned.tag.substr(0, scanned.tag.size() - 2);
    const std::vector<std::string> fields = vb::Split(line, ";");
    const std::string& clsid = scanned.cell(docrow::kClsid);
    const std::string& code = scanned.cell(docrow::kTrack);
    if (field(fields, meta::kClsid) == clsid && field(fields, meta::kTrack) == code)
        return fields.size() == meta::kFields ? std::optional<std::string>(std::move(line))
                                              : std::nullopt;
    if (fields.size() < meta::kClsid)
        return std::nullopt;
    return takenOverRecord(fields, clsid, code);
}

// A document's record line (line 2 of its metadata file): the one the intake scan read, which
// the list row carries, when the file is still there; read from the file when the scan's row
// is not at hand (a job whose list was filled otherwise). nullopt when the file is gone.
std::optional<std::string> metadataRecord(shell::Services& svc, const CarriedRecords& carried,
                                          const platform::ListRow& row, const std::string& meta) {
    if (std::optional<std::string> line = carriedRecord(carried, row))
        return svc.fileEXISTS(meta) == "True" ? line : std::nullopt;
    platform::Refusal planted = platform::Refusal::None; // a link or FIFO: not read
    const std::optional<std::string> text = svc.files().readGuarded(meta, planted);
    std::vector<std::string> lines = text ? splitTextLines(*text, 2) : std::vector<std::string>{};
    if (lines.size() < 2)
        return std::nullopt;
    return std::move(lines[1]);
}

} // namespace

// --- the build -------------------------------------------------------------------------------

// One document of a batch: as it waits until it is built, then its record.
struct JobBuilder::Document : WaitingDocument {
    DocumentRecord record;
};

struct JobBuilder::Batch {
    std::string name; // "008", "009"
    platform::ListTable* list = nullptr;
    platform::ListTable* listing = nullptr;
    platform::ListTable* cards = nullptr;
    std::string folder; // job folder + "\008\"
    std::string guNumber;
    std::vector<Document> docs;
    BoxCount boxes;
    size_t announced = 0, built = 0;
    std::optional<BatchCsv> csv; // held open from the batch's first row to its end
    FolderNames names;           // the batch folder's names: its print files go there
};

struct JobBuilder::Job {
    std::string tariff, client, reference, root;
    bool newFile = true;
    JobParameters params;
    JobFolder folder;
    platform::ListTable* list = nullptr;
    std::string jobName, jobFolder, tariffFolder, backupRoot, backupCode, backupJob;
    std::string generalCsv;
    std::optional<GeneralCsv> general; // held open for the job's documents
    bool automaticAtStart = false, automatic = false;
    Batch b008, b009;
    int inserter = 0;
    int64_t pageTotal = 0;
    std::unique_ptr<backoffice::ProductionDbSession> db;
    std::optional<CardConstants> card;
    CardAccounts accounts;
    bool testMode = false;
    FolderNames backupNames;         // the backup job folder's names
    std::string journal;             // path text of the job's journal
    std::optional<JobLedger> ledger; // the journal, from before the first document
    bool stopped = false, csvIncomplete = false;
    bool holdClose = false; // a journal or backup fault: the job is not closed in this run
    std::string stopResult;
};

JobBuilder::JobBuilder(shell::Services& services, shell::Settings& settings,
                       shell::MainWindowState& window, JobHost& host, JobProducts& products,
                       backoffice::ProductionDb* productionDb)
    : svc_(services), settings_(settings), win_(window), host_(host), products_(products),
      db_(productionDb) {}

void JobBuilder::progress(std::string_view text) { win_.wipWARN(text, true); }

bool JobBuilder::folderStep(const std::string& folder, const char* boxNumber, const char* result,
                            std::string& out) {
    std::string f = folder;
    while (!f.empty() && (f.back() == '\\' || f.back() == '/'))
        f.pop_back();
    if (svc_.folderEXISTS(f) == "True")
        return true;
    // One new directory level: the folder above must be there already.
    const int64_t cut = std::max(vb::InStrRev(f, "\\"), vb::InStrRev(f, "/"));
    const std::string parent = cut > 1 ? vb::Left(f, cut - 1) : std::string();
    if ((parent.empty() || svc_.folderEXISTS(parent) == "True" ||
         (parent.size() == 2 && parent[1] == ':')) &&
        svc_.files().createFolder(f) && svc_.folderEXISTS(f) == "True")
        return true;
    platform::MessageBox box;
    box.text = std::string(boxNumber) + ")" + kFolderFailed;
    box.title = "extractCSV";
    box.buttons = platform::Buttons::OK;
    box.icon = platform::Icon::Exclamation;
    svc_.dialogs().msgBox(box);
    out = result;
    return false;
}

std::string JobBuilder::fail(Job& job, const std::string& result, const std::string& boxText,
                             const std::string& boxTitle) {
    if (!boxText.empty()) {
        platform::MessageBox box;
        box.text = boxText;
        box.title = boxTitle;
        box.buttons = platform::Buttons::OK;
        box.icon = platform::Icon::Exclamation;
        svc_.dialogs().msgBox(box);
    }
    host_.setAUTO(job.automatic, true, shell::kNotInContext);
    svc_.dialogs().setBusyCursor(false);
    win_.wipSIGN(false);
    summary_.waiting = job.list ? job.list->count() : 0;
    return result;
}

std::string JobBuilder::extractCSV(const std::string& tariffIn, bool newFile,
                                   const std::string& root, const std::string& client,
                                   const std::string& reference) {
    summary_ = Summary{};
    Job job;
    job.tariff = tariffIn;
    job.client = client;
    job.reference = reference;
    job.newFile = newFile;
    job.testMode = host_.modoTEST();
    job.root = withSlash(root);

    setUpJob(job);
    if (std::optional<std::string> stop = readJobParameters(job))
        return *stop;
    openOrder(job);
    // Automatic mode off again (the box of the order may have switched it back on).
    job.automatic = host_.automatic();
    host_.setAUTO(false, true, shell::kNotInContext);
    host_.setTimALL(false);
    progress("pulisco le liste dei documenti");
    platform::WindowState& w = svc_.window();
    for (platform::ListTable* l :
         {&w.lvwREP8, &w.lvwREP9, &w.lvw008, &w.lvw009, &w.lvwCAR8, &w.lvwCAR9})
        l->clear();
    if (std::optional<std::string> stop = prepareJobFolders(job))
        return *stop;
    if (std::optional<std::string> stop = takeGuNumbers(job))
        return *stop;
    if (std::optional<std::string> stop = openJobOutputs(job))
        return *stop;
    buildBatches(job);
    return closeBuiltJob(job);
}

void JobBuilder::setUpJob(Job& job) {
    platform::WindowState& w = svc_.window();
    progress("fermo i timer");
    job.automaticAtStart = host_.automatic();
    host_.setAUTO(false, true, shell::kNotInContext);
    host_.setTimALL(false);
    progress("aggiorno le variabili con i parametri (INIT)");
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
    win_.wipSIGN(true);
}

std::optional<std::string> JobBuilder::readJobParameters(Job& job) {
    const std::optional<JobParameters> params =
        jobParameters(job.tariff, job.client, job.reference);
    job.automatic = job.automaticAtStart;
    if (!params) {
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: nessun parametro per (" + job.tariff + "|" + job.client + "|" +
                          job.reference + ")");
        return fail(job, kResultNoParameters, "", "");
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
        return fail(job, kResultNoParameters, "", "");
    }
    job.list = svc_.window().find(job.folder.list);
    if (!job.list)
        return fail(job, kResultNoParameters, "", "");
    return std::nullopt;
}

// The order of the job in the order system, outside test mode.
void JobBuilder::openOrder(Job& job) {
    platform::WindowState& w = svc_.window();
    const JobParameters& params = job.params;
    progress("inizializzo JSON");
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
        platform::MessageBox box;
        box.text = "Impossibile trovare il cliente:\r\n'" + params.firm + "'";
        box.title = "ATTENZIONE!";
        box.buttons = platform::Buttons::OK;
        box.icon = platform::Icon::Critical;
        svc_.dialogs().msgBox(box);
        host_.setAUTO(job.automaticAtStart, true, shell::kNotInContext);
    }
    svc_.dialogs().setBusyCursor(true);
    if (job.tariff != "PT") {
        progress("creo la commessa");
        const std::string id = products_.jsonCOMMESSA(state_.recCOMMESSA);
        state_.numCOMMESSA = vb::Format(id, "00000000");
        if (state_.numCOMMESSA.empty())
            state_.numCOMMESSA = "00000000";
        state_.recSTAMPA.idCommessa = state_.numCOMMESSA;
        progress("numero commessa: [" + state_.numCOMMESSA + "]");
    } else {
        progress("POSTA TIME: non creo la commessa");
    }
    progress("inizializzo la lista degli elementi per il file JAF");
    w.lstI40.clear();
    w.lstI40.setTag(products_.I40nomeJAF(state_.numCOMMESSA));
}

// The job name, taken once; a job never builds into the folder of an earlier one.
void JobBuilder::nameJob(Job& job) {
    for (;;) {
        JobNames names = jobNames(svc_.clock().now(), state_.numCOMMESSA, state_.codAZIENDA,
                                  job.tariffFolder, job.backupCode);
        job.jobName = std::move(names.jobName);
        job.jobFolder = std::move(names.jobFolder);
        job.backupJob = std::move(names.backupJob);
        if (svc_.folderEXISTS(job.jobFolder) != "True" &&
            svc_.folderEXISTS(job.backupJob) != "True")
            break;
        progress("la cartella " + job.jobName + " esiste: attendo il minuto successivo");
        host_.pause(1000);
        svc_.dialogs().processEvents();
    }
    job.generalCsv = generalCsvPath(job.root, settings_.general.logGeneraleCSV_UsaXLSX);
    summary_.jobName = job.jobName;
    summary_.jobFolder = job.jobFolder;
    summary_.backupFolder = job.backupJob;
    summary_.generalCsv = job.generalCsv;
}

// The backup and output folders, the job's name, its batches and the check of their documents.
std::optional<std::string> JobBuilder::prepareJobFolders(Job& job) {
    std::string result;
    job.backupRoot = settings_.general.pathFTP + "_backup";
    progress("verifico il percorso di destinazione (" + job.backupRoot + ")");
    if (!folderStep(job.backupRoot, "0", "impossibile creare il percorso di destinazione!", result))
        return fail(job, result, "", "");

    job.tariffFolder = job.root + job.folder.tariffFolder;
    job.backupCode = job.backupRoot + "\\" + job.params.jobCode;
    nameJob(job);

    progress("creo la root del percorso di destinazione (" + job.root + ")");
    if (!folderStep(job.root, "1", "(rootFOLDER) impossibile creare il percorso di destinazione!",
                    result))
        return fail(job, result, "", "");
    progress("creo il percorso del backup dei documenti lavorati (" + job.backupCode + ")");
    if (!folderStep(job.backupCode, "2", "(bakLOC) impossibile creare il percorso di destinazione!",
                    result))
        return fail(job, result, "", "");

    progress("imposto i parametri legati alla tariffa  (" + job.params.jobCode + ")");
    state_.jobAZIENDA = job.list->tag();
    const std::string& tip = job.list->toolTip();
    state_.omo008 = vb::Left(tip, 9);
    state_.omo009 = tip.size() > 9 ? vb::Right(tip, 9) : std::string();

    progress("creo le liste con pagine (008/009)");
    splitBatches(job);
    if (!checkDocuments(job, result))
        return fail(job, result, "", "");

    progress("creo i percorsi di backup (008/009) (" + job.jobName + ")");
    if (!folderStep(job.backupJob, "3", "(bakLOC) impossibile creare il percorso di destinazione!",
                    result))
        return fail(job, result, "", "");
    job.backupNames.open(svc_.files(), job.backupJob);
    progress("entro nel percorso della tariffa (" + job.tariffFolder + ")\"");
    if (!folderStep(job.tariffFolder, "1",
                    "(dstTAR) impossibile creare il percorso di destinazione!", result))
        return fail(job, result, "", "");
    progress("creo la cartella della tariffa (" + job.jobFolder + ")");
    if (!folderStep(job.jobFolder, "2", "(dstTAR) impossibile creare il percorso di destinazione!",
                    result))
        return fail(job, result, "", "");
    progress("imposto il percorso della tariffa 008 (" + job.b008.folder + ")");
    if (!folderStep(job.b008.folder, "3",
                    "(dst008) impossibile creare il percorso di destinazione!", result))
        return fail(job, result, "", "");
    progress("imposto il percorso della tariffa 009 (" + job.b009.folder + ")");
    if (!folderStep(job.b009.folder, "4",
                    "(dst009) impossibile creare il percorso di destinazione!", result))
        return fail(job, result, "", "");
    return std::nullopt;
}

// Both GU numbers before any document is handled.
std::optional<std::string> JobBuilder::takeGuNumbers(Job& job) {
    if (job.testMode) {
        job.b008.guNumber = "S9991";
        job.b009.guNumber = "S9992";
    } else {
        const std::string a = host_.guCodeOBTAIN(
            job.folder.smart, guTake(job.tariff, job.client, job.reference, "008"));
        const std::string b =
            host_.guCodeOBTAIN(false, guTake(job.tariff, job.client, job.reference, "009"));
        auto good = [](const std::string& n) {
            return !n.empty() && vb::IsNumeric(n) &&
                   n.find_first_not_of("0123456789") == std::string::npos;
        };
        if (!good(a) || !good(b)) {
            svc_.logWRITE(kWarn, kStars,
                          "extractCSV: numero GU non disponibile (" + a + "|" + b + ") " +
                              job.jobName);
            host_.mailSEND_WARNING("[JOB MAKER] ERRORE NUMERO GU",
                                   "Vorn® SERVER ZIRA\r\n\r\nIl lavoro " + job.jobName +
                                       " non è stato creato: il contatore GU non risponde (" + a +
                                       "|" + b + ").\r\nI documenti restano in attesa.");
            return fail(job, kResultGuFailed, "", "");
        }
        job.b008.guNumber = "S" + vb::Format(a, "0000");
        job.b009.guNumber = "S" + vb::Format(b, "0000");
    }
    summary_.gu008 = job.b008.guNumber;
    summary_.gu009 = job.b009.guNumber;
    return std::nullopt;
}

// The production database session, the general CSV's header and the job's journal.
std::optional<std::string> JobBuilder::openJobOutputs(Job& job) {
    progress("creo intestazione CSV");
    if (db_)
        job.db = db_->open();
    // A production database that is there but cannot be opened takes no rows: nothing is built.
    if (db_ && db_->present() && !job.db) {
        stopJob(job, kResultDbFailed, "database di produzione non apribile",
                "Impossibile aprire il database di produzione.");
        return fail(job, kResultDbFailed, "", "");
    }
    progress("apro il CSV generale delle attività");
    job.general.emplace(svc_.files(), job.generalCsv);
    if (!job.general->open()) {
        svc_.logWRITE(kWarn, kStars, "extractCSV: impossibile scrivere " + job.generalCsv);
        job.csvIncomplete = true;
    }
    // The journal before the first document: from here on the job is finished whatever stops it.
    if (!createJobJournal(job)) {
        svc_.logWRITE(kWarn, kStars, "extractCSV: impossibile scrivere " + job.journal);
        return fail(job, kResultJournal,
                    "Impossibile scrivere il giornale del lavoro:\r\n" + job.journal, "extractCSV");
    }
    return std::nullopt;
}

void JobBuilder::buildBatches(Job& job) {
    platform::WindowState& w = svc_.window();
    for (Batch* b : {&job.b008, &job.b009}) {
        progress("imposto le variabili per " + b->name);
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
        for (const platform::ListTable* t : {&w.lvwCAR8, &w.lvwCAR9, &w.lvwREP8, &w.lvwREP9})
            if (!job.stopped &&
                !job.ledger->batchTables(TableImage{t->name(), t->tag(), t->toolTip(), {}}))
                journalFault(job);
        if (!job.stopped)
            buildBatch(job, *b);
    }
    job.db.reset();
    job.general.reset();
}

// The acceptance files and their clean-up, the job's closing steps, the timers restarted and the
// window released; the job's result text.
std::string JobBuilder::closeBuiltJob(Job& job) {
    std::string result;
    const bool closed = !job.holdClose && closeJob(*job.ledger, result);
    if (closed) {
        removeJournal(*job.ledger);
        result = kResultDone;
    }
    if (job.stopped)
        result = job.stopResult;
    summary_.built = job.b008.built + job.b009.built;
    summary_.pageTotal = job.pageTotal;
    summary_.waiting = job.list->count() - summary_.built;
    summary_.stopped = job.stopped;

    progress("riavvio i timer");
    host_.setAUTO(job.automatic, true, shell::kNotInContext);
    svc_.dialogs().setBusyCursor(false);
    win_.wipSIGN(false);
    return result;
}

void JobBuilder::splitBatches(Job& job) {
    platform::WindowState& w = svc_.window();
    job.b008.name = "008";
    job.b008.list = &w.lvw008;
    job.b008.listing = &w.lvwREP8;
    job.b008.cards = &w.lvwCAR8;
    job.b009.name = "009";
    job.b009.list = &w.lvw009;
    job.b009.listing = &w.lvwREP9;
    job.b009.cards = &w.lvwCAR9;
    for (Batch* b : {&job.b008, &job.b009}) {
        b->folder = batchFolder(job.jobFolder, b->name);
        b->list->setTag(state_.jobAZIENDA);
        b->listing->setTag(state_.jobAZIENDA);
        b->cards->setTag(state_.jobAZIENDA);
        const std::string& code = b == &job.b008 ? state_.omo008 : state_.omo009;
        b->list->setToolTip(code);
        b->listing->setToolTip(code);
        b->cards->setToolTip(code);
    }
    for (const platform::ListRow& row : job.list->rows()) {
        platform::ListRow copy;
        copy.cells.assign(row.cells.begin(),
                          row.cells.begin() +
                              static_cast<std::ptrdiff_t>(std::min<size_t>(row.cells.size(), 11)));
        // The row's place in the scan, by which the document's record is found (carriedRecord).
        copy.toolTip = row.toolTip;
        const int pages = static_cast<int>(vb::Val(row.cell(docrow::kPages)));
        (std::string_view(batchOf(pages)) == "008" ? w.lvw008 : w.lvw009).add(std::move(copy));
    }
}

bool JobBuilder::checkDocuments(Job& job, std::string& result) {
    const std::string& pathFTP = settings_.general.pathFTP;
    std::set<std::string> missingLogos, logosChecked;
    // The receipts of the intake folder, listed once for the job rather than looked up one
    // possible name at a time for every document.
    std::map<std::string, std::vector<std::string>> receipts;
    for (const platform::FileInfo& f :
         svc_.files().list(pathFTP, "*.00?", platform::FileLayer::Kind::Files))
        if (f.name.size() == 40)
            receipts[vb::UCase(vb::Left(f.name, 36))].push_back(f.name);
    // A document past its point of no return in a job not finished yet is that job's.
    const std::set<std::string> taken = documentsOfUnfinishedJobs(svc_.files(), svc_.peRC());
    size_t theirs = 0;
    const CarriedRecords carried = carriedRecords(svc_.window().lvwFILE);
    for (Batch* b : {&job.b008, &job.b009}) {
        // Documents follow zone and basin.
        b->list->sort(docrow::kCapBac, platform::SortOrder::Ascending);
        for (const platform::ListRow& row : b->list->rows()) {
            Document d;
            static_cast<WaitingDocument&>(d) =
                waitingDocument(row.cell(docrow::kFile), row.cell(docrow::kCapBac),
                                static_cast<int>(vb::Val(row.cell(docrow::kPages))));
            if (taken.count(vb::UCase(d.metaName))) {
                ++theirs;
                continue;
            }
            if (auto it = receipts.find(vb::UCase(d.clsid)); it != receipts.end())
                d.receipts = it->second;
            std::optional<std::string> line =
                metadataRecord(svc_, carried, row, pathFTP + d.metaName);
            const std::vector<std::string> record =
                line ? vb::Split(*line, ";") : std::vector<std::string>{};
            // The warning's text is fixed; the document's name follows on a line of its own.
            if (record.size() < meta::kFields) {
                svc_.logWRITE(kWarn, kStars, "extractCSV: manca il file txt (?)");
                svc_.logWRITE("    ", "file: ", d.metaName);
                continue;
            }
            if (svc_.fileEXISTS(pathFTP + d.pdfName) != "True") {
                svc_.logWRITE(kWarn, kStars, "extractCSV: manca il file pdf");
                svc_.logWRITE("    ", "file: ", d.pdfName);
                continue;
            }
            if (field(record, meta::kCover) == "1") {
                // Each logo code is looked for once in the job, not once per document.
                const std::string logo = vb::UCase(vb::Left(field(record, meta::kCompany), 2));
                if (logosChecked.insert(logo).second) {
                    const std::string path = products_.logoPath(logo);
                    if (path.empty() || svc_.fileEXISTS(path) != "True")
                        missingLogos.insert(path.empty() ? logo : path);
                }
            }
            d.recordLine = std::move(*line);
            b->docs.push_back(std::move(d));
        }
    }
    const size_t total = job.b008.docs.size() + job.b009.docs.size();
    // Only documents of an unfinished job: they wait for it, no empty job is made.
    if (total == 0 && theirs > 0) {
        result = kResultBackupFailed;
        return false;
    }
    if (!missingLogos.empty()) {
        const std::string logo = *missingLogos.begin();
        svc_.logWRITE(kWarn, kStars, "extractCSV: manca il logo [" + logo + "] " + job.jobName);
        platform::MessageBox box;
        box.text = "[" + logo + "] Manca il logo della società!";
        box.title = "extractCSV";
        box.icon = platform::Icon::Critical;
        svc_.dialogs().msgBox(box);
        host_.mailSEND_WARNING("ERRORE LOGO AZIENDA", "Vorn® SERVER ZIRA\r\n\r\n[" + logo +
                                                          "] Manca il logo della società!\r\n"
                                                          "Il lavoro " +
                                                          job.jobName + " non è stato creato.");
        result = kResultLogoMissing;
        return false;
    }
    if (total > 0 && svc_.folderEXISTS(settings_.general.jobPATH) != "True") {
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: cartella di produzione non raggiungibile (" +
                          settings_.general.jobPATH + ")");
        platform::MessageBox box;
        box.text = "La cartella di produzione non è raggiungibile:\r\n" + settings_.general.jobPATH;
        box.title = "extractCSV";
        box.icon = platform::Icon::Exclamation;
        svc_.dialogs().msgBox(box);
        result = kResultNoHotFolder;
        return false;
    }
    return true;
}

void JobBuilder::buildBatch(Job& job, Batch& b) {
    b.announced = b.docs.size();
    b.boxes = BoxCount{};
    if (!b.docs.empty()) {
        // The job made the batch folder: its names are listed once, and the print files added
        // as they are written.
        b.names.open(svc_.files(), b.folder);
        win_.hBAR.setBarMin(0);
        win_.hBAR.setBarMax(static_cast<int32_t>(b.docs.size()));
        for (size_t i = 0; i < b.docs.size() && !job.stopped; ++i)
            if (buildDocument(job, b, i))
                ++b.built;
        win_.hBAR.setBarValue(0);
    }
    b.csv.reset();
}

// Where a document goes in its job: the inserter figure and the box, with the counters as they
// were before it so that a document that cannot be finished gives its place back.
struct JobBuilder::Placement {
    int inserterBefore = 0;
    BoxCount boxesBefore;
    std::string boxText;
    std::string printName, printFile; // the print file's name, and its path text
};

bool JobBuilder::buildDocument(Job& job, Batch& b, size_t index) {
    Document& d = b.docs[index];
    const size_t i = index + 1;
    win_.hBAR.setBarValue(static_cast<int32_t>(i));
    svc_.logWRITE("    srcPDF:", "[" + d.pdfName + "]",
                  "extractCSV: For M = 1 To lvwS.ListItems.Count");
    progress("creo il CSV della busta in lavorazione");

    const std::string source = settings_.general.pathFTP + d.pdfName;
    // The PDF may have left the intake folder since the batches were made.
    if (svc_.fileEXISTS(source) != "True") {
        svc_.logWRITE(kWarn, kStars, "extractCSV: manca il file pdf");
        return false;
    }
    d.record = DocumentRecord::fromLine(d.recordLine);
    d.recordLine = {};
    readDocumentFlags(d.record);
    const int total = countPages(source, d.pages);
    progress("imposto le variabili locali");

    Placement place = placeDocument(job, b, d);
    place.printName = printName(i, d.pdfName);
    place.printFile = b.folder + place.printName;
    if (!writePrintFile(job, b, d, place, source))
        return false;
    // The row comes before anything leaves the intake folder: nothing is moved without it.
    progress("aggiungo al db delle buste spedite");
    if (db_ && job.db &&
        !db_->dbLogADD(job.db.get(), d.record.fields(), total, d.record.tariff(),
                       d.record.companyCode(), backoffice::kTablePosta)) {
        undoDocument(job, b, place);
        stopJob(job, kResultDbFailed, "database di produzione non scrivibile (" + d.pdfName + ")",
                "Impossibile scrivere nel database di produzione.");
        return false;
    }
    // A cover-sheet document's receipts are deleted as soon as its PDF is in the backup folder,
    // a moment later: its ".002" is written only if the PDF stays in the intake folder.
    progress("creo il file 002 (consegna alle poste)");
    const std::string receiptName =
        state_.docFRONTESPIZIO == 1 ? receiptNameOf(d) : writeReceipt(d);

    // The document's point of no return: from this line of the journal on, the job finishes it.
    if (!job.ledger->document(
            journalEntry(job, b, d, DocumentPlace{i, total, d.pdfName, place.boxText}))) {
        svc_.files().removeFile(settings_.general.pathFTP + receiptName);
        undoDocument(job, b, place);
        if (db_ && job.db)
            db_->dbLogDEL(job.db.get(), d.record.clsid(), backoffice::kTablePosta);
        journalFault(job);
        return false;
    }
    if (!finishDocument(job, b, d, job.ledger->record().documents.back(), receiptName))
        backupFault(job);
    return true;
}

void JobBuilder::readDocumentFlags(const DocumentRecord& r) {
    state_.docRIFERIMENTO = r.reference();
    state_.docCOLORE = r.colour() ? 1 : 0;
    state_.docFRONTERETRO = r.duplex() ? 1 : 0;
    state_.docFRONTESPIZIO = r.cover() ? 1 : 0;
}

int JobBuilder::countPages(const std::string& source, int pages) {
    // Page total, with the duplex padding of the source. The source is not counted again: the
    // count is the intake scan's, made on the file as it stands (the scan counts a file again
    // whenever its size or time has changed), which also chose the document's batch.
    bool pad = false;
    int total = pageTotal(pages, state_.docFRONTESPIZIO == 1, state_.docFRONTERETRO == 1, &pad);
    // A blank page that could not be added (the source is kept as it was) is not counted.
    if (pad && !products_.pdf_addBLANK(source))
        --total;
    return total;
}

JobBuilder::Placement JobBuilder::placeDocument(Job& job, Batch& b, const Document& d) {
    platform::WindowState& w = svc_.window();
    progress("assemblo il pdf");
    progress("aggiungo il numero di pagina alla lista per il file JAF");
    Placement place;
    place.inserterBefore = job.inserter;
    ++job.inserter;
    w.lstI40.add(std::to_string(job.inserter));
    place.boxesBefore = b.boxes;
    place.boxText = b.boxes.next(d.basinKey, boxSize(settings_.general.bustePerSCATOLA));
    w.lstBUSTA.add(place.boxText);
    return place;
}

// Until its point of no return a document can be taken back whole: its print file goes and the
// job's counters are as they were before it.
void JobBuilder::undoDocument(Job& job, Batch& b, const Placement& place) {
    platform::WindowState& w = svc_.window();
    svc_.files().removeFile(place.printFile);
    job.inserter = place.inserterBefore;
    w.lstI40.remove(w.lstI40.count() - 1);
    w.lstBUSTA.remove(w.lstBUSTA.count() - 1);
    b.boxes = place.boxesBefore;
}

bool JobBuilder::writePrintFile(Job& job, Batch& b, const Document& d, const Placement& place,
                                const std::string& source) {
    progress("creo il PDF con il frontespizio");
    const DocumentRecord& r = d.record;
    CoverRequest cover;
    cover.logo = r.logoCode();
    cover.trackCode = r.trackCode();
    cover.title = r.title();
    cover.name = r.title();
    cover.careOf = r.careOf();
    cover.nameBlock = r.nameBlock();
    cover.addressBlock = r.addressBlock();
    cover.capTown = r.capTown();
    cover.scratch = svc_.tempPERC() + "VornServerZIRA_temp.temp";
    cover.scratchCompressed = svc_.tempPERC() + "VornServerZIRA_tempCOMPR.temp";
    cover.sourcePdf = source;
    cover.printFile = place.printFile;
    cover.printFileNative = b.names.target(place.printName);
    cover.tariff = r.tariff();
    cover.clsid = r.clsid();
    cover.boxText = place.boxText;
    cover.cover = state_.docFRONTESPIZIO;
    cover.reference = job.reference;
    cover.duplex = state_.docFRONTERETRO;
    // The writer tells the pages it wrote the file with: the file it has just flushed is not
    // read back for them.
    if (products_.pdfSTAMPA_FP(cover) > 0) {
        b.names.add(place.printName);
        return true;
    }
    // Nothing of the document is handed on: it stays waiting for the next run.
    svc_.logWRITE(kWarn, kStars, "extractCSV: file di stampa non creato " + cover.printFile);
    undoDocument(job, b, place);
    return false;
}

// The name of a document's ".002": the name it has in the intake folder in whatever letter case
// (the job's listing of the receipts knows it), so the folder is not searched at every document.
std::string JobBuilder::receiptNameOf(const Document& d) {
    std::string receiptName = d.clsid + ".002";
    for (const std::string& n : d.receipts)
        if (vb::equalsNoCase(n, receiptName))
            receiptName = n;
    return receiptName;
}

// The receipt for the sender's program, now that the print file exists; the name it was
// written under.
std::string JobBuilder::writeReceipt(const Document& d) {
    const std::string& pathFTP = settings_.general.pathFTP;
    const std::string receiptName = receiptNameOf(d);
    const std::string receiptText = receipt002(win_.dtpJOB, d.record.trackCode());
    // The intake folder is the customers': a link or a FIFO planted at the receipt's name is
    // refused, never followed or waited on.
    const platform::Refusal why = svc_.files().writeGuarded(pathFTP, receiptName, receiptText);
    if (why != platform::Refusal::None)
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: impossibile scrivere " + d.clsid + ".002" +
                          (platform::isPlanted(why)
                               ? std::string(" (") + platform::refusalText(why) + ")"
                               : std::string()));
    return receiptName;
}

// What the journal keeps of a built document: enough for the job's closing steps to make its
// postcard, listing, GU and CSV rows again.
JournalDocument JobBuilder::journalEntry(Job& job, const Batch& b, const Document& d,
                                         const DocumentPlace& place) {
    const shell::Settings& s = settings_;
    if (std::optional<CardConstants> c =
            cardConstantsFor(job.tariff, job.reference, job.params.jobCode, job.accounts, s.print))
        job.card = c;
    const RowContext context{batchFolderRelative(job.folder.tariffFolder, job.jobName, b.name),
                             job.params.letter,
                             job.card.value_or(CardConstants{}),
                             state_.omoLOTTO,
                             s.print.etiCMP,
                             win_.dtpJOB};
    const DocumentRows rows = documentRows(d.record, place, context);

    JournalDocument done;
    done.batch = b.name;
    done.position = place.position;
    done.pdfName = d.pdfName;
    done.metaName = d.metaName;
    done.clsid = d.clsid;
    done.cover = state_.docFRONTESPIZIO == 1;
    done.pageTotal = place.pageTotal;
    done.guLine = rows.guLine;
    done.csvLine = csvLine(rows.csv);
    done.inserter = std::to_string(job.inserter);
    done.cardRow = rows.card.cells();
    done.listingRow = rows.listing.cells();
    return done;
}

// Past its point of no return: the sources leave the intake folder, the CSV rows are added, the
// metadata goes to the backup job folder. The postcard and listing rows stay in the ledger, from
// which the closing steps fill their tables.
bool JobBuilder::finishDocument(Job& job, Batch& b, Document& d, const JournalDocument& done,
                                const std::string& receiptName) {

    // Source files: nothing moves when the backup folder holds a file of the PDF's name.
    // A cover-sheet document's .002 was not written: its name is not looked for, since a name
    // that is not there is searched for in every letter case through the whole intake folder.
    std::vector<std::string> receipts = std::move(d.receipts);
    if (!done.cover && std::none_of(receipts.begin(), receipts.end(), [&](const std::string& n) {
            return vb::equalsNoCase(n, receiptName);
        }))
        receipts.push_back(receiptName);
    const bool pdfMoved = releaseSources(job.backupJob, done, &receipts, &job.backupNames);
    if (!pdfMoved && done.cover)
        writeReceipt(d);

    progress("creo la lista dei dati per le cartoline");
    progress("creo il la lista dei dati per il tabulato Excel");

    // The CSV rows (field 6 already names the print file).
    if (!b.csv)
        b.csv.emplace(svc_.files(), batchCsvPath(b.folder, job.jobName, job.params.jobCode),
                      job.newFile);
    if (!b.csv->addLine(done.csvLine, done.position == 1) || !job.general->addLine(done.csvLine)) {
        svc_.logWRITE(kWarn, kStars, "extractCSV: riga CSV non scritta " + d.pdfName);
        job.ledger->csvRowsUnknown();
    }
    job.inserter = inserterAfter(done.pageTotal);
    job.pageTotal += done.pageTotal;

    // The metadata file to the backup job folder.
    progress("faccio il backup del documento elaborato");
    const bool metaMoved = releaseMetadata(job.backupJob, d.metaName, &job.backupNames, true);
    // The document's own record is not read again.
    d.record = DocumentRecord{};
    return metaMoved && (pdfMoved || !done.cover);
}

void JobBuilder::stopJob(Job& job, const std::string& result, const std::string& what,
                         const std::string& boxText) {
    job.stopped = true;
    job.stopResult = result;
    summary_.stopped = true;
    announceStop(job.jobName, what, boxText);
}

void JobBuilder::announceStop(const std::string& jobName, const std::string& what,
                              const std::string& boxText) {
    if (dbFailureShown_)
        return;
    dbFailureShown_ = true;
    svc_.logWRITE(kWarn, kStars,
                  "extractCSV: " + what + ": il lavoro " + jobName +
                      " si ferma, i documenti non lavorati restano in attesa");
    platform::MessageBox box;
    box.text = boxText + "\r\nIl lavoro " + jobName +
               " si ferma: i documenti non lavorati restano in attesa.";
    box.title = "extractCSV";
    box.icon = platform::Icon::Critical;
    svc_.dialogs().msgBox(box);
}

void JobBuilder::journalFault(Job& job) {
    job.holdClose = true;
    stopJob(job, kResultJournal, "giornale del lavoro non scritto (" + job.journal + ")",
            "Impossibile scrivere il giornale del lavoro.");
}

// The documents built stay the job's: a resume moves what is left once the folder takes it.
void JobBuilder::backupFault(Job& job) {
    job.holdClose = true;
    stopJob(job, kResultBackupFailed,
            "documenti non spostati nella cartella di backup (" + job.backupJob + ")",
            "Impossibile spostare i documenti nella cartella di backup:\r\n" + job.backupJob);
}

bool JobBuilder::closingJournalFault(const JobLedger& ledger, std::string& result) {
    summary_.stopped = true;
    announceStop(ledger.record().jobName, "giornale del lavoro non scritto (" + ledger.path() + ")",
                 "Impossibile scrivere il giornale del lavoro.");
    result = kResultJournal;
    return false;
}

// The PDF out of the intake folder (with a cover sheet to the backup job folder, and then its
// receipts deleted by their literal names; without one deleted). A job taken up after a stop
// finds some of it done already and does the rest; a copy in the backup folder of another size
// than the PDF is a move cut short and is made again. `receipts` are the document's receipts in
// the intake folder when the job knows them (it listed them), else they are looked for.
bool JobBuilder::releaseSources(const std::string& backupJob, const JournalDocument& d,
                                const std::vector<std::string>* receipts,
                                FolderNames* backupNames) {
    platform::FileLayer& files = svc_.files();
    const std::string& pathFTP = settings_.general.pathFTP;
    const std::string source = pathFTP + d.pdfName;
    const std::string backupPdf = backupJob + "\\" + d.pdfName;
    // Each backup name is resolved once, through the job's own index of the backup folder when
    // it has one: a name not there yet is otherwise looked for in every letter case, which
    // lists the folder, and the folder grows with the job.
    const std::optional<fs::path> backupNative = backupNames && backupNames->isOpen()
                                                     ? backupNames->target(d.pdfName)
                                                     : files.native(backupPdf);
    const std::optional<fs::path> sourceNative = files.native(source);
    bool inIntake = sourceNative && platform::FileLayer::isFileNative(*sourceNative);
    bool inBackup = backupNative && platform::FileLayer::isFileNative(*backupNative);
    if (inIntake && inBackup) {
        std::error_code e1, e2;
        if (fs::file_size(*sourceNative, e1) == fs::file_size(*backupNative, e2) && !e1 && !e2) {
            files.removeFile(source);
            inIntake = false;
        } else {
            inBackup = !files.removeFile(backupPdf);
        }
    }
    if (inIntake && !inBackup) {
        if (!d.cover) {
            files.removeFile(source);
            return false;
        }
        if (!(backupNative && files.moveFileToNative(source, *backupNative))) {
            svc_.logWRITE(kWarn, kStars, "extractCSV: copia non riuscita " + backupPdf);
            return false;
        }
        if (backupNames)
            backupNames->add(
                platform::PathLayer::fromNativeName(backupNative->filename().native()));
        inIntake = false;
    }
    if (!d.cover || inIntake)
        return false;
    const std::vector<std::string> listed =
        receipts ? std::vector<std::string>{} : files.fileNames(pathFTP, d.clsid + ".00?");
    for (const std::string& receipt : receipts ? *receipts : listed)
        if (files.exists(pathFTP + receipt))
            files.removeFile(pathFTP + receipt);
    return true;
}

// The metadata file to the backup job folder; answers whether it is there. A file gone from the
// intake folder and found in the backup folder was moved already (a job taken up after a stop);
// one in neither is said in the log. `sayFailure` off keeps a move that fails again at every
// resume out of the log (the resume's stop says it once a run).
bool JobBuilder::releaseMetadata(const std::string& backupJob, const std::string& metaName,
                                 FolderNames* backupNames, bool sayFailure) {
    const std::string meta = settings_.general.pathFTP + metaName;
    const std::string backupMeta = backupJob + "\\" + metaName;
    const std::optional<fs::path> target = backupNames && backupNames->isOpen()
                                               ? backupNames->target(metaName)
                                               : svc_.files().native(backupMeta);
    if (svc_.fileEXISTS(meta) == "True") {
        if (!(target && !platform::FileLayer::isFileNative(*target) &&
              svc_.files().moveFileToNative(meta, *target))) {
            if (sayFailure)
                svc_.logWRITE(kWarn, kStars, "extractCSV: copia non riuscita " + backupMeta);
            return false;
        }
        if (backupNames)
            backupNames->add(platform::PathLayer::fromNativeName(target->filename().native()));
    } else if (!(target && platform::FileLayer::isFileNative(*target))) {
        svc_.logWRITE(kWarn, kStars, "extractCSV: manca il file txt (?)");
    }
    return true;
}

bool JobBuilder::createJobJournal(Job& job) {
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
    for (Batch* b : {&job.b008, &job.b009})
        (b == &job.b008 ? j.guFile008 : j.guFile009) =
            job.jobFolder + "\\" +
            guFileName(win_.dtpJOB, acceptanceFirm(job.params.firm), job.params.suffix,
                       b->guNumber);
    j.inserterJob = w.lstI40.tag();
    j.order = state_.recCOMMESSA;
    j.print = state_.recSTAMPA;
    j.labels = tableImage(w.lvwDATA);
    job.journal = journalPath(svc_.peRC(), j.jobCode, j.jobName);
    job.ledger = JobLedger::begin(svc_.files(), job.journal, std::move(j));
    if (!job.ledger)
        return false;
    if (job.csvIncomplete)
        job.ledger->csvRowsUnknown();
    keepGuNumbers(job.ledger->record());
    return true;
}

// The journal holds the job's GU numbers: their reservations are not needed any more.
void JobBuilder::keepGuNumbers(const JobJournal& j) {
    if (j.testMode)
        return;
    host_.guNumberKept(guTake(j.tariff, j.client, j.reference, "008"), vb::Mid(j.gu008, 2));
    host_.guNumberKept(guTake(j.tariff, j.client, j.reference, "009"), vb::Mid(j.gu009, 2));
}

// --- closing a job ---------------------------------------------------------------------------

void JobBuilder::restoreJob(const JobJournal& j) {
    platform::WindowState& w = svc_.window();
    state_.numCOMMESSA = j.numCOMMESSA;
    state_.codAZIENDA = j.codAZIENDA;
    state_.jobAZIENDA = j.jobAZIENDA;
    state_.recCOMMESSA = j.order;
    state_.recSTAMPA = j.print;
    win_.dtpJOB = platform::DateTime::fromMilliseconds(std::stoll("0" + j.jobDate));
    restoreTable(j.labels, w.lvwDATA);
    for (platform::ListTable* t : {&w.lvwCAR8, &w.lvwCAR9, &w.lvwREP8, &w.lvwREP9}) {
        t->clear();
        for (const TableImage& image : j.batchTables)
            if (image.name == t->name()) {
                t->setTag(image.tag);
                t->setToolTip(image.toolTip);
            }
    }
    for (const JournalDocument& d : j.documents) {
        const bool first = d.batch == "008";
        (first ? w.lvwCAR8 : w.lvwCAR9).add(d.cardRow);
        (first ? w.lvwREP8 : w.lvwREP9).add(d.listingRow);
    }
    // Test mode keeps the inserter list as it is and writes no inserter file.
    if (!j.testMode) {
        w.lstI40.clear();
        w.lstI40.setTag(j.inserterJob);
        for (const JournalDocument& d : j.documents)
            w.lstI40.add(d.inserter);
    }
}

// The GU file names the documents handed over: written whole, so its count is that of its
// lines; then the clean-up of an empty one and of the customers accepted through DU lists.
bool JobBuilder::writeGuFiles(const JobJournal& j) {
    bool ok = true;
    for (const char* batch : {"008", "009"}) {
        const bool first = std::string_view(batch) == "008";
        const std::string& file = first ? j.guFile008 : j.guFile009;
        std::string lines;
        size_t built = 0;
        for (const JournalDocument& d : j.documents)
            if (d.batch == batch) {
                lines += d.guLine + kCrLf;
                ++built;
            }
        const std::string text = guFirstLine(first ? j.gu008 : j.gu009, acceptanceFirm(j.firm),
                                             j.suffix, built, win_.dtpJOB) +
                                 kCrLf + lines;
        if (!svc_.files().replace(file, text)) {
            svc_.logWRITE(kWarn, kStars, "extractCSV: impossibile scrivere " + file);
            ok = false;
        }
    }
    for (const std::string* file : {&j.guFile008, &j.guFile009})
        guCleanUp(svc_.files(), *file, j.codAZIENDA);
    return ok;
}

// Every document's rows in the batch CSV and in the general CSV, each added where it is
// missing (a job taken up after a stop, or a row that could not be written).
bool JobBuilder::ensureCsvRows(const JobJournal& j) {
    platform::FileLayer& files = svc_.files();
    bool ok = true;
    const auto ensure = [&](const std::string& path, const JournalDocument& d, std::string& text,
                            const std::function<bool()>& header) {
        if (text.find(d.csvLine + kCrLf) != std::string::npos)
            return;
        if (text.empty() && !header())
            ok = false;
        if (files.append(path, d.csvLine + kCrLf))
            text += d.csvLine + kCrLf;
        else
            ok = false;
    };
    GeneralCsv general(files, j.generalCsv);
    std::string generalText = files.readAll(j.generalCsv).value_or("");
    std::map<std::string, std::string> batchTexts;
    for (const JournalDocument& d : j.documents) {
        const std::string path =
            batchCsvPath(j.jobFolder + "\\" + d.batch + "\\", j.jobName, j.jobCode);
        auto it = batchTexts.find(path);
        if (it == batchTexts.end())
            it = batchTexts.emplace(path, files.readAll(path).value_or("")).first;
        ensure(path, d, it->second, [&] {
            if (!j.newFile)
                return true;
            const bool wrote = files.append(path, batchCsvHeader() + kCrLf);
            it->second += batchCsvHeader() + kCrLf;
            return wrote;
        });
        ensure(j.generalCsv, d, generalText, [&] {
            const bool opened = general.open();
            generalText = files.readAll(j.generalCsv).value_or("");
            return opened;
        });
    }
    if (!ok)
        svc_.logWRITE(kWarn, kStars, "extractCSV: righe CSV non scritte " + j.jobName);
    return ok;
}

// The listings and volumes of an earlier attempt carry the time of their day in their names:
// they go before the job's are made again, so no volume is handed off twice.
void JobBuilder::removeEarlierOutputs(const JobJournal& j) {
    platform::FileLayer& files = svc_.files();
    const std::string folder = j.jobFolder + "\\";
    for (const char* pattern :
         {"*_doc_008_*.pdf", "*_doc_009_*.pdf", "*_tabulato_008.*", "*_tabulato_009.*", "~*"})
        for (const std::string& name : files.fileNames(folder, pattern))
            files.removeFile(folder + name);
}

namespace {
// Each stage of the copy into the hot folder, in the ledger.
class LedgerSteps final : public HandOffSteps {
public:
    explicit LedgerSteps(JobLedger& ledger) : ledger_(ledger) {}
    bool copying(const std::string& name) override {
        return ledger_.copying(name) || !(failed = true);
    }
    bool copied(const std::string& name) override {
        return ledger_.copied(name) || !(failed = true);
    }
    bool failed = false; // a stage's line could not be written: the hand-off stopped there

private:
    JobLedger& ledger_;
};
} // namespace

bool JobBuilder::handOff(JobLedger& ledger, std::string& result) {
    const JobJournal& j = ledger.record();
    platform::FileLayer& files = svc_.files();
    const std::string& hot = settings_.general.jobPATH;
    const auto folderOf = [&](const std::string& name) {
        return hot + name.substr(0, name.empty() ? 0 : name.size() - 1);
    };
    const auto sent = [&] { return ledger.sent() || closingJournalFault(ledger, result); };
    // A copy that was whole when the run stopped takes its name now, if it has not already. A
    // whole copy keeps its scratch name until it is renamed: with the scratch copy gone, it was
    // renamed, and print production may have taken the folder already.
    if (!j.copied.empty()) {
        const std::string scratch = folderOf(print::handOffScratchName(j.copied));
        const bool renamed = files.isFolder(scratch) && !files.exists(folderOf(j.copied)) &&
                             files.rename(scratch, folderOf(j.copied));
        if (renamed)
            print::logHandedOff(svc_, hot + j.copied);
        const bool hotThere =
            files.isFolder(hot.ends_with('\\') ? hot.substr(0, hot.size() - 1) : hot);
        if (files.isFolder(folderOf(j.copied)) || (hotThere && !files.exists(scratch)))
            return sent();
    }
    // A copy cut short is removed before the job is copied again.
    for (const std::string* name : {&j.copying, &j.copied})
        if (!name->empty() && files.isFolder(folderOf(print::handOffScratchName(*name))))
            files.removeFolder(folderOf(print::handOffScratchName(*name)), true);

    LedgerSteps steps(ledger);
    const std::string company = j.client.empty() ? j.jobCode : j.client;
    if (products_.sendFOLDER_ToTrelPRINT(company, j.jobFolder + "\\", j.tariff, j.reference, true,
                                         &steps, !j.warned))
        return sent();
    if (steps.failed)
        return closingJournalFault(ledger, result);
    result = kResultNotSent;
    svc_.logWRITE(kWarn, kStars, "extractCSV: " + j.jobName + " non inviata!");
    if (j.warned)
        return false;
    // The operator hears of it once; the hand-off is tried again at every run and start-up.
    if (!j.testMode) {
        platform::MessageBox box;
        box.text = "La commessa " + j.jobName + " non è stata\r\ninviata alla produzione " +
                   "(TrelPRINT).\r\n\r\nL'invio sarà ripetuto alla prossima elaborazione.";
        box.title = "Invio commessa";
        box.icon = platform::Icon::Critical;
        svc_.dialogs().msgBox(box);
    }
    host_.mailSEND_WARNING("[JOB MAKER] COMMESSA NON INVIATA",
                           "Vorn® SERVER ZIRA\r\n\r\nIl lavoro " + j.jobName +
                               " non è stato inviato alla produzione (" + hot +
                               ").\r\nL'invio sarà ripetuto alla prossima elaborazione e "
                               "all'avvio del server.");
    if (!ledger.warned())
        return closingJournalFault(ledger, result);
    return false;
}

// A step journalled before and after it: done at most once whatever stops the job. A step begun
// and not confirmed is not made again; `unconfirmed` tells what is done instead.
bool JobBuilder::stepOnce(JobLedger& ledger, OnceStep step, const std::function<void()>& make,
                          const std::function<void()>& unconfirmed, std::string& result) {
    const JobJournal& j = ledger.record();
    const bool inserter = step == OnceStep::InserterFile;
    const bool begun = inserter ? j.inserterBegun : j.registrationBegun;
    const bool done = inserter ? j.inserterDone : j.registrationDone;
    const auto line = [&](bool isDone) {
        return inserter ? ledger.inserterFile(isDone) : ledger.registration(isDone);
    };
    if (done)
        return true;
    if (begun) {
        unconfirmed();
    } else {
        if (!line(false))
            return closingJournalFault(ledger, result);
        make();
    }
    if (!line(true))
        return closingJournalFault(ledger, result);
    return true;
}

bool JobBuilder::sendInserterFile(JobLedger& ledger, std::string& result) {
    // A file begun and not confirmed reached the inserter's share or never will: the inserter
    // takes its files away, so it is never written a second time.
    return stepOnce(
        ledger, OnceStep::InserterFile, [&] { products_.i40ExpQUAD(); }, [] {}, result);
}

bool JobBuilder::registerPrint(JobLedger& ledger, std::string& result) {
    const JobJournal& j = ledger.record();
    // The orders interface cannot tell whether a registration arrived: one begun and not
    // confirmed is not sent a second time, the operator checks it.
    const auto unconfirmed = [&] {
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: registrazione della stampa del lavoro " + j.jobName +
                          " interrotta: non ripetuta, da verificare (commessa " + j.numCOMMESSA +
                          ")");
        host_.mailSEND_WARNING("[JOB MAKER] REGISTRAZIONE STAMPA DA VERIFICARE",
                               "Vorn® SERVER ZIRA\r\n\r\nLa registrazione della stampa del "
                               "lavoro " +
                                   j.jobName + " (commessa " + j.numCOMMESSA + ", " +
                                   state_.recSTAMPA.quantita +
                                   " facciate) è stata interrotta.\r\nNon è stata ripetuta per "
                                   "non registrarla due volte: verificarla nel gestionale.");
    };
    return stepOnce(
        ledger, OnceStep::Registration,
        [&] { products_.jsonSTAMPA(state_.recCOMMESSA, state_.recSTAMPA); }, unconfirmed, result);
}

void JobBuilder::removeJournal(JobLedger& ledger) {
    if (!ledger.end())
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: giornale del lavoro " + ledger.record().jobName +
                          " non rimosso (" + ledger.path() + "): il lavoro è completato");
}

bool JobBuilder::closeJob(JobLedger& ledger, std::string& result) {
    const JobJournal& j = ledger.record();
    const std::string folder = j.jobFolder + "\\";
    restoreJob(j);
    if (!j.closed) {
        bool ok = writeGuFiles(j);
        if (!ledger.csvRowsKnown())
            ok = ensureCsvRows(j) && ok;
        removeEarlierOutputs(j);
        progress("creo il tabulato Excel");
        ok = products_.xlsASSEMBLA(folder, j.firm, j.numCOMMESSA, j.codAZIENDA) && ok;
        progress("creo il PDF unico di tutte le buste");
        ok = products_.pdfASSEMBLA(folder, j.firm, j.numCOMMESSA, j.codAZIENDA, 1800) && ok;

        progress("stampo le etichette per le scatole");
        if (takesBoxLabels(j.client, j.jobCode, j.tariff))
            ok = products_.pdfSTAMPA_ETICHETTA(folder + j.jobName + "_eti" + ".pdf") && ok;
        platform::WindowState& w = svc_.window();
        for (const char* batch : {"008", "009"}) {
            platform::ListTable& cards = std::string_view(batch) == "008" ? w.lvwCAR8 : w.lvwCAR9;
            progress(std::string("stampo le cartoline a/r ") + batch);
            if (cards.empty())
                continue;
            const std::string file = folder + j.jobName + "_car_" + batch + ".pdf";
            if (marketPostcards(j.jobCode, j.tariff))
                ok = products_.pdfSTAMPA_CARTOLINA(cards, file) && ok;
            else if (smartPostcards(j.jobCode, j.tariff))
                ok = products_.pdfSTAMPA_CARTOLINA_SM(cards, file, j.tariff) && ok;
        }
        if (!ok) {
            svc_.logWRITE(kWarn, kStars,
                          "extractCSV: " + j.jobName +
                              " file del lavoro non scritti, commessa non inviata");
            result = kResultOutputsFailed;
            return false;
        }
        if (!ledger.closed())
            return closingJournalFault(ledger, result);
    }

    progress("invio a TrelPRINT");
    if (!j.sent && !handOff(ledger, result))
        return false;
    progress("invio alla QUODIENT IL FILE JAF");
    if (!j.testMode && !sendInserterFile(ledger, result))
        return false;
    progress("elimino i files temporanei");
    shell::killTempFILES(svc_);

    progress("imposto il numero di pagine della cosa di lavoro");
    int64_t pages = 0;
    for (const JournalDocument& d : j.documents)
        pages += d.pageTotal;
    state_.recSTAMPA.quantita = std::to_string(pages);
    progress("aggiungo la stampa alla commessa mensile");
    return j.testMode || registerPrint(ledger, result);
}

// --- jobs taken up after a stop --------------------------------------------------------------

// The documents that had not reached their point of no return go back to waiting: their print
// files (and any scratch file of the engine) leave the batch folders and a .002 written for them
// is deleted, and so is a production-database row written for them; a PDF already in the backup
// job folder goes back to the intake folder.
void JobBuilder::rollBack(const JobJournal& j) {
    platform::FileLayer& files = svc_.files();
    const std::string& pathFTP = settings_.general.pathFTP;
    std::vector<std::string> rows;
    for (const char* batch : {"008", "009"}) {
        const std::string folder = j.jobFolder + "\\" + batch + "\\";
        for (const std::string& name : files.fileNames(folder, "*")) {
            if (name.size() > 7 && name[6] == '_' && name.find_first_not_of("0123456789") == 6) {
                const size_t position = static_cast<size_t>(std::stoul(name.substr(0, 6)));
                const JournalDocument* d = j.document(batch, position);
                const std::string pdfName = name.substr(7);
                if (d && d->pdfName == pdfName)
                    continue;
                if (!vb::equalsNoCase(vb::Right(name, 4), ".pdf"))
                    continue;
                const std::string clsid = vb::Left(pdfName, 36);
                rows.push_back(clsid);
                const std::string backupPdf = j.backupJob + "\\" + pdfName;
                if (!files.isFile(pathFTP + pdfName) && files.isFile(backupPdf))
                    files.moveFile(backupPdf, pathFTP + pdfName);
                if (files.isFile(pathFTP + pdfName))
                    for (const std::string& receipt : files.fileNames(pathFTP, clsid + ".002"))
                        files.removeFile(pathFTP + receipt);
                files.removeFile(folder + name);
            } else if (!name.empty() && name[0] == '~') {
                files.removeFile(folder + name);
            }
        }
    }
    removeRows(rows);
}

// A row is written for a document before its point of no return: the rows of the documents
// taken back go, so no waiting document is listed in a job.
void JobBuilder::removeRows(const std::vector<std::string>& clsids) {
    if (clsids.empty() || !db_ || !db_->present())
        return;
    const std::unique_ptr<backoffice::ProductionDbSession> session = db_->open();
    for (const std::string& clsid : clsids)
        db_->dbLogDEL(session.get(), clsid, backoffice::kTablePosta);
}

bool JobBuilder::resumeJob(const std::string& journal) {
    std::optional<JobLedger> ledger = JobLedger::takeUp(svc_.files(), journal);
    if (!ledger) {
        svc_.logWRITE(kWarn, kStars, "extractCSV: giornale del lavoro illeggibile " + journal);
        return true;
    }
    const JobJournal& j = ledger->record();
    // A stop right after the journal was written left the GU numbers' reservations open.
    keepGuNumbers(j);
    // A finished job whose journal could not be removed: removed now if it can be, quietly.
    if (j.ended) {
        svc_.files().removeFile(journal);
        return false;
    }
    const platform::DateTime jobDate = win_.dtpJOB;
    if (!j.closed) {
        rollBack(j);
        if (j.documents.empty()) {
            // No document had passed its point of no return: the job leaves nothing behind.
            svc_.files().removeFolder(j.jobFolder, true);
            svc_.files().removeFolder(j.backupJob, false);
            svc_.files().removeFile(journal);
            svc_.logWRITE(kWarn, kStars,
                          "extractCSV: lavoro interrotto " + j.jobName +
                              " senza documenti lavorati: i documenti restano in attesa");
            return true;
        }
        bool moved = true;
        for (const JournalDocument& d : j.documents) {
            const bool pdfMoved = releaseSources(j.backupJob, d, nullptr, nullptr);
            moved = releaseMetadata(j.backupJob, d.metaName, nullptr, false) &&
                    (pdfMoved || !d.cover) && moved;
        }
        // The job closes only once every document of it is in the backup job folder.
        if (!moved) {
            announceStop(
                j.jobName, "documenti non spostati nella cartella di backup (" + j.backupJob + ")",
                "Impossibile spostare i documenti nella cartella di backup:\r\n" + j.backupJob);
            svc_.logWRITE(kWarn, kStars,
                          "extractCSV: lavoro interrotto " + j.jobName +
                              " non completato: " + kResultBackupFailed);
            return true;
        }
    }
    std::string result;
    const bool finished = closeJob(*ledger, result);
    win_.dtpJOB = jobDate;
    win_.changed();
    if (!finished) {
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: lavoro interrotto " + j.jobName + " non completato: " + result);
        return true;
    }
    // The log line and the mail are journalled before the journal goes: each comes once.
    if (!j.announced) {
        const std::string n = std::to_string(j.documents.size());
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: lavoro interrotto " + j.jobName + " completato e inviato (" + n +
                          " documenti)");
        host_.mailSEND_WARNING("[JOB MAKER] LAVORO INTERROTTO COMPLETATO",
                               "Vorn® SERVER ZIRA\r\n\r\nIl lavoro " + j.jobName +
                                   " era rimasto incompleto: è stato completato e inviato alla "
                                   "produzione con " +
                                   n + " documenti.");
        // A line that cannot be written matters only if the journal cannot be removed either.
        ledger->announced();
    }
    removeJournal(*ledger);
    return true;
}

size_t JobBuilder::resumeJobs() {
    dropUnbegunJournals(svc_.files(), svc_.peRC());
    size_t taken = 0;
    for (const std::string& journal : pendingJournals(svc_.files(), svc_.peRC()))
        taken += resumeJob(journal) ? 1 : 0;
    return taken;
}

} // namespace vorn::jobs
