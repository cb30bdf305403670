/*
 * Runs the tracking and database requests on objects made for the one call, so a run takes its
 * configuration from the settings as they stand at that moment. withTracking is the common path:
 * it makes the database, builds a Tracking over it, hands over the resume state and calls the
 * step. The outcome replay and the export need no Tracking and use productionDb directly.
 */
#include "app/tracking_wiring.h"

namespace vorn::app {

backoffice::ProductionDb TrackingWiring::productionDb() {
    shell::Services& svc = server_.services();
    return backoffice::ProductionDb(backoffice::productionDbConfig(server_.settings(), svc.peRC()),
                                    svc, server_.host(), dbHost_);
}

// The return type follows the step: a string for trackUPDATEALL, void for the other runs. db is
// declared before tracking, which uses it, and so is destroyed after it.
template <typename Step> auto TrackingWiring::withTracking(Step step) {
    shell::Services& svc = server_.services();
    backoffice::ProductionDb db = productionDb();
    backoffice::Tracking tracking(backoffice::trackingConfig(server_.settings(), svc.peRC()), svc,
                                  *this, server_.host(), db);
    // resume_ lives in this object and so outlasts the Tracking, which is gone when the run ends.
    tracking.resumeFrom(resume_);
    return step(tracking);
}

void TrackingWiring::progress(int min, int max, int value) {
    server_.window().hBAR.setBar(min, max, value);
}

bool TrackingWiring::timAUTOEnabled() { return server_.window().timAUTO.enabled; }

TrackingWiring::TrackingWiring(shell::Server& server) : server_(server) {
    server.operations().tracking = this;
}

TrackingWiring::~TrackingWiring() {
    // Another object may have taken the slot since; its pointer is left alone.
    if (server_.operations().tracking == this)
        server_.operations().tracking = nullptr;
}

void TrackingWiring::trackFULLUPDATE() {
    withTracking([](backoffice::Tracking& t) { t.trackFULLUPDATE(); });
}
std::string TrackingWiring::trackUPDATEALL() {
    return withTracking([](backoffice::Tracking& t) { return t.trackUPDATEALL(); });
}
void TrackingWiring::track2DCOMMUPDATE() {
    withTracking([](backoffice::Tracking& t) { t.track2DCOMMUPDATE(); });
}
void TrackingWiring::trackRACCMARKET() {
    withTracking([](backoffice::Tracking& t) { t.trackRACCMARKET(); });
}
void TrackingWiring::trackPOSTATIME() {
    withTracking([](backoffice::Tracking& t) { t.trackPOSTATIME(); });
}
void TrackingWiring::trackAGGIORNAESITI() {
    withTracking([](backoffice::Tracking& t) { t.trackAGGIORNAESITI(); });
}
void TrackingWiring::trackBROWSEPARSED() {
    withTracking([](backoffice::Tracking& t) { t.trackBROWSEPARSED(); });
}

// The outcome replay of the tracking menu.
void TrackingWiring::dbTrackingUPDATE() { productionDb().dbTrackingUPDATE(); }

// The database export of the menu and of the scheduler.
void TrackingWiring::inviaMDB() { productionDb().inviaMDB(); }

} // namespace vorn::app
