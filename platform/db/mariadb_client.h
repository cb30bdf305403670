// A small MariaDB/MySQL client over MariaDB Connector/C: one connection per object, prepared
// statements with bound parameters, transactions, errors as DbError with the server's number.
#pragma once

#include "platform/db/db_types.h"
#include "platform/stop_request.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct st_mysql;
struct st_mysql_stmt;

namespace vorn::platform::db {

struct MariaDbEndpoint {
    std::string host = "127.0.0.1"; // "localhost" means the Unix socket below
    unsigned port = 3306;
    std::string unixSocket; // empty: the client library's default socket
    std::string database;   // empty: no default database
    std::string user;
    std::string password;
    // The connection's character set. MariaDB's "latin1" is Windows-1252, the program's own
    // text, so texts go to and come from the server as they are held inside the program.
    std::string charset = "latin1";
    // The name lookup, the connection and the login together end within the connect limit,
    // however slowly a name server or a peer answers; the read and write limits bound each
    // single wait after that.
    unsigned connectTimeoutSec = 10;
    unsigned readTimeoutSec = 30;
    unsigned writeTimeoutSec = 30;
    // The whole-statement limit: a statement (prepare, execute and the reading of its rows;
    // a transaction's begin, commit or rollback) ends within it as a failure, also when the
    // server keeps sending a byte now and then. 0: no limit beyond the read and write limits.
    unsigned statementTimeoutSec = 30;
    // TLS: with a CA file the connection is encrypted whenever the server offers TLS, and the
    // server's certificate must be signed by that CA; `tlsRequired` refuses a server that does
    // not offer it, and checks its certificate against the CA file or, without one, against
    // the system's certificate store. The clear-text password plugins ("mysql_clear_password",
    // "dialog") are allowed only when TLS is both required and checked: otherwise a server (or
    // anyone in between) that asks for the password in clear gets a refusal, not the password.
    std::string tlsCaFile;
    bool tlsRequired = false;
    // The close request: while it is set, every wait of the connection on its server (connect,
    // login, query, result) ends at once as a lost connection, so a server that went silent
    // holds a step no longer than the close request takes to be seen.
    const platform::StopRequest* stop = nullptr;
    // Called between the slices (at most 50 ms) of every wait on the server, so that the
    // window's events are served while a peer is waited on.
    std::function<void()> whileWaiting;
};

// The rows a statement may give when its caller names no row limit.
inline constexpr std::size_t kDefaultRowLimit = 100000;

// The authentication plugins the endpoint allows, as Connector/C's restricted-auth list.
std::string allowedAuthPlugins(const MariaDbEndpoint& endpoint);

class MariaDbConnection;

// A prepared statement. Every value reaches the server as a bound parameter; columns come
// back as text (numbers in their decimal form), NULL as std::nullopt. Rows are read from the
// server one at a time as they are fetched, never as a whole result; a server that sends more
// rows than the statement's row limit, or runs past the statement limit, ends the statement
// with a DbError and the connection with it (it is not drained first).
class MariaDbStatement {
public:
    MariaDbStatement(MariaDbStatement&& other) noexcept;
    MariaDbStatement& operator=(MariaDbStatement&& other) noexcept;
    MariaDbStatement(const MariaDbStatement&) = delete;
    MariaDbStatement& operator=(const MariaDbStatement&) = delete;
    ~MariaDbStatement();

    // Runs the statement with these parameters (one per "?"). Another statement may run on the
    // connection while the result is open: the rows left are read first and kept for fetch().
    void execute(const DbParams& params = {});
    // The next row of the result set; false after the last one.
    bool fetch(DbRow& row);
    DbResult fetchAll();
    std::uint64_t affectedRows() const;
    std::uint64_t insertId() const;

private:
    friend class MariaDbConnection;
    struct Impl;
    explicit MariaDbStatement(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

class MariaDbConnection {
public:
    // Connects at once; throws DbError when the server cannot be reached or refuses the login.
    explicit MariaDbConnection(const MariaDbEndpoint& endpoint);
    MariaDbConnection(const MariaDbConnection&) = delete;
    MariaDbConnection& operator=(const MariaDbConnection&) = delete;
    ~MariaDbConnection();

    // `maxRows`: the most rows the statement's result may hold.
    MariaDbStatement prepare(std::string_view sql, std::size_t maxRows = kDefaultRowLimit);
    // prepare + execute + fetchAll.
    DbResult query(std::string_view sql, const DbParams& params = {},
                   std::size_t maxRows = kDefaultRowLimit);
    // prepare + execute; the number of rows changed.
    std::uint64_t exec(std::string_view sql, const DbParams& params = {});

    void begin();
    void commit();
    void rollback() noexcept;

    // `name`, validated (see quoteIdentifier).
    static std::string quote(std::string_view name) {
        return quoteIdentifier(DbEngine::MariaDb, name);
    }

    struct Link;

private:
    std::shared_ptr<Link> link_;
};

// Begins a transaction; rolls it back when destroyed without commit().
class MariaDbTransaction {
public:
    explicit MariaDbTransaction(MariaDbConnection& conn) : conn_(conn) { conn_.begin(); }
    MariaDbTransaction(const MariaDbTransaction&) = delete;
    MariaDbTransaction& operator=(const MariaDbTransaction&) = delete;
    ~MariaDbTransaction() {
        if (open_)
            conn_.rollback();
    }
    void commit() {
        conn_.commit();
        open_ = false;
    }

private:
    MariaDbConnection& conn_;
    bool open_ = true;
};

// Server error numbers the callers test for.
namespace mariadb_errors {
constexpr int kLockWaitTimeout = 1205;
constexpr int kDeadlock = 1213;
constexpr int kNoSuchTable = 1146;
constexpr int kSocketConnectError = 2002;
constexpr int kHostConnectError = 2003;
constexpr int kUnknownHost = 2005;
constexpr int kServerLost = 2013;      // also: a statement or connect limit ran out
constexpr int kMalformedPacket = 2027; // also: more rows than the statement's limit
// Errors of the client side (2000-2999): the server could not be reached or did not answer as
// a server does, as opposed to an error the server itself reported.
inline bool clientSide(int code) { return code >= 2000 && code < 3000; }
} // namespace mariadb_errors

} // namespace vorn::platform::db
