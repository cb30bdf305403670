// Test access to the loopback SMTP sink: its connection details from the environment and the
// messages it delivered, decoded by Python's email package (tests/platform/net/read_mail.py).
// Header-only so that other test programs can use it too.
#pragma once

#include "support/tools.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorn::testing {

struct MailSink {
    int port = 0;
    std::string user;
    std::string pass;
    std::string outdir;
};

// The sink's details; a missing variable is a failure of the test run, never a skip.
inline MailSink mailSinkFromEnv() {
    auto need = [](const char* name) {
        const char* v = std::getenv(name);
        if (!v || !*v)
            throw std::runtime_error(std::string("test SMTP sink not configured: ") + name +
                                     " is not set (source the test-server environment)");
        return std::string(v);
    };
    MailSink s;
    s.port = std::stoi(need("TEST_SMTP_PORT"));
    s.user = need("TEST_SMTP_USER");
    s.pass = need("TEST_SMTP_PASS");
    s.outdir = need("TEST_SMTP_OUTDIR");
    return s;
}

// A port on 127.0.0.1 where nothing listens: bound, then released without listen().
inline int closedLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("cannot find a free loopback port");
    int port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// A helper server started by a test: its first output line is its port; it stops when its
// standard input closes (the destructor closes it and waits).
class SpawnedServer {
public:
    explicit SpawnedServer(const std::vector<std::string>& argv) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ < 0)
            throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            ::close(in[0]);
            ::close(in[1]);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> args;
            for (const auto& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(out[0]);
        if (line.empty())
            throw std::runtime_error("helper server did not start: " + argv[1]);
        port_ = std::stoi(line);
    }
    ~SpawnedServer() {
        ::close(stdin_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    SpawnedServer(const SpawnedServer&) = delete;
    SpawnedServer& operator=(const SpawnedServer&) = delete;
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int port_ = 0;
};

// A tag unique over parallel test programs, to find one's own messages in the shared sink.
inline std::string uniqueTag(const std::string& prefix) {
    static std::atomic<int> counter{0};
    std::random_device rd;
    return prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" +
           std::to_string(rd() % 1000000);
}

// Runs argv without a shell and returns its standard output; throws on a non-zero exit.
inline std::string captureOutput(const std::vector<std::string>& argv) {
    const vorn::test::ToolResult r = vorn::test::runTool(argv, vorn::test::Stderr::Pass);
    if (r.exitCode != 0)
        throw std::runtime_error("command failed: " + argv[0] + " " +
                                 (argv.size() > 1 ? argv[1] : ""));
    return r.out;
}

// The delivered messages whose decoded subject or an envelope recipient holds tag, in
// delivery order.
inline nlohmann::json readMails(const MailSink& sink, const std::string& tag) {
    std::string script = std::string(VORN_SOURCE_DIR) + "/tests/platform/net/read_mail.py";
    return nlohmann::json::parse(captureOutput({"/usr/bin/python3", script, sink.outdir, tag}));
}

// Exactly one delivered message holding tag; fails the test otherwise.
inline nlohmann::json readOneMail(const MailSink& sink, const std::string& tag) {
    auto all = readMails(sink, tag);
    EXPECT_EQ(all.size(), 1u) << "messages with tag " << tag;
    return all.empty() ? nlohmann::json::object() : all[0];
}

} // namespace vorn::testing
