// A hostile FTP peer on 127.0.0.1 for the tests of time limits: tests/support/
// dripping_ftp_server.py, one account whose uploads it reads at a few bytes a second.
#pragma once

#include "platform/process.h"
#include "support/program.h"
#include "support/test_folder.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace vorn::test {

class DrippingFtpPeer {
public:
    // Writes the uploads into `root`, reading `bytesPerSecond` of them a second.
    DrippingFtpPeer(const std::filesystem::path& root, long bytesPerSecond) {
        platform::ProcessRequest rq;
        rq.argv = {"/usr/bin/python3",
                   std::string(VORN_SOURCE_DIR) + "/tests/support/dripping_ftp_server.py",
                   (dir_ / "port").string(),
                   root.string(),
                   user,
                   password,
                   std::to_string(bytesPerSecond)};
        process_ = runner_.start(rq);
        if (!process_)
            throw std::runtime_error("the dripping FTP peer did not start");
        if (!waitFor([&] { return std::filesystem::exists(dir_ / "port"); },
                     std::chrono::seconds(60)))
            throw std::runtime_error("the dripping FTP peer does not listen");
        port = std::stoi(TestFolder::read(dir_ / "port"));
    }
    ~DrippingFtpPeer() {
        if (process_ && !process_->poll())
            process_->kill();
    }
    DrippingFtpPeer(const DrippingFtpPeer&) = delete;
    DrippingFtpPeer& operator=(const DrippingFtpPeer&) = delete;

    const std::string user = "vorn-drip";
    const std::string password = "drip-pw-57";
    int port = 0;

private:
    TestFolder dir_;
    platform::ProcessRunner runner_;
    std::unique_ptr<platform::RunningProcess> process_;
};

} // namespace vorn::test
