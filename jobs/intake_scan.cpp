#include "jobs/intake_scan.h"

#include "backoffice/basins.h"
#include "backoffice/mail_send.h"
#include "backoffice/production_db.h"
#include "jobs/catalogue.h"
#include "jobs/code_pools_file.h"
#include "jobs/intake_host.h"
#include "jobs/multisend.h"
#include "platform/file_layer.h"
#include "platform/outside_text.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "print/page_count.h"
#include "records/metadata_file.h"
#include "records/receipt.h"
#include "shell/main_window_state.h"
#include "shell/services.h"
#include "shell/settings_readers.h"
#include "shell/temp_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vorn::jobs {

namespace {

constexpr const char* kAttention = "ATTENZIONE";
using shell::kStars;

// The row number of lvwFILE's first column ("0000").
std::string rowNumber(size_t n) {
    char text[24];
    std::snprintf(text, sizeof text, "%04zu", n);
    return text;
}

// What the list shows of a metadata record: the record, its field count and its CAP, CLSID and
// code (fields 9, 28 and 29; empty when the record has fewer).
void takeRecord(WaitingDoc& doc, std::string_view record) {
    // Held for every waiting document until it is built: sized to the text, not grown to it.
    doc.record = std::string(record);
    doc.recordHash = std::hash<std::string_view>{}(doc.record);
    doc.held = true;
    doc.field9 = doc.field28 = doc.field29 = {};
    uint32_t count = 0, start = 0;
    for (size_t i = 0; i <= doc.record.size(); ++i) {
        if (i < doc.record.size() && doc.record[i] != ';')
            continue;
        const WaitingDoc::Field f{start, static_cast<uint32_t>(i) - start};
        if (count == records::meta::kCap)
            doc.field9 = f;
        else if (count == records::meta::kClsid)
            doc.field28 = f;
        else if (count == records::meta::kTrack)
            doc.field29 = f;
        ++count;
        start = static_cast<uint32_t>(i) + 1;
    }
    doc.fieldCount = count;
    doc.timed = false;
}

// The CLSID of a document: the first 36 characters of its PDF's name less the ending; a
// shorter name is its own CLSID (never a piece of the ending, which would differ between the PDF
// and the metadata file and make the receipt unfindable).
std::string_view clsidOf(std::string_view pdfName) {
    return pdfName.substr(0, pdfName.size() - 4).substr(0, 36);
}

// Why a CLSID cannot go into the record the take-over extends (the record's separator or a
// control byte would shift the fields that follow it, the tracking code among them); nullptr
// when it can.
const char* clsidFault(std::string_view clsid) {
    if (clsid.find(';') != std::string_view::npos)
        return "contiene \";\", il separatore dei campi del record";
    if (platform::hasControlBytes(clsid))
        return "contiene un carattere di controllo";
    return nullptr;
}

// The time the list shows, "dd-mm-yyyy hh:mm:ss", of its sort key "yyyymmddhhmmss".
std::string shownTimeOf(std::string_view sort) {
    if (sort.size() != 14)
        return {};
    std::string shown;
    shown.reserve(19);
    shown.append(sort.substr(6, 2)).append("-").append(sort.substr(4, 2)).append("-");
    shown.append(sort.substr(0, 4)).append(" ").append(sort.substr(8, 2)).append(":");
    shown.append(sort.substr(10, 2)).append(":").append(sort.substr(12, 2));
    return shown;
}

} // namespace

std::string extractMETA(const platform::FileLayer& files, const std::string& path,
                        std::size_t limit, bool* tooLarge, platform::Refusal* why) {
    records::MetadataFile file = records::MetadataFile::read(files, path, limit);
    if (tooLarge)
        *tooLarge = file.status() == records::MetadataFile::Status::TooLarge;
    if (why)
        *why = file.refusal();
    if (file.ok())
        return file.recordLine();
    return kMetaErrorPrefix + path + "|";
}

