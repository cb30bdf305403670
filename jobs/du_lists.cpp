/*
 * Builds the DU list of the job shown, a "|"-separated text with one header line and one line per
 * document, then packs it into a ZIP. A confirmed click chooses between two contracts by job
 * number; their values come from the ini settings given at construction. The steps run from the
 * one that changes nothing to the one that cannot be taken back: folder check, all metadata, DU
 * number, file, ZIP. The result is filled in along the way, so its fields tell how far a failed
 * run came.
 */
#include "jobs/du_lists.h"

#include "jobs/catalogue.h"
#include "jobs/code_pools_db.h"
#include "jobs/job_files.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "records/metadata_file.h"
#include "shell/backups.h"
#include "shell/main_window_state.h"
#include "shell/services.h"
#include "shell/settings.h"

namespace vorn::jobs {

namespace {

// The static empty string lets a missing index answer a valid reference; otherwise the reference
// lives only as long as the record.
const std::string& field(const std::vector<std::string>& record, size_t i) {
    static const std::string empty;
    return i < record.size() ? record[i] : empty;
}

std::string isoDate(const platform::DateTime& d) { return vb::Format(d, "yyyy-mm-dd"); }

// An empty answer is replaced by the given default, so these settings are never empty as long as
// the default is not.
std::string readKey(const shell::Services& svc, const char* section, const char* key,
                    const char* placeholder) {
    const std::string v = svc.iniREAD(section, key);
    return v.empty() ? std::string(placeholder) : v;
}

// Both contracts use the same key names, so only the section and the default product code tell
// them apart.
DuContractSettings readContract(const shell::Services& svc, const char* section,
                                const char* product) {
    DuContractSettings c;
    c.number = readKey(svc, section, "duCONTRATTO", "00000000");
    c.numberWithSub = readKey(svc, section, "duCONTRATTOsub", "00000000-000");
    c.portalUser = readKey(svc, section, "duUTENTE", "VORN_DU");
    c.productCode = readKey(svc, section, "duPRODOTTO", product);
    c.approvalCode = readKey(svc, section, "duOMOLOGA", "000000000");
    return c;
}

} // namespace

DuListSettings duListSettingsFromIni(const shell::Services& services) {
    DuListSettings s;
    s.qe = readContract(services, "DU_QE", "233");
    s.vm = readContract(services, "DU_VM", "225");
    // The site code has its own section because both contracts share it.
    s.siteCode = readKey(services, "DU", "duSITO", "00000");
    return s;
}

std::string duHeaderLine(const DuContractSettings& contract, std::string_view siteCode,
                         std::string_view duNumber, const platform::DateTime& today,
                         const platform::DateTime& jobDate, size_t documents) {
    std::string number = contract.number;
    // Pads to ten digits, so "40012345" becomes "0040012345"; a longer number is left uncut. The
    // padding applies to the header alone: the file name takes the number as configured.
    if (number.size() < 10)
        number.insert(0, 10 - number.size(), '0');
    // The position in this list is the field's place in the line, so an entry can't be added or
    // dropped without moving those after it. The empty last entry makes the line end with "|".
    const std::vector<std::string> f = {number,
                                        contract.portalUser,
                                        std::string(duNumber),
                                        isoDate(today),
                                        isoDate(today),
                                        isoDate(jobDate),
                                        std::string(siteCode),
                                        "R",
                                        contract.productCode,
                                        "IDS",
                                        std::to_string(documents),
                                        "SMA",
                                        "2",
                                        contract.numberWithSub,
                                        ""};
    return vb::Join(f, "|");
}

std::string duDocumentLine(const std::vector<std::string>& record, std::string_view approvalCode) {
    // All 40 fields are joined, the unset ones as empty text, so each line has 39 separators and
    // f[22] keeps its place whatever is blank before it.
    std::vector<std::string> f(40);
    // Metadata text passes through pipeSafe because a "|" inside a name or address would shift
    // every field after it.
    f[0] = records::pipeSafe(field(record, meta::kTrack));
    f[1] = records::pipeSafe(field(record, meta::kName));
    f[2] = records::pipeSafe(field(record, meta::kAddress1));
    // The sender's CAP, town and province, not the recipient's.
    f[4] = records::pipeSafe(field(record, meta::kSenderCap));
    f[5] = records::pipeSafe(field(record, meta::kSenderTown));
    f[6] = records::pipeSafe(field(record, meta::kSenderProvince));
    f[15] = "NO";
    f[22] = approvalCode;
    return vb::Join(f, "|");
}

// Contract "40012345" and number "77" give "NPSO_G_DU_ID40012345_77_01", the common stem of the DU
// file and its ZIP.
std::string duBaseName(std::string_view contract, std::string_view duNumber) {
    return "NPSO_G_DU_ID" + std::string(contract) + "_" + std::string(duNumber) + "_01";
}

// Tells a number from any other text the pool may answer: "0123" passes, while "", "-1" and "12 "
// do not.
bool isDuNumber(std::string_view answer) {
    if (answer.empty())
        return false;
    for (char c : answer)
        if (c < '0' || c > '9')
            return false;
    return true;
}

DuLists::DuLists(shell::Services& services, const shell::Settings& settings,
                 JobCatalogue& catalogue, CodePoolsDb& pools, DuListSettings contracts)
    : svc_(services), settings_(settings), catalogue_(catalogue), pools_(pools),
      contracts_(std::move(contracts)) {}

std::string DuLists::duFolder() const { return svc_.peRC() + "_du\\"; }

std::optional<DuResult> DuLists::cmdMakeDU_Click() {
    const platform::Answer a = svc_.dialogs().msgBox(kDuQuestion, platform::Buttons::YesNo,
                                                     platform::Icon::Question, kDuTitle);
    if (a != platform::Answer::Yes)
        return std::nullopt;
    // The job number is read from the button's tag; a tag that doesn't start with a number gives
    // 0, which matches neither contract and ends in the same empty answer as a refusal.
    const int job = static_cast<int>(vb::Val(catalogue_.window().cmdMakeDUTag));
    if (job == 6 || job == 7)
        return duCREA_QE();
    if (job == 42 || job == 43)
        return duCREA_VM();
    return std::nullopt;
}

// Takes the result by value and returns it with whatever was filled in so far, such as a DU number
// already used. The log line is written before the box, so it does not wait for the operator to
// answer.
DuResult DuLists::stop(DuResult r, const std::string& text, const std::string& logText) {
    r.message = text;
    svc_.logWRITE("ATTENZIONE", shell::kStars, logText);
    svc_.dialogs().msgBox(text, platform::Buttons::OK, platform::Icon::Critical, kDuTitle);
    return r;
}

DuResult DuLists::duCREA(DuContractKind kind) {
    const bool qe = kind == DuContractKind::QE;
    const DuContractSettings& contract = qe ? contracts_.qe : contracts_.vm;
    const std::string who = qe ? "duCREA_QE: " : "duCREA_VM: ";
    platform::FileLayer& files = svc_.files();
    DuResult r;

    // The documents of the job shown, in the order its list shows them.
    const platform::ListTable* shown = catalogue_.shownList();
    const shell::WaitingStore& store = svc_.waiting();
    // Either lookup can give null, and the document count is then 0.
    const shell::DocumentList* listed = shown ? store.find(shown->name()) : nullptr;
    const size_t n = listed ? listed->entries.size() : 0;
    const platform::DateTime today = svc_.clock().today();
    const platform::DateTime jobDate = catalogue_.window().dtpJOB;

    const std::string folder = duFolder();
    if (!files.isFolder(folder))
        return stop(r, "Impossibile creare la DU:\r\nla cartella " + folder + " non esiste.",
                    who + "manca la cartella " + folder);

    // Every record first, so that a list that cannot be made whole uses no DU number.
    std::vector<std::vector<std::string>> records;
    records.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const std::string& name = store.document(listed->entries[i]).metaName;
        const std::string path = settings_.general.pathFTP + name;
        // The file lies in the intake: read guarded and within the intake's limit.
        const records::MetadataFile file = records::MetadataFile::read(
            files, path, records::metadataLimit(settings_.general.metaMAXKB));
        records::MetadataRecord rec = file.record();
        // One unreadable or short file stops the whole list. The count check also ensures that the
        // fields duDocumentLine() reads are present in each record kept.
        if (!file.ok() || rec.count() < meta::kFields)
            return stop(r,
                        "Impossibile creare la DU:\r\nmetadati mancanti o incompleti nel file\r\n" +
                            path,
                        who + "metadati mancanti o incompleti (" + path + ")");
        // Kept in list order, which becomes the order of the lines in the DU file.
        records.push_back(rec.fields());
    }

