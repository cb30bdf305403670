// The switches of the running server, each a flag with its setter that shows it on its toolbar
// check button and its menu entry's check mark (WindowView::showSwitch):
//
//   switch                        flag (in Settings)         button  menu entry
//   automatic mode                AutoMode                   2       f_AUTO
//   automatic job extraction      general.autoJOB            14      f_AJOB
//   automatic tracking download   general.autoSFTP           15      f_aSFTP
//   automatic backups             backup.faiBAK              16      f_Bak
//   notify every change           notifiche.notifyALL        26      f_ALERT
//   print-server log              i40.logKYO                 27      lKYO
//   inserter job-file export      i40.logQUA                 28      lQUA
//   inserter log copy             i40.logTAC                 29      lTAC
//   start and stop notices        notifiche.notifySTOP       -       f_RUNSTOP
//   no barcodes                   noBC() (or a bound flag)   -       sNoBC
//
// The flags live in the settings object, so the code that reads the settings sees the state in
// force. KYO, QUA and TAC also write their state into [Industria40] of the INI file on
// every call, the one at start-up included. Switches is the SettingsHost the settings readers
// call at start-up for these and for the timer interval (status-bar panel 4).
#pragma once

#include "shell/automode.h"
#include "shell/settings.h"
#include "shell/settings_readers.h"

#include <string>

namespace vorn::shell {

class Services;

class Switches final : public SettingsHost {
public:
    Switches(Services& services, Settings& settings, AutoMode& mode);

    // --- SettingsHost ---
    // The interval of timAUTO and timALL; panel 4 shows it ("#,##0").
    void setTimerInterval(int ms, const std::string& panelText) override;
    void setPanel4ToolTip(const std::string& text) override;
    void setAUTO(bool on, bool showJobPanel, const std::string& caption) override;
    // Sets the switch's flag and shows it. JAUTO also logs "JOBCREATE: ON/OFF ****..." and sets
    // panel 4's tool tip to "True" or "False"; KYO, QUA and TAC write their [Industria40] key.
    void setSwitch(Switch which, bool on) override;
    // The list buttons, the public-address check and the disk button are the window's alone
    // (WindowSettingsHost shows them); the switches keep no state for them.
    void setListButtons(bool) override {}
    void resetIpCheck() override {}
    void releaseDiskButton() override {}
    void setNoBC(bool on);

    // --- the flags ---
    bool automatic() const;
    bool jobAuto() const { return settings_.general.autoJOB; }
    bool sftp() const { return settings_.general.autoSFTP; }
    bool backup() const { return settings_.backup.faiBAK; }
    bool alert() const { return settings_.notifiche.notifyALL; }
    bool kyo() const { return settings_.i40.logKYO; }
    bool qua() const { return settings_.i40.logQUA; }
    bool tac() const { return settings_.i40.logTAC; }
    bool runStop() const { return settings_.notifiche.notifySTOP; }
    bool noBC() const { return noBCflag_ ? *noBCflag_ : noBC_; }
    // Keeps noBC in the given flag (the server's, which the print products read).
    void bindNoBC(bool* flag) { noBCflag_ = flag; }

    // The timers' interval in milliseconds (10,000 until start-up sets it).
    int timerInterval() const { return intervalMs_; }

    AutoMode& mode() { return mode_; }

private:
    bool& flag(Switch which);
    void show(int button, const char* entry, bool on);

    Services& svc_;
    Settings& settings_;
    AutoMode& mode_;
    int intervalMs_ = 10000;
    bool noBC_ = false;
    bool* noBCflag_ = nullptr;
};

} // namespace vorn::shell
