// The acceptance file and the two CSV files of a job, byte for byte against files written by
// hand from their layouts.
#include "jobs/job_files.h"
#include "platform/file_layer.h"
#include "platform/path_layer.h"
#include "shell/shell_fixture.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace vorn;
using namespace vorn::jobs;
using vorn::platform::DateTime;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

// The expected files are read from the source tree through VORN_SOURCE_DIR, so the result does not
// depend on the folder the tests are started from.
std::string golden(const std::string& name) {
    return TestFolder::read(fs::path(VORN_SOURCE_DIR) / "tests" / "jobs" / "golden" / name);
}

// The number is padded with zeros to the twelve digits of the last group: clsid(3) ends in
// 000000000003. An int has at most eleven characters with its sign, so 12 - digits.size() cannot
// wrap below zero.
std::string clsid(int n) {
    std::string digits = std::to_string(n);
    return "B0000000-0000-0000-0000-" + std::string(12 - digits.size(), '0') + digits;
}
// The name begins with the CLSID of the same number, so a record and the CSV row built for it name
// the same PDF as long as both are given the same n.
std::string pdfName(int n) { return clsid(n) + "_20250306101500_SM_OX_lettera.pdf"; }

// Nine sender fields, copied into the record by position. The empty strings hold the places of the
// care-of and second address line; dropping one would move the fields after it and change the
// record's size.
const std::vector<std::string> kSender1 = {"OXEL SRL", "UFFICIO POSTA", "",   "VIA ROMA 1", "",
                                           "00184",    "ROMA",          "RM", "IT"};
const std::vector<std::string> kSender3 = {"OXEL SRL",
                                           "REPARTO SPEDIZIONI",
                                           "C/O MAGAZZINO",
                                           "VIA DEL LAVORO 10",
                                           "ZONA IND.",
                                           "40127",
                                           "BOLOGNA",
                                           "BO",
                                           "IT"};

// A taken-over record: fields 0 to 27 from the sender, 28 the CLSID, 29 the code.
std::vector<std::string> record(int n, const std::string& send, const std::string& title,
                                const std::string& name, const std::string& careOf,
                                const std::string& addr1, const std::string& addr2,
                                const std::string& cap, const std::string& town,
                                const std::string& prov, const std::string& company,
                                const std::vector<std::string>& sender, const std::string& colour,
                                const std::string& duplex, const std::string& cover,
                                const std::string& code) {
    // The order here is the record layout itself: 16 fields, then the 9 of the sender, then 5
    // more, which makes 30. That puts the CLSID at 28 and the code at 29, and a field added in the
    // middle would move both.
    std::vector<std::string> r = {send,   "",         " RIF-00" + std::to_string(n) + " ",
                                  "",     title,      name,
                                  careOf, addr1,      addr2,
                                  cap,    town,       prov,
                                  "IT",   pdfName(n), "SM",
                                  company};
    r.insert(r.end(), sender.begin(), sender.end());
    r.insert(r.end(), {colour, duplex, cover, clsid(n), code});
    // EXPECT and not ASSERT, because the ASSERT macros of GoogleTest return without a value and so
    // do not compile in a function that returns a vector.
    EXPECT_EQ(r.size(), meta::kFields);
    return r;
}

// The page count travels beside the record because csvFields takes it as a separate value of the
// CsvDocument.
struct Doc {
    std::vector<std::string> rec;
    int pages;
};

// The three documents differ on purpose in what they fill in: an address of 45 characters, over
// the folding width of 36, then a long care-of line with an accented town, then empty print
// options and an empty code. Their numbers must run 1, 2, 3 in order, since the test rebuilds the
// PDF names from the loop index.
std::vector<Doc> batch008() {
    return {
        {record(1, "06/03/2025", "Spett.le", "MARIO ROSSI", "",
                "VIA GIUSEPPE GARIBALDI 123  SCALA B INTERNO 4", "", "20121", "MILANO", "MI",
                "OX0001", kSender1, "1", "0", "1", "00000000123"),
         4},
        {record(2, "06/03/2025", "Gentile Sig.ra", "ANNA VERDI",
                "PRESSO STUDIO LEGALE BIANCHI E ASSOCIATI SRL", "PIAZZA DUOMO 1", "SCALA C",
                "47121", "FORLÌ", "FC", "OX0001", kSender1, "0", "1", "0", "00000000124"),
         6},
        // No code source gave a code; a "|" in the name.
        {record(3, "07/03/2025", "", "LUCA|BIANCHI", "", "VIA EMILIA 5", "", "47521", "CESENA",
                "FC", "OXEL", kSender3, "", "", "", ""),
         1},
    };
}

