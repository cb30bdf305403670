/*
 * Carries what a running job has to say to the operator: progress texts, message boxes, log lines
 * and warning mails, along with the switching of the timers. The fault methods all go through
 * announceStop, which speaks only once, and then hand back the result that halts the job.
 */
#include "jobs/job_operator.h"

#include "backoffice/mail_send.h"
#include "jobs/job_host.h"
#include "jobs/job_ledger.h"
#include "shell/main_window_state.h"
#include "shell/services.h"
#include "shell/settings_readers.h"

namespace vorn::jobs {

void JobOperator::progress(std::string_view text) { win_.wipWARN(text, true); }

void JobOperator::box(const std::string& text, const std::string& title, platform::Icon icon) {
    svc_.dialogs().msgBox(text, platform::Buttons::OK, icon, title);
}

// `step` is put before the bracket, so "3" gives a text that starts with "3)". It leaves stopSaid_
// alone, so a later stop is still announced.
void JobOperator::folderFailed(const char* step) {
    box(std::string(step) + ") Il percorso di destinazione non esiste e non riesco a crearlo!",
        "extractCSV", platform::Icon::Exclamation);
}

void JobOperator::announceStop(const std::string& jobName, const std::string& what,
                               const std::string& boxText) {
    if (stopSaid_)
        return;
    // Set before the log line and the box, so that a call arriving while the box is open stays
    // silent.
    stopSaid_ = true;
    svc_.logWRITE(kWarn, kStars,
                  "extractCSV: " + what + ": il lavoro " + jobName +
                      " si ferma, i documenti non lavorati restano in attesa");
    box(boxText + "\r\nIl lavoro " + jobName +
            " si ferma: i documenti non lavorati restano in attesa.",
        "extractCSV", platform::Icon::Critical);
}

// Wraps a ledger step and returns its result unchanged. A step refused as out of order is not ok
// either, so it is announced in the same words as a failed write.
StepResult JobOperator::journalLine(const JobLedger& ledger, StepResult line) {
    if (line.ok())
        return line;
    announceStop(ledger.record().jobName, "giornale del lavoro non scritto (" + ledger.path() + ")",
                 "Impossibile scrivere il giornale del lavoro.");
    return line;
}

// The result is returned even when an earlier stop has already silenced the announcement; the same
// goes for dbFault.
StepResult JobOperator::backupFault(const std::string& jobName, const std::string& backupJob) {
    announceStop(jobName, "documenti non spostati nella cartella di backup (" + backupJob + ")",
                 "Impossibile spostare i documenti nella cartella di backup:\r\n" + backupJob);
    return StepResult::held(kResultBackupFailed);
}

// Answers stopped, where the backup and journal faults answer held.
StepResult JobOperator::dbFault(const std::string& jobName, const std::string& what,
                                const std::string& boxText) {
    announceStop(jobName, what, boxText);
    return StepResult::stopped(kResultDbFailed);
}

void JobOperator::mailSEND_WARNING(const std::string& subject, const std::string& body) {
    mail_.mailSEND_WARNING(subject, body);
}

bool JobOperator::automatic() { return host_.automatic(); }

void JobOperator::stopTimers() {
    switches_.setAUTO(false, true, shell::kNotInContext);
    host_.setTimALL(false);
}

// The caller supplies the mode to return to; stopTimers does not keep it.
void JobOperator::restartTimers(bool automatic) {
    switches_.setAUTO(automatic, true, shell::kNotInContext);
}

void JobOperator::waitASecond() {
    host_.pause(1000);
    svc_.dialogs().processEvents();
}

platform::Dialogs& JobOperator::dialogs() { return svc_.dialogs(); }

} // namespace vorn::jobs
