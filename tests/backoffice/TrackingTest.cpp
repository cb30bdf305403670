// Parsing, matching, the 2DCOMM import and the tracking runs on local folders: the report files
// are put into the temp folder as a download leaves them.
#include "support/program.h"
#include "tracking_fixture.h"

#include "platform/net/zip_archive.h"
#include "platform/vb_text.h"

using namespace vorn;
using namespace vorn::testfix;
using backoffice::parsePTLine;
using backoffice::parseRMRecord;

namespace {

// A 72-character two-dimensional code whose characters 50-55 name the item kind.
std::string code72(int n, const std::string& kind) {
    // The lengths make the position rule hold: one digit, "DMC" (3), 40 digits and "01234" (5) are
    // 49 characters, so a six-character kind such as "PI0300" fills 50 to 55, and 17 letters
    // complete the 72. This needs a one-digit n; with n = 10 the kind would start at 51.
    return std::to_string(n) + "DMC" + "0123456789012345678901234567890123456789" + "01234" + kind +
           "ABCDEFGHIJKLMNOPQ";
}

std::string ptLine(const std::string& code, const std::string& date, const std::string& status,
                   const std::string& text, const std::string& detail) {
    // Eight fields split by "|", with code, date, status, text and detail at places 3, 5, 6, 7 and
    // 8. No line end is added, so each caller chooses its own: "\n", "\n\r", further fields or
    // nothing at all.
    return "P|0001|" + code + "|X|" + date + "|" + status + "|" + text + "|" + detail;
}

// The five ids differ in their last hex digit alone, so a receipt or row written under the wrong
// id shows up as a mismatch between neighbours.
const char* kA = "0A1B2C3D-0000-4000-8000-00000000000A";
const char* kB = "0A1B2C3D-0000-4000-8000-00000000000B";
const char* kC = "0A1B2C3D-0000-4000-8000-00000000000C";
const char* kD = "0A1B2C3D-0000-4000-8000-00000000000D";
const char* kE = "0A1B2C3D-0000-4000-8000-00000000000E";

class Tracking : public TrackingFixture {
protected:
    // The registered-mail reports of the golden file, as the operator sends them.
    void putRMReports() {
        // One report with the awkward cases together: accented names, a lower-case 'f' record,
        // blank-padded and non-numeric codes (" 3", "7 ", "x1"), and a record with the short date
        // "2026" cut at 250 characters. A full record follows that one, so the reader has to find
        // its place again after the cut.
        const std::string a = rmHeader() +
                              rmRecord('R', "123456789012", "NICCOLÒ FORLÌ VIA DELL'ABBAZIA 5",
                                       "01", "00", "20260305") +
                              rmRecord('f', "00ZZZZZZZZZZ", "", "01", "01", "20260305") +
                              rmRecord('R', "123456789029", "PERÙ SAS", "02", "08", "20260306") +
                              rmRecord('R', "123456789036", "", " 3", "7 ", "20260307") +
                              rmRecord('R', "123456789043", "", "x1", "09", "20260308") +
                              rmRecord('R', "123456789050", "", "07", "10", "20260309") +
                              rmRecord('R', "123456789067", "", "04", "00", "2026", 250) + "\r\n" +
                              rmRecord('R', "123456789999", "", "01", "00", "20260305");
        writeFile(temp() / "a.txt", a);
        writeFile(temp() / "b.txt", rmHeader());
        // Repeats code 123456789012 of a.txt with another status and an earlier date. It shows
        // which row the matching takes when two files report the same item.
        writeFile(temp() / "b2.txt",
                  rmHeader() + rmRecord('R', "123456789012", "", "04", "00", "20260301"));
        writeFile(temp() / "c.txt", rmHeader() + rmRecord('F', "00", "", "01", "00", "20260305"));
        writeFile(temp() / "d.txt", "");
        writeFile(temp() / "e.txt", "short");
        // A well-formed record under another extension. The parse log expects six file lines, for
        // the .txt files alone, so this file must not be picked up.
        writeFile(temp() / "notes.dat", rmHeader() + rmRecord('R', "1", "", "01", "00", "1"));
    }

