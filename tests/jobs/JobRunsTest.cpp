// The job runs: the daily run's log lines in the catalogue's fixed order, the ask-first gate,
// the manual run's date rules, and the shipping-day rule.
#include "tests/jobs/job_rig.h"

#include <gtest/gtest.h>

namespace vorn::test {
namespace {

std::vector<std::string> runLines(JobRig& rig) {
    std::vector<std::string> out;
    for (const std::string& l : rig.logLines())
        for (const char* p : {"jobMakeALL", "    leggiNewMAIL", "    updateLIST", "    lvwFILE",
                              "    extractCSV", "             :"})
            if (l.rfind(p, 0) == 0) {
                out.push_back(l);
                break;
            }
    return out;
}

TEST(JobRuns, DailyRunVisitsTheJobsInTheirOrder) {
    JobRig rig({"OK"});
    fs::create_directories(rig.wDrive / "Norvesta");
    // Added out of order: the run's order is the catalogue's.
    rig.addDocument(JobRig::Doc().of("KA", "KE"));
    rig.addDocument(JobRig::Doc().of("JA", "JO"));
    rig.addDocument(JobRig::Doc().of("PE", "OX"));
    rig.addDocument(JobRig::Doc().of("JK", "JO"));
    rig.addDocument(JobRig::Doc().of("RS", "NA"));
    rig.addDocument(JobRig::Doc().of("PT", "NA"));
    rig.host.autoOn = true;
    rig.runs->jobMakeALL(true);

    const std::string ok = "dati esportati correttamente";
    EXPECT_EQ(runLines(rig), (std::vector<std::string>{
                                 "jobMakeALL: START **************",
                                 "    leggiNewMAIL: START **************",
                                 "    updateLIST: START **************",
                                 "    lvwFILE: Count [6]",
                                 "    extractCSV: PT START **************",
                                 "             : PT " + ok,
                                 "    extractCSV: RS START **************",
                                 "             : RS " + ok,
                                 "    extractCSV: PE START **************",
                                 "             : PE " + ok,
                                 "    extractCSV: JO START **************",
                                 "             : JO " + ok,
                                 "    extractCSV: JA START **************",
                                 "             : JO " + ok,
                                 "    extractCSV: KE START **************",
                                 "             : KE " + ok,
                                 "jobMakeALL: END   **************",
                             }));
    // The two JOLB jobs share the backup folder of their job code, so the second waited for
    // the next minute; KEZO with at most 99 documents then runs as PRO (folder PC).
    EXPECT_TRUE(
        fs::exists(rig.wDrive / "qmz_ftp" / "VornSeRVer" / "JA" / "20251216_0703_00000000_JOLB"));
    EXPECT_TRUE(
        fs::exists(rig.wDrive / "qmz_ftp" / "VornSeRVer" / "PC" / "20251216_0703_00000000_KEZO"));
    // JOLB MARKET builds as RS under its own folder JK; the insurer jobs on the insurer root.
    EXPECT_TRUE(
        fs::exists(rig.wDrive / "qmz_ftp" / "VornSeRVer" / "JK" / "20251216_0702_00000000_JOLB"));
    EXPECT_TRUE(fs::exists(rig.wDrive / "Norvesta" / "VornSeRVer" / "PT"));
    EXPECT_EQ(rig.window->lblTMON, " fine elaborazione totale");
    EXPECT_EQ(rig.svc().dialogs().statusText(1), "jobMakeALL - END");
    // Labels prepared per job; PE takes none (the main list and NO).
    EXPECT_NE(std::find(rig.products.calls.begin(), rig.products.calls.end(), "labels lvwFILE NO "),
              rig.products.calls.end());
    EXPECT_NE(std::find(rig.products.calls.begin(), rig.products.calls.end(), "labels lvwKA PC "),
              rig.products.calls.end());
    // Automatic mode back as found at the end.
    EXPECT_EQ(rig.host.calls.back(), "setAUTO(1)");
    // Both rescans: before the routing and after the jobs.
    EXPECT_EQ(rig.intakeRefreshes(), 2);
}

// A job stopped where it stands (its journal takes no document line) stops the run: the later
// jobs wait. A closing step whose journal line is not taken ends its own job only, and the run
// builds the next one. The stop is said once: one box.
TEST(JobRuns, AJobStoppedWhereItStandsStopsTheRun) {
    struct Case {
        const char* breakAt; // the call at which the first job's journal stops taking lines
        bool nextBuilt;
    };
    const std::string journal = jobs::kResultJournal;
    for (const Case c : {Case{"pdfSTAMPA_FP", false}, Case{"xlsASSEMBLA", true}}) {
        JobRig rig({"OK"});
        fs::create_directories(rig.wDrive / "Norvesta"); // the insurer's root
        rig.addDocument(JobRig::Doc().of("RS", "NA"));
        rig.addDocument(JobRig::Doc().of("PE", "OX"));
        bool broken = false;
        rig.products.onCall = [&](const std::string& call) {
            if (broken || call.rfind(c.breakAt, 0) != 0)
                return;
            broken = true;
            // The journal's name now names a folder: no line can be appended to it.
            for (const auto& e : fs::directory_iterator(rig.fx.dir / "____lavori"))
                if (e.path().extension() == ".lavoro") {
                    fs::remove(e.path());
                    fs::create_directory(e.path());
                }
        };
        rig.runs->jobMakeALL(true);

        std::vector<std::string> want = {
            "jobMakeALL: START **************",        "    leggiNewMAIL: START **************",
            "    updateLIST: START **************",    "    lvwFILE: Count [2]",
            "    extractCSV: RS START **************", "             : RS " + journal};
        if (c.nextBuilt)
            for (const std::string& line : {std::string("    extractCSV: PE START **************"),
                                            std::string("             : PE ") + jobs::kResultDone})
                want.push_back(line);
        want.push_back("jobMakeALL: END   **************");
        EXPECT_EQ(runLines(rig), want) << c.breakAt;
        const std::string transcript = rig.fx.transcript();
        const size_t box = transcript.find("Impossibile scrivere il giornale del lavoro.");
        EXPECT_NE(box, std::string::npos) << c.breakAt;
        EXPECT_EQ(transcript.find("Impossibile scrivere il giornale del lavoro.", box + 1),
                  std::string::npos)
            << c.breakAt;
    }
}

TEST(JobRuns, CancelledQuestionTouchesNothing) {
    JobRig rig({"Cancel"});
    rig.addDocument(JobRig::Doc());
    rig.runs->jobMakeALL(true);
    EXPECT_TRUE(runLines(rig).empty());
    EXPECT_TRUE(rig.host.calls.empty());
    EXPECT_EQ(rig.intakeRefreshes(), 0);
    EXPECT_NE(rig.fx.transcript().find(
                  "ATTENZIONE! | Vuoi creare ora le code di lavoro? | OKCancel | Cancel"),
              std::string::npos);
}

TEST(JobRuns, UnattendedRunOnlyOnWorkingDays) {
    JobRig rig;
    rig.fx.clock().set(platform::DateTime::ymd(2025, 12, 25, 7, 2, 0)); // Christmas
    rig.runs->jobMakeALL(false);
    EXPECT_TRUE(runLines(rig).empty());
    rig.fx.clock().set(platform::DateTime::ymd(2025, 12, 22, 7, 2, 0));
    rig.runs->jobMakeALL(false);
    EXPECT_EQ(runLines(rig).front(), "jobMakeALL: START **************");
}

TEST(JobRuns, ManualRunDateRules) {
    JobRig rig({"Cancel", "OK"});
    const std::string m = rig.addDocument(JobRig::Doc());
    rig.window->cmdEXPTag = "9";

    // Yesterday: refused.
    rig.window->dtpJOB = platform::DateTime::ymd(2025, 12, 15);
    rig.runs->cmdEXP_MouseDown();
    EXPECT_NE(rig.fx.transcript().find("ATTENZIONE | Non posso fare elaborazioni relative\\nad un "
                                       "giorno passato. | OK | "),
              std::string::npos);
    // Tomorrow: asks with both dates; Cancel builds nothing.
    rig.window->dtpJOB = platform::DateTime::ymd(2025, 12, 17);
    rig.runs->cmdEXP_MouseDown();
    const std::string question = "ATTENZIONE | Stai richiedendo una elaborazione\\nche preve "
                                 "l'invio il giorno 17/12/2025.\\n\\nOggi è il 16/12/2025.\\n\\n"
                                 "Sei sicuro di questa data? | OKCancel | ";
    EXPECT_NE(rig.fx.transcript().find(platform::cp1252ToUtf8(question) + "Cancel"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(rig.inIntake(m)));
    EXPECT_FALSE(fs::exists(rig.wDrive / "qmz_ftp" / "VornSeRVer" / "PE"));
    // OK: built for the chosen date.
    rig.runs->cmdEXP_MouseDown();
    EXPECT_EQ(rig.svc().dialogs().statusText(1), "dati esportati correttamente");
    EXPECT_TRUE(fs::exists(rig.wDrive / "qmz_ftp" / "VornSeRVer" / "PE" /
                           "20251216_0702_00000000_OXEL" / "VR_20251217_OXEL_S9991.GU"));
    EXPECT_EQ(JobRig::read(rig.inIntake(JobRig::clsid(1) + ".002")).substr(0, 10), "17-12-2025");
    EXPECT_TRUE(runLines(rig).empty()); // the manual run writes no run lines
}

TEST(JobRuns, ShippingDayRule) {
    struct Case {
        const char* pattern;
        int weekday;
        size_t waiting;
        int busteMIN;
        bool ships;
    };
    for (const Case& c : std::vector<Case>{
             {"2121200", 1, 0, 30, true},
             {"2121200", 2, 29, 30, false},
             {"2121200", 2, 30, 30, true},
             {"2121200", 6, 500, 30, false},
             {"212120", 1, 0, 30, true},    // six digits: the default pattern
             {"21A1200", 2, 29, 30, false}, // a letter: the default pattern
             {"0000002", 7, 0, 30, true},
             {"1111111", 3, 30, 0, true}, // busteMIN 0 counts as 30
             {"1111111", 3, 29, 0, false},
         })
        EXPECT_EQ(jobs::giornoDiINVIO(c.pattern, c.weekday, c.waiting, c.busteMIN), c.ships)
            << c.pattern << " " << c.weekday << " " << c.waiting;
}

} // namespace
} // namespace vorn::test
