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
#include "print/page_count.h"
#include "shell/main_window_state.h"
#include "shell/needed_settings.h"
#include "shell/services.h"
#include "shell/settings_readers.h"
#include "shell/temp_files.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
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

bool inList(std::string_view set, std::string_view code) {
    for (const std::string& c : vb::Split(set, "|"))
        if (c == code)
            return true;
    return false;
}

const std::string& field(const std::vector<std::string>& r, size_t i) {
    static const std::string empty;
    return i < r.size() ? r[i] : empty;
}

std::string withSlash(std::string s) {
    if (s.empty() || (s.back() != '\\' && s.back() != '/'))
        s += '\\';
    return s;
}

// The installation keys of the postcards and partner box labels.
constexpr const char* kCardSection = "Cartoline";
constexpr const char* kPartnerSection = "ContrattiPartner";
constexpr const char* kNoContract = "00000000";
constexpr const char* kNoCardCode = "00000";
const char* const kCardCustomers[] = {"SMART", "NORV", "QEMAR", "VELM", "JOLB"};
const char* const kPartnerClients[] = {"Z1", "Z2", "Z3", "Z4", "Z5", "Z7", "Z8", "Z9", "ZA", "ZB"};

std::string lookup(const std::vector<std::pair<std::string, std::string>>& table,
                   const std::string& key, const char* fallback) {
    for (const auto& [k, v] : table)
        if (k == key)
            return v;
    return fallback;
}

// Creates or truncates the file and writes the bytes; a symbolic link at its name is refused
// (O_NOFOLLOW), so a write into a folder that others can write to never lands in the file a
// planted link names.
bool writeNoLink(const fs::path& file, std::string_view bytes) {
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    const bool ok = platform::writeFully(fd, bytes);
    return ::close(fd) == 0 && ok;
}

} // namespace

// --- tables and small rules ------------------------------------------------------------------

std::string CardAccounts::contract(const std::string& customer) const {
    return lookup(contracts, customer, kNoContract);
}
std::string CardAccounts::cardCode(const std::string& customer) const {
    return lookup(codes, customer, kNoCardCode);
}
std::string CardAccounts::partnerContract(const std::string& client) const {
    return lookup(partners, client, kNoContract);
}

CardAccounts cardAccountsFromIni(const shell::Services& svc) {
    CardAccounts a;
    auto read = [&](const char* section, const std::string& key, const char* fallback) {
        const std::string v = vb::Trim(svc.iniREAD(section, key));
        return v.empty() ? std::string(fallback) : v;
    };
    a.contracts.emplace_back("NORV", read(kCardSection, "contratto_NORV", kNoContract));
    for (const char* c : kCardCustomers)
        a.codes.emplace_back(c, read(kCardSection, std::string("codice_") + c, kNoCardCode));
    for (const char* z : kPartnerClients)
        a.partners.emplace_back(z,
                                read(kPartnerSection, std::string("contratto_") + z, kNoContract));
    return a;
}

std::optional<CardConstants> cardConstantsFor(std::string_view t, std::string_view f,
                                              std::string_view job, const CardAccounts& a,
                                              const shell::PrintSettings& p) {
    const CardConstants smart{"1R", p.etiSMTmittSAP, a.cardCode("SMART"), "RACCOMANDATA SMART"};
    if (t == "V1" || t == "V2")
        return CardConstants{"1R", p.etiVMmittSAP, a.cardCode("VELM"), "RACCOMANDATA SMART"};
    if (t == "SR")
        return smart;
    if (f == "KA" || f == "KC" || job == "SM" || t == "XM" || t == "KA" || t == "KC")
        return smart;
    if (job == "AR")
        return CardConstants{"1C", a.contract("NORV"), a.cardCode("NORV"), "RACCOMANDATA RK"};
    if (t == "QA")
        return CardConstants{"1C", p.etiQAmittSAP, a.cardCode("QEMAR"), "RACCOMANDATA RK"};
    // The MARKET A/R job of JOLB matches none of the rules above: the account of its box
    // labels and a card code of its own.
    if (job == "JO" && t == "AR")
        return CardConstants{"1C", p.etiJOmittSAP, a.cardCode("JOLB"), "RACCOMANDATA RK"};
    return std::nullopt;
}

