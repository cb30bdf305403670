// The HTTP client against a raw listener on 127.0.0.1 that keeps the request bytes as they
// arrive: the header lines exactly as listed (an empty value included), nothing libcurl would
// add on its own (User-Agent, Accept-Encoding, Expect), the time limit on a peer that never
// answers, an error status, and the URL helpers.

#include "platform/net/http_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace vorn::platform::net;

namespace {

// One connection: reads the head and a Content-Length body, then answers `reply` (or nothing,
// holding the connection until the client gives up, when `reply` is empty).
class RawPeer {
public:
    explicit RawPeer(std::string reply) : reply_(std::move(reply)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(fd_, 1), 0);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~RawPeer() {
        thread_.join();
        ::close(fd_);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int port() const { return port_; }
    // Valid once the request has been answered (the client call has returned).
    const std::string& request() const { return request_; }

private:
    void serve() {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0)
            return;
        char buf[4096];
        std::size_t want = std::string::npos;
        for (;;) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            request_.append(buf, static_cast<std::size_t>(n));
            const auto head = request_.find("\r\n\r\n");
            if (head != std::string::npos && want == std::string::npos) {
                std::size_t body = 0;
                const auto cl = request_.find("Content-Length: ");
                if (cl != std::string::npos && cl < head)
                    body = std::stoul(request_.substr(cl + 16));
                want = head + 4 + body;
            }
            if (want != std::string::npos && request_.size() >= want)
                break;
        }
        if (!reply_.empty())
            ::send(c, reply_.data(), reply_.size(), 0);
        else
            while (::recv(c, buf, sizeof buf, 0) > 0) {
            }
        ::close(c);
    }

    std::string reply_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::string request_;
};

const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";

} // namespace

TEST(HttpClient, HeaderLinesGoOutAsListed) {
    RawPeer peer(kOk);
    HttpRequest rq;
    rq.url = peer.url("/live/api/v5/status");
    rq.headers = {{"Cache-Control", "no-cache"},
                  {"Postman-Token", ""},
                  {"Host", "127.0.0.1"},
                  {"User-Agent", "QMZ"},
                  {"Accept", "*/*"},
                  {"Accept-Encoding", "gzip, deflate, br"},
                  {"Connection", "keep-alive"},
                  {"Cookie", "_session_id=abc"}};
    rq.acceptEncoding = "gzip, deflate, br";
    const HttpResponse r = httpRequest(rq);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, "ok");
    // libcurl keeps the Host line first, where HTTP wants it; the rest stands in order.
    EXPECT_EQ(peer.request(), "GET /live/api/v5/status HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              "Cache-Control: no-cache\r\nPostman-Token:\r\nUser-Agent: QMZ\r\n"
                              "Accept: */*\r\nAccept-Encoding: gzip, deflate, br\r\n"
                              "Connection: keep-alive\r\nCookie: _session_id=abc\r\n\r\n");
}

TEST(HttpClient, PostAddsNothingOfItsOwn) {
    const std::string body(3000, 'x'); // long enough for libcurl's "Expect: 100-continue"
    RawPeer peer(kOk);
    HttpRequest rq;
    rq.method = "POST";
    rq.url = peer.url("/query");
    rq.headers = {{"Content-Type", "application/json"}, {"Cookie", "JSESSIONID=4711"}};
    rq.body = body;
    const HttpResponse r = httpRequest(rq);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(peer.request(),
              "POST /query HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(peer.port()) +
                  "\r\nAccept: */*\r\nContent-Type: application/json\r\n"
                  "Cookie: JSESSIONID=4711\r\nContent-Length: 3000\r\n\r\n" +
                  body);
}

TEST(HttpClient, ErrorsAndTimeLimit) {
    {
        RawPeer peer("HTTP/1.1 500 Internal\r\nContent-Length: 1\r\nConnection: close\r\n\r\nx");
        HttpRequest rq;
        rq.url = peer.url("/x");
        const HttpResponse r = httpRequest(rq);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, 500);
    }
    {
        RawPeer silent("");
        HttpRequest rq;
        rq.url = silent.url("/x");
        rq.timeoutMs = 300;
        const auto t0 = std::chrono::steady_clock::now();
        const HttpResponse r = httpRequest(rq);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
        // The peer stays silent until the client goes: only the time limit ends the call.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(60));
    }
    HttpRequest bad;
    bad.url = "http://127.0.0.1:1/x";
    bad.headers = {{"X", "a\r\nInjected: 1"}};
    EXPECT_EQ(httpRequest(bad).error, "invalid request header");
}

TEST(HttpClient, UrlParts) {
    EXPECT_EQ(urlHost("https://efi01.vorn.invalid"), "efi01.vorn.invalid");
    EXPECT_EQ(urlPort("https://efi01.vorn.invalid"), 443);
    EXPECT_EQ(urlHost("http://u@127.0.0.1:8080/live"), "127.0.0.1");
    EXPECT_EQ(urlPort("http://127.0.0.1:8080/live"), 8080);
    EXPECT_EQ(urlPort("http://h"), 80);
    EXPECT_EQ(urlHost("ftp://h"), "");
    EXPECT_EQ(urlPort("no url"), 0);
}
