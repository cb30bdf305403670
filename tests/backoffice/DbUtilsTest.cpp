/*
 * Exercises the database and FTP helpers of DbUtils on real files, with two table-driven tests for
 * the pure conversions ahead of them. The fixture maps a path such as d:\doc.mdb to the folder "d"
 * below its root, so a test calls DbUtils with the program's form of a path and then inspects the
 * same file directly or through cli. Log lines, message boxes, progress values and the clock also
 * come from the fixture. Log and boxes pile up within a test, so counts depend on the order of the
 * steps and on clearLog. The production database has to be created before a step that opens it.
 */
#include "backoffice/db_utils.h"
#include "platform/db/mariadb_test_env.h"
#include "platform/net/ftp_test_env.h"
#include "production_db_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

using namespace vorn;
using namespace vorn::backoffice;
using vorn::testfix::readFile;
using vorn::testfix::runCommand;
using vorn::testfix::writeFile;
namespace fs = std::filesystem;

namespace {

// Capital H turns bytes into upper-case hex, and T or t turns hex back into bytes. A lower-case h
// is no mode, and one bad digit or a space empties the whole result instead of returning the part
// already read.
TEST(HexConvert, ModesAndMalformedInput) {
    struct Case {
        std::string text, mode, result;
    };
    // The sample with a zero byte is built with an explicit length, because a plain literal would
    // end at that byte.
    const Case cases[] = {
        {"AB", "H", "4142"},
        {"4142", "t", "AB"},
        {"4142", "T", "AB"},
        {"\n", "H", "0A"},
        {std::string("\xE0\xFF\x00", 3), "H", "E0FF00"},
        {"e0ff", "T", "\xE0\xFF"},
        {"414", "T", "A\x04"}, // a last single digit counts alone
        {"", "H", ""},
        {"AB", "h", ""},
        {"AB", "X", ""},
        {"AB", "", ""},
        {"4G", "T", ""},
        {"41 42", "T", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexCONVERT(c.text, c.mode), c.result) << c.text << "/" << c.mode;
}

// Follows a column through a copy: declared text to DAO type and size, then to the type used for
// the copy, then to the text that creates the new column. DECIMAL(10,2) is read as dbDecimal with
// size 10, copied as dbDouble and created as plain DOUBLE. An unknown or empty declaration ends as
// VARCHAR(255), so the copy still gets a column.
TEST(DaoTypes, DeclaredTypesMapToDaoCodesAndBack) {
    struct Case {
        const char* declared;
        int type, size, copyType;
        const char* created;
    };
    const Case cases[] = {
        {"VARCHAR(250)", dbText, 250, dbText, "VARCHAR(250)"},
        {"TEXT", dbText, 255, dbText, "VARCHAR(255)"},
        {"char(2)", dbChar, 2, dbChar, "CHAR(2)"},
        {"DECIMAL(10,2)", dbDecimal, 10, dbDouble, "DOUBLE"},
        {"NUMERIC", dbNumeric, 0, dbDouble, "DOUBLE"},
        {"INTEGER", dbLong, 0, dbLong, "INTEGER"},
        {"double  precision", dbDouble, 0, dbDouble, "DOUBLE"},
        {"DATETIME", dbDate, 0, dbDate, "DATETIME"},
        {"BLOB", dbLongBinary, 0, dbLongBinary, "LONGBINARY"},
        {"MEMO", dbMemo, 0, dbMemo, "MEMO"},
        {"BIT", dbBoolean, 0, dbBoolean, "BIT"},
        {"WEIRDTYPE", 0, 0, dbText, "VARCHAR(255)"},
        {"", 0, 0, dbText, "VARCHAR(255)"},
    };
    for (const Case& c : cases) {
        const DaoField f = daoFieldFromDeclared("x", c.declared);
        EXPECT_EQ(f.type, c.type) << c.declared;
        EXPECT_EQ(f.size, c.size) << c.declared;
        EXPECT_EQ(daoFieldTYPE(f), c.copyType) << c.declared;
        // The size comes from the original field while the type is the converted one. The 10 of
        // DECIMAL(10,2) therefore has to be ignored for a DOUBLE.
        EXPECT_EQ(declaredTypeOf(daoFieldTYPE(f), f.size), c.created) << c.declared;
    }
}

class DbUtilsTest : public testfix::ProductionDbFixture {
protected:
    // The production database's path as the program writes it; dbFile() is the same file for
    // direct access. Inside this fixture's tests the name hides the type code dbText used above.
    std::string dbText() { return svc().peRC() + "VornSERVER_ZIRA.mdb"; }
};

TEST_F(DbUtilsTest, CreateDocTableAndListItsTablesAndFields) {
    DbUtils u(svc(), dbHost());
    EXPECT_FALSE(u.mdbCreateDOCTABLE("", "DOC", true));
    ASSERT_TRUE(u.mdbCreateDOCTABLE("d:\\doc.mdb", "DOC", false));
    const fs::path db = root / "d" / "doc.mdb";
    // A database that the server makes is its owner's alone, whatever the umask.
    EXPECT_EQ(fs::status(db).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(
        cli(db, "SELECT group_concat(name || ':' || type, ',') FROM pragma_table_info('DOC')"),
        "CodCliente:VARCHAR(250),NumFattura:VARCHAR(250),Cliente:VARCHAR(250),"
        "Indirizzo:VARCHAR(250),CAP:VARCHAR(250),Citta:VARCHAR(250),PR:VARCHAR(250),"
        "Stato:VARCHAR(250),NomePDF:VARCHAR(250),PaginePDF:VARCHAR(250)\n");
    // Empty texts are accepted.
    EXPECT_EQ(cli(db, "INSERT INTO DOC (CodCliente) VALUES (''); SELECT count(*) FROM DOC"), "1\n");

    // Without the replace flag an existing file is left alone; with it, it is replaced.
    EXPECT_FALSE(u.mdbCreateDOCTABLE("d:\\doc.mdb", "ALTRO", false));
    // The row inserted above is still there, so the refused call touched neither the table nor its
    // content.
    EXPECT_EQ(cli(db, "SELECT count(*) FROM DOC"), "1\n");
    ASSERT_TRUE(u.mdbCreateDOCTABLE("d:\\doc.mdb", "ALTRO", true));
    // Replacing starts a new file: DOC is gone as well, not merely joined by ALTRO.
    EXPECT_EQ(cli(db, "SELECT group_concat(name) FROM sqlite_schema"), "ALTRO\n");

    // The stale entry proves that the list is emptied before it is filled.
    ChoiceList combo{{"stale"}, 0};
    u.mdbListTABLES(combo, "d:\\doc.mdb");
    EXPECT_EQ(combo.items, std::vector<std::string>{"ALTRO"});
    EXPECT_EQ(combo.listIndex, 0);

    ChoiceList fields;
    // The return value is the record count as text, "0" for the table just made. The field names
    // go into the list, numbered from 00.
    EXPECT_EQ(u.mdbListFIELDS(fields, "d:\\doc.mdb", "ALTRO"), "0");
    ASSERT_EQ(fields.items.size(), 10u);
    EXPECT_EQ(fields.items[0], "00 - CodCliente");
    EXPECT_EQ(fields.items[9], "09 - PaginePDF");
}

// Names beginning with MSys are left out whatever their letter case. With nothing to show, the
// selection goes to -1 rather than staying on the old entry.
TEST_F(DbUtilsTest, SystemTablesAreNotListed) {
    const fs::path db = root / "d" / "sys.mdb";
    cli(db, "CREATE TABLE MSysObjects (a); CREATE TABLE msysACEs (b)");
    DbUtils u(svc(), dbHost());
    ChoiceList combo{{"stale"}, 0};
    u.mdbListTABLES(combo, "d:\\sys.mdb");
    EXPECT_TRUE(combo.items.empty());
    EXPECT_EQ(combo.listIndex, -1);
    // Created in reverse, so the expected list shows an order by name and not by creation.
    cli(db, "CREATE TABLE zeta (a); CREATE TABLE Alfa (a) ");
    u.mdbListTABLES(combo, "d:\\sys.mdb");
    EXPECT_EQ(combo.items, (std::vector<std::string>{"Alfa", "zeta"}));
    EXPECT_EQ(combo.listIndex, 0);
    // A missing database also clears the two names left by the call before.
    u.mdbListTABLES(combo, "d:\\missing.mdb");
    EXPECT_TRUE(combo.items.empty());
}

// A step that fails answers as before and leaves one log line with the routine, the database
// and the error's own text.
TEST_F(DbUtilsTest, FailedStepsLogTheirErrorText) {
    // The first two cases need a database that opens, so that they fail on the table or column
    // name and not on the file.
    createDatabase();
    DbUtils u(svc(), dbHost());
    const std::string missingFolder = "d:\\nofolder\\new.mdb";
    struct Case {
        std::function<bool()> step;
        std::string routine, subject, text;
    };
    // Each step returns true when the call gave its failure answer, which is an empty text or
    // false depending on the routine.
    const Case cases[] = {
        {[&] { return u.mdbCountRECORDS(dbText(), "nope").empty(); }, "mdbCountRECORDS", dbText(),
         "no such table: nope"},
        {[&] {
             ChoiceList f;
             return u.mdbListFIELDS(f, dbText(), "SELECT nosuch FROM Posta").empty();
         },
         "mdbListFIELDS", dbText(), "no such column: nosuch"},
        {[&] { return !u.mdbCreateDOCTABLE(missingFolder, "DOC", true); }, "mdbCreateDOCTABLE",
         missingFolder, "unable to open database file"},
        {[&] { return !u.mdbCopySTRUCTURE("d:\\none.mdb", "x", "d:\\copy.mdb", "", true); },
         "mdbCopySTRUCTURE", "d:\\copy.mdb", "unable to open database file"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, since the count of one line below must not include earlier
        // failures.
        clearLog();
        EXPECT_TRUE(c.step()) << c.routine;
        const auto lines = test::linesContaining(logLines(), c.routine);
        ASSERT_EQ(lines.size(), 1u) << c.routine << "\n" << test::joinedLines(logLines());
        EXPECT_NE(lines[0].find("ERRORE: [" + c.subject + "] "), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.text), std::string::npos) << lines[0];
    }
}

TEST_F(DbUtilsTest, CountsTablesAndReadOnlyQueriesOnly) {
    createDatabase();
    std::string inserts = "BEGIN;";
    // Of the numbers 0 to 1233, 412 leave remainder 0 and 411 each leave 1 and 2, which gives the
    // counts expected below. The single transaction spares SQLite a commit for every row.
    for (int i = 0; i < 1234; ++i)
        inserts += "INSERT INTO Posta (clsid, pagine) VALUES ('c" + std::to_string(i) + "', '" +
                   std::to_string(i % 3) + "');";
    inserts += "COMMIT;";
    cli(dbFile(), inserts);
    DbUtils u(svc(), dbHost());
    // Counts come back as text with a dot between thousands. An empty text means failure, which
    // keeps it apart from the "0" of an empty table.
    EXPECT_EQ(u.mdbCountRECORDS(dbText(), "Posta"), "1.234");
    EXPECT_EQ(u.mdbCountRECORDS(dbText(), "Posta_BACKUP"), "0");
    EXPECT_EQ(u.mdbCountRECORDS(dbText(), "SELECT * FROM Posta WHERE pagine = '1'"), "411");
    // Neither a statement that writes nor a name that is no table counts anything.
    EXPECT_EQ(u.mdbCountRECORDS(dbText(), "DELETE FROM Posta"), "");
    EXPECT_EQ(u.mdbCountRECORDS(dbText(), "Posta\"; DROP TABLE Posta; --"), "");
    EXPECT_EQ(u.mdbCountRECORDS(dbText(), "nope"), "");
    EXPECT_EQ(u.mdbCountRECORDS(svc().peRC() + "missing.mdb", "Posta"), "");
    // Read through cli, so it shows that neither the DELETE nor the DROP inside the table name
    // reached the data.
    EXPECT_EQ(cli(dbFile(), "SELECT count(*) FROM Posta"), "1234\n");

    ChoiceList fields;
    EXPECT_EQ(
        u.mdbListFIELDS(fields, dbText(), "SELECT clsid, pagine FROM Posta WHERE pagine = '2'"),
        "411");
    EXPECT_EQ(fields.items, (std::vector<std::string>{"00 - clsid", "01 - pagine"}));
}

// The source holds a row on purpose, so that an empty target proves that the structure alone is
// copied. Its columns cover a key, NOT NULL, types that change on the way, an unknown type and a
// name with a space.
TEST_F(DbUtilsTest, CopyStructureMakesAnEmptyTableOfTheSameFields) {
    const fs::path src = root / "d" / "src.mdb";
    cli(src, "CREATE TABLE clienti (id INTEGER PRIMARY KEY, nome VARCHAR(40) NOT NULL, "
             "saldo DECIMAL(10,2), foto BLOB, nota WEIRD, [data ins] DATETIME);"
             "INSERT INTO clienti VALUES (1, 'Rossi', 3.5, x'00', 'n', '2025-01-01')");
    DbUtils u(svc(), dbHost());
    ASSERT_TRUE(u.mdbCopySTRUCTURE("d:\\src.mdb", "clienti", "d:\\new.mdb", "", false));
    const fs::path out = root / "d" / "new.mdb";
    // NOT NULL and the primary key survive, while DECIMAL becomes DOUBLE, BLOB becomes LONGBINARY
    // and WEIRD becomes VARCHAR(255).
    EXPECT_EQ(cli(out, "SELECT name, type, \\\"notnull\\\", pk FROM pragma_table_info('clienti')"),
              "id|INTEGER|0|1\n"
              "nome|VARCHAR(40)|1|0\n"
              "saldo|DOUBLE|0|0\n"
              "foto|LONGBINARY|0|0\n"
              "nota|VARCHAR(255)|0|0\n"
              "data ins|DATETIME|0|0\n");
    EXPECT_EQ(cli(out, "SELECT count(*) FROM clienti"), "0\n");

    // An existing target is kept unless replace is set; a query copies under a new name.
    EXPECT_FALSE(u.mdbCopySTRUCTURE("d:\\src.mdb", "clienti", "d:\\new.mdb", "", false));
    ASSERT_TRUE(u.mdbCopySTRUCTURE("d:\\src.mdb", "SELECT nome, saldo FROM clienti", "d:\\new.mdb",
                                   "estratto", true));
    EXPECT_EQ(
        cli(out, "SELECT group_concat(name || ':' || type) FROM pragma_table_info('estratto')"),
        "nome:VARCHAR(40),saldo:DOUBLE\n");
    // As with mdbCreateDOCTABLE, replace renews the whole file, so clienti is no longer in it.
    EXPECT_EQ(cli(out, "SELECT group_concat(name) FROM sqlite_schema"), "estratto\n");
    // A query has no table name to reuse, so an empty target name is refused here, though it was
    // accepted for the table above.
    EXPECT_FALSE(
        u.mdbCopySTRUCTURE("d:\\src.mdb", "SELECT nome FROM clienti", "d:\\q.mdb", "", true));
    EXPECT_FALSE(u.mdbCopySTRUCTURE("d:\\src.mdb", "missing", "d:\\q.mdb", "", true));
    // Neither failed call may leave a half-made target behind.
    EXPECT_FALSE(fs::exists(root / "d" / "q.mdb"));
}

TEST_F(DbUtilsTest, CompactKeepsABackupAndShrinksTheFile) {
    createDatabase();
    // The site gave its group read access and, by mistake, every account too.
    fs::permissions(dbFile(), fs::perms(0644));
    // Inserts 3000 rows of 200 characters and deletes all but ten. SQLite keeps the freed pages in
    // the file, which gives the compaction something to shrink.
    cli(dbFile(),
        "INSERT INTO Posta (clsid, des_nome) WITH RECURSIVE c(i) AS (SELECT 1 UNION "
        "ALL SELECT i + 1 FROM c WHERE i < 3000) SELECT 'c' || i, "
        "replace(hex(zeroblob(100)), '0', 'x') FROM c; DELETE FROM Posta WHERE rowid > 10");
    const auto before = fs::file_size(dbFile());

    // The backup's name holds this time as yymmddhhmmss between the given prefix and the file
    // name: 5 March 2026, 14:07:09 becomes 260305140709.
    clock().set(platform::DateTime::ymd(2026, 3, 5, 14, 7, 9));
    DbUtils u(svc(), dbHost());
    fs::create_directories(root / "d" / "bak");
    const std::string result = u.mdbCOMPACT(dbText(), "d:\\bak\\old_", true);
    const fs::path backup = root / "d" / "bak" / "old_260305140709_VornSERVER_ZIRA.mdb";
    ASSERT_TRUE(fs::exists(backup)) << result;
    EXPECT_EQ(fs::file_size(backup), before);
    const auto after = fs::file_size(dbFile());
    EXPECT_LT(after, before);
    EXPECT_EQ(cli(dbFile(), "PRAGMA integrity_check; SELECT count(*) FROM Posta"), "ok\n10\n");
    // The compacted file keeps the owner's and the group's access, and gives others none.
    EXPECT_EQ(fs::status(dbFile()).permissions(), fs::perms(0640));
    const std::regex form("da [0-9.]+ a [0-9.]+");
    EXPECT_TRUE(std::regex_match(result, form)) << result;
    auto grouped = [](std::uintmax_t n) {
        std::string s = std::to_string(n);
        // Works from the right, so that a dot already inserted does not shift the places still to
        // come: 1234567 becomes 1234.567 and then 1.234.567.
        for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3)
            s.insert(i, ".");
        return s;
    };
    // The returned text groups the thousands with dots, whereas the box below shows the same sizes
    // as plain digits.
    EXPECT_EQ(result, "da " + grouped(before) + " a " + grouped(after));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0],
              "Compressione archivio|Vecchio: \td:\\bak\\old_260305140709_VornSERVER_ZIRA.mdb"
              "\r\nnuovo: \t" +
                  dbText() + "\r\n\r\nvecchio: \t" + std::to_string(before) + "\r\nnuovo: \t" +
                  std::to_string(after) + "|OK");

