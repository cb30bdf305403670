/*
 * Runs the production database against real SQLite files and checks the result from outside with
 * the sqlite3 tool, so that the code under test does not confirm itself. Rows go in through an
 * open session, and the session is closed before the file is read. Tracking results then update
 * those rows, one at a time or replayed from a folder of files. The export tests copy the finished
 * file to a shared folder and to an FTP server, and follow each way it can fail through the log
 * lines. The fixture supplies the clock, the scripted answers of the message boxes and the folders
 * that stand for the drives.
 */
#include "backoffice/production_db.h"
#include "platform/db/mariadb_test_env.h"
#include "platform/net/ftp_test_env.h"
#include "production_db_fixture.h"
#include "support/dripping_ftp.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace vorn;
using namespace vorn::backoffice;
using vorn::testfix::readFile;
using vorn::testfix::writeFile;
namespace fs = std::filesystem;

namespace {

class ProductionDbTest : public testfix::ProductionDbFixture {
protected:
    std::vector<std::string> joinedLog() { return logLines(); }
};

TEST_F(ProductionDbTest, TakeOverAndShippedRowsHoldTheirColumns) {
    createDatabase();
    ProductionDb pdb(config(), svc(), settingsHost(), dbHost());
    ASSERT_TRUE(pdb.present());
    const std::string clsid = "0A1B2C3D-0000-4000-8000-00000000AB01";
    // Fields that are not listed keep a value made of f and their number, so a column that takes
    // the wrong field shows up at once. Field 10 is in the single-byte Windows code page: its \xEC
    // must reach the file as the two UTF-8 bytes C3 AC.
    auto rec = record(clsid, {{0, "05/03/2026"},
                              {10, "Forl\xEC"},
                              {17, "Oxel S.p.A."},
                              {29, "987654321091"},
                              {25, "1"},
                              {26, "0"},
                              {27, "1"}});
    {
        // The block ends the session before the tool looks at the file.
        auto session = pdb.open();
        ASSERT_TRUE(session);
        pdb.dbLogADD(session.get(), rec, 3, "RS", "NA", kTablePostaBackup);
    }
    // Column by column, as the sqlite3 tool reads the file (texts in UTF-8).
    EXPECT_EQ(sqlite3("SELECT * FROM Posta_BACKUP"),
              "16/12/2025|" + clsid +
                  "|NA|Norvesta Assicurazioni|RS|Raccomandata SMART|987654321091|3|1|0|1|"
                  "Oxel S.p.A.|f18|f19|f20|f21 f22 f23|f4|f5|f6|f7|f8|f9 Forl\xC3\xAC f11|f12|"
                  "05/03/2026|f1|f2|f3||\n");
    EXPECT_EQ(sqlite3("SELECT count(*) FROM Posta"), "0\n");

    // The same document shipped a day later: a row of its own in "Posta", with the client
    // missing from the customer list.
    clock().set(platform::DateTime::ymd(2025, 12, 17, 7, 1, 0));
    {
        auto session = pdb.open();
        pdb.dbLogADD(session.get(), rec, 4, "PE", "ZZ", kTablePosta);
    }
    // A customer code without a match does not stop the row: the name column says so and repeats
    // the code. PE is written out as Posta Estera.
    EXPECT_EQ(sqlite3("SELECT data, cliente_sigla, cliente, tariffa, pagine FROM Posta"),
              "17/12/2025|ZZ|NON TROVATO (ZZ)|Posta Estera|4\n");
    // The same clsid in the other table is a separate row, so the later call leaves this one with
    // its own day and page count.
    EXPECT_EQ(sqlite3("SELECT data, pagine FROM Posta_BACKUP"), "16/12/2025|3\n");
    EXPECT_TRUE(logLines().empty());
}

TEST_F(ProductionDbTest, ASecondCallForTheSameClsidUpdatesTheRow) {
    createDatabase();
    ProductionDb pdb(config(), svc(), settingsHost(), dbHost());
    auto session = pdb.open();
    pdb.dbLogADD(session.get(), record("C-1", {{5, "Mario Rossi"}}), 2, "RS", "NA", kTablePosta);
    pdb.dbLogADD(session.get(), record("C-2"), 2, "RS", "NA", kTablePosta);
    clock().set(platform::DateTime::ymd(2026, 1, 2, 9, 0, 0));
    // The clsid decides between a new row and an update. Here the name, the pages, the customer
    // and also the recording date are replaced.
    pdb.dbLogADD(session.get(), record("C-1", {{5, "Maria Bianchi"}}), 6, "PE", "OX", kTablePosta);
    session.reset();
    // Two rows and not three, and C-2, written between the two calls for C-1, keeps its values.
    EXPECT_EQ(sqlite3("SELECT clsid, data, des_nome, pagine, cliente FROM Posta ORDER BY clsid"),
              "C-1|02/01/2026|Maria Bianchi|6|Oxel Forl\xC3\xAC\n"
              "C-2|16/12/2025|f5|2|Norvesta Assicurazioni\n");
}

// The file's journal mode, as its header stores it: 1 a rollback journal, 2 a write-ahead log.
int headerJournalMode(const std::string& bytes) {
    // SQLite keeps the write version at offset 18 of its file header. A file too short to have
    // that byte gives -1, which equals neither mode.
    return bytes.size() > 18 ? static_cast<unsigned char>(bytes[18]) : -1;
}

TEST_F(ProductionDbTest, ASessionLeavesTheFileWholeAndAKilledOneLosesNoRow) {
    createDatabase();
    ProductionDb pdb(config(), svc(), settingsHost(), dbHost());
    // SQLite puts the log beside the database and names it after the file, with -wal added.
    const fs::path wal = dbFile().string() + "-wal";
    {
        auto session = pdb.open();
        pdb.dbLogADD(session.get(), record("W-1"), 1, "RS", "NA", kTablePosta);
        EXPECT_TRUE(fs::exists(wal)); // the rows go to the log while the job runs
    }
    // Closed: every row is in the file itself, with nothing beside it.
    EXPECT_FALSE(fs::exists(wal));
    EXPECT_FALSE(fs::exists(dbFile().string() + "-shm"));
    EXPECT_FALSE(fs::exists(dbFile().string() + "-journal"));
    // Back in rollback mode the file depends on no companion, so a plain copy of it is complete.
    EXPECT_EQ(headerJournalMode(readFile(dbFile())), 1);

    // A run killed with its session open: each committed row survives, for the sqlite3 tool
    // and for the export, whose copy alone holds them.
    int ready[2];
    // The child reports through this pipe that its rows are committed. Without the wait the kill
    // could arrive before the last one is written.
    ASSERT_EQ(::pipe(ready), 0);
    // The parent's session is already closed here. An SQLite connection must not be carried across
    // a fork, so the child opens one of its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto session = pdb.open();
        for (int i = 2; i <= 4; ++i)
            pdb.dbLogADD(session.get(), record("W-" + std::to_string(i)), i, "RS", "NA",
                         kTablePosta);
        // The byte goes out only after the third row. The child then sleeps with its session open,
        // so that the kill ends it with no destructor run and no log folded back.
        const char c = 'x';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child has written its byte; a child that died early closes its end, but the
    // parent's own copy of that end is still open.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The log left behind shows that the kill really met an open session.
    ASSERT_TRUE(fs::exists(wal));
    const fs::path copy = root / "copy.mdb";
    // Has to come before the copy: until the log is folded in, the main file alone may lack the
    // child's rows.
    ASSERT_TRUE(platform::db::settleWriteAheadLog(dbFile()));
    EXPECT_FALSE(fs::exists(wal));
    fs::copy_file(dbFile(), copy);
    EXPECT_EQ(headerJournalMode(readFile(copy)), 1);
    // One row from the closed session and three from the killed one.
    EXPECT_EQ(testfix::runCommand("sqlite3 '" + copy.string() + "' 'SELECT count(*) FROM Posta'"),
              "4\n");
    EXPECT_EQ(sqlite3("SELECT group_concat(clsid) FROM Posta"), "W-1,W-2,W-3,W-4\n");
    EXPECT_FALSE(platform::db::settleWriteAheadLog(root / "missing.mdb"));
}

TEST_F(ProductionDbTest, SendDateIsRewrittenWhenItReadsAsADate) {
    createDatabase();
    ProductionDb pdb(config(), svc(), settingsHost(), dbHost());
    struct Case {
        const char* field0;
        const char* stored;
    };
    // The day comes first when the text starts with it, so 5-3-2026 is 5 March. A time of day is
    // dropped. Text that does not read as a date is stored as it came, and an empty field stays
    // empty.
    const Case cases[] = {{"05/03/2026", "05/03/2026"}, {"5-3-2026", "05/03/2026"},
                          {"2026-03-05", "05/03/2026"}, {"05/03/2026 14:20:00", "05/03/2026"},
                          {"domani", "domani"},         {"", ""}};
    auto session = pdb.open();
    // Gives each case a clsid of its own; with a shared one every call would update the same row
    // and only the last case would remain.
    int n = 0;
    for (const Case& c : cases)
        pdb.dbLogADD(session.get(), record("D-" + std::to_string(n++), {{0, c.field0}}), 1, "RS",
                     "NA", kTablePosta);
    session.reset();
    std::string expected;
    for (const Case& c : cases)
        expected += std::string(c.stored) + "\n";
    // The row id follows the order of insertion, which is the order of the cases.
    EXPECT_EQ(sqlite3("SELECT data_invio FROM Posta ORDER BY rowid"), expected);
}

TEST_F(ProductionDbTest, AbsentDatabaseIsNeverTouched) {
    ProductionDb pdb(config(), svc(), settingsHost(), dbHost());
    EXPECT_FALSE(pdb.present());
    EXPECT_EQ(pdb.open(), nullptr);
    // A null session is what open returns without a database, so a caller may pass it on
    // unchecked. Nothing is written or logged for it.
    pdb.dbLogADD(nullptr, record("C-1"), 1, "RS", "NA", kTablePosta);
    pdb.dbTrackUPDATE("C-1", "05/03/2026", "Consegnato", "");
    // Both lines come from the tracking update, which reports the missing database and returns.
    EXPECT_EQ(joinedLog(),
              (std::vector<std::string>{"dbTrackUPDATEINIT: |C-1|05/03/2026|Consegnato||",
                                        "dbTrackUPDATEloggoDB: logDB non esiste! esco"}));
    // Opening an SQLite file normally creates it, so the absence has to be noticed before any
    // open.
    EXPECT_FALSE(std::filesystem::exists(dbFile()));

    // A table name other than the two of the database writes nothing.
    createDatabase();
    // The file appeared after pdb was built, so its presence has to be looked up again before a
    // session can be opened.
    pdb.detectPresence();
    auto session = pdb.open();
    // A table name cannot be a bound parameter in SQLite and must stand in the statement's text,
    // so just the two known names are accepted. The second call shows that a table which does
    // exist is refused as well.
    pdb.dbLogADD(session.get(), record("C-1"), 1, "RS", "NA", "Posta; DROP TABLE Posta");
    pdb.dbLogADD(session.get(), record("C-1"), 1, "RS", "NA", "sqlite_schema");
    session.reset();
    EXPECT_EQ(sqlite3("SELECT (SELECT count(*) FROM Posta) + (SELECT count(*) FROM Posta_BACKUP)"),
              "0\n");
}

TEST_F(ProductionDbTest, TrackUpdateWritesTheOutcomeIntoPosta) {
    createDatabase();
    ProductionDb pdb(config(), svc(), settingsHost(), dbHost());
    {
        auto session = pdb.open();
        pdb.dbLogADD(session.get(), record("C-1"), 1, "RS", "NA", kTablePosta);
        pdb.dbLogADD(session.get(), record("C-1"), 1, "RS", "NA", kTablePostaBackup);
    }
    pdb.dbTrackUPDATE("C-1", "05/03/2026", "Consegnato al Destinatario", "");
    // No row has this clsid. The update adds none and only logs that it was not found.
    pdb.dbTrackUPDATE("C-9", "06/03/2026", "In giacenza", "Destinatario assente");
    // State and detail are joined with a dash between them, which remains at the end when the
    // detail is empty.
    EXPECT_EQ(sqlite3("SELECT data_tracking, stato_tracking FROM Posta"),
              "05/03/2026|Consegnato al Destinatario - \n");
    // The update reaches the shipped rows only; the row of the same clsid in the backup table
    // keeps its NULL.
    EXPECT_EQ(sqlite3("SELECT data_tracking IS NULL FROM Posta_BACKUP"), "1\n");
    EXPECT_EQ(joinedLog(),
              (std::vector<std::string>{
                  "dbTrackUPDATEINIT: |C-1|05/03/2026|Consegnato al Destinatario||",
                  "dbTrackUPDATElogRS: |SELECT * FROM Posta WHERE clsid = ?|C-1|",
                  "dbTrackUPDATERecordCount: >0",
                  "dbTrackUPDATEINIT: |C-9|06/03/2026|In giacenza|Destinatario assente|",
                  "dbTrackUPDATElogRS: |SELECT * FROM Posta WHERE clsid = ?|C-9|",
                  "dbTrackUPDATERecordCount: NOT FOUND!"}));
}

TEST_F(ProductionDbTest, ReplayOfThe003FilesUpdatesTrackingColumns) {
    // The first replay is refused and the second confirmed. The closing box is recorded with OK
    // after both answers have been used.
    answers = {"Cancel", "OK"};
    createDatabase();
    ProductionDb pdb(config(), svc(), settingsHost(), dbHost());
    {
        auto session = pdb.open();
        for (const char* c : {"AAAA", "BBBB", "CCCC"})
            pdb.dbLogADD(session.get(), record(c), 1, "RS", "NA", kTablePosta);
    }
    // The replay folder is d:\BACKUP_VornServer, and the fixture maps drive D to this directory
    // below its root.
    const auto folder = root / "d" / "BACKUP_VornServer";
    // RM form, an empty line 2, PT form with accented detail, and a file of another kind.
    writeFile(folder / "AAAA.003", "05/03/2026\r\nConsegnato al Destinatario\r\n\r\n");
    writeFile(folder / "BBBB.003", "06/03/2026\r\n\r\nnulla\r\n");
    writeFile(folder / "CCCC.003",
              "07-03-2026\r\n(PI0300) Recapitato\r\nconsegnato a mano propria \xE0\r\n");
    // Shares its name with CCCC.003 and differs in the extension alone. Were it read too, its
    // other status could replace the right one.
    writeFile(folder / "CCCC.002", "07-03-2026\r\nxx\r\nCONSEGNATO ALLE POSTE\r\n");

    pdb.dbTrackingUPDATE(); // Cancel
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Riallinea tracciatura db|Aggiorno il db con i dati tracciati dei "
                           "files .003?|Cancel"});
    EXPECT_TRUE(logLines().empty());
    EXPECT_EQ(sqlite3("SELECT count(*) FROM Posta WHERE data_tracking IS NOT NULL"), "0\n");

    pdb.dbTrackingUPDATE(); // OK
    // The date with dashes is stored with slashes, the detail follows the status after a dash, and
    // the single byte \xE0 becomes the UTF-8 pair C3 A0.
    EXPECT_EQ(sqlite3("SELECT clsid, data_tracking, stato_tracking FROM Posta ORDER BY clsid"),
              "AAAA|05/03/2026|Consegnato al Destinatario - \n"
              "BBBB||\n"
              "CCCC|07/03/2026|(PI0300) Recapitato - consegnato a mano propria \xC3\xA0\n");
    // The count starts at 0 and moves on by one for each of the three .003 files, including the
    // one without a status. The .002 file has no share in it.
    EXPECT_EQ(progressValues, (std::vector<int>{0, 1, 2, 3}));
    const auto shown = boxes();
    // The refused question, the confirmed one and the closing message.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].substr(shown[1].size() - 3), "|OK");
    EXPECT_EQ(shown[2], "Aggiorna db|Fine operazioni|OK");
    // One dbTrackUPDATE per file with a status: AAAA and CCCC.
    int inits = 0;
    // The comparison is true when the line starts with the prefix and then adds 1 to the count.
    for (const auto& l : logLines())
        inits += l.rfind("dbTrackUPDATEINIT: ", 0) == 0;
    EXPECT_EQ(inits, 2);
}

