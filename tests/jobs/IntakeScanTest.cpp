// The intake scan and the take-over on real files: pairs of several products with their exact
// receipts and extended metadata, rescans that change nothing, a deleted receipt, the documents
// that are not taken over, the unreachable folder, the rows and the refresh around the scan.

#include "intake_fixture.h"
#include "support/tools.h"

#include "platform/db/sqlite_db.h"
#include "platform/vb_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>

using namespace vorn;
using namespace vorn::jobs;
using vorn::test::IntakeRig;
using vorn::test::makePdf;
namespace fs = std::filesystem;

namespace {

constexpr const char* kTime = "07-04-2025 09:05:03";

std::string clsid(int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "0A1B2C3D-0000-4000-8000-%012d", n);
    return buf;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string receipt(const std::string& code) {
    return std::string(kTime) + "\r\n" + code + "\r\nPRESO IN CARICO\r\n\r\n\r\n\r\n\r\n\r\n";
}

// Replaces `from` by `to` (of the same length) in a file and gives it back its modification
// time moved on by `ns` nanoseconds: the rewrite a scan can only tell by the time, or not at all.
void rewriteWithTime(const fs::path& file, const std::string& from, const std::string& to,
                     long ns) {
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    std::string text = IntakeRig::read(file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), to);
    IntakeRig::write(file, text);
    timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    times[1].tv_nsec = (before.st_mtim.tv_nsec + ns) % 1'000'000'000;
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// The metadata file after take-over of a 28-field record written by the rig.
std::string extended(const std::vector<std::string>& record, const std::string& id,
                     const std::string& code) {
    return IntakeRig::names(28) + ";vorn_CLSID;vorn_TRACKCODE\r\n" + IntakeRig::join(record) + ";" +
           id + ";" + code + "\r\n\r\n\r\n\r\n\r\n\r\n";
}

class IntakeScan : public ::testing::Test {
protected:
    IntakeRig rig;

    std::string name(int n, const std::string& tariff, const std::string& client) {
        if (n == 11)
            return clsid(n) + "_2025040709000\xE8_" + tariff + "_" + client + "_lettera";
        return IntakeRig::docName(clsid(n), tariff, client);
    }
    // One JA/JO pair waiting, a MARKET pool of two codes and the production database of an
    // installation (made by the sqlite3 tool); answers the database file.
    fs::path onePairWithDatabase() {
        rig.writeMarketPool({"98765432109", "12345678901"});
        rig.writePair(name(1, "JA", "JO"), IntakeRig::fields(28));
        rig.start(true);
        const std::string schema =
            std::string(VORN_SOURCE_DIR) + "/backoffice/schema/production_db.sql";
        const fs::path db = rig.fx.dir / "VornSERVER_ZIRA.mdb";
        EXPECT_EQ(std::system(("sqlite3 '" + db.string() + "' < '" + schema + "'").c_str()), 0);
        rig.pools->codTrackLOAD_JO();
        return db;
    }
    // JA/JO documents 1, 2, ... with these CAPs (field 9) and two pages, taken over and listed
    // with their extended metadata; answers their names.
    std::vector<std::string> listedMarketDocuments(const std::vector<std::string>& caps) {
        rig.writeMarketPool({"98765432109", "12345678901"});
        std::vector<std::string> names;
        for (const std::string& cap : caps) {
            names.push_back(name(static_cast<int>(names.size()) + 1, "JA", "JO"));
            rig.writePair(names.back(), IntakeRig::fields(28, {{9, cap}}), 2);
        }
        rig.start();
        rig.pools->codTrackLOAD_JO();
        rig.intake->leggiNEWMAIL(); // takes the pairs over
        rig.intake->leggiNEWMAIL(); // reads the extended metadata files
        for (const std::string& n : names)
            EXPECT_NE(row(n), nullptr) << n;
        return names;
    }
    // The row of lvwFILE whose metadata file name is NAME.txt.
    const platform::ListRow* row(const std::string& name) {
        for (const auto& r : rig.lvwFILE().rows())
            if (r.cell(1) == name + ".txt")
                return &r;
        return nullptr;
    }
    // The waiting document NAME.txt in the store ("" as record when it is not there).
    records::WaitingDocument* stored(const std::string& name) {
        for (size_t i = 0; i < rig.svc().waiting().size(); ++i)
            if (rig.svc().waiting().document(i).metaName == name + ".txt")
                return &rig.svc().waiting().document(i);
        return nullptr;
    }
    std::string record(const std::string& name) {
        const records::WaitingDocument* d = stored(name);
        return d ? d->recordLine : std::string();
    }
};

TEST_F(IntakeScan, PairsOfSeveralProductsGetTheirReceiptsAndExtendedMetadata) {
    rig.writeMarketPool({"98765432109", "12345678901", "99999999999"});
    rig.writePartnerPool({"22222222222", "33333333333"});
    rig.smart.answers = {"00000012345"};
    struct Doc {
        int n;
        std::string tariff, client, code;
    };
    const std::vector<Doc> docs = {
        {1, "JA", "JO", "987654321091"},            // MARKET pool, with check digit
        {2, "PT", "NA", "dopo la postalizzazione"}, // no code before posting
        {3, "SM", "NA", "00000012345"},             // SMART database pool, as it answers
        {4, "Z1", "Z1", "222222222225"},            // partner pool of XOD
        {5, "XM", "XV", "000000000000"},            // XalVudo
        {6, "PS", "NA", "posta non tracciabile"},
        {7, "NO", "NO", ""},                             // no token: the empty code text
        {8, "jk", "jo", "123456789012"},                 // tokens in any letter case
        {9, "PE", "AR", "posta estera non tracciabile"}, // the earlier test decides
        {10, "PC", "KE", "posta non tracciata"},
        // Name positions count characters of the code page: "\xE8" is one (two bytes on disk).
        {11, "PT", "OX", "dopo la postalizzazione"},
    };
    std::map<int, std::vector<std::string>> records;
    for (const Doc& d : docs) {
        records[d.n] = IntakeRig::fields(28, {{9, "3712" + std::to_string(d.n)},
                                              {10, "Forl\xEC"}, // kept byte for byte
                                              {14, d.tariff},
                                              {15, d.client + "XX"}});
        rig.writePair(name(d.n, d.tariff, d.client), records[d.n], d.n % 3 + 1);
    }
    rig.start();
    rig.pools->codTrackLOAD_JO();
    rig.pools->codTrackLOAD_ZI();
    rig.intake->leggiFILES_LOC();

    ASSERT_EQ(rig.lvwFILE().count(), docs.size());
    for (const Doc& d : docs) {
        SCOPED_TRACE(d.n);
        const std::string nm = name(d.n, d.tariff, d.client);
        EXPECT_EQ(IntakeRig::read(rig.inIntake(clsid(d.n) + ".001")), receipt(d.code));
        EXPECT_EQ(IntakeRig::read(rig.inIntake(nm + ".txt")),
                  extended(records[d.n], clsid(d.n), d.code));
        const platform::ListRow* r = row(nm);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->cell(0), vb::Format(d.n, "0000")); // name order = CLSID order here
        EXPECT_EQ(r->cell(2), std::to_string(d.n % 3 + 1));
        EXPECT_EQ(r->cell(4), d.tariff);
        EXPECT_EQ(r->cell(5), d.client);
        EXPECT_EQ(r->cell(6), clsid(d.n));
        EXPECT_EQ(r->cell(7), d.code);
        EXPECT_EQ(r->cell(8), "EU|0164");
        EXPECT_EQ(r->cell(9), "3712" + std::to_string(d.n));
        EXPECT_EQ(r->cell(11), "64|" + vb::Format(d.n % 3 + 1, "0000"));
        EXPECT_EQ(record(nm), IntakeRig::join(records[d.n]));
        EXPECT_EQ(r->toolTip, std::to_string(d.n - 1));
        // Column 3 is the time of the rewritten metadata file, column 10 its sort key.
        const auto t = rig.svc().files().modified(std::string(IntakeRig::kPathFTP) + nm + ".txt");
        ASSERT_TRUE(t);
        EXPECT_EQ(r->cell(3), vb::Format(*t, "dd-mm-yyyy hh:mm:ss"));
        EXPECT_EQ(r->cell(10), vb::Format(*t, "yyyymmddhhmmss"));
    }
    // The pools: two MARKET codes and one partner code gone, each recorded as used.
    EXPECT_EQ(IntakeRig::read(rig.prog("____trk_MARKET_JO/VornServer_ZIRA_Track_JO_BUSTE.dat")),
              "99999999999\r\n");
    EXPECT_EQ(
        IntakeRig::read(rig.prog("____trk_MARKET_JO/VornServer_ZIRA_Track_JO_BUSTE_USATI.dat")),
        "987654321091;" + std::string(kTime) + ";X:\\qmz_ftp\\" + name(1, "JA", "JO") +
            ".pdf\r\n123456789012;" + kTime + ";X:\\qmz_ftp\\" + name(8, "jk", "jo") + ".pdf\r\n");
    EXPECT_EQ(IntakeRig::read(rig.prog("____trk_PARTNER_ZI/z1.dat")), "33333333333\r\n");
    // The database pool got the shared argument list.
    ASSERT_EQ(rig.smart.calls.size(), 1u);
    EXPECT_EQ(rig.smart.calls[0],
              "1|" + std::string(kTime) + "|X:\\qmz_ftp\\" + name(3, "SM", "NA") + ".pdf");
    EXPECT_TRUE(rig.insurer.calls.empty());
    // One progress line per take-over, the scan's own line before them.
    EXPECT_EQ(rig.host.progress.front(), "creo la lista con i documenti da gestire (11)");
    EXPECT_EQ(rig.host.progress[1],
              "*creo il file 001 con la risposta per i client Vorn |987654321091|");
    EXPECT_EQ(rig.svc().dialogs().statusText(10), "11");
    EXPECT_EQ(std::size(kDocRowHeaders), rig.lvwFILE().row(0).cells.size());
    EXPECT_TRUE(rig.intake->daZIPPARE());
    EXPECT_TRUE(rig.intake->locFTP());
    // No temporary file is left in the intake folder.
    for (const auto& e : fs::directory_iterator(rig.intakeDir))
        EXPECT_FALSE(e.path().extension() == ".tmp") << e.path();
}

