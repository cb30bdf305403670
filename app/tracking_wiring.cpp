#include "app/tracking_wiring.h"

#include "backoffice/production_db.h"

namespace vorn::app {

backoffice::Tracking makeTracking(shell::Server& server) {
    shell::Services& svc = server.services();
    shell::Server* srv = &server;
    backoffice::TrackingLinks links;
    links.progress = [srv](int min, int max, int value) {
        shell::ProgressBar& bar = srv->window().hBAR;
        bar.setBarMin(min);
        bar.setBarMax(max);
        bar.setBarValue(value);
    };
    links.dbTrackUPDATE = [srv](const std::string& clsid, const std::string& date,
                                const std::string& status, const std::string& detail) {
        shell::Services& s = srv->services();
        backoffice::ProductionDb db(backoffice::productionDbConfig(srv->settings(), s.peRC()), s);
        db.dbTrackUPDATE(clsid, date, status, detail);
    };
    links.timAUTOEnabled = [srv] { return srv->window().timAUTO.enabled; };
    links.setAUTO = [srv](bool on, bool showJobPanel, const std::string& caption) {
        srv->setAUTO(on, showJobPanel, caption);
    };
    return backoffice::Tracking(backoffice::trackingConfig(server.settings(), svc.peRC()), svc,
                                std::move(links));
}

void bindTracking(shell::Server& server) {
    shell::ServerOperations& ops = server.operations();
    shell::Server* s = &server;
    ops.trackFULLUPDATE = [s] { makeTracking(*s).trackFULLUPDATE(); };
    ops.trackUPDATEALL = [s] { return makeTracking(*s).trackUPDATEALL(); };
    ops.trackRACCMARKET = [s] { makeTracking(*s).trackRACCMARKET(); };
    ops.trackPOSTATIME = [s] { makeTracking(*s).trackPOSTATIME(); };
    ops.trackAGGIORNAESITI = [s] { makeTracking(*s).trackAGGIORNAESITI(); };
    ops.track2DCOMMUPDATE = [s] { makeTracking(*s).track2DCOMMUPDATE(); };
    ops.trackBROWSEPARSED = [s] { makeTracking(*s).trackBROWSEPARSED(); };
}

} // namespace vorn::app