    // A backup that cannot be written (its drive is not bound) leaves the database as it is,
    // after the copy's error box.
    const std::string data = readFile(dbFile());
    // The empty result is the sign of failure. With the last argument false the box count rises by
    // one, for the copy's error alone.
    EXPECT_EQ(u.mdbCOMPACT(dbText(), "q:\\bak\\x_", false), "");
    EXPECT_TRUE(readFile(dbFile()) == data);
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[1].rfind("Copia File (shFileCOPY)|", 0), 0u) << boxes()[1];
}

TEST_F(DbUtilsTest, LocalReplayUpdatesTheFixedCopyWithoutLogging) {
    answers = {"OK"};
    createDatabase();
    fs::create_directories(root / "d" / "_Temp01");
    // The replay works on this copy, so the database has to exist before it can be copied here.
    fs::copy_file(dbFile(), root / "d" / "_Temp01" / "VornSERVER_ZIRA.mdb");
    const fs::path local = root / "d" / "_Temp01" / "VornSERVER_ZIRA.mdb";
    cli(local, "INSERT INTO Posta (clsid) VALUES ('K1'); INSERT INTO Posta (clsid) VALUES ('K2')");
    // The file's name is the clsid of the row to update, and its lines are the date, the state and
    // a detail. The date is padded to 05/03/2026, and state and detail are joined with " - ".
    writeFile(root / "d" / "_Temp00" / "K1.003", "5/3/2026\r\nConsegnato\r\nal portiere\r\n");
    // A date without a state updates nothing: K2 keeps both fields empty although its date is
    // valid.
    writeFile(root / "d" / "_Temp00" / "K2.003", "06/03/2026\r\n\r\n\r\n");
    DbUtils u(svc(), dbHost());
    u.dbUPDATE_LOC();
    EXPECT_EQ(cli(local, "SELECT clsid, data_tracking, stato_tracking FROM Posta ORDER BY clsid"),
              "K1|05/03/2026|Consegnato - al portiere\nK2||\n");
    EXPECT_TRUE(logLines().empty());
    EXPECT_EQ(boxes().back(), "Aggiorna db|Fine operazioni|OK");
    // Starts at 0 and moves on once per tracking file, including K2's, which changes no row.
    EXPECT_EQ(progressValues, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(cli(dbFile(), "SELECT count(*) FROM Posta"), "0\n"); // the real database untouched
}

TEST_F(DbUtilsTest, FtpSendAndReceiveOnTheHostedAccount) {
    testenv::ScratchFtpFolder folder("ftp2");
    // Zero bytes, a line break and 0xFF would show a transfer that treats the file as text. The
    // explicit length keeps the leading zero byte, and 14 also takes in the literal's closing one.
    writeFile(root / "d" / "out.bin", std::string("\x00\x01\r\n\xFF payload", 14));
    DbUtils u(svc(), dbHost());
    u.setFtpAccount(testenv::testFtpAccount());
    const std::string remote = folder.remote() + "/in/out.bin";
    ASSERT_TRUE(u.ftp2SEND("d:\\out.bin", remote, false));
    EXPECT_EQ(readFile(folder.local() / "in" / "out.bin"), readFile(root / "d" / "out.bin"));
    ASSERT_TRUE(u.ftp2RECV(remote, "d:\\back.bin"));
    EXPECT_EQ(readFile(root / "d" / "back.bin"), readFile(root / "d" / "out.bin"));
    u.ftp2DISCONNECT();
    // Sending and receiving each log their own check and connect lines, while the disconnect
    // appears once, for the explicit call.
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{
                  "     IS CONNECTED?", "     CONNECT", "     CONNECTED, SEND FILES",
                  "     FILE SENDED" + remote, "     IS CONNECTED?", "     CONNECT",
                  "     CONNECTED, RECEIVE FILES",
                  "     FILE RECEIVED" + std::string("d:\\back.bin"), "ftp2 DISCONNECT"}));

    // Connect failure ends at once; a failed get logs the client's error.
    clearLog();
    platform::net::FtpAccount off = testenv::testFtpAccount();
    // A port on which nothing listens makes the connect fail without depending on a remote host.
    off.port = testenv::closedPort();
    u.setFtpAccount(off);
    EXPECT_FALSE(u.ftp2SEND("d:\\out.bin", remote, true));
    EXPECT_EQ(logLines().size(), 2u);
    u.setFtpAccount(testenv::testFtpAccount());
    clearLog();
    EXPECT_FALSE(u.ftp2RECV(folder.remote() + "/none.bin", "d:\\none.bin"));
    // The connection itself succeeds here, so three lines come before the error, which is
    // therefore at index 3.
    ASSERT_EQ(logLines().size(), 4u);
    EXPECT_EQ(logLines()[3].rfind("     ERR: '", 0), 0u);
    // A failed download must not leave an empty local file that could pass for a received one.
    EXPECT_FALSE(fs::exists(root / "d" / "none.bin"));
}

} // namespace
