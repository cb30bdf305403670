#include "platform/db/mariadb_client.h"

#include <mysql.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace vorn::platform::db {
namespace {

void libraryInit() {
    // mysql_init() would initialise the library itself, but not thread-safely.
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

constexpr unsigned long kInitialColumnBuffer = 256;
// The largest packet taken from a server: pool codes and counters are short, and a peer that
// announces a huge row gets an error instead of the memory.
constexpr unsigned long kMaxPacket = 16UL << 20;

using Clock = std::chrono::steady_clock;
constexpr auto kNoDeadline = Clock::time_point::max();

Clock::time_point deadlineIn(unsigned seconds) {
    return seconds ? Clock::now() + std::chrono::seconds(seconds) : kNoDeadline;
}

// What the waits of the calls made on this thread see: the close request, the end of the
// statement or connection under way, and what runs between the slices of a wait. The client
// library's wait hook has no argument of its own, and a connection is used by one thread at a
// time.
struct WaitContext {
    const platform::StopRequest* stop = nullptr;
    Clock::time_point deadline = kNoDeadline;
    const std::function<void()>* whileWaiting = nullptr;
    bool timedOut = false; // the deadline, not the library's own limit, ended a wait
};

thread_local WaitContext* tWait = nullptr;

class WaitScope {
public:
    WaitScope(const platform::StopRequest* stop, Clock::time_point deadline,
              const std::function<void()>* whileWaiting)
        : saved_(tWait) {
        ctx_.stop = stop;
        ctx_.deadline = deadline;
        ctx_.whileWaiting = whileWaiting && *whileWaiting ? whileWaiting : nullptr;
        tWait = &ctx_;
    }
    ~WaitScope() { tWait = saved_; }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

    bool timedOut() const { return ctx_.timedOut; }
    bool expired() const { return Clock::now() >= ctx_.deadline; }
    void pause() const {
        if (ctx_.whileWaiting) {
            try {
                (*ctx_.whileWaiting)();
            } catch (...) {
            }
        }
    }

private:
    WaitContext ctx_;
    WaitContext* saved_;
};

constexpr int kSliceMs = 50;

// The client library's wait on its socket (poll semantics: > 0 ready, 0 time-out, < 0 error):
// the wait runs in slices of 50 ms; between them the window's events are served, a close
// request set meanwhile ends it as an error (which the library reports as a lost connection),
// and the end of the statement under way ends it as a time-out.
int waitOnSocket(my_socket fd, my_bool forRead, int timeoutMs) {
    WaitContext* ctx = tWait;
    Clock::time_point end =
        timeoutMs >= 0 ? Clock::now() + std::chrono::milliseconds(timeoutMs) : kNoDeadline;
    bool ownLimit = false;
    if (ctx && ctx->deadline < end) {
        end = ctx->deadline;
        ownLimit = true;
    }
    pollfd p{};
    p.fd = fd;
    p.events = forRead ? POLLIN : POLLOUT;
    for (;;) {
        if (ctx && platform::stopRequested(ctx->stop)) {
            errno = ECANCELED;
            return -1;
        }
        int slice = kSliceMs;
        if (end != kNoDeadline) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) {
                if (ownLimit)
                    ctx->timedOut = true;
                return 0;
            }
            slice = static_cast<int>(std::min<long long>(left, kSliceMs));
        }
        const int rc = ::poll(&p, 1, slice);
        if (rc > 0 || (rc < 0 && errno != EINTR))
            return rc;
        if (rc == 0 && ctx && ctx->whileWaiting) {
            try {
                (*ctx->whileWaiting)();
            } catch (...) {
            }
        }
    }
}

bool numericAddress(const std::string& host) {
    in6_addr a6{};
    in_addr a4{};
    return ::inet_pton(AF_INET, host.c_str(), &a4) == 1 ||
           ::inet_pton(AF_INET6, host.c_str(), &a6) == 1;
}

