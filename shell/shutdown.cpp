#include "shell/shutdown.h"

#include "shell/server.h"
#include "shell/temp_files.h"

namespace vorn::shell {

namespace {

constexpr const char* kEsco = "***** ESCO ****************";
constexpr const char* kStarRule = "***************************";

} // namespace

const char* exitQuestion() {
    return "Stai per chiudere Vorn Server ZIRA\r\n\r\nSe non sei certo di quello che stai\r\n"
           "facendo premi annulla.";
}

bool runShutdown(Server& server, bool confirmed) {
    Services& svc = server.services();
    MainWindowState& w = server.window();
    const Settings& s = server.settings();

    // No timer runs while the shut-down goes on.
    const bool wasAuto = w.timAUTO.enabled;
    server.setAUTO(false, true, kNotInContext);
    w.aBAR.setWipRun(false);
    w.timAUTO.enabled = false;
    w.timALL.enabled = false;
    w.changed();

    // The daily log notes the close request.
    svc.logWRITE(std::string(kEsco) + " ", "???", "");

    // The operator confirms, unless the close is already confirmed or in test mode.
    if (!server.modoTEST && !confirmed) {
        const platform::Answer a = svc.dialogs().msgBox(exitQuestion(), platform::Buttons::OKCancel,
                                                        platform::Icon::Question, kExitTitle, 2);
        if (a != platform::Answer::OK) {
            server.setAUTO(wasAuto, true, kNotInContext);
            w.timAUTO.enabled = wasAuto;
            w.timALL.enabled = !wasAuto;
            w.changed();
            return false;
        }
    }

    // The stop mail, when the settings ask for it, within the close's own limit: a slow mail
    // server does not hold the close.
    if (!server.modoTEST && s.notifiche.notifySTOP && server.operations().notices)
        server.operations().notices->mailSEND_STOP("END SERVER", "Arresto del server",
                                                   s.notifiche.mailWNG, s.notifiche.stopTIMEOUT);

    // The network drives are unmapped.
    if (!server.modoTEST) {
        const std::pair<std::string, std::string> maps[] = {
            {s.general.vornDRV, s.general.vornDIR},
            {s.general.mapDRV, s.general.mapDIR},
            {s.general.jobDRV, s.general.jobDIR},
            {s.backup.bakDayDRV, s.backup.bakDaySRV},
            {s.i40.i40UNIT, s.i40.i40PATH}};
        for (const auto& [drive, share] : maps) {
            svc.logWRITE(std::string(kStarRule) + " ", "elimino lan maps [" + share + "]", "");
            std::string d = drive;
            svc.drives().mapDRIVE(d, share, false, "", "");
        }
    }

    // Temporary files removed.
    svc.logWRITE(std::string(kStarRule) + " ", "elimino *.TEMP", "");
    delTEMPFILES(svc);

    // The closing lines of the daily log.
    svc.logWRITE(std::string(kEsco) + "*", "************** [END]", "");
    svc.logWRITE(std::string(kStarRule) + "*", "**************", "");

    // Ended: the instance lock is released.
    server.ended = true;
    server.instanceLock().release();
    return true;
}

} // namespace vorn::shell
