/*
 * Moves files and reads folders over SFTP with libssh, on a socket opened and closed here. The
 * calls build on each other: connect checks the host key, authenticatePassword logs in,
 * initializeSftp starts the subsystem, and the file and folder calls follow. Steps that wait for
 * the server hold an Armed, which lets the Watch thread shut the socket down when a limit passes
 * or a stop is requested. The watch's reason then stays set, so ready() refuses later steps. Files
 * and folders opened for the caller live in Impl's maps under text handles until closeHandle or
 * the destructor releases them.
 */
#include "platform/net/sftp_client.h"
#include "platform/replacing_file.h"

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace vorn::platform::net {

namespace {

// Buffer size of one download or upload step, and so also how much may move before the idle time
// starts again.
constexpr size_t kChunk = 32768;

// These texts reach callers as SftpEntry::type, so their exact spelling, such as "symLink",
// matters to code that compares them.
const char* typeName(uint8_t type) {
    switch (type) {
    case SSH_FILEXFER_TYPE_REGULAR:
        return "regular";
    case SSH_FILEXFER_TYPE_DIRECTORY:
        return "directory";
    case SSH_FILEXFER_TYPE_SYMLINK:
        return "symLink";
    case SSH_FILEXFER_TYPE_SPECIAL:
        return "special";
    default:
        return "unknown";
    }
}

const char* sftpErrorName(int code) {
    switch (code) {
    case SSH_FX_OK:
        return "ok";
    case SSH_FX_EOF:
        return "end of file";
    case SSH_FX_NO_SUCH_FILE:
        return "no such file";
    case SSH_FX_PERMISSION_DENIED:
        return "permission denied";
    case SSH_FX_FAILURE:
        return "failure";
    case SSH_FX_BAD_MESSAGE:
        return "bad message";
    case SSH_FX_NO_CONNECTION:
        return "no connection";
    case SSH_FX_CONNECTION_LOST:
        return "connection lost";
    case SSH_FX_OP_UNSUPPORTED:
        return "operation unsupported";
    case SSH_FX_FILE_ALREADY_EXISTS:
        return "file already exists";
    // sftpFail prints the number beside the text, so a code without a name here can still be told
    // apart.
    default:
        return "error";
    }
}

using Clock = std::chrono::steady_clock;

// Rounds up: 1500 ms reads "2 s", and 1 ms reads "1 s" rather than "0 s".
std::string seconds(long ms) { return std::to_string((ms + 999) / 1000) + " s"; }

const char* kStopped = "stopped by the close request";

// A TCP connection to the host within the time limit, given up at once on the stop request;
// the socket is returned blocking, -1 with `error` set on failure.
int connectSocket(const std::string& host, int port, long timeoutMs,
                  const platform::StopRequest* stop, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (rc != 0) {
        error = "cannot resolve " + host + ": " + ::gai_strerror(rc);
        return -1;
    }
    // One deadline serves all addresses, so a host with several of them does not get the time
    // limit once for each.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int connected = -1;
    // Stays only when the list is empty; a failed address overwrites it, so the last one tried
    // gives the text.
    error = "no address for " + host;
    for (addrinfo* ai = found; ai && connected < 0; ai = ai->ai_next) {
        // Non-blocking, so connect returns at once and the waiting is done below, where a stop can
        // be noticed.
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                ai->ai_protocol);
        if (fd < 0) {
            error = std::strerror(errno);
            continue;
        }
        int err = ::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0 ? 0 : errno;
        // EINPROGRESS is the usual start of a non-blocking connect, and an interrupted one goes on
        // in the kernel as well, so both wait for the socket to become writable.
        while (err == EINPROGRESS || err == EINTR) {
            if (platform::stopRequested(stop)) {
                err = ECANCELED;
                break;
            }
            if (Clock::now() >= deadline) {
                err = ETIMEDOUT;
                break;
            }
            pollfd p{fd, POLLOUT, 0};
            // The short slice bounds how late a stop or the deadline is noticed. A result of 0 or
            // an EINTR leaves err as it was, and the loop goes round again.
            const int ready = ::poll(&p, 1, 100);
            if (ready < 0 && errno != EINTR) {
                err = errno;
            } else if (ready > 0) {
                // Writable means only that the attempt has ended. SO_ERROR tells how: it
                // overwrites err, with 0 on success, and so ends the loop.
                socklen_t len = sizeof err;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                    err = errno;
            }
        }
        if (err == 0) {
            connected = fd;
            break;
        }
        error = err == ECANCELED   ? kStopped
                : err == ETIMEDOUT ? "no connection within " + seconds(timeoutMs)
                                   : std::string(std::strerror(err));
        ::close(fd);
    }
    ::freeaddrinfo(found);
    if (connected >= 0)
        ::fcntl(connected, F_SETFL, ::fcntl(connected, F_GETFL) & ~O_NONBLOCK);
    return connected;
}

// Watches the waits of one connection from a thread of its own. A step arms it with its idle
// and whole-step limits; when a limit passes or the stop request is set, the watch shuts the
// socket down, so libssh's wait ends in an error wherever it is, and keeps the reason.
class Watch {
public:
    Watch() : thread_([this] { loop(); }) {}
    ~Watch() {
        {
            // The lock is given up before join, because loop() needs it to see quit_ and leave.
            std::lock_guard<std::mutex> l(m_);
            quit_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Passing -1 ends the watching. Since loop() calls shutdown under the same lock, the old
    // number is no longer touched once this returns, and it may then be closed.
    void setSocket(int fd) {
        std::lock_guard<std::mutex> l(m_);
        fd_ = fd;
    }
    // Starts both clocks afresh. A total of zero or less falls back to the idle limit, and an idle
    // limit of zero or less to 30000 ms. reason_ is left as it is, so a connection the watch has
    // ended stays ended.
    void arm(long idleMs, long totalMs, const platform::StopRequest* stop) {
        std::lock_guard<std::mutex> l(m_);
        armed_ = true;
        idleMs_ = idleMs > 0 ? idleMs : 30000;
        totalMs_ = totalMs > 0 ? totalMs : idleMs_;
        deadline_ = Clock::now() + std::chrono::milliseconds(totalMs_);
        stop_ = stop;
        touch();
    }
    void disarm() {
        std::lock_guard<std::mutex> l(m_);
        armed_ = false;
    }
    // Bytes moved: the idle time starts again.
    void touch() noexcept { last_.store(Clock::now().time_since_epoch().count()); }
    // Why the watch ended the connection ("" while it has not).
    std::string reason() const {
        std::lock_guard<std::mutex> l(m_);
        return reason_;
    }

private:
    void loop() {
        std::unique_lock<std::mutex> l(m_);
        while (!quit_) {
            // The wait releases the lock, so the other methods get in between two checks; a limit
            // is noticed about 50 ms late at most on an idle machine.
            cv_.wait_for(l, std::chrono::milliseconds(50));
            // A reason already set means the socket has been shut down: this keeps the first
            // reason and does not repeat the shutdown.
            if (quit_ || !armed_ || fd_ < 0 || !reason_.empty())
                continue;
            const auto now = Clock::now();
            const auto idle = now - Clock::time_point(Clock::duration(last_.load()));
            // The order picks the text when several causes hold. With equal idle and total limits,
            // as when a file is opened, the whole-step text is given, since that deadline is
            // tested first.
            if (platform::stopRequested(stop_))
                reason_ = kStopped;
            else if (now >= deadline_)
                reason_ = "not done within the time limit of " + seconds(totalMs_);
            else if (idle >= std::chrono::milliseconds(idleMs_))
                reason_ = "nothing from the server for " + seconds(idleMs_);
            // shutdown wakes a wait on the socket but keeps its number taken; a close here could
            // let another file receive that number while libssh still uses it.
            if (!reason_.empty())
                ::shutdown(fd_, SHUT_RDWR);
        }
    }

    mutable std::mutex m_;
    std::condition_variable cv_;
    bool quit_ = false;
    bool armed_ = false;
    int fd_ = -1;
    long idleMs_ = 30000;
    long totalMs_ = 30000;
    Clock::time_point deadline_;
    const platform::StopRequest* stop_ = nullptr;
    // Atomic, so that touch() can run for every chunk without the lock. Holds the clock's ticks
    // since its epoch.
    std::atomic<Clock::rep> last_{0};
    std::string reason_;
    // Last member on purpose: the thread starts in the constructor, and loop() reads the fields
    // above, which must exist by then.
    std::thread thread_;
};

// A watched step: armed while it lives.
class Armed {
public:
    Armed(Watch& w, long idleMs, long totalMs, const platform::StopRequest* stop) : w_(w) {
        w_.arm(idleMs, totalMs, stop);
    }
    // Disarming here covers every early return, so the time between two calls does not count as
    // idle. Do not nest two of these on one watch: the inner one's end would leave the outer step
    // unwatched.
    ~Armed() { w_.disarm(); }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;

private:
    Watch& w_;
};

} // namespace

// Day and month names follow the process's locale. In the C locale with the zone at UTC, 0 gives
// "Thu, 01 Jan 1970 00:00:00 +0000".
std::string rfc822LocalTime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S %z", &tm);
    return buf;
}

struct SftpClient::Impl {
    // Declared first, so it is destroyed last: the clean-up below is watched too.
    Watch watch;
    // These two are copied from the client by connect, because the destructor below has no access
    // to the client's fields.
    long idleMs = 30000;
    const platform::StopRequest* stop = nullptr;
    ssh_session session = nullptr;
    sftp_session sftp = nullptr;
    // An entry in either map owns its libssh object, which is released by closeHandle or else by
    // the destructor.
    std::map<std::string, sftp_dir> dirs;
    std::map<std::string, sftp_file> files;
    // The connection's socket, which libssh closes only when the connection fails under it:
    // known by its number and its inode, so that a number libssh has closed (and the process
    // has given to another file since) is never closed here.
    int fd = -1;
    dev_t fdDev = 0;
    ino_t fdIno = 0;

    void ownSocket(int socket) {
        struct stat st {};
        if (::fstat(socket, &st) != 0)
            return;
        fd = socket;
        fdDev = st.st_dev;
        fdIno = st.st_ino;
    }
    // Closes the socket unless libssh has closed it already.
    void closeSocket() {
        struct stat st {};
        // If libssh closed number 7 and the process then opened a log as 7, device and inode
        // differ and the log stays open.
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == fdDev &&
            st.st_ino == fdIno)
            ::close(fd);
        fd = -1;
    }

    ~Impl() {
        // A server that stops answering holds the clean-up no longer than the idle time-out;
        // a closed connection has no socket left to watch.
        if (!session || !ssh_is_connected(session))
            watch.setSocket(-1);
        Armed armed(watch, idleMs, idleMs, stop);
        // Handles go before the SFTP session and that before the SSH session, since closing each
        // one still uses the next.
        for (auto& [h, f] : files)
            sftp_close(f);
        for (auto& [h, d] : dirs)
            sftp_closedir(d);
        if (sftp)
            sftp_free(sftp);
        if (session) {
            if (ssh_is_connected(session))
                ssh_disconnect(session);
            ssh_free(session);
        }
        // The watch lets go of the socket before it is closed.
        watch.setSocket(-1);
        closeSocket();
    }
};