    // The timed-mail reports of the golden file: two archives, one with an entry that would
    // leave the temp folder.
    void putPTReports() {
        // Besides good lines, this report holds a kind that is not taken over (PI0999), a line of
        // seven fields (code 5), an empty line, a line with a ninth field ("|extra") and a last
        // line without a line end.
        const std::string report1 =
            "HEADER|...\n" +
            ptLine(code72(1, "PI0300"), "05032026", "10", "Consegnato", "NOTFOUND") + "\n" +
            ptLine(code72(2, "PI0303"), "06032026", "20", "In giacenza",
                   "Presso l'ufficio di Forlì") +
            "|extra\n" + ptLine(code72(3, "PI0999"), "06032026", "10", "Consegnato", "x") + "\n" +
            "P|0001|" + code72(5, "PI0300") + "|X|05032026|10|Consegnato\n" + "\n" +
            ptLine(code72(4, "PI0309"), "07032026", "30", "Non consegnato",
                   "Destinatario assente") +
            "\n" + ptLine(code72(7, "PI0300"), "09032026", "10", "Consegnato", "unterminated");
        // The "\n\r" is in the wrong order on purpose: splitting at "\n" leaves a carriage return
        // in front of the line of code 8.
        const std::string ok2 =
            "HEADER\n" +
            ptLine(code72(6, "PI0300"), "08032026", "10", "Consegnato", "Consegnato al portiere") +
            "\n\r" + ptLine(code72(8, "PI0300"), "08032026", "10", "Consegnato", "") + "\n";
        // The sources lie outside the temp folder, so their lines can reach the parser only by way
        // of the archives built below.
        fs::create_directories(root / "src");
        writeFile(root / "src" / "report1.csv", report1);
        writeFile(root / "src" / "ok2.csv", ok2);
        writeFile(temp() / "stale.csv",
                  "HEADER\n" + ptLine(code72(9, "PI0300"), "01012026", "10", "x", "y") + "\n");
        writeFile(root / "src" / "evil.csv",
                  "HEADER\n" + ptLine(code72(9, "PI0300"), "01012026", "1", "x", "y") + "\n");
        // ASSERT_TRUE returns from the function it stands in, so the lambda has to return void,
        // and a failure ends the building of that one archive while the caller goes on.
        auto zip = [&](const std::string& name,
                       const std::vector<std::pair<std::string, std::string>>& entries) {
            platform::net::ZipArchive z;
            ASSERT_TRUE(z.create(temp() / name));
            for (const auto& [file, entry] : entries)
                ASSERT_TRUE(z.addFile(root / "src" / file, entry));
            ASSERT_TRUE(z.writeAndClose());
        };
        zip("20251216_report.zip", {{"report1.csv", "report1.csv"}});
        zip("20251215_more.zip", {{"ok2.csv", "ok2.csv"}, {"evil.csv", "../evil.csv"}});
        // Starts with "PK" like an archive but has no valid structure. The run has to get past it
        // and still remove it, since the temp folder is expected to be empty afterwards.
        writeFile(temp() / "broken.zip", "PK not really");
    }
};

} // namespace

