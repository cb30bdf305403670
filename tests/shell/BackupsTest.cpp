// Full and daily backups checked with diff -r, archives listed with unzip -Z1, extraction of
// archives from outside that name paths beyond their folder.
#include "scheduler_fixture.h"
#include "support/daily_log.h"
#include "support/tools.h"

#include "shell/backups.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

using vorn::platform::DateTime;
using vorn::shell::Backups;
using vorn::test::SchedulerSite;
using vorn::test::TestFolder;
using vorn::test::ToolResult;
namespace fs = std::filesystem;

namespace {

// A checking tool, its standard output and error together.
ToolResult run(const std::string& command) {
    ToolResult r;
    // shell() stores the exit status through the pointer while it returns the text, so both halves
    // of the result come from one run of the command.
    r.out = vorn::test::shell(command, &r.exitCode);
    return r;
}

// Paths are pasted into command lines as text, so a folder name with a space or another shell
// character must still arrive as one argument.
std::string q(const fs::path& p) { return vorn::test::quote(p.string()); }

void setTime(const fs::path& p, int64_t unixSeconds) {
    // The file clock may count from another epoch than Unix time, so the seconds go through
    // system_clock and from_sys instead of being cast.
    fs::last_write_time(
        p, fs::file_time_type::clock::from_sys(
               std::chrono::system_clock::time_point(std::chrono::seconds(unixSeconds))));
}

// An intake tree with what a plain copy tends to lose: hidden files and folders, empty
// folders, nested folders, a name outside ASCII. The site's host records the mails and holds
// the root and the flag.
struct BackupSite : SchedulerSite {
    // The default start of 20:00:05 on 8 April 2025 comes back in expected names such as
    // BAK_20250408_200005. The answers are handed to the base site, whose dialogs use them up in
    // order.
    BackupSite(DateTime start = DateTime::ymd(2025, 4, 8, 20, 0, 5),
               std::vector<std::string> answers = {})
        : SchedulerSite(start, std::move(answers)) {
        intake = fx.dir / "intake";
        // The expected counts rest on this tree: six files, and six folders (.cache, tracking,
        // tracking/log, empty, nested, nested/also empty). An entry added here changes those
        // counts, and a top-level file also changes the archive listing.
        TestFolder::write(intake / "0001.txt", "meta 1\r\n");
        TestFolder::write(intake / "0001.pdf", "%PDF-1.4 one");
        TestFolder::write(intake / ".hidden", "not for the eye");
        TestFolder::write(intake / ".cache" / "state", "s");
        TestFolder::write(intake / "tracking" / "log" / "2025.log", "log");
        TestFolder::write(intake / "citt\xC3\xA0.txt", "name in UTF-8 on disk");
        fs::create_directories(intake / "empty");
        fs::create_directories(intake / "nested" / "also empty");
        // The backup puts *.* straight after this text, as the logged xcopy line shows, so it has
        // to end in a separator.
        s.general.pathFTP = intake.string() + "/";
        s.backup.bakDIR = (fx.dir / "full").string() + "/";
        // The text ends in a backslash although the rest is a host path. The archive is later
        // looked for inside the zip folder on disk, so the backslash has to work as a separator
        // there.
        s.backup.bakZipDIR = (fx.dir / "zip").string() + "\\";
        // This value shows up in the log of backupDAY but takes no part in the target, which is
        // built from root.
        s.backup.bakDayPATH = "N:\\_BACKUP_VornServer\\";
        root = (fx.dir / "prod").string() + "\\";
    }

    // The file name is fixed to 8 April 2025, so this suits sites whose clock stands on that day.
    // The midnight test starts on 9 April and reads the progress panel instead.
    std::vector<std::string> log() const {
        return vorn::test::dailyLogLines(fx.dir / "2025-04-08_VornServer_ZIRA.log");
    }

    fs::path intake;
};

} // namespace