SftpClient::SftpClient() : impl_(new Impl) {}

SftpClient::~SftpClient() { delete impl_; }

// Returns false so that a failing step can store its text and leave in one statement.
bool SftpClient::fail(std::string text) {
    lastError_ = std::move(text);
    return false;
}

// libssh keeps its error text in the session; with no session or an empty text the message ends in
// "failed".
bool SftpClient::sshFail(const std::string& step) {
    const char* e = impl_->session ? ssh_get_error(impl_->session) : "";
    return fail(step + ": " + (e && *e ? e : "failed"));
}

// Joins the SFTP status with the session's own text: code 2 in step "open /a" begins "open /a: no
// such file (2)". Without a subsystem there is no status to read, so only the session's text is
// used.
bool SftpClient::sftpFail(const std::string& step) {
    if (!impl_->sftp)
        return sshFail(step);
    const int code = sftp_get_error(impl_->sftp);
    std::string text = step + ": " + sftpErrorName(code) + " (" + std::to_string(code) + ")";
    const char* e = ssh_get_error(impl_->session);
    if (e && *e)
        text += std::string("; ") + e;
    return fail(text);
}

// After the watch has shut the socket down, libssh can report no more than a broken connection, so
// the watch's reason takes precedence. The flag selects which libssh error is read otherwise.
bool SftpClient::watchedFail(const std::string& step, bool sftp) {
    const std::string why = impl_->watch.reason();
    if (!why.empty())
        return fail(step + ": " + why);
    return sftp ? sftpFail(step) : sshFail(step);
}