TEST_F(IntakeScan, LongerRecordsAreCutTo28FieldsBeforeTheExtension) {
    rig.writeMarketPool({"98765432109"});
    const std::string nm = name(1, "JA", "JO");
    // 31 fields and 31 names.
    rig.writePair(nm, IntakeRig::fields(31));
    // 30 fields but only 20 names: the names are padded to 28.
    const std::string nm2 = name(2, "PT", "NA");
    makePdf(rig.inIntake(nm2 + ".pdf"), 2);
    IntakeRig::write(rig.inIntake(nm2 + ".txt"), IntakeRig::names(20) + "\r\n" +
                                                     IntakeRig::join(IntakeRig::fields(30)) +
                                                     "\r\nextra line\r\n");
    rig.start();
    rig.pools->codTrackLOAD_JO();
    rig.intake->leggiFILES_LOC();
    EXPECT_EQ(IntakeRig::read(rig.inIntake(nm + ".txt")),
              extended(IntakeRig::fields(28), clsid(1), "987654321091"));
    EXPECT_EQ(IntakeRig::read(rig.inIntake(nm2 + ".txt")),
              IntakeRig::names(20) + ";;;;;;;;;vorn_CLSID;vorn_TRACKCODE\r\n" +
                  IntakeRig::join(IntakeRig::fields(28)) + ";" + clsid(2) +
                  ";dopo la postalizzazione\r\n\r\n\r\n\r\n\r\n\r\n");
    // The store keeps the record as read; fields 28 and 29 are the take-over's.
    const platform::ListRow* r = row(nm);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(record(nm), IntakeRig::join(IntakeRig::fields(31)));
    EXPECT_EQ(r->cell(6), clsid(1));
    EXPECT_EQ(r->cell(7), "987654321091");
}

