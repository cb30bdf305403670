// A hostile SFTP peer on 127.0.0.1 for the tests of time limits: tests/support/
// stalling_sftp_server.py serving a folder, whose reads stop answering past a number of bytes
// (or answer slowly), with a host key of its own and the known-hosts file that accepts it.
#pragma once

#include "platform/process.h"
#include "support/program.h"
#include "support/test_folder.h"
#include "support/tools.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace vorn::test {

class StallingSftpPeer {
public:
    // Serves `root`; reads past `stallAfter` bytes of a file are never answered, and with
    // `delayMs` every read waits that long first.
    StallingSftpPeer(const std::filesystem::path& root, long stallAfter, int delayMs = 0) {
        const auto key = keys_ / "host_key";
        if (runTool({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key.string()}).exitCode !=
            0)
            throw std::runtime_error("ssh-keygen failed");
        platform::ProcessRequest rq;
        rq.argv = {"/usr/bin/python3",
                   std::string(VORN_SOURCE_DIR) + "/tests/support/stalling_sftp_server.py",
                   (keys_ / "port").string(),
                   root.string(),
                   user,
                   password,
                   key.string(),
                   std::to_string(stallAfter),
                   std::to_string(delayMs)};
        process_ = runner_.start(rq);
        if (!process_)
            throw std::runtime_error("the stalling SFTP peer did not start");
        if (!waitFor([&] { return std::filesystem::exists(keys_ / "port"); },
                     std::chrono::seconds(60)))
            throw std::runtime_error("the stalling SFTP peer does not listen");
        port = std::stoi(TestFolder::read(keys_ / "port"));
        knownHosts = keys_ / "known_hosts";
        TestFolder::write(knownHosts, "[127.0.0.1]:" + std::to_string(port) + " " +
                                          TestFolder::read(key.string() + ".pub"));
    }
    ~StallingSftpPeer() {
        if (process_ && !process_->poll())
            process_->kill();
    }
    StallingSftpPeer(const StallingSftpPeer&) = delete;
    StallingSftpPeer& operator=(const StallingSftpPeer&) = delete;

    const std::string user = "vorn-peer";
    const std::string password = "stall-pw-31";
    int port = 0;
    std::filesystem::path knownHosts;

private:
    TestFolder keys_;
    platform::ProcessRunner runner_;
    std::unique_ptr<platform::RunningProcess> process_;
};

} // namespace vorn::test
