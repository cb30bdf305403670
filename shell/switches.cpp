#include "shell/switches.h"

#include "shell/services.h"

namespace vorn::shell {

Switches::Switches(Services& services, Settings& settings, AutoMode& mode)
    : svc_(services), settings_(settings), mode_(mode) {}

void Switches::show(int button, const char* entry, bool on) {
    mode_.view().showSwitch(button, entry, on);
}

void Switches::writeI40(const char* key, bool on) {
    svc_.ini().iniWRITE("Industria40", key, on ? "1" : "0");
}

void Switches::setTimerInterval(int ms, const std::string& panelText) {
    intervalMs_ = ms;
    svc_.dialogs().setStatusText(4, panelText);
}

void Switches::setPanel4ToolTip(const std::string& text) { mode_.view().setPanel4ToolTip(text); }

void Switches::setAUTO(bool on, bool showJobPanel, const std::string& caption) {
    mode_.setAUTO(on, showJobPanel, caption);
}

bool Switches::automatic() const { return mode_.automatic(); }

void Switches::setSFTP(bool on) {
    settings_.general.autoSFTP = on;
    show(15, "f_aSFTP", on);
}

void Switches::setJAUTO(bool on) {
    settings_.general.autoJOB = on;
    show(14, "f_AJOB", on);
    svc_.logWRITE("JOBCREATE", ": ", on ? "ON *****************" : "OFF ****************");
    mode_.view().setPanel4ToolTip(on ? "True" : "False");
}

void Switches::setRUNSTOP(bool on) {
    settings_.notifiche.notifySTOP = on;
    show(0, "f_RUNSTOP", on);
}

void Switches::setALERT(bool on) {
    settings_.notifiche.notifyALL = on;
    show(26, "f_ALERT", on);
}

void Switches::setBACKUP(bool on) {
    settings_.backup.faiBAK = on;
    show(16, "f_Bak", on);
}

void Switches::setKYO(bool on) {
    settings_.i40.logKYO = on;
    show(27, "lKYO", on);
    writeI40("logKYO", on);
}

void Switches::setQUA(bool on) {
    settings_.i40.logQUA = on;
    show(28, "lQUA", on);
    writeI40("logQUA", on);
}

void Switches::setTAC(bool on) {
    settings_.i40.logTAC = on;
    show(29, "lTAC", on);
    writeI40("logTAC", on);
}

void Switches::setNoBC(bool on) {
    if (noBCflag_)
        *noBCflag_ = on;
    else
        noBC_ = on;
    show(0, "sNoBC", on);
}

} // namespace vorn::shell