TEST_F(IntakeScan, ARescanChangesNothingOnDiskAndListsTheSameRows) {
    rig.writeMarketPool({"98765432109", "12345678901"});
    rig.smart.answers = {"00000012345"};
    rig.writePair(name(1, "JA", "JO"), IntakeRig::fields(28), 2);
    rig.writePair(name(2, "SM", "NA"), IntakeRig::fields(28), 1);
    rig.writePair(name(3, "PT", "NA"), IntakeRig::fields(28), 3);
    rig.start();
    rig.pools->codTrackLOAD_JO();
    rig.intake->leggiNEWMAIL();
    ASSERT_EQ(rig.lvwFILE().count(), 3u);
    // Fixed file times, so the rows can be compared too.
    for (const auto& e : fs::directory_iterator(rig.intakeDir))
        rig.svc().files().setModified(std::string(IntakeRig::kPathFTP) +
                                          e.path().filename().string(),
                                      platform::DateTime::ymd(2025, 3, 15, 8, 30, 0));
    rig.intake->leggiFILES_LOC();
    const auto rows = rig.lvwFILE().rows();
    const std::vector<records::WaitingDocument> listed = rig.svc().waiting().documents();
    const auto before = IntakeRig::snapshot(rig.fx.dir.path());
    const size_t smartCalls = rig.smart.calls.size();

    rig.intake->leggiNEWMAIL();
    rig.intake->leggiNEWMAIL();
    EXPECT_EQ(IntakeRig::snapshot(rig.fx.dir.path()).size(), before.size());
    for (const auto& [file, content] : IntakeRig::snapshot(rig.fx.dir.path())) {
        if (file.ends_with("_VornServer_ZIRA.log"))
            continue; // the log grows
        ASSERT_TRUE(before.count(file)) << file;
        EXPECT_EQ(content.first, before.at(file).first) << file;
        EXPECT_EQ(content.second, before.at(file).second) << file;
    }
    EXPECT_EQ(rig.smart.calls.size(), smartCalls);
    // Every scan tells the database pools that a new one begins (four scans in all).
    EXPECT_EQ(rig.dbPools.scans, 4);
    ASSERT_EQ(rig.lvwFILE().count(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rig.lvwFILE().row(i).cells, rows[i].cells);
        EXPECT_EQ(rig.svc().waiting().document(i).recordLine, listed[i].recordLine);
    }
    EXPECT_EQ(rig.lvwFILE().row(0).cell(3), "15-03-2025 08:30:00");
    EXPECT_EQ(rig.lvwFILE().row(0).cell(10), "20250315083000");
    EXPECT_EQ(rig.lvwFILE().row(0).cell(7), "987654321091");
}

// A rescan keeps what it read of a file while the file's size and time stay the same, to the
// nanosecond: a metadata file rewritten with a record of the same length in the same second,
// and a PDF replaced by one with more pages, are read again.
TEST_F(IntakeScan, ARescanReadsAFileAgainExactlyWhenItChanged) {
    const std::string doc = listedMarketDocuments({"40100"})[0];
    ASSERT_NE(row(doc), nullptr);
    ASSERT_EQ(row(doc)->cell(9), "40100");
    ASSERT_EQ(row(doc)->cell(2), "2");

    rewriteWithTime(rig.intakeDir / (doc + ".txt"), ";40100;", ";47900;", 1);
    makePdf(rig.intakeDir / (doc + ".pdf"), 5);

    rig.intake->leggiNEWMAIL();
    ASSERT_NE(row(doc), nullptr);
    EXPECT_EQ(row(doc)->cell(9), "47900");
    EXPECT_EQ(row(doc)->cell(2), "5");
    EXPECT_NE(record(doc).find(";47900;"), std::string::npos);
}

// A listed document's record lives in the store and comes back to the scan's memory at the
// next scan: a file rewritten with the same size and time is still shown as first read. A
// record that does not come back (the store emptied, a stored record changed) is read from its
// file.
TEST_F(IntakeScan, TheRowsHandTheirRecordsBackAndALostRecordIsReadAgain) {
    const std::vector<std::string> names = listedMarketDocuments({"40100", "40200"});
    const std::string &one = names[0], &two = names[1];
    ASSERT_NE(row(one), nullptr);
    ASSERT_NE(row(two), nullptr);

    // Both files rewritten with another CAP of the same length, their times kept.
    rewriteWithTime(rig.intakeDir / (one + ".txt"), ";40100;", ";47100;", 0);
    rewriteWithTime(rig.intakeDir / (two + ".txt"), ";40200;", ";47200;", 0);
    const std::string tagOne = record(one), tagTwo = record(two);
    for (int scan = 0; scan < 2; ++scan) {
        rig.intake->leggiNEWMAIL();
        ASSERT_NE(row(one), nullptr);
        EXPECT_EQ(row(one)->cell(9), "40100");
        EXPECT_EQ(record(one), tagOne);
        EXPECT_EQ(record(two), tagTwo);
    }

    // A stored record another hand changed: that document's file is read again, the other's
    // record still comes back.
    stored(one)->recordLine = "changed";
    rig.intake->leggiNEWMAIL();
    EXPECT_EQ(row(one)->cell(9), "47100");
    EXPECT_NE(record(one).find(";47100;"), std::string::npos);
    EXPECT_EQ(row(two)->cell(9), "40200");

    // The store emptied: every record is read from its file.
    rig.svc().waiting().takeDocuments();
    rig.svc().window().lvwFILE.clear();
    rig.intake->leggiNEWMAIL();
    EXPECT_EQ(row(two)->cell(9), "47200");
    EXPECT_NE(record(two).find(";47200;"), std::string::npos);
    EXPECT_EQ(row(one)->cell(9), "47100");
}

TEST_F(IntakeScan, ALockedProductionDatabaseHoldsNewDocumentsBackSaidOnce) {
    const fs::path db = onePairWithDatabase();
    const auto said = [&](const std::string& what) { return rig.logContaining(what).size(); };
    {
        // Another program holds the database's write lock for two scans.
        platform::db::SqliteDatabase other(db, platform::db::SqliteOpen::ReadWrite);
        other.exec("BEGIN IMMEDIATE");
        rig.intake->leggiFILES_LOC();
        rig.intake->leggiFILES_LOC();
        other.exec("ROLLBACK");
    }
    EXPECT_FALSE(fs::exists(rig.inIntake(clsid(1) + ".001")));
    EXPECT_EQ(rig.svc().window().lvwTKJO.count(), 2u); // no code taken
    EXPECT_EQ(rig.lvwFILE().count(), 0u);
    EXPECT_EQ(said("database di produzione non scrivibile"), 1u);
    const std::string transcript = rig.fx.transcript();
    const std::string box = "Il database di produzione non si pu";
    ASSERT_NE(transcript.find(box), std::string::npos) << transcript;
    EXPECT_EQ(transcript.find(box, transcript.find(box) + 1), std::string::npos) << transcript;
    ASSERT_EQ(rig.host.warnings.size(), 1u);
    EXPECT_EQ(rig.host.warnings[0].first, "DATABASE DI PRODUZIONE NON SCRIVIBILE");

    // Free again: the document is taken over with its row, and the end is said once.
    rig.intake->leggiFILES_LOC();
    rig.intake->leggiFILES_LOC();
    EXPECT_EQ(IntakeRig::read(rig.inIntake(clsid(1) + ".001")), receipt("987654321091"));
    EXPECT_EQ(vorn::test::sqlite3(db, "SELECT clsid, trackcode FROM Posta_BACKUP"),
              clsid(1) + "|987654321091\n");
    EXPECT_EQ(said("database di produzione di nuovo scrivibile"), 1u);
    EXPECT_EQ(said("database di produzione non scrivibile"), 1u);
    EXPECT_EQ(rig.host.warnings.size(), 1u);
}