// Number 4 carries on from batch 008, so its CLSID and PDF name stay distinct in the general CSV,
// which receives the rows of both batches.
Doc doc009() {
    return {record(4, "07/03/2025", "Egr. Dott.", "GIOVANNI NERI", "c/o Hotel Miramare",
                   "LUNGOMARE DANTE ALIGHIERI 1234 INT 5 PIANO 3", "", "47921", "RIMINI", "RN",
                   "OX0001", kSender1, "1", "1", "0", "00000000125"),
            20};
}

} // namespace

// One job with two batches goes through the three writers. Each batch has its own GU file and
// batch CSV, while the general CSV collects the rows of both, so the order of the addRow calls is
// the order of the rows in the expected file.
TEST(JobFiles, SmallJobMatchesTheGoldenFiles) {
    test::ShellFixture fx;
    platform::FileLayer& files = fx.services->files();
    const DateTime jobDate = DateTime::ymd(2025, 3, 7);
    // The root ends in a backslash because the paths below are made by plain joining of strings.
    const std::string root = fx.dir.text() + "W\\qmz_ftp\\VornSeRVer\\";
    const std::string jobName = "20250307_0702_00000000_OXEL";
    const std::string jobFolder = root + "SM\\" + jobName + "\\";
    ASSERT_TRUE(files.createFolder(jobFolder + "008"));
    ASSERT_TRUE(files.createFolder(jobFolder + "009"));

    const std::string firm = records::acceptanceFirm("OXEL");
    records::GeneralCsv general(files, records::generalCsvPath(root, false));
    // The flag tells whether open started the file with its column names: true here for a new
    // file, false further down when the same file is opened again.
    bool header = false;
    ASSERT_TRUE(general.open(&header));
    EXPECT_TRUE(header);

    // Batch 008: GU file first line with its count, then the documents.
    const std::vector<Doc> docs = batch008();
    const std::string gu8Path = jobFolder + records::guFileName(jobDate, firm, "", "S9991");
    // The constructor gets no file layer, so the documents are gathered in the object and reach
    // the disk at write.
    records::GuFile gu8("S9991", firm, "", jobDate);
    records::BatchCsv csv8(files, records::batchCsvPath(jobFolder + "008\\", jobName, "SM"), true);
    for (size_t i = 0; i < docs.size(); ++i) {
        gu8.addDocument(docs[i].rec, "R");
        const records::MetadataRecord rec(docs[i].rec);
        // CsvDocument holds a pointer to the record, so rec must live until csvFields has built
        // the row. The position counts from 1, hence i + 1, and pdfName(i + 1) gives the name
        // already stored in docs[i].
        records::CsvDocument d{&rec, docs[i].pages, i + 1, pdfName(static_cast<int>(i + 1)),
                               records::batchFolderRelative("SM", jobName, "008")};
        // The row is built once and given to both CSV files, so the two cannot differ in a
        // document's values.
        const records::CsvRow row = csvFields(d);
        ASSERT_TRUE(csv8.addRow(row));
        ASSERT_TRUE(general.addRow(row));
    }
    // The write has to follow the loop, because the first line of the file carries the number of
    // documents, 3 for this batch.
    ASSERT_TRUE(gu8.write(files, gu8Path));
    // Batch 009: one document.
    const Doc d9 = doc009();
    records::GuFile gu9("S9992", firm, "", jobDate);
    gu9.addDocument(d9.rec, "R");
    ASSERT_TRUE(gu9.write(files, jobFolder + records::guFileName(jobDate, firm, "", "S9992")));
    // A new batch starts again at position 1 and gets its own column names, while the general CSV
    // goes on with its fourth row and no second header.
    records::BatchCsv csv9(files, records::batchCsvPath(jobFolder + "009\\", jobName, "SM"), true);
    const records::MetadataRecord rec9(d9.rec);
    const records::CsvRow row9 = records::csvFields(
        {&rec9, d9.pages, 1, pdfName(4), records::batchFolderRelative("SM", jobName, "009")});
    ASSERT_TRUE(csv9.addRow(row9));
    ASSERT_TRUE(general.addRow(row9));

    const fs::path w = fx.dir / "W" / "qmz_ftp" / "VornSeRVer";
    const fs::path job = w / "SM" / jobName;
    // The CSV writers are still in scope during these reads, so the comparisons also require that
    // a row is in the file once addRow has returned.
    EXPECT_EQ(TestFolder::read(job / "VR_20250307_OXEL_S9991.GU"),
              golden("JobFiles_VR_20250307_OXEL_S9991.GU"));
    EXPECT_EQ(TestFolder::read(job / "008" / (jobName + "_SM_VornSeRVer.CSV")),
              golden("JobFiles_batch008.CSV"));
    EXPECT_EQ(TestFolder::read(w / "VornServerZIRA_DaStampare_CsvGenerale.csv"),
              golden("JobFiles_general.csv"));
    // The 44-character address stands whole here: the GU line does not fold it as accAPO would.
    // The care-of text of the record does not appear in the line either.
    EXPECT_EQ(TestFolder::read(job / "VR_20250307_OXEL_S9992.GU"),
              "R|S9992|OXEL|1|07/03/2025\r\n"
              "00000000125|R|RIMINI|GIOVANNI NERI|||||||47921|"
              "LUNGOMARE DANTE ALIGHIERI 1234 INT 5 PIANO 3|||\r\n");
    const std::string b9 = TestFolder::read(job / "009" / (jobName + "_SM_VornSeRVer.CSV"));
    EXPECT_EQ(b9, records::batchCsvHeader() + "\r\n" + records::csvLine(row9) + "\r\n");

    // A later job appends rows only.
    records::GeneralCsv again(files, records::generalCsvPath(root, false));
    // This second writer opens the file while the first is still in scope, so a GeneralCsv must
    // not keep the file locked between calls.
    ASSERT_TRUE(again.open(&header));
    EXPECT_FALSE(header);
    ASSERT_TRUE(again.addRow(row9));
    EXPECT_EQ(TestFolder::read(w / "VornServerZIRA_DaStampare_CsvGenerale.csv"),
              golden("JobFiles_general.csv") + records::csvLine(row9) + "\r\n");
    // The batch CSV gets its column names again at the first row of a new batch (the file is
    // appended to), and none without the new-file flag.
    records::BatchCsv more(files, records::batchCsvPath(jobFolder + "009\\", jobName, "SM"), true);
    ASSERT_TRUE(more.addRow(row9));
    records::BatchCsv plain(files, records::batchCsvPath(jobFolder + "009\\", jobName, "SM"),
                            false);
    ASSERT_TRUE(plain.addRow(row9));
    // Three writers have used this file: the first left b9, the second added the column names and
    // the row again, which equals b9, and the third added a bare row.
    EXPECT_EQ(TestFolder::read(job / "009" / (jobName + "_SM_VornSeRVer.CSV")),
              b9 + b9 + records::csvLine(row9) + "\r\n");
    // The GU file of a batch is written anew, whole.
    ASSERT_TRUE(records::GuFile("S9991", firm, "", jobDate).write(files, gu8Path));
    // With no documents the count is 0 and the first line stands alone. The three document lines
    // of the earlier write must be gone, which appending would not achieve.
    EXPECT_EQ(TestFolder::read(job / "VR_20250307_OXEL_S9991.GU"), "R|S9991|OXEL|0|07/03/2025\r\n");
}

