// A MariaDB peer on 127.0.0.1 that goes silent, drips or floods
// (tests/support/stalling_mariadb_peer.py): it never greets ("silent"); or it greets, takes any
// login and answers no command ("login"), answers the first command one byte a second
// ("drip"), or gives every statement a result whose rows never end ("flood"). Its events file
// gets one line per connection once it has gone silent or started to drip or flood.
#pragma once

#include "platform/process.h"
#include "support/program.h"
#include "support/test_folder.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace vorn::test {

class StallingMariaDbPeer {
public:
    explicit StallingMariaDbPeer(const std::string& mode) {
        platform::ProcessRequest rq;
        rq.argv = {"/usr/bin/python3",
                   std::string(VORN_SOURCE_DIR) + "/tests/support/stalling_mariadb_peer.py",
                   (dir_ / "port").string(), events().string(), mode};
        process_ = runner_.start(rq);
        if (!process_ || !waitFor([&] { return std::filesystem::exists(dir_ / "port"); },
                                  std::chrono::seconds(60)))
            throw std::runtime_error("the stalling MariaDB peer does not listen");
        port = static_cast<unsigned>(std::stoul(TestFolder::read(dir_ / "port")));
    }
    ~StallingMariaDbPeer() {
        if (process_ && !process_->poll())
            process_->kill();
    }
    StallingMariaDbPeer(const StallingMariaDbPeer&) = delete;
    StallingMariaDbPeer& operator=(const StallingMariaDbPeer&) = delete;

    std::filesystem::path events() const { return dir_ / "events"; }
    // How many connections have gone silent (dripped, flooded) so far.
    long silentConnections() const {
        if (!std::filesystem::exists(events()))
            return 0;
        const std::string text = TestFolder::read(events());
        return std::count(text.begin(), text.end(), '\n');
    }

    unsigned port = 0;

private:
    TestFolder dir_;
    platform::ProcessRunner runner_;
    std::unique_ptr<platform::RunningProcess> process_;
};

} // namespace vorn::test
