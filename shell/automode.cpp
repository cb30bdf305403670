/*
 * Switches the server between automatic and manual mode and passes each change to the window.
 * LongOperation brackets a lengthy job with two setAUTO calls, restoring the mode it found.
 */
#include "shell/automode.h"

#include "shell/services.h"

namespace vorn::shell {

AutoMode::AutoMode(Services& services, WindowView& view, std::shared_ptr<BusyGuard> guard)
    : svc_(services), view_(view),
      guard_(guard ? std::move(guard) : std::make_shared<BusyGuard>()) {}

void AutoMode::setAUTO(bool on, bool showJobPanel, const std::string& caption) {
    on_ = on;
    // Only switching on resets the job date.
    if (on)
        view_.setJobDate(svc_.clock().today());
    view_.showMode(on, showJobPanel, caption);
}

bool AutoMode::automatic() const { return view_.timAUTOEnabled().value_or(on_); }

AutoMode::LongOperation::LongOperation(AutoMode& mode, std::string caption)
    : mode_(mode), caption_(std::move(caption)), wasAutomatic_(mode.automatic()),
      busy_(mode.busy().hold()) {
    // Must follow the read of wasAutomatic_, or the mode to restore would be lost.
    mode_.setAUTO(false, true, caption_);
}

AutoMode::LongOperation::~LongOperation() { mode_.setAUTO(wasAutomatic_, true, caption_); }

} // namespace vorn::shell
