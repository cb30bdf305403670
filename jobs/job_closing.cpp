#include "jobs/job_closing.h"

#include "jobs/catalogue.h"
#include "jobs/document_moves.h"
#include "jobs/gu_numbers.h"
#include "jobs/job_plan.h"
#include "jobs/job_products.h"
#include "platform/file_layer.h"
#include "platform/replacing_file.h"
#include "platform/vb_text.h"
#include "records/receipt.h"
#include "shell/main_window_state.h"
#include "shell/services.h"
#include "shell/settings.h"
#include "shell/temp_files.h"

#include <optional>

namespace vorn::jobs {

StepResult JobClosing::close(JobLedger& ledger) {
    const JobJournal& j = ledger.record();
    outputs_.restore(j);
    if (!j.closed) {
        if (StepResult written = outputs_.write(ledger); !written.ok())
            return written;
        if (StepResult line = op_.journalLine(ledger, ledger.closed()); !line.ok())
            return line;
    }

    op_.progress("invio a TrelPRINT");
    if (!j.sent)
        if (StepResult sent = handOff_.send(ledger); !sent.ok())
            return sent;
    op_.progress("invio alla QUODIENT IL FILE JAF");
    if (!j.testMode)
        if (StepResult inserter = handOff_.inserterFile(ledger); !inserter.ok())
            return inserter;
    op_.progress("elimino i files temporanei");
    shell::killTempFILES(svc_);

    op_.progress("imposto il numero di pagine della cosa di lavoro");
    int64_t pages = 0;
    for (const JournalDocument& d : j.documents)
        pages += d.pageTotal;
    op_.progress("aggiungo la stampa alla commessa mensile");
    return j.testMode ? StepResult::done() : handOff_.registration(ledger, pages);
}

bool JobClosing::remove(JobLedger& ledger) {
    if (ledger.end())
        return true;
    // Said once by this process: every later run that finds it again says nothing more.
    if (saidNotRemoved_.insert(ledger.path()).second)
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: giornale del lavoro " + ledger.record().jobName +
                          " non rimosso (" + ledger.path() + "): il lavoro è completato");
    return false;
}

void JobClosing::drop(const JobJournal& j, const std::string& journal) {
    returnGuNumbers(j);
    svc_.files().removeFolder(j.jobFolder, true);
    svc_.files().removeFolder(j.backupJob, false);
    svc_.files().removeFile(journal);
}

// The journal holds the job's GU numbers: their reservations are not needed any more.
void JobClosing::keepGuNumbers(const JobJournal& j) {
    if (j.testMode)
        return;
    gu_.guNumberKept(guTake(j.tariff, j.client, j.reference, "008"), vb::Mid(j.gu008, 2));
    gu_.guNumberKept(guTake(j.tariff, j.client, j.reference, "009"), vb::Mid(j.gu009, 2));
}

void JobClosing::returnGuNumbers(const JobJournal& j) {
    if (j.testMode)
        return;
    // The 008 number came from the SMART counter for the jobs of a SMART folder.
    const std::optional<JobFolder> folder = jobFolder(j.jobCode, j.tariff, j.client, j.reference);
    gu_.guNumberReturned(guTake(j.tariff, j.client, j.reference, "008"), folder && folder->smart,
                         vb::Mid(j.gu008, 2));
    gu_.guNumberReturned(guTake(j.tariff, j.client, j.reference, "009"), false,
                         vb::Mid(j.gu009, 2));
}

// --- jobs taken up after a stop --------------------------------------------------------------

