// The toolbar and menu catalogue, the dispatch of clicks (check buttons flip before their
// handler, switch entries pass the opposite of their mark), entries without an operation, the
// refresh and compressed-backup sequences, and the test-mode entry with its access code.
#include "server_fixture.h"

#include "shell/commands.h"
#include "shell/operations_recorder.h"
#include "support/null_shell_hosts.h"

#include <gtest/gtest.h>

#include <set>

using namespace vorn;
using vorn::test::ServerFolder;

TEST(Commands, CatalogueHoldsEveryButtonAndEntry) {
    const auto& b = shell::toolbarButtons();
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(b[i].index, i + 1);
    EXPECT_STREQ(b[0].caption, "Refresh");
    EXPECT_STREQ(b[6].caption, "R.M. a/r");
    EXPECT_STREQ(b[6].toolTip, "Raccomandata Market A/R");
    EXPECT_STREQ(b[25].caption, "eventi");
    EXPECT_STREQ(b[25].toolTip, "notifica tutti gli eventi");
    std::set<int> checks;
    for (const auto& x : b)
        if (x.style == shell::ButtonStyle::Check)
            checks.insert(x.index);
    EXPECT_EQ(checks, (std::set<int>{2, 14, 15, 16, 23, 24, 26, 27, 28, 29}));

    // Shortcuts: F1, F2, F3, F5, F6, F7, each on one entry.
    std::map<std::string, std::string> keys;
    for (const auto& e : shell::menuEntries())
        if (e.shortcut[0]) {
            EXPECT_TRUE(keys.emplace(e.shortcut, e.name).second) << e.shortcut;
        }
    EXPECT_EQ(keys, (std::map<std::string, std::string>{{"F1", "h_INFO"},
                                                        {"F2", "f_LEGGI"},
                                                        {"F3", "f_AUTO"},
                                                        {"F5", "f_AJOB"},
                                                        {"F6", "f_aSFTP"},
                                                        {"F7", "f_Bak"}}));
    // Test mode is the last entry of the tools menu; the report test entry is never shown.
    const shell::MenuEntrySpec* lastTool = nullptr;
    for (const auto& e : shell::menuEntries())
        if (std::string(e.menu) == "mTOOLS")
            lastTool = &e;
    ASSERT_NE(lastTool, nullptr);
    EXPECT_STREQ(lastTool->name, "sTEST");
    EXPECT_STREQ(lastTool->caption, "** NON INVIARE A TrelPRINT **");
    const shell::ServerOperations ops;
    shell::CommandBar bar{ops};
    EXPECT_FALSE(bar.entry("f_REPORT").visible);

    const std::pair<int, int> dropDown[] = {{1, 4},  {5, 32},  {6, 8},   {16, 27}, {19, 39},
                                            {26, 9}, {27, 10}, {28, 26}, {29, 28}, {36, 43}};
    for (const auto& [k, job] : dropDown)
        EXPECT_EQ(shell::jobOfDropDown(k), job) << k;
    EXPECT_THROW(shell::jobOfDropDown(37), std::out_of_range);
}

// A scan disables the whole toolbar and gives each button its own state back; a repeated call
// (a scan inside a scan's message loop) neither forgets nor invents a state.
TEST(Commands, TheToolbarIsHeldAndGivenBackButtonByButton) {
    const shell::ServerOperations ops;
    shell::CommandBar bar{ops};
    bar.setButtonEnabled(3, false);
    bar.setButtonEnabled(17, false);
    auto enabled = [&bar] {
        std::string states;
        for (int i = 1; i <= 29; ++i)
            states += bar.button(i).enabled ? '1' : '0';
        return states;
    };
    const std::string own = enabled();
    ASSERT_EQ(own, "11011111111111110111111111111");
    for (const std::vector<bool>& calls :
         {std::vector<bool>{false, true}, std::vector<bool>{false, false, true},
          std::vector<bool>{true}, std::vector<bool>{false, true, true}}) {
        for (size_t k = 0; k < calls.size(); ++k) {
            bar.setToolbarEnabled(calls[k]);
            if (!calls[k]) {
                EXPECT_EQ(enabled(), std::string(29, '0'));
            }
        }
        EXPECT_EQ(enabled(), own);
    }
}