std::string cardDataMatrix(const CardConstants& c, const std::vector<std::string>& r,
                           size_t position, std::string_view omoLOTTO, std::string_view trackCode) {
    return c.serviceCode + c.contract + c.cardCode + field(r, meta::kCap) + "    " +
           field(r, meta::kSenderCap) + "    " + "ZZZZZ" + "BC" +
           vb::Format(static_cast<int64_t>(position), "000000") + "000" + vb::Right(omoLOTTO, 6) +
           "OOOO" + " " + std::string(trackCode);
}

bool takesBoxLabels(std::string_view c, std::string_view job, std::string_view t) {
    return inList("NA|XV|OX|TE|AV|Z1|Z2|Z3|Z4|Z5|QS|QC|Z7|Z8|Z9|ZA|ZB|JO|KE|KL", c) ||
           inList("AR|RS|SM", job) || inList("KA|KB|KC|KD|V1|V2", t);
}

bool marketPostcards(std::string_view job, std::string_view t) {
    return job == "AR" || (job == "JO" && t == "AR") || t == "QA";
}

bool smartPostcards(std::string_view job, std::string_view t) {
    return job == "SM" || inList("KA|KC|SR|V2", t);
}

BatchApproval batchApproval(std::string_view batch, std::string_view t, std::string_view c,
                            std::string_view omo008, const shell::PrintSettings& p) {
    // The customers' own approval codes are the job lists' codes ([Omologazioni]), XALVUDO's
    // the [Frontespizio] omoXV8 setting.
    if (batch == "008") {
        if (c == "JO" || inList("Z1|Z2|Z3|Z4|Z5|QS|Z7|Z8|Z9|ZA|ZB", c))
            return {std::string(omo008), ""};
        if (t != "SM" && c != "KE" && c != "KL") {
            if (c == "XV")
                return {p.omoXV8, "XALVUDO"};
            if (c == "MV")
                return {std::string(omo008), "VELDRA MERSO"};
            if (c == "MP")
                return {std::string(omo008), "VELDRA MERSO PLUS"};
            return {p.omoC4, ""};
        }
        return {p.omoSM8, ""};
    }
    if (c == "JO")
        return {std::string(omo008), ""};
    if (t == "SM")
        return {p.omoSM9, ""};
    return {p.omoC6, ""};
}

std::string receipt002(const platform::DateTime& jobDate, std::string_view trackCode) {
    return vb::Format(jobDate, "dd-mm-yyyy") + "\r\n" + std::string(trackCode) +
           "\r\nCONSEGNATO ALLE POSTE\r\n";
}

int pageTotal(int pages, bool cover, bool duplex, bool* pad) {
    int total = pages;
    if (cover)
        total += duplex ? 2 : 1;
    const bool odd = duplex && total % 2 != 0;
    if (pad)
        *pad = odd;
    return odd ? total + 1 : total;
}

int inserterAfter(int total) { return static_cast<int>(vb::Round(total / 2.0)); }

// --- the build -------------------------------------------------------------------------------

// One document of a batch, read once when the batches are made.
struct Document {
    std::string metaName, pdfName, clsid;
    std::vector<std::string> record;
    std::string basinKey;              // column 8 of the row
    int pages = 0;                     // column 2 of the row
    std::vector<std::string> receipts; // its "CLSID.00?" names in the intake folder
};

struct JobBuilder::Batch {
    std::string name; // "008", "009"
    platform::ListTable* list = nullptr;
    platform::ListTable* listing = nullptr;
    platform::ListTable* cards = nullptr;
    std::string folder; // job folder + "\008\"
    std::string guNumber;
    std::string guFile;
    std::vector<Document> docs;
    size_t boxPlace = 0, boxNumber = 0;
    size_t announced = 0, built = 0;
    std::vector<std::string> guLines;
};