TEST_F(IntakeScan, ARowThatCannotBeWrittenKeepsTheDocumentsCodeAndIsSaidOnce) {
    const fs::path db = onePairWithDatabase();
    // The file opens and takes writes, but the table of the row is missing.
    vorn::test::sqlite3(db, "ALTER TABLE Posta_BACKUP RENAME TO Posta_BACKUP_old");
    for (int scan = 0; scan < 3; ++scan)
        rig.intake->leggiFILES_LOC();
    EXPECT_FALSE(fs::exists(rig.inIntake(clsid(1) + ".001")));
    EXPECT_EQ(rig.logContaining("database di produzione non scrivibile").size(), 1u);
    EXPECT_EQ(rig.logContaining("dbLogADD").size(), 0u);
    EXPECT_EQ(rig.host.warnings.size(), 1u);
    for (const auto& [subject, body] : rig.host.mails)
        EXPECT_EQ(subject.find("NON PRESO IN CARICO"), std::string::npos) << subject;
    // The document holds the one code it took.
    const fs::path used = rig.prog("____trk_MARKET_JO/VornServer_ZIRA_Track_JO_BUSTE_USATI.dat");
    const std::string usedLines = IntakeRig::read(used);
    EXPECT_EQ(usedLines.substr(0, 13), "987654321091;");
    EXPECT_EQ(std::count(usedLines.begin(), usedLines.end(), '\n'), 1);

    vorn::test::sqlite3(db, "ALTER TABLE Posta_BACKUP_old RENAME TO Posta_BACKUP");
    rig.intake->leggiFILES_LOC();
    EXPECT_EQ(IntakeRig::read(rig.inIntake(clsid(1) + ".001")), receipt("987654321091"));
    EXPECT_EQ(vorn::test::sqlite3(db, "SELECT clsid, trackcode FROM Posta_BACKUP"),
              clsid(1) + "|987654321091\n");
    EXPECT_EQ(rig.logContaining("database di produzione di nuovo scrivibile").size(), 1u);
}

TEST_F(IntakeScan, DeletingAReceiptTakesThePairOverAgainWithItsOwnCode) {
    rig.writeMarketPool({"98765432109", "12345678901"});
    const std::string nm = name(1, "JA", "JO");
    const auto record = IntakeRig::fields(28);
    rig.writePair(nm, record);
    rig.start(true);
    // The production database of an installation, made by the sqlite3 tool.
    const std::string schema =
        std::string(VORN_SOURCE_DIR) + "/backoffice/schema/production_db.sql";
    const std::string db = (rig.fx.dir / "VornSERVER_ZIRA.mdb").string();
    ASSERT_EQ(std::system(("sqlite3 '" + db + "' < '" + schema + "'").c_str()), 0);
    rig.pools->codTrackLOAD_JO();
    rig.intake->leggiFILES_LOC();
    EXPECT_EQ(IntakeRig::read(rig.inIntake(clsid(1) + ".001")), receipt("987654321091"));
    rig.intake->leggiFILES_LOC(); // nothing new

    fs::remove(rig.inIntake(clsid(1) + ".001"));
    rig.fx.clock().set(platform::DateTime::ymd(2025, 4, 7, 11, 0, 0));
    rig.intake->leggiFILES_LOC();
    // The code reserved for this PDF comes again: no second code is used for one document.
    EXPECT_EQ(IntakeRig::read(rig.inIntake(clsid(1) + ".001")),
              "07-04-2025 11:00:00\r\n987654321091\r\nPRESO IN CARICO\r\n\r\n\r\n\r\n\r\n\r\n");
    // The 30-field record is cut back to 28 and extended again.
    EXPECT_EQ(IntakeRig::read(rig.inIntake(nm + ".txt")),
              extended(record, clsid(1), "987654321091"));
    EXPECT_EQ(rig.lvwFILE().row(0).cell(7), "987654321091");
    EXPECT_EQ(rig.svc().window().lvwTKJO.count(), 1u);
    EXPECT_EQ(
        IntakeRig::read(rig.prog("____trk_MARKET_JO/VornServer_ZIRA_Track_JO_BUSTE_USATI.dat"))
            .substr(0, 13),
        "987654321091;");
    // One database row per CLSID, updated by the second take-over.
    auto query = [&](const std::string& sql) { return vorn::test::sqlite3(db, sql); };
    EXPECT_EQ(query("SELECT clsid, trackcode, tariffa_sigla, cliente_sigla, pagine FROM "
                    "Posta_BACKUP"),
              clsid(1) + "|987654321091|JA|JO|1\n");
}

