#include "jobs/intake_scan.h"

#include "backoffice/basins.h"
#include "backoffice/production_db.h"
#include "jobs/code_pools_file.h"
#include "jobs/intake_host.h"
#include "jobs/multisend.h"
#include "platform/file_layer.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "print/page_count.h"
#include "shell/services.h"
#include "shell/settings_readers.h"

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
constexpr const char* kStars = " ******************** ";

// The row number of lvwFILE's first column ("0000").
std::string rowNumber(size_t n) {
    char text[24];
    std::snprintf(text, sizeof text, "%04zu", n);
    return text;
}

// What the list shows of a metadata record: its tag and fields 9, 28 and 29 ("" when the
// record has fewer).
void takeRecord(WaitingDoc& doc, std::string record) {
    doc.tag = std::move(record);
    doc.tag += ";;";
    std::vector<std::string> fields = vb::Split(doc.tag, ";");
    doc.fieldCount = fields.size();
    const auto field = [&](size_t i) {
        return i < fields.size() ? std::move(fields[i]) : std::string();
    };
    doc.field9 = field(9);
    doc.field28 = field(28);
    doc.field29 = field(29);
    doc.timed = false;
}

} // namespace

std::string extractMETA(const platform::FileLayer& files, const std::string& path,
                        std::size_t limit, bool* tooLarge) {
    bool over = false;
    const auto content = files.readAtMost(path, limit, over);
    if (tooLarge)
        *tooLarge = over;
    if (content) {
        std::vector<std::string> lines = splitTextLines(*content, 2);
        if (lines.size() >= 2)
            return std::move(lines[1]);
    }
    return kMetaErrorPrefix + path + "|";
}