struct JobBuilder::Job {
    std::string tariff, client, reference, root;
    bool newFile = true;
    JobParameters params;
    JobFolder folder;
    platform::ListTable* list = nullptr;
    std::string jobName, jobFolder, tariffFolder, backupRoot, backupCode, backupJob;
    std::string generalCsv;
    bool automaticAtStart = false, automatic = false;
    Batch b008, b009;
    int inserter = 0;
    int64_t pageTotal = 0;
    std::unique_ptr<backoffice::ProductionDbSession> db;
    std::optional<CardConstants> card;
    CardAccounts accounts;
    bool testMode = false;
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
    platform::WindowState& w = svc_.window();
    summary_ = Summary{};
    Job job;
    job.tariff = tariffIn;
    job.client = client;
    job.reference = reference;
    job.newFile = newFile;
    job.testMode = host_.modoTEST();

    // Set-up.
    progress("fermo i timer");
    job.automaticAtStart = host_.automatic();
    host_.setAUTO(false, true, shell::kNotInContext);
    host_.setTimALL(false);
    progress("aggiorno le variabili con i parametri (INIT)");
    shell::initINI_PDF(settings_, svc_);
    products_.initCartolineAR();
    w.lstBUSTA.clear();
    job.accounts = cardAccountsFromIni(svc_);
    shell::logEmptyNeededSettings(svc_, settings_, tariffIn, "extractCSV: ");
    if (!job.testMode) {
        products_.initJSON();
        shell::initINI_I40(settings_, svc_);
        state_.recCOMMESSA = OrderRecord{};
        state_.recSTAMPA = PrintRecord{};
    }
    win_.wipSIGN(true);

    // Parameters.
    const std::optional<JobParameters> params = jobParameters(job.tariff, client, reference);
    job.automatic = job.automaticAtStart;
    if (!params) {
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: nessun parametro per (" + job.tariff + "|" + client + "|" +
                          reference + ")");
        return fail(job, kResultNoParameters, "", "");
    }
    job.params = *params;
    job.tariff = params->tariff;
    state_.codAZIENDA = params->company;
    state_.recCOMMESSA.customer = params->orderCustomer;
    state_.recCOMMESSA.lavoro = params->workText;
    state_.recSTAMPA.note = params->printNote;

    // The folder table (used here already: the job name must not name an existing folder).
    if (std::optional<JobFolder> f = jobFolder(params->jobCode, job.tariff, client, reference)) {
        job.folder = *f;
    } else if (params->jobCode == "EQ") {
        // The customer EQ has no folder row: its documents are routed into lvwEQ, and it is
        // built as the Posta Contest product it is handed over with.
        job.folder = JobFolder{0, "PC", "lvwEQ", false};
    } else {
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: nessuna cartella per (" + params->jobCode + "|" + job.tariff +
                          "|" + client + "|" + reference + ")");
        return fail(job, kResultNoParameters, "", "");
    }
    job.list = w.find(job.folder.list);
    if (!job.list)
        return fail(job, kResultNoParameters, "", "");