Intake::Intake(shell::Services& services, shell::Settings& settings,
               shell::SettingsHost& settingsHost, IntakeHost& host, backoffice::MailNotices& mail,
               FilePools& filePools, backoffice::BasinTable& basins,
               backoffice::ProductionDb* productionDb, DbCodePools& dbPools,
               JobCatalogue& catalogue)
    : services_(services), settings_(settings), settingsHost_(settingsHost), host_(host),
      mail_(mail), filePools_(filePools), basins_(basins), productionDb_(productionDb),
      dbPools_(dbPools), catalogue_(catalogue),
      takeOver_(services, settings, host, mail, filePools, dbPools),
      locFTP_(settings.general.locFTP) {}

void Intake::noteOnce(std::set<std::string>& now, const std::string& key, const std::string& text) {
    if (!noted_.count(key))
        services_.logWRITE(kAttention, kStars, text);
    now.insert(key);
}

void Intake::noteDatabase(const std::string& fault, bool wrote) {
    const std::string& file = productionDb_ ? productionDb_->config().dbPOSTA : std::string();
    if (!fault.empty() && !dbDown_) {
        dbDown_ = true;
        services_.logWRITE(kAttention, kStars,
                           "leggiFILES_LOC: database di produzione non scrivibile (" + file + ": " +
                               fault + "), i nuovi documenti restano in attesa senza ricevuta");
        services_.dialogs().msgBox(
            "Il database di produzione non si può scrivere:\r\n" + file + "\r\n" + fault +
                "\r\n\r\nI nuovi documenti restano in attesa, senza "
                "ricevuta, finché il database non torna scrivibile.",
            platform::Buttons::OK, platform::Icon::Exclamation, "ATTENZIONE!");
        mail_.mailSEND_WARNING("DATABASE DI PRODUZIONE NON SCRIVIBILE",
                               file + ": " + fault +
                                   ". I NUOVI DOCUMENTI RESTANO IN ATTESA SENZA RICEVUTA FINCHE' "
                                   "IL DATABASE NON TORNA SCRIVIBILE.");
    } else if (fault.empty() && wrote && dbDown_) {
        dbDown_ = false;
        services_.logWRITE(kAttention, kStars,
                           "leggiFILES_LOC: database di produzione di nuovo scrivibile (" + file +
                               "), i documenti in attesa vengono presi in carico");
    }
}

size_t Intake::waitingCount() const { return services_.waiting().size(); }

void Intake::leggiNEWMAIL() {
    platform::Dialogs& dialogs = services_.dialogs();
    // Busy cursor and the automatic timer held while the scan runs.
    platform::BusyCursor busy(dialogs);
    const bool timerWasRunning = host_.timAUTOrunning();
    host_.setTimAUTO(false);
    // The market-code pool's change flag starts clear.
    filePools_.clearMarketChanged();
    // The window locked and the progress shown.
    host_.primoACCESSO();
    host_.setToolbarEnabled(false);
    host_.listeVISIBLE(false);
    host_.wipSIGN(true);
    host_.wipWARN("leggo nuovi arrivi nell'FTP", true);
    // A failure inside the scan must not leave the window disabled and the timer stopped.
    try {
        leggiFILES_LOC();
    } catch (const std::exception& e) {
        services_.logWRITE(kAttention, kStars, std::string("leggiFILES_LOC: ") + e.what());
    }
    // Temporary files removed.
    host_.wipWARN("elimino i file temporanei", false);
    shell::delTEMPFILES(services_);
    host_.wipSIGN(false);
    // The window unlocked again.
    host_.listeAUTOSIZE();
    host_.listeVISIBLE(true);
    host_.setToolbarEnabled(true);
    host_.primoACCESSO();
    busy.end();
    // A changed market-code pool is written and read back.
    if (filePools_.marketChanged()) {
        filePools_.codTRACKWRI_JO();
        filePools_.codTrackLOAD_JO();
    }
    // The job panel refreshed and shown.
    catalogue_.initJOBS();
    host_.jobPanelToFront();
    // The automatic timer as it was.
    if (timerWasRunning)
        host_.setTimAUTO(true);
}