// The address of a host name, looked up on a thread of its own so that a name server that
// does not answer costs no more than the connect limit: the lookup left running then ends on
// its own and nobody waits for it.
std::string resolveWithin(const std::string& host, const WaitScope& scope,
                          const platform::StopRequest* stop, unsigned limitSec) {
    struct Lookup {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        int rc = 0;
        std::string address;
    };
    auto job = std::make_shared<Lookup>();
    std::thread([job, host] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
        std::string address;
        if (rc == 0 && found) {
            char text[INET6_ADDRSTRLEN] = {};
            const void* a =
                found->ai_family == AF_INET6
                    ? static_cast<const void*>(
                          &reinterpret_cast<const sockaddr_in6*>(found->ai_addr)->sin6_addr)
                    : static_cast<const void*>(
                          &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr);
            if (::inet_ntop(found->ai_family, a, text, sizeof text))
                address = text;
        }
        if (found)
            ::freeaddrinfo(found);
        const std::lock_guard<std::mutex> lock(job->m);
        job->done = true;
        job->rc = rc;
        job->address = std::move(address);
        job->cv.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(job->m);
    while (!job->done) {
        if (platform::stopRequested(stop))
            throw DbError(DbEngine::MariaDb, mariadb_errors::kUnknownHost, "HY000",
                          "looking up " + host + " ended by the close request");
        if (scope.expired())
            throw DbError(DbEngine::MariaDb, mariadb_errors::kUnknownHost, "HY000",
                          "no address for " + host + " within the connect limit of " +
                              std::to_string(limitSec) + " s");
        job->cv.wait_for(lock, std::chrono::milliseconds(kSliceMs));
        if (!job->done) {
            lock.unlock();
            scope.pause();
            lock.lock();
        }
    }
    if (job->address.empty())
        throw DbError(DbEngine::MariaDb, mariadb_errors::kUnknownHost, "HY000",
                      "unknown server host " + host + " (" + ::gai_strerror(job->rc) + ")");
    return job->address;
}

} // namespace

struct MariaDbConnection::Link {
    MYSQL* mysql = nullptr;
    const platform::StopRequest* stop = nullptr;
    std::function<void()> whileWaiting;
    unsigned statementTimeoutSec = 0;
    unsigned connectTimeoutSec = 0;
    // The statement whose rows are still on the wire: they are read before any other command.
    MariaDbStatement::Impl* open = nullptr;
    bool broken = false;

    // A connection whose statement failed midway is given up without reading what the server
    // still sends: its socket is shut, so no later call of the library waits on it.
    void abandon() {
        if (mysql && !broken)
            ::shutdown(static_cast<int>(mysql_get_socket(mysql)), SHUT_RDWR);
        broken = true;
    }
    void settleOpen();
    // Raises the failure of the last call on the connection.
    [[noreturn]] void fail(const WaitScope& scope, unsigned limitSec, int code,
                           const char* sqlState, const char* message, const char* limitName) {
        if (scope.timedOut() || (scope.expired() && mariadb_errors::clientSide(code))) {
            abandon();
            throw DbError(DbEngine::MariaDb, mariadb_errors::kServerLost, "HY000",
                          std::string("no answer from the server within the ") + limitName +
                              " of " + std::to_string(limitSec) + " s");
        }
        if (mariadb_errors::clientSide(code))
            abandon();
        throw DbError(DbEngine::MariaDb, code, sqlState, message);
    }
    [[noreturn]] void failConn(const WaitScope& scope) {
        fail(scope, statementTimeoutSec, static_cast<int>(mysql_errno(mysql)),
             mysql_sqlstate(mysql), mysql_error(mysql), "statement limit");
    }
    void checkUsable() const {
        if (broken)
            throw DbError(DbEngine::MariaDb, mariadb_errors::kServerLost, "HY000",
                          "the connection was given up after a failed statement");
    }

    ~Link() {
        if (!mysql)
            return;
        // The goodbye gets a short wait of its own.
        const WaitScope scope(stop, deadlineIn(broken ? 1 : std::max(1u, connectTimeoutSec)),
                              nullptr);
        mysql_close(mysql);
    }
};

struct MariaDbStatement::Impl {
    std::shared_ptr<MariaDbConnection::Link> link;
    MYSQL_STMT* stmt = nullptr;
    std::size_t maxRows = kDefaultRowLimit;
    Clock::time_point deadline = kNoDeadline;
    // Parameter storage must outlive mysql_stmt_execute.
    std::vector<MYSQL_BIND> params;
    std::vector<unsigned long> paramLengths;
    std::vector<std::int64_t> paramInts;
    std::vector<double> paramDoubles;
    // Result columns, fetched as text.
    unsigned columnCount = 0;
    std::vector<std::string> columnNames;
    std::vector<MYSQL_BIND> results;
    std::vector<std::vector<char>> buffers;
    std::vector<unsigned long> lengths;
    std::vector<my_bool> nulls;
    std::vector<my_bool> errors;
    bool onWire = false;      // rows of the result still to be read from the server
    std::size_t rowsRead = 0; // rows of the result read so far
    std::deque<DbRow> kept;   // rows read ahead for another statement, not yet fetched