// Called before a step is armed: a stop already requested ends it without network traffic, and a
// connection the watch has shut down is not used again.
bool SftpClient::ready(const std::string& step) {
    if (platform::stopRequested(stop_))
        return fail(step + ": " + kStopped);
    if (const std::string why = impl_->watch.reason(); !why.empty())
        return fail(step + ": " + why);
    return true;
}

bool SftpClient::connect(const std::string& host, int port) {
    lastError_.clear();
    fingerprint_.clear();
    hostKeyRefused_ = false;
    if (impl_->session)
        return fail("connect: already connected");
    // Tested before a session is created, so connect can be called again once the file is set.
    if (knownHosts_.empty())
        return fail("connect: no known-hosts file is set, the server cannot be checked");
    if (!ready("connect"))
        return false;
    impl_->idleMs = idleTimeoutMs_;
    impl_->stop = stop_;
    ssh_session s = ssh_new();
    if (!s)
        return fail("connect: out of memory");
    // Stored at once, so that the returns below can leave its release to Impl's destructor.
    impl_->session = s;
    // The TCP connection is made here, so that the close request ends it too; libssh works on
    // the socket, and the client closes it when it is released.
    std::string why;
    const int fd = connectSocket(host, port, connectTimeoutMs_, stop_, why);
    if (fd < 0)
        return fail("connect: " + why);
    impl_->ownSocket(fd);
    impl_->watch.setSocket(fd);
    // Only what is set here counts: no user or system ssh_config, one known-hosts file.
    const int noConfig = 0;
    // libssh takes this one in microseconds: 30000 ms becomes 30000000.
    long usec = connectTimeoutMs_ * 1000L;
    ssh_options_set(s, SSH_OPTIONS_PROCESS_CONFIG, &noConfig);
    // Still needed although the socket is already connected: the known-hosts entry is looked up by
    // this name.
    ssh_options_set(s, SSH_OPTIONS_HOST, host.c_str());
    ssh_options_set(s, SSH_OPTIONS_PORT, &port);
    ssh_options_set(s, SSH_OPTIONS_FD, &fd);
    ssh_options_set(s, SSH_OPTIONS_KNOWNHOSTS, knownHosts_.c_str());
    // Pointing the system-wide list at the same file keeps a key listed elsewhere from being
    // accepted.
    ssh_options_set(s, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, knownHosts_.c_str());
    ssh_options_set(s, SSH_OPTIONS_TIMEOUT_USEC, &usec);
    {
        Armed armed(impl_->watch, connectTimeoutMs_, connectTimeoutMs_, stop_);
        if (ssh_connect(s) != SSH_OK) {
            watchedFail("connect", false);
            // libssh may have closed the socket already: its number is no longer ours.
            impl_->watch.setSocket(-1);
            return false;
        }
    }

    ssh_key key = nullptr;
    // Read before the verdict, so that a refusal can show the fingerprint. If it cannot be had,
    // the text stays empty and the verdict is not affected.
    if (ssh_get_server_publickey(s, &key) == SSH_OK) {
        unsigned char* hash = nullptr;
        size_t len = 0;
        if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &len) == 0) {
            char* fp = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, len);
            if (fp) {
                fingerprint_ = fp;
                ssh_string_free_char(fp);
            }
            ssh_clean_pubkey_hash(&hash);
        }
        ssh_key_free(key);
    }
    // Only a matching entry goes on. An unknown host is neither asked about nor added to the file;
    // its key has to be there beforehand.
    const enum ssh_known_hosts_e known = ssh_session_is_known_server(s);
    if (known != SSH_KNOWN_HOSTS_OK) {
        hostKeyRefused_ = true;
        const char* reason = known == SSH_KNOWN_HOSTS_CHANGED   ? "the host key has changed"
                             : known == SSH_KNOWN_HOSTS_OTHER   ? "the host key is of another type"
                             : known == SSH_KNOWN_HOSTS_UNKNOWN ? "the host key is unknown"
                             : known == SSH_KNOWN_HOSTS_NOT_FOUND
                                 ? "the known-hosts file is missing"
                                 : "the host key cannot be checked";
        // Let go before the disconnect, so the watch cannot act on a number that is no longer this
        // connection's.
        impl_->watch.setSocket(-1);
        ssh_disconnect(s);
        return fail("connect: " + std::string(reason) + " (" + fingerprint_ + ")");
    }
    // The connect limit has done its work; from here libssh's own waits use the idle limit.
    usec = idleTimeoutMs_ * 1000L;
    ssh_options_set(s, SSH_OPTIONS_TIMEOUT_USEC, &usec);
    return true;
}