TEST_F(IntakeScan, DocumentsThatAreNotTakenOver) {
    rig.writeMarketPool({"98765432109"});
    // A PDF without its metadata file.
    const std::string lonely = name(1, "JA", "JO");
    makePdf(rig.inIntake(lonely + ".pdf"), 1);
    // A record of 20 fields, and one of 3 separators.
    const std::string shortRec = name(2, "JA", "JO");
    rig.writePair(shortRec, IntakeRig::fields(20));
    const std::string tiny = name(3, "JA", "JO");
    rig.writePair(tiny, IntakeRig::fields(4));
    // A metadata file of one line.
    const std::string oneLine = name(4, "PT", "NA");
    makePdf(rig.inIntake(oneLine + ".pdf"), 1);
    IntakeRig::write(rig.inIntake(oneLine + ".txt"), "only names\r\n");
    rig.start();
    rig.pools->codTrackLOAD_JO();
    const std::string textBefore = IntakeRig::read(rig.inIntake(shortRec + ".txt"));

    for (int scan = 1; scan <= 2; ++scan) {
        SCOPED_TRACE(scan);
        rig.intake->leggiFILES_LOC();
        EXPECT_EQ(rig.lvwFILE().count(), 0u);
        const std::string lonelyPath = std::string(IntakeRig::kPathFTP) + lonely + ".txt";
        // Each problem is logged by the first scan that finds it, not at every tick.
        const auto errors = rig.logContaining("**ERRORE");
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0], "**ERRORE"
                             "extractMETA TO " +
                                 lonelyPath);
        if (scan == 1) {
            EXPECT_EQ(rig.host.progress.back(),
                      "*ERRORE IN |" + std::string(IntakeRig::kPathFTP) + oneLine + ".txt|");
        }
        EXPECT_EQ(rig.logContaining("record dei metadati non valido").size(), 1u);
        EXPECT_EQ(rig.logContaining("record dei metadati non valido")[0],
                  "ATTENZIONE ******************** leggiFILES_LOC: record dei metadati non valido "
                  "(3 \";\") in " +
                      std::string(IntakeRig::kPathFTP) + tiny + ".txt");
        // The short record: one ATTENZIONE line, no receipt, no code taken.
        EXPECT_EQ(rig.logContaining("NON PRESO IN CARICO").size(), 1u);
        EXPECT_EQ(rig.logContaining("NON PRESO IN CARICO")[0],
                  "ATTENZIONE ******************** leggiFILES_Make001: " + shortRec +
                      ".txt NON PRESO IN CARICO, il record ha 20 campi invece di 28");
        EXPECT_FALSE(fs::exists(rig.inIntake(clsid(2) + ".001")));
        EXPECT_EQ(IntakeRig::read(rig.inIntake(shortRec + ".txt")), textBefore);
        EXPECT_FALSE(fs::exists(rig.inIntake(clsid(3) + ".001")));
        EXPECT_EQ(rig.svc().window().lvwTKJO.count(), 1u);
    }
    // Nothing listed: status panel 10 counts the four PDFs that wait unlisted beside the empty
    // list, and daZIPPARE stays as it was.
    EXPECT_EQ(rig.svc().dialogs().statusText(10), "0 +4");
    EXPECT_EQ(rig.intake->heldBackCount(), 4u);
    EXPECT_FALSE(rig.intake->daZIPPARE());

    // A short record whose receipt exists was taken over elsewhere: it is listed, with empty
    // fields 28 and 29.
    IntakeRig::write(rig.inIntake(clsid(2) + ".001"), receipt(""));
    rig.intake->leggiFILES_LOC();
    ASSERT_EQ(rig.lvwFILE().count(), 1u);
    EXPECT_EQ(rig.lvwFILE().row(0).cell(1), shortRec + ".txt");
    EXPECT_EQ(rig.lvwFILE().row(0).cell(6), "");
    EXPECT_EQ(rig.lvwFILE().row(0).cell(7), "");
}

TEST_F(IntakeScan, APoolErrorNeverBecomesATrackingCode) {
    // An entry of ten digits heads the MARKET pool; the SMART pool fails twice, then answers.
    rig.writeMarketPool({"1234567890", "98765432109"});
    rig.smart.answers = {kCodeFailed, kCodeFailed, "00000054321"};
    const std::string market = name(1, "JA", "JO");
    const std::string smart = name(2, "KB", "KE");
    const std::string partner = name(3, "Z1", "Z1"); // empty partner pool
    rig.writePair(market, IntakeRig::fields(28));
    rig.writePair(smart, IntakeRig::fields(28));
    rig.writePair(partner, IntakeRig::fields(28));
    rig.start();
    rig.pools->codTrackLOAD_JO();
    rig.pools->codTrackLOAD_ZI();
    // The mails of the take-overs (the pool loads mail their own alerts).
    const auto takeOverMails = [&] {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& m : rig.host.mails)
            if (m.second.find("PRESI IN CARICO") != std::string::npos)
                out.push_back(m);
        return out;
    };
    const std::string text = IntakeRig::read(rig.inIntake(smart + ".txt"));

    rig.intake->leggiNEWMAIL();
    EXPECT_EQ(rig.lvwFILE().count(), 0u);
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(fs::exists(rig.inIntake(clsid(n) + ".001"))) << n;
    EXPECT_EQ(IntakeRig::read(rig.inIntake(smart + ".txt")), text);
    const auto refused = rig.logContaining("NON PRESO IN CARICO");
    ASSERT_EQ(refused.size(), 3u);
    EXPECT_EQ(refused[0], "ATTENZIONE ******************** leggiFILES_Make001: " + market +
                              ".txt NON PRESO IN CARICO, nessun codice di tracciamento dal "
                              "pool MARKET JOLB (____trk_MARKET_JO) (|lungh. 11!|)");
    EXPECT_NE(refused[1].find("dal pool SMART (database) (|***********|)"), std::string::npos);
    EXPECT_NE(refused[2].find("dal pool PARTNER XOD (||)"), std::string::npos);
    ASSERT_EQ(takeOverMails().size(), 3u);
    EXPECT_EQ(takeOverMails()[0].first, "MANCANO CODICI DI TRACCIAMENTO");
    EXPECT_EQ(takeOverMails()[1].second,
              "pool SMART (database): NESSUN CODICE DI TRACCIAMENTO DISPONIBILE (|***********|), I "
              "DOCUMENTI NON VENGONO PRESI IN CARICO! (" +
                  smart + ".txt)");
    // The bad MARKET entry is used up, and the pool file rewritten after the scan.
    EXPECT_EQ(IntakeRig::read(rig.prog("____trk_MARKET_JO/VornServer_ZIRA_Track_JO_BUSTE.dat")),
              "98765432109\r\n");

    // Next scan: MARKET answers a code; SMART fails again and mails no second time.
    rig.intake->leggiNEWMAIL();
    EXPECT_EQ(IntakeRig::read(rig.inIntake(clsid(1) + ".001")), receipt("987654321091"));
    EXPECT_FALSE(fs::exists(rig.inIntake(clsid(2) + ".001")));
    EXPECT_EQ(takeOverMails().size(), 3u);
    EXPECT_EQ(rig.lvwFILE().count(), 1u);

    // Then SMART answers, and a failure after that mails again.
    rig.intake->leggiNEWMAIL();
    EXPECT_EQ(IntakeRig::read(rig.inIntake(clsid(2) + ".001")), receipt("00000054321"));
    EXPECT_EQ(rig.lvwFILE().count(), 2u);
    EXPECT_EQ(rig.intake->takeOver().alertedSources(), std::set<std::string>{"codTrackNEW_ZI XOD"});
}

