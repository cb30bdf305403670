// What a job says to the operator. The operator port: the progress line, the boxes (through
// Dialogs::msgBox), the stop of a job said once per run (with the StepResult it stops with), the
// timers a job stops and starts again, the wait for the next minute and the busy cursor, which
// goes off whatever ends the job.
#pragma once

#include "jobs/step_result.h"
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
class JobLedger;

// The daily log's warning line of the job builder: "ATTENZIONE", the stars, then the text.
inline constexpr const char* kWarn = "ATTENZIONE";
using shell::kStars;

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
    // A line of a job's ledger (`line`): one the ledger did not take stops the job there.
    // Answers `line`.
    StepResult journalLine(const JobLedger& ledger, StepResult line);
    // The documents of a job could not be moved into its backup job folder: the job stops there
    // and is left to a resume.
    StepResult backupFault(const std::string& jobName, const std::string& backupJob);
    // The production database did not take the job (`what`, said in the log, and `boxText`):
    // the job stops there, what it built is closed.
    StepResult dbFault(const std::string& jobName, const std::string& what,
                       const std::string& boxText);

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
    // A job stops where it stands: one log line and one box per run.
    void announceStop(const std::string& jobName, const std::string& what,
                      const std::string& boxText);

    shell::Services& svc_;
    shell::MainWindowState& win_;
    JobHost& host_;
    shell::SettingsHost& switches_;
    backoffice::MailNotices& mail_;
    bool stopSaid_ = false;
};

} // namespace vorn::jobs