TEST(Backups, TheFullBackupMirrorsTheWholeTree) {
    BackupSite site;
    // With false the backup starts without a question; with true it asks first, as the test of the
    // menu entries shows.
    site.backups->backupALL(false);
    // The copy outlives the call that started it. finishCopies ends the wait and returns how many
    // copies there were, so the comparison must come after it or it could meet a half-filled
    // folder.
    EXPECT_EQ(site.backups->finishCopies(), 1u);
    // diff -r also names entries found on one side only, so a lost empty folder or hidden file
    // gives output and a non-zero exit code.
    const ToolResult diff = run("diff -r " + q(site.intake) + " " + q(site.fx.dir / "full"));
    EXPECT_EQ(diff.exitCode, 0) << diff.out;
    EXPECT_EQ(diff.out, "");
    const std::string in = site.intake.string() + "/";
    const std::string full = (site.fx.dir / "full").string() + "/";
    // FINE closes the call that starts the copy, while COPIA OK with the counts is written once
    // the copy has ended, hence their order.
    EXPECT_EQ(site.log(),
              (std::vector<std::string>{
                  "backupALL: AVVIO",
                  "    pathFTP: |" + in + "|",
                  "    bakDataFOLDER: |" + full + "|",
                  "    shell: |xcopy \"" + in + "*.*\" \"" + full + "\" /s /e /v /c /h /y /d|",
                  "backupALL: FINE",
                  "backupALL: COPIA OK|" + full + "|files 6|skipped 0|folders 6|errors 0|",
              }));
    // No question, no mail; the mode came back (manual: job panel on view).
    EXPECT_TRUE(site.fx.dialogs().entries().empty());
    EXPECT_TRUE(site.mails.empty());
    EXPECT_EQ(site.view.calls.back(), "mode(0,1,** NON ATTIVO IN QUESTO CONTESTO **)");
}

TEST(Backups, ASecondFullBackupCopiesOnlyNewerFiles) {
    BackupSite site;
    site.backups->backupALL(false);
    site.backups->finishCopies();
    const fs::path full = site.fx.dir / "full";
    // The source of one file touched later; a copy newer than its source is left alone; a
    // file only in the backup stays.
    TestFolder::write(site.intake / "0001.txt", "meta 1 changed\r\n");
    // 1900000000 falls in March 2030, clearly later than the time on the first copy. Without it
    // the two writes could lie so close together that the source might not count as newer.
    setTime(site.intake / "0001.txt", 1900000000);
    TestFolder::write(full / "0001.pdf", "edited in the backup");
    setTime(full / "0001.pdf", 1900000000);
    TestFolder::write(full / "old.txt", "from an earlier day");
    site.backups->backupALL(false);
    site.backups->finishCopies();
    // Of the six source files only 0001.txt is newer than its copy. The skipped five are 0001.pdf,
    // whose copy is newer, and the four left untouched. All six folders exist already, so none is
    // counted, and old.txt has no source and enters no count.
    EXPECT_EQ(site.log().back(),
              "backupALL: COPIA OK|" + full.string() + "/|files 1|skipped 5|folders 0|errors 0|");
    EXPECT_EQ(TestFolder::read(full / "0001.txt"), "meta 1 changed\r\n");
    // The copy takes over the time of its source. The next run compares these two times, so a copy
    // stamped with the moment of copying would spoil the test for newer files.
    EXPECT_EQ(fs::last_write_time(full / "0001.txt"),
              fs::last_write_time(site.intake / "0001.txt"));
    EXPECT_EQ(TestFolder::read(full / "0001.pdf"), "edited in the backup");
    EXPECT_TRUE(fs::exists(full / "old.txt"));
}

