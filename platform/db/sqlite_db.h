// A small SQLite class: open/close a database file, prepared statements with bound
// parameters, transactions, errors as DbError with SQLite's extended result code.
// Texts are stored as given; the application hands SQLite UTF-8.
#pragma once

#include "platform/db/db_types.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vorn::platform::db {

enum class SqliteOpen {
    ReadWrite,       // the file must exist
    ReadWriteCreate, // created when missing
    ReadOnly,
};

class SqliteDatabase;

class SqliteStatement {
public:
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    // Resets the statement and binds these parameters (one per "?").
    void bind(const DbParams& params);
    // The next row; false when the statement is done (also for statements without rows).
    bool step(DbRow& row);
    DbResult fetchAll();
    // bind + run to the end; the number of rows changed.
    std::uint64_t run(const DbParams& params = {});

    std::vector<std::string> columnNames() const;
    // The declared type of result column i (empty for an expression).
    std::string declaredType(int column) const;
    // True when the statement cannot change the database.
    bool readOnly() const;

private:
    friend class SqliteDatabase;
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteDatabase {
public:
    SqliteDatabase() = default;
    // Opens at once; throws DbError on failure.
    SqliteDatabase(const std::filesystem::path& file, SqliteOpen mode);
    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;
    ~SqliteDatabase();

    void open(const std::filesystem::path& file, SqliteOpen mode);
    void close() noexcept;
    bool isOpen() const { return db_ != nullptr; }

    SqliteStatement prepare(std::string_view sql);
    DbResult query(std::string_view sql, const DbParams& params = {});
    std::uint64_t exec(std::string_view sql, const DbParams& params = {});
    // Runs a script of statements without parameters (schema files).
    void executeScript(const std::string& sql);

    void begin();
    void commit();
    void rollback() noexcept;

    // "name", validated (see quoteIdentifier).
    static std::string quote(std::string_view name) {
        return quoteIdentifier(DbEngine::Sqlite, name);
    }

private:
    // The statement of the text, prepared once and kept: the same statements (a document's
    // row, its savepoint) run for every document of a run.
    SqliteStatement& cached(std::string_view sql);

    sqlite3* db_ = nullptr;
    // The statements exec and query prepared last, reset after every run; finalized before the
    // connection closes.
    std::vector<std::pair<std::string, SqliteStatement>> cache_;
    std::size_t nextEvicted_ = 0;
};

class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& db) : db_(db) { db_.begin(); }
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    ~SqliteTransaction() {
        if (open_)
            db_.rollback();
    }
    void commit() {
        db_.commit();
        open_ = false;
    }

private:
    SqliteDatabase& db_;
    bool open_ = true;
};

// Writes into the file what a write-ahead log beside it holds (a writer killed with its
// connection open) and returns the file to a rollback journal, so that the file alone holds
// every committed row before it is copied as a file. False when the file cannot be opened or
// another connection keeps its log.
bool settleWriteAheadLog(const std::filesystem::path& file);

} // namespace vorn::platform::db
