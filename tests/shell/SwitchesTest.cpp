// The switch setters: flag, toolbar button and menu check mark; the three production-log
// switches written back to [Industria40]; the states start-up gives them through the readers.
#include "scheduler_fixture.h"
#include "settings_fixture.h"

#include <gtest/gtest.h>
#include <optional>

using vorn::platform::DateTime;
using vorn::test::SchedulerSite;
using vorn::test::SchedulerView;
using vorn::test::SettingsFolder;
using vorn::test::TestFolder;

// Each setter goes through on, off and on again, so both transitions are seen whatever state the
// fixture begins with. After every call the getter, the recorded check mark, the recorded button
// and the stored INI value must agree with the argument.
TEST(Switches, EachSetterShowsItsButtonAndMenuEntry) {
    SchedulerSite site(DateTime::ymd(2025, 4, 8, 9, 0, 5));
    // The INI service is pointed at a file in the fixture's program folder before any setter runs,
    // so what the log switches write is what iniREAD finds below.
    site.svc().ini().setFileINI(site.svc().peRC() + "VornSERVER_ZIRA.ini");
    auto& sw = *site.switches;
    struct Case {
        std::optional<vorn::shell::Switch> which; // none: setNoBC
        bool (vorn::shell::Switches::*get)() const;
        // Zero means the switch has no toolbar button: for RUNSTOP and noBC the recorded button
        // map must stay empty.
        int button;
        std::string entry;
        std::string iniKey; // "" when the switch is not written back
    };
    using S = vorn::shell::Switches;
    const std::vector<Case> cases = {
        {vorn::shell::Switch::JAUTO, &S::jobAuto, 14, "f_AJOB", ""},
        {vorn::shell::Switch::SFTP, &S::sftp, 15, "f_aSFTP", ""},
        {vorn::shell::Switch::BACKUP, &S::backup, 16, "f_Bak", ""},
        {vorn::shell::Switch::ALERT, &S::alert, 26, "f_ALERT", ""},
        {vorn::shell::Switch::KYO, &S::kyo, 27, "lKYO", "logKYO"},
        {vorn::shell::Switch::QUA, &S::qua, 28, "lQUA", "logQUA"},
        {vorn::shell::Switch::TAC, &S::tac, 29, "lTAC", "logTAC"},
        {vorn::shell::Switch::RUNSTOP, &S::runStop, 0, "f_RUNSTOP", ""},
        {std::nullopt, &S::noBC, 0, "sNoBC", ""},
    };
    for (const Case& c : cases) {
        for (bool on : {true, false, true}) {
            // Emptied before each call because the map is compared whole: turning KYO on must
            // leave exactly {27: true}, so touching a second button would fail too.
            site.view.buttons.clear();
            if (c.which)
                sw.setSwitch(*c.which, on);
            else
                sw.setNoBC(on);
            EXPECT_EQ((sw.*c.get)(), on) << c.entry;
            EXPECT_EQ(site.view.checks[c.entry], on) << c.entry;
            if (c.button)
                EXPECT_EQ(site.view.buttons, (std::map<int, bool>{{c.button, on}})) << c.entry;
            else
                EXPECT_TRUE(site.view.buttons.empty()) << c.entry;
            // Rows with a key expect "1" or "0" straight after the call, with no separate save
            // step. The others look up an empty key name, which must read as an empty string.
            EXPECT_EQ(site.svc().iniREAD("Industria40", c.iniKey),
                      c.iniKey.empty() ? "" : (on ? "1" : "0"))
                << c.entry;
        }
        if (!c.iniKey.empty())
            site.svc().ini().iniWRITE("Industria40", c.iniKey, "");
    }
    // The flags are the settings the rest of the server reads.
    sw.setSwitch(vorn::shell::Switch::BACKUP, false);
    // The loop left BACKUP and KYO on, so a false here can only come from the calls just made; it
    // shows that setSwitch changes the shared settings object itself.
    EXPECT_FALSE(site.s.backup.faiBAK);
    sw.setSwitch(vorn::shell::Switch::KYO, false);
    EXPECT_FALSE(site.s.i40.logKYO);
    // noBC kept in the server's own flag once it is bound.
    bool serverNoBC = false;
    // setNoBC already worked in the loop with nothing bound. After binding, it writes through this
    // pointer, so the variable has to stay alive as long as the setter may be called.
    sw.bindNoBC(&serverNoBC);
    sw.setNoBC(true);
    EXPECT_TRUE(serverNoBC);
    EXPECT_TRUE(sw.noBC());
}

