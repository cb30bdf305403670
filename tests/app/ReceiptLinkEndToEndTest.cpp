// A customer who can write to the intake folder plants a symbolic link at the name of a
// document's .002 receipt, pointing at a file of the server's: the real program's job run
// (test mode, "Estrai tutti i lavori") refuses to write through the link with one log line,
// leaves the file it names untouched, and builds that document and the next one as usual.
#include "tests/app/job_documents.h"

#include <gtest/gtest.h>

using vorn::test::TestFolder;
using namespace vorn::test::e2e;

TEST(ReceiptLinkEndToEnd, APlantedReceiptLinkIsRefusedWithOneLogLine) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    TestFolder dir;
    jobProgramFolder(dir, {});
    const fs::path intake = dir / "shares" / "intake" / "qmz_ftp";
    const WaitingDocument planted{6, "PE", "OX", 3, 0, 0, 0, "CLIENTE 6", "", "VIA ROMA 6", ""};
    const WaitingDocument plain{16, "SM", "OX", 2, 0, 0, 0, "CLIENTE 16", "", "VIA ROMA 16", ""};
    planted.write(intake);
    plain.write(intake);
    const fs::path victim = dir / "VornSERVER_ZIRA_shares.ini";
    const std::string before = TestFolder::read(victim);
    fs::create_symlink(victim, intake / (planted.clsid() + ".002"));

    const fs::path dump = dir / "dump.txt";
    Program program(dir / "vornserver",
                    operatorRun(dir, "menu sTEST\nmenu f_JOBS\ndump " + dump.string() + "\n",
                                "text:dmo\nOK\n", "2025-12-16 07:02:00"));
    ASSERT_TRUE(program.started());
    const fs::path log = dir / "2025-12-16_VornServer_ZIRA.log";
    ASSERT_TRUE(waitFor(program, dump, "panel1=", 240s))
        << TestFolder::read(log) << TestFolder::read(dir / "transcript.txt");
    EXPECT_EQ(program.stop(20s), 0);

    EXPECT_EQ(TestFolder::read(victim), before);
    EXPECT_TRUE(fs::is_symlink(intake / (planted.clsid() + ".002")));
    const std::string text = TestFolder::read(log);
    const std::string refused =
        "extractCSV: impossibile scrivere " + planted.clsid() + ".002 (collegamento simbolico";
    const size_t at = text.find(refused);
    EXPECT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find(refused, at + 1), std::string::npos) << text;
    // Both documents are built: the other one's receipt is written, nothing is left waiting.
    EXPECT_EQ(TestFolder::read(intake / (plain.clsid() + ".002")).rfind("16-12-2025", 0), 0u);
    EXPECT_NE(TestFolder::read(dump).find("[lvwFILE] rows=0\n"), std::string::npos);
}
