#include "app/production_db_host.h"

#include "jobs/catalogue.h"
#include "shell/settings_readers.h"

namespace vorn::app {

std::string ServerProductionDbHost::customerName(const std::string& code) {
    return jobs::z_descriZIONE(server_.services().window().lisCLI, code);
}

std::string ServerProductionDbHost::productName(const std::string& code) {
    return jobs::z_descriZIONE(server_.services().window().lisTAR, code);
}

bool ServerProductionDbHost::testPATHFTP(const std::string& folder) {
    return vorn::shell::testPATHFTP(server_.services(), server_.host(), folder);
}

void ServerProductionDbHost::progress(int min, int max, int value) {
    server_.window().hBAR.setBar(min, max, value);
}

} // namespace vorn::app