bool SftpClient::authenticatePassword(const std::string& user, const std::string& password) {
    lastError_.clear();
    if (!impl_->session || !ssh_is_connected(impl_->session))
        return fail("authenticate: not connected");
    if (!ready("authenticate"))
        return false;
    // The login below passes no user name, so libssh takes it from this option.
    if (ssh_options_set(impl_->session, SSH_OPTIONS_USER, user.c_str()) != SSH_OK)
        return sshFail("authenticate");
    Armed armed(impl_->watch, idleTimeoutMs_, idleTimeoutMs_, stop_);
    const int rc = ssh_userauth_password(impl_->session, nullptr, password.c_str());
    // A denial is the server's regular answer and gets its own text. Any other result counts as a
    // failure too, including a partial success where the server wants a further method.
    if (rc != SSH_AUTH_SUCCESS)
        return rc == SSH_AUTH_DENIED ? fail("authenticate: access denied")
                                     : watchedFail("authenticate", false);
    return true;
}

bool SftpClient::initializeSftp() {
    lastError_.clear();
    if (!impl_->session || !ssh_is_connected(impl_->session))
        return fail("initialize: not connected");
    // A repeated call keeps the running subsystem, on which the open handles depend.
    if (impl_->sftp)
        return true;
    if (!ready("initialize"))
        return false;
    Armed armed(impl_->watch, idleTimeoutMs_, idleTimeoutMs_, stop_);
    impl_->sftp = sftp_new(impl_->session);
    if (!impl_->sftp)
        return watchedFail("initialize", false);
    if (sftp_init(impl_->sftp) != SSH_OK) {
        // The error text is built before sftp_free, because sftpFail reads the code from that
        // object.
        watchedFail("initialize", true);
        sftp_free(impl_->sftp);
        // Null again, so that later calls report a missing subsystem rather than use the freed
        // one.
        impl_->sftp = nullptr;
        return false;
    }
    return true;
}

