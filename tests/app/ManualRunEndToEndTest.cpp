// The manual run of the job panel in the real program (test mode, libfaketime on Tuesday
// 16/12/2025): job 9 picked in the combo, a job date set, the panel's button pressed. A past
// date is refused with its box and builds nothing; a future date asks with both dates, and
// Cancel builds nothing; OK builds the job for that date.
#include "tests/app/job_documents.h"

#include <gtest/gtest.h>

using vorn::test::TestFolder;
using namespace vorn::test::e2e;

TEST(ManualRunEndToEnd, APastDateIsRefusedAFutureDateAsksAndCancelBuildsNothing) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    TestFolder dir;
    jobProgramFolder(dir, {});
    const fs::path intake = dir / "shares" / "intake" / "qmz_ftp";
    const WaitingDocument doc{6, "PE", "OX", 3, 0, 0, 0, "CLIENTE 6", "", "VIA ROMA 6", ""};
    doc.write(intake);
    const fs::path before = dir / "before.txt", after = dir / "after.txt";
    const std::string actions = "menu sTEST\n"
                                "job 9\n"
                                "date dtpJOB 15/12/2025\n"
                                "button cmdEXP\n"
                                "date dtpJOB 18/12/2025\n"
                                "button cmdEXP\n"
                                "dump " +
                                before.string() +
                                "\n"
                                "button cmdEXP\n"
                                "dump " +
                                after.string() + "\n";
    // The access code, Cancel for the first question, OK for the second.
    Program program(dir / "vornserver",
                    operatorRun(dir, actions, "text:dmo\nCancel\nOK\n", "2025-12-16 07:02:00"));
    ASSERT_TRUE(program.started());
    const fs::path transcript = dir / "transcript.txt";
    ASSERT_TRUE(waitFor(program, after, "panel1=", 180s))
        << TestFolder::read(transcript) << TestFolder::read(dir / "stdout.txt");
    EXPECT_EQ(program.stop(60s), 0);

    const std::string t = TestFolder::read(transcript);
    EXPECT_EQ(
        actionLines(t),
        (std::vector<std::string>{
            "action | menu sTEST |  | done", "action | job 9 |  | done",
            "action | date dtpJOB 15/12/2025 |  | done", "action | button cmdEXP |  | done",
            "action | date dtpJOB 18/12/2025 |  | done", "action | button cmdEXP |  | done",
            "action | dump " + before.string() + " |  | done", "action | button cmdEXP |  | done",
            "action | dump " + after.string() + " |  | done"}))
        << t;
    const std::string refused =
        "ATTENZIONE | Non posso fare elaborazioni relative\\nad un giorno passato. | OK | OK\n";
    const std::string ask = "ATTENZIONE | Stai richiedendo una elaborazione\\nche preve l'invio il "
                            "giorno 18/12/2025.\\n\\nOggi \xC3\xA8 il 16/12/2025.\\n\\nSei sicuro "
                            "di questa data? | OKCancel | ";
    const size_t atRefused = t.find(refused), atCancel = t.find(ask + "Cancel\n"),
                 atOk = t.find(ask + "OK\n");
    ASSERT_NE(atRefused, std::string::npos) << t;
    ASSERT_NE(atCancel, std::string::npos) << t;
    ASSERT_NE(atOk, std::string::npos) << t;
    EXPECT_LT(atRefused, atCancel);
    EXPECT_LT(atCancel, atOk);

    // Refused and cancelled: the document still waits, no job folder, no job in the log.
    const std::string waiting = TestFolder::read(before);
    EXPECT_NE(waiting.find("[lvwPE] rows=1\n"), std::string::npos) << waiting;
    EXPECT_NE(waiting.find("\ndtpJOB=18/12/2025\n"), std::string::npos) << waiting;
    const fs::path pe = dir / "shares" / "vorn" / "qmz_ftp" / "VornSeRVer" / "PE";
    const std::string log = TestFolder::read(dir / "2025-12-16_VornServer_ZIRA.log");
    const size_t firstBuild = log.find("    srcPDF:");
    ASSERT_NE(firstBuild, std::string::npos) << log;
    EXPECT_EQ(log.find("    srcPDF:", firstBuild + 1), std::string::npos) << log; // one build

    // OK: the job of the chosen date, in the result panel; the files carry the job date.
    const std::string built = TestFolder::read(after);
    EXPECT_NE(built.find("\npanel1=dati esportati correttamente\n"), std::string::npos) << built;
    EXPECT_NE(built.find("[lvwFILE] rows=0\n"), std::string::npos) << built;
    const fs::path job = pe / "20251216_0702_00000000_OXEL";
    EXPECT_EQ(TestFolder::read(job / "VR_20251218_OXEL_S9991.GU"),
              "R|S9991|OXEL|1|18/12/2025\r\n"
              "612345678906|R|MILANO|CLIENTE 6|||||||20121|VIA ROMA 6|||\r\n");
    EXPECT_EQ(TestFolder::read(intake / (doc.clsid() + ".002")),
              "18-12-2025\r\n612345678906\r\nCONSEGNATO ALLE POSTE\r\n");
    EXPECT_TRUE(fs::exists(job / "008" / "20251216_0702_00000000_OXEL_PE_VornSeRVer.CSV"));
}