// What one scan carries from step to step: the production database's session and what the scan
// learned of it, the problems it found, and the name buffers the documents reuse.
struct Intake::Scan {
    std::unique_ptr<backoffice::ProductionDbSession> session;
    std::string dbFault;    // why no row can be written in this scan
    bool dbWrote = false;   // a write succeeded in this scan
    bool dbChecked = false; // the write check was made in this scan
    std::set<std::string> notedNow;
    std::string metaName, metaPath, receipt;
    std::vector<size_t> keeper; // by place in the order: see findCollisions
    int last = -1;              // the progress bar's last position
    std::vector<shell::ListedDocument>* listed = nullptr; // lvwFILE's list in the store
    size_t heldBack = 0; // PDFs of the folder that wait unlisted (not taken over, unreadable)
};

// What the row shows of a document besides its record: fields 28 and 29 (the take-over's when
// it took the document over now) and the metadata file's time texts.
struct Intake::ShownFields {
    std::string field28, field29;
    bool takenOver = false;
    std::string shownTime, sortTime;
};

bool Intake::reachIntakeFolder() {
    const std::string& pathFTP = settings_.general.pathFTP;
    locFTP_ = shell::testPATHFTP(services_, settingsHost_, pathFTP);
    settings_.general.locFTP = locFTP_;
    if (locFTP_)
        return true;
    services_.logWRITE(kAttention, kStars, "leggiFILES_LOC");
    services_.logWRITE("    ", "pathFTP: ", pathFTP);
    services_.logWRITE("    ", "locFTP: ", "False");
    services_.logWRITE(kAttention, kStars, "");
    return false;
}

void Intake::openProductionDb(Scan& scan) {
    if (!productionDb_)
        return;
    productionDb_->detectPresence();
    if (!productionDb_->present())
        scan.dbFault = "file non trovato";
    else
        scan.session = productionDb_->open(scan.dbFault);
}

bool Intake::dbWritable(Scan& scan) {
    if (!productionDb_)
        return true;
    if (!scan.dbChecked && scan.session) {
        scan.dbChecked = true;
        scan.dbWrote = productionDb_->canWrite(*scan.session, scan.dbFault);
    }
    return scan.dbFault.empty();
}

void Intake::orderWaitingPdfs() {
    ++scanNumber_;
    bool samePdfs = true;
    size_t listed = 0;
    for (const IntakeFolder::Index i : folder_.pdfs()) {
        if (!folder_.stamp(i))
            continue; // a dangling link or a name gone meanwhile
        ++listed;
        const std::string_view name = folder_.name(i);
        auto it = docs_.find(name);
        if (it == docs_.end()) {
            it = docs_.emplace(std::string(name), WaitingDoc{}).first;
            samePdfs = false;
        }
        it->second.scan = scanNumber_;
        it->second.entry = i;
    }
    if (samePdfs && listed == order_.size())
        return;
    std::erase_if(docs_, [this](const auto& e) { return e.second.scan != scanNumber_; });
    order_.clear();
    order_.reserve(docs_.size());
    for (auto& e : docs_)
        order_.push_back(&e);
    std::sort(order_.begin(), order_.end(),
              [](const auto* a, const auto* b) { return platform::nameLess(a->first, b->first); });
}

void Intake::findCollisions(Scan& scan) {
    // On the Windows shares the system was made for, names that differ only in letter case are
    // one name: two such CLSIDs would share one receipt, and a record or a code of one would be
    // found for the other. One of them keeps it; the others wait, unlisted and without a code.
    scan.keeper.assign(order_.size(), SIZE_MAX);
    // A name that can never be taken over (see listDocument) claims no CLSID.
    std::vector<std::pair<uint32_t, size_t>> keys; // (folded hash, place): equal CLSIDs adjacent
    keys.reserve(order_.size());
    for (size_t n = 0; n < order_.size(); ++n)
        if (isPlainFileName(order_[n]->first) && !clsidFault(clsidOf(order_[n]->first)))
            keys.emplace_back(IntakeFolder::nameHash(clsidOf(order_[n]->first)), n);
    std::sort(keys.begin(), keys.end());
    std::vector<size_t> group;
    for (size_t at = 0, end = 0; at < keys.size(); at = end) {
        end = at + 1;
        while (end < keys.size() && keys[end].first == keys[at].first)
            ++end;
        if (end - at < 2)
            continue;
        // The places of one hash, in order; those of one CLSID gathered from the first left.
        std::vector<bool> done(end - at, false);
        for (size_t i = at; i < end; ++i) {
            if (done[i - at])
                continue;
            const std::string_view clsid = clsidOf(order_[keys[i].second]->first);
            group.clear();
            for (size_t j = i; j < end; ++j)
                if (!done[j - at] &&
                    IntakeFolder::sameName(clsidOf(order_[keys[j].second]->first), clsid)) {
                    done[j - at] = true;
                    group.push_back(keys[j].second);
                }
            if (group.size() < 2)
                continue;
            size_t keeper = group.front();
            for (const size_t place : group) {
                scan.receipt.assign(clsidOf(order_[place]->first))
                    .append(records::kTakenOverEnding);
                if (folder_.receipt(scan.receipt, IntakeFolder::Match::Exact) ==
                    platform::Refusal::None) {
                    keeper = place;
                    break;
                }
            }
            for (const size_t place : group)
                if (place != keeper)
                    scan.keeper[place] = keeper;
        }
    }
}