bool JobClosing::resumeJob(const std::string& journal) {
    std::optional<JobLedger> ledger = JobLedger::takeUp(svc_.files(), journal);
    if (!ledger) {
        svc_.logWRITE(kWarn, kStars, "extractCSV: giornale del lavoro illeggibile " + journal);
        return true;
    }
    const JobJournal& j = ledger->record();
    // A stop right after the journal was written left the GU numbers' reservations open.
    keepGuNumbers(j);
    // A finished job whose journal could not be removed: removed now if it can be, quietly (one
    // that still cannot be is said once by this start-up).
    if (j.ended) {
        remove(*ledger);
        return false;
    }
    // What replacing writes of the job left cut short never became their file: gone before the
    // job goes on, so that no hand-off ever takes one.
    shell::removeCutShortWrites(svc_, j.jobFolder, {"*", true});
    shell::removeCutShortWrites(svc_, j.backupJob);
    const platform::DateTime jobDate = win_.dtpJOB;
    if (!j.closed) {
        moves_.rollBack(j);
        if (j.documents.empty()) {
            // No document had passed its point of no return: the job leaves nothing behind, and
            // its GU numbers go to the next job of its documents.
            drop(j, journal);
            svc_.logWRITE(kWarn, kStars,
                          "extractCSV: lavoro interrotto " + j.jobName +
                              " senza documenti lavorati: i documenti restano in attesa");
            return true;
        }
        bool moved = true;
        for (const JournalDocument& d : j.documents) {
            const bool pdfMoved = moves_.releaseSources(j.backupJob, d, nullptr, nullptr);
            moved = moves_.releaseMetadata(j.backupJob, d.metaName, nullptr, false) &&
                    (pdfMoved || !d.cover) && moved;
        }
        // The job closes only once every document of it is in the backup job folder.
        if (!moved) {
            (void)op_.backupFault(j.jobName, j.backupJob);
            svc_.logWRITE(kWarn, kStars,
                          "extractCSV: lavoro interrotto " + j.jobName +
                              " non completato: " + kResultBackupFailed);
            return true;
        }
    }
    const StepResult closed = close(*ledger);
    win_.dtpJOB = jobDate;
    win_.changed();
    if (!closed.ok()) {
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: lavoro interrotto " + j.jobName +
                          " non completato: " + closed.result());
        return true;
    }
    // The log line and the mail are a step of the ledger, begun before they are given and
    // confirmed after: begun and not confirmed, they are not given again. A journal that takes
    // no line gives them only once it is gone, so that no later start-up gives them again.
    const auto announce = [&] {
        const std::string n = std::to_string(j.documents.size());
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: lavoro interrotto " + j.jobName + " completato e inviato (" + n +
                          " documenti)");
        op_.mailSEND_WARNING("[JOB MAKER] LAVORO INTERROTTO COMPLETATO",
                             "Vorn® SERVER ZIRA\r\n\r\nIl lavoro " + j.jobName +
                                 " era rimasto incompleto: è stato completato e inviato alla "
                                 "produzione con " +
                                 n + " documenti.");
    };
    bool announceOnRemoval = false;
    // A confirmation the journal does not take leaves the notice begun: it is not given again.
    if (!j.announceBegun && !j.announced) {
        if (ledger->announced(false).ok()) {
            announce();
            (void)ledger->announced(true);
        } else {
            announceOnRemoval = true;
        }
    } else if (!j.announced) {
        (void)ledger->announced(true);
    }
    if (remove(*ledger) && announceOnRemoval)
        announce();
    return true;
}

size_t JobClosing::resumeJobs(bool startUp) {
    platform::FileLayer& files = svc_.files();
    const std::string journals = svc_.peRC() + kJournalFolder + "\\";
    shell::removeCutShortWrites(svc_, journals, {std::string("*") + kJournalExtension});
    size_t taken = 0;
    for (const std::string& journal : pendingJournals(files, svc_.peRC()))
        taken += resumeJob(journal) ? 1 : 0;
    if (startUp)
        removeLeftovers();
    return taken;
}

void JobClosing::removeLeftovers() {
    // The copies of the inserter file that an unfinished job records as whole under their
    // scratch name take their name at its resume: they stay.
    std::vector<std::string> recorded;
    for (const std::string& journal : pendingJournals(svc_.files(), svc_.peRC()))
        if (const std::optional<JobJournal> j = readJournal(svc_.files(), journal))
            for (const std::string* copy : {&j->inserterWhole, &j->inserterLog})
                if (const auto path = svc_.files().native(*copy); path && !copy->empty())
                    recorded.push_back(platform::ReplacingFile::scratchOf(*path).string());
    const shell::Industria40Settings& i40 = settings_.i40;
    // The program folder and its data folders ("____lavori", "____trk_DB", the code pools' ...).
    shell::removeCutShortWrites(svc_, svc_.peRC());
    shell::removeCutShortWrites(svc_, svc_.peRC(), {"*.ini"});
    for (const platform::FileInfo& f :
         svc_.files().list(svc_.peRC(), "____*", platform::FileLayer::Kind::Folders))
        for (const char* pattern : {"*", "*.dat"})
            shell::removeCutShortWrites(svc_, svc_.peRC() + f.name, {pattern});
    using records::ReceiptKind;
    for (const std::string& pattern : {records::receiptPattern(ReceiptKind::TakenOver),
                                       records::receiptPattern(ReceiptKind::Posted),
                                       records::receiptPattern(ReceiptKind::Outcome)})
        shell::removeCutShortWrites(svc_, settings_.general.pathFTP, {pattern, false, true});
    // The customers' own names: their files of the earlier versions' form are theirs.
    for (const char* pattern : {"*.txt", "*.pdf"})
        shell::removeCutShortWrites(svc_, settings_.general.pathFTP,
                                    {pattern, false, true, {}, false});
    // Not the hot folder: the server writes only folders there (a copy under "~" + its name,
    // which the job's resume removes), so a scratch-named file there is print production's.
    // The inserter files were always copied under ReplacingFile's name: a name of the earlier
    // versions' form there is the inserter's own.
    shell::removeCutShortWrites(svc_, i40.quadient, {"*.jaf", false, false, recorded, false});
    if (!i40.i40ROOT.empty())
        shell::removeCutShortWrites(svc_, i40.i40ROOT + i40.quaIDIR,
                                    {"*.jaf", false, false, recorded, false});
}

} // namespace vorn::jobs
