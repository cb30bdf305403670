/*
 * Publishes the switches and itself in the shared operations when built, and on destruction
 * withdraws only entries that still point to this object.
 */
#include "shell/scheduler_side.h"

namespace vorn::shell {

SchedulerSide::SchedulerSide(Services& services, Settings& settings, WindowView& view,
                             ServerOperations& operations)
    : ops_(operations), mode_(services, view), switches_(services, settings, mode_),
      backups_(services, settings, mode_, operations),
      scheduler_(services, settings, switches_, operations, backups_) {
    ops_.switches = &switches_;
    ops_.scheduler = this;
}

SchedulerSide::~SchedulerSide() {
    // Comes first, while the mode and the switches still exist: members are destroyed after this
    // body.
    backups_.finishCopies();
    if (ops_.switches == &switches_)
        ops_.switches = nullptr;
    if (ops_.scheduler == this)
        ops_.scheduler = nullptr;
}

void SchedulerSide::runAction(const std::function<void()>& run) {
    auto held = mode_.busy().hold();
    run();
}

} // namespace vorn::shell