Intake::Intake(shell::Services& services, shell::Settings& settings,
               shell::SettingsHost& settingsHost, IntakeHost& host, FilePools& filePools,
               backoffice::BasinTable& basins, backoffice::ProductionDb* productionDb,
               DbCodePools& dbPools)
    : services_(services), settings_(settings), settingsHost_(settingsHost), host_(host),
      filePools_(filePools), basins_(basins), productionDb_(productionDb), dbPools_(dbPools),
      takeOver_(services, settings, host, filePools, dbPools), locFTP_(settings.general.locFTP) {}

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
        host_.mailSEND_WARNING("DATABASE DI PRODUZIONE NON SCRIVIBILE",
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

size_t Intake::waitingCount() const { return services_.window().lvwFILE.count(); }

void Intake::leggiNEWMAIL() {
    platform::Dialogs& dialogs = services_.dialogs();
    // Busy cursor and the automatic timer held while the scan runs.
    dialogs.setBusyCursor(true);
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
    host_.delTEMPFILES();
    host_.wipSIGN(false);
    // The window unlocked again.
    host_.listeAUTOSIZE();
    host_.listeVISIBLE(true);
    host_.setToolbarEnabled(true);
    host_.primoACCESSO();
    dialogs.setBusyCursor(false);
    // A changed market-code pool is written and read back.
    if (filePools_.marketChanged()) {
        filePools_.codTRACKWRI_JO();
        filePools_.codTrackLOAD_JO();
    }
    // The job panel refreshed and shown.
    host_.initJOBS();
    host_.jobPanelToFront();
    // The automatic timer as it was.
    if (timerWasRunning)
        host_.setTimAUTO(true);
}

void Intake::leggiFILES_LOC() {
    const std::string& pathFTP = settings_.general.pathFTP;
    platform::ListTable& list = services_.window().lvwFILE;
    platform::FileLayer& files = services_.files();
    const std::size_t metaLimit = metaFileLimit(settings_.general);

    // The intake folder.
    locFTP_ = shell::testPATHFTP(services_, settingsHost_, pathFTP);
    settings_.general.locFTP = locFTP_;
    if (!locFTP_) {
        services_.logWRITE(kAttention, kStars, "leggiFILES_LOC");
        services_.logWRITE("    ", "pathFTP: ", pathFTP);
        services_.logWRITE("    ", "locFTP: ", "False");
        services_.logWRITE(kAttention, kStars, "");
        return;
    }

    // The listing and the production database.
    list.clear();
    IntakeFolder& folder = folder_;
    folder.read(files.native(pathFTP).value_or(std::filesystem::path()));
    // A database that was there at start-up and cannot be written now holds every new
    // document back: no receipt goes out without its row.
    std::unique_ptr<backoffice::ProductionDbSession> session;
    std::string dbFault;  // why no row can be written in this scan
    bool dbWrote = false; // a write succeeded in this scan
    if (productionDb_) {
        productionDb_->detectPresence();
        if (!productionDb_->present())
            dbFault = "file non trovato";
        else
            session = productionDb_->open(dbFault);
    }
    bool dbChecked = false;
    const auto dbWritable = [&] {
        if (!productionDb_)
            return true;
        if (!dbChecked && session) {
            dbChecked = true;
            dbWrote = productionDb_->canWrite(*session, dbFault);
        }
        return dbFault.empty();
    };
    // While the database is held for unwritable, every scan looks whether that has ended.
    if (dbDown_)
        dbWritable();
    // The PDFs that are files, in name order; the order of the last scan holds while the
    // same PDFs are there.
    ++scanNumber_;
    bool samePdfs = true;
    size_t listed = 0;
    for (const IntakeFolder::Index i : folder.pdfs()) {
        if (!folder.stamp(i))
            continue; // a dangling link or a name gone meanwhile
        ++listed;
        const std::string_view name = folder.name(i);
        auto it = docs_.find(name);
        if (it == docs_.end()) {
            it = docs_.emplace(std::string(name), WaitingDoc{}).first;
            samePdfs = false;
        }
        it->second.scan = scanNumber_;
        it->second.entry = i;
    }
    if (!samePdfs || listed != order_.size()) {
        std::erase_if(docs_, [this](const auto& e) { return e.second.scan != scanNumber_; });
        order_.clear();
        order_.reserve(docs_.size());
        for (auto& e : docs_)
            order_.push_back(&e);
        std::sort(order_.begin(), order_.end(), [](const auto* a, const auto* b) {
            return platform::nameLess(a->first, b->first);
        });
    }

    // The progress bar over the documents found.
    const int last = static_cast<int>(order_.size()) - 1;
    host_.hBAR(0, last, 0);
    host_.wipWARN("creo la lista con i documenti da gestire (" +
                      vb::Format(order_.size(), "#,##0") + ")",
                  false);

    // The row of the production database goes in before the receipt of each take-over.
    if (session) {
        takeOver_.setRowWriter([this, &session, &dbFault](const std::vector<std::string>& row,
                                                          int pages) {
            // The failure is told once for the condition, not logged at every scan.
            std::string why;
            if (productionDb_->dbLogADD(session.get(), row, pages, currentTariff_, currentClient_,
                                        backoffice::kTablePostaBackup, &why))
                return true;
            dbFault =
                std::string("riga non scritta in ") + backoffice::kTablePostaBackup + ": " + why;
            return false;
        });
    } else {
        takeOver_.setRowWriter(nullptr);
    }
    dbPools_.beginScan();
    std::set<std::string> notedNow;
    std::string metaName, metaPath, receipt;

    // Each document in name order.
    for (size_t n = 0; n < order_.size(); ++n) {
        host_.hBAR(0, last, static_cast<int>(n));
        const std::string& pdfName = order_[n]->first;
        WaitingDoc& doc = order_[n]->second;
        // A name the path texts cannot carry (a "\" would split it into folders, a ":" would
        // name a drive) stays where it is.
        if (!isPlainFileName(pdfName)) {
            noteOnce(notedNow, "name|" + pdfName,
                     "leggiFILES_LOC: nome di file non gestibile |" + pdfName +
                         "|, il documento resta nella cartella");
            continue;
        }
        // The metadata file's name and the document's CLSID.
        const std::string_view docName(pdfName.data(), pdfName.size() - 4);
        metaName.assign(docName).append(".txt");
        metaPath.assign(pathFTP).append(metaName);
        // The first 36 characters of the document's name; a shorter name is its own CLSID
        // (never a piece of the extension, which would differ between the PDF and the
        // metadata file and make the receipt unfindable).
        const std::string_view clsid = docName.substr(0, 36);
        // The record, kept while the metadata file stays as it is.
        const auto metaEntry = folder.meta(metaName);
        const std::optional<platform::FileStamp> metaStamp =
            metaEntry ? folder.stamp(*metaEntry) : std::nullopt;
        if (!(doc.read && metaStamp && doc.metaSize == metaStamp->size &&
              doc.metaNs == metaStamp->modifiedNs)) {
            // A metadata file over the limit is neither read nor taken over; while it stays as
            // large, the listing's size alone says so at the next scans.
            bool tooLarge = metaStamp && metaStamp->size > metaLimit;
            std::string record =
                tooLarge ? std::string() : extractMETA(files, metaPath, metaLimit, &tooLarge);
            doc.read = false;
            if (tooLarge) {
                noteOnce(notedNow, "size|" + metaName,
                         "leggiFILES_LOC: file dei metadati oltre il limite di " +
                             vb::Format(metaLimit, "#,##0") +
                             " byte (metaMAXKB), il documento resta nella cartella: " + metaPath);
                continue;
            }
            if (record.starts_with(kMetaErrorPrefix)) {
                if (!noted_.count("meta|" + metaName)) {
                    services_.logWRITE("**ERRORE", "extractMETA TO ", metaPath);
                    host_.wipWARN(record, true);
                }
                notedNow.insert("meta|" + metaName);
                continue;
            }
            takeRecord(doc, std::move(record));
            if (metaStamp) {
                doc.read = true;
                doc.metaSize = metaStamp->size;
                doc.metaNs = metaStamp->modifiedNs;
            }
        }
        // A record with too few fields stays waiting.
        if (doc.fieldCount <= 6) {
            noteOnce(notedNow, "record|" + metaName,
                     "leggiFILES_LOC: record dei metadati non valido (" +
                         std::to_string(doc.fieldCount - 3) + " \";\") in " + metaPath);
            continue;
        }
        // The page count, kept while the PDF stays as it is.
        const platform::FileStamp& pdfStamp = *folder.stamp(doc.entry);
        if (!(doc.counted && doc.pdfSize == pdfStamp.size && doc.pdfNs == pdfStamp.modifiedNs)) {
            doc.pages = print::pdf_getPAGES(services_, settings_.tools, pathFTP + pdfName,
                                            folder.native(pdfName));
            doc.counted = true;
            doc.pdfSize = pdfStamp.size;
            doc.pdfNs = pdfStamp.modifiedNs;
        }
        const int pages = doc.pages;
        if (pages <= 0)
            noteOnce(notedNow, "pages|" + pdfName,
                     "leggiFILES_LOC: PDF illeggibile o vuoto (0 pagine) " + pathFTP + pdfName);
        bool takenOver = false;
        std::string field28 = doc.field28, field29 = doc.field29;
        receipt.assign(clsid).append(".001");
        if (!folder.hasReceipt(receipt)) {
            // A document whose row cannot be written waits, unlisted, with no code taken.
            if (!dbWritable())
                continue;
            currentTariff_ = vb::Mid(metaName, 53, 2);
            currentClient_ = vb::Mid(metaName, 56, 2);
            const TakeOverResult r = takeOver_.leggiFILES_Make001(metaName, pages);
            dbWrote = dbWrote || (r.takenOver && session);
            // A document that could not be taken over waits for the next scan, unlisted.
            if (!r.takenOver)
                continue;
            takenOver = true;
            field28 = std::string(clsid);
            field29 = r.code;
        }
        // The metadata file's time: a file rewritten by the take-over has a new one. The
        // time texts of a file unchanged since the last scan are kept with its record.
        std::string shownTime, sortTime;
        const auto formatTimes = [&](const std::optional<platform::DateTime>& t) {
            if (t) {
                shownTime = vb::Format(*t, "dd-mm-yyyy hh:mm:ss");
                sortTime = vb::Format(*t, "yyyymmddhhmmss");
            }
        };
        if (takenOver || !metaStamp) {
            formatTimes(files.modified(metaPath));
        } else {
            if (!doc.timed) {
                formatTimes(platform::localTimeOf(metaStamp->modified));
                doc.shownTime = shownTime;
                doc.sortTime = sortTime;
                doc.timed = true;
            }
            shownTime = doc.shownTime;
            sortTime = doc.sortTime;
        }
        std::string pageText = std::to_string(pages);
        std::string basin = basins_.baciniORDINA(doc.field9);
        if (doc.pageKeyPages != pages || doc.basin != basin) {
            doc.pageKey = print::pagineORDINA(basin, pageText);
            doc.basin = basin;
            doc.pageKeyPages = pages;
        }
        platform::ListRow row;
        row.cells.reserve(12);
        row.cells.push_back(rowNumber(list.count() + 1));
        row.cells.push_back(metaName);
        row.cells.push_back(std::move(pageText));
        row.cells.push_back(std::move(shownTime));
        row.cells.push_back(vb::Mid(metaName, 53, 2));
        row.cells.push_back(vb::Mid(metaName, 56, 2));
        row.cells.push_back(std::move(field28));
        row.cells.push_back(std::move(field29));
        row.cells.push_back(std::move(basin));
        row.cells.push_back(doc.field9);
        row.cells.push_back(std::move(sortTime));
        row.cells.push_back(doc.pageKey);
        row.tag = doc.tag;
        row.toolTip = std::to_string(n);
        list.add(std::move(row));
        // The row of a document taken over was written before its receipt.
    }
    takeOver_.setRowWriter(nullptr);
    noteDatabase(dbFault, dbWrote);

    // Metadata files without their PDF are never listed: said once each, in name order.
    std::vector<std::string_view> alone;
    for (const IntakeFolder::Index i : folder.metas()) {
        const std::string_view name = folder.name(i);
        if (!folder.hasPdfStem(name.substr(0, name.size() - 4)) && folder.stamp(i))
            alone.push_back(name);
    }
    std::sort(alone.begin(), alone.end(), platform::nameLess);
    for (const std::string_view name : alone)
        noteOnce(notedNow, "alone|" + std::string(name),
                 "leggiFILES_LOC: file dei metadati senza il suo PDF " + pathFTP +
                     std::string(name));
    noted_.swap(notedNow);

    // The database session closed and the progress at its end.
    session.reset();
    host_.hBAR(0, last, last);
    services_.dialogs().processEvents();
    // The count of waiting documents in status panel 10.
    services_.dialogs().setStatusText(10, vb::Format(list.count(), "#,##0"));
    host_.delTEMPFILES();
    host_.hBAR(0, last, 0);
    if (list.count() > 0)
        daZIPPARE_ = true;
}

} // namespace vorn::jobs
