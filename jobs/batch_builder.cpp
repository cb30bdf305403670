#include "jobs/batch_builder.h"

#include "backoffice/production_db.h"
#include "jobs/document_moves.h"
#include "jobs/job_host.h"
#include "jobs/job_journal.h"
#include "jobs/job_operator.h"
#include "jobs/job_products.h"
#include "jobs/takeover.h"
#include "platform/file_layer.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "records/receipt.h"
#include "shell/main_window_state.h"
#include "shell/services.h"
#include "shell/settings.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace vorn::jobs {

namespace {

// The record line of a waiting document as the last scan left its metadata file: the record
// the scan read or, for a document the scan took over, that record extended as the take-over
// wrote it (the listed fields 28 and 29 are then the take-over's). nullopt when the record
// cannot tell which of the two the file holds.
std::optional<std::string> carriedRecord(const WaitingDocument& listed) {
    const records::MetadataRecord record(listed.recordLine);
    if (record.clsid() == listed.recordClsid && record.trackCode() == listed.trackCode)
        return record.count() == meta::kFields ? std::optional<std::string>(listed.recordLine)
                                               : std::nullopt;
    if (record.count() < meta::kClsid)
        return std::nullopt;
    return takenOverRecord(record.fields(), listed.recordClsid, listed.trackCode);
}

// A document's record line (line 2 of its metadata file): the one the intake scan read, when
// the file is still there; read from the file when the scan's record cannot tell what the file
// holds. nullopt when the file is gone.
std::optional<std::string> metadataRecord(shell::Services& svc, const WaitingDocument& listed,
                                          const std::string& meta, size_t limit) {
    if (std::optional<std::string> line = carriedRecord(listed))
        return svc.fileEXISTS(meta) == "True" ? line : std::nullopt;
    // Read as the intake reads it: guarded (a link or a FIFO is not read) and within its limit.
    const records::MetadataFile file = records::MetadataFile::read(svc.files(), meta, limit);
    if (!file.ok())
        return std::nullopt;
    return file.recordLine();
}

} // namespace

void BatchBuilder::split(BuildingJob& job) {
    platform::WindowState& w = svc_.window();
    job.b008.name = "008";
    job.b008.list = &w.lvw008;
    job.b008.listing = &w.lvwREP8;
    job.b008.cards = &w.lvwCAR8;
    job.b009.name = "009";
    job.b009.list = &w.lvw009;
    job.b009.listing = &w.lvwREP9;
    job.b009.cards = &w.lvwCAR9;
    for (BuildingBatch* b : {&job.b008, &job.b009}) {
        b->folder = batchFolder(job.jobFolder(), b->name);
        const JobSettled& settled = job.settled();
        b->list->setTag(settled.customer);
        b->listing->setTag(settled.customer);
        b->cards->setTag(settled.customer);
        const std::string& code = b == &job.b008 ? settled.omo008 : settled.omo009;
        b->list->setToolTip(code);
        b->listing->setToolTip(code);
        b->cards->setToolTip(code);
    }
    // The job's documents into the batch lists, by their pages, in the order of the job's list.
    shell::WaitingStore& store = svc_.waiting();
    for (platform::ListTable* t : {&w.lvw008, &w.lvw009}) {
        shell::clearList(store, *t);
        store.list(t->name()).columns = docrow::kColumns - 1;
    }
    for (const shell::ListedDocument& e : store.list(job.list().name()).entries) {
        const bool isSmall = std::string_view(batchOf(store.document(e).pages)) == "008";
        shell::addToList(store, isSmall ? w.lvw008 : w.lvw009, e);
    }
}

