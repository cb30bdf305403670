// A small MariaDB/MySQL client over MariaDB Connector/C: one connection per object, prepared
// statements with bound parameters, transactions, errors as DbError with the server's number.
#pragma once

#include "platform/db/db_types.h"
#include "platform/stop_request.h"

#include <cstdint>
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
    unsigned connectTimeoutSec = 10;
    unsigned readTimeoutSec = 30;
    unsigned writeTimeoutSec = 30;
    // TLS: with a CA file the connection is encrypted whenever the server offers TLS, and the
    // server's certificate must be signed by that CA; `tlsRequired` refuses a server that does
    // not offer it. The clear-text password plugins ("mysql_clear_password", "dialog") are
    // allowed only when TLS is both required and checked: otherwise a server (or anyone in
    // between) that asks for the password in clear gets a refusal, not the password.
    std::string tlsCaFile;
    bool tlsRequired = false;
    // The close request: while it is set, every wait of the connection on its server (connect,
    // login, query, result) ends at once as a lost connection, so a server that went silent
    // holds a step no longer than the close request takes to be seen.
    const platform::StopRequest* stop = nullptr;
};

// The authentication plugins the endpoint allows, as Connector/C's restricted-auth list.
std::string allowedAuthPlugins(const MariaDbEndpoint& endpoint);

class MariaDbConnection;

// A prepared statement. Every value reaches the server as a bound parameter; columns come
// back as text (numbers in their decimal form), NULL as std::nullopt.
class MariaDbStatement {
public:
    MariaDbStatement(MariaDbStatement&& other) noexcept;
    MariaDbStatement& operator=(MariaDbStatement&& other) noexcept;
    MariaDbStatement(const MariaDbStatement&) = delete;
    MariaDbStatement& operator=(const MariaDbStatement&) = delete;
    ~MariaDbStatement();

    // Runs the statement with these parameters (one per "?"); a result set is buffered on
    // the client so that other statements can run on the connection while it is read.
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

    MariaDbStatement prepare(std::string_view sql);
    // prepare + execute + fetchAll.
    DbResult query(std::string_view sql, const DbParams& params = {});
    // prepare + execute; the number of rows changed.
    std::uint64_t exec(std::string_view sql, const DbParams& params = {});

    void begin();
    void commit();
    void rollback() noexcept;

    // `name`, validated (see quoteIdentifier).
    static std::string quote(std::string_view name) {
        return quoteIdentifier(DbEngine::MariaDb, name);
    }

private:
    st_mysql* mysql_ = nullptr;
    const platform::StopRequest* stop_ = nullptr;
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
} // namespace mariadb_errors

} // namespace vorn::platform::db