TEST_F(IntakeScan, AStuckTakeOverKeepsItsOneCodeWithOneLineAndOneMail) {
    rig.writeMarketPool({"98765432109", "12345678901", "99999999999"});
    const std::string nm = name(1, "JA", "JO");
    const auto record = IntakeRig::fields(28);
    rig.writePair(nm, record);
    const std::string asWritten = IntakeRig::read(rig.inIntake(nm + ".txt"));
    rig.start();
    rig.pools->codTrackLOAD_JO();

    // The metadata file cannot be replaced (immutable, even for root): however many scans pass,
    // the document keeps the one code it took, and no receipt claims it.
    const std::string meta = rig.inIntake(nm + ".txt").string();
    ASSERT_EQ(std::system(("chattr +i '" + meta + "'").c_str()), 0);
    for (int scan = 0; scan < 5; ++scan)
        rig.intake->leggiNEWMAIL();
    ASSERT_EQ(std::system(("chattr -i '" + meta + "'").c_str()), 0);
    EXPECT_FALSE(fs::exists(rig.inIntake(clsid(1) + ".001")));
    EXPECT_EQ(IntakeRig::read(rig.inIntake(nm + ".txt")), asWritten);
    EXPECT_EQ(rig.lvwFILE().count(), 0u);
    EXPECT_EQ(rig.svc().window().lvwTKJO.count(), 2u);
    const std::string used =
        IntakeRig::read(rig.prog("____trk_MARKET_JO/VornServer_ZIRA_Track_JO_BUSTE_USATI.dat"));
    EXPECT_EQ(std::count(used.begin(), used.end(), '\n'), 1) << used;
    EXPECT_EQ(rig.logContaining("NON PRESO IN CARICO"),
              std::vector<std::string>{"ATTENZIONE ******************** leggiFILES_Make001: " + nm +
                                       ".txt NON PRESO IN CARICO, impossibile riscrivere il file "
                                       "dei metadati (codice |987654321091|)"});
    EXPECT_EQ(
        std::count_if(rig.host.mails.begin(), rig.host.mails.end(),
                      [](const auto& m) { return m.first == "DOCUMENTO NON PRESO IN CARICO"; }),
        1);

    // Once the way is clear, the next scan takes it over whole with that code.
    rig.intake->leggiFILES_LOC();
    EXPECT_EQ(IntakeRig::read(rig.inIntake(clsid(1) + ".001")), receipt("987654321091"));
    EXPECT_EQ(IntakeRig::read(rig.inIntake(nm + ".txt")),
              extended(record, clsid(1), "987654321091"));
    EXPECT_EQ(rig.lvwFILE().count(), 1u);
    EXPECT_EQ(rig.svc().window().lvwTKJO.count(), 2u);
}

TEST_F(IntakeScan, AFolderAtTheReceiptsNameHoldsThePairBackBeforeACodeIsTaken) {
    rig.writeMarketPool({"98765432109", "12345678901", "99999999999"});
    const std::string nm = name(1, "JA", "JO");
    rig.writePair(nm, IntakeRig::fields(28));
    const std::string asWritten = IntakeRig::read(rig.inIntake(nm + ".txt"));
    rig.start();
    rig.pools->codTrackLOAD_JO();
    // In another letter case too: on the shares the system was made for it is the same name.
    fs::create_directories(rig.inIntake(lower(clsid(1)) + ".001"));
    for (int scan = 0; scan < 3; ++scan)
        rig.intake->leggiFILES_LOC();
    EXPECT_EQ(IntakeRig::read(rig.inIntake(nm + ".txt")), asWritten);
    EXPECT_EQ(rig.svc().window().lvwTKJO.count(), 3u);
    EXPECT_EQ(rig.lvwFILE().count(), 0u);
    EXPECT_EQ(rig.logContaining("ricevuta"),
              std::vector<std::string>{
                  "ATTENZIONE ******************** leggiFILES_LOC: file della ricevuta non letto "
                  "(cartella rifiutata: non un file regolare), il documento resta nella "
                  "cartella: " +
                  std::string(IntakeRig::kPathFTP) + clsid(1) + ".001"});
    // Gone: the pair is taken over with the first code.
    fs::remove(rig.inIntake(lower(clsid(1)) + ".001"));
    rig.intake->leggiFILES_LOC();
    EXPECT_EQ(IntakeRig::read(rig.inIntake(clsid(1) + ".001")), receipt("987654321091"));
    EXPECT_EQ(rig.lvwFILE().count(), 1u);
}

TEST_F(IntakeScan, AnUnreadablePdfAndAMetadataFileAloneAreNamedOnce) {
    const std::string empty = name(1, "PT", "NA");
    rig.writePair(empty, IntakeRig::fields(28));
    IntakeRig::write(rig.inIntake(empty + ".pdf"), ""); // 0 bytes
    const std::string alone = name(2, "PT", "NA");
    IntakeRig::write(rig.inIntake(alone + ".txt"), "names\r\nrecord\r\n");
    rig.start();
    for (int scan = 0; scan < 3; ++scan)
        rig.intake->leggiFILES_LOC();
    // The empty PDF is taken over with 0 pages, as any other; its name is logged once.
    EXPECT_TRUE(fs::exists(rig.inIntake(clsid(1) + ".001")));
    ASSERT_EQ(rig.lvwFILE().count(), 1u);
    EXPECT_EQ(rig.lvwFILE().row(0).cell(2), "0");
    EXPECT_EQ(rig.logContaining("PDF illeggibile"),
              std::vector<std::string>{"ATTENZIONE ******************** leggiFILES_LOC: PDF "
                                       "illeggibile o vuoto (0 pagine) " +
                                       std::string(IntakeRig::kPathFTP) + empty + ".pdf"});
    EXPECT_EQ(rig.logContaining("senza il suo PDF"),
              std::vector<std::string>{"ATTENZIONE ******************** leggiFILES_LOC: file dei "
                                       "metadati senza il suo PDF " +
                                       std::string(IntakeRig::kPathFTP) + alone + ".txt"});
    // Once the file is gone and comes back, it is named again.
    fs::remove(rig.inIntake(alone + ".txt"));
    rig.intake->leggiFILES_LOC();
    IntakeRig::write(rig.inIntake(alone + ".txt"), "names\r\nrecord\r\n");
    rig.intake->leggiFILES_LOC();
    EXPECT_EQ(rig.logContaining("senza il suo PDF").size(), 2u);
}