TEST(TrackingRecords, RegisteredMailRecordsAndCodes) {
    // The codes are read as leading numbers: " 1" and "1 " count as 1 and "1x" as cause 1, while
    // "x1" gives no status text. A status without a text, such as "05", leaves its field empty but
    // keeps the separators. The seven-character date "2026030" comes back with the blank that pads
    // its eight-character field.
    struct Case {
        std::string status, cause, date;
        const char* line;
    } cases[] = {
        {"01", "00", "20260305", "R123456789012;20260305;Consegnato al Destinatario;"},
        {"02", "08", "20260306", "R123456789012;20260306;Inviato in giacenza;Compiuta Giacenza"},
        {" 1", "1 ", "20260305",
         "R123456789012;20260305;Consegnato al Destinatario;Invio Rifiutato"},
        {"x1", "09", "20260305", "R123456789012;20260305;;Indirizzo insufficiente"},
        {"05", "1x", "20260305", "R123456789012;20260305;;Invio Rifiutato"},
        {"04", "07", "2026030",
         "R123456789012;2026030 ;In giacenza;Indirizzo sconosciuto o inesistente"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            parseRMRecord(rmRecord('R', "123456789012", "NICCOLÒ", c.status, c.cause, c.date)),
            c.line)
            << c.status << "|" << c.cause;
    // An 'F' record gives no row, in either case of the letter, and the empty string is how the
    // parser says so. With code "00" and valid status fields, nothing else in it reads as an
    // error.
    EXPECT_EQ(parseRMRecord(rmRecord('F', "00", "", "01", "00", "20260305")), "");
    EXPECT_EQ(parseRMRecord(rmRecord('f', "00", "", "01", "00", "20260305")), "");
    // A short last piece: what it holds of the fields.
    EXPECT_EQ(parseRMRecord(rmRecord('R', "123456789012", "", "03", "00", "20260305", 244)),
              "R123456789012;;Non consegnabile;");
}

TEST(TrackingRecords, TimedMailLines) {
    const std::string c = code72(1, "PI0300");
    // The detail "NOTFOUND" stands for no detail and becomes an empty last field; the semicolon
    // before it stays, so the parsed line keeps its five fields.
    EXPECT_EQ(parsePTLine(ptLine(c, "05032026", "10", "Consegnato", "NOTFOUND")),
              c + ";05032026;10;Consegnato;");
    // Fields after the eighth are dropped, so "|more|x" does not end up in the detail "B".
    EXPECT_EQ(parsePTLine(ptLine(code72(1, "PI0303"), "05032026", "10", "A", "B") + "|more|x"),
              code72(1, "PI0303") + ";05032026;10;A;B");
    // The line is complete and differs from the accepted ones in its kind, PI0301, which is enough
    // to reject it.
    EXPECT_EQ(parsePTLine(ptLine(code72(1, "PI0301"), "05032026", "10", "A", "B")), "");
    // Seven fields are too few even though the missing one is just the detail: the line is
    // rejected and not filled up with an empty field.
    EXPECT_EQ(parsePTLine("P|1|" + c + "|X|05032026|10|Consegnato"), "");
    EXPECT_EQ(parsePTLine(""), "");
}

// A parsed line read back gives the matcher each field under its name; a line short of fields
// reads the missing ones as "".
TEST(TrackingRecords, ParsedLinesGiveTheirOutcomes) {
    using backoffice::RegisteredOutcome;
    using backoffice::TimedOutcome;
    // Flattens the outcome into a list of strings, so that one comparison covers all five fields
    // and a failure prints them together.
    const auto rm = [](const std::string& line) {
        const RegisteredOutcome o = backoffice::registeredOutcome(line);
        return std::vector<std::string>{o.kind, o.code, o.date, o.status, o.cause};
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(rm(parseRMRecord(rmRecord('R', "123456789012", "", "02", "08", "20260306"))),
              (V{"R", "123456789012", "20260306", "Inviato in giacenza", "Compiuta Giacenza"}));
    EXPECT_EQ(rm("R123456789012;20260305"), (V{"R", "123456789012", "20260305", "", ""}));
    // The kind is the first character in both cases, but it is cut from the code for "R" and not
    // for "X": "R123456789012" gives "123456789012", while "X12" stays whole.
    EXPECT_EQ(rm("X12;;;;"), (V{"X", "X12", "", "", ""}));

    const auto pt = [](const std::string& line) {
        const TimedOutcome o = backoffice::timedOutcome(line);
        return std::vector<std::string>{o.code, o.date, o.statusCode, o.description, o.detail};
    };
    const std::string c = code72(2, "PI0303");
    EXPECT_EQ(pt(parsePTLine(ptLine(c, "06032026", "20", "In giacenza", "Presso l'ufficio"))),
              (V{c, "06-03-2026", "20", "In giacenza", "Presso l'ufficio"}));
    // The date is cut by position into day, month and the rest, without a check of its length:
    // "06032026" becomes "06-03-2026" and "0603" becomes "06-03-", with nothing after the last
    // hyphen.
    EXPECT_EQ(pt(c + ";0603"), (V{c, "06-03-", "", "", ""}));
}

TEST(TrackingRecords, ClsidsAndRemoteNames) {
    // The last digit is a lower-case "a": hex digits count in either case.
    EXPECT_TRUE(backoffice::isClsid("0A1B2C3D-0000-4000-8000-00000000000a"));
    // These fail for different reasons: one digit short, path characters, an underscore where a
    // hyphen belongs, and "G", which is no hex digit.
    for (const char* bad :
         {"0A1B2C3D-0000-4000-8000-00000000000", "../../../../etc/passwd-xxxxxxxxxxx",
          "0A1B2C3D_0000-4000-8000-00000000000A", "0A1B2C3D-0000-4000-8000-00000000000G"})
        EXPECT_FALSE(backoffice::isClsid(bad)) << bad;
    // Two dots inside a longer name are accepted; the refused names are the empty one, those that
    // are "." or ".." as a whole, and those holding a slash, a backslash or a colon.
    EXPECT_TRUE(backoffice::isSafeRemoteName("20251216_a..b.zip"));
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:x"})
        EXPECT_FALSE(backoffice::isSafeRemoteName(bad)) << bad;
}

TEST_F(Tracking, ParsesRegisteredMailReportsIntoTheGoldenFile) {
    putRMReports();
    makeTracking().trkParseRACCMARKET();
    EXPECT_EQ(readFile(tracking() / "RaccomandataMarket.PARSED"),
              golden("RaccomandataMarket.PARSED"));
    // No partial file may be left beside the finished one once the run is over.
    EXPECT_FALSE(fs::exists(tracking() / "RaccomandataMarket.PARSED.part"));
    EXPECT_EQ(svc().dialogs().statusText(9), "DONE!");
    const std::vector<std::string> log = trackingLog();
    // One title line and one line for each of the six .txt files. The header-only, empty and
    // "short" files are logged as well, and e.txt coming last shows that the files are taken in
    // name order.
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0], "RACCOMANDATA MARKET: parse downloaded data");
    EXPECT_EQ(log[1], "parse [X:\\qmz_ftp\\tracking\\temp\\a.txt] data");
    EXPECT_EQ(log[6], "parse [X:\\qmz_ftp\\tracking\\temp\\e.txt] data");

    // Without reports: an empty parsed file.
    for (const auto& e : fs::directory_iterator(temp()))
        fs::remove(e.path());
    // The parsed file of the first run still exists here, so a size of 0 proves that it was
    // replaced; without that, the matching would go on using old rows.
    makeTracking().trkParseRACCMARKET();
    ASSERT_TRUE(fs::exists(tracking() / "RaccomandataMarket.PARSED"));
    EXPECT_EQ(fs::file_size(tracking() / "RaccomandataMarket.PARSED"), 0u);
}