StepResult BatchBuilder::check(BuildingJob& job) {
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
    shell::WaitingStore& store = svc_.waiting();
    const size_t metaLimit = records::metadataLimit(settings_.general.metaMAXKB);
    for (BuildingBatch* b : {&job.b008, &job.b009}) {
        // Documents follow zone and basin.
        shell::sortList(store, *b->list, docrow::kCapBac);
        for (const shell::ListedDocument& e : store.list(b->list->name()).entries) {
            const WaitingDocument& listed = store.document(e);
            // The names as the metadata file's name gives them.
            BuildingDocument d;
            static_cast<WaitingDocument&>(d) =
                waitingDocument(listed.metaName, e.key, listed.pages);
            if (taken.count(vb::UCase(d.metaName))) {
                ++theirs;
                continue;
            }
            if (auto it = receipts.find(vb::UCase(d.clsid)); it != receipts.end())
                d.receipts = it->second;
            std::optional<std::string> line =
                hasOwnIntakeFile(svc_.files(), pathFTP, d.metaName)
                    ? metadataRecord(svc_, listed, pathFTP + d.metaName, metaLimit)
                    : std::nullopt;
            const DocumentRecord record = line ? DocumentRecord(*line) : DocumentRecord{};
            // The warning's text is fixed; the document's name follows on a line of its own.
            if (record.count() < meta::kFields) {
                svc_.logWRITE(kWarn, kStars, "extractCSV: manca il file txt (?)");
                svc_.logWRITE("    ", "file: ", d.metaName);
                continue;
            }
            if (!hasOwnIntakeFile(svc_.files(), pathFTP, d.pdfName)) {
                svc_.logWRITE(kWarn, kStars, "extractCSV: manca il file pdf");
                svc_.logWRITE("    ", "file: ", d.pdfName);
                continue;
            }
            if (record.cover()) {
                // Each logo code is looked for once in the job, not once per document.
                const std::string logo = record.logoCode();
                if (logosChecked.insert(logo).second) {
                    const std::string path = coverLogo(logo);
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
    if (total == 0 && theirs > 0)
        return StepResult::failed(kResultBackupFailed);
    if (!missingLogos.empty()) {
        const std::string logo = *missingLogos.begin();
        svc_.logWRITE(kWarn, kStars, "extractCSV: manca il logo [" + logo + "] " + job.jobName());
        op_.box("[" + logo + "] Manca il logo della società!", "extractCSV",
                platform::Icon::Critical);
        op_.mailSEND_WARNING("ERRORE LOGO AZIENDA", "Vorn® SERVER ZIRA\r\n\r\n[" + logo +
                                                        "] Manca il logo della società!\r\n"
                                                        "Il lavoro " +
                                                        job.jobName() + " non è stato creato.");
        return StepResult::failed(kResultLogoMissing);
    }
    if (total > 0 && svc_.folderEXISTS(settings_.general.jobPATH) != "True") {
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: cartella di produzione non raggiungibile (" +
                          settings_.general.jobPATH + ")");
        op_.box("La cartella di produzione non è raggiungibile:\r\n" + settings_.general.jobPATH,
                "extractCSV", platform::Icon::Exclamation);
        return StepResult::failed(kResultNoHotFolder);
    }
    return StepResult::done();
}

StepResult BatchBuilder::build(BuildingJob& job, BuildingBatch& b, const std::string& approval) {
    b.boxes = BoxCount{};
    StepResult built = StepResult::done();
    if (!b.docs.empty()) {
        // The job made the batch folder: its names are listed once, and the print files added
        // as they are written.
        b.names.open(svc_.files(), b.folder);
        win_.hBAR.setBarMin(0);
        win_.hBAR.setBarMax(static_cast<int32_t>(b.docs.size()));
        for (size_t i = 0; i < b.docs.size() && built.ok(); ++i)
            built = buildDocument(job, b, i, approval);
        win_.hBAR.setBarValue(0);
    }
    b.csv.reset();
    return built;
}

// Where a document goes in its job: the inserter figure and the box, with the counters as they
// were before it so that a document that cannot be finished gives its place back.
struct BatchBuilder::Placement {
    int sheetBefore = 0;
    BoxCount boxesBefore;
    std::string boxText;
    std::string printName, printFile; // the print file's name, and its path text
};

StepResult BatchBuilder::buildDocument(BuildingJob& job, BuildingBatch& b, size_t index,
                                       const std::string& approval) {
    BuildingDocument& d = b.docs[index];
    const size_t i = index + 1;
    win_.hBAR.setBarValue(static_cast<int32_t>(i));
    svc_.logWRITE("    srcPDF:", "[" + d.pdfName + "]",
                  "extractCSV: For M = 1 To lvwS.ListItems.Count");
    op_.progress("creo il CSV della busta in lavorazione");

    const std::string source = settings_.general.pathFTP + d.pdfName;
    // The PDF may have left the intake folder since the batches were made: the document waits.
    if (!hasOwnIntakeFile(svc_.files(), settings_.general.pathFTP, d.pdfName)) {
        svc_.logWRITE(kWarn, kStars, "extractCSV: manca il file pdf");
        return StepResult::done();
    }
    d.record = DocumentRecord(d.recordLine);
    d.recordLine = {};
    const int total = countPages(d, source);
    op_.progress("imposto le variabili locali");

    Placement place = placeDocument(job, b, d);
    place.printName = printName(i, d.pdfName);
    place.printFile = b.folder + place.printName;
    if (!writePrintFile(job, b, d, place, source, approval))
        return StepResult::done();
    // The row comes before anything leaves the intake folder: nothing is moved without it.
    op_.progress("aggiungo al db delle buste spedite");
    if (db_ && job.db() &&
        !db_->dbLogADD(job.db(), d.record.fields(), total, d.record.tariff(),
                       d.record.companyCode(), backoffice::kTablePosta)) {
        undoDocument(job, b, place);
        return op_.dbFault(job.jobName(),
                           "database di produzione non scrivibile (" + d.pdfName + ")",
                           "Impossibile scrivere nel database di produzione.");
    }
    // A cover-sheet document's receipts are deleted as soon as its PDF is in the backup folder,
    // a moment later: its ".002" is written only if the PDF stays in the intake folder.
    op_.progress("creo il file 002 (consegna alle poste)");
    const std::string receiptName = d.record.cover() ? receiptNameOf(d) : writeReceipt(d);

    // The document's point of no return: from this line of the journal on, the job finishes it.
    JobLedger& ledger = job.ledger();
    if (StepResult line = ledger.document(
            journalEntry(job, b, d, DocumentPlace{i, total, d.pdfName, place.boxText}, approval));
        !line.ok()) {
        svc_.files().removeFile(settings_.general.pathFTP + receiptName);
        undoDocument(job, b, place);
        if (db_ && job.db())
            db_->dbLogDEL(job.db(), d.record.clsid(), backoffice::kTablePosta);
        return op_.journalLine(ledger, std::move(line));
    }
    return finishDocument(job, b, d, ledger.record().documents.back(), receiptName);
}

int BatchBuilder::countPages(const BuildingDocument& d, const std::string& source) {
    // Page total, with the duplex padding of the source. The source is not counted again: the
    // count is the intake scan's, made on the file as it stands (the scan counts a file again
    // whenever its size or time has changed), which also chose the document's batch.
    bool pad = false;
    int total = pageTotal(d.pages, d.record.cover(), d.record.duplex(), &pad);
    // A blank page that could not be added (the source is kept as it was) is not counted.
    if (pad && !products_.pdf_addBLANK(source))
        --total;
    return total;
}

BatchBuilder::Placement BatchBuilder::placeDocument(BuildingJob& job, BuildingBatch& b,
                                                    const BuildingDocument& d) {
    platform::WindowState& w = svc_.window();
    op_.progress("assemblo il pdf");
    op_.progress("aggiungo il numero di pagina alla lista per il file JAF");
    Placement place;
    place.sheetBefore = job.sheet();
    job.placeSheet();
    place.boxesBefore = b.boxes;
    place.boxText = b.boxes.next(d.basinKey, boxSize(settings_.general.bustePerSCATOLA));
    // The window's views of the inserter job and of the boxes.
    w.lstI40.add(std::to_string(job.inserterJob().sheets.back()));
    w.lstBUSTA.add(place.boxText);
    return place;
}

// Until its point of no return a document can be taken back whole: its print file goes and the
// job's counters are as they were before it.
void BatchBuilder::undoDocument(BuildingJob& job, BuildingBatch& b, const Placement& place) {
    platform::WindowState& w = svc_.window();
    svc_.files().removeFile(place.printFile);
    job.takeBackSheet(place.sheetBefore);
    w.lstI40.remove(w.lstI40.count() - 1);
    w.lstBUSTA.remove(w.lstBUSTA.count() - 1);
    b.boxes = place.boxesBefore;
}

bool BatchBuilder::writePrintFile(BuildingJob& job, BuildingBatch& b, const BuildingDocument& d,
                                  const Placement& place, const std::string& source,
                                  const std::string& approval) {
    op_.progress("creo il PDF con il frontespizio");
    print::CoverArgs cover;
    cover.record = d.record;
    cover.source = source;
    cover.destination = place.printFile;
    cover.destinationNative = b.names.target(place.printName);
    cover.boxText = place.boxText;
    cover.referenceTariff = job.request().reference;
    cover.approval = approval;
    cover.inserterJob = job.inserterJob().name;
    cover.sheet = job.sheet();
    // The writer tells the pages it wrote the file with: the file it has just flushed is not
    // read back for them.
    if (products_.pdfSTAMPA_FP(cover) > 0) {
        b.names.add(place.printName);
        return true;
    }
    // Nothing of the document is handed on: it stays waiting for the next run.
    svc_.logWRITE(kWarn, kStars, "extractCSV: file di stampa non creato " + cover.destination);
    undoDocument(job, b, place);
    return false;
}
// The logo file a cover page of a logo code draws ("" for a code that names none: two capital
// letters or digits). Before the job the colour of each document is not known, so either logo
// of the company will do: the colour one when it is there or the black and white one is not
// (the cover routine itself refuses a document whose own logo is missing).
std::string BatchBuilder::coverLogo(const std::string& code) {
    if (code.size() != 2 ||
        code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") != std::string::npos)
        return "";
    const std::string colour = products_.logoPATH(code, true);
    const std::string plain = products_.logoPATH(code, false);
    return svc_.files().isFile(colour) || !svc_.files().isFile(plain) ? colour : plain;
}

// The name of a document's ".002": the name it has in the intake folder in whatever letter case
// (the job's listing of the receipts knows it), so the folder is not searched at every document.
std::string BatchBuilder::receiptNameOf(const BuildingDocument& d) {
    std::string receiptName = d.clsid + records::kPostedEnding;
    for (const std::string& n : d.receipts)
        if (vb::equalsNoCase(n, receiptName))
            receiptName = n;
    return receiptName;
}

// The receipt for the sender's program, now that the print file exists; the name it was
// written under.
std::string BatchBuilder::writeReceipt(const BuildingDocument& d) {
    const std::string& pathFTP = settings_.general.pathFTP;
    const std::string receiptName = receiptNameOf(d);
    // The intake folder is the customers': a link or a FIFO planted at the receipt's name is
    // refused, never followed or waited on.
    const platform::Refusal why = records::Receipt::posted(win_.dtpJOB, d.record.trackCode())
                                      .write(svc_.files(), pathFTP + receiptName);
    if (why != platform::Refusal::None)
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: impossibile scrivere " + d.clsid + records::kPostedEnding +
                          (platform::isPlanted(why)
                               ? std::string(" (") + platform::refusalText(why) + ")"
                               : std::string()));
    return receiptName;
}

// What the journal keeps of a built document: enough for the job's closing steps to make its
// postcard, listing, GU and CSV rows again.
JournalDocument BatchBuilder::journalEntry(const BuildingJob& job, const BuildingBatch& b,
                                           const BuildingDocument& d, const DocumentPlace& place,
                                           const std::string& approval) {
    const shell::Settings& s = settings_;
    const JobSettled& settled = job.settled();
    // The job's postcard constants: the first rule that holds for it, none when none does.
    const CardConstants card = cardConstantsFor(settled.request.tariff, settled.request.reference,
                                                settled.params.jobCode, settled.accounts, s.print)
                                   .value_or(CardConstants{});
    const RowContext context{
        records::batchFolderRelative(settled.folder.tariffFolder, job.jobName(), b.name),
        settled.params.letter,
        card,
        approval,
        s.print.etiCMP,
        win_.dtpJOB};
    const DocumentRows rows = documentRows(d.record, place, context);

    JournalDocument done;
    done.batch = b.name;
    done.position = place.position;
    done.pdfName = d.pdfName;
    done.metaName = d.metaName;
    done.clsid = d.clsid;
    done.cover = d.record.cover();
    done.pageTotal = place.pageTotal;
    done.guLine = rows.guLine;
    done.csvLine = records::csvLine(rows.csv);
    done.inserter = std::to_string(job.inserterJob().sheets.back());
    done.card = rows.card;
    done.listing = rows.listing;
    return done;
}

// Past its point of no return: the sources leave the intake folder, the CSV rows are added, the
// metadata goes to the backup job folder. The postcard and listing rows stay in the ledger, from
// which the closing steps fill their tables.
StepResult BatchBuilder::finishDocument(BuildingJob& job, BuildingBatch& b, BuildingDocument& d,
                                        const JournalDocument& done,
                                        const std::string& receiptName) {

    // Source files: nothing moves when the backup folder holds a file of the PDF's name.
    // A cover-sheet document's .002 was not written: its name is not looked for, since a name
    // that is not there is searched for in every letter case through the whole intake folder.
    std::vector<std::string> receipts = std::move(d.receipts);
    if (!done.cover && std::none_of(receipts.begin(), receipts.end(), [&](const std::string& n) {
            return vb::equalsNoCase(n, receiptName);
        }))
        receipts.push_back(receiptName);
    const bool pdfMoved =
        moves_.releaseSources(job.backupJob(), done, &receipts, &job.backupNames());
    if (!pdfMoved && done.cover)
        writeReceipt(d);

    op_.progress("creo la lista dei dati per le cartoline");
    op_.progress("creo il la lista dei dati per il tabulato Excel");

    // The CSV rows (field 6 already names the print file).
    if (!b.csv)
        b.csv.emplace(svc_.files(),
                      records::batchCsvPath(b.folder, job.jobName(), job.params().jobCode),
                      job.request().newFile);
    if (!b.csv->addLine(done.csvLine, done.position == 1) || !job.general().addLine(done.csvLine)) {
        svc_.logWRITE(kWarn, kStars, "extractCSV: riga CSV non scritta " + d.pdfName);
        job.ledger().csvRowsUnknown();
    }
    job.sheetsAfter(done.pageTotal);

    // The metadata file to the backup job folder.
    op_.progress("faccio il backup del documento elaborato");
    const bool metaMoved =
        moves_.releaseMetadata(job.backupJob(), d.metaName, &job.backupNames(), true);
    // The document's own record is not read again.
    d.record = DocumentRecord{};
    // The documents built stay the job's: a resume moves what is left once the folder takes it.
    if (!metaMoved || (!pdfMoved && done.cover))
        return op_.backupFault(job.jobName(), job.backupJob());
    return StepResult::done();
}

} // namespace vorn::jobs
