#include "jobs/document_moves.h"

#include "backoffice/production_db.h"
#include "jobs/job_files.h"
#include "jobs/job_operator.h"
#include "platform/file_layer.h"
#include "platform/path_layer.h"
#include "platform/vb_text.h"
#include "records/receipt.h"
#include "shell/services.h"
#include "shell/settings.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace vorn::jobs {

namespace fs = std::filesystem;

std::optional<fs::path> ownIntakeFile(const platform::FileLayer& files, const std::string& folder,
                                      const std::string& name) {
    std::optional<fs::path> native = files.native(folder + name);
    if (native && native->filename() != platform::PathLayer::toNative(name))
        return std::nullopt;
    return native;
}

bool hasOwnIntakeFile(const platform::FileLayer& files, const std::string& folder,
                      const std::string& name) {
    const std::optional<fs::path> native = ownIntakeFile(files, folder, name);
    return native && platform::FileLayer::isFileNative(*native);
}

// The PDF out of the intake folder (with a cover sheet to the backup job folder, and then its
// receipts deleted by their literal names; without one deleted). A job taken up after a stop
// finds some of it done already and does the rest; a copy in the backup folder of another size
// than the PDF is a move cut short and is made again. `receipts` are the document's receipts in
// the intake folder when the job knows them (it listed them), else they are looked for.
bool DocumentMoves::releaseSources(const std::string& backupJob, const JournalDocument& d,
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
    const std::optional<fs::path> sourceNative = ownIntakeFile(files, pathFTP, d.pdfName);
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
        if (receipt.starts_with(d.clsid) && files.exists(pathFTP + receipt))
            files.removeFile(pathFTP + receipt);
    return true;
}

// The metadata file to the backup job folder; answers whether it is there. A file gone from the
// intake folder and found in the backup folder was moved already (a job taken up after a stop);
// one in neither is said in the log. `sayFailure` off keeps a move that fails again at every
// resume out of the log (the resume's stop says it once a run).
bool DocumentMoves::releaseMetadata(const std::string& backupJob, const std::string& metaName,
                                    FolderNames* backupNames, bool sayFailure) {
    const std::string meta = settings_.general.pathFTP + metaName;
    const std::string backupMeta = backupJob + "\\" + metaName;
    const std::optional<fs::path> target = backupNames && backupNames->isOpen()
                                               ? backupNames->target(metaName)
                                               : svc_.files().native(backupMeta);
    if (hasOwnIntakeFile(svc_.files(), settings_.general.pathFTP, metaName)) {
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

// The documents that had not reached their point of no return go back to waiting: their print
// files (and any scratch file of the engine) leave the batch folders and a .002 written for them
// is deleted, and so is a production-database row written for them; a PDF already in the backup
// job folder goes back to the intake folder.
void DocumentMoves::rollBack(const JobJournal& j) {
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
                // Back under its own name, beside a document named alike but for letter case.
                if (!hasOwnIntakeFile(files, pathFTP, pdfName) && files.isFile(backupPdf))
                    if (const std::optional<fs::path> intake = files.native(pathFTP))
                        files.moveFileToNative(backupPdf,
                                               *intake / platform::PathLayer::toNative(pdfName));
                if (hasOwnIntakeFile(files, pathFTP, pdfName))
                    for (const std::string& receipt :
                         files.fileNames(pathFTP, clsid + records::kPostedEnding))
                        if (receipt.starts_with(clsid))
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
void DocumentMoves::removeRows(const std::vector<std::string>& clsids) {
    if (clsids.empty() || !db_ || !db_->present())
        return;
    const std::unique_ptr<backoffice::ProductionDbSession> session = db_->open();
    for (const std::string& clsid : clsids)
        db_->dbLogDEL(session.get(), clsid, backoffice::kTablePosta);
}

} // namespace vorn::jobs