TEST_F(Tracking, ParsesTimedMailArchivesIntoTheGoldenFile) {
    putPTReports();
    makeTracking().trkParsePOSTATIME();
    EXPECT_EQ(readFile(tracking() / "PostaTime.PARSED"), golden("PostaTime.PARSED"));
    // The entry "../evil.csv" was refused: nothing beside the temp folder, and it is logged.
    EXPECT_FALSE(fs::exists(tracking() / "evil.csv"));
    bool refused = false;
    // Both texts have to stand in the same log line, so a refusal of some other file does not
    // satisfy the check.
    for (const std::string& l : logLines())
        refused |=
            l.find("REFUSED") != std::string::npos && l.find("../evil.csv") != std::string::npos;
    EXPECT_TRUE(refused);
    // No archive or CSV file is left.
    for (const auto& e : fs::directory_iterator(temp()))
        ADD_FAILURE() << "left in temp: " << e.path().filename();
    const std::vector<std::string> log = trackingLog();
    EXPECT_EQ(log.front(), "POSTA TIME: parse downloaded data");
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "unzip [X:\\qmz_ftp\\tracking\\temp\\20251216_report.zip] in "
                        "[X:\\qmz_ftp\\tracking\\temp]"),
              log.end());
    EXPECT_EQ(svc().dialogs().statusText(9), "DONE!");
}

TEST_F(Tracking, MatchesRegisteredMailToTheReceipts) {
    createDatabase();
    putRMReports();
    auto t = makeTracking();
    t.trkParseRACCMARKET();
    // Registered mail is matched by the second line of the .001 receipt. The five ids cover a code
    // with no .002 yet (A), one with a .002 (B), a row with a short date (C), a placeholder text
    // in place of the code (D) and a receipt of a single line (E).
    writeReceipt(kA, ".001",
                 {"16-12-2025 07:00:00", "123456789012", "PRESO IN CARICO", "", "", "", "", ""});
    writeReceipt(kB, ".001", {"16-12-2025 07:00:00", "123456789029", "PRESO IN CARICO"});
    writeReceipt(kB, ".002", {"16-12-2025", "123456789029", "CONSEGNATO ALLE POSTE"});
    writeReceipt(kC, ".001", {"16-12-2025 07:00:00", "123456789067", "PRESO IN CARICO"});
    writeReceipt(kD, ".001", {"16-12-2025 07:00:00", "dopo la postalizzazione", "PRESO IN CARICO"});
    writeReceipt(kE, ".001", {"16-12-2025 07:00:00"});
    addPostaRows({kA, kB, kC, kD});

    t.trkVerRACCMARKET();
    // The first row of a code wins (a.txt before b2.txt).
    EXPECT_EQ(receipt(kA, ".002"),
              ">> NON PRESENTE <<\r\n123456789012\r\nCONSEGNATO ALLE POSTE\r\n");
    // The report's 20260305 is turned into 05/03/2026. The third line holds the cause and is
    // written even when that is empty, so the file keeps three lines.
    EXPECT_EQ(receipt(kA, ".003"), "05/03/2026\r\nConsegnato al Destinatario\r\n\r\n");
    EXPECT_EQ(receipt(kB, ".002"), "16-12-2025\r\n123456789029\r\nCONSEGNATO ALLE POSTE\r\n");
    EXPECT_EQ(receipt(kB, ".003"), "06/03/2026\r\nInviato in giacenza\r\nCompiuta Giacenza\r\n");
    // The date "2026" cannot be turned into a day, so the receipt gets a marker in its place. The
    // database row checked below keeps the raw "2026".
    EXPECT_EQ(receipt(kC, ".003"), ">> NON VALIDA <<\r\nIn giacenza\r\n\r\n");
    for (const char* c : {kD, kE}) {
        EXPECT_FALSE(fs::exists(ftp() / (std::string(c) + ".002"))) << c;
        EXPECT_FALSE(fs::exists(ftp() / (std::string(c) + ".003"))) << c;
    }
    EXPECT_EQ(outcome(kA), "05/03/2026|Consegnato al Destinatario - \n");
    EXPECT_EQ(outcome(kB), "06/03/2026|Inviato in giacenza - Compiuta Giacenza\n");
    EXPECT_EQ(outcome(kC), "2026|In giacenza - \n");
    // An unmatched row keeps both columns empty; the bar is the separator of the query output.
    EXPECT_EQ(outcome(kD), "|\n");
    // a.txt and b2.txt hold eight 'R' records but seven different codes, since 123456789012 is in
    // both, and the list is expected to show seven rows.
    EXPECT_EQ(svc().window().lvwTRK.count(), 7u);
    EXPECT_EQ(progressValues, (std::vector<int>{0, 0, 1, 2, 3, 4}));

    // A later run leaves the .002 it wrote and rewrites the .003.
    writeReceipt(kA, ".003", {"old"});
    // This .002 no longer holds a code, yet the item is matched again, because the code comes from
    // the .001.
    writeReceipt(kA, ".002", {"kept"});
    t.trkVerRACCMARKET();
    EXPECT_EQ(receipt(kA, ".002"), "kept\r\n");
    EXPECT_EQ(receipt(kA, ".003"), "05/03/2026\r\nConsegnato al Destinatario\r\n\r\n");
}

