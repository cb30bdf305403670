#include "platform/db/sqlite_db.h"
#include "support/tools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace vorn::platform::db;
namespace fs = std::filesystem;

namespace {

class SqliteDb : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vorn_sqlite_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The sqlite3 command-line tool reads the file independently of our class.
    std::string sqlite3Cli(const fs::path& file, const std::string& sql) {
        return vorn::test::sqlite3(file, sql);
    }
};

TEST_F(SqliteDb, ParametersRoundTripAndTheFileIsReadableByTheCli) {
    const fs::path f = dir / "a.db";
    {
        SqliteDatabase db(f, SqliteOpen::ReadWriteCreate);
        db.executeScript("CREATE TABLE t (a TEXT, b INTEGER, c REAL, d TEXT);"
                         "CREATE INDEX t_a ON t(a);");
        const std::string utf8 = "Citt\xC3\xA0 \xE2\x82\xAC";
        EXPECT_EQ(
            db.exec("INSERT INTO t VALUES (?, ?, ?, ?)", {utf8, std::int64_t{42}, 1.25, nullptr}),
            1u);
        EXPECT_EQ(
            db.exec("INSERT INTO t VALUES (?, ?, ?, ?)",
                    {std::string("x'); DROP TABLE t; --"), std::int64_t{-1}, 0.0, std::string()}),
            1u);
        const DbResult r = db.query("SELECT a, b, c, d FROM t WHERE b = ?", {std::int64_t{42}});
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(*r.rows[0][0], utf8);
        EXPECT_EQ(*r.rows[0][1], "42");
        EXPECT_EQ(*r.rows[0][2], "1.25");
        EXPECT_FALSE(r.rows[0][3].has_value());
        // An empty text is not NULL.
        const DbResult e = db.query("SELECT d FROM t WHERE b = -1");
        ASSERT_TRUE(e.rows[0][0].has_value());
        EXPECT_EQ(*e.rows[0][0], "");
    }
    EXPECT_EQ(sqlite3Cli(f, "SELECT count(*), max(b) FROM t;"), "2|42\n");
}

TEST_F(SqliteDb, OpenModesAndBadFiles) {
    EXPECT_THROW(SqliteDatabase(dir / "missing.db", SqliteOpen::ReadWrite), DbError);
    EXPECT_FALSE(fs::exists(dir / "missing.db"));
    { std::ofstream(dir / "text.db") << "this is not a database, just some text to read"; }
    try {
        SqliteDatabase db(dir / "text.db", SqliteOpen::ReadWrite);
        FAIL() << "opened a text file";
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), 26); // SQLITE_NOTADB
    }
    {
        SqliteDatabase db(dir / "ro.db", SqliteOpen::ReadWriteCreate);
        db.exec("CREATE TABLE t (a)");
    }
    SqliteDatabase ro(dir / "ro.db", SqliteOpen::ReadOnly);
    EXPECT_THROW(ro.exec("INSERT INTO t VALUES (1)"), DbError);
}

TEST_F(SqliteDb, TransactionsAndStatementChecks) {
    SqliteDatabase db(dir / "t.db", SqliteOpen::ReadWriteCreate);
    db.exec("CREATE TABLE t (a VARCHAR(250) NOT NULL, b DOUBLE)");
    {
        SqliteTransaction tx(db);
        db.exec("INSERT INTO t VALUES ('kept', 1)");
        tx.commit();
    }
    {
        SqliteTransaction tx(db);
        db.exec("INSERT INTO t VALUES ('dropped', 2)");
    }
    EXPECT_EQ(*db.query("SELECT group_concat(a) FROM t").scalar(), "kept");

    // A second statement in one call is refused rather than silently ignored.
    EXPECT_THROW(db.exec("DELETE FROM t; DROP TABLE t"), DbError);
    EXPECT_EQ(*db.query("SELECT count(*) FROM t").scalar(), "1");
    EXPECT_THROW(db.exec("INSERT INTO t VALUES (?, ?)", {std::string("one")}), DbError);

    SqliteStatement sel = db.prepare("SELECT a, b, a || 'x' FROM t");
    EXPECT_TRUE(sel.readOnly());
    EXPECT_EQ(sel.declaredType(0), "VARCHAR(250)");
    EXPECT_EQ(sel.declaredType(1), "DOUBLE");
    EXPECT_EQ(sel.declaredType(2), "");
    EXPECT_FALSE(db.prepare("DELETE FROM t").readOnly());
    try {
        db.query("SELECT * FROM nowhere");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.code(), 1); // SQLITE_ERROR
        EXPECT_NE(std::string(e.what()).find("nowhere"), std::string::npos);
    }
}

// The statements a connection keeps between runs hold no lock and no read transaction, a
// failed run leaves its statement usable, and a statement pushed out of the kept ones or kept
// across a schema change runs as written.
TEST_F(SqliteDb, KeptStatementsRunAgainAndHoldNothingBetweenRuns) {
    const fs::path f = dir / "k.db";
    SqliteDatabase a(f, SqliteOpen::ReadWriteCreate);
    a.exec("CREATE TABLE t (k TEXT PRIMARY KEY, v INTEGER)");
    for (int i = 0; i < 5; ++i)
        a.exec("INSERT INTO t VALUES (?, ?)", {std::string("k") + std::to_string(i), i});
    EXPECT_EQ(*a.query("SELECT count(*) FROM t WHERE v >= ?", {0}).scalar(), "5");
    // The same insert failing on its key, then running again with another.
    EXPECT_THROW(a.exec("INSERT INTO t VALUES (?, ?)", {std::string("k0"), 9}), DbError);
    a.exec("INSERT INTO t VALUES (?, ?)", {std::string("k9"), 9});

    // Another connection takes the file for itself at once: nothing of `a` holds it.
    {
        SqliteDatabase b(f, SqliteOpen::ReadWrite);
        b.exec("PRAGMA busy_timeout = 0");
        b.exec("BEGIN EXCLUSIVE");
        b.exec("UPDATE t SET v = v + 100");
        b.exec("COMMIT");
    }
    EXPECT_EQ(*a.query("SELECT count(*) FROM t WHERE v >= ?", {100}).scalar(), "6");

    // More distinct statements than are kept, then the first again.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(*a.query("SELECT " + std::to_string(i) + " + count(*) FROM t").scalar(),
                  std::to_string(i + 6));
    EXPECT_EQ(*a.query("SELECT count(*) FROM t WHERE v >= ?", {0}).scalar(), "6");

    // A column added after the statement was kept is in its next answer.
    a.exec("ALTER TABLE t ADD COLUMN w TEXT DEFAULT 'x'");
    EXPECT_EQ(a.query("SELECT * FROM t WHERE k = ?", {std::string("k1")}).rows.at(0).size(), 3u);
    EXPECT_EQ(a.query("SELECT * FROM t WHERE k = ?", {std::string("k1")}).rows.at(0).size(), 3u);

    // Moved with its kept statements, closed, and the file whole for an outside reader.
    SqliteDatabase moved = std::move(a);
    moved.exec("INSERT INTO t VALUES (?, ?, ?)", {std::string("k10"), 10, std::string("y")});
    moved.close();
    EXPECT_EQ(sqlite3Cli(f, "SELECT count(*) FROM t;"), "7\n");
}

} // namespace
