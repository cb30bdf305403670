#include "platform/db/mariadb_client.h"

#include <mysql.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

namespace vorn::platform::db {
namespace {

void libraryInit() {
    // mysql_init() would initialise the library itself, but not thread-safely.
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

[[noreturn]] void throwConn(MYSQL* m) {
    throw DbError(DbEngine::MariaDb, static_cast<int>(mysql_errno(m)), mysql_sqlstate(m),
                  mysql_error(m));
}

[[noreturn]] void throwStmt(MYSQL_STMT* s) {
    throw DbError(DbEngine::MariaDb, static_cast<int>(mysql_stmt_errno(s)), mysql_stmt_sqlstate(s),
                  mysql_stmt_error(s));
}

constexpr unsigned long kInitialColumnBuffer = 256;

// The close request of the connection working on this thread. The client library's wait hook
// has no argument of its own, and a connection is used by one thread at a time.
thread_local const platform::StopRequest* tCurrentStop = nullptr;

// Sets the close request seen by the waits of the calls made while it lives.
class StopScope {
public:
    explicit StopScope(const platform::StopRequest* stop) : saved_(tCurrentStop) {
        tCurrentStop = stop;
    }
    ~StopScope() { tCurrentStop = saved_; }
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;

private:
    const platform::StopRequest* saved_;
};

// The client library's wait on its socket (poll semantics: > 0 ready, 0 time-out, < 0 error):
// the wait runs in slices of 100 ms, and a close request set meanwhile ends it as an error,
// which the library reports as a lost connection.
int waitOnSocket(my_socket fd, my_bool forRead, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    constexpr int kSliceMs = 100;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd p{};
    p.fd = fd;
    p.events = forRead ? POLLIN : POLLOUT;
    for (;;) {
        if (platform::stopRequested(tCurrentStop)) {
            errno = ECANCELED;
            return -1;
        }
        int slice = kSliceMs;
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0)
                return 0;
            slice = static_cast<int>(std::min<long long>(left, kSliceMs));
        }
        const int rc = ::poll(&p, 1, slice);
        if (rc > 0 || (rc < 0 && errno != EINTR))
            return rc;
    }
}

} // namespace

struct MariaDbStatement::Impl {
    MYSQL_STMT* stmt = nullptr;
    const platform::StopRequest* stop = nullptr;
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
    bool haveResult = false;

    ~Impl() {
        const StopScope scope(stop);
        if (stmt)
            mysql_stmt_close(stmt);
    }
};