TEST(Backups, TheDailyBackupMailsItsOutcomeWhenTheCopyHasEnded) {
    BackupSite site;
    site.backups->backupDAY(false);
    // The copy has been started; the mail waits for its end.
    EXPECT_TRUE(site.mails.empty());
    EXPECT_EQ(site.backups->finishCopies(), 1u);
    // An unasked run names its folder by date and _AUTO, so a second one on the same day would get
    // the same name. A run confirmed in the box gets date and time instead.
    const fs::path target = site.fx.dir / "prod" / "i40_VornSERVER" / "20250408_AUTO";
    const ToolResult diff = run("diff -r " + q(site.intake) + " " + q(target));
    EXPECT_EQ(diff.exitCode, 0) << diff.out;
    // The same folder as it appears in log and mail: root and the parts after it joined with
    // backslashes, while target above is the path on disk.
    const std::string targetText = site.root + "i40_VornSERVER\\20250408_AUTO\\";
    // ASSERT stops the test here if the mail did not come, because the next lines index mails[0].
    ASSERT_EQ(site.mails.size(), 1u);
    EXPECT_EQ(site.mails[0].subject, "[DAILY BACKUP]");
    EXPECT_EQ(site.mails[0].body, "Vorn Server ZIRA\r\ndaily backup done!\r\ntarget: " +
                                      targetText + "\r\ncopied files: 6, errors: 0");
    EXPECT_EQ(site.mails[0].count, 3);
    const std::string in = site.intake.string() + "/";
    EXPECT_EQ(
        site.log(),
        (std::vector<std::string>{
            "backupDAY: AVVIO",
            "    datTIME: |20250408_AUTO|",
            "    pathFTP: |" + in + "*.*|",
            "    bakDayPATH: |N:\\_BACKUP_VornServer\\|",
            "    dstPATH: |" + targetText + "|",
            "    shell: |xcopy \"" + in + "*.*\" \"" + targetText + "\" /s /e /v /c /h /y /d|",
            "backupDAY: FINE",
            "backupDAY: COPIA OK|" + targetText + "|files 6|skipped 0|folders 6|errors 0|",
        }));
}

TEST(Backups, AFailedDailyCopyIsReportedAsFailed) {
    BackupSite site;
    // Where the source has a folder the target holds a file: that part cannot be copied.
    const fs::path target = site.fx.dir / "prod" / "i40_VornSERVER" / "20250408_AUTO";
    // The write also creates the dated folder, so the copy meets an existing target in which only
    // the name tracking is taken.
    TestFolder::write(target / "tracking", "in the way");
    site.backups->backupDAY(false);
    site.backups->finishCopies();
    ASSERT_EQ(site.mails.size(), 1u);
    // rfind with start position 0 can match at the beginning only, so this checks the opening of
    // the mail and leaves the rest to the next check.
    EXPECT_EQ(site.mails[0].body.rfind("Vorn Server ZIRA\r\ndaily backup FAILED!\r\n", 0), 0u);
    // The blocked folder counts as one error, although tracking also holds the folder log and a
    // file that cannot be copied either. The first error names the path in the target, not the
    // source.
    EXPECT_NE(
        site.mails[0].body.find("errors: 1\r\nfirst error: " + (target / "tracking").string()),
        std::string::npos)
        << site.mails[0].body;
    // The summary line comes first and the failed path after it, so the summary is the last but
    // one line of the log.
    EXPECT_EQ(site.log()[site.log().size() - 2].rfind("backupDAY: COPIA CON ERRORI|", 0), 0u);
    EXPECT_EQ(site.log().back(),
              "    **ERROR** backupDAY: |" + (target / "tracking").string() + "|");
    // The rest was copied all the same.
    EXPECT_EQ(TestFolder::read(target / ".cache" / "state"), "s");

    // Without a production-log root there is no target at all.
    BackupSite rootless;
    rootless.root = "";
    rootless.backups->backupDAY(false);
    // No copy was started, so there is no end to wait for: the mail is there as soon as backupDAY
    // returns, without finishCopies.
    EXPECT_EQ(rootless.backups->copiesRunning(), 0u);
    ASSERT_EQ(rootless.mails.size(), 1u);
    // The brackets enclose the target folder, which is empty here because root is.
    EXPECT_EQ(rootless.mails[0].body,
              "Vorn Server ZIRA\r\ndaily backup FAILED!\r\ntarget folder not available: []");
}

