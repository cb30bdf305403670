// An SMTP peer on 127.0.0.1 that answers every line late: a mail server that keeps whoever
// sends to it waiting. From its `slowFrom`-th connection on (counted from 1) it waits `delay`
// before its greeting and before each reply; the connections before are answered at once. It
// takes any mail (no TLS, no login offered) and keeps only the commands it was sent.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vorn::test {

class TarpitSmtp {
public:
    explicit TarpitSmtp(std::chrono::milliseconds delay, int slowFrom = 1)
        : delay_(delay), slowFrom_(slowFrom) {
        if (::pipe(wake_) != 0)
            throw std::runtime_error("pipe");
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("the tarpit cannot listen");
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~TarpitSmtp() {
        [[maybe_unused]] const ssize_t n = ::write(wake_[1], "x", 1);
        acceptor_.join();
        for (std::thread& t : sessions_)
            t.join();
        ::close(fd_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    TarpitSmtp(const TarpitSmtp&) = delete;
    TarpitSmtp& operator=(const TarpitSmtp&) = delete;

    unsigned port() const { return port_; }
    int connections() const { return connections_; }
    // The lines received on every connection, in order.
    std::vector<std::string> commands() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return commands_;
    }

private:
    // Waits for the fd to become readable; false when the peer is being stopped.
    bool readable(int fd, int timeoutMs) const {
        pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        return ::poll(p, 2, timeoutMs) > 0 && !(p[1].revents & POLLIN) && (p[0].revents != 0);
    }
    // The delay of a slow connection; false when the peer is being stopped meanwhile.
    bool pause(bool slow) const {
        if (!slow)
            return true;
        pollfd p{wake_[0], POLLIN, 0};
        return ::poll(&p, 1, static_cast<int>(delay_.count())) == 0;
    }

    void acceptLoop() {
        while (readable(fd_, -1)) {
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            const bool slow = ++connections_ >= slowFrom_;
            sessions_.emplace_back([this, c, slow] {
                session(c, slow);
                ::close(c);
            });
        }
    }

    void session(int c, bool slow) {
        auto reply = [&](const char* text) {
            return pause(slow) &&
                   ::send(c, text, std::char_traits<char>::length(text), MSG_NOSIGNAL) > 0;
        };
        if (!reply("220 tarpit ESMTP\r\n"))
            return;
        std::string buffer;
        bool data = false;
        while (true) {
            const std::size_t end = buffer.find("\r\n");
            if (end == std::string::npos) {
                char chunk[4096];
                if (!readable(c, -1))
                    return;
                const ssize_t n = ::recv(c, chunk, sizeof chunk, 0);
                if (n <= 0)
                    return;
                buffer.append(chunk, static_cast<std::size_t>(n));
                continue;
            }
            const std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 2);
            if (data) {
                if (line == ".") {
                    data = false;
                    if (!reply("250 taken\r\n"))
                        return;
                }
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                commands_.push_back(line);
            }
            const std::string verb = line.substr(0, 4);
            if (verb == "EHLO" || verb == "ehlo") {
                if (!reply("250-tarpit\r\n250 8BITMIME\r\n"))
                    return;
            } else if (verb == "DATA" || verb == "data") {
                data = true;
                if (!reply("354 go on\r\n"))
                    return;
            } else if (verb == "QUIT" || verb == "quit") {
                reply("221 bye\r\n");
                return;
            } else if (!reply("250 ok\r\n")) {
                return;
            }
        }
    }

    std::chrono::milliseconds delay_;
    int slowFrom_;
    int fd_ = -1;
    int wake_[2] = {-1, -1};
    unsigned port_ = 0;
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> commands_;
    std::thread acceptor_;
    std::vector<std::thread> sessions_;
};

} // namespace vorn::test