TEST(Commands, ClicksDispatchWithTheNewState) {
    const shell::ServerOperations ops;
    shell::CommandBar bar{ops};
    std::vector<std::string> calls;
    bar.bind("setBACKUP",
             [&](bool on) { calls.push_back(std::string("bak ") + (on ? "1" : "0")); });
    bar.bind("setSFTP", [&](bool on) { calls.push_back(std::string("sftp ") + (on ? "1" : "0")); });

    // A check button flips first and passes its new state.
    EXPECT_TRUE(bar.click(16));
    EXPECT_TRUE(bar.button(16).pressed);
    EXPECT_TRUE(bar.click(16));
    // A switch entry passes the opposite of its mark and leaves the mark to the setter.
    bar.setChecked("f_aSFTP", true);
    EXPECT_TRUE(bar.trigger("f_aSFTP"));
    EXPECT_TRUE(bar.checked("f_aSFTP"));
    EXPECT_EQ(calls, (std::vector<std::string>{"bak 1", "bak 0", "sftp 0"}));

    // Without a handler the entry is unusable and nothing happens.
    EXPECT_FALSE(bar.buttonUsable(13));
    EXPECT_FALSE(bar.click(13));
    EXPECT_FALSE(bar.trigger("t_FULL"));
    // Buttons that start nothing are usable and do nothing; separators are not buttons.
    EXPECT_TRUE(bar.buttonUsable(22));
    EXPECT_FALSE(bar.buttonUsable(12));
    // A group button presses itself and releases the others of its run.
    bar.setButtonVisible(5, true);
    EXPECT_TRUE(bar.click(5));
    EXPECT_TRUE(bar.button(5).pressed);
    EXPECT_FALSE(bar.button(4).pressed);
    // A toggle entry flips its own mark.
    bool noBC = false;
    bar.bind("noBC", [&](bool on) { noBC = on; });
    EXPECT_TRUE(bar.trigger("sNoBC"));
    EXPECT_TRUE(noBC);
    EXPECT_TRUE(bar.checked("sNoBC"));
    // Hidden buttons are not clicked; a disabled entry is not triggered.
    bar.setButtonVisible(16, false);
    EXPECT_FALSE(bar.click(16));
    bar.setEntryEnabled("sNoBC", false);
    EXPECT_FALSE(bar.trigger("sNoBC"));
}

// A scheduler side as a test stands it in: each setter shows its switch on the window.
class WindowSwitches : public test::NullSettingsHost {
public:
    explicit WindowSwitches(shell::Server& s) : s_(s) {}
    void setAUTO(bool on, bool show, const std::string& c) override {
        s_.window().showMode(on, show, c);
    }
    void setSwitch(shell::Switch which, bool on) override {
        if (which != shell::Switch::BACKUP)
            return;
        backup = on;
        s_.window().showSwitch(16, "f_Bak", on);
    }
    bool backup = false;

private:
    shell::Server& s_;
};

TEST(Commands, F7AndButton16ChangeTheSameSwitch) {
    ServerFolder f;
    WindowSwitches sw(f.srv());
    f.srv().operations().switches = &sw;
    f.srv().bindCommands();
    ASSERT_TRUE(f.start().running);
    auto& c = f.srv().commands();
    EXPECT_FALSE(c.button(16).pressed);
    ASSERT_TRUE(c.trigger("f_Bak")); // F7
    EXPECT_TRUE(sw.backup);
    EXPECT_TRUE(c.button(16).pressed);
    EXPECT_TRUE(c.checked("f_Bak"));
    ASSERT_TRUE(c.click(16));
    EXPECT_FALSE(sw.backup);
    EXPECT_FALSE(c.checked("f_Bak"));
    EXPECT_FALSE(c.button(16).pressed);
}

TEST(Commands, OperationsOfLaterSubsystemsAreDisabledUntilBound) {
    ServerFolder f;
    ASSERT_TRUE(f.start().running);
    auto& c = f.srv().commands();
    for (int b : {1, 13, 14, 15, 16, 20, 26, 27, 28, 29})
        EXPECT_FALSE(c.buttonUsable(b)) << b;
    EXPECT_TRUE(c.buttonUsable(2)); // automatic mode runs on the window's own timers
    for (const char* e :
         {"f_LEGGI", "f_JOBS", "t_FULL", "b_ALL", "b_ZIP", "s_KYO", "h_INFO", "f_Bak", "f_ALERT"})
        EXPECT_FALSE(c.entryUsable(e)) << e;
    for (const char* e :
         {"f_END", "f_AUTO", "f_RUNSTOP", "sNoBC", "s_MINILOG", "s_LOG", "sTEST", "lKYO"})
        EXPECT_TRUE(c.entryUsable(e)) << e;
    test::OperationsRecorder jobs;
    f.srv().operations().jobs = &jobs;
    f.srv().bindCommands();
    EXPECT_TRUE(c.buttonUsable(13));
    EXPECT_TRUE(c.entryUsable("f_JOBS"));
}