TEST(ProductionDbConfigTest, PathsComeFromTheSettings) {
    shell::Settings s;
    s.general.pathFTP = "X:\\qmz_ftp\\";
    s.general.dbPERC = "X:\\qmz_ftp\\____db\\";
    s.limits.ftpSITE = "sito";
    s.limits.ftpHOST = "ftp.example.invalid";
    s.limits.ftpPORT = 2121;
    s.limits.ftpUSER = "report";
    s.limits.ftpPSWD = shell::Secret("pw-12345678");
    s.limits.ftpTLS = "required";
    // The limit is set in minutes and handed on in milliseconds, so 7 becomes 420000.
    s.limits.ftpMAXMIN = 7;
    s.general.tlsCAFILE = "/etc/ca.pem";
    const ProductionDbConfig c = productionDbConfig(s, "/opt/vorn/");
    // The database lies in the program folder given as the second argument, not in a folder from
    // the settings.
    EXPECT_EQ(c.dbPOSTA, "/opt/vorn/VornSERVER_ZIRA.mdb");
    EXPECT_EQ(c.pathFTP, "X:\\qmz_ftp\\");
    EXPECT_EQ(c.dbPERC, "X:\\qmz_ftp\\____db\\");
    EXPECT_EQ(c.ftpSite, "sito");
    // No setting above feeds this path; it is the same fixed folder that the replay reads.
    EXPECT_EQ(c.replayFolder, "d:\\BACKUP_VornServer");
    EXPECT_EQ(c.ftp.host, "ftp.example.invalid");
    EXPECT_EQ(c.ftp.port, 2121u);
    EXPECT_EQ(c.ftp.user, "report");
    EXPECT_EQ(c.ftp.password, "pw-12345678");
    EXPECT_EQ(c.ftp.tls, platform::net::FtpTls::Required);
    EXPECT_EQ(c.ftp.caFile, "/etc/ca.pem");
    EXPECT_EQ(c.ftp.timeoutMs, 7 * 60000);
    // The built-in values: port 21, TLS when the server offers it, ten minutes.
    const ProductionDbConfig d = productionDbConfig(shell::Settings{}, "/opt/vorn/");
    EXPECT_EQ(d.ftp.port, 21u);
    EXPECT_EQ(d.ftp.tls, platform::net::FtpTls::Try);
    EXPECT_EQ(d.ftp.timeoutMs, 10 * 60000);
    EXPECT_TRUE(d.ftp.password.empty());
}