TEST(JobFiles, ColumnNamesAndRowFields) {
    // The sizes are asserted first, so the fixed indexes used below stay inside both lists.
    ASSERT_EQ(records::generalCsvColumns().size(), 51u);
    ASSERT_EQ(records::batchCsvColumns().size(), 61u);
    // Both files share columns 0 to 40 and part at 41, where the batch CSV goes on with the
    // sender's names and the general one with a spare column.
    for (size_t i = 0; i <= 40; ++i)
        EXPECT_STREQ(records::generalCsvColumns()[i], records::batchCsvColumns()[i]) << i;
    EXPECT_STREQ(records::generalCsvColumns()[41], "VORN_USIFUTURI41");
    EXPECT_STREQ(records::batchCsvColumns()[41], "mitt_TITOLO");
    EXPECT_STREQ(records::batchCsvColumns()[43], "mitt_C/O");
    EXPECT_STREQ(records::batchCsvColumns()[50], "VORN_USIFUTURI50");
    EXPECT_STREQ(records::batchCsvColumns()[60], "VORN_USIFUTURI60");
    EXPECT_EQ(records::generalCsvHeader().substr(0, 38), "COGNOMENOME;INDIRIZZO;CAP;LOCALITA;PRO");
    const std::string general = records::generalCsvHeader(), batch = records::batchCsvHeader();
    // One separator less than there are names: 50 for 51 columns, and 60 for 61 in the batch
    // header, so no header ends in a semicolon.
    EXPECT_EQ(std::count(general.begin(), general.end(), ';'), 50);
    EXPECT_EQ(std::count(batch.begin(), batch.end(), ';'), 60);

    // A ";" inside a field is written as it is and shifts the later fields.
    records::MetadataRecord rec(batch008()[0].rec);
    rec.set(meta::kTown, "MILANO;CENTRO");
    const std::string line =
        records::csvLine(records::csvFields({&rec, 4, 12, "x.pdf", "SM\\J\\008\\"}));
    // The 50 separators of the row plus the one inside the town. Code that splits a line at
    // semicolons would therefore find one field too many.
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 51);
    // Postal code, town and province share one field, joined by blanks. The 4 is the page count,
    // and position 12 becomes the six-digit prefix 000012_ of the PDF name.
    EXPECT_NE(line.find(";20121 MILANO;CENTRO MI;;4;000012_x.pdf;"), std::string::npos);
    // The client code is the first two characters of the company code.
    rec.set(meta::kCompany, "K");
    // A company code shorter than two characters is taken whole instead of failing. The client
    // code is at index 20 of the row.
    EXPECT_EQ(records::csvFields({&rec, 0, 1, "", ""})[20], "K");
}