TEST_F(Tracking, MatchesTimedMailToTheReceipts) {
    createDatabase();
    putPTReports();
    auto t = makeTracking();
    t.trkParsePOSTATIME();
    // Timed mail takes its code from the second line of the .002, not of the .001, where a
    // placeholder text stands. The status code is put before the description, so "10" and
    // "Consegnato" become "(10) Consegnato".
    writeReceipt(kA, ".001", {"16-12-2025 07:00:00", "dopo la postalizzazione", "PRESO IN CARICO"});
    writeReceipt(kA, ".002", {"16-12-2025", code72(1, "PI0300"), "CONSEGNATO ALLE POSTE"});
    writeReceipt(kB, ".001", {"16-12-2025 07:00:00", "dopo la postalizzazione", "PRESO IN CARICO"});
    writeReceipt(kB, ".002",
                 {"16-12-2025", code72(2, "PI0303"), "CONSEGNATO ALLE POSTE", "", "", ""});
    // No .002: never matched, even if its .001 carried a code.
    writeReceipt(kC, ".001", {"16-12-2025 07:00:00", code72(4, "PI0309"), "PRESO IN CARICO"});
    // A code not in the parsed file.
    writeReceipt(kD, ".001", {"16-12-2025 07:00:00", "dopo la postalizzazione", "PRESO IN CARICO"});
    writeReceipt(kD, ".002", {"16-12-2025", code72(3, "PI0999"), "CONSEGNATO ALLE POSTE"});
    addPostaRows({kA, kB, kC, kD});

    t.trkVerPOSTATIME();
    EXPECT_EQ(receipt(kA, ".003"), "05-03-2026\r\n(10) Consegnato\r\n\r\n");
    EXPECT_EQ(receipt(kB, ".003"),
              "06-03-2026\r\n(20) In giacenza\r\nPresso l'ufficio di Forlì\r\n");
    EXPECT_FALSE(fs::exists(ftp() / (std::string(kC) + ".003")));
    EXPECT_FALSE(fs::exists(ftp() / (std::string(kD) + ".003")));
    EXPECT_EQ(outcome(kA), "05-03-2026|(10) Consegnato - \n");
    // The receipt is compared with the report's own bytes, but the database holds UTF-8, so the
    // expected text is converted from CP1252 first. Without the conversion the "ì" would not
    // compare equal.
    EXPECT_EQ(outcome(kB),
              platform::cp1252ToUtf8("06-03-2026|(20) In giacenza - Presso l'ufficio di Forlì\n"));
}

