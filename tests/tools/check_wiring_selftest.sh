#!/usr/bin/env bash
# The wiring check fails on a member of app/ that implements an interface of a lower layer by
# handing the call back into that layer: each case plants one such member into a scratch copy
# of the layered folders and expects the check to exit 1 naming it; the unchanged copy passes, a
# decorator around the same interface passes, and a tree whose app/ binds no interface of the
# layers below stops the check (exit 2) instead of passing.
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

# An app/ that binds nothing of the layers below stops the check.
fresh
rm -rf "$WORK/tree/app"
mkdir -p "$WORK/tree/app"
expect 2 "no interface of the lower layers is implemented in app/"

exit $status