MariaDbStatement::MariaDbStatement(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MariaDbStatement::MariaDbStatement(MariaDbStatement&& other) noexcept = default;
MariaDbStatement& MariaDbStatement::operator=(MariaDbStatement&& other) noexcept = default;
MariaDbStatement::~MariaDbStatement() = default;

void MariaDbStatement::execute(const DbParams& values) {
    Impl& d = *impl_;
    const StopScope scope(d.stop);
    if (d.haveResult) {
        mysql_stmt_free_result(d.stmt);
        d.haveResult = false;
    }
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
        throwStmt(d.stmt);
    if (mysql_stmt_execute(d.stmt))
        throwStmt(d.stmt);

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
        throwStmt(d.stmt);
    if (mysql_stmt_store_result(d.stmt))
        throwStmt(d.stmt);
    d.haveResult = true;
}

bool MariaDbStatement::fetch(DbRow& row) {
    Impl& d = *impl_;
    const StopScope scope(d.stop);
    if (!d.haveResult)
        return false;
    const int rc = mysql_stmt_fetch(d.stmt);
    if (rc == MYSQL_NO_DATA)
        return false;
    if (rc == 1)
        throwStmt(d.stmt);
    row.assign(d.columnCount, std::nullopt);
    for (unsigned i = 0; i < d.columnCount; ++i) {
        if (d.nulls[i])
            continue;
        const unsigned long len = d.lengths[i];
        if (len <= d.buffers[i].size()) {
            row[i] = std::string(d.buffers[i].data(), len);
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
        if (mysql_stmt_fetch_column(d.stmt, &b, i, 0))
            throwStmt(d.stmt);
        row[i] = std::move(value);
    }
    return true;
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

MariaDbConnection::MariaDbConnection(const MariaDbEndpoint& ep) : stop_(ep.stop) {
    libraryInit();
    const StopScope scope(stop_);
    mysql_ = mysql_init(nullptr);
    if (!mysql_)
        throw DbError(DbEngine::MariaDb, 2008, "HY000", "out of memory");
    const unsigned connectTimeout = ep.connectTimeoutSec;
    const unsigned readTimeout = ep.readTimeoutSec;
    const unsigned writeTimeout = ep.writeTimeoutSec;
    mysql_options(mysql_, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    mysql_options(mysql_, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    mysql_options(mysql_, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    if (!ep.charset.empty())
        mysql_options(mysql_, MYSQL_SET_CHARSET_NAME, ep.charset.c_str());
    if (!ep.tlsCaFile.empty()) {
        const my_bool verify = 1;
        mysql_options(mysql_, MYSQL_OPT_SSL_CA, ep.tlsCaFile.c_str());
        mysql_options(mysql_, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
    }
    if (ep.tlsRequired) {
        const my_bool enforce = 1;
        mysql_options(mysql_, MYSQL_OPT_SSL_ENFORCE, &enforce);
    }
    // Every wait on the server goes through the hook, which also sees the close request.
    mysql_options(mysql_, MARIADB_OPT_IO_WAIT, reinterpret_cast<const void*>(&waitOnSocket));
    const std::string plugins = allowedAuthPlugins(ep);
    mysql_options(mysql_, MARIADB_OPT_RESTRICTED_AUTH, plugins.c_str());
    // No option files: a connection is made from its endpoint alone.
    const char* db = ep.database.empty() ? nullptr : ep.database.c_str();
    const char* socket = ep.unixSocket.empty() ? nullptr : ep.unixSocket.c_str();
    if (!mysql_real_connect(mysql_, ep.host.c_str(), ep.user.c_str(), ep.password.c_str(), db,
                            ep.port, socket, 0)) {
        DbError err(DbEngine::MariaDb, static_cast<int>(mysql_errno(mysql_)),
                    mysql_sqlstate(mysql_), mysql_error(mysql_));
        mysql_close(mysql_);
        mysql_ = nullptr;
        throw err;
    }
}

MariaDbConnection::~MariaDbConnection() {
    const StopScope scope(stop_);
    if (mysql_)
        mysql_close(mysql_);
}

MariaDbStatement MariaDbConnection::prepare(std::string_view sql) {
    const StopScope scope(stop_);
    auto impl = std::make_unique<MariaDbStatement::Impl>();
    impl->stop = stop_;
    impl->stmt = mysql_stmt_init(mysql_);
    if (!impl->stmt)
        throwConn(mysql_);
    if (mysql_stmt_prepare(impl->stmt, sql.data(), sql.size()))
        throwStmt(impl->stmt);
    return MariaDbStatement(std::move(impl));
}

DbResult MariaDbConnection::query(std::string_view sql, const DbParams& params) {
    MariaDbStatement st = prepare(sql);
    st.execute(params);
    return st.fetchAll();
}

std::uint64_t MariaDbConnection::exec(std::string_view sql, const DbParams& params) {
    MariaDbStatement st = prepare(sql);
    st.execute(params);
    return st.affectedRows();
}

void MariaDbConnection::begin() {
    const StopScope scope(stop_);
    static constexpr std::string_view kBegin = "START TRANSACTION";
    if (mysql_real_query(mysql_, kBegin.data(), kBegin.size()))
        throwConn(mysql_);
}

void MariaDbConnection::commit() {
    const StopScope scope(stop_);
    if (mysql_commit(mysql_))
        throwConn(mysql_);
}

void MariaDbConnection::rollback() noexcept {
    const StopScope scope(stop_);
    mysql_rollback(mysql_);
}

} // namespace vorn::platform::db
