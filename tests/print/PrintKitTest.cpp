// The print test driver end to end: a program folder with its INI and share table, products
// made from fixtures through the real settings readers.

#include "platform/codec.h"
#include "print_fixture.h"

using namespace vorn;
using vorn::test::PrintRig;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

// The driver runs as a process of its own, so a test can reach it only through files in the
// program folder, the command line, the printed output and the exit status.
class PrintKit : public ::testing::Test, public PrintRig {
protected:
    // Paths resolve in two steps: the INI ties a drive to a share, and the share table ties the
    // share to a real folder. 'X:\doc.pdf' becomes \\srv\docs\doc.pdf and then doc.pdf in docs.
    // Both files must agree on the share names.
    void SetUp() override {
        const fs::path jobs = fx.dir / "jobs";
        fs::create_directories(jobs);
        TestFolder::write(fx.dir / "VornSERVER_ZIRA_shares.ini",
                          "[Shares]\r\n\\\\srv\\docs=" + docs.string() +
                              "\r\n\\\\srv\\jobs=" + jobs.string() + "\r\n");
        TestFolder::write(
            fx.dir / "VornSERVER_ZIRA.ini",
            "[Impostazioni]\r\nmapDRV=X:\r\nmapDIR=\\\\srv\\docs\r\nPathFTP=\\\r\n"
            "vornDRV=X:\r\nvornDIR=\\\\srv\\docs\r\njobDRV=J:\r\n"
            "jobDIR=\\\\srv\\jobs\r\njobPATH=\\\r\n"
            "[BarCodeImbustatrice]\r\nbc11=marks\\first.bmp\r\nbc02=marks\\next.bmp\r\n"
            "bcWIDTH=9\r\n");
        // The widths differ, 10 and 12 pixels, so the images found in a product show which mark
        // was used.
        makePicture("marks/first.bmp", 10, 40);
        makePicture("marks/next.bmp", 12, 40);
    }
    std::string kit(const std::string& args, int* status = nullptr) {
        const std::string exe = std::string(VORN_BINARY_DIR) + "/tests/tools/printkit";
        // Emptied before each run, so no dialog answer is carried over from one call to the next.
        TestFolder::write(fx.dir / "answers.txt", "");
        // Starting from the root folder proves that the driver finds its files through --program
        // and not through the working directory. Standard error is merged into the output, so the
        // exact comparisons also fail on a stray message.
        return run("cd / && VORN_DIALOGS=" + vorn::test::quote((fx.dir / "answers.txt").string()) +
                       " VORN_TRANSCRIPT=" + vorn::test::quote((fx.dir / "kit.txt").string()) +
                       " " + exe + " --program " + vorn::test::quote(fx.dir.path().string()) + " " +
                       args + " 2>&1",
                   status);
    }
};

TEST_F(PrintKit, MakesProductsFromAFixtureAndTheIni) {
    makePdf(docs / "doc.pdf", 3);
    int st = -1;
    EXPECT_EQ(kit("omr 'X:\\doc.pdf' 'X:\\out.pdf' duplex", &st), "written\n");
    // Three pages printed duplex are padded to four: the three real pages carry the 10 pixel mark
    // and the added one has no image.
    EXPECT_EQ(st, 0);
    // The INI's mark pictures (bcUL follows bc02), drawn 9 mm wide.
    EXPECT_EQ(imageWidths(docs / "out.pdf"), (std::vector<std::string>{"10", "10", "10", ""}));
    EXPECT_EQ(kit("count 'X:\\out.pdf'"), "4\n");
    // Changes doc.pdf itself, from three pages to four, which is what the next call reads back.
    // The steps of this test depend on their order.
    EXPECT_EQ(kit("blank 'X:\\doc.pdf'"), "added\n");
    EXPECT_EQ(kit("door 'X:\\doc.pdf'"), "readable 4\n");
    TestFolder::write(docs / "junk.pdf", "junk");
    EXPECT_EQ(kit("door 'X:\\junk.pdf'"), "unreadable\n");
    // A cover without its logo: refused, with the box and the warning mail.
    EXPECT_EQ(kit("cover company=NF product=RS cover=1 source='X:\\doc.pdf' "
                  "destination='X:\\cover.pdf'"),
              platform::cp1252ToUtf8("mail ERRORE LOGO AZIENDA | Manca il logo della società da "
                                     "stampare nel frontespizio\nrefused\n"));
    EXPECT_NE(TestFolder::read(fx.dir / "kit.txt").find("Manca il logo"), std::string::npos);
    EXPECT_EQ(kit("nothing", &st).rfind("usage: printkit", 0), 0u);
    EXPECT_EQ(st, 2);
}

// The same cover is asked for twice, once as a record line with fields by position and once with
// named keys, and both must pass the same checks.
TEST_F(PrintKit, MakesACoverFromARecordLineOrItsFieldKeys) {
    makePdf(docs / "doc.pdf", 2);
    fs::create_directories(fx.dir / "_norv");
    fs::copy_file(fs::path(VORN_SOURCE_DIR) / "tests/pdf/fixtures/images/jpeg_600x300.jpg",
                  fx.dir / "_norv" / "z_NF.jpg");
    // Thirty fields counted from 0. The empty ones still get their separator when joined, since a
    // dropped one would shift the fields after it.
    std::vector<std::string> f(30);
    f[2] = " RIF-42 ";
    f[4] = "Spett.le";
    f[5] = "MARIO ROSSI";
    f[6] = "PRESSO STUDIO LEGALE BIANCHI E ASSOCIATI";
    f[7] = "VIA ROMA 1";
    f[9] = "37100";
    f[10] = "VERONA";
    f[11] = "VR";
    f[14] = "RS";
    f[15] = "nfel";
    f[25] = "1";
    f[27] = "1";
    f[29] = "123456789012";
    std::string line;
    for (std::size_t i = 0; i < f.size(); ++i)
        line += (i ? ";" : "") + f[i];
    const std::string keys = "company=nfel tracking=123456789012 title=Spett.le "
                             "name='MARIO ROSSI' careof='" +
                             f[6] +
                             "' street='VIA ROMA 1' "
                             "cap=37100 town=VERONA province=VR product=RS reference=' RIF-42 ' "
                             "colour=1 cover=1";
    for (const std::string& record : {"record='" + line + "'", keys}) {
        SCOPED_TRACE(record);
        // Without this the second round could pass on the cover left by the first.
        fs::remove(docs / "cover.pdf");
        EXPECT_EQ(kit("cover " + record +
                      " source='X:\\doc.pdf' destination='X:\\cover.pdf' "
                      "job=JOB1 sheet=7"),
                  "written\n");
        EXPECT_EQ(pageCount(docs / "cover.pdf"), 3);
        // The cover's address from the record's blocks: the name folded at the two-line
        // rule, the title left out; the tracking code in text.
        const std::string cover = pageText(docs / "cover.pdf", 1);
        // Name and care-of are joined and folded between words: the first line ends after "LEGALE"
        // at 32 characters, and the rest goes to the second. The last digit of the tracking code
        // is set off by a hyphen.
        for (const char* text :
             {"MARIO ROSSI PRESSO STUDIO LEGALE\nBIANCHI E ASSOCIATI\nVIA ROMA 1",
              "37100 VERONA VR", "12345678901-2"})
            EXPECT_NE(cover.find(text), std::string::npos) << text << "\n" << cover;
        EXPECT_EQ(cover.find("Spett.le"), std::string::npos) << cover;
    }
}

} // namespace