void Intake::takeBackRecords(std::vector<records::WaitingDocument> listed) {
    for (records::WaitingDocument& d : listed) {
        if (d.place >= order_.size() || d.pdfName != order_[d.place]->first)
            continue;
        WaitingDoc& doc = order_[d.place]->second;
        if (!doc.held && doc.read &&
            std::hash<std::string_view>{}(d.recordLine) == doc.recordHash) {
            doc.record = std::move(d.recordLine);
            doc.held = true;
        }
        // A record that does not come back is read again: the value keeps no copy of it.
        d.recordLine = std::string();
        doc.listed = std::move(d);
    }
    // A record that did not come back is read from its file again.
    for (auto& [name, doc] : docs_)
        if (!doc.held)
            doc.read = false;
}

void Intake::bindRowWriter(Scan& scan) {
    if (!scan.session) {
        takeOver_.setRowWriter(nullptr);
        return;
    }
    takeOver_.setRowWriter([this, &scan](const std::vector<std::string>& row, int pages) {
        // The failure is told once for the condition, not logged at every scan.
        std::string why;
        if (productionDb_->dbLogADD(scan.session.get(), row, pages, currentTariff_, currentClient_,
                                    backoffice::kTablePostaBackup, &why))
            return true;
        scan.dbFault =
            std::string("riga non scritta in ") + backoffice::kTablePostaBackup + ": " + why;
        return false;
    });
}

bool Intake::readRecord(Scan& scan, WaitingDoc& doc,
                        const std::optional<platform::FileStamp>& metaStamp) {
    if (doc.read && doc.held && metaStamp && doc.metaSize == metaStamp->size &&
        doc.metaNs == metaStamp->modifiedNs)
        return true;
    // A metadata file over the limit is neither read nor taken over; while it stays as large,
    // the listing's size alone says so at the next scans.
    const std::size_t metaLimit = metaFileLimit(settings_.general);
    bool tooLarge = metaStamp && metaStamp->size > metaLimit;
    platform::Refusal why = platform::Refusal::None;
    std::string record =
        tooLarge ? std::string()
                 : extractMETA(services_.files(), scan.metaPath, metaLimit, &tooLarge, &why);
    doc.read = false;
    // A link or a FIFO at the metadata file's name is neither followed nor waited on.
    if (platform::isPlanted(why)) {
        notePlanted(scan, "file dei metadati", scan.metaPath, why);
        return false;
    }
    if (tooLarge) {
        noteOnce(scan.notedNow, "size|" + scan.metaName,
                 "leggiFILES_LOC: file dei metadati oltre il limite di " +
                     vb::Format(metaLimit, "#,##0") +
                     " byte (metaMAXKB), il documento resta nella cartella: " + scan.metaPath);
        return false;
    }
    if (record.starts_with(kMetaErrorPrefix)) {
        if (!noted_.count("meta|" + scan.metaName)) {
            services_.logWRITE("**ERRORE", "extractMETA TO ", scan.metaPath);
            host_.wipWARN(record, true);
        }
        scan.notedNow.insert("meta|" + scan.metaName);
        return false;
    }
    takeRecord(doc, std::move(record));
    if (metaStamp) {
        doc.read = true;
        doc.metaSize = metaStamp->size;
        doc.metaNs = metaStamp->modifiedNs;
    }
    return true;
}

