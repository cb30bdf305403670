/*
 * Runs FTP uploads, downloads, deletions and name listings over one libcurl handle that is kept
 * between calls, so that an open control connection can be used again. An operation calls
 * prepare(), which checks the host and path and sets the shared options anew, then adds its own
 * options and ends in perform(). A failed transfer discards the handle, and the next prepare()
 * makes a new one. A stop request reaches a transfer in two ways: through libcurl's progress
 * function, and through a StopWatch thread that shuts down the sockets recorded by the socket
 * callbacks.
 */
#include "platform/net/ftp_client.h"
#include "platform/net/ftp_listing.h"
#include "platform/replacing_file.h"

#include "platform/net/curl_limits.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace vorn::platform::net {
namespace {

void globalInit() {
    // The global set-up must come before the first handle; call_once lets several clients be
    // constructed in parallel and still runs it once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The host goes into the URL unescaped, so characters with a meaning there, such as / or @, are
// refused. Colons and brackets are admitted, as IPv6 literals such as [::1] need them.
bool validHost(const std::string& host) {
    if (host.empty())
        return false;
    for (unsigned char c : host) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == ':' ||
                        c == '[' || c == ']';
        if (!ok)
            return false;
    }
    return true;
}

// CR, LF or NUL in a path would end the FTP command line and start another one.
bool validPath(const std::string& path) {
    // The length 3 is needed: without it the string would end at the NUL, and that character would
    // not be searched for.
    return path.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// Works on bytes, so a UTF-8 letter outside ASCII becomes one escape per byte; a space, 0x20,
// becomes %20. The unsigned char matters: a negative value would give a negative index into hex.
std::string encodeSegment(const std::string& seg) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : seg) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// ftp://host:port/ + path. A leading "/" becomes "%2F", which makes libcurl start from the
// server's root instead of the login folder.
std::string buildUrl(const FtpAccount& a, const std::string& path, bool directory) {
    std::string url = "ftp://" + a.host + ":" + std::to_string(a.port) + "/";
    std::string rel = path;
    if (!rel.empty() && rel.front() == '/') {
        url += "%2F";
        rel.erase(0, 1);
        if (!rel.empty() || directory)
            url += "/";
    }
    std::size_t start = 0;
    bool first = true;
    while (start <= rel.size()) {
        std::size_t slash = rel.find('/', start);
        if (slash == std::string::npos)
            slash = rel.size();
        const std::string seg = rel.substr(start, slash - start);
        // Empty segments from doubled or trailing slashes are dropped, so the file path a//b/
        // gives a/b.
        if (!seg.empty()) {
            if (!first)
                url += "/";
            url += encodeSegment(seg);
            first = false;
        }
        start = slash + 1;
    }
    // The closing slash makes libcurl take the last segment as a folder, not as a file to fetch.
    // With no segments the URL already ends in a slash.
    if (directory && !first)
        url += "/";
    return url;
}

std::size_t readFromFile(char* buf, std::size_t size, std::size_t n, void* user) {
    return std::fread(buf, size, n, static_cast<FILE*>(user));
}

// A short count, as on a full disk, differs from what libcurl handed over and makes it fail the
// transfer.
std::size_t writeToFile(char* buf, std::size_t size, std::size_t n, void* user) {
    return std::fwrite(buf, size, n, static_cast<FILE*>(user));
}

std::size_t writeToString(char* buf, std::size_t size, std::size_t n, void* user) {
    static_cast<std::string*>(user)->append(buf, size * n);
    return size * n;
}

struct FileCloser {
    void operator()(FILE* f) const {
        if (f)
            std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

} // namespace

struct FtpClient::Handle {
    CURL* curl = nullptr;
    // libcurl keeps a pointer to this buffer, so it lives as long as the handle.
    char errbuf[CURL_ERROR_SIZE] = {};
    // The sockets of the handle's connections, so that the close request can end a wait that
    // libcurl makes without asking its progress function (the reply to a finished upload).
    std::mutex socketsLock;
    std::set<curl_socket_t> sockets;
    bool stopped = false; // the close request shut the sockets down
    const platform::StopRequest* stop = nullptr;
    // Sends QUIT on an open connection and waits for its reply, the close request watched.
    ~Handle();
};

namespace {

curl_socket_t openSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* h = static_cast<FtpClient::Handle*>(user);
    // Not inherited by the outside programs the server starts.
    const curl_socket_t fd =
        ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd != CURL_SOCKET_BAD) {
        // The watch thread walks the set, so it is changed under the lock.
        const std::lock_guard<std::mutex> lock(h->socketsLock);
        h->sockets.insert(fd);
    }
    return fd;
}

int closeSocket(void* user, curl_socket_t fd) {
    auto* h = static_cast<FtpClient::Handle*>(user);
    // Erased before the close and under the same lock: once closed, the number may be given to
    // another socket or file, which the watch must not touch.
    const std::lock_guard<std::mutex> lock(h->socketsLock);
    h->sockets.erase(fd);
    return ::close(fd);
}

// While a transfer runs, a watch that shuts the handle's sockets down once the close request
// is set: every wait of libcurl on them ends at once, whatever it waits for.
class StopWatch {
public:
    // Without a stop request no thread is started, and the destructor has nothing to join.
    StopWatch(FtpClient::Handle& h, const platform::StopRequest* stop) : h_(h), stop_(stop) {
        if (stop_)
            thread_ = std::thread([this] { watch(); });
    }
    ~StopWatch() {
        if (!thread_.joinable())
            return;
        {
            const std::lock_guard<std::mutex> lock(lock_);
            done_ = true;
        }
        wake_.notify_one();
        // After the join the thread no longer uses the handle, so the caller may read or destroy
        // it.
        thread_.join();
    }
    StopWatch(const StopWatch&) = delete;
    StopWatch& operator=(const StopWatch&) = delete;

private:
    void watch() {
        std::unique_lock<std::mutex> lock(lock_);
        while (!done_) {
            if (platform::stopRequested(stop_)) {
                const std::lock_guard<std::mutex> sockets(h_.socketsLock);
                // shutdown() wakes blocked calls but leaves the descriptors open; libcurl still
                // closes them through closeSocket().
                for (const curl_socket_t fd : h_.sockets)
                    ::shutdown(fd, SHUT_RDWR);
                h_.stopped = true;
                return;
            }
            // Nothing signals wake_ when the stop request is set, so the request is polled about
            // every 50 ms; the destructor's notify ends the wait early.
            wake_.wait_for(lock, std::chrono::milliseconds(50));
        }
    }

