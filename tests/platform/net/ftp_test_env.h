// The FTP test server of the test scripts: its account from the TEST_FTP_* variables and a
// folder of its own under the server's root for each test, removed again afterwards.
#pragma once

#include "platform/net/ftp_client.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace vorn::testenv {

inline std::string requireFtpEnv(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v)
        throw std::runtime_error(std::string("test server variable ") + name +
                                 " is not set (source the test-server environment)");
    return v;
}

inline platform::net::FtpAccount testFtpAccount() {
    platform::net::FtpAccount a;
    a.host = "127.0.0.1";
    a.port = static_cast<unsigned>(std::stoul(requireFtpEnv("TEST_FTP_PORT")));
    a.user = requireFtpEnv("TEST_FTP_USER");
    a.password = requireFtpEnv("TEST_FTP_PASS");
    a.connectTimeoutMs = 60000;
    a.idleTimeoutMs = 60000;
    return a;
}

// A subfolder of the FTP root: `remote` is its path on the server ("/name"), `local` the same
// folder on this machine's disk (the server serves a local folder).
class ScratchFtpFolder {
public:
    explicit ScratchFtpFolder(const std::string& tag) {
        static std::atomic<int> counter{0};
        name_ = "vt_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        local_ = std::filesystem::path(requireFtpEnv("TEST_FTP_ROOT")) / name_;
        std::filesystem::remove_all(local_);
    }
    ScratchFtpFolder(const ScratchFtpFolder&) = delete;
    ScratchFtpFolder& operator=(const ScratchFtpFolder&) = delete;
    ~ScratchFtpFolder() {
        std::error_code ec;
        std::filesystem::remove_all(local_, ec);
    }
    const std::string& name() const { return name_; }
    std::string remote() const { return "/" + name_; }
    const std::filesystem::path& local() const { return local_; }

private:
    std::string name_;
    std::filesystem::path local_;
};

} // namespace vorn::testenv