TEST(Backups, QuestionsOfTheMenuEntries) {
    // No to both: only the opening line. Yes to the daily backup: a folder named to the second.
    BackupSite site(DateTime::ymd(2025, 4, 8, 11, 12, 13), {"No", "No", "Yes"});
    // The three answers are used in order: No to this question, No to the first daily one, Yes to
    // the second daily one further down.
    site.backups->backupALL(true);
    site.backups->backupDAY(true);
    // This has to be checked before the third call, which adds its own lines to the same log.
    EXPECT_EQ(site.log(), (std::vector<std::string>{"backupALL: AVVIO", "backupDAY: AVVIO"}));
    site.backups->backupDAY(true);
    site.backups->finishCopies();
    // The site's clock stands at 11:12:13, which gives the second half of the folder name.
    EXPECT_TRUE(fs::is_directory(site.fx.dir / "prod" / "i40_VornSERVER" / "20250408_111213"));
    const std::string full = (site.fx.dir / "full").string() + "/";
    const std::string daily = site.root + "i40_VornSERVER\\";
    // The transcript writes line breaks inside a box as backslash and n, and ends each box with a
    // real newline. The daily question names the parent folder, not the dated one that will be
    // made.
    EXPECT_EQ(site.fx.transcript(),
              "Backup orario | Vuoi effettuare ora la copia dei dati in\\n[" + full +
                  "] | YesNo | No\n"
                  "Backup giornaliero | Vuoi effettuare ora il backup su\\n\\n[" +
                  daily +
                  "] ? | YesNo | No\n"
                  "Backup giornaliero | Vuoi effettuare ora il backup su\\n\\n[" +
                  daily + "] ? | YesNo | Yes\n");
    // The one mail belongs to the confirmed run; the declined one sent nothing.
    EXPECT_EQ(site.mails.size(), 1u);
}

TEST(Backups, AMissingIntakeFolderEndsEarly) {
    BackupSite site;
    site.s.general.pathFTP = (site.fx.dir / "gone").string() + "/";
    // Starting in automatic mode makes the later check meaningful: an early return must also bring
    // back the mode it found.
    site.mode->setAUTO(true, false, "x");
    site.backups->backupALL(false);
    site.backups->backupDAY(false);
    const std::string gone = (site.fx.dir / "gone").string() + "/";
    // backupALL stops after logging the source, backupDAY already after the folder name. Neither
    // gets as far as its FINE line.
    EXPECT_EQ(site.log(),
              (std::vector<std::string>{"backupALL: AVVIO", "    pathFTP: |" + gone + "|",
                                        "backupDAY: AVVIO", "    datTIME: |20250408_AUTO|"}));
    EXPECT_TRUE(site.mode->automatic());
    EXPECT_EQ(site.backups->copiesRunning(), 0u);
    EXPECT_FALSE(fs::exists(site.fx.dir / "full"));
}

TEST(Backups, TheArchiveHoldsTheTopLevelFilesOnly) {
    BackupSite site;
    // Not forced and nothing listed: three lines and no archive.
    site.backups->zipFOLDER(false);
    EXPECT_EQ(site.log(), (std::vector<std::string>{"zipFOLDER: AVVIO", "    daZIPPARE: |False|",
                                                    "    foRZA: |False|"}));
    site.daZIPPARE = true;
    site.backups->zipFOLDER(false);
    // The run uses up the flag, so another unforced call would not make a second archive by
    // itself.
    EXPECT_FALSE(site.daZIPPARE);
    const fs::path zip = site.fx.dir / "zip" / "BAK_20250408_200005_VornSERVER_FTP.zip";
    ASSERT_TRUE(fs::exists(zip));
    // LC_ALL=C sorts by byte value, dot before digits before letters, whatever the locale of the
    // machine and the order in which files were added.
    const ToolResult list = run("unzip -Z1 " + q(zip) + " | LC_ALL=C sort");
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.out, ".hidden\n0001.pdf\n0001.txt\ncitt\xC3\xA0.txt\n");
    EXPECT_EQ(run("unzip -p " + q(zip) + " 0001.pdf").out, "%PDF-1.4 one");
    EXPECT_EQ(run("unzip -tq " + q(zip)).exitCode, 0);
    const std::string in = site.intake.string() + "/";
    const std::string zipDir = (site.fx.dir / "zip").string() + "\\";
    const std::vector<std::string> log = site.log();
    // The first three lines belong to the earlier call that did nothing. The zippaDIR lines stand
    // between those of zipFOLDER because it does the packing.
    EXPECT_EQ(
        std::vector<std::string>(log.begin() + 3, log.end()),
        (std::vector<std::string>{
            "zipFOLDER: AVVIO", "    daZIPPARE: |True|", "    foRZA: |False|",
            "    pathFTP: |" + in + "|", "    bakZipFOLDER: |" + zipDir + "|",
            "    zNAME: |BAK_20250408_200005_VornSERVER_FTP.zip|", "clkMANAGER|zippaDIR: AVVIO",
            "    doVE: |" + zipDir + "BAK_20250408_200005_VornSERVER_FTP.zip|",
            "    coSA: |" + in + "|", "    coME: |*.*|", "    withFOLDERS: |False|",
            "clkMANAGER|zippaDIR: FINE", "    BakZIP Orario: ok!", "zipFOLDER: FINE"}));
}

