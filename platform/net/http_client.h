// One HTTP(S) request through libcurl, with the request headers exactly as the caller lists
// them: libcurl adds only the request line, Host (unless listed), Content-Length and, while
// no Accept line is listed, "Accept: */*"; it never sends User-Agent, Accept-Encoding or
// "Expect:" on its own. Every request has a connect and a whole-transfer time limit, and a TLS
// peer's certificate and host name are always checked. Nothing throws: a failure comes back
// in the response.
#pragma once

#include "platform/stop_request.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorn::platform::net {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET"; // "GET" or "POST"
    std::string url;
    // Sent in this order. A header with an empty value goes out as "Name:" with nothing after.
    HttpHeaders headers;
    std::string body; // POST only
    // Offer and decode compressed answers. The "Accept-Encoding" line is the one in `headers`
    // when listed there (so its place in the order holds), else libcurl's own.
    std::string acceptEncoding;
    std::string caFile; // PEM bundle to check TLS peers against; empty: the system's store
    long connectTimeoutMs = 5000;
    long timeoutMs = 30000;     // whole exchange
    long idleTimeoutMs = 30000; // an exchange that moves no byte for this long fails
    // The largest answer body taken, counted after decoding (a small compressed answer may
    // inflate to gigabytes); a larger one fails while it arrives.
    int64_t maxBodyBytes = int64_t{64} << 20;
    // Ends the exchange under way as a failure (the close request).
    const platform::StopRequest* stop = nullptr;
};

struct HttpResponse {
    // The exchange ended with an answer whose status is below 400.
    bool ok = false;
    long status = 0;
    std::string body;
    // Header lines of the answer (name, value), in arrival order.
    HttpHeaders headers;
    std::string error; // empty when ok; never holds the request's headers or body
};

HttpResponse httpRequest(const HttpRequest& request);

// Only the connection (TCP and, for https, the TLS handshake) to the URL's host and port;
// empty on success, else the reason.
std::string httpConnectOnly(const std::string& url, const std::string& caFile,
                            long connectTimeoutMs);

// The host of an http(s) URL without scheme, port, user or path ("https://efi01:8443/x" gives
// "efi01"); "" when the text is no such URL.
std::string urlHost(const std::string& url);
// The port of an http(s) URL: the one written, else 443 for https and 80 for http; 0 when the
// text is no such URL.
int urlPort(const std::string& url);

} // namespace vorn::platform::net