    WaitScope scope() const { return WaitScope(link->stop, deadline, &link->whileWaiting); }

    [[noreturn]] void failStmt(const WaitScope& s) {
        endOfRows();
        link->fail(s, link->statementTimeoutSec, static_cast<int>(mysql_stmt_errno(stmt)),
                   mysql_stmt_sqlstate(stmt), mysql_stmt_error(stmt), "statement limit");
    }
    void endOfRows() {
        onWire = false;
        if (link->open == this)
            link->open = nullptr;
    }
    // The next row from the server into `row`; false at the end of the result.
    bool readRow(DbRow& row);
    // Every row still on the wire read into `kept`.
    void settle() {
        DbRow row;
        while (onWire && readRow(row))
            kept.push_back(std::move(row));
    }

    ~Impl() {
        if (!stmt)
            return;
        try {
            settle(); // within the limits: the library would otherwise read the rest unbounded
        } catch (const std::exception&) {
        }
        const WaitScope s(link->stop, deadlineIn(1), nullptr);
        mysql_stmt_close(stmt);
    }
};

void MariaDbConnection::Link::settleOpen() {
    if (open)
        open->settle();
}

bool MariaDbStatement::Impl::readRow(DbRow& row) {
    if (!onWire)
        return false;
    const WaitScope s = scope();
    // A server that sends without pause never lets a wait see the limit: it is looked at here.
    if (s.expired()) {
        endOfRows();
        link->abandon();
        throw DbError(DbEngine::MariaDb, mariadb_errors::kServerLost, "HY000",
                      "the result did not end within the statement limit of " +
                          std::to_string(link->statementTimeoutSec) + " s");
    }
    const int rc = mysql_stmt_fetch(stmt);
    if (rc == MYSQL_NO_DATA) {
        endOfRows();
        return false;
    }
    if (rc == 1)
        failStmt(s);
    if (++rowsRead > maxRows) {
        endOfRows();
        link->abandon();
        throw DbError(DbEngine::MariaDb, mariadb_errors::kMalformedPacket, "HY000",
                      "the server sent more than the " + std::to_string(maxRows) +
                          " rows the statement can give");
    }
    row.assign(columnCount, std::nullopt);
    for (unsigned i = 0; i < columnCount; ++i) {
        if (nulls[i])
            continue;
        const unsigned long len = lengths[i];
        if (len <= buffers[i].size()) {
            row[i] = std::string(buffers[i].data(), len);
            continue;
        }
        // Longer than the buffer: fetch this column again into a buffer of its real length.
        std::string value(len, '\0');
        MYSQL_BIND b{};
        unsigned long got = 0;
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = value.data();
        b.buffer_length = len;
        b.length = &got;
        if (mysql_stmt_fetch_column(stmt, &b, i, 0))
            failStmt(s);
        row[i] = std::move(value);
    }
    return true;
}

