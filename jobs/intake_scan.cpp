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

#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vorn::jobs {

namespace {

constexpr const char* kAttention = "ATTENZIONE";
constexpr const char* kStars = " ******************** ";

// The intake folder as read once per scan: its PDFs and metadata files with their sizes and
// times, and the names of its receipts. A name is looked up exactly first and, when it is not
// there in that letter case, without regard to letter case (that index is built only when
// first needed). A receipt missing from the listing is asked of the file system directly, so
// a receipt made after the listing (by this same scan) is never overlooked.
class FolderIndex {
public:
    FolderIndex(const platform::FileLayer& files, const std::string& folderText,
                std::filesystem::path folderNative)
        : folderNative_(std::move(folderNative)),
          pdfs_(files.list(folderText, "*.pdf", platform::FileLayer::Kind::Files)),
          metas_(files.list(folderText, "*.txt", platform::FileLayer::Kind::Files)),
          receipts_(files.fileNames(folderText, "*.001")) {
        metaByName_.reserve(metas_.size());
        for (const platform::FileInfo& f : metas_)
            metaByName_.emplace(f.name, &f);
        receiptNames_.reserve(receipts_.size());
        for (const std::string& r : receipts_)
            receiptNames_.insert(r);
    }

    const std::vector<platform::FileInfo>& pdfs() const { return pdfs_; }
    const std::vector<platform::FileInfo>& metas() const { return metas_; }

    std::filesystem::path native(const std::string& name) const {
        return folderNative_ / platform::PathLayer::toNative(name);
    }
    // The listed metadata file of that name, exactly or in another letter case; null when none.
    const platform::FileInfo* meta(const std::string& name) {
        if (auto it = metaByName_.find(name); it != metaByName_.end())
            return it->second;
        if (!metasUpper_) {
            metasUpper_.emplace();
            for (const platform::FileInfo& f : metas_)
                metasUpper_->emplace(vb::UCase(f.name), &f);
        }
        auto it = metasUpper_->find(vb::UCase(name));
        return it == metasUpper_->end() ? nullptr : it->second;
    }
    // Whether the receipt (a file, not a folder) is there.
    bool hasReceipt(const std::string& name) {
        if (receiptNames_.count(name))
            return true;
        if (!receiptsUpper_) {
            receiptsUpper_.emplace();
            for (const std::string& r : receipts_)
                receiptsUpper_->insert(vb::UCase(r));
        }
        if (receiptsUpper_->count(vb::UCase(name)))
            return true;
        std::error_code ec;
        return std::filesystem::is_regular_file(native(name), ec);
    }

private:
    std::filesystem::path folderNative_;
    std::vector<platform::FileInfo> pdfs_;
    std::vector<platform::FileInfo> metas_;
    std::vector<std::string> receipts_;
    std::unordered_map<std::string, const platform::FileInfo*> metaByName_;
    std::unordered_set<std::string> receiptNames_;
    std::optional<std::unordered_map<std::string, const platform::FileInfo*>> metasUpper_;
    std::optional<std::unordered_set<std::string>> receiptsUpper_;
};

} // namespace

std::string extractMETA(const platform::FileLayer& files, const std::string& path) {
    const auto content = files.readAll(path);
    if (content) {
        std::vector<std::string> lines = splitTextLines(*content, 2);
        if (lines.size() >= 2)
            return std::move(lines[1]);
    }
    return kMetaErrorPrefix + path + "|";
}

Intake::Intake(shell::Services& services, shell::Settings& settings, shell::SettingsHost& settingsHost,
               IntakeHost& host, FilePools& filePools, backoffice::BasinTable& basins,
               backoffice::ProductionDb* productionDb, DbPoolLinks dbPools)
    : services_(services), settings_(settings), settingsHost_(settingsHost), host_(host),
      filePools_(filePools), basins_(basins), productionDb_(productionDb),
      dbPools_(dbPools), takeOver_(services, settings, host, filePools, std::move(dbPools)),
      locFTP_(settings.general.locFTP) {}

void Intake::noteOnce(std::set<std::string>& now, const std::string& key,
                      const std::string& text) {
    if (!noted_.count(key))
        services_.logWRITE(kAttention, kStars, text);
    now.insert(key);
}

size_t Intake::waitingCount() const {
    return services_.window().lvwFILE.count();
}

