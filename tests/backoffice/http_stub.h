// A recording HTTP server on 127.0.0.1 for the tests of the HTTP clients: every request is
// kept (method, path, headers, body) and answered by the test's handler. It listens on a free
// port from the start and stops with the object.
#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vorn::test {

struct RecordedRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string, httplib::detail::ci> headers;
    std::string body;

    bool has(const std::string& name) const { return headers.count(name) > 0; }
    std::string header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

struct StubAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
};

class HttpStub {
public:
    using Handler = std::function<StubAnswer(const RecordedRequest&)>;

    explicit HttpStub(Handler handler) : handler_(std::move(handler)) {
        auto serve = [this](const httplib::Request& rq, httplib::Response& rs) {
            RecordedRequest r{rq.method, rq.path, {}, rq.body};
            for (const auto& [k, v] : rq.headers)
                r.headers.emplace(k, v);
            StubAnswer a;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(r);
                a = handler_(r);
            }
            rs.status = a.status;
            for (const auto& [k, v] : a.headers)
                rs.set_header(k, v);
            rs.set_content(a.body, a.contentType);
        };
        server_.Get(".*", serve);
        server_.Post(".*", serve);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0)
            throw std::runtime_error("HTTP stub: no port");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HttpStub() { stop(); }
    HttpStub(const HttpStub&) = delete;
    HttpStub& operator=(const HttpStub&) = delete;

    void stop() {
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<RecordedRequest> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    Handler handler_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
};

// A port on 127.0.0.1 where nothing listens (taken from a stub that is stopped again).
inline int deadPort() {
    HttpStub s([](const RecordedRequest&) { return StubAnswer{}; });
    const int p = s.port();
    s.stop();
    return p;
}

} // namespace vorn::test