TEST(Backups, ProgressLinesOfTheArchiveCountOnAcrossMidnight) {
    BackupSite site(DateTime::ymd(2025, 4, 9, 0, 0, 10));
    // The tag holds seconds since midnight. The clock stands at second 10, so the plain difference
    // is 10 - 86390 = -86380; adding the 86400 of a day gives 20, shown as 0020,0.
    site.svc().window().lisWIP.setTag("86390"); // the panel opened at 23:59:50
    site.backups->zipFOLDER(true);
    std::vector<std::string> lines;
    for (const auto& r : site.svc().window().lisWIP.rows())
        lines.push_back(r.text());
    const std::string in = site.intake.string() + "/";
    const std::string zipDir = (site.fx.dir / "zip").string() + "\\";
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "0020,0 AVVIO Backup COMPRESSO", "0020,0   backup di: " + in,
                         "0020,0   backup in: " + zipDir,
                         "0020,0   backup su: BAK_20250409_000010_VornSERVER_FTP.zip",
                         "0020,0   backup OK", "0020,0 FINE Backup COMPRESSO"}));
    // Rows count from 0, so 5 is the last of the six: the newest line stays selected.
    EXPECT_EQ(site.svc().window().lisWIP.selected(), 5u);
}

TEST(Backups, ZipHelpers) {
    BackupSite site;
    auto& svc = site.svc();
    const std::string du = (site.fx.dir / "_du").string() + "\\";
    TestFolder::write(site.fx.dir / "_du" / "list1.csv", "1;2\r\n");
    TestFolder::write(site.fx.dir / "_du" / "list2.csv", "3;4\r\n");
    TestFolder::write(site.fx.dir / "_du" / "sub" / "list3.csv", "5\r\n");
    const std::string zip = (site.fx.dir / "du.zip").string();
    // Adding to an archive that does not exist fails at its first step.
    EXPECT_FALSE(vorn::shell::zippaFILE(svc, zip, du, "list1.csv", false, false));
    EXPECT_EQ(site.log().back(), "    zippaFILE|OpenZip/NewZip: FINE|ERRORE");
    EXPECT_TRUE(vorn::shell::zippaFILE(svc, zip, du, "list1.csv", false, true));
    // The name is asked for in capitals but stored as it is spelled on disk. The last argument is
    // false again, and this time it works because the archive exists.
    EXPECT_TRUE(vorn::shell::zippaFILE(svc, zip, du, "LIST2.CSV", true, false));
    // No sort here: the entries are expected in the order in which they were added.
    EXPECT_EQ(run("unzip -Z1 " + q(zip)).out, "list1.csv\nlist2.csv\n");
    EXPECT_EQ(site.log().back(), "clkMANAGER|zippaFILE: FINE");
    // With subfolders the folder names go in.
    const std::string tree = (site.fx.dir / "tree.zip").string();
    EXPECT_TRUE(vorn::shell::zippaDIR(svc, tree, du, "*.csv", true));
    EXPECT_EQ(run("unzip -Z1 " + q(tree) + " | LC_ALL=C sort").out,
              "list1.csv\nlist2.csv\nsub/\nsub/list3.csv\n");
    // A folder that is not there.
    EXPECT_FALSE(vorn::shell::zippaDIR(svc, tree, du + "none\\", "*.*", false));
    EXPECT_EQ(site.log().back(), "    AppendFiles: FINE|ERRORE");
    // The folder for the archive is missing and is not created, so the failure comes at NewZip,
    // before any source file is read.
    EXPECT_FALSE(
        vorn::shell::zippaDIR(svc, (site.fx.dir / "no" / "x.zip").string(), du, "*.*", false));
    EXPECT_EQ(site.log().back(), "    NewZip: FINE|ERRORE");
    // An empty selection still makes a valid archive.
    const std::string empty = (site.fx.dir / "empty.zip").string();
    EXPECT_TRUE(vorn::shell::zippaDIR(svc, empty, du, "*.pdf", false));
    // Python's zipfile serves as an independent reader: 0 entries, and None from testzip, which
    // means no damaged entry.
    EXPECT_EQ(run("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                  "print(len(z.namelist()), z.testzip())\" " +
                  q(empty))
                  .out,
              "0 None\n");
    // Round trip.
    const std::string out = (site.fx.dir / "out").string() + "/";
    EXPECT_TRUE(vorn::shell::unzippaFILE(svc, tree, out));
    // The failed zippaDIR call with the missing source named this same tree.zip. An empty diff
    // therefore also shows that it left the earlier archive whole.
    EXPECT_EQ(run("diff -r " + q(site.fx.dir / "_du") + " " + q(site.fx.dir / "out")).out, "");
    EXPECT_FALSE(vorn::shell::unzippaFILE(svc, (site.fx.dir / "none.zip").string(), out));
    TestFolder::write(site.fx.dir / "not.zip", "plain text");
    EXPECT_FALSE(vorn::shell::unzippaFILE(svc, (site.fx.dir / "not.zip").string(), out));
}

