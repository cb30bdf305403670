// The tracking runs: the steps of the transfers, parsers and matching chained behind a
// question (menu runs) or unattended (the scheduler's nightly run), with automatic mode paused.
#include "backoffice/tracking.h"

#include "platform/vb_text.h"
#include "shell/automode.h"

namespace vorn::backoffice {

namespace {

constexpr const char* kCrLf = "\r\n";

// The steps of the runs: the tag of their START/END lines in the daily log (the folders and
// the backup have none) and the text of panel 1 while a menu run works on them.
struct StepText {
    // Padded on the left to 19 characters, the width of the blanks in run's END line, so that the
    // log columns line up. Empty means no START and END lines.
    const char* tag;
    // Empty leaves panel 1 as the step before set it.
    const char* panel;
};
// run indexes this table with the numeric value of Step, so a new or moved step needs its row at
// the same position.
const StepText kSteps[] = {
    {"", ""},
    {"", ""},
    {"         Load2DCOMM", "IMPORTO [2DCOMM da IT]"},
    {"     sftpRACCMARKET", "DOWNLOAD [Raccomandata Market]"},
    {"    parseRACCMARKET", "PARSE [Raccomandata Market]"},
    {"      sftpPOSTATIME", "DOWNLOAD [Posta Time]"},
    {"     parsePOSTATIME", "PARSE [Posta Time]"},
    {"      verRACCMARKET", "VERIFICO [Raccomandata Market]"},
    {"       verPOSTATIME", "VERIFICO [Posta Time]"},
};

} // namespace

// Only the two downloads report a result of their own; the other steps return the default
// TransferResult.
TransferResult Tracking::runStep(Step step) {
    TransferResult r;
    switch (step) {
    case Step::Folders:
        svc_.files().createFolder(config_.pathTRACKING + "temp");
        svc_.files().createFolder(config_.pathTRACKING + "log");
        break;
    case Step::Backup:
        trackBAKSFTP();
        break;
    case Step::Load2DCOMM:
        trkLoad2DCOMM();
        break;
    case Step::RmDownload:
        r = trkSftpRACCMARKET();
        // The prefix tells which transfer failed once trackUPDATEALL has joined the failures into
        // one text.
        if (!r.ok)
            r.step = "sftpRACCMARKET: " + r.step;
        break;
    case Step::RmParse:
        trkParseRACCMARKET();
        break;
    case Step::PtDownload:
        r = trkSftpPOSTATIME(2);
        if (!r.ok)
            r.step = "sftpPOSTATIME: " + r.step;
        break;
    case Step::PtParse:
        trkParsePOSTATIME();
        break;
    case Step::RmMatch:
        trkVerRACCMARKET();
        break;
    case Step::PtMatch:
        trkVerPOSTATIME();
        break;
    }
    return r;
}

bool Tracking::ask(const std::string& text, bool yesNo, const std::string& title) {
    const platform::Answer a =
        svc_.dialogs().msgBox(text, yesNo ? platform::Buttons::YesNo : platform::Buttons::OKCancel,
                              platform::Icon::Question, title);
    // Only the confirming button counts as consent; any other answer makes the caller return
    // before it starts a run.
    return a == (yesNo ? platform::Answer::Yes : platform::Answer::OK);
}

// Runs the steps in the given order and collects the failed ones. A failure does not end the run:
// after a failed download the parser and the matching still work on what is there.
std::vector<TransferResult> Tracking::run(const char* runTag, std::initializer_list<Step> steps,
                                          bool menuRun) {
    platform::Dialogs& ui = svc_.dialogs();
    // Read before setAUTO switches the mode off, because the end of the run restores this value: a
    // mode that was already off stays off.
    const bool wasAuto = host_.timAUTOEnabled();
    svc_.logWRITE(runTag, " timAUTO: ", vb::CStr(wasAuto));
    switches_.setAUTO(false, true, shell::kLongOperationCaption);
    // Optional because only a menu run shows the busy cursor; the unattended run leaves it empty.
    std::optional<platform::BusyCursor> busy;
    if (menuRun)
        busy.emplace(ui);
    std::vector<TransferResult> failures;
    // One time for all the transfers of the run.
    runEnd_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.runTimeoutMs);
    for (const Step step : steps) {
        const StepText& s = kSteps[static_cast<int>(step)];
        if (menuRun && *s.panel)
            ui.setStatusText(1, s.panel);
        if (*s.tag)
            svc_.logWRITE(s.tag, " ", "START");
        TransferResult r = runStep(step);
        if (*s.tag)
            svc_.logWRITE(std::string(19, ' '), " ", "END **************");
        if (!r.ok)
            failures.push_back(std::move(r));
    }
    // Cleared with the run, so that its deadline does not carry over to a later transfer.
    runEnd_.reset();
    busy.reset();
    switches_.setAUTO(wasAuto, true, shell::kLongOperationCaption);
    return failures;
}