TEST_F(IntakeScan, AnUnreachableIntakeFolderWritesFourLinesAndKeepsTheList) {
    rig.writePair(name(1, "PT", "NA"), IntakeRig::fields(28));
    rig.start();
    rig.intake->leggiFILES_LOC();
    ASSERT_EQ(rig.lvwFILE().count(), 1u);
    ASSERT_TRUE(rig.intake->daZIPPARE());
    rig.intake->setDaZIPPARE(false);
    const size_t linesBefore = rig.log().size();

    fs::rename(rig.intakeDir, rig.x / "moved");
    rig.intake->leggiFILES_LOC();
    const auto log = rig.log();
    ASSERT_EQ(log.size(), linesBefore + 5);
    // testPATHFTP's own warning, then the scan's four lines.
    EXPECT_EQ(log[linesBefore + 1], "ATTENZIONE ******************** leggiFILES_LOC");
    EXPECT_EQ(log[linesBefore + 2], "    pathFTP: X:\\qmz_ftp\\");
    EXPECT_EQ(log[linesBefore + 3], "    locFTP: False");
    EXPECT_EQ(log[linesBefore + 4], "ATTENZIONE ******************** ");
    EXPECT_FALSE(rig.intake->locFTP());
    EXPECT_FALSE(rig.settings.general.locFTP);
    EXPECT_EQ(rig.lvwFILE().count(), 1u);
    EXPECT_FALSE(rig.intake->daZIPPARE());

    // A drive that is not bound at all is unreachable the same way.
    rig.settings.general.pathFTP = "Q:\\nowhere\\";
    rig.intake->leggiFILES_LOC();
    EXPECT_EQ(rig.log()[rig.log().size() - 3], "    pathFTP: Q:\\nowhere\\");
}

TEST_F(IntakeScan, RowsCarryTheBasinKeyAndThePageKey) {
    rig.writePair(name(1, "PT", "NA"), IntakeRig::fields(28, {{9, "37121"}}), 12);
    rig.writePair(name(2, "PT", "NA"), IntakeRig::fields(28, {{9, "00100"}}), 3);
    rig.writePair(name(3, "PT", "NA"), IntakeRig::fields(28, {{9, "CH-8000"}}), 1);
    rig.start();
    rig.basins->load({{"0001", "B1", "VR", "VERONA", "VR", "CP", "37100", "37142", "EU", "", ""},
                      {"0002", "B2", "RM", "ROMA", "RM", "AM", "100", "199", "EU", "", ""}});
    rig.intake->leggiFILES_LOC();
    ASSERT_EQ(rig.lvwFILE().count(), 3u);
    EXPECT_EQ(rig.lvwFILE().row(0).cell(8), "CP|0001");
    EXPECT_EQ(rig.lvwFILE().row(0).cell(11), "01|0012");
    EXPECT_EQ(rig.lvwFILE().row(1).cell(8), "AM|0002");
    EXPECT_EQ(rig.lvwFILE().row(1).cell(11), "02|0003");
    // Not numeric: looked up as 0, which the empty second range of row 1 holds.
    EXPECT_EQ(rig.lvwFILE().row(2).cell(8), "EU|0001");
    EXPECT_EQ(rig.lvwFILE().row(2).cell(11), "01|0001");
    EXPECT_EQ(rig.logContaining("baciniORDINA").size(), 1u);
}

TEST_F(IntakeScan, NamesListInFolderOrderAndOnlyPdfsCount) {
    // Upper-case extensions and names that sort before digits; other files are ignored.
    rig.writePair("b_doc", IntakeRig::fields(28));
    makePdf(rig.inIntake("A_DOC.PDF"), 2);
    IntakeRig::write(rig.inIntake("A_DOC.txt"), IntakeRig::names(28) + "\r\n" +
                                                    IntakeRig::join(IntakeRig::fields(28)) +
                                                    "\r\n");
    IntakeRig::write(rig.inIntake("c_doc.txt"), "x\r\ny\r\n");
    IntakeRig::write(rig.inIntake("readme.pdf.bak"), "x");
    rig.start();
    rig.intake->leggiFILES_LOC();
    ASSERT_EQ(rig.lvwFILE().count(), 2u);
    EXPECT_EQ(rig.lvwFILE().row(0).cell(1), "A_DOC.txt");
    EXPECT_EQ(rig.lvwFILE().row(0).cell(2), "2");
    EXPECT_EQ(rig.lvwFILE().row(0).toolTip, "0");
    EXPECT_EQ(rig.lvwFILE().row(1).cell(1), "b_doc.txt");
    EXPECT_EQ(rig.lvwFILE().row(1).toolTip, "1");
    // A name shorter than 36 characters is its own CLSID.
    EXPECT_TRUE(fs::exists(rig.inIntake("A_DOC.001")));
    EXPECT_EQ(rig.lvwFILE().row(0).cell(6), "A_DOC");
}

TEST_F(IntakeScan, TheRefreshWrapsTheScanAndRewritesTheChangedMarketPool) {
    rig.writeMarketPool({"98765432109", "12345678901"});
    rig.writePair(name(1, "JA", "JO"), IntakeRig::fields(28));
    rig.start();
    rig.pools->codTrackLOAD_JO();
    rig.host.timer = true;
    rig.host.calls.clear();
    platform::ListTable& combo = rig.svc().window().cmbJOBS;
    ASSERT_TRUE(combo.empty());
    // A scratch file left in the temp folder is deleted by the refresh.
    const std::string scratch = rig.svc().tempPERC() + "left.temp";
    rig.svc().files().createFolder(rig.svc().tempPERC());
    ASSERT_TRUE(rig.svc().files().writeAll(scratch, "x"));
    rig.intake->leggiNEWMAIL();
    const std::vector<std::string> expected = {
        "setTimAUTO(0)",   "primoACCESSO",  "toolbar(0)",      "listeVISIBLE(0)", "wipSIGN(1)",
        "wipWARN", // leggo nuovi arrivi
        "wipWARN", // creo la lista
        "wipWARN", // creo il file 001
        "wipWARN", // elimino i file temporanei
        "wipSIGN(0)",      "listeAUTOSIZE", "listeVISIBLE(1)", "toolbar(1)",      "primoACCESSO",
        "jobPanelToFront", "setTimAUTO(1)"};
    EXPECT_EQ(rig.host.calls, expected);
    EXPECT_FALSE(rig.svc().files().isFile(scratch));
    // Before the job panel comes to the front, the job selector was rebuilt with the counts of
    // the new list: the document counted by its job's entry.
    ASSERT_FALSE(combo.empty());
    EXPECT_EQ(combo.row(0).text(), jobs::kAllDocuments);
    EXPECT_TRUE(std::any_of(combo.rows().begin(), combo.rows().end(),
                            [](const auto& r) { return r.text().rfind("1     ", 0) == 0; }));
    EXPECT_EQ(rig.host.progress[0], "*leggo nuovi arrivi nell'FTP");
    EXPECT_EQ(rig.host.progress.back(), "elimino i file temporanei");
    // The pool changed: rewritten and reloaded (its count logged again), and the flag is
    // cleared by the next refresh.
    EXPECT_EQ(rig.logContaining("JOLB SMT BUSTE"),
              (std::vector<std::string>{"JOLB SMT BUSTE 2", "JOLB SMT BUSTE 1"}));
    rig.host.timer = false;
    rig.intake->leggiNEWMAIL();
    EXPECT_FALSE(rig.pools->marketChanged());
    EXPECT_EQ(rig.logContaining("JOLB SMT BUSTE").size(), 2u);
    EXPECT_EQ(rig.host.calls.back(), "jobPanelToFront");
}

