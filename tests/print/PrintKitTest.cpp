// The print test driver end to end: a program folder with its INI and share table, products
// made from fixtures through the real settings readers.

#include "platform/codec.h"
#include "print_fixture.h"

using namespace vorn;
using vorn::test::PrintRig;
using vorn::test::TestFolder;
namespace fs = std::filesystem;

namespace {

class PrintKit : public ::testing::Test, public PrintRig {
protected:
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
        makePicture("marks/first.bmp", 10, 40);
        makePicture("marks/next.bmp", 12, 40);
    }
    std::string kit(const std::string& args, int* status = nullptr) {
        const std::string exe = std::string(VORN_BINARY_DIR) + "/tests/tools/printkit";
        TestFolder::write(fx.dir / "answers.txt", "");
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
    EXPECT_EQ(st, 0);
    // The INI's mark pictures (bcUL follows bc02), drawn 9 mm wide.
    EXPECT_EQ(imageWidths(docs / "out.pdf"), (std::vector<std::string>{"10", "10", "10", ""}));
    EXPECT_EQ(kit("count 'X:\\out.pdf'"), "4\n");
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

} // namespace
