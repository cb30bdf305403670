// A program folder for the settings readers: a share table whose shares exist as local folders,
// an INI built from (section, line) pairs, the shell services on it, and a host that records
// what the readers switch, with the number of log lines written before each call.
#pragma once

#include "shell/settings.h"
#include "shell/settings_readers.h"
#include "support/daily_log.h"
#include "support/ini_text.h"

#include "platform/vb_text.h"
#include "shell_fixture.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vorn::test {

class RecordingHost : public shell::SettingsHost {
public:
    explicit RecordingHost(const platform::ListTable& log) : log_(log) {}
    // "name(args)@n": n log lines had been written when the call came.
    std::vector<std::string> calls;

    void setTimerInterval(int ms, const std::string& panel) override {
        note("setTimerInterval(" + std::to_string(ms) + "," + panel + ")");
    }
    void setPanel4ToolTip(const std::string& t) override { note("setPanel4ToolTip(" + t + ")"); }
    void setAUTO(bool on, bool show, const std::string& caption) override {
        note(std::string("setAUTO(") + tf(on) + "," + tf(show) + "," + caption + ")");
    }
    void setSwitch(shell::Switch which, bool on) override {
        note(std::string(shell::switchControl(which).setter) + "(" + tf(on) + ")");
    }
    void setListButtons(bool on) override { note(std::string("setListButtons(") + tf(on) + ")"); }
    void resetIpCheck() override { note("resetIpCheck()"); }
    void releaseDiskButton() override { note("releaseDiskButton()"); }

private:
    static const char* tf(bool v) { return v ? "1" : "0"; }
    void note(const std::string& c) { calls.push_back(c + "@" + std::to_string(log_.count())); }
    const platform::ListTable& log_;
};

class SettingsFolder {
public:
    // The shares every run needs, as the INI names them, and the folders behind them.
    static IniLines requiredShares() {
        return {{"Impostazioni", "mapDIR=\\\\srv\\intake"},
                {"Impostazioni", "vornDIR=\\\\srv\\vorn"},
                {"Impostazioni", "jobDIR=\\\\srv\\job"},
                {"Backup", "bakDaySRV=\\\\srv\\bak"}};
    }

    // `lines` come first in their section, so they win over the required shares (of two equal
    // keys the first counts). Sections are grouped without regard to letter case, each written
    // with the spelling it first has.
    // (The readers' boxes offer only OK, so the dialogs need no answers.)
    explicit SettingsFolder(const IniLines& lines) : host(fx.services->window().no_lstLOG) {
        for (const char* share : {"intake", "vorn", "job", "bak", "prod"})
            std::filesystem::create_directories(fx.dir / "shares" / share);
        // The intake folder of the default PathFTP.
        std::filesystem::create_directories(fx.dir / "shares" / "intake" / "qmz_ftp");
        TestFolder::write(fx.dir / "VornSERVER_ZIRA_shares.ini", kShares);
        svc().paths().reloadShareTable();
        writeIni(lines);
        svc().ini().setFileINI(svc().peRC() + "VornSERVER_ZIRA.ini");
    }

    void writeIni(const IniLines& lines) {
        IniLines all = lines;
        for (const auto& l : requiredShares())
            all.push_back(l);
        TestFolder::write(fx.dir / "VornSERVER_ZIRA.ini",
                          "; program folder of a settings test\r\n" + iniText(all));
    }

    shell::Services& svc() { return *fx.services; }

    // Every reader, in the order of start-up.
    void readAll() {
        shell::initLISTE(svc());
        shell::initINI(s, svc(), host);
        shell::initINI_SQL(s, svc());
        shell::initINI_PDF(s, svc());
        shell::initINI_REP(s, svc());
        shell::initINI_BAK(s, svc(), host);
        shell::initINI_I40(s, svc());
        shell::initINI_IP(s, svc(), host);
    }

    // The daily log's lines without their time stamp and " ¦ ".
    std::vector<std::string> log() const {
        return vorn::test::dailyLogLines(fx.dir / "2025-04-07_VornServer_ZIRA.log");
    }
    std::string logText() const {
        return TestFolder::read(fx.dir / "2025-04-07_VornServer_ZIRA.log");
    }

    std::vector<std::pair<std::string, std::string>> info() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& r : svc().window().lvwINFO.rows())
            out.emplace_back(r.cell(0), r.cell(1));
        return out;
    }

    ShellFixture fx;
    RecordingHost host;
    shell::Settings s;
};

} // namespace vorn::test
