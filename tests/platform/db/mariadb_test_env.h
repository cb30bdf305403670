// The MariaDB test server of the test scripts: its endpoint from the TEST_MYSQL_* variables and
// scratch databases that each test creates under a name of its own and drops again, so that
// test programs can run in parallel against the one server.
#pragma once

#include "platform/db/mariadb_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace vorn::testenv {

// A missing variable is a failure of the test, never a skip.
inline std::string requireEnv(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v)
        throw std::runtime_error(std::string("test server variable ") + name +
                                 " is not set (source the test-server environment)");
    return v;
}

inline platform::db::MariaDbEndpoint testMariaDb() {
    platform::db::MariaDbEndpoint ep;
    ep.host = "127.0.0.1";
    ep.port = static_cast<unsigned>(std::stoul(requireEnv("TEST_MYSQL_PORT")));
    ep.user = requireEnv("TEST_MYSQL_USER");
    ep.password = requireEnv("TEST_MYSQL_PASS");
    ep.connectTimeoutSec = 60;
    return ep;
}

// A TCP port on 127.0.0.1 on which nothing listens (bound once by us, then released).
inline unsigned closedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("cannot find a free port");
    ::close(s);
    return ntohs(a.sin_port);
}

// CREATE DATABASE on construction, DROP DATABASE on destruction.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const std::string& tag) {
        static std::atomic<int> counter{0};
        name_ = "vt_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        platform::db::MariaDbConnection c(testMariaDb());
        c.exec("DROP DATABASE IF EXISTS " + platform::db::MariaDbConnection::quote(name_));
        c.exec("CREATE DATABASE " + platform::db::MariaDbConnection::quote(name_) +
               " CHARACTER SET utf8mb4");
    }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;
    ~ScratchDatabase() {
        try {
            platform::db::MariaDbConnection c(testMariaDb());
            c.exec("DROP DATABASE IF EXISTS " + platform::db::MariaDbConnection::quote(name_));
        } catch (...) {
        }
    }
    const std::string& name() const { return name_; }
    platform::db::MariaDbEndpoint endpoint() const {
        platform::db::MariaDbEndpoint ep = testMariaDb();
        ep.database = name_;
        return ep;
    }

private:
    std::string name_;
};

} // namespace vorn::testenv