void Intake::notePlanted(Scan& scan, const std::string& what, const std::string& path,
                         platform::Refusal why) {
    noteOnce(scan.notedNow, "planted|" + std::string(platform::refusalText(why)) + "|" + path,
             "leggiFILES_LOC: " + what + " non letto (" + platform::refusalText(why) +
                 "), il documento resta nella cartella: " + platform::escapeControlBytes(path));
}

std::optional<int> Intake::countPages(Scan& scan, WaitingDoc& doc, const std::string& pdfName) {
    const std::string& pathFTP = settings_.general.pathFTP;
    const platform::FileStamp& pdfStamp = *folder_.stamp(doc.entry);
    if (!(doc.counted && doc.pdfSize == pdfStamp.size && doc.pdfNs == pdfStamp.modifiedNs)) {
        // The PDF is read only as a regular file reached without a link: the engine and the
        // page-count tool read the file opened here, never a name that could be swapped
        // meanwhile.
        const platform::GuardedFile pdf =
            services_.files().openGuardedIn(pathFTP, pdfName, platform::FileLayer::Access::Read);
        if (platform::isPlanted(pdf.refusal())) {
            notePlanted(scan, "PDF", pathFTP + pdfName, pdf.refusal());
            return std::nullopt;
        }
        doc.pages = print::pdf_getPAGES(services_, settings_.tools, pathFTP + pdfName, pdf);
        // A count a close cut short is no count: the document waits, nothing said of it.
        if (services_.stopRequest().asked())
            return std::nullopt;
        doc.counted = true;
        doc.pdfSize = pdfStamp.size;
        doc.pdfNs = pdfStamp.modifiedNs;
    }
    if (doc.pages <= 0)
        noteOnce(scan.notedNow, "pages|" + pdfName,
                 "leggiFILES_LOC: PDF illeggibile o vuoto (0 pagine) " + pathFTP + pdfName);
    return doc.pages;
}

bool Intake::takeOverIfNew(Scan& scan, std::string_view clsid, int pages, ShownFields& shown) {
    scan.receipt.assign(clsid).append(records::kTakenOverEnding);
    // Anything but a regular file at the receipt's name (a folder, a socket, a device, a FIFO,
    // a link) holds the document back before a code is taken: no receipt could be written
    // there, and none can be read from it.
    const platform::Refusal at = folder_.receipt(scan.receipt);
    if (at == platform::Refusal::None)
        return true;
    if (at != platform::Refusal::Missing) {
        notePlanted(scan, "file della ricevuta", settings_.general.pathFTP + scan.receipt, at);
        return false;
    }
    // A document whose row cannot be written waits, unlisted, with no code taken.
    if (!dbWritable(scan))
        return false;
    currentTariff_ = vb::Mid(scan.metaName, 53, 2);
    currentClient_ = vb::Mid(scan.metaName, 56, 2);
    const TakeOverResult r = takeOver_.leggiFILES_Make001(scan.metaName, pages);
    scan.dbWrote = scan.dbWrote || (r.takenOver && scan.session);
    // A document that could not be taken over waits for the next scan, unlisted.
    if (!r.takenOver)
        return false;
    shown.takenOver = true;
    shown.field28 = std::string(clsid);
    shown.field29 = r.code;
    return true;
}

void Intake::metaTimes(Scan& scan, WaitingDoc& doc,
                       const std::optional<platform::FileStamp>& metaStamp, ShownFields& shown) {
    // A file rewritten by the take-over has a new time. The time texts of a file unchanged
    // since the last scan are kept with its record.
    const auto formatTimes = [&](const std::optional<platform::DateTime>& t) {
        if (t) {
            shown.shownTime = vb::Format(*t, "dd-mm-yyyy hh:mm:ss");
            shown.sortTime = vb::Format(*t, "yyyymmddhhmmss");
        }
    };
    if (shown.takenOver || !metaStamp) {
        formatTimes(services_.files().modified(scan.metaPath));
        return;
    }
    if (!doc.timed) {
        formatTimes(platform::localTimeOf(metaStamp->modified));
        doc.sortTime = shown.sortTime;
        doc.timed = true;
        return;
    }
    shown.shownTime = shownTimeOf(doc.sortTime);
    shown.sortTime = doc.sortTime;
}

