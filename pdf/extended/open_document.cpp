// OpenDoc: hands the output file to the desktop's opener. The opener is started with an
// argument vector (never through a shell, so no byte of the path can become a command), in a
// session of its own, and not waited for; openers that have ended are collected on the next
// call, so none is left behind as a zombie for longer than that.
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <mutex>
#include <string>
#include <vector>

#include "pdf/detail/document.h"

extern char** environ;

namespace vorn::pdf {

namespace {

// Openers started and not yet collected, for every instance of the process.
std::mutex& StartedMutex() {
    static std::mutex m;
    return m;
}

std::vector<pid_t>& StartedOpeners() {
    static std::vector<pid_t> pids;
    return pids;
}

void CollectEndedOpeners() {
    std::vector<pid_t>& pids = StartedOpeners();
    for (std::size_t i = 0; i < pids.size();) {
        int status = 0;
        const pid_t r = waitpid(pids[i], &status, WNOHANG);
        if (r == pids[i] || r < 0) {
            pids[i] = pids.back();
            pids.pop_back();
        } else {
            ++i;
        }
    }
}

} // namespace

void vbPDF::OpenDoc() {
    Document& impl = *document_;
    if (impl.writer().path().empty())
        return;
    std::string program =
        impl.hooks().opener.empty() ? std::string("xdg-open") : impl.hooks().opener;
    std::string path = impl.writer().path();
    char* argv[] = {program.data(), path.data(), nullptr};

    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0)
        return;
    // A session of its own: the viewer outlives the server's terminal and process group.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    std::lock_guard<std::mutex> lock(StartedMutex());
    CollectEndedOpeners();
    // No result and no error check: a missing opener leaves the file unopened.
    if (posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ) == 0)
        StartedOpeners().push_back(pid);
    posix_spawnattr_destroy(&attr);
}

} // namespace vorn::pdf