TEST(Commands, RefreshEndsInTheModeItFound) {
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic);
        ServerFolder f(
            ServerFolder::Config().line("Impostazioni", automatic ? "avviARE=1" : "avviARE=0"));
        bool timersDuringScan = true;
        auto& w = f.srv().window();
        int scans = 0;
        test::OperationsRecorder rec;
        f.srv().operations().intake = &rec;
        rec.calls.leggiNEWMAIL = [&] {
            ++scans;
            timersDuringScan = w.timAUTO.enabled || w.timALL.enabled || w.aBAR.wipRun();
        };
        f.srv().bindCommands();
        ASSERT_TRUE(f.start().running);
        scans = 0;
        ASSERT_TRUE(f.srv().commands().click(1));
        EXPECT_EQ(scans, 1);
        EXPECT_FALSE(timersDuringScan);
        EXPECT_EQ(w.timAUTO.enabled, automatic);
        EXPECT_EQ(w.timALL.enabled, !automatic);
        EXPECT_EQ(w.picEXPVisible, !automatic);
    }
}

TEST(Commands, CompressedBackupAlwaysEndsInAutomaticMode) {
    ServerFolder f(ServerFolder::Config().line("Impostazioni", "avviARE=0"));
    std::vector<bool> calls;
    bool autoDuring = true;
    test::OperationsRecorder rec;
    f.srv().operations().scheduler = &rec;
    rec.calls.zipFOLDER = [&](bool forced) {
        calls.push_back(forced);
        autoDuring = f.srv().window().timAUTO.enabled;
    };
    f.srv().bindCommands();
    ASSERT_TRUE(f.start().running);
    ASSERT_FALSE(f.srv().window().timAUTO.enabled);
    ASSERT_TRUE(f.srv().commands().trigger("b_ZIP"));
    EXPECT_EQ(calls, std::vector<bool>{true});
    EXPECT_FALSE(autoDuring);
    EXPECT_TRUE(f.srv().window().timAUTO.enabled);
    EXPECT_TRUE(f.srv().commands().button(2).pressed);
}

TEST(Commands, FlagEntriesAndTheDailyLog) {
    ServerFolder f;
    ASSERT_TRUE(f.start().running);
    auto& c = f.srv().commands();
    EXPECT_FALSE(f.srv().settings().notifiche.notifySTOP);
    ASSERT_TRUE(c.trigger("f_RUNSTOP"));
    EXPECT_TRUE(f.srv().settings().notifiche.notifySTOP);
    EXPECT_TRUE(c.checked("f_RUNSTOP"));
    ASSERT_TRUE(c.trigger("sNoBC"));
    EXPECT_TRUE(f.srv().noBC);
    c.setButtonVisible(24, true);
    ASSERT_TRUE(c.click(24));
    EXPECT_TRUE(f.srv().pdfCOMPRIMI);
    ASSERT_TRUE(c.click(24));
    EXPECT_FALSE(f.srv().pdfCOMPRIMI);

    ASSERT_TRUE(c.trigger("s_MINILOG"));
    EXPECT_TRUE(f.svc().dialogs().progressPanelVisible());

    ASSERT_TRUE(c.trigger("s_LOG"));
    ASSERT_EQ(f.runnerPtr->started.size(), 1u);
    EXPECT_EQ(
        f.runnerPtr->started[0],
        (std::vector<std::string>{"l3afpad", (f.dir / "2025-04-07_VornServer_ZIRA.log").string()}));
}