void Intake::addRow(Scan& scan, size_t n, WaitingDoc& doc, int pages, ShownFields& shown) {
    shell::WaitingStore& store = services_.waiting();
    const std::string_view field9 = doc.field(doc.field9);
    std::string basin = basins_.baciniORDINA(field9);
    if (doc.pageKeyPages != pages || doc.basin != basin) {
        doc.pageKey = print::pagineORDINA(basin, std::to_string(pages));
        doc.basin = basin;
        doc.pageKeyPages = pages;
    }
    // The value of the last listing takes the new one's fields.
    records::WaitingDocument d = std::move(doc.listed);
    doc.listed = {};
    d.metaName = scan.metaName;
    d.pdfName = order_[n]->first;
    d.clsid.assign(clsidOf(d.pdfName));
    d.tariff = vb::Mid(scan.metaName, 53, 2);
    d.client = vb::Mid(scan.metaName, 56, 2);
    d.pages = pages;
    d.fileTime = std::move(shown.shownTime);
    d.dateKey = std::move(shown.sortTime);
    d.recordClsid = std::move(shown.field28);
    d.trackCode = std::move(shown.field29);
    d.cap.assign(field9);
    d.basinKey = basin;
    d.pageKey = doc.pageKey;
    d.place = n;
    d.receipts.clear();
    // The store takes the record over until the next scan (takeBackRecords).
    d.recordLine = std::move(doc.record);
    doc.record = std::string();
    doc.held = false;
    shell::ListedDocument e{store.size(), rowNumber(store.size() + 1), std::move(basin)};
    platform::ListRow row = shell::documentRow(d, e);
    store.add(std::move(d));
    scan.listed->push_back(std::move(e));
    services_.window().lvwFILE.add(std::move(row));
}

bool Intake::listDocument(Scan& scan, size_t n) {
    const std::string& pdfName = order_[n]->first;
    WaitingDoc& doc = order_[n]->second;
    // A name the path texts cannot carry (a "\" would split it into folders, a ":" would name
    // a drive) stays where it is.
    if (!isPlainFileName(pdfName)) {
        noteOnce(scan.notedNow, "name|" + pdfName,
                 "leggiFILES_LOC: nome di file non gestibile |" + pdfName +
                     "|, il documento resta nella cartella");
        return false;
    }
    // The metadata file's name and the document's CLSID; a CLSID the record cannot carry waits
    // with no code taken.
    const std::string_view docName(pdfName.data(), pdfName.size() - 4);
    scan.metaName.assign(docName).append(".txt");
    scan.metaPath.assign(settings_.general.pathFTP).append(scan.metaName);
    const std::string_view clsid = clsidOf(pdfName);
    if (const char* fault = clsidFault(clsid)) {
        noteOnce(scan.notedNow, "clsid|" + pdfName,
                 "leggiFILES_LOC: CLSID non valido |" + std::string(clsid) + "| (" + fault +
                     "), il documento resta nella cartella: " + pdfName);
        return false;
    }
    // Another document keeps this CLSID: this one waits, with no code, until one of them goes.
    if (const size_t keeper = scan.keeper[n]; keeper != SIZE_MAX) {
        noteOnce(scan.notedNow, "same|" + pdfName,
                 "leggiFILES_LOC: documento non preso in carico |" + pdfName +
                     "|: il suo CLSID è quello di |" + order_[keeper]->first +
                     "| a parte maiuscole e minuscole, il documento resta nella cartella");
        return false;
    }
    // The record, kept while the metadata file stays as it is.
    const auto metaEntry = folder_.meta(scan.metaName);
    const std::optional<platform::FileStamp> metaStamp =
        metaEntry ? folder_.stamp(*metaEntry) : std::nullopt;
    if (!readRecord(scan, doc, metaStamp))
        return false;
    // A record with too few fields stays waiting.
    if (doc.fieldCount <= 4) {
        noteOnce(scan.notedNow, "record|" + scan.metaName,
                 "leggiFILES_LOC: record dei metadati non valido (" +
                     std::to_string(doc.fieldCount - 1) + " \";\") in " + scan.metaPath);
        return false;
    }
    // The page count, kept while the PDF stays as it is.
    const std::optional<int> counted = countPages(scan, doc, pdfName);
    if (!counted)
        return false;
    const int pages = *counted;
    // The row of a document taken over is written before its receipt.
    ShownFields shown;
    shown.field28 = doc.field(doc.field28);
    shown.field29 = doc.field(doc.field29);
    if (!takeOverIfNew(scan, clsid, pages, shown))
        return false;
    metaTimes(scan, doc, metaStamp, shown);
    addRow(scan, n, doc, pages, shown);
    return true;
}

