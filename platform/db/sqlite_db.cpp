/*
 * Runs SQL through the SQLite C API and turns its failures into DbError. A database object owns
 * the connection and a small list of prepared statements keyed by their text. query and exec take
 * a statement from that list, bind the parameters, step to the end and reset it, while prepare
 * hands the caller a statement of its own. Statements also keep the raw connection pointer, for
 * error texts and change counts. The connection is opened without SQLite's mutex, so two threads
 * must not use it or its statements at the same time.
 */
#include "platform/db/sqlite_db.h"

#include <sqlite3.h>

namespace vorn::platform::db {
namespace {

// Code and text come from the connection's latest failed call, so this has to run before anything
// else is called on db. Without a connection, rc alone supplies both.
[[noreturn]] void throwDb(sqlite3* db, int rc) {
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw DbError(DbEngine::Sqlite, code, "", msg ? msg : sqlite3_errstr(rc));
}

// How long a call waits for another connection's lock before it fails as busy: 5 seconds.
constexpr int kBusyTimeoutMs = 5000;

} // namespace

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_) {
    // One object owns the handle at a time; a handle left in both would be finalized twice.
    other.stmt_ = nullptr;
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        if (stmt_)
            sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = other.stmt_;
        other.stmt_ = nullptr;
    }
    return *this;
}

SqliteStatement::~SqliteStatement() {
    if (stmt_)
        sqlite3_finalize(stmt_);
}

void SqliteStatement::bind(const DbParams& params) {
    // SQLite refuses to bind to a statement that has been stepped and not reset. The result of the
    // reset repeats the last run's error, so it is not checked here.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    const int expected = sqlite3_bind_parameter_count(stmt_);
    // SQLite would run with NULL for a parameter left unbound. The check also keeps params[i] in
    // range below: two "?" with one value given throws "expects 2 parameters, got 1".
    if (static_cast<int>(params.size()) != expected)
        throw DbError(DbEngine::Sqlite, SQLITE_RANGE, "",
                      "statement expects " + std::to_string(expected) + " parameters, got " +
                          std::to_string(params.size()));
    for (int i = 0; i < expected; ++i) {
        const DbValue& v = params[i];
        int rc;
        // SQLite counts parameters from 1 and the vector from 0, so params[0] goes to parameter 1.
        if (std::holds_alternative<std::nullptr_t>(v))
            rc = sqlite3_bind_null(stmt_, i + 1);
        else if (auto* n = std::get_if<std::int64_t>(&v))
            rc = sqlite3_bind_int64(stmt_, i + 1, *n);
        else if (auto* f = std::get_if<double>(&v))
            rc = sqlite3_bind_double(stmt_, i + 1, *f);
        else {
            const std::string& s = std::get<std::string>(v);
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so params may be gone before the first
            // step. An empty string is bound as empty text, not as NULL.
            rc = sqlite3_bind_text64(stmt_, i + 1, s.data(), s.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
        if (rc != SQLITE_OK)
            throwDb(db_, rc);
    }
}

bool SqliteStatement::step(DbRow& row) {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW)
        throwDb(db_, rc);
    const int n = sqlite3_column_count(stmt_);
    // Overwrites whatever the row held, so fetchAll can pass in a row it has just moved from.
    // Columns skipped below stay nullopt, which is how NULL differs from an empty string.
    row.assign(n, std::nullopt);
    for (int i = 0; i < n; ++i) {
        if (sqlite3_column_type(stmt_, i) == SQLITE_NULL)
            continue;
        // The order matters: the type is read before any conversion, and the blob call turns a
        // number into text before its length is asked for. An integer 120 arrives as "120" with
        // length 3. A null pointer here means a value of zero length.
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
        const int len = sqlite3_column_bytes(stmt_, i);
        row[i] = p ? std::string(p, static_cast<std::size_t>(len)) : std::string();
    }
    return true;
}

// Collects the rows from the statement's current position, without a reset: after one step, that
// first row is missing from the result.
DbResult SqliteStatement::fetchAll() {
    DbResult result;
    result.columns = columnNames();
    DbRow row;
    while (step(row))
        result.rows.push_back(std::move(row));
    return result;
}

std::uint64_t SqliteStatement::run(const DbParams& params) {
    bind(params);
    DbRow row;
    while (step(row)) {
    }
    // The count belongs to the connection, not to the statement, so it is read before anything
    // else runs.
    return static_cast<std::uint64_t>(sqlite3_changes64(db_));
}

std::vector<std::string> SqliteStatement::columnNames() const {
    std::vector<std::string> names;
    const int n = sqlite3_column_count(stmt_);
    for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(stmt_, i);
        names.emplace_back(name ? name : "");
    }
    return names;
}

std::string SqliteStatement::declaredType(int column) const {
    const char* t = sqlite3_column_decltype(stmt_, column);
    return t ? t : "";
}

bool SqliteStatement::readOnly() const { return sqlite3_stmt_readonly(stmt_) != 0; }

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file, SqliteOpen mode) {
    open(file, mode);
}

// The kept statements stay valid after the move because they refer to the SQLite handle, not to
// this object.
SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : db_(other.db_), cache_(std::move(other.cache_)), nextEvicted_(other.nextEvicted_) {
    other.db_ = nullptr;
    other.cache_.clear();
}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept {
    if (this != &other) {
        close();
        db_ = other.db_;
        cache_ = std::move(other.cache_);
        nextEvicted_ = other.nextEvicted_;
        other.db_ = nullptr;
        other.cache_.clear();
    }
    return *this;
}

SqliteDatabase::~SqliteDatabase() { close(); }