TEST(Switches, TheJobSwitchLogsAndSetsPanelFoursToolTip) {
    SchedulerSite site(DateTime::ymd(2025, 4, 8, 9, 0, 5));
    site.switches->setSwitch(vorn::shell::Switch::JAUTO, true);
    EXPECT_EQ(site.view.panel4ToolTip, "True");
    site.switches->setSwitch(vorn::shell::Switch::JAUTO, false);
    EXPECT_EQ(site.view.panel4ToolTip, "False");
    // The whole day's log is compared, so each call must add one line and nothing else, in call
    // order. Both lines carry the 09:00:05 given to the fixture.
    EXPECT_EQ(
        site.logLines("2025-04-08"),
        (std::vector<std::string>{"2025-04-08 09:00:05 \xA6 JOBCREATE: ON *****************",
                                  "2025-04-08 09:00:05 \xA6 JOBCREATE: OFF ****************"}));
}

TEST(Switches, StartUpAppliesTheSettingsThroughTheSetters) {
    struct Case {
        vorn::test::IniLines lines;
        bool kyo, qua, tac, backup, sftp, jobAuto, alert, runStop, automatic;
        std::string panel4, panel4ToolTip;
        int interval;
    };
    // The second row reverses every default except QUA, which has no INI line and therefore must
    // stay on between two switches that are turned off.
    const std::vector<Case> cases = {
        // Nothing configured: automatic mode, the production-log switches and tracking on,
        // the rest off.
        {{}, true, true, true, false, true, false, false, false, true, "10.000", "False", 10000},
        {{{"Industria40", "logKYO=0"},
          {"Industria40", "logTAC=0"},
          {"Backup", "faiBAK=1"},
          {"Impostazioni", "autoSFTP=0"},
          {"Impostazioni", "autoJOB=1"},
          {"Impostazioni", "avviARE=0"},
          {"Impostazioni", "timerMS=2500"},
          {"Notifiche", "notifyALL=1"},
          {"Notifiche", "notifySTOP=1"}},
         false,
         true,
         false,
         true,
         false,
         true,
         true,
         true,
         false,
         "2.500",
         "True",
         2500},
    };
    for (const Case& c : cases) {
        SettingsFolder f(c.lines);
        SchedulerView view;
        vorn::shell::AutoMode mode(f.svc(), view);
        vorn::shell::Switches sw(f.svc(), f.s, mode);
        // Both readers get the same settings object and the same Switches, and every check comes
        // after both have run. The view starts empty in each case, so the states it shows come
        // from this start-up alone.
        vorn::shell::initINI(f.s, f.svc(), sw);
        vorn::shell::initINI_BAK(f.s, f.svc(), sw);
        EXPECT_EQ(sw.kyo(), c.kyo);
        EXPECT_EQ(sw.qua(), c.qua);
        EXPECT_EQ(sw.tac(), c.tac);
        EXPECT_EQ(sw.backup(), c.backup);
        EXPECT_EQ(sw.sftp(), c.sftp);
        EXPECT_EQ(sw.jobAuto(), c.jobAuto);
        EXPECT_EQ(sw.alert(), c.alert);
        EXPECT_EQ(sw.runStop(), c.runStop);
        EXPECT_EQ(sw.automatic(), c.automatic);
        EXPECT_EQ(view.checks["lKYO"], c.kyo);
        // Reading a missing key of this map gives false, so it is the row with faiBAK=1 that shows
        // the button was really pressed.
        EXPECT_EQ(view.buttons[16], c.backup);
        EXPECT_EQ(f.svc().dialogs().statusText(4), c.panel4);
        EXPECT_EQ(view.panel4ToolTip, c.panel4ToolTip);
        EXPECT_EQ(sw.timerInterval(), c.interval);
        // The start-up call writes the three switches back, as "1" or "0".
        EXPECT_EQ(f.svc().iniREAD("Industria40", "logKYO"), c.kyo ? "1" : "0");
        EXPECT_EQ(f.svc().iniREAD("Industria40", "logQUA"), c.qua ? "1" : "0");
        EXPECT_EQ(f.svc().iniREAD("Industria40", "logTAC"), c.tac ? "1" : "0");
        // Off with the job panel shown when automatic mode is off.
        EXPECT_EQ(view.calls.front().rfind(c.automatic ? "mode(1,1," : "mode(0,1,", 0), 0u)
            << view.calls.front();
        // The rest of the INI file is left as it was.
        const std::string ini = TestFolder::read(f.fx.dir / "VornSERVER_ZIRA.ini");
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the file still opens with its comment line. Writing the three switches back must
        // keep comments and foreign keys such as mapDIR.
        EXPECT_EQ(ini.rfind("; program folder of a settings test\r\n", 0), 0u);
        EXPECT_NE(ini.find("mapDIR=\\\\srv\\intake\r\n"), std::string::npos);
    }
}