TEST(JobFiles, AcceptanceFileNamesAndLines) {
    const DateTime d = DateTime::ymd(2025, 1, 5);
    EXPECT_EQ(records::guFileName(d, "OXEL", "", "S9991"), "VR_20250105_OXEL_S9991.GU");
    // The firm is shortened to QEMAR before the name is built, and the suffix S3 follows it
    // directly with no separator. The first line of the GU file joins the two in the same way.
    EXPECT_EQ(
        records::guFileName(d, records::acceptanceFirm("QEMAR GAS & LUCE S.P.A."), "S3", "S0042"),
        "VR_20250105_QEMARS3_S0042.GU");
    EXPECT_EQ(records::guFileName(d, "NORVESTA", "S3", "S****"), "VR_20250105_NORVESTAS3_S****.GU");
    EXPECT_EQ(records::guFirstLine("S0042", "QEMAR", "S3", 3, d), "R|S0042|QEMARS3|3|05/01/2025");
    EXPECT_EQ(records::acceptanceFirm("QEMAR Gas & Luce S.p.A."), "QEMAR");
    // The short form needs the full company name: upper and mixed case both give QEMAR above, but
    // without the S.p.A. ending the text comes back unchanged.
    EXPECT_EQ(records::acceptanceFirm("QEMAR Gas & Luce"), "QEMAR Gas & Luce");
    // Every "|" of a metadata field becomes a blank; the fifteen fields stay fifteen.
    std::vector<std::string> rec(30);
    rec[meta::kTrack] = "1|2";
    rec[meta::kTown] = "A|B|C";
    rec[meta::kName] = "|";
    rec[meta::kCap] = "2|";
    rec[meta::kAddress1] = "VIA | X";
    const std::string line = records::guDocumentLine(rec, "RK");
    // A bar turns into one blank and nothing is trimmed: "|" gives a field of one blank, "2|"
    // keeps its trailing blank, and "VIA | X" ends up with three blanks in a row. Fourteen bars
    // separate the fifteen fields.
    EXPECT_EQ(line, "1 2|RK|A B C| |||||||2 |VIA   X|||");
    EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 14);
    // A short record gives empty fields, never a crash.
    EXPECT_EQ(records::guDocumentLine({"x"}, "R"), "|R|||||||||||||");
}

