// What a job says to the operator and how a step of it fails. The operator port: the progress
// line, the boxes (through Dialogs::msgBox), the stop of a job said once per run, the timers a
// job stops and starts again, the wait for the next minute and the busy cursor, which goes off
// whatever ends the job. A step of a job answers a StepResult: done, or the result text the job
// ends with.
#pragma once

#include "platform/dialogs.h"
#include "shell/daily_log.h"

#include <string>
#include <string_view>

namespace vorn::shell {
class MainWindowState;
class Services;
class SettingsHost;
} // namespace vorn::shell

namespace vorn::backoffice {
class MailNotices;
}

namespace vorn::jobs {

class JobHost;

// The daily log's warning line of the job builder: "ATTENZIONE", the stars, then the text.
inline constexpr const char* kWarn = "ATTENZIONE";
using shell::kStars;

// Result texts.
inline constexpr const char* kResultDone = "dati esportati correttamente";
inline constexpr const char* kResultNoParameters = "parametri del lavoro non trovati!";
inline constexpr const char* kResultGuFailed =
    "(GU) impossibile ottenere il numero di accettazione!";
inline constexpr const char* kResultLogoMissing = "(logo) manca il logo della società!";
inline constexpr const char* kResultNoHotFolder =
    "(TrelPRINT) cartella di produzione non raggiungibile!";
inline constexpr const char* kResultNotSent = "(TrelPRINT) commessa non inviata!";
inline constexpr const char* kResultDbFailed =
    "(DB) impossibile scrivere nel database di produzione!";
inline constexpr const char* kResultOutputsFailed =
    "(uscite) file del lavoro non scritti: commessa non inviata!";
inline constexpr const char* kResultJournal =
    "(lavoro) impossibile scrivere il giornale del lavoro!";
inline constexpr const char* kResultBackupFailed =
    "(bakLOC) documenti non spostati nel backup: commessa non inviata!";

// What a step of a job answers: done, or failed with the job's result text.
class [[nodiscard]] StepResult {
public:
    static StepResult done() { return StepResult(); }
    static StepResult failed(std::string result) { return StepResult(std::move(result)); }
    bool ok() const { return !failed_; }
    // The result text of a failed step ("" when done).
    const std::string& result() const { return result_; }

private:
    StepResult() = default;
    explicit StepResult(std::string result) : failed_(true), result_(std::move(result)) {}
    bool failed_ = false;
    std::string result_;
};

class JobOperator {
public:
    // `switches` sets automatic mode; `mail` sends the job's warning mails.
    JobOperator(shell::Services& services, shell::MainWindowState& window, JobHost& host,
                shell::SettingsHost& switches, backoffice::MailNotices& mail)
        : svc_(services), win_(window), host_(host), switches_(switches), mail_(mail) {}

    // The progress line of the job (wipWARN).
    void progress(std::string_view text);
    // A box with OK only.
    void box(const std::string& text, const std::string& title, platform::Icon icon);
    // The box of a folder the job cannot make: its step number, then the fixed text.
    void folderFailed(const char* step);

    // A run begins: a job's stop is said once per run.
    void beginRun() { stopSaid_ = false; }
    // A job stops where it stands: one log line and one box per run.
    void announceStop(const std::string& jobName, const std::string& what,
                      const std::string& boxText);
    // A journal line of a job's closing steps could not be written: the job stops there.
    StepResult journalFault(const std::string& jobName, const std::string& journal);
    // The documents of a job could not be moved into its backup job folder: the job stops there.
    StepResult backupFault(const std::string& jobName, const std::string& backupJob);

    // A warning mail to the warning list.
    void mailSEND_WARNING(const std::string& subject, const std::string& body);

    // Whether automatic mode is on; the timers stopped for a job and started again after it.
    bool automatic();
    void stopTimers();
    void restartTimers(bool automatic);
    // Lets the message loop run for about a second (a job waiting for the next minute).
    void waitASecond();

    // The busy cursor, on from on() until the end of the job's scope, however the job ends.
    class Busy {
    public:
        explicit Busy(platform::Dialogs& dialogs) : dialogs_(dialogs) {}
        ~Busy() { dialogs_.setBusyCursor(false); }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
        void on() { dialogs_.setBusyCursor(true); }

    private:
        platform::Dialogs& dialogs_;
    };
    platform::Dialogs& dialogs();

private:
    shell::Services& svc_;
    shell::MainWindowState& win_;
    JobHost& host_;
    shell::SettingsHost& switches_;
    backoffice::MailNotices& mail_;
    bool stopSaid_ = false;
};

} // namespace vorn::jobs