void SqliteDatabase::open(const std::filesystem::path& file, SqliteOpen mode) {
    // Closing first means that a failed open leaves the object closed, even if it held another
    // database before.
    close();
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case SqliteOpen::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case SqliteOpen::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case SqliteOpen::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    std::error_code ec;
    // Has to be asked before the open call, which creates the file. A file that was already there
    // keeps its permissions.
    const bool created = mode == SqliteOpen::ReadWriteCreate && !std::filesystem::exists(file, ec);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails, and the message belongs to it.
        // The error is therefore built before the handle is closed.
        DbError err(DbEngine::Sqlite, db ? sqlite3_extended_errcode(db) : rc, "",
                    std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ": " +
                        file.string());
        sqlite3_close(db);
        throw err;
    }
    // The databases hold recipients' names and addresses: one made here is its owner's alone
    // (its journal and write-ahead log take the same mode).
    if (created)
        std::filesystem::permissions(
            file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    db_ = db;
    // A file that is not a database only shows itself on the first read.
    try {
        // Needs db_ set, since prepare refuses to work without it. This text also takes the first
        // place among the kept statements.
        query("SELECT count(*) FROM sqlite_schema");
    } catch (...) {
        // Needed for the opening constructor: when it throws, the destructor does not run and the
        // connection would stay open.
        close();
        throw;
    }
}

void SqliteDatabase::close() noexcept {
    cache_.clear();
    nextEvicted_ = 0;
    if (db_) {
        // Statements handed out by prepare may still exist; SQLite then keeps the connection alive
        // until the last of them is finalized.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

SqliteStatement SqliteDatabase::prepare(std::string_view sql) {
    if (!db_)
        throw DbError(DbEngine::Sqlite, SQLITE_MISUSE, "", "database not open");
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    // The length is passed because a string_view need not end in a null byte. The tail points into
    // the same text, just behind the first statement.
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st, &tail);
    if (rc != SQLITE_OK)
        throwDb(db_, rc);
    // SQLite reports success without a statement for text that is empty or holds only a comment.
    if (!st)
        throw DbError(DbEngine::Sqlite, SQLITE_MISUSE, "", "empty statement");
    // Wrapped before the tail is checked, so that the throw below finalizes it. "SELECT 1; "
    // passes, while "SELECT 1; SELECT 2" and a comment after the semicolon are refused.
    SqliteStatement stmt(db_, st);
    // One statement per call: a tail with more SQL is refused, not silently dropped.
    for (const char* p = tail; p && p < sql.data() + sql.size(); ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';')
            throw DbError(DbEngine::Sqlite, SQLITE_MISUSE, "", "more than one statement");
    }
    return stmt;
}

namespace {

// Resets a kept statement when its run ends, also by an exception, so that it holds no lock
// or read transaction between runs.
struct ResetAfterRun {
    sqlite3_stmt* stmt;
    ~ResetAfterRun() { sqlite3_reset(stmt); }
};

constexpr std::size_t kKeptStatements = 16;

} // namespace

// Texts must match exactly, letter case and blanks included. The reference points into the vector
// and holds only until the next call, which may grow the vector or replace the slot.
SqliteStatement& SqliteDatabase::cached(std::string_view sql) {
    for (auto& [text, statement] : cache_)
        if (text == sql)
            return statement;
    // Prepared before the list is touched, so SQL that fails leaves the kept statements as they
    // were.
    SqliteStatement prepared = prepare(sql);
    if (cache_.size() < kKeptStatements) {
        cache_.emplace_back(std::string(sql), std::move(prepared));
        return cache_.back().second;
    }
    // Replacement goes round in order, whatever was used last: the 17th text takes slot 0, the
    // 18th slot 1, and after slot 15 it starts again at 0. The assignment finalizes the old
    // statement.
    auto& slot = cache_[nextEvicted_];
    nextEvicted_ = (nextEvicted_ + 1) % kKeptStatements;
    slot = {std::string(sql), std::move(prepared)};
    return slot.second;
}

DbResult SqliteDatabase::query(std::string_view sql, const DbParams& params) {
    SqliteStatement& st = cached(sql);
    const ResetAfterRun reset{st.stmt_};
    st.bind(params);
    return st.fetchAll();
}

std::uint64_t SqliteDatabase::exec(std::string_view sql, const DbParams& params) {
    SqliteStatement& st = cached(sql);
    const ResetAfterRun reset{st.stmt_};
    return st.run(params);
}

void SqliteDatabase::executeScript(const std::string& sql) {
    if (!db_)
        throw DbError(DbEngine::Sqlite, SQLITE_MISUSE, "", "database not open");
    char* err = nullptr;
    // Stops at the first statement that fails. Those before it keep their effect unless the script
    // opened a transaction itself.
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw DbError(DbEngine::Sqlite, sqlite3_extended_errcode(db_), "", msg);
    }
}

// IMMEDIATE takes the write lock at once, so waiting for another writer happens here and not at a
// later write. SQLite does not nest transactions; a second begin throws.
void SqliteDatabase::begin() { exec("BEGIN IMMEDIATE"); }
void SqliteDatabase::commit() { exec("COMMIT"); }
// Calls SQLite directly because exec can throw and SqliteTransaction's destructor relies on this.
// An error, such as no transaction being open, is ignored.
void SqliteDatabase::rollback() noexcept {
    if (db_)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool settleWriteAheadLog(const std::filesystem::path& file) {
    try {
        SqliteDatabase db(file, SqliteOpen::ReadWrite);
        return db.query("PRAGMA journal_mode = DELETE").scalar() ==
               std::optional<std::string>("delete");
    } catch (const DbError&) {
        return false;
    }
}

} // namespace vorn::platform::db
