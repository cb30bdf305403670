#include "jobs/hand_off.h"

#include "backoffice/inserter_job.h"
#include "jobs/catalogue.h"
#include "jobs/job_products.h"
#include "platform/file_layer.h"
#include "print/handoff.h"
#include "shell/services.h"
#include "shell/settings.h"

namespace vorn::jobs {

StepResult HandOff::send(JobLedger& ledger) {
    const JobJournal& j = ledger.record();
    platform::FileLayer& files = svc_.files();
    const std::string& hot = settings_.general.jobPATH;
    const auto folderOf = [&](const std::string& name) {
        return hot + name.substr(0, name.empty() ? 0 : name.size() - 1);
    };
    const auto sent = [&] { return op_.journalLine(ledger, ledger.sent()); };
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

    // Each stage of the copy into the hot folder goes into the ledger; a stage whose line cannot
    // be written stops the hand-off there.
    StepResult stageLine = StepResult::done();
    const auto stage = [&](StepResult line) {
        const bool written = line.ok();
        if (!written)
            stageLine = std::move(line);
        return written;
    };
    print::HandOffArgs a{j.jobFolder + "\\",
                         jpAziendaESTESA(j.client.empty() ? j.jobCode : j.client),
                         jpTariffaESTESA(j.tariff, j.reference), j.numCOMMESSA, true};
    a.announce = !j.warned;
    a.copying = [&](const std::string& name) { return stage(ledger.copying(name)); };
    a.copied = [&](const std::string& name) { return stage(ledger.copied(name)); };
    if (products_.sendFOLDER_ToTrelPRINT(a))
        return sent();
    if (!stageLine.ok())
        return op_.journalLine(ledger, std::move(stageLine));
    svc_.logWRITE(kWarn, kStars, "extractCSV: " + j.jobName + " non inviata!");
    if (j.warned)
        return StepResult::failed(kResultNotSent);
    // The operator hears of it once; the hand-off is tried again at every run and start-up.
    if (!j.testMode)
        op_.box("La commessa " + j.jobName + " non è stata\r\ninviata alla produzione " +
                    "(TrelPRINT).\r\n\r\nL'invio sarà ripetuto alla prossima elaborazione.",
                "Invio commessa", platform::Icon::Critical);
    op_.mailSEND_WARNING("[JOB MAKER] COMMESSA NON INVIATA",
                         "Vorn® SERVER ZIRA\r\n\r\nIl lavoro " + j.jobName +
                             " non è stato inviato alla produzione (" + hot +
                             ").\r\nL'invio sarà ripetuto alla prossima elaborazione e "
                             "all'avvio del server.");
    if (StepResult line = ledger.warned(); !line.ok())
        return op_.journalLine(ledger, std::move(line));
    return StepResult::failed(kResultNotSent);
}

// A step journalled before and after it: done at most once whatever stops the job. A step begun
// and not confirmed is settled by `unconfirmed` against what it left.
StepResult HandOff::stepOnce(JobLedger& ledger, OnceStep step,
                             const std::function<StepResult()>& make,
                             const std::function<StepResult()>& unconfirmed) {
    const JobJournal& j = ledger.record();
    const bool inserter = step == OnceStep::InserterFile;
    const bool begun = inserter ? j.inserterBegun : j.registrationBegun;
    const bool done = inserter ? j.inserterDone : j.registrationDone;
    const auto line = [&](bool isDone) {
        return inserter ? ledger.inserterFile(isDone) : ledger.registration(isDone);
    };
    if (done)
        return StepResult::done();
    if (begun) {
        if (StepResult settled = unconfirmed(); !settled.ok())
            return op_.journalLine(ledger, std::move(settled));
    } else {
        if (StepResult before = line(false); !before.ok())
            return op_.journalLine(ledger, std::move(before));
        if (StepResult made = make(); !made.ok())
            return op_.journalLine(ledger, std::move(made));
    }
    return op_.journalLine(ledger, line(true));
}

StepResult HandOff::inserterFile(JobLedger& ledger) {
    // The inserter job as its documents were built: its name and each one's inserter figure.
    backoffice::InserterJob job{ledger.record().inserterJob, {}};
    for (const JournalDocument& d : ledger.record().documents)
        job.sheets.push_back(backoffice::sheetFigure(d.inserter));
    // The inserter takes its files away, so the journal decides, never the share: a copy (the
    // share's, the production logs') begun whose "whole" line is missing never took its name
    // and is written again; one whose line is there takes its name if it has not yet, and is
    // never written a second time.
    const auto drop = [&](bool share, bool log) {
        StepResult journalled = StepResult::done();
        const auto whole = [&](StepResult line) {
            journalled = std::move(line);
            return journalled.ok();
        };
        backoffice::JafDrop d{share, log, {}, {}};
        d.shareWhole = [&](const std::string& path) {
            return journalled.ok() && whole(ledger.inserterWhole(path));
        };
        d.logWhole = [&](const std::string& path) {
            return journalled.ok() && whole(ledger.inserterLog(path));
        };
        products_.i40ExpQUAD(job, d);
        return journalled;
    };
    const auto make = [&] { return drop(true, true); };
    const auto unconfirmed = [&] {
        const JobJournal& j = ledger.record();
        const std::string whole = j.inserterWhole, log = j.inserterLog;
        for (const std::string* copy : {&whole, &log})
            if (!copy->empty())
                products_.i40FinishQUAD(*copy);
        return whole.empty() || log.empty() ? drop(whole.empty(), log.empty()) : StepResult::done();
    };
    return stepOnce(ledger, OnceStep::InserterFile, make, unconfirmed);
}

StepResult HandOff::registration(JobLedger& ledger, int64_t pages) {
    const JobJournal& j = ledger.record();
    PrintRecord print = j.print;
    print.quantita = std::to_string(pages);
    // The orders interface cannot tell whether a registration arrived: one begun and not
    // confirmed is not sent a second time, the operator checks it. The notice is itself a step
    // of the ledger: begun before it is given, given after, and one begun is never given again.
    const auto unconfirmed = [&] {
        if (j.checkBegun)
            return j.checkGiven ? StepResult::done() : ledger.checkNotice(true);
        if (StepResult begun = ledger.checkNotice(false); !begun.ok())
            return begun;
        svc_.logWRITE(kWarn, kStars,
                      "extractCSV: registrazione della stampa del lavoro " + j.jobName +
                          " interrotta: non ripetuta, da verificare (commessa " + j.numCOMMESSA +
                          ")");
        op_.mailSEND_WARNING("[JOB MAKER] REGISTRAZIONE STAMPA DA VERIFICARE",
                             "Vorn® SERVER ZIRA\r\n\r\nLa registrazione della stampa del "
                             "lavoro " +
                                 j.jobName + " (commessa " + j.numCOMMESSA + ", " + print.quantita +
                                 " facciate) è stata interrotta.\r\nNon è stata ripetuta per "
                                 "non registrarla due volte: verificarla nel gestionale.");
        return ledger.checkNotice(true);
    };
    return stepOnce(
        ledger, OnceStep::Registration,
        [&] {
            products_.jsonSTAMPA(j.order, print);
            return StepResult::done();
        },
        unconfirmed);
}

} // namespace vorn::jobs