    FtpClient::Handle& h_;
    const platform::StopRequest* stop_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace

FtpClient::Handle::~Handle() {
    if (!curl)
        return;
    // Ends with this body, before the set of sockets and its mutex are destroyed, which both the
    // cleanup and the watch thread use.
    const StopWatch watch(*this, stop);
    curl_easy_cleanup(curl);
}

FtpClient::FtpClient(FtpAccount account) : account_(std::move(account)) { globalInit(); }

FtpClient::~FtpClient() = default;

// Returns false so that a failing step can record its text and leave in one statement.
bool FtpClient::fail(const std::string& text) {
    lastError_ = text;
    connected_ = false;
    return false;
}

bool FtpClient::prepare(const std::string& remotePath, bool directory) {
    // Cleared first, so that the error and the response code describe this call alone.
    lastError_.clear();
    lastResponse_ = 0;
    if (!validHost(account_.host))
        return fail("invalid FTP host name");
    if (!validPath(remotePath))
        return fail("invalid remote path (line break in the name)");
    if (!handle_) {
        handle_ = std::make_unique<Handle>();
        handle_->stop = account_.stop;
        handle_->curl = curl_easy_init();
        if (!handle_->curl) {
            handle_.reset();
            return fail("cannot create the FTP client");
        }
    } else {
        // Options back to their defaults; the open control connection stays in the handle.
        curl_easy_reset(handle_->curl);
    }
    CURL* c = handle_->curl;
    // libcurl may leave the buffer untouched on a failure, so an older message must not remain in
    // it.
    handle_->errbuf[0] = '\0';
    const std::string url = buildUrl(account_, remotePath, directory);
    // libcurl copies string options, so url may end with this function.
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, account_.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, account_.password.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, handle_->errbuf);
    // Keeps libcurl from using signals for its timeouts, which do not go well with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, account_.connectTimeoutMs);
    // Rounded up as in limitIdle(): 1500 ms gives 2 s. The low-speed limit watches the flow of
    // bytes; the response timeout bounds the wait for the server's reply to a command.
    const long idleSec = account_.idleTimeoutMs > 0 ? (account_.idleTimeoutMs + 999) / 1000 : 0;
    if (idleSec > 0) {
        limitIdle(c, account_.idleTimeoutMs);
        curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, idleSec);
    }
    if (account_.timeoutMs > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, account_.timeoutMs);
    watchStop(c, account_.stop);
    // The socket callbacks get a plain pointer to the Handle, whose address stays fixed while
    // handle_ owns it.
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, static_cast<void*>(handle_.get()));
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, static_cast<void*>(handle_.get()));
    switch (account_.tls) {
    case FtpTls::None:
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
        break;
    // Try goes on without TLS when the server does not offer it; Required fails instead, for the
    // control and the data connection alike.
    case FtpTls::Try:
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
        break;
    case FtpTls::Required:
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        break;
    }
    if (!account_.caFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, account_.caFile.c_str());
    return true;
}

