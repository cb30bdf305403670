// Documents whose file names hold the record's field separator, alone and doubled, beside a
// plain one, through the real program (test mode, libfaketime on Tuesday 16/12/2025): listed
// by the scan, routed to job 9 and built by the panel's button. Each document is built from
// its own record under its exact names: its GU line, its receipt and its backup copy.
#include "tests/app/job_documents.h"

#include <gtest/gtest.h>

using vorn::test::TestFolder;
using namespace vorn::test::e2e;

TEST(SeparatorNamesEndToEnd, NamesWithTheFieldSeparatorAreBuiltFromTheirOwnRecords) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    TestFolder dir;
    jobProgramFolder(dir, {});
    const fs::path intake = dir / "shares" / "intake" / "qmz_ftp";
    const WaitingDocument docs[] = {
        {1, "PE", "OX", 3, 0, 0, 0, "CLIENTE 1", "", "VIA ROMA 1", "", "_d;;oc;"},
        {2, "PE", "OX", 2, 0, 0, 0, "CLIENTE 2", "", "VIA ROMA 2", ""},
        {3, "PE", "OX", 4, 0, 0, 0, "CLIENTE 3", "", "VIA ROMA 3", "", "_;x;y;;;z"},
    };
    for (const WaitingDocument& d : docs)
        d.write(intake);
    const fs::path listed = dir / "listed.txt", built = dir / "built.txt";
    const std::string actions = "menu sTEST\njob 9\ndump " + listed.string() +
                                "\nbutton cmdEXP\ndump " + built.string() + "\n";
    Program program(dir / "vornserver",
                    operatorRun(dir, actions, "text:dmo\n", "2025-12-16 07:02:00"));
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(waitFor(program, built, "panel1=", 180s))
        << TestFolder::read(dir / "transcript.txt") << TestFolder::read(dir / "stdout.txt");
    EXPECT_EQ(program.stop(60s), 0);

    // Listed whole: one row each, the name in its cell and the fields after it in theirs.
    const std::string before = TestFolder::read(listed);
    EXPECT_NE(before.find("[lvwPE] rows=3\n"), std::string::npos) << before;
    for (const WaitingDocument& d : docs) {
        const size_t at =
            before.find("\n\t" + d.stem() + ".txt\t" + std::to_string(d.pages) + "\t");
        ASSERT_NE(at, std::string::npos) << d.stem() << "\n" << before;
        const std::string row = before.substr(at + 1, before.find('\n', at + 1) - at - 1);
        EXPECT_NE(row.find("\tPE\tOX\t" + d.clsid() + "\t" + d.code() + "\t"), std::string::npos)
            << row;
    }

    const std::string after = TestFolder::read(built);
    EXPECT_NE(after.find("\npanel1=dati esportati correttamente\n"), std::string::npos) << after;
    EXPECT_NE(after.find("[lvwFILE] rows=0\n"), std::string::npos) << after;
    const fs::path job =
        dir / "shares" / "vorn" / "qmz_ftp" / "VornSeRVer" / "PE" / "20251216_0702_00000000_OXEL";
    std::string gu = "R|S9991|OXEL|3|16/12/2025\r\n";
    for (const WaitingDocument& d : docs)
        gu += d.code() + "|R|MILANO|" + d.name + "|||||||20121|" + d.street + "|||\r\n";
    EXPECT_EQ(TestFolder::read(job / "VR_20251216_OXEL_S9991.GU"), gu);
    for (const WaitingDocument& d : docs) {
        EXPECT_EQ(TestFolder::read(intake / (d.clsid() + ".002")),
                  "16-12-2025\r\n" + d.code() + "\r\nCONSEGNATO ALLE POSTE\r\n")
            << d.stem();
        EXPECT_FALSE(fs::exists(intake / (d.stem() + ".txt"))) << d.stem();
        EXPECT_FALSE(fs::exists(intake / (d.stem() + ".pdf"))) << d.stem();
    }
}