// A file at a receipt's name larger than any receipt is not read: its code matches nothing, and
// the daily log tells it once however many runs meet it.
TEST_F(Tracking, AFileTooLargeForAReceiptIsNotMatchedAndToldOnce) {
    createDatabase();
    putPTReports();
    auto t = makeTracking();
    t.trkParsePOSTATIME();
    writeReceipt(kA, ".001", {"16-12-2025 07:00:00", "dopo la postalizzazione", "PRESO IN CARICO"});
    // The code on the second line is valid and present in the parsed file, so only the size, 70000
    // characters of filler against a limit of 65536 bytes, keeps this receipt from matching.
    writeReceipt(
        kA, ".002",
        {"16-12-2025", code72(1, "PI0300"), "CONSEGNATO ALLE POSTE", std::string(70000, 'x')});
    addPostaRows({kA});
    // Both runs use the same Tracking object, and the count below covers the log lines of the two
    // together.
    t.trkVerPOSTATIME();
    t.trkVerPOSTATIME();
    EXPECT_FALSE(fs::exists(ftp() / (std::string(kA) + ".003")));
    EXPECT_EQ(outcome(kA), "|\n");
    size_t told = 0;
    for (const std::string& l : logLines())
        told += l.find("trkREAD|REFUSED") != std::string::npos &&
                l.find(std::string(kA) + ".002] oltre 65536 byte: non una ricevuta") !=
                    std::string::npos;
    EXPECT_EQ(told, 1u);
}

TEST_F(Tracking, WithoutParsedFileTheMatchingWritesNothing) {
    writeReceipt(kA, ".001", {"16-12-2025 07:00:00", "123456789012", "PRESO IN CARICO"});
    auto t = makeTracking();
    t.trkVerRACCMARKET();
    t.trkVerPOSTATIME();
    // Covers the second case, a parsed file that exists but is empty, which has to act like a
    // missing one. No database is created in this test, so the runs have to manage without one.
    fs::create_directories(tracking());
    writeFile(tracking() / "RaccomandataMarket.PARSED", "");
    t.trkVerRACCMARKET();
    EXPECT_FALSE(fs::exists(ftp() / (std::string(kA) + ".002")));
    EXPECT_FALSE(fs::exists(ftp() / (std::string(kA) + ".003")));
}

TEST_F(Tracking, Imports2DCOMMCodesIntoTheReceipts) {
    const std::string code = code72(1, "PI0300");
    // The placeholder in the second line is replaced by the code, while the date already there
    // stays: the result keeps 14-12-2025 and not the 10-03-2026 of the import line.
    writeReceipt(kA, ".002", {"14-12-2025", "dopo la postalizzazione", "CONSEGNATO ALLE POSTE"});
    // This item already has its outcome in a .003, so the import must not create a .002 for it.
    writeReceipt(kC, ".003", {"05-03-2026", "(10) Consegnato", ""});
    // The lines are id;date;code. B has no .002, so one is created with 20260311 written as
    // 11-03-2026. The empty line, the id "../../x" and the line of D without a code yield no
    // receipt, and none of them stops the file from being finished.
    writeFile(lavorati() / "a.txt", std::string(kA) + ";20260310;" + code + "\r\n" + kB +
                                        ";20260311;" + code72(2, "PI0300") + "\r\n\r\n" + kC +
                                        ";20260310;" + code + "\r\n" + "../../x;20260310;" + code +
                                        "\r\n" + kD + ";20260310\r\n");
    writeFile(lavorati() / "b.txt", std::string(kE) + ";20260312;" + code72(5, "PI0300") + "\r\n");
    writeFile(lavorati() / "old.txt.OLD", std::string(kD) + ";20260312;" + code + "\r\n");

    makeTracking().trkLoad2DCOMM();
    // The receipt is filled up to six lines, so three empty ones follow the three with text.
    EXPECT_EQ(receipt(kA, ".002"),
              "14-12-2025\r\n" + code + "\r\nCONSEGNATO ALLE POSTE\r\n\r\n\r\n\r\n");
    EXPECT_EQ(receipt(kB, ".002"),
              "11-03-2026\r\n" + code72(2, "PI0300") + "\r\nCONSEGNATO ALLE POSTE\r\n\r\n\r\n\r\n");
    EXPECT_EQ(receipt(kE, ".002"),
              "12-03-2026\r\n" + code72(5, "PI0300") + "\r\nCONSEGNATO ALLE POSTE\r\n\r\n\r\n\r\n");
    EXPECT_FALSE(fs::exists(ftp() / (std::string(kC) + ".002")));
    EXPECT_FALSE(fs::exists(ftp() / (std::string(kD) + ".002")));
    EXPECT_FALSE(fs::exists(root / "x" / "x.002"));
    EXPECT_TRUE(fs::exists(lavorati() / "a.txt.OLD"));
    EXPECT_TRUE(fs::exists(lavorati() / "b.txt.OLD"));
    EXPECT_FALSE(fs::exists(lavorati() / "a.txt"));
    bool logged = false;
    for (const std::string& l : logLines())
        logged |= l.find("CLSID non valido [../../x]") != std::string::npos;
    EXPECT_TRUE(logged);

    // A second import finds only ".OLD" files.
    fs::remove(ftp() / (std::string(kB) + ".002"));
    makeTracking().trkLoad2DCOMM();
    EXPECT_FALSE(fs::exists(ftp() / (std::string(kB) + ".002")));
}