TEST(TestMode, TheAccessCodeIsComparedExactly) {
    struct Case {
        const char* answer;
        bool on;
    };
    const Case cases[] = {{"text:zqx", true},   {"text:ZQX", false}, {"text:Zqx", false},
                          {"text:zqx ", false}, {"text:", false},    {"Cancel", false}};
    for (const Case c : cases) {
        SCOPED_TRACE(c.answer);
        ServerFolder f(
            ServerFolder::Config().answer({c.answer}).line("Impostazioni", "testPSWD=zqx"));
        ASSERT_TRUE(f.start().running);
        ASSERT_TRUE(f.srv().commands().trigger("sTEST"));
        EXPECT_EQ(f.srv().modoTEST, c.on);
        EXPECT_EQ(f.srv().commands().checked("sTEST"), c.on);
        EXPECT_EQ(f.srv().window().caption, c.on ? shell::kCaptionTestMode : shell::kCaption);
        const auto& box = f.dialogsPtr->entries().back();
        EXPECT_EQ(box.kind, "input");
        EXPECT_EQ(box.box.text, "Password (***):");
        EXPECT_EQ(box.box.title, "Inserisci la password per la modalità di test");
        // The code typed never reaches the transcript in clear beyond its own answer line,
        // and the configured code never does.
        EXPECT_EQ(f.transcript().find("testPSWD"), std::string::npos);
    }
}

TEST(TestMode, SwitchingOffNeedsNoCodeAndAnEmptyCodeNeverOpens) {
    ServerFolder f(
        ServerFolder::Config().answer({"text:zqx"}).line("Impostazioni", "testPSWD=zqx"));
    ASSERT_TRUE(f.start().running);
    ASSERT_TRUE(f.srv().commands().trigger("sTEST"));
    ASSERT_TRUE(f.srv().modoTEST);
    const size_t boxes = f.dialogsPtr->entries().size();
    ASSERT_TRUE(f.srv().commands().trigger("sTEST"));
    EXPECT_FALSE(f.srv().modoTEST);
    EXPECT_EQ(f.srv().window().caption, shell::kCaption);
    EXPECT_EQ(f.dialogsPtr->entries().size(), boxes);

    ServerFolder closed(ServerFolder::Config().answer({"text:"}));
    ASSERT_TRUE(closed.start().running);
    ASSERT_TRUE(closed.srv().commands().trigger("sTEST"));
    EXPECT_FALSE(closed.srv().modoTEST);
}

TEST(TestMode, ExitInTestModeSwitchedFromTheMenuAsksNothing) {
    ServerFolder f(
        ServerFolder::Config().answer({"text:zqx"}).line("Impostazioni", "testPSWD=zqx"));
    ASSERT_TRUE(f.start().running);
    ASSERT_TRUE(f.srv().commands().trigger("sTEST"));
    // f_END without a window: the shut-down runs; it needs no answer in test mode.
    ASSERT_TRUE(f.srv().commands().trigger("f_END"));
    EXPECT_TRUE(f.srv().ended);
    EXPECT_TRUE(f.svc().paths().drive('X').has_value());
    EXPECT_EQ(f.dialogsPtr->answersLeft(), 0u);
}

// With the window bound, f_END asks it to close (its close runs the shut-down).
TEST(Commands, ExitClosesTheWindowWhenOneIsBound) {
    ServerFolder f(ServerFolder::Config().ide());
    ASSERT_TRUE(f.start().running);
    vorn::test::OperationsRecorder rec;
    int closes = 0;
    rec.calls.requestClose = [&] { ++closes; };
    f.srv().operations().window = &rec;
    ASSERT_TRUE(f.srv().commands().trigger("f_END"));
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(f.srv().ended);
    f.srv().operations().window = nullptr;
}

// Buttons and menu entries run their handlers inside the scheduler side's runAction, which holds
// the busy guard: a tick then finds the guard held for the whole operation. The drop-down of
// button 9 shows a job's list through the intake, and does nothing while the intake is unbound.
TEST(Commands, HandlersRunInsideTheActionWrapper) {
    shell::ServerOperations ops;
    vorn::test::OperationsRecorder rec;
    shell::CommandBar bar{ops};
    int depth = 0;
    std::vector<std::string> calls;
    rec.calls.runAction = [&](const std::function<void()>& run) {
        ++depth;
        run();
        --depth;
    };
    rec.calls.jobMOSTRA = [&](int job) { calls.push_back("job " + std::to_string(job)); };
    bar.bind("setBACKUP", [&](bool) { calls.push_back("button " + std::to_string(depth)); });
    bar.bind("setSFTP", [&](bool) { calls.push_back("entry " + std::to_string(depth)); });
    EXPECT_TRUE(bar.click(16)); // no scheduler side yet: the handler runs alone
    EXPECT_FALSE(bar.dropDown(5));
    rec.bind(ops);
    EXPECT_TRUE(bar.click(16));
    EXPECT_TRUE(bar.trigger("f_aSFTP"));
    EXPECT_TRUE(bar.dropDown(5));
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"button 0", "button 1", "entry 1", "job 32"}));
}
