// Listings: the work table, a CSV file equal byte for byte to one written by hand, the workbook
// read back by openpyxl, the names per batch and a listing that cannot be written.

#include "print/listings.h"
#include "support/program.h"

#include "platform/codec.h"
#include "print_tools.h"
#include "shell/services.h"
#include "shell/shell_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace vorn;
using namespace vorn::print;
using namespace vorn::print::testing;
using vorn::test::ShellFixture;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

// The tests share a job folder, two batches of rows and the window's list tables. Batch 008 is
// filled by SetUp and batch 009 starts empty, so a test that wants a second listing must add rows
// itself.
class Listings : public ::testing::Test {
protected:
    ShellFixture fx; // the clock stands at 07/04/2025 09:05:03
    platform::WindowState& w = fx.services->window();
    fs::path job = fx.dir / "job";
    std::vector<ListingRow> rep8, rep9;

    void SetUp() override {
        // The folder has to exist beforehand: for a missing job folder xlsASSEMBLA writes nothing
        // and returns an empty result.
        fs::create_directories(job);
        rep8.push_back({"000001", "AM 1 - 1", "123456789012", "SIG.", "MARIO ROSSI§", "VIA ROMA 1§",
                        "00100 ROMA RM", ""});
        // This row gathers the awkward input: a code with leading zeros, no title before the name,
        // § inside the name and street, doubled and outer blanks in the address line, and a letter
        // outside ASCII.
        rep8.push_back({"000002", "CP 2 - 1", "001234567890", "", "ANNA BIANCHI§C/O VERDI",
                        "VIA PO 2§SCALA B", " 20100  FORLÌ  FC ", ""});
        // Fills the list that the view test exports; the listing tests pass the rows themselves.
        showRows(w.lvwREP8, rep8);
    }
    // Built from the fields at the moment of the call, so rows must be added to rep8 or rep9
    // before it.
    ListingArgs args(bool csv) {
        return {.jobFolder = job.string(),
                .numCOMMESSA = "00001234",
                .codAZIENDA = "NORVA",
                .rows008 = rep8,
                .rows009 = rep9,
                .xls = w.lvwXLS,
                .usaCSV = csv};
    }
    std::vector<std::string> files() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(job))
            out.push_back(e.path().filename().string());
        // A directory iterator gives no fixed order, and the tests compare whole lists and take
        // the first entry.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The address line is cut at its first and last blank: CAP before, province after, and whatever
// lies between is the town. Doubled blanks are reduced beforehand, in one pass.
TEST_F(Listings, TheWorkTableSplitsTheAddressLine) {
    const std::vector<ListingRow> rep{
        {"000007", "X", "1", "A", "B§", "C§", "00100  RM", ""},
        {"000008", "X", "1", "A", "B§", "C§", "00100   ROMA   RM", ""}};
    ASSERT_TRUE(xlsSETUP(*fx.services, rep, w.lvwXLS, nullptr));
    EXPECT_EQ(w.lvwXLS.columns().size(), 12u);
    EXPECT_EQ(w.lvwXLS.columns()[6].header, "dest:località");
    // An empty town: CAP, two blanks, province.
    EXPECT_EQ(w.lvwXLS.cell(0, 5), "'00100");
    // The pass turns the two blanks of "00100  RM" into one, so nothing is left between CAP and
    // province.
    EXPECT_EQ(w.lvwXLS.cell(0, 6), "");
    EXPECT_EQ(w.lvwXLS.cell(0, 7), "RM");
    // Three blanks become two in the single pass.
    EXPECT_EQ(w.lvwXLS.cell(1, 6), " ROMA ");
    // Title and name are joined with " - ", and each § becomes the same separator, so "A" and "B§"
    // give "A - B -" once the end is trimmed.
    EXPECT_EQ(w.lvwXLS.cell(1, 3), "A - B -");
    // The apostrophe in front belongs to the work table; the workbook test reads the address and
    // CAP back without it.
    EXPECT_EQ(w.lvwXLS.cell(1, 4), "'C -");
    // A run without rows fails, and it also clears the table, so the rows of the run before cannot
    // reach the next listing.
    EXPECT_FALSE(xlsSETUP(*fx.services, std::vector<ListingRow>{}, w.lvwXLS, nullptr));
    EXPECT_TRUE(w.lvwXLS.empty());
}

TEST_F(Listings, TheCsvListingEqualsTheGoldenFileByteForByte) {
    // The file name takes date and time from the fixture's clock, 07/04/2025 09:05, followed by
    // job number, company code and batch.
    const auto written = xlsASSEMBLA(*fx.services, args(true));
    // Batch 009 has no documents: no file for it.
    ASSERT_EQ(files(), (std::vector<std::string>{"20250407_0905_00001234_NORVA_tabulato_008.csv"}));
    ASSERT_EQ(written.size(), 1u);
    const std::string golden =
        TestFolder::read(fs::path(VORN_SOURCE_DIR) / "tests/print/golden/tabulato_008.csv");
    // Both files are read as raw text, so encoding, separators and line ends count too. A
    // deliberate change of format needs a new golden file.
    EXPECT_EQ(TestFolder::read(job / files()[0]), golden);
}