void Intake::noteMetasWithoutPdf(Scan& scan) {
    // Said once each, in name order.
    std::vector<std::string_view> alone;
    for (const IntakeFolder::Index i : folder_.metas()) {
        const std::string_view name = folder_.name(i);
        if (!folder_.hasPdfStem(name.substr(0, name.size() - 4)) && folder_.stamp(i))
            alone.push_back(name);
    }
    std::sort(alone.begin(), alone.end(), platform::nameLess);
    for (const std::string_view name : alone)
        noteOnce(scan.notedNow, "alone|" + std::string(name),
                 "leggiFILES_LOC: file dei metadati senza il suo PDF " + settings_.general.pathFTP +
                     std::string(name));
}

void Intake::closeScan(Scan& scan) {
    const size_t listed = services_.waiting().size();
    // The database session closed and the progress at its end.
    scan.session.reset();
    host_.hBAR(0, scan.last, scan.last);
    services_.dialogs().processEvents();
    // The count of waiting documents in status panel 10.
    services_.dialogs().setStatusText(10, shell::waitingCountText(listed, heldBack_));
    shell::delTEMPFILES(services_);
    host_.hBAR(0, scan.last, 0);
    if (listed > 0)
        daZIPPARE_ = true;
}

void Intake::leggiFILES_LOC() {
    // A close under way starts no scan.
    if (services_.stopRequest().requested())
        return;
    if (!reachIntakeFolder())
        return;
    // The listing and the production database. A database that was there at start-up and
    // cannot be written now holds every new document back: no receipt goes out without its
    // row. While the database is held for unwritable, every scan looks whether that has ended.
    services_.window().lvwFILE.clear();
    takeBackRecords(services_.waiting().takeDocuments());
    folder_.read(
        services_.files().native(settings_.general.pathFTP).value_or(std::filesystem::path()));
    Scan scan;
    openProductionDb(scan);
    if (dbDown_)
        dbWritable(scan);
    // The PDFs that are files, in name order; the order of the last scan holds while the same
    // PDFs are there.
    orderWaitingPdfs();
    const std::string& lvwFILE = services_.window().lvwFILE.name();
    services_.waiting().reserve(order_.size(), lvwFILE);
    scan.listed = &services_.waiting().list(lvwFILE).entries;
    // The progress bar over the documents found.
    scan.last = static_cast<int>(order_.size()) - 1;
    host_.hBAR(0, scan.last, 0);
    host_.wipWARN("creo la lista con i documenti da gestire (" +
                      vb::Format(order_.size(), "#,##0") + ")",
                  false);
    findCollisions(scan);
    // The row of the production database goes in before the receipt of each take-over.
    bindRowWriter(scan);
    dbPools_.beginScan();
    // Each document in name order.
    for (size_t n = 0; n < order_.size(); ++n) {
        // The close request ends the scan before the next document: the shut-down that follows
        // may take the shares away, and no document is to be judged by what it then finds.
        if (services_.stopRequest().requested())
            break;
        host_.hBAR(0, scan.last, static_cast<int>(n));
        if (!listDocument(scan, n))
            ++scan.heldBack;
    }
    heldBack_ = scan.heldBack;
    takeOver_.setRowWriter(nullptr);
    noteDatabase(scan.dbFault, scan.dbWrote);
    // Metadata files without their PDF are never listed.
    noteMetasWithoutPdf(scan);
    noted_.swap(scan.notedNow);
    folder_.release();
    closeScan(scan);
}

} // namespace vorn::jobs