std::optional<std::string> SftpClient::openDir(const std::string& path) {
    lastError_.clear();
    if (!impl_->sftp) {
        fail("opendir: the SFTP subsystem is not initialised");
        return std::nullopt;
    }
    if (!ready("opendir " + path))
        return std::nullopt;
    Armed armed(impl_->watch, idleTimeoutMs_, idleTimeoutMs_, stop_);
    sftp_dir d = sftp_opendir(impl_->sftp, path.c_str());
    if (!d) {
        watchedFail("opendir " + path, true);
        return std::nullopt;
    }
    // Files and folders draw on one counter, and closing does not give a number back, so an old
    // handle is not mistaken for a newer one.
    std::string h = "dir" + std::to_string(nextHandle_++);
    impl_->dirs[h] = d;
    return h;
}

std::optional<std::vector<SftpEntry>> SftpClient::readDir(const std::string& dirHandle) {
    lastError_.clear();
    auto it = impl_->dirs.find(dirHandle);
    if (it == impl_->dirs.end()) {
        fail("readdir: no such handle");
        return std::nullopt;
    }
    if (!ready("readdir"))
        return std::nullopt;
    // The whole listing gets the transfer limit, as a large folder takes many replies; each entry
    // restarts the idle time.
    Armed armed(impl_->watch, idleTimeoutMs_, transferTimeoutMs_, stop_);
    std::vector<SftpEntry> out;
    while (sftp_attributes a = sftp_readdir(impl_->sftp, it->second)) {
        impl_->watch.touch();
        SftpEntry e;
        // Names are passed on as the server sends them, "." and ".." included.
        e.name = a->name ? a->name : "";
        e.type = typeName(a->type);
        e.size = a->size;
        // The 64-bit time is used when there is one; zero falls back to the 32-bit field.
        e.modified = static_cast<std::time_t>(a->mtime64 ? a->mtime64 : a->mtime);
        e.modifiedText = rfc822LocalTime(e.modified);
        out.push_back(std::move(e));
        sftp_attributes_free(a);
    }
    // sftp_readdir returns null at the end and on an error alike. Only this test tells them apart,
    // so a listing cut short is not returned as complete.
    if (!sftp_dir_eof(it->second)) {
        watchedFail("readdir", true);
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> SftpClient::openFileForReading(const std::string& path) {
    lastError_.clear();
    if (!impl_->sftp) {
        fail("open: the SFTP subsystem is not initialised");
        return std::nullopt;
    }
    if (!ready("open " + path))
        return std::nullopt;
    Armed armed(impl_->watch, idleTimeoutMs_, idleTimeoutMs_, stop_);
    sftp_file f = sftp_open(impl_->sftp, path.c_str(), O_RDONLY, 0);
    if (!f) {
        watchedFail("open " + path, true);
        return std::nullopt;
    }
    std::string h = "file" + std::to_string(nextHandle_++);
    impl_->files[h] = f;
    return h;
}

bool SftpClient::downloadFile(const std::string& fileHandle, const std::filesystem::path& local) {
    lastError_.clear();
    auto it = impl_->files.find(fileHandle);
    if (it == impl_->files.end())
        return fail("download: no such handle");
    if (!ready("download"))
        return false;
    platform::ReplacingFile part(local);
    // The scratch name was just cleared: a link planted there since is refused, not followed.
    const int fd = ::open(part.scratchPath().c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    std::FILE* out = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    // fdopen takes over the descriptor only when it succeeds.
    if (fd >= 0 && !out)
        ::close(fd);
    if (!out)
        return fail("download: cannot write " + part.scratch());
    std::unique_ptr<char[]> buf(new char[kChunk]);
    bool ok = true;
    {
        // The block keeps the final flush and the rename of the local file outside the watched
        // time.
        Armed armed(impl_->watch, idleTimeoutMs_, transferTimeoutMs_, stop_);
        for (;;) {
            // May return less than a full chunk; only 0 means the end. The read position belongs
            // to the handle, so another download with it goes on from there.
            const ssize_t n = sftp_read(it->second, buf.get(), kChunk);
            if (n == 0)
                break;
            if (n < 0) {
                ok = watchedFail("download", true);
                break;
            }
            impl_->watch.touch();
            if (std::fwrite(buf.get(), 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
                ok = fail("download: cannot write " + part.scratch());
                break;
            }
        }
    }
    // The close writes out what stdio still buffers, so a full disk may show only here. It runs
    // after a failure too, but then the earlier error text is kept.
    if (std::fclose(out) != 0 && ok)
        ok = fail("download: cannot write " + part.scratch());
    // Reached with ok still true only when everything has been read, written and closed.
    if (ok && !part.commit())
        ok = fail("download: cannot rename to " + local.string());
    return ok;
}

// Does not ask ready() first, so a handle can still be released after a stop or a lost connection.
bool SftpClient::closeHandle(const std::string& handle) {
    lastError_.clear();
    Armed armed(impl_->watch, idleTimeoutMs_, idleTimeoutMs_, stop_);
    if (auto f = impl_->files.find(handle); f != impl_->files.end()) {
        const int rc = sftp_close(f->second);
        // Removed whatever rc says: libssh frees the object even when the close fails, and a kept
        // entry would be closed again by the destructor.
        impl_->files.erase(f);
        return rc == SSH_OK || watchedFail("close", true);
    }
    if (auto d = impl_->dirs.find(handle); d != impl_->dirs.end()) {
        const int rc = sftp_closedir(d->second);
        impl_->dirs.erase(d);
        return rc == SSH_OK || watchedFail("close", true);
    }
    return fail("close: no such handle");
}

bool SftpClient::uploadFile(const std::string& remotePath, const std::filesystem::path& local) {
    lastError_.clear();
    if (!impl_->sftp)
        return fail("upload: the SFTP subsystem is not initialised");
    if (!ready("upload " + remotePath))
        return false;
    // Opened before the remote file, so an unreadable local file does not empty the remote one.
    std::ifstream in(local, std::ios::binary);
    if (!in)
        return fail("upload: cannot read " + local.string());
    Armed armed(impl_->watch, idleTimeoutMs_, transferTimeoutMs_, stop_);
    // Writes under the final name, so an upload that fails midway leaves the part already sent.
    sftp_file f = sftp_open(impl_->sftp, remotePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                            S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    if (!f)
        return watchedFail("upload " + remotePath, true);
    std::unique_ptr<char[]> buf(new char[kChunk]);
    bool ok = true;
    // The last read comes up short and turns the stream false, yet its bytes still count: 40000
    // bytes go out as 32768 and 7232. A file of an exact multiple ends with a read of 0 bytes,
    // which sends nothing.
    while (ok && in) {
        in.read(buf.get(), kChunk);
        const std::streamsize n = in.gcount();
        if (n > 0 && sftp_write(f, buf.get(), static_cast<size_t>(n)) != n)
            ok = watchedFail("upload " + remotePath, true);
        impl_->watch.touch();
    }
    // The end of the file also stops the loop; only bad() means that reading failed.
    if (ok && in.bad())
        ok = fail("upload: cannot read " + local.string());
    // A server may report a failed write only at the close. The file is closed in any case, and an
    // earlier error keeps its text.
    if (sftp_close(f) != SSH_OK && ok)
        ok = watchedFail("upload " + remotePath, true);
    return ok;
}

} // namespace vorn::platform::net