void Intake::leggiNEWMAIL() {
    platform::Dialogs& dialogs = services_.dialogs();
    // 1.
    dialogs.setBusyCursor(true);
    const bool timerWasRunning = host_.timAUTOrunning();
    host_.setTimAUTO(false);
    // 2.
    filePools_.clearMarketChanged();
    // 3.
    host_.primoACCESSO();
    host_.setToolbarEnabled(false);
    host_.listeVISIBLE(false);
    host_.wipSIGN(true);
    host_.wipWARN("leggo nuovi arrivi nell'FTP", true);
    // 4. A failure inside the scan must not leave the window disabled and the timer stopped.
    try {
        leggiFILES_LOC();
    } catch (const std::exception& e) {
        services_.logWRITE(kAttention, kStars, std::string("leggiFILES_LOC: ") + e.what());
    }
    // 5.
    host_.wipWARN("elimino i file temporanei", false);
    host_.delTEMPFILES();
    host_.wipSIGN(false);
    // 6.
    host_.listeAUTOSIZE();
    host_.listeVISIBLE(true);
    host_.setToolbarEnabled(true);
    host_.primoACCESSO();
    dialogs.setBusyCursor(false);
    // 7.
    if (filePools_.marketChanged()) {
        filePools_.codTRACKWRI_JO();
        filePools_.codTrackLOAD_JO();
    }
    // 8.
    host_.initJOBS();
    host_.jobPanelToFront();
    // 9.
    if (timerWasRunning)
        host_.setTimAUTO(true);
}