TEST(CodeRules, TheFirstTokenInTestOrderDecides) {
    struct Case {
        const char* path;
        CodeSource source;
        const char* value;
    };
    const Case cases[] = {
        {"X:\\in\\a_PR_AR_b.txt", CodeSource::Status, "dopo la postalizzazione"},
        {"X:\\in\\a_PE_AR_b.txt", CodeSource::Status, "posta estera non tracciabile"},
        {"X:\\in\\a_PS_PC_b.txt", CodeSource::Status, "posta non tracciabile"},
        {"X:\\in\\a_jk_jo_b.txt", CodeSource::Market, ""},
        {"X:\\in\\a_JA_KE_b.txt", CodeSource::None, nullptr}, // JA without JO: no token
        {"X:\\in\\a_Z3_Z5_b.txt", CodeSource::Partner, "Z3"},
        {"X:\\in\\a_ZB_Z7_b.txt", CodeSource::Partner, "Z7"},
        {"X:\\in\\a_SR_XV_b.txt", CodeSource::XalVudo, ""},
        {"X:\\in\\a_QR_QE_b.txt", CodeSource::Utility, ""},
        {"X:\\in\\a_V2_VM_b.txt", CodeSource::Energy, ""},
        {"X:\\in\\a_KD_KE_b.txt", CodeSource::Smart, ""},
        {"X:\\in\\a_RS_NA_b.txt", CodeSource::Insurer, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const CodeRule* r = chooseRule(c.path);
        if (c.source == CodeSource::None) {
            EXPECT_EQ(r, nullptr);
            continue;
        }
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->source, c.source);
        EXPECT_STREQ(r->value, c.value);
    }
    for (const char* bad : {"", kCodeFailed, kLengthError, "ERR [2003] no server"})
        EXPECT_TRUE(isPoolFailure(bad)) << bad;
    for (const char* good : {"987654321091", "00000012345", "000000000000"})
        EXPECT_FALSE(isPoolFailure(good)) << good;
}

TEST(ExtractMeta, LineTwoOrTheErrorText) {
    test::ShellFixture fx;
    auto& files = fx.services->files();
    const std::string dir = fx.dir.text();
    struct Case {
        const char* content; // nullptr: no file
        const char* answer;  // nullptr: the error text
    };
    const Case cases[] = {
        {"names\r\nrecord\r\nmore\r\n", "record"},
        {"names\r\nrecord", "record"},
        {"names\r\n\r\n", ""},
        {"names\nrecord\n", "record"},
        {"names\r\n", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::string path = dir + "m" + std::to_string(++i) + ".txt";
        if (c.content)
            test::TestFolder::write(path, c.content);
        EXPECT_EQ(extractMETA(files, path),
                  c.answer ? std::string(c.answer) : "ERRORE IN |" + path + "|")
            << i;
    }
}

} // namespace

// Two CLSIDs equal but for letter case are one name, as on the shares the system was made for:
// the one whose receipt stands under its own CLSID keeps it (and its code), whichever sorts
// first; the other waits with no code and one line naming both, until the first is gone.
TEST_F(IntakeScan, OfTwoClsidsEqualButForLetterCaseTheOneTakenOverKeepsItsCode) {
    rig.writeMarketPool({"98765432109", "12345678901", "99999999999"});
    const std::string first = lower(name(1, "JA", "JO")), second = name(1, "JA", "JO");
    const auto record = IntakeRig::fields(28);
    rig.writePair(first, record);
    rig.start();
    rig.pools->codTrackLOAD_JO();
    rig.intake->leggiFILES_LOC();
    ASSERT_EQ(IntakeRig::read(rig.inIntake(lower(clsid(1)) + ".001")), receipt("987654321091"));

    rig.writePair(second, record);
    const std::string asWritten = IntakeRig::read(rig.inIntake(second + ".txt"));
    for (int scan = 0; scan < 3; ++scan)
        rig.intake->leggiFILES_LOC();
    ASSERT_EQ(rig.lvwFILE().count(), 1u);
    EXPECT_EQ(rig.lvwFILE().row(0).cell(1), first + ".txt");
    EXPECT_EQ(rig.lvwFILE().row(0).cell(7), "987654321091");
    EXPECT_EQ(IntakeRig::read(rig.inIntake(second + ".txt")), asWritten);
    EXPECT_FALSE(fs::exists(rig.inIntake(clsid(1) + ".001")));
    EXPECT_EQ(rig.svc().window().lvwTKJO.count(), 2u);
    EXPECT_EQ(
        rig.logContaining("CLSID"),
        std::vector<std::string>{
            "ATTENZIONE ******************** leggiFILES_LOC: documento non preso in carico |" +
            second + ".pdf|: il suo CLSID \xE8 quello di |" + first +
            ".pdf| a parte maiuscole e minuscole, il documento resta nella cartella"});

    // The first pair gone (built and moved away): the second is taken over with a code of its
    // own.
    for (const char* ending : {".pdf", ".txt"})
        fs::remove(rig.inIntake(first + ending));
    fs::remove(rig.inIntake(lower(clsid(1)) + ".001"));
    rig.intake->leggiFILES_LOC();
    EXPECT_EQ(IntakeRig::read(rig.inIntake(clsid(1) + ".001")), receipt("123456789012"));
    EXPECT_EQ(IntakeRig::read(rig.inIntake(second + ".txt")),
              extended(record, clsid(1), "123456789012"));
}
