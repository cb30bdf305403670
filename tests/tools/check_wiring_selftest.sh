#!/usr/bin/env bash
# The wiring check fails on a member of app/ that implements an interface of a lower layer by
# handing the call back into that layer or down into a lower one: each case plants one such
# member into a scratch copy of the layered folders and expects the check to exit 1 naming it:
# one call on a data member of that layer or a lower one, of a function of one, through an
# accessor answering an object of one, through a member of another app/ class that is such a
# call, and a lambda handed to an object of a layer that is one call on an object of it or of a
# lower layer. The unchanged copy passes, a decorator around the same interface and a call
# that goes up pass, and a tree whose app/ binds no interface of the layers below stops the check
# (exit 2) instead of passing.
#   tests/tools/check_wiring_selftest.sh [ROOT]
set -euo pipefail
ROOT=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
CHECK=$ROOT/scripts/check-wiring.py
# shellcheck source=tests/tools/tree_check_lib.sh
source "$ROOT/tests/tools/tree_check_lib.sh"

# plant FILE TEXT: appends the text to FILE.
plant() {
  printf '%s\n' "$2" >>"$WORK/tree/$1"
}

fresh
expect 0 "0 forwarding back down"

# The scheduler's tasks bound in app/ and handed back to the shell's backups (inline).
fresh
plant app/planted.h '#include "shell/backups.h"
#include "shell/server_operations.h"
namespace vorn::app {
class PlantedScheduler final : public shell::SchedulerOperations {
public:
    void backupALL(bool confirm) override { backups_->backupALL(confirm); }
private:
    std::unique_ptr<shell::Backups> backups_;
};
}'
expect 1 "app/planted.h:6: PlantedScheduler::backupALL of shell::SchedulerOperations forwards to backups_ (shell::Backups), back into shell/"

# The intake's job panel bound in app/ and handed back to the job catalogue (out of line).
fresh
plant app/planted.h '#include "jobs/intake_host.h"
namespace vorn::app {
class PlantedIntakeHost final : public jobs::IntakeHost {
public:
    void jobPanelToFront() override;
private:
    jobs::JobCatalogue& catalogue_;
};
}'
plant app/planted.cpp '#include "app/planted.h"
namespace vorn::app {
void PlantedIntakeHost::jobPanelToFront() {
    catalogue_.jobMOSTRA(4);
}
}'
expect 1 "app/planted.cpp:3: PlantedIntakeHost::jobPanelToFront of jobs::IntakeHost forwards to catalogue_ (jobs::JobCatalogue), back into jobs/"

# A decorator around another implementation of the same interface passes, and so does a
# forward up into a higher layer.
fresh
plant app/planted.h '#include "shell/startup.h"
namespace vorn::app {
class PlantedView final : public shell::StartupView {
public:
    void splashShow() override { inner_.splashShow(); }
    void mainWindowShow() override { jobs_->mainWindowShow(); }
private:
    shell::StartupView& inner_;
    std::unique_ptr<jobs::Intake> jobs_;
};
}'
expect 0 "0 forwarding back down"

# Through the accessor of another app/ class that answers the job catalogue.
fresh
plant app/planted.h '#include "jobs/catalogue.h"
#include "jobs/intake_host.h"
namespace vorn::app {
class PlantedJobs {
public:
    jobs::JobCatalogue& catalogue() { return *catalogue_; }
private:
    std::unique_ptr<jobs::JobCatalogue> catalogue_;
};
class PlantedHost final : public jobs::IntakeHost {
public:
    void jobPanelToFront() override { jobs_.catalogue().jobMOSTRA(4); }
private:
    PlantedJobs& jobs_;
};
}'
expect 1 "app/planted.h:12: PlantedHost::jobPanelToFront of jobs::IntakeHost forwards through jobs_ (PlantedJobs::catalogue, jobs::JobCatalogue), back into jobs/"

# Through the class's own accessor (out of line).
fresh
plant app/planted.h '#include "shell/backups.h"
#include "shell/server_operations.h"
namespace vorn::app {
class PlantedScheduler final : public shell::SchedulerOperations {
public:
    void backupALL(bool confirm) override;
    shell::Backups& backups();
};
}'
plant app/planted.cpp '#include "app/planted.h"
namespace vorn::app {
void PlantedScheduler::backupALL(bool confirm) { return backups().backupALL(confirm); }
}'
expect 1 "app/planted.cpp:3: PlantedScheduler::backupALL of shell::SchedulerOperations forwards through backups() (shell::Backups), back into shell/"

