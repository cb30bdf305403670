/*
 * Runs one HTTP exchange, or only its connection, on a fresh libcurl handle that is freed on every
 * return path. httpRequest sets the options, then curl_easy_perform drives two callbacks:
 * toHeaders fills the response's header list, and toBody fills its body through a BodySink that
 * enforces the size limit. libcurl holds plain pointers to the sink, the headers and the request's
 * data, so these must stay in place until the perform call returns. urlHost and urlPort share
 * splitUrl, which takes a URL apart without libcurl.
 */
#include "platform/net/http_client.h"

#include "platform/net/curl_limits.h"

#include <cctype>
#include <memory>
#include <mutex>

namespace vorn::platform::net {
namespace {

// libcurl's global set-up is not thread-safe in every build, so call_once makes threads that
// arrive together wait for the one running it.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;
using ListPtr = std::unique_ptr<curl_slist, ListDeleter>;

// The answer body, refused once it passes its limit.
struct BodySink {
    std::string& body;
    uint64_t limit;
    // Tells this refusal apart from other write errors, which libcurl reports with the same code.
    bool over = false;
};

std::size_t toBody(char* buf, std::size_t size, std::size_t n, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    // Checked before the append, so the body never grows past the limit: with 90 bytes held and a
    // limit of 100, a chunk of 10 fits and one of 11 is refused whole.
    if (sink->body.size() + size * n > sink->limit) {
        sink->over = true;
        return 0; // libcurl ends the transfer with a write error
    }
    sink->body.append(buf, size * n);
    return size * n;
}

std::string trim(std::string s) {
    while (!s.empty() &&
           (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return s.substr(i);
}

// libcurl hands over one complete header line per call, so nothing is joined across calls. The
// blank line that closes the headers has no colon and is dropped.
std::size_t toHeaders(char* buf, std::size_t size, std::size_t n, void* user) {
    auto* headers = static_cast<HttpHeaders*>(user);
    const std::string line(buf, size * n);
    // A new status line (after a redirect or a 100 answer) starts the list afresh.
    if (line.rfind("HTTP/", 0) == 0) {
        headers->clear();
    } else if (const auto colon = line.find(':'); colon != std::string::npos) {
        headers->emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return size * n;
}

// A header text that could end its line early and start another one is refused.
bool cleanHeader(const std::string& s) {
    // The length is given because a plain literal would end at the NUL and leave it out of the
    // search.
    return s.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

void secure(CURL* c, const std::string& caFile, long connectTimeoutMs) {
    // Keeps a URL from reaching libcurl's other handlers, such as file or ftp.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Without this libcurl may use signals for its time-outs, which disturbs a process with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs > 0 ? connectTimeoutMs : 5000L);
}

std::string failure(CURLcode rc, const char* errbuf) {
    std::string text = curl_easy_strerror(rc);
    // An untouched buffer reads as empty because both callers zero it before the transfer.
    if (errbuf[0])
        text += std::string(": ") + errbuf;
    return text;
}

// scheme://[user@]host[:port]/...
bool splitUrl(const std::string& url, std::string& scheme, std::string& host, int& port) {
    const auto sep = url.find("://");
    if (sep == std::string::npos)
        return false;
    scheme = url.substr(0, sep);
    for (auto& ch : scheme)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (scheme != "http" && scheme != "https")
        return false;
    std::string auth = url.substr(sep + 3);
    // Cut at the first path, query or fragment mark before '@' and ':' are looked for, since both
    // may occur later in a URL.
    auth = auth.substr(0, auth.find_first_of("/?#"));
    if (const auto at = auth.rfind('@'); at != std::string::npos)
        auth = auth.substr(at + 1);
    port = scheme == "https" ? 443 : 80;
    std::string portText;
    // An IPv6 address has colons of its own, so its port is looked for after the bracket:
    // "[::1]:8080" gives "::1" and 8080.
    if (!auth.empty() && auth.front() == '[') {
        const auto close = auth.find(']');
        if (close == std::string::npos)
            return false;
        host = auth.substr(1, close - 1);
        if (close + 1 < auth.size() && auth[close + 1] == ':')
            portText = auth.substr(close + 2);
    } else {
        const auto colon = auth.find(':');
        host = auth.substr(0, colon);
        if (colon != std::string::npos)
            portText = auth.substr(colon + 1);
    }
    if (!portText.empty()) {
        // stoi throws on text that does not start as a number, so anything but digits is turned
        // away first.
        for (char ch : portText)
            if (!std::isdigit(static_cast<unsigned char>(ch)))
                return false;
        port = std::stoi(portText.substr(0, 6));
    }
    return !host.empty();
}

} // namespace

std::string urlHost(const std::string& url) {
    std::string scheme, host;
    int port = 0;
    return splitUrl(url, scheme, host, port) ? host : std::string();
}

int urlPort(const std::string& url) {
    std::string scheme, host;
    int port = 0;
    return splitUrl(url, scheme, host, port) ? port : 0;
}

HttpResponse httpRequest(const HttpRequest& request) {
    globalInit();
    HttpResponse out;
    CurlPtr curl(curl_easy_init());
    if (!curl) {
        out.error = "cannot create the HTTP client";
        return out;
    }
    CURL* c = curl.get();
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    secure(c, request.caFile, request.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.timeoutMs > 0 ? request.timeoutMs : 30000L);
    // A peer that stops sending fails after the idle time, whatever the whole limit says.
    limitIdle(c, request.idleTimeoutMs > 0 ? request.idleTimeoutMs : 30000L);
    watchStop(c, request.stop);

    ListPtr list;
    auto append = [&list](const std::string& line) {
        curl_slist* l = curl_slist_append(list.get(), line.c_str());
        // The append returns the list's head, which is usually the pointer already owned; reset
        // alone would free the list just extended. On failure it returns null and the old list
        // stays owned.
        if (l)
            list.release(), list.reset(l);
    };
    for (const auto& [name, value] : request.headers) {
        if (!cleanHeader(name) || !cleanHeader(value) || name.empty()) {
            out.error = "invalid request header";
            return out;
        }
        // libcurl sends "Name;" as a header with an empty value.
        append(value.empty() ? name + ";" : name + ": " + value);
    }
    // libcurl's own "Expect: 100-continue" for larger bodies: never.
    append("Expect:");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
    // With an "Accept-Encoding" line of the caller's, libcurl sends that one instead of its
    // own and still decodes the answer.
    if (!request.acceptEncoding.empty())
        curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, request.acceptEncoding.c_str());

    if (request.method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // libcurl does not copy these bytes; the request keeps them alive through the transfer.
        // The explicit size below lets a body contain NUL bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    } else if (request.method != "GET") {
        out.error = "unsupported HTTP method";
        return out;
    }
    // A limit of zero or less means no limit.
    BodySink sink{out.body, request.maxBodyBytes > 0 ? static_cast<uint64_t>(request.maxBodyBytes)
                                                     : UINT64_MAX};
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, toBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, toHeaders);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &out.headers);

    const CURLcode rc = curl_easy_perform(c);
    // Read before rc is examined, so a failed exchange still reports a status that had arrived.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &out.status);
    if (rc != CURLE_OK) {
        // The sink is asked first, because an oversized answer reaches this point as an ordinary
        // write error.
        out.error = sink.over ? "the answer is larger than the limit of " +
                                    std::to_string(sink.limit) + " bytes"
                    : rc == CURLE_ABORTED_BY_CALLBACK ? std::string(kStoppedText)
                                                      : failure(rc, errbuf);
        out.body.clear();
        out.body.shrink_to_fit();
        return out;
    }
    // The exchange itself was complete, so the body stays for the caller to read.
    if (out.status >= 400) {
        out.error = "HTTP status " + std::to_string(out.status);
        return out;
    }
    out.ok = true;
    return out;
}

std::string httpConnectOnly(const std::string& url, const std::string& caFile,
                            long connectTimeoutMs) {
    globalInit();
    CurlPtr curl(curl_easy_init());
    if (!curl)
        return "cannot create the HTTP client";
    CURL* c = curl.get();
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    secure(c, caFile, connectTimeoutMs);
    // The perform call then ends once the connection stands, so no callbacks are set.
    curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
    const CURLcode rc = curl_easy_perform(c);
    return rc == CURLE_OK ? std::string() : failure(rc, errbuf);
}

} // namespace vorn::platform::net
