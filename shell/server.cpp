/*
 * Sets up the server's services and window state, passes setting changes on and connects command
 * names to their handlers. A change arriving at WindowSettingsHost is applied to the window first
 * and then, for most setters, handed to the switches of the scheduler side if they are bound.
 * Commands take the other direction: bindCommands() gives the command bar handlers that call the
 * server itself or the operations of a subsystem. The operations structure is shared by both
 * paths, so what is bound in it decides how far a call gets.
 */
#include "shell/server.h"

#include "platform/vb_format.h"
#include "shell/shutdown.h"
#include "shell/test_mode.h"

namespace vorn::shell {

// --- WindowSettingsHost ---

SettingsHost* WindowSettingsHost::next() const { return server_.operations().switches; }

void WindowSettingsHost::setTimerInterval(int ms, const std::string& panelText) {
    MainWindowState& w = server_.window();
    // Both timers get the interval, so it holds in automatic and in manual mode.
    w.timAUTO.interval = ms;
    w.timALL.interval = ms;
    server_.services().dialogs().setStatusText(4, panelText);
    // next() reads the operations anew on each call, so the scheduler side may be bound or unbound
    // while this host lives.
    if (next())
        next()->setTimerInterval(ms, panelText);
    // Comes after the forwarding, so the notice also covers what the next host did.
    w.changed();
}

void WindowSettingsHost::setPanel4ToolTip(const std::string& text) {
    server_.window().panelToolTip[4] = text;
    if (next())
        next()->setPanel4ToolTip(text);
    server_.window().changed();
}

// Not handed to next() like the other setters: the server passes it straight to the window state.
void WindowSettingsHost::setAUTO(bool on, bool showJobPanel, const std::string& caption) {
    server_.setAUTO(on, showJobPanel, caption);
}

// f_RUNSTOP's check mark is the window's own; without the scheduler side bound, any other
// switch is shown on its button and menu entry only.
void WindowSettingsHost::setSwitch(Switch which, bool on) {
    if (which == Switch::RUNSTOP)
        server_.commands().setChecked("f_RUNSTOP", on);
    if (next()) {
        next()->setSwitch(which, on);
    } else if (which != Switch::RUNSTOP) {
        const SwitchControl& c = switchControl(which);
        server_.window().showSwitch(c.button, c.entry, on);
    }
}

void WindowSettingsHost::setListButtons(bool enabled) {
    for (int b = 5; b <= 7; ++b)
        server_.commands().setButtonEnabled(b, enabled);
    if (next())
        next()->setListButtons(enabled);
}

void WindowSettingsHost::resetIpCheck() {
    server_.commands().setButtonPressed(23, false);
    if (next())
        next()->resetIpCheck();
}

void WindowSettingsHost::releaseDiskButton() {
    server_.commands().setButtonPressed(22, false);
    if (next())
        next()->releaseDiskButton();
}

// --- Server ---

Server::Server(Options o) : host_(*this) {
    Services::Options so;
    so.programFolder = o.programFolder;
    so.clock = std::move(o.clock);
    so.dialogs = std::move(o.dialogs);
    so.processRunner = std::move(o.runner);
    // The order is needed: the window state is built on the services, and everything after it
    // works on the window.
    services_ = std::make_unique<Services>(std::move(so));
    programFolder_ = services_->paths().programFolder();
    window_ = std::make_unique<MainWindowState>(*services_, ops_);
    window_->fontSize = dpiREAD(o.logicalDpi);
    modoTEST = o.inIDE;
    if (modoTEST) {
        window_->caption = kCaptionTestMode;
        // Set before any command is bound, so this mark cannot run the handler of sTEST.
        window_->commands.setChecked("sTEST", true);
    }
    bindCommands();
}

Server::~Server() = default;

void Server::setAUTO(bool on, bool showJobPanel, const std::string& caption) {
    window_->setAUTO(on, showJobPanel, caption);
}

void Server::refresh() {
    MainWindowState& w = *window_;
    // Must be read before the next line turns automatic mode off; the last line of the method
    // restores it.
    const bool wasAuto = w.commands.button(2).pressed;
    setAUTO(false, false, kNotInContext);
    // Stopped after the setAUTO call, so whatever that call does to the manual timer, it is off
    // while the intake runs.
    w.timALL.enabled = false;
    w.aBAR.setWipRun(false);
    w.changed();
    ops_.intake->leggiNEWMAIL();
    setAUTO(wasAuto, true, kNotInContext);
}

void Server::compressedBackup() {
    // Automatic mode is requested again at the end whatever it was before, unlike in refresh(),
    // which restores the earlier state.
    setAUTO(false, true, kNotInContext);
    ops_.scheduler->zipFOLDER(true);
    setAUTO(true, true, kNotInContext);
}

void Server::openDailyLog() {
    const std::string log = services_->log().fileFor(services_->clock().today());
    // Two forms of the path are needed: the configured text for the existence check and the
    // messages, the resolved one for the editor.
    const std::string native = services_->paths().resolveText(log);
    Processes& p = services_->processes();
    if (!isTrue(services_->fileEXISTS(log))) {
        p.openFAILED(log, 2);
        return;
    }
    platform::ProcessRequest r;
    // In a text editor, as the operator reads it (the default program of a .log may be none).
    r.argv = toolArgv(settings_.tools.cmdLOG, {{"file", native}});
    // Codes up to 32 count as failure: 32 is reported, 33 is not.
    if (const int code = p.openWith(std::move(r)); code <= 32)
        p.openFAILED(log, code);
}

// Looks at the operations as they are during this call. A subsystem that is null now gets no
// handlers, and binding it later has no effect on the commands until this runs again.
void Server::bindCommands() {
    CommandBar& c = window_->commands;

    // The shell's own.
    // f_END closes the window, which runs the shut-down; without a window (named at start-up)
    // the shut-down runs at once.
    c.bind("f_END", [this](bool) {
        // Looked up when the command runs, not when it is bound, so a window that is set later is
        // still closed properly.
        if (ops_.window)
            ops_.window->requestClose();
        else
            runShutdown(*this, false);
    });
    c.bind("sTEST", [this](bool) { sTEST_Click(*this); });
    // The flag goes straight into the settings in memory, without passing through the settings
    // host.
    c.bind("notifySTOP", [this](bool on) { settings_.notifiche.notifySTOP = on; });
    c.bind("noBC", [this](bool on) { noBC = on; });
    c.bind("pdfCOMPRIMI", [this](bool on) { pdfCOMPRIMI = on; });
    c.bind("minilog", [this](bool) { window_->wipSIGN(true); });
    c.bind("dailyLog", [this](bool) { openDailyLog(); });

    // Automatic mode: the scheduler side's setAUTO, or the window's own timers.
    c.bind("setAUTO", [this](bool on) { setAUTO(on, true, kNotInContext); });
    // The switches: through the scheduler side, which holds their flags.
    if (ops_.switches) {
        // The handlers keep this pointer itself and do not look at the operations again, so the
        // host must live as long as they can be called. The same holds for the subsystem pointers
        // captured below.
        SettingsHost* h = ops_.switches;
        for (const SwitchControl& sw : kSwitchControls)
            if (sw.which != Switch::RUNSTOP) // f_RUNSTOP is bound as notifySTOP
                c.bind(sw.setter, [h, which = sw.which](bool on) { h->setSwitch(which, on); });
    }

    // Operations of the other subsystems: the entries of an unbound one stay disabled.
    if (IntakeOperations* in = ops_.intake) {
        c.bind("leggiNEWMAIL", [in](bool) { in->leggiNEWMAIL(); });
        // Goes through the server, which takes automatic mode off around the intake; leggiNEWMAIL
        // above calls the intake directly and leaves the mode alone.
        c.bind("refresh", [this](bool) { refresh(); });
        c.bind("showAll", [in](bool) { in->jobMOSTRA(4); });
    }
    if (JobOperations* j = ops_.jobs)
        c.bind("jobMakeALL", [j](bool) { j->jobMakeALL(true); });
    if (SchedulerOperations* sc = ops_.scheduler) {
        // compressedBackup() uses the scheduler pointer without a check, so its command may be
        // bound only inside this condition.
        c.bind("backupZIP", [this](bool) { compressedBackup(); });
        c.bind("backupALL", [sc](bool) { sc->backupALL(true); });
        c.bind("backupDAY", [sc](bool) { sc->backupDAY(true); });
    }
    if (NoticeOperations* n = ops_.notices) {
        c.bind("mailNOTIFICA", [n](bool) { n->mailNOTIFICA(); });
        c.bind("sendREPORT_TEST", [n](bool) { n->sendREPORT_TEST(); });
    }
    if (OfficeOperations* o = ops_.office) {
        c.bind("statPARAMS", [o](bool) { o->statPARAMS(); });
        c.bind("frmANN", [o](bool) { o->frmANN(); });
        c.bind("sMERGE", [o](bool) { o->sMERGE(); });
        c.bind("frmABOUT", [o](bool) { o->frmABOUT(); });
    }
    if (LinkOperations* l = ops_.links) {
        c.bind("kyolOGGA", [l](bool) { l->kyolOGGA(); });
        c.bind("kyolOGGAhelp", [l](bool) { l->kyolOGGAhelp(); });
    }
    if (TrackingOperations* t = ops_.tracking) {
        // These handlers ignore the check state they receive, because each command is a plain
        // action and not a switch.
        c.bind("inviaMDB", [t](bool) { t->inviaMDB(); });
        c.bind("trackFULLUPDATE", [t](bool) { t->trackFULLUPDATE(); });
        c.bind("dbTrackingUPDATE", [t](bool) { t->dbTrackingUPDATE(); });
        c.bind("track2DCOMMUPDATE", [t](bool) { t->track2DCOMMUPDATE(); });
        c.bind("trackRACCMARKET", [t](bool) { t->trackRACCMARKET(); });
        c.bind("trackPOSTATIME", [t](bool) { t->trackPOSTATIME(); });
        c.bind("trackAGGIORNAESITI", [t](bool) { t->trackAGGIORNAESITI(); });
        c.bind("trackBROWSEPARSED", [t](bool) { t->trackBROWSEPARSED(); });
    }
}

} // namespace vorn::shell