    // Order.
    progress("inizializzo JSON");
    state_.numCOMMESSA = "00000000";
    if (!job.testMode) {
        const std::string title =
            params->panelTitle +
            std::to_string(w.find(params->titleList) ? w.find(params->titleList)->count()
                                                     : job.list->count()) +
            ")";
        products_.jsonGETDATALIST();
        state_.txtCLI = products_.jsonFINDCUSTOMER(params->firm);
        state_.txtSLA = "1";
        state_.txtOPE = "100";
        state_.txtLAV = title;
        state_.txtDES = params->panelDescription;
        win_.changed();
        if (state_.txtCLI.empty()) {
            platform::MessageBox box;
            box.text = "Impossibile trovare il cliente:\r\n'" + params->firm + "'";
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

    // Automatic mode off again (the box above may have switched it back on).
    job.automatic = host_.automatic();
    host_.setAUTO(false, true, shell::kNotInContext);
    host_.setTimALL(false);
    progress("pulisco le liste dei documenti");
    for (platform::ListTable* l :
         {&w.lvwREP8, &w.lvwREP9, &w.lvw008, &w.lvw009, &w.lvwCAR8, &w.lvwCAR9})
        l->clear();

    // Folders.
    std::string result;
    const shell::Settings& s = settings_;
    job.backupRoot = s.general.pathFTP + "_backup";
    progress("verifico il percorso di destinazione (" + job.backupRoot + ")");
    if (!folderStep(job.backupRoot, "0", "impossibile creare il percorso di destinazione!", result))
        return fail(job, result, "", "");

    job.root = withSlash(root);
    job.tariffFolder = job.root + job.folder.tariffFolder;
    job.backupCode = job.backupRoot + "\\" + params->jobCode;
    // The job name, taken once; a job never builds into the folder of an earlier one.
    for (;;) {
        job.jobName = vb::Format(svc_.clock().now(), "yyyymmdd_hhmm") + "_" + state_.numCOMMESSA +
                      "_" + state_.codAZIENDA;
        job.jobFolder = job.tariffFolder + "\\" + job.jobName;
        job.backupJob = job.backupCode + "\\" + job.jobName;
        if (svc_.folderEXISTS(job.jobFolder) != "True" &&
            svc_.folderEXISTS(job.backupJob) != "True")
            break;
        progress("la cartella " + job.jobName + " esiste: attendo il minuto successivo");
        host_.pause(1000);
        svc_.dialogs().processEvents();
    }
    job.generalCsv = generalCsvPath(job.root, s.general.logGeneraleCSV_UsaXLSX);
    summary_.jobName = job.jobName;
    summary_.jobFolder = job.jobFolder;
    summary_.backupFolder = job.backupJob;
    summary_.generalCsv = job.generalCsv;

    progress("creo la root del percorso di destinazione (" + job.root + ")");
    if (!folderStep(job.root, "1", "(rootFOLDER) impossibile creare il percorso di destinazione!",
                    result))
        return fail(job, result, "", "");
    progress("creo il percorso del backup dei documenti lavorati (" + job.backupCode + ")");
    if (!folderStep(job.backupCode, "2", "(bakLOC) impossibile creare il percorso di destinazione!",
                    result))
        return fail(job, result, "", "");

    progress("imposto i parametri legati alla tariffa  (" + params->jobCode + ")");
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

    // Both GU numbers before any document is handled.
    if (job.testMode) {
        job.b008.guNumber = "S9991";
        job.b009.guNumber = "S9992";
    } else {
        const std::string a = host_.guCodeOBTAIN(job.folder.smart);
        const std::string b = host_.guCodeOBTAIN(false);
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

    // General CSV and database.
    progress("creo intestazione CSV");
    if (db_)
        job.db = db_->open();
    progress("apro il CSV generale delle attività");
    GeneralCsv general(svc_.files(), job.generalCsv);
    if (!general.open())
        svc_.logWRITE(kWarn, kStars, "extractCSV: impossibile scrivere " + job.generalCsv);

    // The batches.
    for (Batch* b : {&job.b008, &job.b009}) {
        progress("imposto le variabili per " + b->name);
        const BatchApproval ap =
            batchApproval(b->name, job.tariff, client, state_.omo008, settings_.print);
        state_.omoLOTTO = ap.omoLOTTO;
        if (!ap.renamedCustomer.empty()) {
            state_.jobAZIENDA = ap.renamedCustomer;
            job.list->setTag(ap.renamedCustomer);
            for (platform::ListTable* l :
                 {&w.lvw008, &w.lvw009, &w.lvwREP8, &w.lvwREP9, &w.lvwCAR8, &w.lvwCAR9})
                l->setTag(ap.renamedCustomer);
        }
        buildBatch(job, *b);
    }

    // GU clean-up (the files are complete: each was written whole at its batch's end).
    for (Batch* b : {&job.b008, &job.b009})
        guCleanUp(svc_.files(), b->guFile, state_.codAZIENDA);
    job.db.reset();

    result = afterDocuments(job);
    summary_.built = job.b008.built + job.b009.built;
    summary_.pageTotal = job.pageTotal;
    summary_.waiting = job.list->count() - summary_.built;

    // The timers restarted and the window released.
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
        b->folder = job.jobFolder + "\\" + b->name + "\\";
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
        (vb::Val(row.cell(docrow::kPages)) <= 16 ? w.lvw008 : w.lvw009).add(std::move(copy));
    }
}

bool JobBuilder::checkDocuments(Job& job, std::string& result) {
    const std::string& pathFTP = settings_.general.pathFTP;
    std::set<std::string> missingLogos;
    // The receipts of the intake folder, listed once for the job rather than looked up one
    // possible name at a time for every document.
    std::map<std::string, std::vector<std::string>> receipts;
    for (const platform::FileInfo& f :
         svc_.files().list(pathFTP, "*.00?", platform::FileLayer::Kind::Files))
        if (f.name.size() == 40)
            receipts[vb::UCase(vb::Left(f.name, 36))].push_back(f.name);
    for (Batch* b : {&job.b008, &job.b009}) {
        // Documents follow zone and basin.
        b->list->sort(docrow::kCapBac, platform::SortOrder::Ascending);
        for (const platform::ListRow& row : b->list->rows()) {
            Document d;
            d.metaName = row.cell(docrow::kFile);
            d.pdfName = vb::Left(d.metaName, vb::Len(d.metaName) - 3) + "pdf";
            d.clsid = vb::Left(d.pdfName, 36);
            d.pages = static_cast<int>(vb::Val(row.cell(docrow::kPages)));
            d.basinKey = row.cell(docrow::kCapBac);
            if (auto it = receipts.find(vb::UCase(d.clsid)); it != receipts.end())
                d.receipts = it->second;
            const std::optional<std::string> text = svc_.files().readAll(pathFTP + d.metaName);
            std::vector<std::string> lines;
            if (text)
                lines = splitTextLines(*text, 2);
            if (lines.size() >= 2)
                d.record = vb::Split(lines[1], ";");
            // The warning's text is fixed; the document's name follows on a line of its own.
            if (d.record.size() < meta::kFields) {
                svc_.logWRITE(kWarn, kStars, "extractCSV: manca il file txt (?)");
                svc_.logWRITE("    ", "file: ", d.metaName);
                continue;
            }
            if (svc_.fileEXISTS(pathFTP + d.pdfName) != "True") {
                svc_.logWRITE(kWarn, kStars, "extractCSV: manca il file pdf");
                svc_.logWRITE("    ", "file: ", d.pdfName);
                continue;
            }
            if (field(d.record, meta::kCover) == "1") {
                const std::string logo = vb::UCase(vb::Left(field(d.record, meta::kCompany), 2));
                const std::string path = products_.logoPath(logo);
                if (path.empty() || svc_.fileEXISTS(path) != "True")
                    missingLogos.insert(path.empty() ? logo : path);
            }
            b->docs.push_back(std::move(d));
        }
    }
    const size_t total = job.b008.docs.size() + job.b009.docs.size();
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
    b.guFile =
        job.jobFolder + "\\" +
        guFileName(win_.dtpJOB, acceptanceFirm(job.params.firm), job.params.suffix, b.guNumber);
    b.boxPlace = 0;
    b.boxNumber = 0;
    if (!b.docs.empty()) {
        win_.hBAR.setBarMin(0);
        win_.hBAR.setBarMax(static_cast<int32_t>(b.docs.size()));
        for (size_t i = 0; i < b.docs.size(); ++i)
            if (buildDocument(job, b, i))
                ++b.built;
        win_.hBAR.setBarValue(0);
    }
    // The GU file names the documents handed over: written whole once the batch is done, so
    // its count is that of its lines.
    std::string text = guFirstLine(b.guNumber, acceptanceFirm(job.params.firm), job.params.suffix,
                                   b.built, win_.dtpJOB) +
                       kCrLf;
    for (const std::string& l : b.guLines)
        text += l + kCrLf;
    if (!svc_.files().writeAll(b.guFile, text))
        svc_.logWRITE(kWarn, kStars, "extractCSV: impossibile scrivere " + b.guFile);
}

bool JobBuilder::buildDocument(Job& job, Batch& b, size_t index) {
    platform::WindowState& w = svc_.window();
    const shell::Settings& s = settings_;
    const std::string& pathFTP = s.general.pathFTP;
    Document& d = b.docs[index];
    const size_t i = index + 1;
    const std::vector<std::string>& r = d.record;
    win_.hBAR.setBarValue(static_cast<int32_t>(i));
    svc_.logWRITE("    srcPDF:", "[" + d.pdfName + "]",
                  "extractCSV: For M = 1 To lvwS.ListItems.Count");
    progress("creo il CSV della busta in lavorazione");

    const std::string source = pathFTP + d.pdfName;
    // The PDF may have left the intake folder since the batches were made.
    if (svc_.fileEXISTS(source) != "True") {
        svc_.logWRITE(kWarn, kStars, "extractCSV: manca il file pdf");
        return false;
    }

    state_.docRIFERIMENTO = vb::Trim(field(r, meta::kSpare2));
    state_.docCOLORE = field(r, meta::kColour) == "1" ? 1 : 0;
    state_.docFRONTERETRO = field(r, meta::kDuplex) == "1" ? 1 : 0;
    state_.docFRONTESPIZIO = field(r, meta::kCover) == "1" ? 1 : 0;

    // Page total, with the duplex padding of the source.
    const int pages = print::pdf_getPAGES(svc_, s.tools, source);
    bool pad = false;
    int total = pageTotal(pages, state_.docFRONTESPIZIO == 1, state_.docFRONTERETRO == 1, &pad);
    // A blank page that could not be added (the source is kept as it was) is not counted.
    if (pad && !products_.pdf_addBLANK(source))
        --total;
    progress("imposto le variabili locali");

    CsvDocument cd;
    cd.record = &r;
    cd.pageTotal = total;
    cd.position = i;
    cd.pdfName = d.pdfName;
    cd.batchFolder = batchFolderRelative(job.folder.tariffFolder, job.jobName, b.name);
    CsvRow csv = csvFields(cd);

    // Inserter figure and box.
    progress("assemblo il pdf");
    progress("aggiungo il numero di pagina alla lista per il file JAF");
    const int inserterBefore = job.inserter;
    ++job.inserter;
    w.lstI40.add(std::to_string(job.inserter));
    const size_t perBox =
        s.general.bustePerSCATOLA > 0 ? static_cast<size_t>(s.general.bustePerSCATOLA) : 250;
    const size_t placeBefore = b.boxPlace, numberBefore = b.boxNumber;
    if (b.boxPlace == 0 || b.boxPlace >= perBox) {
        b.boxPlace = 0;
        ++b.boxNumber;
    }
    ++b.boxPlace;
    const std::string boxText = vb::Left(d.basinKey, 2) + " " + std::to_string(b.boxPlace) + " - " +
                                std::to_string(b.boxNumber);
    w.lstBUSTA.add(boxText);

    progress("creo il PDF con il frontespizio");
    CoverRequest cover;
    cover.logo = vb::UCase(csv[20]);
    cover.trackCode = csv[35];
    cover.title = field(r, meta::kTitle);
    cover.name = csv[0];
    cover.careOf = csv[11];
    cover.nameBlock = csv[1];
    cover.addressBlock = csv[2];
    cover.capTown = csv[3];
    cover.extraLine = csv[4];
    cover.scratch = svc_.tempPERC() + "VornServerZIRA_temp.temp";
    cover.scratchCompressed = svc_.tempPERC() + "VornServerZIRA_tempCOMPR.temp";
    cover.sourcePdf = source;
    cover.printFile = b.folder + vb::Format(static_cast<int64_t>(i), "000000") + "_" + d.pdfName;
    cover.tariff = csv[24];
    cover.clsid = csv[34];
    cover.boxText = boxText;
    cover.cover = state_.docFRONTESPIZIO;
    cover.reference = job.reference;
    cover.duplex = state_.docFRONTERETRO;
    const bool written =
        products_.pdfSTAMPA_FP(cover) && print::pdf_getPAGES(svc_, s.tools, cover.printFile) > 0;
    if (!written) {
        // Nothing of the document is handed on: it stays waiting for the next run.
        svc_.logWRITE(kWarn, kStars, "extractCSV: file di stampa non creato " + cover.printFile);
        svc_.files().removeFile(cover.printFile);
        job.inserter = inserterBefore;
        w.lstI40.remove(w.lstI40.count() - 1);
        w.lstBUSTA.remove(w.lstBUSTA.count() - 1);
        b.boxPlace = placeBefore;
        b.boxNumber = numberBefore;
        return false;
    }

    // The receipt for the sender's program, now that the print file exists.
    progress("creo il file 002 (consegna alle poste)");
    // It goes to the name it has in the intake folder in whatever letter case (the job's
    // listing of the receipts knows it), so the folder is not searched at every document.
    std::string receiptName = d.clsid + ".002";
    for (const std::string& n : d.receipts)
        if (vb::equalsNoCase(n, receiptName))
            receiptName = n;
    const std::string receiptText = receipt002(win_.dtpJOB, field(r, meta::kTrack));
    // The intake folder is the customers': a link planted at the receipt's name is refused.
    const auto intake = svc_.files().native(pathFTP);
    const auto receiptFile =
        intake ? std::optional<fs::path>(*intake / platform::PathLayer::toNative(receiptName))
               : svc_.files().native(pathFTP + receiptName);
    if (!(receiptFile && writeNoLink(*receiptFile, receiptText))) {
        std::error_code ec;
        const bool link = receiptFile && fs::is_symlink(*receiptFile, ec);
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: impossibile scrivere " + d.clsid + ".002" +
                          (link ? " (collegamento simbolico rifiutato)" : ""));
    }
    b.guLines.push_back(guDocumentLine(r, job.params.letter));

    // Source files: nothing moves when the backup folder holds a file of the PDF's name. Each
    // backup name is resolved once: a name not there yet is looked for in every letter case,
    // which lists the folder, and the folder grows with the job.
    const std::string backupPdf = job.backupJob + "\\" + d.pdfName;
    const std::optional<fs::path> backupPdfNative = svc_.files().native(backupPdf);
    if (!(backupPdfNative && platform::FileLayer::isFileNative(*backupPdfNative))) {
        if (state_.docFRONTESPIZIO == 1) {
            if (backupPdfNative && svc_.files().moveFileToNative(source, *backupPdfNative)) {
                // Every receipt CLSID.00? of the document: those listed at the job's start
                // and the .002 just written, each by its literal name.
                std::vector<std::string> receipts = d.receipts;
                const std::string justWritten = d.clsid + ".002";
                if (std::none_of(receipts.begin(), receipts.end(), [&](const std::string& n) {
                        return vb::equalsNoCase(n, justWritten);
                    }))
                    receipts.push_back(justWritten);
                for (const std::string& receipt : receipts)
                    if (svc_.files().exists(pathFTP + receipt))
                        svc_.files().removeFile(pathFTP + receipt);
            } else {
                svc_.logWRITE(kWarn, kStars, "extractCSV: copia non riuscita " + backupPdf);
            }
        } else {
            svc_.files().removeFile(source);
        }
    }

    // Postcard and listing rows.
    progress("creo la lista dei dati per le cartoline");
    if (std::optional<CardConstants> c =
            cardConstantsFor(job.tariff, job.reference, job.params.jobCode, job.accounts, s.print))
        job.card = c;
    const std::string pos = vb::Format(static_cast<int64_t>(i), "000000");
    const CardConstants card = job.card.value_or(CardConstants{});
    std::string ret =
        field(r, meta::kSenderTitle) + "§" + twoLineBlock(field(r, 17) + " " + field(r, 18)) + "§" +
        twoLineBlock(field(r, 19) + " " + field(r, 20)) + "§" + field(r, meta::kSenderCap) + " " +
        field(r, meta::kSenderTown) + " " + field(r, meta::kSenderProvince);
    b.cards->add({pos, csv[0] + "§" + csv[1] + "§" + csv[2] + "§" + csv[3] + "§" + csv[4], boxText,
                  card.serviceText, state_.omoLOTTO, csv[35],
                  cardDataMatrix(card, r, i, state_.omoLOTTO, csv[35]), csv[35], s.print.etiCMP,
                  vb::Format(win_.dtpJOB, "dd/mm/yyyy"), ret, state_.docRIFERIMENTO});
    progress("creo il la lista dei dati per il tabulato Excel");
    b.listing->add(
        {pos, "'" + boxText, "'" + csv[35], csv[0], csv[1], "'" + csv[2], csv[3], csv[4]});

    progress("aggiungo al db delle buste spedite");
    if (db_ && job.db)
        db_->dbLogADD(job.db.get(), r, total, csv[36], csv[20], backoffice::kTablePosta);

    // The CSV rows (field 6 already names the print file).
    BatchCsv batchCsv(svc_.files(), batchCsvPath(b.folder, job.jobName, job.params.jobCode),
                      job.newFile && i == 1);
    if (!batchCsv.addRow(csv) || !svc_.files().append(job.generalCsv, csvLine(csv) + kCrLf))
        svc_.logWRITE(kWarn, kStars, "extractCSV: riga CSV non scritta " + d.pdfName);
    job.inserter = inserterAfter(total);
    job.pageTotal += total;

    // The metadata file to the backup job folder.
    progress("faccio il backup del documento elaborato");
    const std::string meta = pathFTP + d.metaName;
    if (svc_.fileEXISTS(meta) == "True") {
        const std::string backupMeta = job.backupJob + "\\" + d.metaName;
        if (const std::optional<fs::path> target = svc_.files().native(backupMeta);
            target && !platform::FileLayer::isFileNative(*target))
            svc_.files().moveFileToNative(meta, *target);
    } else {
        svc_.logWRITE(kWarn, kStars, "extractCSV: manca il file txt (?)");
    }
    return true;
}

std::string JobBuilder::afterDocuments(Job& job) {
    const std::string& firm = job.params.firm;
    const std::string& num = state_.numCOMMESSA;
    const std::string folder = job.jobFolder + "\\";

    progress("creo il tabulato Excel");
    products_.xlsASSEMBLA(folder, firm, num, state_.codAZIENDA);
    progress("creo il PDF unico di tutte le buste");
    products_.pdfASSEMBLA(folder, firm, num, state_.codAZIENDA, 1800);

    progress("stampo le etichette per le scatole");
    if (takesBoxLabels(job.client, job.params.jobCode, job.tariff))
        products_.pdfSTAMPA_ETICHETTA(folder + job.jobName + "_eti" + ".pdf");
    for (Batch* b : {&job.b008, &job.b009}) {
        progress("stampo le cartoline a/r " + b->name);
        if (b->cards->empty())
            continue;
        const std::string file = folder + job.jobName + "_car_" + b->name + ".pdf";
        if (marketPostcards(job.params.jobCode, job.tariff))
            products_.pdfSTAMPA_CARTOLINA(*b->cards, file);
        else if (smartPostcards(job.params.jobCode, job.tariff))
            products_.pdfSTAMPA_CARTOLINA_SM(*b->cards, file, job.tariff);
    }

    progress("invio a TrelPRINT");
    std::string result = kResultDone;
    const std::string company = job.client.empty() ? job.params.jobCode : job.client;
    if (!products_.sendFOLDER_ToTrelPRINT(company, folder, job.tariff, job.reference, true)) {
        svc_.logWRITE(kWarn, kStars, "extractCSV: " + job.jobName + " non inviata!");
        result = kResultNotSent;
    }
    progress("invio alla QUODIENT IL FILE JAF");
    if (!job.testMode)
        products_.i40ExpQUAD();
    progress("elimino i files temporanei");
    shell::killTempFILES(svc_);

    progress("imposto il numero di pagine della cosa di lavoro");
    state_.recSTAMPA.quantita = std::to_string(job.pageTotal);
    progress("aggiungo la stampa alla commessa mensile");
    if (!job.testMode)
        products_.jsonSTAMPA(state_.recCOMMESSA, state_.recSTAMPA);
    return result;
}

} // namespace vorn::jobs
