// Binds the delivery-outcome tracking and the production database into the running server: the
// runs of the menu "&Tracciatura", the nightly run the scheduler starts, the outcome replay and
// the database export. Each call works on the settings as start-up left them.
#pragma once

#include "app/production_db_host.h"
#include "backoffice/production_db.h"
#include "backoffice/tracking.h"
#include "shell/server.h"

namespace vorn::app {

class TrackingWiring final : public shell::TrackingOperations, public backoffice::TrackingHost {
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

    // The tracking's host: the main window's progress bar and automatic mode.
    void progress(int min, int max, int value) override;
    bool timAUTOEnabled() override;

private:
    // The production database and the tracking of the server, on the settings as they stand,
    // made for each run.
    backoffice::ProductionDb productionDb();
    template <typename Step> auto withTracking(Step step);

    shell::Server& server_;
    ServerProductionDbHost dbHost_{server_};
    // Where the last run's downloads stopped, for the next run.
    backoffice::TrackingResume resume_;
};

} // namespace vorn::app