MariaDbStatement::MariaDbStatement(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MariaDbStatement::MariaDbStatement(MariaDbStatement&& other) noexcept = default;
MariaDbStatement& MariaDbStatement::operator=(MariaDbStatement&& other) noexcept = default;
MariaDbStatement::~MariaDbStatement() = default;

void MariaDbStatement::execute(const DbParams& values) {
    Impl& d = *impl_;
    d.link->checkUsable();
    // What is left of this statement's last result, then of another one, is read first.
    d.settle();
    d.kept.clear();
    d.link->settleOpen();
    d.deadline = deadlineIn(d.link->statementTimeoutSec);
    const WaitScope scope = d.scope();
    mysql_stmt_free_result(d.stmt);
    d.rowsRead = 0;
    const unsigned long expected = mysql_stmt_param_count(d.stmt);
    if (values.size() != expected)
        throw DbError(DbEngine::MariaDb, 0, "07001",
                      "statement expects " + std::to_string(expected) + " parameters, got " +
                          std::to_string(values.size()));
    d.params.assign(values.size(), MYSQL_BIND{});
    d.paramLengths.assign(values.size(), 0);
    d.paramInts.assign(values.size(), 0);
    d.paramDoubles.assign(values.size(), 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        MYSQL_BIND& b = d.params[i];
        if (std::holds_alternative<std::nullptr_t>(values[i])) {
            b.buffer_type = MYSQL_TYPE_NULL;
        } else if (auto* n = std::get_if<std::int64_t>(&values[i])) {
            d.paramInts[i] = *n;
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &d.paramInts[i];
        } else if (auto* f = std::get_if<double>(&values[i])) {
            d.paramDoubles[i] = *f;
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &d.paramDoubles[i];
        } else {
            const std::string& s = std::get<std::string>(values[i]);
            d.paramLengths[i] = s.size();
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = const_cast<char*>(s.data());
            b.buffer_length = s.size();
            b.length = &d.paramLengths[i];
        }
    }
    if (!d.params.empty() && mysql_stmt_bind_param(d.stmt, d.params.data()))
        d.failStmt(scope);
    if (mysql_stmt_execute(d.stmt))
        d.failStmt(scope);

    MYSQL_RES* meta = mysql_stmt_result_metadata(d.stmt);
    d.columnCount = 0;
    d.columnNames.clear();
    if (!meta)
        return; // no result set (INSERT, UPDATE, ...)
    d.columnCount = mysql_num_fields(meta);
    MYSQL_FIELD* fields = mysql_fetch_fields(meta);
    for (unsigned i = 0; i < d.columnCount; ++i)
        d.columnNames.emplace_back(fields[i].name);
    mysql_free_result(meta);

    d.results.assign(d.columnCount, MYSQL_BIND{});
    d.buffers.assign(d.columnCount, std::vector<char>(kInitialColumnBuffer));
    d.lengths.assign(d.columnCount, 0);
    d.nulls.assign(d.columnCount, 0);
    d.errors.assign(d.columnCount, 0);
    for (unsigned i = 0; i < d.columnCount; ++i) {
        MYSQL_BIND& b = d.results[i];
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = d.buffers[i].data();
        b.buffer_length = d.buffers[i].size();
        b.length = &d.lengths[i];
        b.is_null = &d.nulls[i];
        b.error = &d.errors[i];
    }
    if (mysql_stmt_bind_result(d.stmt, d.results.data()))
        d.failStmt(scope);
    // The rows stay on the wire and are read one at a time by fetch().
    d.onWire = true;
    d.link->open = &d;
}

bool MariaDbStatement::fetch(DbRow& row) {
    Impl& d = *impl_;
    if (!d.kept.empty()) {
        row = std::move(d.kept.front());
        d.kept.pop_front();
        return true;
    }
    return d.readRow(row);
}

DbResult MariaDbStatement::fetchAll() {
    DbResult result;
    result.columns = impl_->columnNames;
    DbRow row;
    while (fetch(row))
        result.rows.push_back(std::move(row));
    return result;
}

std::uint64_t MariaDbStatement::affectedRows() const {
    return mysql_stmt_affected_rows(impl_->stmt);
}

std::uint64_t MariaDbStatement::insertId() const { return mysql_stmt_insert_id(impl_->stmt); }

std::string allowedAuthPlugins(const MariaDbEndpoint& ep) {
    // These send no password a listener could read: a scramble, a signature, or the password
    // encrypted for the server.
    std::string plugins = "mysql_native_password,client_ed25519,caching_sha2_password,"
                          "sha256_password";
    if (ep.tlsRequired && !ep.tlsCaFile.empty())
        plugins += ",mysql_clear_password,dialog";
    return plugins;
}

MariaDbConnection::MariaDbConnection(const MariaDbEndpoint& ep) : link_(std::make_shared<Link>()) {
    libraryInit();
    Link& l = *link_;
    l.stop = ep.stop;
    l.whileWaiting = ep.whileWaiting;
    l.statementTimeoutSec = ep.statementTimeoutSec;
    l.connectTimeoutSec = ep.connectTimeoutSec;
    // The name lookup, the connection and the login share the connect limit.
    const WaitScope scope(l.stop, deadlineIn(ep.connectTimeoutSec), &l.whileWaiting);
    const bool tlsChecked = ep.tlsRequired || !ep.tlsCaFile.empty();
    std::string host = ep.host;
    if (host != "localhost" && !host.empty() && !numericAddress(host)) {
        const std::string address = resolveWithin(host, scope, l.stop, ep.connectTimeoutSec);
        // The library then connects to the address without a lookup of its own; with TLS it
        // is given the name, which the server's certificate is checked against.
        if (!tlsChecked)
            host = address;
    }
    l.mysql = mysql_init(nullptr);
    if (!l.mysql)
        throw DbError(DbEngine::MariaDb, 2008, "HY000", "out of memory");
    MYSQL* m = l.mysql;
    const unsigned connectTimeout = ep.connectTimeoutSec;
    const unsigned readTimeout = ep.readTimeoutSec;
    const unsigned writeTimeout = ep.writeTimeoutSec;
    const unsigned long maxPacket = kMaxPacket;
    const my_bool noReconnect = 0;
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    mysql_options(m, MYSQL_OPT_MAX_ALLOWED_PACKET, &maxPacket);
    mysql_options(m, MYSQL_OPT_RECONNECT, &noReconnect);
    if (!ep.charset.empty())
        mysql_options(m, MYSQL_SET_CHARSET_NAME, ep.charset.c_str());
    if (!ep.tlsCaFile.empty())
        mysql_options(m, MYSQL_OPT_SSL_CA, ep.tlsCaFile.c_str());
    if (tlsChecked) {
        // The check of the certificate (against the CA file, else the system's store) is also
        // what makes the library refuse a server that offers no TLS before the login.
        const my_bool verify = 1;
        mysql_options(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
    }
    if (ep.tlsRequired) {
        const my_bool enforce = 1;
        mysql_options(m, MYSQL_OPT_SSL_ENFORCE, &enforce);
    }
    // Every wait on the server goes through the hook, which also sees the close request.
    mysql_options(m, MARIADB_OPT_IO_WAIT, reinterpret_cast<const void*>(&waitOnSocket));
    const std::string plugins = allowedAuthPlugins(ep);
    mysql_options(m, MARIADB_OPT_RESTRICTED_AUTH, plugins.c_str());
    // No option files: a connection is made from its endpoint alone.
    const char* db = ep.database.empty() ? nullptr : ep.database.c_str();
    const char* socket = ep.unixSocket.empty() ? nullptr : ep.unixSocket.c_str();
    if (!mysql_real_connect(m, host.c_str(), ep.user.c_str(), ep.password.c_str(), db, ep.port,
                            socket, 0)) {
        const int code = static_cast<int>(mysql_errno(m));
        const std::string state = mysql_sqlstate(m);
        const std::string message = mysql_error(m);
        mysql_close(m);
        l.mysql = nullptr;
        l.fail(scope, ep.connectTimeoutSec, code, state.c_str(), message.c_str(), "connect limit");
    }
    // A server that says it speaks TLS and then does not is not taken at its word.
    if (ep.tlsRequired && !mysql_get_ssl_cipher(m))
        throw DbError(DbEngine::MariaDb, 2026, "HY000", "TLS is required, the server has none");
}

MariaDbConnection::~MariaDbConnection() = default;

MariaDbStatement MariaDbConnection::prepare(std::string_view sql, std::size_t maxRows) {
    Link& l = *link_;
    l.checkUsable();
    l.settleOpen();
    auto impl = std::make_unique<MariaDbStatement::Impl>();
    impl->link = link_;
    impl->maxRows = maxRows;
    impl->deadline = deadlineIn(l.statementTimeoutSec);
    const WaitScope scope = impl->scope();
    impl->stmt = mysql_stmt_init(l.mysql);
    if (!impl->stmt)
        l.failConn(scope);
    if (mysql_stmt_prepare(impl->stmt, sql.data(), sql.size()))
        impl->failStmt(scope);
    return MariaDbStatement(std::move(impl));
}

DbResult MariaDbConnection::query(std::string_view sql, const DbParams& params,
                                  std::size_t maxRows) {
    MariaDbStatement st = prepare(sql, maxRows);
    st.execute(params);
    return st.fetchAll();
}

std::uint64_t MariaDbConnection::exec(std::string_view sql, const DbParams& params) {
    MariaDbStatement st = prepare(sql);
    st.execute(params);
    return st.affectedRows();
}

void MariaDbConnection::begin() {
    Link& l = *link_;
    l.checkUsable();
    l.settleOpen();
    const WaitScope scope(l.stop, deadlineIn(l.statementTimeoutSec), &l.whileWaiting);
    static constexpr std::string_view kBegin = "START TRANSACTION";
    if (mysql_real_query(l.mysql, kBegin.data(), kBegin.size()))
        l.failConn(scope);
}

void MariaDbConnection::commit() {
    Link& l = *link_;
    l.checkUsable();
    l.settleOpen();
    const WaitScope scope(l.stop, deadlineIn(l.statementTimeoutSec), &l.whileWaiting);
    if (mysql_commit(l.mysql))
        l.failConn(scope);
}

void MariaDbConnection::rollback() noexcept {
    Link& l = *link_;
    if (l.broken)
        return; // the server rolls back what a lost connection left open
    try {
        l.settleOpen();
    } catch (const std::exception&) {
        return;
    }
    const WaitScope scope(l.stop, deadlineIn(l.statementTimeoutSec), &l.whileWaiting);
    mysql_rollback(l.mysql);
}

} // namespace vorn::platform::db