// Adds an FTP account and a scratch folder on its server to the database fixture, so that an
// export can be compared at both ends.
class ExportTest : public ProductionDbTest {
protected:
    testenv::ScratchFtpFolder ftpFolder{"mdb"};
    ProductionDbConfig exportConfig() {
        ProductionDbConfig c = config();
        c.ftp = testenv::testFtpAccount();
        // The site's name becomes the first folder of the remote path, which keeps the upload
        // inside the scratch folder.
        c.ftpSite = ftpFolder.name();
        return c;
    }
    // Looks through every line logged since the last clearLog, so it has to be called before the
    // log is emptied again.
    bool logMentionsPassword(const std::string& pw) {
        for (const auto& l : logLines())
            if (l.find(pw) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(ExportTest, InviaMdbLeavesByteIdenticalCopiesLocallyAndOnTheServer) {
    createDatabase();
    ProductionDb pdb(exportConfig(), svc(), settingsHost(), dbHost());
    {
        auto session = pdb.open();
        platform::db::SqliteTransaction tx(
            session->database()); // one disk sync for the fixture rows
        for (int i = 0; i < 200; ++i)
            pdb.dbLogADD(session.get(), record("E-" + std::to_string(i)), i, "RS", "NA",
                         kTablePosta);
        tx.commit();
    }
    // An older shared copy is replaced.
    writeFile(root / "x" / "qmz_ftp" / "____db" / "VornSERVER_ZIRA.mdb", "old copy");
    // The session is closed by now, so the file on disk holds all the rows when it is copied.
    ASSERT_TRUE(pdb.inviaMDB());
    // The intake folder found: the list buttons enabled.
    EXPECT_EQ(listButtons, std::vector<bool>{true});
    const std::string original = readFile(dbFile());
    // More than 4096 bytes shows that there is real content behind the comparisons that follow.
    ASSERT_GT(original.size(), 4096u);
    // Compared inside EXPECT_TRUE so that a difference does not print the binary contents of both
    // files.
    EXPECT_TRUE(readFile(root / "x" / "qmz_ftp" / "____db" / "VornSERVER_ZIRA.mdb") == original);
    EXPECT_TRUE(readFile(ftpFolder.local() / "mdb-database" / "VornSERVER_ZIRA.mdb") == original);
    EXPECT_EQ(pdb.remoteCopyPath(), "/" + ftpFolder.name() + "/mdb-database/VornSERVER_ZIRA.mdb");
    // The whole sequence is fixed here: the local copy comes first, then the question about the
    // connection, the connect, and the upload with its remote path.
    EXPECT_EQ(joinedLog(),
              (std::vector<std::string>{
                  "inviaMDBFileCopy: |" + svc().peRC() +
                      "VornSERVER_ZIRA.mdb|, |X:\\qmz_ftp\\____db\\VornSERVER_ZIRA.mdb|",
                  "ftpVORNCODE     IS CONNECTED?", "ftpVORNCODE     CONNECT",
                  "ftpVORNCODE     CONNECTED, SEND FILES",
                  "ftpVORNCODE     FILE SENDED" + pdb.remoteCopyPath()}));
    // Byte identity also for the sqlite3 tool's view of the copies.
    EXPECT_EQ(testfix::runCommand(
                  "cmp '" + dbFile().string() + "' '" +
                  (ftpFolder.local() / "mdb-database" / "VornSERVER_ZIRA.mdb").string() + "'"),
              "");
    EXPECT_FALSE(logMentionsPassword(exportConfig().ftp.password));
}

TEST_F(ExportTest, ExportFailuresAreLoggedAndNothingElseHappens) {
    // The intake folder unreachable: the folder test's warning and the export's four lines, the
    // list buttons disabled, no copy, no upload.
    createDatabase();
    ProductionDbConfig c = exportConfig();
    // Drive X exists in the fixture but this folder on it does not, which is how an unreachable
    // share looks to the export.
    c.pathFTP = "X:\\missing\\";
    c.dbPERC = "X:\\missing\\____db\\";
    {
        ProductionDb pdb(c, svc(), settingsHost(), dbHost());
        EXPECT_FALSE(pdb.inviaMDB());
        EXPECT_EQ(
            joinedLog(),
            (std::vector<std::string>{
                "ATTENZIONE ******************** LA CARTELLA CONDIVISA FTP NON \xC8 "
                "ACCESSIBILE!",
                "ATTENZIONE ******************** leggiFILES_LOC", "    pathFTP: X:\\missing\\",
                "    locFTP: False", "ATTENZIONE ******************** "}));
        EXPECT_EQ(listButtons, std::vector<bool>{false});
        // The export must not create the missing intake folder, since that would hide that the
        // share is gone.
        EXPECT_FALSE(std::filesystem::exists(root / "x" / "missing"));
    }
    // No database file: the database folder is made, nothing is logged or sent.
    clearLog();
    std::filesystem::remove(dbFile());
    {
        ProductionDb pdb(exportConfig(), svc(), settingsHost(), dbHost());
        EXPECT_FALSE(pdb.inviaMDB());
        EXPECT_TRUE(logLines().empty());
        EXPECT_TRUE(std::filesystem::is_directory(root / "x" / "qmz_ftp" / "____db"));
        // The missing database ends the export before the upload, so not even the remote folder
        // has been made.
        EXPECT_FALSE(std::filesystem::exists(ftpFolder.local()));
    }
    // The FTP server unreachable: the local copy is made, the failed connect ends the export.
    createDatabase();
    c = exportConfig();
    c.ftp.port = testenv::closedPort();
    clearLog();
    {
        ProductionDb pdb(c, svc(), settingsHost(), dbHost());
        EXPECT_FALSE(pdb.inviaMDB());
        // The local copy does not depend on the upload. It is complete although the export as a
        // whole reports failure.
        EXPECT_TRUE(readFile(root / "x" / "qmz_ftp" / "____db" / "VornSERVER_ZIRA.mdb") ==
                    readFile(dbFile()));
        // One line says why the connection failed.
        const auto lines = logLines();
        // The line of the file copy, the two of the connection attempt and the error.
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[1], "ftpVORNCODE     IS CONNECTED?");
        EXPECT_EQ(lines[2], "ftpVORNCODE     CONNECT");
        // Only the start is compared, because the rest of the text holds details of the attempt
        // such as the port.
        EXPECT_EQ(lines[3].rfind("ftpVORNCODE     ERR: 'Couldn't connect to server", 0), 0u)
            << lines[3];
        EXPECT_FALSE(logMentionsPassword(exportConfig().ftp.password));
    }
    // A put that fails after connecting: the "ERR:" line with the client's text.
    clearLog();
    {
        ProductionDb pdb(exportConfig(), svc(), settingsHost(), dbHost());
        // Called directly, since an export without its database would stop before the upload. The
        // connection succeeds here, so the third line reports it and the fourth the missing file.
        EXPECT_FALSE(pdb.ftpVORNCODE_SEND(svc().peRC() + "no-such-file.mdb",
                                          "/" + ftpFolder.name() + "/x.mdb", true));
        const auto lines = logLines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[3].rfind("ftpVORNCODE     ERR: '", 0), 0u) << lines[3];
        EXPECT_EQ(lines[3].back(), '\'');
        EXPECT_FALSE(logMentionsPassword(exportConfig().ftp.password));
    }
}

TEST_F(ExportTest, AnUploadThatDripsEndsAtTheWholeTransferLimitWithItsLine) {
    createDatabase();
    ProductionDbConfig c = exportConfig();
    {
        // The rows are written with their own object before the account in c is changed; the one
        // that exports is built afterwards with the new values.
        ProductionDb pdb(c, svc(), settingsHost(), dbHost());
        auto session = pdb.open();
        platform::db::SqliteTransaction tx(session->database());
        for (int i = 0; i < 200; ++i)
            pdb.dbLogADD(session.get(), record("D-" + std::to_string(i)), i, "RS", "NA",
                         kTablePosta);
        tx.commit();
    }
    // The peer reads 2,000 bytes a second, steadily: no idle limit ends the upload, the whole
    // transfer's limit does.
    test::TestFolder peerRoot;
    test::DrippingFtpPeer peer(peerRoot.path(), 2000);
    c.ftp.host = "127.0.0.1";
    c.ftp.port = static_cast<unsigned>(peer.port);
    c.ftp.user = peer.user;
    c.ftp.password = peer.password;
    // At 2,000 bytes a second the peer takes about 4,000 bytes in these two seconds, less than the
    // database holds, so the limit is reached with the transfer still moving.
    c.ftp.timeoutMs = 2000;
    c.ftpSite = "drip";
    clearLog();
    ProductionDb pdb(c, svc(), settingsHost(), dbHost());
    EXPECT_FALSE(pdb.inviaMDB());
    const auto lines = logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("ftpVORNCODE     ERR: 'Timeout was reached", 0), 0u)
        << lines.back();
    // An upload that was cut off must not also leave the line that reports a sent file.
    for (const auto& l : lines)
        EXPECT_EQ(l.find("FILE SENDED"), std::string::npos) << l;
    EXPECT_FALSE(logMentionsPassword(peer.password));
}

} // namespace