// The cases fix when a GU file is removed. One holding its first line alone goes; one with a
// document stays for OXEL but goes for NORV and VELM. An empty file is kept, and a file that does
// not exist gives false.
TEST(JobFiles, GuCleanUp) {
    test::ShellFixture fx;
    platform::FileLayer& files = fx.services->files();
    const std::string dir = fx.dir.text();
    struct C {
        const char* content;
        const char* company;
        bool deleted;
    };
    const C cases[] = {
        {"R|S9991|OXEL|0|07/03/2025\r\n", "OXEL", true}, // first line alone
        {"R|S9991|OXEL|1|07/03/2025\r\nx|R||||||||||||||\r\n", "OXEL", false},
        {"R|S0001|NORVESTAS3|1|07/03/2025\r\nx|RK||||||||||||||\r\n", "NORV", true},
        {"R|S0001|VELDRA|1|07/03/2025\r\nx|R||||||||||||||\r\n", "VELM", true},
        {"", "OXEL", false},
    };
    int n = 0;
    for (const C& c : cases) {
        // A file of its own for each case, since the kept ones stay in the folder and would
        // otherwise mix with the next.
        const std::string path = dir + "gu" + std::to_string(n++) + ".GU";
        ASSERT_TRUE(files.writeAll(path, c.content));
        EXPECT_EQ(records::guCleanUp(files, path, c.company), c.deleted) << c.content;
        // The returned flag has to agree with the disk: true means that the file is really gone.
        EXPECT_EQ(files.isFile(path), !c.deleted);
    }
    EXPECT_FALSE(records::guCleanUp(files, dir + "missing.GU", "NORV"));
}

// Text over 36 characters is broken at a blank, which the "§" replaces. In the first case the
// words up to LEGALE take 32 characters and BIANCHI would make 40, so the break falls between
// them. Exactly 36 characters still fit on one line.
TEST(JobFiles, AddressFolding) {
    struct C {
        const char* in;
        const char* out;
    };
    const std::string word90(90, 'X');
    const C cases[] = {
        {"MARIO ROSSI PRESSO STUDIO LEGALE BIANCHI E ASSOCIATI SRL",
         "MARIO ROSSI PRESSO STUDIO LEGALE§BIANCHI E ASSOCIATI SRL"},
        {"VIA GIUSEPPE GARIBALDI 123  SCALA B INTERNO 4",
         "VIA GIUSEPPE GARIBALDI 123  SCALA B§INTERNO 4"},
        // Words of 8: four fit (35), the fifth would make 44; the rest keeps its blanks.
        {"AAAAAAAA BBBBBBBB CCCCCCCC DDDDDDDD EEEEEEEE  FFFF",
         "AAAAAAAA BBBBBBBB CCCCCCCC DDDDDDDD§EEEEEEEE  FFFF"},
        {"123456789012345678901234567890123456", "123456789012345678901234567890123456"},
        // A first word longer than 36 stays whole before the break.
        {"1234567890123456789012345678901234567890 FINE",
         "1234567890123456789012345678901234567890§FINE"},
        {"", ""},
    };
    for (const C& c : cases)
        EXPECT_EQ(records::accAPO(c.in), c.out) << c.in;
    EXPECT_EQ(records::accAPO(word90), std::string(80, 'X'));
    // Here lies the difference between the two functions: twoLineBlock closes a text that has no
    // break with a "§", where accAPO leaves it without one.
    EXPECT_EQ(records::twoLineBlock(word90), std::string(80, 'X') + "§");
    // The rest after the break is cut with the text at 80 characters.
    const std::string long1 = std::string(30, 'A') + " " + std::string(60, 'B');
    // The input has 91 characters. Cutting at 80 leaves 30 A, the blank and 49 B, and the "§" then
    // takes the place of the blank, so the result is still 80 long.
    EXPECT_EQ(records::accAPO(long1), std::string(30, 'A') + "§" + std::string(49, 'B'));
    EXPECT_EQ(records::twoLineBlock("MARIO ROSSI "), "MARIO ROSSI §");
    // A text that was broken already has its "§" and gets no second one at the end.
    EXPECT_EQ(records::twoLineBlock("MARIO ROSSI PRESSO STUDIO LEGALE BIANCHI E ASSOCIATI SRL"),
              "MARIO ROSSI PRESSO STUDIO LEGALE§BIANCHI E ASSOCIATI SRL");
    // The mark must be the single byte A7. If the compiler took the literals as UTF-8 it would
    // become two bytes, and the lengths and file contents compared in these tests would change.
    EXPECT_EQ(std::string("§"), "\xA7");
}

