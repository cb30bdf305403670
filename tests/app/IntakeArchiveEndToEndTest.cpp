// The intake archive of the real program under libfaketime: a document the scans list sets the
// intake's documents-to-archive flag, and the archive of 20:00 reads it, packs the intake folder
// and clears it.
#include "support/program_folder.h"

#include <gtest/gtest.h>

using vorn::test::TestFolder;
using namespace vorn::test::e2e;

TEST(IntakeArchiveEndToEnd, TheArchiveOf2000PacksTheListedDocuments) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";

    TestFolder dir;
    const ProgramIni settings{.impostazioni = "timerMS=2500\r\n"
                                              "avviARE=1\r\n",
                              .backup = "faiBAK=0\r\n"
                                        "bakDayTIM=2300\r\n"
                                        "bakZipDIR=B:\\zip\\\r\n",
                              .sections = std::string("[Orari]\r\n"
                                                      "timeRESET=1925\r\n") +
                                          kClosedMail};
    const fs::path exe =
        installProgram(dir, settings.text(), {"backup"}, "[Drives]\r\nB:=backup\r\n");
    // One document taken over already: the scans list it.
    const fs::path intake = dir / "shares" / "intake" / "qmz_ftp";
    const std::string id = "E0000000-0000-0000-0000-000000000001";
    const std::string stem = id + "_20251216070000_PT_NA_doc";
    std::string names = "data_invio", record = "07/04/2025";
    for (int i = 1; i < 28; ++i) {
        names += ";c" + std::to_string(i);
        record += ";f" + std::to_string(i);
    }
    TestFolder::write(intake / (stem + ".txt"), names + ";vorn_CLSID;vorn_TRACKCODE\r\n" + record +
                                                    ";" + id + ";posta non tracciata\r\n");
    TestFolder::write(intake / (stem + ".pdf"), "%PDF-1.4\n%%EOF\n");
    TestFolder::write(intake / (id + ".001"), "10-03-2026 19:00:00\r\nposta non tracciata\r\n");
    const fs::path clock = dir / "faketime.txt";
    // Start-up marks the day's archive as done; the daily reset (19:25 to 19:35) clears it.
    setClock(clock, utc(2026, 3, 10, 19, 26, 0)); // a Tuesday
    Program program(exe, faketimeEnv(dir.path(), clock));
    ASSERT_TRUE(program.started());
    const fs::path log = dir / "2026-03-10_VornServer_ZIRA.log";
    ASSERT_TRUE(waitFor(program, dir / "transcript.txt", "frmINTRO |  | Splash | unload", 120s))
        << TestFolder::read(dir / "stdout.txt");
    // The first pass at 19:30, inside the reset window, logs the hourly heartbeat (start-up left
    // its latch clear): its line shows that a pass has cleared the latches.
    setClock(clock, utc(2026, 3, 10, 19, 30, 0));
    ASSERT_TRUE(waitFor(program, log, "I'M STILL ALIVE!", 60s)) << TestFolder::read(log);
    EXPECT_EQ(TestFolder::read(log).find("zipFOLDER"), std::string::npos);

    setClock(clock, utc(2026, 3, 10, 19, 59, 56));
    ASSERT_TRUE(waitFor(program, log, "BakZIP Orario: ok!", 120s)) << TestFolder::read(log);
    const std::string text = TestFolder::read(log);
    EXPECT_EQ(countOf(text, "\xA6 zipFOLDER: AVVIO\r\n"), 1u) << text;
    EXPECT_NE(text.find("\xA6     daZIPPARE: |True|\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("2026-03-10 20:00:0"), std::string::npos);
    EXPECT_EQ(program.stop(60s), 0);

    // The archive holds the intake folder's files.
    std::vector<fs::path> zips;
    for (const auto& e : fs::directory_iterator(dir / "backup" / "zip"))
        zips.push_back(e.path());
    ASSERT_EQ(zips.size(), 1u);
    EXPECT_TRUE(zips[0].filename().string().starts_with("BAK_20260310_2000"));
    const std::string listing = shell("unzip -l '" + zips[0].string() + "'");
    EXPECT_NE(listing.find(stem + ".pdf"), std::string::npos) << listing;
    EXPECT_NE(listing.find(id + ".001"), std::string::npos) << listing;
}
