// setAUTO, the long-operation guard and the busy guard that holds back ticks arriving while an
// operation runs or a box is open.
#include "scheduler_fixture.h"

#include <gtest/gtest.h>

using vorn::platform::DateTime;
using vorn::shell::AutoMode;
using vorn::shell::kLongOperationCaption;
using vorn::test::SchedulerSite;
using vorn::test::TaskCall;

namespace {

const std::string kCap = kLongOperationCaption;
std::string mode(bool on, bool show) {
    return std::string("mode(") + (on ? "1" : "0") + "," + (show ? "1" : "0") + "," + kCap + ")";
}

// Dialogs whose boxes run a callback while they are open (as the message loop runs timer events
// behind a modal box) and then answer Yes.
class BoxWithEvents final : public vorn::platform::Dialogs {
public:
    std::function<void()> whileOpen;
    vorn::platform::Answer msgBox(const vorn::platform::MessageBox&) override {
        if (whileOpen)
            whileOpen();
        return vorn::platform::Answer::Yes;
    }
    using Dialogs::msgBox;
    std::optional<std::string> inputBox(std::string_view, std::string_view, std::string_view,
                                        vorn::platform::Echo) override {
        if (whileOpen)
            whileOpen();
        return "x";
    }
    std::string browseFolder(std::string_view, std::string_view) override {
        if (whileOpen)
            whileOpen();
        return "";
    }
    void processEvents() override {
        if (whileOpen)
            whileOpen();
    }
    void setStatusText(int, std::string_view) override {}
    std::string statusText(int) const override { return ""; }
    void showProgressPanel(bool) override {}
    bool progressPanelVisible() const override { return false; }
    void setBusyCursor(bool) override {}
};

} // namespace

TEST(AutoMode, AnAutomaticTickScansThenRunsTheSchedulerBetweenTwoModeChanges) {
    SchedulerSite site(DateTime::ymd(2025, 4, 8, 9, 0, 5));
    site.mode->setAUTO(true, true, kCap);
    site.view.calls.clear();
    site.view.jobDates = 0;
    site.scan = [&] { site.note("scan:" + std::string(site.view.timAUTO ? "auto" : "manual")); };
    site.scheduler->timAUTO_Timer();
    std::vector<std::string> order;
    for (const auto& c : site.calls)
        if (c.what.rfind("scan:", 0) == 0 || c.what == "kyolOGGA") // kyolOGGA: 09:00
            order.push_back(c.what);
    EXPECT_EQ(order, (std::vector<std::string>{"scan:manual", "kyolOGGA"}));
    EXPECT_EQ(site.view.calls, (std::vector<std::string>{mode(false, false), mode(true, false)}));
    // The tick ends in automatic mode, which sets the job date back to today.
    EXPECT_TRUE(site.mode->automatic());
    EXPECT_EQ(site.view.jobDates, 1);
}

TEST(AutoMode, TicksDuringAScanAreDroppedNotQueued) {
    SchedulerSite site(DateTime::ymd(2025, 4, 8, 9, 0, 5));
    site.mode->setAUTO(true, true, kCap);
    int scans = 0;
    // The scan lets the message loop run: timALL (enabled by the tick's setAUTO off) and
    // timAUTO fire inside it, twice each.
    site.scan = [&] {
        ++scans;
        for (int i = 0; i < 2; ++i) {
            site.scheduler->timALL_Timer();
            site.scheduler->timAUTO_Timer();
        }
    };
    site.scheduler->timAUTO_Timer();
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(site.callsOf("kyolOGGA").size(), 1u); // one scheduler pass, not three
    EXPECT_EQ(site.mode->busy().heldTicks(), 4);
    EXPECT_FALSE(site.mode->busy().busy());
    // Nothing was kept for later: the next tick is an ordinary one.
    site.scheduler->timAUTO_Timer();
    EXPECT_EQ(scans, 2);
    EXPECT_EQ(site.mode->busy().heldTicks(), 8);
}

TEST(AutoMode, TicksWhileABoxIsOpenStartNothing) {
    auto guard = std::make_shared<vorn::shell::BusyGuard>();
    auto inner = std::make_unique<BoxWithEvents>();
    BoxWithEvents* box = inner.get();
    vorn::shell::GuardedDialogs dialogs(std::move(inner), guard);
    int ticks = 0;
    box->whileOpen = [&] {
        if (guard->admitTick())
            ++ticks;
    };
    // A box, an input box and the folder picker each hold the guard while open ...
    dialogs.msgBox("Vuoi?", vorn::platform::Buttons::YesNo);
    dialogs.inputBox("Password (***):", "t", "");
    dialogs.browseFolder("t", "");
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(guard->heldTicks(), 3);
    EXPECT_FALSE(guard->busy());
    // ... but the message loop outside a box lets a tick through.
    dialogs.processEvents();
    EXPECT_EQ(ticks, 1);
}

TEST(AutoMode, TheLongOperationGuardReturnsToTheModeItFound) {
    SchedulerSite site(DateTime::ymd(2025, 4, 8, 9, 0, 5));
    struct Case {
        bool startAuto;
        std::vector<std::string> calls;
    };
    for (const Case& c : {Case{false, {mode(false, true), mode(false, true)}},
                          Case{true, {mode(false, true), mode(true, true)}}}) {
        site.mode->setAUTO(c.startAuto, false, kCap);
        site.view.calls.clear();
        {
            AutoMode::LongOperation op(*site.mode);
            EXPECT_EQ(op.wasAutomatic(), c.startAuto);
            EXPECT_TRUE(site.mode->busy().busy());
            EXPECT_FALSE(site.mode->automatic());
            // A tick inside the operation starts nothing.
            site.scheduler->timALL_Timer();
            site.scheduler->timAUTO_Timer();
        }
        EXPECT_FALSE(site.mode->busy().busy());
        // In manual mode the job panel is on view afterwards; automatic mode comes back.
        EXPECT_EQ(site.view.calls, c.calls);
        EXPECT_EQ(site.mode->automatic(), c.startAuto);
    }
    EXPECT_TRUE(site.calls.empty());
}

TEST(AutoMode, TheWindowsTimerStateIsWhatTheGuardRemembers) {
    // The window may switch timAUTO off itself (allENABLE); the guard asks the window.
    SchedulerSite site(DateTime::ymd(2025, 4, 8, 9, 0, 5));
    site.mode->setAUTO(true, true, kCap);
    site.view.timAUTO = false;
    site.view.calls.clear();
    { AutoMode::LongOperation op(*site.mode); }
    EXPECT_EQ(site.view.calls, (std::vector<std::string>{mode(false, true), mode(false, true)}));
}
