/*
 * Carries each setter call on to where its state belongs: the flag in the shared settings object,
 * the window reached through AutoMode's view and, for switches with an INI key, the [Industria40]
 * section. The automatic mode is passed straight to AutoMode, so no copy of it is kept here.
 */
#include "shell/switches.h"

#include "shell/services.h"

namespace vorn::shell {

Switches::Switches(Services& services, Settings& settings, AutoMode& mode)
    : svc_(services), settings_(settings), mode_(mode) {}

void Switches::show(int button, const char* entry, bool on) {
    mode_.view().showSwitch(button, entry, on);
}

// Each path has to yield a reference, so TAC leaves the switch by break and is served by the last
// return.
bool& Switches::flag(Switch which) {
    switch (which) {
    case Switch::SFTP:
        return settings_.general.autoSFTP;
    case Switch::JAUTO:
        return settings_.general.autoJOB;
    case Switch::RUNSTOP:
        return settings_.notifiche.notifySTOP;
    case Switch::ALERT:
        return settings_.notifiche.notifyALL;
    case Switch::BACKUP:
        return settings_.backup.faiBAK;
    case Switch::KYO:
        return settings_.i40.logKYO;
    case Switch::QUA:
        return settings_.i40.logQUA;
    case Switch::TAC:
        break;
    }
    return settings_.i40.logTAC;
}

// Only stores and shows: the caller formats panelText, so it must match ms.
void Switches::setTimerInterval(int ms, const std::string& panelText) {
    intervalMs_ = ms;
    svc_.dialogs().setStatusText(4, panelText);
}

void Switches::setPanel4ToolTip(const std::string& text) { mode_.view().setPanel4ToolTip(text); }

void Switches::setAUTO(bool on, bool showJobPanel, const std::string& caption) {
    mode_.setAUTO(on, showJobPanel, caption);
}

bool Switches::automatic() const { return mode_.automatic(); }

void Switches::setSwitch(Switch which, bool on) {
    const SwitchControl& c = switchControl(which);
    flag(which) = on;
    show(c.button, c.entry, on);
    if (which == Switch::JAUTO) {
        svc_.logWRITE("JOBCREATE", ": ", on ? "ON *****************" : "OFF ****************");
        mode_.view().setPanel4ToolTip(on ? "True" : "False");
    }
    if (c.i40Key)
        svc_.ini().iniWRITE("Industria40", c.i40Key, on ? "1" : "0");
}

// Once bindNoBC has given a flag, only that flag is written and noBC_ keeps its old value; binding
// copies nothing across.
void Switches::setNoBC(bool on) {
    if (noBCflag_)
        *noBCflag_ = on;
    else
        noBC_ = on;
    show(0, "sNoBC", on);
}

} // namespace vorn::shell