void Tracking::trackFULLUPDATE() {
    if (!ask(std::string("Vuoi eseguire tutti i controlli?") + kCrLf +
                 "Sarà necessario qualche minuto...",
             true, "TRACCIATURA SFTP PT"))
        return;
    // The order carries the data: Load2DCOMM writes the posted receipts that PtMatch reads, each
    // download precedes its parser, and each parser writes the file that its matching reads.
    run("trackFULLUPDATE    ",
        {Step::Folders, Step::Backup, Step::Load2DCOMM, Step::RmDownload, Step::RmParse,
         Step::PtDownload, Step::PtParse, Step::RmMatch, Step::PtMatch},
        true);
    svc_.dialogs().setStatusText(1, "FINE CONTROLLI TRACCIATURA");
}

std::string Tracking::trackUPDATEALL() {
    // Here the registered mail is matched before the timed-mail transfer starts, unlike in
    // trackFULLUPDATE. No question is asked, and neither panel text nor busy cursor is set by run.
    const std::vector<TransferResult> failures =
        run("trackUPDATEALL     ",
            {Step::Folders, Step::Backup, Step::Load2DCOMM, Step::RmDownload, Step::RmParse,
             Step::RmMatch, Step::PtDownload, Step::PtParse, Step::PtMatch},
            false);
    // Stays empty when nothing failed, otherwise holds one line per failure: step A with error B
    // reads "A (B)", and without an error just "A".
    std::string text;
    for (const TransferResult& f : failures) {
        if (!text.empty())
            text += kCrLf;
        text += f.step + (f.error.empty() ? "" : " (" + f.error + ")");
    }
    return text;
}

void Tracking::trackRACCMARKET() {
    if (!ask(std::string("Vuoi scaricare e verificare i dati") + kCrLf +
                 "delle RACCOMANDATE MARKET?",
             false, "TRACCIATURA"))
        return;
    // Ends with the parsed file; the receipts and the database change only when RmMatch runs, as
    // in trackAGGIORNAESITI.
    run("trackRACCMARKET    ", {Step::Folders, Step::RmDownload, Step::RmParse}, true);
    svc_.dialogs().setStatusText(1, "FINE VERIFICHE RACCOMANDATA MARKET");
}

void Tracking::trackPOSTATIME() {
    if (!ask(std::string("Vuoi scaricare e verificare") + kCrLf + "i dati di POSTA TIME?", false,
             "TRACCIATURA"))
        return;
    // Stops after the parser too, so the new outcomes wait in the parsed file for PtMatch.
    run("trackPOSTATIME     ", {Step::Folders, Step::PtDownload, Step::PtParse}, true);
    svc_.dialogs().setStatusText(1, "FINE VERIFICHE POSTA TIME");
}

void Tracking::trackAGGIORNAESITI() {
    if (!ask("Vuoi aggiornare gli esiti?", false, "TRACCIATURA"))
        return;
    // Transfers nothing: both matchings use the parsed files left by earlier runs, and one whose
    // file is missing or empty does nothing.
    run("trackAGGIORNAESITI ", {Step::RmMatch, Step::PtMatch}, true);
    svc_.dialogs().setStatusText(1, "FINE VERIFICHE TRACCIATURA");
}

void Tracking::track2DCOMMUPDATE() {
    if (!ask("Vuoi aggiornare i 2DCOMM?", false, "TRACCIATURA"))
        return;
    // New codes reach only the posted receipts here; their outcomes follow with a later PtMatch.
    run("track2DCOMMUPDATE  ", {Step::Load2DCOMM}, true);
    svc_.dialogs().setStatusText(1, "FINE LETTURA NUOVI 2DCOMM");
}

void Tracking::trackBROWSEPARSED() {
    svc_.dialogs().processEvents();
    const auto folder = svc_.files().native(config_.pathTRACKING);
    // Without a native form of the path there is no folder to hand to the tool.
    if (!folder)
        return;
    platform::ProcessRequest r;
    r.argv = shell::toolArgv(config_.cmdAPRI, {{"file", folder->string()}});
    // An empty argument list means there is no command to start. The tool runs detached, so the
    // program does not wait for it to close.
    if (!r.argv.empty())
        svc_.processRunner().startDetached(r);
}

} // namespace vorn::backoffice