TEST(Backups, ExtractionRefusesEntriesThatLeaveTheFolder) {
    BackupSite site;
    const fs::path zip = site.fx.dir / "reports.zip";
    const fs::path target = site.fx.dir / "work" / "temp";
    fs::create_directories(target);
    fs::create_directories(site.fx.dir / "elsewhere");
    // A link inside the target folder that points out of it.
    fs::create_directory_symlink(site.fx.dir / "elsewhere", target / "link");
    // The backslash name passes three layers of escaping: eight in this literal are four in the
    // command, two after the shell's double quotes and one in the Python string, so the entry is
    // ..\win.txt.
    const ToolResult made =
        run("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w'); "
            "[z.writestr(n, 'x') for n in ['good.txt','ok/inner.txt','../evil.txt','/abs.txt',"
            "'a/../../evil2.txt','..\\\\\\\\win.txt','C:/drive.txt','link/through.txt']]; "
            "z.close()\" " +
            q(zip));
    ASSERT_EQ(made.exitCode, 0) << made.out;
    // Refused entries are skipped and logged, and the call still returns true for the rest of the
    // archive.
    EXPECT_TRUE(vorn::shell::unzippaFILE(site.svc(), zip.string(), target.string() + "/"));
    EXPECT_EQ(TestFolder::read(target / "good.txt"), "x");
    EXPECT_EQ(TestFolder::read(target / "ok" / "inner.txt"), "x");
    EXPECT_FALSE(fs::exists(site.fx.dir / "work" / "evil.txt"));
    EXPECT_FALSE(fs::exists(site.fx.dir / "evil2.txt"));
    EXPECT_FALSE(fs::exists(site.fx.dir / "work" / "win.txt"));
    EXPECT_FALSE(fs::exists("/abs.txt"));
    // The name link/through.txt looks harmless as text; only the link on disk leads it out of the
    // target, so a check of the name alone would have let it write here.
    EXPECT_TRUE(fs::is_empty(site.fx.dir / "elsewhere"));
    std::vector<std::string> refused;
    for (const auto& l : site.log())
        refused.push_back(l);
    const std::string z = "|" + zip.string() + "|";
    // The refusals follow the order of the entries in the archive, and accepted entries leave no
    // line in the log.
    EXPECT_EQ(refused, (std::vector<std::string>{
                           "    unzippaFILE|REFUSED: |../evil.txt|" + z,
                           "    unzippaFILE|REFUSED: |/abs.txt|" + z,
                           "    unzippaFILE|REFUSED: |a/../../evil2.txt|" + z,
                           "    unzippaFILE|REFUSED: |..\\win.txt|" + z,
                           "    unzippaFILE|REFUSED: |C:/drive.txt|" + z,
                           "    unzippaFILE|REFUSED: |link/through.txt|" + z,
                       }));
}
