#include "shell/temp_files.h"

#include "shell/services.h"

namespace vorn::shell {

namespace {

void clean(Services& svc, const char* placeholder) {
    const std::string folder = svc.tempPERC();
    platform::FileLayer& files = svc.files();
    files.writeAll(folder + placeholder, "file temporaneo di Vorn SERVER\r\n");
    for (const platform::FileInfo& f : files.list(folder, "*.temp"))
        files.removeFile(folder + f.name);
}

} // namespace

void delTEMPFILES(Services& services) { clean(services, "VornServer_TEMP.temp"); }
void killTempFILES(Services& services) { clean(services, "VornServerZIRA.temp"); }

} // namespace vorn::shell
