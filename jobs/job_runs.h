// The job runs: the daily run jobMakeALL (the jobs a stop left unfinished first, then every job
// with documents, in the catalogue's fixed order, with its log lines; a production database that
// takes no rows stops it), the manual run of the job shown in the job panel (cmdEXP, with
// its date rules), and the shipping-day rule giornoDiINVIO the scheduler and the notification
// mail ask.
//
// Both runs expect the caller to hold the busy guard (the toolbar, the menus and the scheduler
// do), so no timer tick starts a run inside a run, whatever the builder's setAUTO calls do to
// the timers meanwhile.
#pragma once

#include "jobs/intake_scan.h"
#include "jobs/job_builder.h"

#include <string>
#include <string_view>

namespace vorn::jobs {

inline constexpr const char* kDefaultShippingPattern = "2121200";

// The shipping-day rule: the pattern's character at the weekday (Monday = 1 .. Sunday = 7);
// "2" ships, "1" ships with at least `busteMIN` waiting documents. A pattern that is not seven
// digits counts as "2121200"; a busteMIN below 1 counts as 30.
bool giornoDiINVIO(std::string_view pattern, int weekdayFromMonday, size_t waiting, int busteMIN);

class JobRuns {
public:
    // The runs read the intake again (Intake::leggiNEWMAIL) and route its documents into the
    // job lists (JobCatalogue::updateLIST) around the jobs they build.
    JobRuns(shell::Services& services, shell::Settings& settings, shell::MainWindowState& window,
            Intake& intake, JobCatalogue& catalogue, JobBuilder& builder, JobHost& host,
            shell::SettingsHost& switches, JobProducts& products);

    // The daily run; `ask` shows "Vuoi creare ora le code di lavoro?" first (menu and toolbar),
    // otherwise the run goes on only on a working day (the scheduler).
    void jobMakeALL(bool ask);
    // The manual run of the job in cmdEXP's tag for the date dtpJOB.
    void cmdEXP_MouseDown();
    // Today by the settings' dayToSEND and busteMIN and the waiting documents of lvwFILE.
    bool giornoDiINVIO() const;

private:
    // The box labels of the run's job, made from its list (none for a job without label code).
    print::BoxLabels prepareLabels(const JobRun& run, platform::ListTable& list, size_t documents);
    // The run's job built with its box labels; one that stopped where it stands stops the run
    // (stopsRun()).
    StepResult build(const JobRun& run, platform::ListTable& list, size_t documents);

    shell::Services& svc_;
    shell::Settings& settings_;
    shell::MainWindowState& win_;
    Intake& intake_;
    JobCatalogue& catalogue_;
    JobBuilder& builder_;
    JobHost& host_;
    shell::SettingsHost& switches_;
    JobProducts& products_;
};

} // namespace vorn::jobs
