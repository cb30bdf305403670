/*
 * Passes the range and value of a progress report to the main window's bar unscaled.
 */
#include "app/production_db_host.h"

namespace vorn::app {

void ServerProductionDbHost::progress(int min, int max, int value) {
    server_.window().hBAR.setBar(min, max, value);
}

} // namespace vorn::app
