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
    shell::ProgressBar& bar = server_.window().hBAR;
    bar.setBarMin(min);
    bar.setBarMax(max);
    bar.setBarValue(value);
}

} // namespace vorn::app
