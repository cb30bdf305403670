// Values, result sets and errors shared by the MariaDB and SQLite classes.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorn::platform::db {

// A bound parameter. Texts are passed as bytes; each class documents the character set it
// expects (the MariaDB class talks CP1252, SQLite stores what it is given, normally UTF-8).
using DbValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using DbParams = std::vector<DbValue>;

// One fetched row: each column as text, std::nullopt for SQL NULL.
using DbRow = std::vector<std::optional<std::string>>;

struct DbResult {
    std::vector<std::string> columns;
    std::vector<DbRow> rows;

    bool empty() const { return rows.empty(); }
    // The first column of the first row; std::nullopt when there is no row or it is NULL.
    std::optional<std::string> scalar() const {
        if (rows.empty() || rows.front().empty())
            return std::nullopt;
        return rows.front().front();
    }
};

enum class DbEngine { MariaDb, Sqlite };

// Any failure of either class. code() is the server's error number (MariaDB: 1146 for a
// missing table, 2003 for an unreachable server, ...) or SQLite's extended result code.
// The message never holds a password: neither library puts one into its error texts, and the
// classes never add connection details beyond host and port.
class DbError : public std::runtime_error {
public:
    DbError(DbEngine engine, int code, std::string sqlState, const std::string& message)
        : std::runtime_error(message), engine_(engine), code_(code),
          sqlState_(std::move(sqlState)) {}

    DbEngine engine() const { return engine_; }
    int code() const { return code_; }
    const std::string& sqlState() const { return sqlState_; }

private:
    DbEngine engine_;
    int code_;
    std::string sqlState_;
};

// Identifiers (database, table and column names) that come from the configuration are never
// pasted into SQL as they stand: they must be plain names of letters, digits, "_" and "$",
// 1 to 64 characters, not all digits. quoteIdentifier throws DbError (code 0) otherwise.
bool isValidIdentifier(std::string_view name);
std::string quoteIdentifier(DbEngine engine, std::string_view name);

} // namespace vorn::platform::db
