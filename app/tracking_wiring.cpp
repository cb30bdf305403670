#include "app/tracking_wiring.h"

#include "backoffice/production_db.h"

namespace vorn::app {

backoffice::Tracking TrackingWiring::makeTracking() {
    shell::Services& svc = server_.services();
    return backoffice::Tracking(backoffice::trackingConfig(server_.settings(), svc.peRC()), svc,
                                *this);
}

void TrackingWiring::progress(int min, int max, int value) {
    shell::ProgressBar& bar = server_.window().hBAR;
    bar.setBarMin(min);
    bar.setBarMax(max);
    bar.setBarValue(value);
}

void TrackingWiring::dbTrackUPDATE(const std::string& clsid, const std::string& date,
                                   const std::string& status, const std::string& detail) {
    shell::Services& s = server_.services();
    backoffice::ProductionDb db(backoffice::productionDbConfig(server_.settings(), s.peRC()), s,
                                dbHost_);
    db.dbTrackUPDATE(clsid, date, status, detail);
}

bool TrackingWiring::timAUTOEnabled() { return server_.window().timAUTO.enabled; }

void TrackingWiring::setAUTO(bool on, bool showJobPanel, const std::string& caption) {
    server_.setAUTO(on, showJobPanel, caption);
}

TrackingWiring::TrackingWiring(shell::Server& server) : server_(server) {
    server.operations().tracking = this;
}

TrackingWiring::~TrackingWiring() {
    if (server_.operations().tracking == this)
        server_.operations().tracking = nullptr;
}

void TrackingWiring::trackFULLUPDATE() { makeTracking().trackFULLUPDATE(); }
std::string TrackingWiring::trackUPDATEALL() { return makeTracking().trackUPDATEALL(); }
void TrackingWiring::track2DCOMMUPDATE() { makeTracking().track2DCOMMUPDATE(); }
void TrackingWiring::trackRACCMARKET() { makeTracking().trackRACCMARKET(); }
void TrackingWiring::trackPOSTATIME() { makeTracking().trackPOSTATIME(); }
void TrackingWiring::trackAGGIORNAESITI() { makeTracking().trackAGGIORNAESITI(); }
void TrackingWiring::trackBROWSEPARSED() { makeTracking().trackBROWSEPARSED(); }

// The outcome replay of the tracking menu.
void TrackingWiring::dbTrackingUPDATE() {
    shell::Services& svc = server_.services();
    backoffice::ProductionDb db(backoffice::productionDbConfig(server_.settings(), svc.peRC()), svc,
                                dbHost_);
    db.dbTrackingUPDATE();
}

// The database export of the menu and of the scheduler.
void TrackingWiring::inviaMDB() {
    shell::Services& svc = server_.services();
    backoffice::ProductionDb db(backoffice::productionDbConfig(server_.settings(), svc.peRC()), svc,
                                dbHost_);
    db.inviaMDB();
}

} // namespace vorn::app