    const std::string id = qe ? pools_.idPadreGET_QE(false) : pools_.idPadreGET_VM(false);
    // The pool answers in text, so anything but digits is taken as a failure and shown to the
    // operator as it came.
    if (!isDuNumber(id))
        return stop(r, "Impossibile ottenere il numero della DU:\r\n" + id,
                    who + "numero DU non disponibile (" + id + ")");
    // The number is used once: a number the table did not give up would come again.
    const int deleted = qe ? pools_.idPadreDEL_QE(id, false) : pools_.idPadreDEL_VM(id, false);
    // Any answer but 0 stops here, before a file bears the number. Past this point the number is
    // spent: a later failure does not put it back, and the next attempt draws another.
    if (deleted != 0)
        return stop(r, "Impossibile riservare il numero della DU " + id + ":\r\nDU non creata.",
                    who + "numero DU " + id + " non eliminato (" + std::to_string(deleted) + ")");
    // Set only after the deletion, so a result that carries a number means the pool gave it up.
    r.duNumber = id;

    const std::string base = duBaseName(contract.number, id);
    const std::string duName = base + ".DU";
    r.duFile = folder + duName;
    r.zipFile = folder + base + ".ZIP";

    // The count in the header equals the lines that follow, since a document that failed to load
    // has already ended the run: 3 documents make 4 lines.
    std::string text = duHeaderLine(contract, contracts_.siteCode, id, today, jobDate, n);
    text += records::kCrLf;
    for (const std::vector<std::string>& rec : records) {
        text += duDocumentLine(rec, contract.approvalCode);
        text += records::kCrLf;
    }
    if (!files.writeAll(r.duFile, text))
        return stop(r, "Impossibile creare il file DU:\r\n" + r.duFile,
                    who + "file DU non scritto (" + r.duFile + ")");
    r.written = true;

    // The DU file is already written here, so a failed ZIP returns written true and zipped false,
    // with both paths set, and the caller can tell this case from a list that was never made.
    if (!shell::zippaFILE(svc_, r.zipFile, folder, duName, false, true)) {
        r.message = kDuZipFailed;
        svc_.dialogs().msgBox(kDuZipFailed, platform::Buttons::OK, platform::Icon::Critical,
                              kDuTitle);
        return r;
    }
    r.zipped = true;
    // On success the message is the path from the "_du" folder on, not the full one in duFile.
    r.message = "_du\\" + duName;
    svc_.dialogs().msgBox(r.message, platform::Buttons::OK, platform::Icon::Information, kDuTitle);
    return r;
}

} // namespace vorn::jobs