bool FtpClient::perform() {
    CURL* c = handle_->curl;
    CURLcode rc = CURLE_OK;
    {
        // The inner scope joins the watch thread before stopped is read and before the handle may
        // be discarded.
        const StopWatch watch(*handle_, account_.stop);
        rc = curl_easy_perform(c);
    }
    // Fetched on failure too, and before the reset below, since the code lives in the handle.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &lastResponse_);
    if (rc != CURLE_OK) {
        // A socket shut down by the watch can surface as an ordinary network error, so the flag is
        // asked as well as the code. With an empty errbuf and the reply 426 the text becomes:
        // stopped by the close request [426].
        std::string text = rc == CURLE_ABORTED_BY_CALLBACK || handle_->stopped
                               ? kStoppedText
                               : curl_easy_strerror(rc);
        if (handle_->errbuf[0])
            text += std::string(": ") + handle_->errbuf;
        if (lastResponse_)
            text += " [" + std::to_string(lastResponse_) + "]";
        // A failed transfer may leave the connection in any state: start afresh next time.
        handle_.reset();
        return fail(text);
    }
    connected_ = true;
    return true;
}

bool FtpClient::connect() {
    if (!prepare("", true))
        return false;
    // Without a body libcurl connects and logs in but fetches no listing.
    curl_easy_setopt(handle_->curl, CURLOPT_NOBODY, 1L);
    return perform();
}

void FtpClient::disconnect() {
    handle_.reset(); // curl_easy_cleanup sends QUIT on the open connection
    connected_ = false;
}

bool FtpClient::putFile(const std::filesystem::path& local, const std::string& remotePath) {
    if (!prepare(remotePath, false))
        return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(local, ec);
    if (ec)
        return fail("cannot read local file " + local.string() + ": " + ec.message());
    FilePtr f(std::fopen(local.c_str(), "rb"));
    if (!f)
        return fail("cannot open local file " + local.string());
    CURL* c = handle_->curl;
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readFromFile);
    curl_easy_setopt(c, CURLOPT_READDATA, f.get());
    // Knowing the size, libcurl can report an upload that ends short of it.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    // Missing remote folders are created, and entering them is then tried again.
    curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS,
                     static_cast<long>(CURLFTP_CREATE_DIR_RETRY));
    return perform();
}

bool FtpClient::getFile(const std::string& remotePath, const std::filesystem::path& local) {
    if (!prepare(remotePath, false))
        return false;
    platform::ReplacingFile part(local);
    FilePtr f(std::fopen(part.scratchPath().c_str(), "wb"));
    if (!f)
        return fail("cannot create local file " + part.scratch());
    CURL* c = handle_->curl;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, f.get());
    const bool ok = perform();
    // Closed by hand because FileCloser drops the result of fclose, where a failed write of
    // buffered bytes may first show. It must come before commit(), so that the scratch file is
    // complete.
    const bool closed = std::fclose(f.release()) == 0;
    if (!ok)
        return false;
    if (!closed || !part.commit())
        return fail("cannot write local file " + local.string());
    return true;
}

bool FtpClient::deleteRemoteFile(const std::string& remotePath) {
    if (!prepare("", true))
        return false;
    // prepare() saw only an empty path, so the real one is checked here. It goes into the DELE
    // line as it stands, without percent escapes.
    if (!validPath(remotePath) || remotePath.empty())
        return fail("invalid remote path");
    CURL* c = handle_->curl;
    curl_slist* cmds = curl_slist_append(nullptr, ("DELE " + remotePath).c_str());
    // Quote commands are sent after the login, and a refused DELE fails perform(). libcurl does
    // not copy the list, so it is freed only after the transfer.
    curl_easy_setopt(c, CURLOPT_QUOTE, cmds);
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    const bool ok = perform();
    curl_slist_free_all(cmds);
    return ok;
}

std::optional<std::vector<std::string>> FtpClient::listNames(const std::string& remoteDir) {
    if (!prepare(remoteDir, true))
        return std::nullopt;
    std::string body;
    CURL* c = handle_->curl;
    // Asks for bare names (NLST) instead of the server's long listing.
    curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeToString);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    // nullopt means failure; a listing that succeeds without data goes to the parser as an empty
    // text.
    if (!perform())
        return std::nullopt;
    return parseNameList(body);
}

} // namespace vorn::platform::net