# Through a member of another app/ class that is itself one call on the file pools; the same
# delegate reached from an interface of the shell is a call that goes up and passes.
fresh
plant app/planted.h '#include "jobs/code_pools_file.h"
#include "jobs/intake_host.h"
#include "shell/server_operations.h"
namespace vorn::app {
class PlantedPools {
public:
    void load();
private:
    std::unique_ptr<jobs::FilePools> pools_;
};
class PlantedHost final : public jobs::IntakeHost {
public:
    void jobPanelToFront() override { pools_.load(); }
private:
    PlantedPools& pools_;
};
class PlantedIntake final : public shell::IntakeOperations {
public:
    void leggiNEWMAIL() override { pools_.load(); }
private:
    PlantedPools& pools_;
};
}'
plant app/planted.cpp '#include "app/planted.h"
namespace vorn::app {
void PlantedPools::load() { pools_->codTrackLOAD_ZI(); }
}'
expect 1 "app/planted.h:13: PlantedHost::jobPanelToFront of jobs::IntakeHost forwards through pools_ (PlantedPools::load) to pools_ (jobs::FilePools), back into jobs/"
expect 1 "1 forwarding back down"

# A lambda set into a field of the code pools' configuration that calls the file pools.
fresh
plant app/planted.cpp '#include "jobs/code_pools_db.h"
namespace vorn::app {
void plantedPools(jobs::CodePoolsConfig& pools, jobs::FilePools& filePools) {
    pools.whileWaiting = [&filePools] { filePools.codTrackLOAD_ZI(); };
}
}'
expect 1 "app/planted.cpp:4: a lambda handed to pools.whileWaiting (jobs::CodePoolsConfig) is one call on filePools (jobs::FilePools), back into jobs/"

# A lambda handed to the constructor of the code pools that asks the intake (a data member).
fresh
plant app/planted.h '#include "jobs/code_pools_db.h"
#include "jobs/intake_scan.h"
namespace vorn::app {
class PlantedWiring {
public:
    explicit PlantedWiring(jobs::CodePoolsConfig config) {
        pools_ = std::make_unique<jobs::CodePoolsDb>(std::move(config),
                                                     [this] { return intake_->daZIPPARE(); });
    }
private:
    std::unique_ptr<jobs::Intake> intake_;
    std::unique_ptr<jobs::CodePoolsDb> pools_;
};
}'
expect 1 "app/planted.h:8: a lambda handed to std::make_unique<jobs::CodePoolsDb> is one call on intake_ (jobs::Intake), back into jobs/"

# A lambda handed to a member of the code pools (out of line) that writes the intake's log, and
# one that writes the shell's daily log, a call down into a lower layer.
fresh
plant app/planted.h '#include "jobs/code_pools_db.h"
#include "jobs/intake_scan.h"
namespace vorn::app {
class PlantedWiring {
public:
    void bind(shell::Services& svc);
private:
    std::unique_ptr<jobs::Intake> intake_;
    std::unique_ptr<jobs::CodePoolsDb> pools_;
};
}'
plant app/planted.cpp '#include "app/planted.h"
namespace vorn::app {
void PlantedWiring::bind(shell::Services& svc) {
    pools_->setLog([&svc](const std::string& line) { svc.logWRITE("ATTENZIONE", "", line); });
    pools_->setLog([this](const std::string& line) { intake_->logLine(line); });
}
}'
expect 1 "app/planted.cpp:5: a lambda handed to pools_.setLog (jobs::CodePoolsDb) is one call on intake_ (jobs::Intake), back into jobs/"
expect 1 "app/planted.cpp:4: a lambda handed to pools_.setLog (jobs::CodePoolsDb) is one call on svc (shell::Services), down into shell/"
expect 1 "2 forwarding back down"

# A member of an interface of the jobs handed down into a lower layer: to a data member of the
# back office, to a function of the shell, through an accessor answering an object of the
# shell. A call into the Qt window of a ui/ folder (compiled into app/) passes.
fresh
plant app/planted.h '#include "backoffice/mail_send.h"
#include "jobs/intake_host.h"
namespace vorn::app {
class PlantedHost final : public jobs::IntakeHost {
public:
    void jobPanelToFront() override { mail_.mailSEND_ALERT("a", "b"); }
    void listeAUTOSIZE() override { shell::delTEMPFILES(svc_); }
    void primoACCESSO() override;
    void listeVISIBLE(bool) override { shell::ui::MainWindow::showList(); }
    shell::Backups& backups();
private:
    backoffice::MailNotifier& mail_;
    shell::Services& svc_;
};
}'
plant app/planted.cpp '#include "app/planted.h"
namespace vorn::app {
void PlantedHost::primoACCESSO() { backups().backupALL(false); }
}'
expect 1 "app/planted.h:6: PlantedHost::jobPanelToFront of jobs::IntakeHost forwards to mail_ (backoffice::MailNotifier), down into backoffice/"
expect 1 "app/planted.h:7: PlantedHost::listeAUTOSIZE of jobs::IntakeHost forwards to shell::delTEMPFILES, down into shell/"
expect 1 "app/planted.cpp:3: PlantedHost::primoACCESSO of jobs::IntakeHost forwards through backups() (shell::Backups), down into shell/"
expect 1 "3 forwarding back down"

# An app/ that binds nothing of the layers below stops the check.
fresh
rm -rf "$WORK/tree/app"
mkdir -p "$WORK/tree/app"
expect 2 "no interface of the lower layers is implemented in app/"

exit $status
