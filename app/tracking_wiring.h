// Binds the delivery-outcome tracking into the running server: the runs of the menu
// "&Tracciatura" and the nightly run the scheduler starts. Each call works on the settings as
// start-up left them.
#pragma once

#include "backoffice/tracking.h"
#include "shell/server.h"

namespace vorn::app {

// The tracking of a server, with its links to the main window and the production database.
backoffice::Tracking makeTracking(shell::Server& server);

void bindTracking(shell::Server& server);

} // namespace vorn::app