void Intake::leggiFILES_LOC() {
    const std::string& pathFTP = settings_.general.pathFTP;
    platform::ListTable& list = services_.window().lvwFILE;
    platform::FileLayer& files = services_.files();

    // 1. The intake folder.
    locFTP_ = shell::testPATHFTP(services_, settingsHost_, pathFTP);
    settings_.general.locFTP = locFTP_;
    if (!locFTP_) {
        services_.logWRITE(kAttention, kStars, "leggiFILES_LOC");
        services_.logWRITE("    ", "pathFTP: ", pathFTP);
        services_.logWRITE("    ", "locFTP: ", "False");
        services_.logWRITE(kAttention, kStars, "");
        return;
    }

    // 2. The listing and the production database.
    list.clear();
    FolderIndex folder(files, pathFTP, files.native(pathFTP).value_or(std::filesystem::path()));
    const std::vector<platform::FileInfo>& pdfs = folder.pdfs();
    std::unique_ptr<backoffice::ProductionDbSession> session;
    if (productionDb_) {
        productionDb_->detectPresence();
        session = productionDb_->open();
    }

    // 3.
    const int last = static_cast<int>(pdfs.size()) - 1;
    host_.hBAR(0, last, 0);
    host_.wipWARN("creo la lista con i documenti da gestire (" + vb::Format(pdfs.size(), "#,##0") +
                      ")",
                  false);

    // The row of the production database goes in before the receipt of each take-over.
    if (session) {
        takeOver_.setRowWriter([this, &session](const std::vector<std::string>& row, int pages) {
            return productionDb_->dbLogADD(session.get(), row, pages, currentTariff_,
                                           currentClient_, backoffice::kTablePostaBackup);
        });
    } else {
        takeOver_.setRowWriter(nullptr);
    }
    dbPools_.beginScan();
    std::set<std::string> notedNow;
    // The caches keep what this scan saw; entries of files gone are dropped at the end.
    ++scanNumber_;
    std::unordered_set<std::string> pdfStems;
    pdfStems.reserve(pdfs.size());

    // 4.
    for (size_t n = 0; n < pdfs.size(); ++n) {
        host_.hBAR(0, last, static_cast<int>(n));
        const platform::FileInfo& pdf = pdfs[n];
        pdfStems.insert(vb::UCase(pdf.name.substr(0, pdf.name.size() - 4)));
        // A name the path texts cannot carry (a "\" would split it into folders, a ":" would
        // name a drive) stays where it is.
        if (!isPlainFileName(pdf.name)) {
            noteOnce(notedNow, "name|" + pdf.name,
                     "leggiFILES_LOC: nome di file non gestibile |" + pdf.name +
                         "|, il documento resta nella cartella");
            continue;
        }
        // 4.1
        const std::string docName = pdf.name.substr(0, pdf.name.size() - 4);
        const std::string metaName = docName + ".txt";
        const std::string metaPath = pathFTP + metaName;
        // The first 36 characters of the document's name; a shorter name is its own CLSID
        // (never a piece of the extension, which would differ between the PDF and the
        // metadata file and make the receipt unfindable).
        const std::string clsid = vb::Left(docName, 36);
        // 4.2 The record, kept while the metadata file stays as it is.
        std::string record;
        const platform::FileInfo* metaInfo = folder.meta(metaName);
        if (auto it = metaInfo ? metas_.find(metaName) : metas_.end();
            it != metas_.end() && it->second.size == metaInfo->size &&
            it->second.modifiedNs == metaInfo->modifiedNs) {
            it->second.scan = scanNumber_;
            record = it->second.record;
        } else {
            record = extractMETA(files, metaPath);
            if (metaInfo && !record.starts_with(kMetaErrorPrefix))
                metas_[metaName] = {metaInfo->size, metaInfo->modifiedNs, scanNumber_, record, {}, {}};
        }
        if (record.starts_with(kMetaErrorPrefix)) {
            if (!noted_.count("meta|" + metaName)) {
                services_.logWRITE("**ERRORE", "extractMETA TO ", metaPath);
                host_.wipWARN(record, true);
            }
            notedNow.insert("meta|" + metaName);
            continue;
        }
        // 4.3
        const std::string tag = record + ";;";
        std::vector<std::string> fields = vb::Split(tag, ";");
        if (fields.size() <= 6) {
            noteOnce(notedNow, "record|" + metaName,
                     "leggiFILES_LOC: record dei metadati non valido (" +
                         std::to_string(fields.size() - 3) + " \";\") in " + metaPath);
            continue;
        }
        // 4.4 The page count, kept while the PDF stays as it is.
        const std::string pdfPath = pathFTP + pdf.name;
        int pages = 0;
        if (auto it = pages_.find(pdf.name); it != pages_.end() && it->second.size == pdf.size &&
                                               it->second.modifiedNs == pdf.modifiedNs) {
            it->second.scan = scanNumber_;
            pages = it->second.pages;
        } else {
            pages = print::pdf_getPAGES(services_, settings_.tools, pdfPath, folder.native(pdf.name));
            pages_[pdf.name] = {pdf.size, pdf.modifiedNs, scanNumber_, pages};
        }
        if (pages <= 0)
            noteOnce(notedNow, "pages|" + pdf.name,
                     "leggiFILES_LOC: PDF illeggibile o vuoto (0 pagine) " + pdfPath);
        bool takenOver = false;
        if (!folder.hasReceipt(clsid + ".001")) {
            currentTariff_ = vb::Mid(metaName, 53, 2);
            currentClient_ = vb::Mid(metaName, 56, 2);
            const TakeOverResult r = takeOver_.leggiFILES_Make001(metaName, pages);
            // A document that could not be taken over waits for the next scan, unlisted.
            if (!r.takenOver)
                continue;
            takenOver = true;
            if (fields.size() < 30)
                fields.resize(30);
            fields[28] = clsid;
            fields[29] = r.code;
        } else if (fields.size() < 30) {
            fields.resize(30);
        }
        // 4.5 The metadata file's time: a file rewritten by the take-over has a new one. The
        // time texts of a file unchanged since the last scan are kept with its record.
        std::string shownTime, sortTime;
        const auto formatTimes = [&](const std::optional<platform::DateTime>& t) {
            if (t) {
                shownTime = vb::Format(*t, "dd-mm-yyyy hh:mm:ss");
                sortTime = vb::Format(*t, "yyyymmddhhmmss");
            }
        };
        if (takenOver || !metaInfo) {
            formatTimes(files.modified(metaPath));
        } else if (MetaRecord& m = metas_[metaName]; !m.shownTime.empty()) {
            shownTime = m.shownTime;
            sortTime = m.sortTime;
        } else {
            formatTimes(metaInfo->modified);
            m.shownTime = shownTime;
            m.sortTime = sortTime;
        }
        const std::string pageText = std::to_string(pages);
        const std::string basin = basins_.baciniORDINA(fields[9]);
        platform::ListRow row;
        row.cells = {
            vb::Format(static_cast<int64_t>(list.count() + 1), "0000"),
            metaName,
            pageText,
            std::move(shownTime),
            vb::Mid(metaName, 53, 2),
            vb::Mid(metaName, 56, 2),
            fields[28],
            fields[29],
            basin,
            fields[9],
            std::move(sortTime),
            print::pagineORDINA(basin, pageText),
        };
        row.tag = tag;
        row.toolTip = std::to_string(n);
        list.add(std::move(row));
        // 4.6 The row of a document taken over was written before its receipt.
    }
    takeOver_.setRowWriter(nullptr);

    // Metadata files without their PDF are never listed: said once each.
    for (const platform::FileInfo& t : folder.metas())
        if (!pdfStems.count(vb::UCase(t.name.substr(0, t.name.size() - 4))))
            noteOnce(notedNow, "alone|" + t.name,
                     "leggiFILES_LOC: file dei metadati senza il suo PDF " + pathFTP + t.name);
    noted_.swap(notedNow);
    std::erase_if(pages_, [this](const auto& e) { return e.second.scan != scanNumber_; });
    std::erase_if(metas_, [this](const auto& e) { return e.second.scan != scanNumber_; });

    // 5.
    session.reset();
    host_.hBAR(0, last, last);
    services_.dialogs().processEvents();
    // 6.
    services_.dialogs().setStatusText(10, vb::Format(list.count(), "#,##0"));
    host_.delTEMPFILES();
    host_.hBAR(0, last, 0);
    if (list.count() > 0)
        daZIPPARE_ = true;
}

} // namespace vorn::jobs
