// Automatic and manual mode, the long-operation guard and the busy guard.
//
// Two timers drive the server: in automatic mode timAUTO (intake scan, then the scheduler), in
// manual mode timALL (the scheduler only). setAUTO is the one way between the modes; the
// window shows the result through WindowView (button 2, f_AUTO, the activity bar, the timers'
// enabled states, the job panel and the manual-job caption).
//
// The busy guard: the message loop runs inside long operations (progress lines, boxes), so a
// timer event can arrive in the middle of a scan, a scheduler pass, a backup or while a box
// is open. Such a tick must start nothing: it is dropped, not queued, and the daily windows of
// the scheduler (at least ten minutes long, latched) catch up on a later tick.
#pragma once

#include "platform/datetime.h"
#include "platform/dialogs.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::shell {

class Services;

// The caption every long operation gives the manual-job button while it runs.
inline constexpr const char* kLongOperationCaption = "** NON ATTIVO IN QUESTO CONTESTO **";

// What the mode, the switches and the scheduler show on the main window. app/ binds the
// window's state; tests bind recorders (or the null view of the test support).
class WindowView {
public:
    virtual ~WindowView() = default;
    // The window side of setAUTO: button 2 pressed or released, buttons 9 and 10, the caption
    // of cmdEXP, the check mark of f_AUTO, the activity bar's colour and animation, timAUTO
    // and timALL, the job combo and the job panel, and (on) the job date set to today.
    virtual void showMode(bool on, bool showJobPanel, const std::string& caption) = 0;
    // Whether timAUTO is enabled at this moment; nullopt when the window does not know better
    // than the last setAUTO (the window may switch the timer off itself, as allENABLE does).
    virtual std::optional<bool> timAUTOEnabled() const = 0;
    // The job date dtpJOB set to the given day.
    virtual void setJobDate(const platform::DateTime& day) = 0;
    // A switch on its toolbar check button (index 1..29) and its menu entry's check mark;
    // button 0 for a switch that has no button.
    virtual void showSwitch(int button, std::string_view menuEntry, bool on) = 0;
    // The tool tip of status-bar panel 4.
    virtual void setPanel4ToolTip(const std::string& text) = 0;
};

// Counts the operations and boxes under way. A timer tick asks busy() first and returns at
// once when it answers true.
class BusyGuard {
public:
    class Scope {
    public:
        explicit Scope(BusyGuard& guard) : guard_(&guard) { ++guard_->depth_; }
        ~Scope() {
            if (guard_)
                --guard_->depth_;
        }
        Scope(Scope&& o) noexcept : guard_(o.guard_) { o.guard_ = nullptr; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        Scope& operator=(Scope&&) = delete;

    private:
        BusyGuard* guard_;
    };

    bool busy() const { return depth_ > 0; }
    int depth() const { return depth_; }
    Scope hold() { return Scope(*this); }
    // Ticks that found the guard held and were dropped.
    int64_t heldTicks() const { return held_; }
    // For a tick: true when it may run; false (and counted) when it must be dropped.
    bool admitTick() {
        if (!busy())
            return true;
        ++held_;
        return false;
    }

private:
    int depth_ = 0;
    int64_t held_ = 0;
};

// Dialogs that hold the busy guard while a box, an input box or the folder picker is open, so
// no tick starts an operation behind a modal box. Everything else passes through.
class GuardedDialogs final : public platform::Dialogs {
public:
    GuardedDialogs(std::unique_ptr<platform::Dialogs> inner, std::shared_ptr<BusyGuard> guard)
        : inner_(std::move(inner)), guard_(std::move(guard)) {}

    platform::Answer msgBox(const platform::MessageBox& box) override {
        auto scope = guard_->hold();
        return inner_->msgBox(box);
    }
    using platform::Dialogs::msgBox;
    std::optional<std::string> inputBox(std::string_view prompt, std::string_view title,
                                        std::string_view defaultText,
                                        platform::Echo echo = platform::Echo::Normal) override {
        auto scope = guard_->hold();
        return inner_->inputBox(prompt, title, defaultText, echo);
    }
    std::string browseFolder(std::string_view title, std::string_view startFolder) override {
        auto scope = guard_->hold();
        return inner_->browseFolder(title, startFolder);
    }
    bool answersFromScript() const override { return inner_->answersFromScript(); }
    void processEvents() override { inner_->processEvents(); }
    void setStatusText(int panel, std::string_view text) override {
        inner_->setStatusText(panel, text);
    }
    std::string statusText(int panel) const override { return inner_->statusText(panel); }
    void showProgressPanel(bool visible) override { inner_->showProgressPanel(visible); }
    bool progressPanelVisible() const override { return inner_->progressPanelVisible(); }
    void setBusyCursor(bool busy) override { inner_->setBusyCursor(busy); }

    platform::Dialogs& inner() { return *inner_; }

private:
    std::unique_ptr<platform::Dialogs> inner_;
    std::shared_ptr<BusyGuard> guard_;
};

class AutoMode {
public:
    // `guard` may be shared with GuardedDialogs; a fresh one is made when none is given.
    AutoMode(Services& services, WindowView& view, std::shared_ptr<BusyGuard> guard = {});

    // setAUTO (on, show job panel, caption).
    void setAUTO(bool on, bool showJobPanel, const std::string& caption);
    // Whether automatic mode is on: timAUTO enabled, as the window reports it, else as the
    // last setAUTO left it.
    bool automatic() const;

    BusyGuard& busy() { return *guard_; }
    const BusyGuard& busy() const { return *guard_; }
    WindowView& view() { return view_; }

    // The long-operation guard: remembers whether automatic mode is on, switches it off with
    // the job panel shown, holds the busy guard, and at its end calls setAUTO with the
    // remembered state (job panel shown). After an operation in manual mode the job panel is
    // on view; one started in automatic mode returns to it.
    class LongOperation {
    public:
        explicit LongOperation(AutoMode& mode, std::string caption = kLongOperationCaption);
        ~LongOperation();
        LongOperation(const LongOperation&) = delete;
        LongOperation& operator=(const LongOperation&) = delete;
        bool wasAutomatic() const { return wasAutomatic_; }

    private:
        AutoMode& mode_;
        std::string caption_;
        bool wasAutomatic_;
        BusyGuard::Scope busy_;
    };

private:
    Services& svc_;
    WindowView& view_;
    std::shared_ptr<BusyGuard> guard_;
    bool on_ = false;
};

} // namespace vorn::shell
