#include "jobs/intake_scan.h"

#include "backoffice/basins.h"
#include "backoffice/production_db.h"
#include "jobs/code_pools_file.h"
#include "jobs/intake_host.h"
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
#include <vector>

namespace vorn::jobs {

namespace {

constexpr const char* kAttention = "ATTENZIONE";
constexpr const char* kStars = " ******************** ";

// The receipts and metadata files of the intake folder, looked up by their exact names first
// (a stat each) and, when a name is not there in that letter case, in the folder's whole
// listing, read once per scan when first needed: names match without regard to letter case,
// and a folder of new documents costs one listing instead of one folder search per missing
// receipt.
class FolderLookup {
public:
    FolderLookup(const platform::FileLayer& files, std::string folderText,
                 std::filesystem::path folderNative)
        : files_(files), folderText_(std::move(folderText)),
          folderNative_(std::move(folderNative)) {}

    std::filesystem::path native(const std::string& name) const {
        return folderNative_ / platform::PathLayer::toNative(name);
    }
    // The modification time of the named file, nullopt when there is none.
    std::optional<platform::DateTime> modified(const std::string& name) {
        if (auto t = platform::FileLayer::modifiedNative(native(name)))
            return t;
        if (!indexed_) {
            for (platform::FileInfo& f :
                 files_.list(folderText_, "*", platform::FileLayer::Kind::Files))
                byUpper_.emplace(vb::UCase(f.name), f.modified);
            indexed_ = true;
        }
        auto it = byUpper_.find(vb::UCase(name));
        if (it == byUpper_.end())
            return std::nullopt;
        return it->second;
    }

private:
    const platform::FileLayer& files_;
    std::string folderText_;
    std::filesystem::path folderNative_;
    bool indexed_ = false;
    std::unordered_map<std::string, platform::DateTime> byUpper_;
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

Intake::Intake(shell::Services& services, Settings& settings, SettingsHost& settingsHost,
               IntakeHost& host, FilePools& filePools, backoffice::BasinTable& basins,
               backoffice::ProductionDb* productionDb, DbPoolLinks dbPools)
    : services_(services), settings_(settings), settingsHost_(settingsHost), host_(host),
      filePools_(filePools), basins_(basins), productionDb_(productionDb),
      takeOver_(services, settings, host, filePools, std::move(dbPools)),
      locFTP_(settings.general.locFTP) {}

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
    locFTP_ = testPATHFTP(services_, settingsHost_, pathFTP);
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
    const std::vector<platform::FileInfo> pdfs =
        files.list(pathFTP, "*.pdf", platform::FileLayer::Kind::Files);
    FolderLookup folder(files, pathFTP, files.native(pathFTP).value_or(std::filesystem::path()));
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

    // 4.
    for (size_t n = 0; n < pdfs.size(); ++n) {
        host_.hBAR(0, last, static_cast<int>(n));
        const platform::FileInfo& pdf = pdfs[n];
        // 4.1
        const std::string docName = pdf.name.substr(0, pdf.name.size() - 4);
        const std::string metaName = docName + ".txt";
        const std::string metaPath = pathFTP + metaName;
        // The first 36 characters of the document's name; a shorter name is its own CLSID
        // (never a piece of the extension, which would differ between the PDF and the
        // metadata file and make the receipt unfindable).
        const std::string clsid = vb::Left(docName, 36);
        // 4.2
        const std::string record = extractMETA(files, metaPath);
        if (record.starts_with(kMetaErrorPrefix)) {
            services_.logWRITE("**ERRORE", "extractMETA TO ", metaPath);
            host_.wipWARN(record, true);
            continue;
        }
        // 4.3
        const std::string tag = record + ";;";
        std::vector<std::string> fields = vb::Split(tag, ";");
        if (fields.size() <= 6)
            continue;
        // 4.4
        const std::string pdfPath = pathFTP + pdf.name;
        const int pages =
            print::pdf_getPAGES(services_, settings_.tools, pdfPath, folder.native(pdf.name));
        bool takenOver = false;
        if (!folder.modified(clsid + ".001")) {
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
        // 4.5 The metadata file's time: a file rewritten by the take-over has a new one.
        std::optional<platform::DateTime> modified;
        if (takenOver) {
            modified = files.modified(metaPath);
        } else {
            modified = folder.modified(metaName);
        }
        const std::string pageText = std::to_string(pages);
        const std::string basin = basins_.baciniORDINA(fields[9]);
        platform::ListRow row;
        row.cells = {
            vb::Format(static_cast<int64_t>(list.count() + 1), "0000"),
            metaName,
            pageText,
            modified ? vb::Format(*modified, "dd-mm-yyyy hh:mm:ss") : std::string(),
            vb::Mid(metaName, 53, 2),
            vb::Mid(metaName, 56, 2),
            fields[28],
            fields[29],
            basin,
            fields[9],
            modified ? vb::Format(*modified, "yyyymmddhhmmss") : std::string(),
            print::pagineORDINA(basin, pageText),
        };
        row.tag = tag;
        row.toolTip = std::to_string(n);
        list.add(std::move(row));
        // 4.6
        if (takenOver && productionDb_)
            productionDb_->dbLogADD(session.get(), fields, pages, vb::Mid(metaName, 53, 2),
                                    vb::Mid(metaName, 56, 2), backoffice::kTablePostaBackup);
    }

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