TEST_F(Tracking, BacksUpTheParsedFiles) {
    fs::create_directories(tracking());
    writeFile(tracking() / "PostaTime.PARSED", "pt\r\n");
    writeFile(tracking() / "RaccomandataMarket.PARSED", "rm\r\n");
    clock().set(platform::DateTime::ymd(2026, 12, 14, 23, 0, 7));
    makeTracking().trackBAKSFTP();
    // The backup names carry the time to the second, so moving the clock on by one keeps the
    // second set from meeting the first: 230007 becomes 230008.
    clock().set(platform::DateTime::ymd(2026, 12, 14, 23, 0, 8));
    fs::remove(tracking() / "PostaTime.PARSED");
    makeTracking().trackBAKSFTP();
    for (const fs::path& dir :
         {root / "prog" / "_PT_SFTP_FullBackup", root / "d" / "_PT_SFTP_FullBackup"}) {
        EXPECT_EQ(readFile(dir / "PT_20261214_230007.PARSED"), "pt\r\n") << dir;
        EXPECT_EQ(readFile(dir / "RM_20261214_230007.PARSED"), "rm\r\n") << dir;
        EXPECT_EQ(readFile(dir / "RM_20261214_230008.PARSED"), "rm\r\n") << dir;
        EXPECT_FALSE(fs::exists(dir / "PT_20261214_230008.PARSED")) << dir;
    }
}

TEST_F(Tracking, CancelledRunsDoNothing) {
    // The answers are used up in order, one for each menu run below, so the two lists have to stay
    // in step. They are set first because the scripted dialogs receive them when the services are
    // created. The last box is answered with "No", not "Cancel".
    answers = {"Cancel", "Cancel", "Cancel", "Cancel", "No"};
    putRMReports();
    auto t = makeTracking();
    t.trackAGGIORNAESITI();
    t.track2DCOMMUPDATE();
    t.trackRACCMARKET();
    t.trackPOSTATIME();
    t.trackFULLUPDATE();
    EXPECT_TRUE(logLines().empty());
    EXPECT_TRUE(setAutoCalls.empty());
    // fs::is_empty throws for a missing folder, so the log folder has to exist even though no run
    // wrote to it.
    EXPECT_TRUE(fs::is_empty(tracking() / "log"));
    EXPECT_FALSE(fs::exists(tracking() / "RaccomandataMarket.PARSED"));
    EXPECT_EQ(
        boxes(),
        (std::vector<std::string>{
            "TRACCIATURA|Vuoi aggiornare gli esiti?|Cancel",
            "TRACCIATURA|Vuoi aggiornare i 2DCOMM?|Cancel",
            "TRACCIATURA|Vuoi scaricare e verificare i dati\r\ndelle RACCOMANDATE MARKET?|Cancel",
            "TRACCIATURA|Vuoi scaricare e verificare\r\ni dati di POSTA TIME?|Cancel",
            "TRACCIATURA SFTP PT|Vuoi eseguire tutti i controlli?\r\nSarà necessario qualche "
            "minuto...|No",
        }));
}

TEST_F(Tracking, AMenuRunPausesAutomaticModeAndLogsItsSteps) {
    answers = {"OK"};
    timAUTO = true;
    createDatabase();
    putRMReports();
    auto t = makeTracking();
    // The menu run checks the receipts against an existing parsed file, so that file is made
    // first; clearing the log then leaves only the lines of the menu run.
    t.trkParseRACCMARKET();
    writeReceipt(kA, ".001", {"16-12-2025 07:00:00", "123456789012", "PRESO IN CARICO"});
    clearLog();
    t.trackAGGIORNAESITI();
    // The lines of the database updates are left out, so that the comparison covers the step lines
    // and their order alone. The timed-mail step logs its start and end although it has no parsed
    // file here.
    std::vector<std::string> lines;
    for (const std::string& l : logLines())
        if (l.rfind("dbTrackUPDATE", 0) != 0)
            lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "trackAGGIORNAESITI  timAUTO: True",
                         "      verRACCMARKET START",
                         "                    END **************",
                         "       verPOSTATIME START",
                         "                    END **************",
                     }));
    // Automatic mode was on before, so it has to be switched off for the run and on again after
    // it, in this order.
    EXPECT_EQ(setAutoCalls,
              (std::vector<std::string>{"off|shown|** NON ATTIVO IN QUESTO CONTESTO **",
                                        "on|shown|** NON ATTIVO IN QUESTO CONTESTO **"}));
    EXPECT_EQ(svc().dialogs().statusText(1), "FINE VERIFICHE TRACCIATURA");
    EXPECT_EQ(receipt(kA, ".003"), "05/03/2026\r\nConsegnato al Destinatario\r\n\r\n");
}