TEST_F(Listings, TheWorkbookKeepsCapsAndCodesAsTextsAndCountsRowsInColumnOne) {
    rep9.push_back({"000003", "EU 1 - 2", "000000000019", "", "Z§", "W§", "09100 CAGLIARI CA", ""});
    // Moving the clock by one minute shows in the names, 0906 in place of 0905.
    fx.clock().set(platform::DateTime::ymd(2025, 4, 7, 9, 6, 0));
    xlsASSEMBLA(*fx.services, args(false));
    ASSERT_EQ(files(),
              (std::vector<std::string>{"20250407_0906_00001234_NORVA_tabulato_008.xlsx",
                                        "20250407_0906_00001234_NORVA_tabulato_009.xlsx"}));
    // repr puts quotes round texts and none round numbers, which is how the test tells '00100'
    // from a number that has lost its zeros. Errors go to standard output so that a Python
    // traceback appears in the failure message.
    const std::string script =
        "import openpyxl,sys,traceback\n"
        "sys.stderr=sys.stdout\n"
        "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "for row in ws.iter_rows(min_row=1,max_row=ws.max_row):\n"
        "  print('|'.join(repr(c.value) for c in row[:8]))\n"
        "print(ws['A1'].alignment.horizontal, ws['B2'].alignment.vertical)\n";
    const auto r = RunTool({"/usr/bin/python3", "-c", script, (job / files()[0]).string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // Column one holds the counted numbers 1 and 2, not the 000001 and 000002 of the rows. The
    // expected text is converted because the literals here are in code page 1252 while Python
    // prints UTF-8.
    EXPECT_EQ(r.out,
              platform::cp1252ToUtf8(
                  "'#'|'busta/scatola'|'cod tracciamento'|'dest:nome e cognome'|'dest:indirizzo'|"
                  "'dest:cap'|'dest:località'|'dest:provincia'\n"
                  "1|'AM 1 - 1'|'123456789012'|'SIG. - MARIO ROSSI -'|'VIA ROMA 1 "
                  "-'|'00100'|'ROMA'|'RM'\n"
                  "2|'CP 2 - 1'|'001234567890'|'- ANNA BIANCHI - C/O VERDI'|'VIA PO 2 - SCALA B'|"
                  "'20100'|'FORLÌ'|'FC'\n"
                  "center center\n"));
}

TEST_F(Listings, AListingThatCannotBeWrittenIsLoggedAndNeverReportedAsWritten) {
    // A folder in the way of the file's name.
    fs::create_directories(job / "20250407_0905_00001234_NORVA_tabulato_008.csv" / "x");
    // The folder in the way has an entry of its own, so it cannot be removed as an empty one
    // either.
    const auto written = xlsASSEMBLA(*fx.services, args(true));
    EXPECT_TRUE(written.empty());
    bool logged = false;
    for (const auto& row : w.no_lstLOG.rows())
        logged |= row.text().find("ATTENZIONE ******************** TABULATO NON SCRITTO [") !=
                  std::string::npos;
    EXPECT_TRUE(logged);
    // files() also returns the blocking folder; what must not remain is an unfinished .part file.
    for (const std::string& f : files())
        EXPECT_EQ(f.find(".part"), std::string::npos) << f;
    // A job folder that does not exist: nothing at all.
    EXPECT_TRUE(xlsASSEMBLA(*fx.services, {.jobFolder = (fx.dir / "none").string(),
                                           .rows008 = rep8,
                                           .rows009 = rep9,
                                           .xls = w.lvwXLS})
                    .empty());
}

TEST_F(Listings, TheViewIsAScratchWorkbookOpenedWithTheDesktopOpener) {
    const fs::path opened = fx.dir / "opened.txt";
    // A small script takes the place of the desktop opener and notes the path it is given, which
    // is how the test learns the name of the scratch workbook.
    TestFolder::write(fx.dir / "opener.sh",
                      "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
    // The script has to be executable before it can be started as a program.
    fs::permissions(fx.dir / "opener.sh", fs::perms::owner_all);
    fx.services->processes().setOpener((fx.dir / "opener.sh").string());
    EXPECT_EQ(xls_lvwSHOW(*fx.services, w.lvwREP8, nullptr, false, true),
              "eseguito in 0,00 secondi");
    // The opener runs on its own: wait for it.
    std::string file;
    // The condition stores what it reads, so file holds the path once the wait ends. After a
    // timeout it is still empty and the next line stops the test.
    vorn::test::waitFor([&] { return !(file = TestFolder::read(opened)).empty(); },
                        std::chrono::seconds(60));
    ASSERT_FALSE(file.empty());
    // Drops the line end that the script's printf adds; with it the path would name no file.
    file.pop_back();
    // Row 1 is left to the headings. Unlike the batch listing, this export keeps 000001 as it
    // stands in the list.
    const auto r = RunTool({"/usr/bin/python3", "-c",
                            "import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                            "print(ws['A2'].value, ws['A3'].value, ws['B2'].value)",
                            file});
    EXPECT_EQ(r.out, "000001 000002 AM 1 - 1\n");
    EXPECT_EQ(xls_lvwSHOW(*fx.services, w.lvwREP9, nullptr, false, false), "");
}

} // namespace
