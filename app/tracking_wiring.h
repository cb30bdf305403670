// Binds the delivery-outcome tracking and the production database into the running server: the
// runs of the menu "&Tracciatura", the nightly run the scheduler starts, the outcome replay and
// the database export. Each call works on the settings as start-up left them.
#pragma once

#include "backoffice/tracking.h"
#include "shell/server.h"

namespace vorn::app {

// The tracking of a server, with its links to the main window and the production database.
backoffice::Tracking makeTracking(shell::Server& server);

class TrackingWiring final : public shell::TrackingOperations {
public:
    // Binds itself into the server's operations (the tracking).
    explicit TrackingWiring(shell::Server& server);
    ~TrackingWiring() override;
    TrackingWiring(const TrackingWiring&) = delete;
    TrackingWiring& operator=(const TrackingWiring&) = delete;

    void trackFULLUPDATE() override;
    std::string trackUPDATEALL() override;
    void dbTrackingUPDATE() override;
    void track2DCOMMUPDATE() override;
    void trackRACCMARKET() override;
    void trackPOSTATIME() override;
    void trackAGGIORNAESITI() override;
    void trackBROWSEPARSED() override;
    void inviaMDB() override;

private:
    shell::Server& server_;
};

} // namespace vorn::app