TEST(JobFiles, PathsOfTheFiles) {
    // The second argument changes the extension alone, csv or xls. The folder is used as given,
    // with its trailing backslash.
    EXPECT_EQ(records::generalCsvPath("W:\\qmz_ftp\\VornSeRVer\\", false),
              "W:\\qmz_ftp\\VornSeRVer\\VornServerZIRA_DaStampare_CsvGenerale.csv");
    EXPECT_EQ(records::generalCsvPath("W:\\x\\", true),
              "W:\\x\\VornServerZIRA_DaStampare_CsvGenerale.xls");
    EXPECT_EQ(records::batchCsvPath("W:\\x\\SM\\J\\008\\", "J", "SM"),
              "W:\\x\\SM\\J\\008\\J_SM_VornSeRVer.CSV");
    // The relative folder keeps a closing backslash, so a file name can be added to it directly.
    EXPECT_EQ(records::batchFolderRelative("PE", "20251216_0702_00000000_OXEL", "009"),
              "PE\\20251216_0702_00000000_OXEL\\009\\");
}

// The backup folder's names kept by the job: a name goes to the letter case it already has there
// (the lesser of two), else as written; a name the job adds is found afterwards in any case, as
// the file system's own lookup finds it.
TEST(JobFiles, FolderNamesFindTheLetterCaseTheFolderHas) {
    TestFolder dir;
    platform::PathLayer paths{dir.path()};
    platform::FileLayer files{paths};
    // Where letter case counts, Doc.TXT and doc.txt are two files and the lesser name wins, since
    // "D" sorts before "d". Where it does not, the second write goes to the first file, which
    // keeps the name Doc.TXT. The expected answer is the same both ways. The folder sub shows that
    // folders are listed too.
    for (const char* name : {"ABC.pdf", "Doc.TXT", "doc.txt", "sub"}) {
        if (std::string_view(name) == "sub")
            fs::create_directories(dir / name);
        else
            TestFolder::write(dir / name, "x");
    }
    FolderNames names;
    // Without a successful open there is no answer at all, not even the name as written. The
    // failed open that follows must not spoil the good one after it.
    EXPECT_FALSE(names.target("x.pdf"));
    EXPECT_FALSE(names.open(files, (dir / "missing").string()));
    ASSERT_TRUE(names.open(files, dir.text()));
    // This adds the name to the list and creates no file, so New.PDF can be found later only
    // through the kept names.
    names.add("New.PDF");
    const struct {
        const char* asked;
        const char* found;
    } cases[] = {
        {"abc.PDF", "ABC.pdf"}, {"DOC.txt", "Doc.TXT"},     {"SUB", "sub"},
        {"new.pdf", "New.PDF"}, {"other.pdf", "other.pdf"},
    };
    for (const auto& c : cases) {
        const std::optional<fs::path> target = names.target(c.asked);
        ASSERT_TRUE(target) << c.asked;
        EXPECT_EQ(*target, dir.path() / c.found) << c.asked;
        // The same answer as the path layer's own search of the folder, for names there.
        if (fs::exists(dir / c.found)) {
            // New.PDF and other.pdf are not on the disk and skip this comparison; for them the
            // table above is the whole check.
            EXPECT_EQ(*target, *files.native(dir.text() + c.asked)) << c.asked;
        }
    }
}