TEST_F(Tracking, BrowseOpensTheTrackingFolder) {
    fs::create_directories(tracking());
    auto c = trackingConfig();
    const fs::path mark = root / "opened.txt";
    // The script stands in for the file manager and writes its first argument to a file, without a
    // line end, so the content can be used as a path as it is.
    writeFile(root / "opener.sh", "printf '%s' \"$1\" > '" + mark.string() + "'\n");
    c.cmdAPRI = "sh " + (root / "opener.sh").string() + " {file}";
    backoffice::Tracking t = makeTracking(c);
    t.trackBROWSEPARSED();
    // The opener runs as a process of its own, so the test waits for its output and does not
    // expect it right after the call.
    vorn::test::waitFor([&] { return !readFile(mark).empty(); }, std::chrono::seconds(60));
    ASSERT_FALSE(readFile(mark).empty());
    // Compares the folders on disk and not their spelling, so another way of writing the same path
    // passes too.
    EXPECT_TRUE(fs::equivalent(readFile(mark), tracking()));
}

namespace {

// Gives the first entry of the archive another CRC, in its local header and in the central
// directory alike, so the archive stays consistent and only its content no longer checks.
void wrongCrc(const fs::path& zip) {
    std::string bytes = readFile(zip);
    // In the ZIP format the CRC starts 14 bytes into a local header and 16 bytes into a central
    // directory entry. The explicit length 4 takes the whole signature, and find stops at the
    // first match, so one entry is changed.
    for (const auto& [signature, offset] :
         {std::pair<std::string, size_t>{std::string("PK\x03\x04", 4), 14},
          std::pair<std::string, size_t>{std::string("PK\x01\x02", 4), 16}}) {
        const size_t at = bytes.find(signature);
        ASSERT_NE(at, std::string::npos);
        // XOR with a value other than zero is sure to change the byte, and the same change in both
        // places keeps the two CRC fields equal to each other.
        bytes[at + offset] = static_cast<char>(bytes[at + offset] ^ 0x5A);
    }
    writeFile(zip, bytes);
}

} // namespace

TEST_F(Tracking, AnArchiveWithABadCrcFeedsNothingIntoTheOutcomes) {
    createDatabase();
    putPTReports();
    // Has to come before the parse, which unpacks the archives and removes them from the temp
    // folder.
    wrongCrc(temp() / "20251216_report.zip");
    auto t = makeTracking();
    t.trkParsePOSTATIME();
    writeReceipt(kA, ".001", {"16-12-2025 07:00:00", "dopo la postalizzazione", "PRESO IN CARICO"});
    writeReceipt(kA, ".002", {"16-12-2025", code72(1, "PI0300"), "CONSEGNATO ALLE POSTE"});
    addPostaRows({kA});
    // Taken before the matching, so the later comparison shows that the run left the row as it
    // was, whatever it held.
    const std::string before = outcome(kA);

    t.trkVerPOSTATIME();
    // The archive's CSV was never kept, so its line is in no parsed file, no receipt, no row.
    EXPECT_FALSE(fs::exists(ftp() / (std::string(kA) + ".003")));
    EXPECT_EQ(outcome(kA), before);
    const std::string parsed = readFile(tracking() / "PostaTime.PARSED");
    EXPECT_EQ(parsed.find(code72(1, "PI0300")), std::string::npos) << parsed;
    // The other archive still counts.
    EXPECT_NE(parsed.find(code72(6, "PI0300")), std::string::npos) << parsed;
    bool logged = false;
    for (const std::string& l : logLines())
        logged |= l.find("unzippaFILE|ERRORE: |entry report1.csv: CRC error|") != std::string::npos;
    EXPECT_TRUE(logged);
    // The failure is told twice: the daily log names the entry and the CRC error, the tracking log
    // only the archive with "FAILED".
    const std::vector<std::string> log = trackingLog();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "unzip [X:\\qmz_ftp\\tracking\\temp\\20251216_report.zip] FAILED"),
              log.end());
}
