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

TrackingWiring::TrackingWiring(shell::Server& server) : server_(server) {
    server.operations().tracking = this;
}

TrackingWiring::~TrackingWiring() {
    if (server_.operations().tracking == this)
        server_.operations().tracking = nullptr;
}

void TrackingWiring::trackFULLUPDATE() { makeTracking(server_).trackFULLUPDATE(); }
std::string TrackingWiring::trackUPDATEALL() { return makeTracking(server_).trackUPDATEALL(); }
void TrackingWiring::track2DCOMMUPDATE() { makeTracking(server_).track2DCOMMUPDATE(); }
void TrackingWiring::trackRACCMARKET() { makeTracking(server_).trackRACCMARKET(); }
void TrackingWiring::trackPOSTATIME() { makeTracking(server_).trackPOSTATIME(); }
void TrackingWiring::trackAGGIORNAESITI() { makeTracking(server_).trackAGGIORNAESITI(); }
void TrackingWiring::trackBROWSEPARSED() { makeTracking(server_).trackBROWSEPARSED(); }

// The outcome replay of the tracking menu.
void TrackingWiring::dbTrackingUPDATE() {
    shell::Services& svc = server_.services();
    backoffice::ProductionDb db(backoffice::productionDbConfig(server_.settings(), svc.peRC()),
                                svc);
    db.dbTrackingUPDATE();
}

// The database export of the menu and of the scheduler.
void TrackingWiring::inviaMDB() {
    shell::Services& svc = server_.services();
    backoffice::ProductionDb db(backoffice::productionDbConfig(server_.settings(), svc.peRC()),
                                svc);
    db.inviaMDB();
}

} // namespace vorn::app
