// The real program's tracking against the loopback sshd and SMTP sink: under libfaketime the
// scheduler starts the nightly run once in the timeSFTP window, the run writes the receipts and
// the database row, and the "[PT SFTP]" warning that follows says how it ended. A link or a FIFO
// planted in the temp folder or at the day's tracking log is refused with one line, its lines go
// to the daily log, and SIGTERM still ends the server.
#include "sftp_chroot_lock.h"
#include "support/tcp_sockets.h"
#include "tests/app/program_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

using vorn::test::TestFolder;
using namespace vorn::test::e2e;

namespace {

// An unset variable and an empty one give the same result, an empty string, so the constructor of
// Installation can refuse both with one check.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Keeps failure messages short: only the last 3000 bytes are shown, where the end of a run stands.
// The cut goes by bytes, so the first line shown may begin in the middle.
std::string tail(const std::string& text) {
    return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
}

// Ties the pieces of the one waiting document together: the intake file (.001), its two receipts
// (.002 and .003) and the row in Posta all carry this id.
const char* kClsid = "5D0C0E1A-0000-4000-8000-0000000000E2";

// A 326-character registered-mail record.
std::string rmRecord(const std::string& code, const std::string& name, const std::string& status,
                     const std::string& cause, const std::string& date) {
    // The record is made of fixed byte columns: the code at 1, the name at 13, status at 242,
    // cause at 244, date at 246. Each replacement is as long as what it overwrites, so the record
    // stays 326 bytes, provided status and cause have two characters. A 12-character code fills
    // columns 1 to 12 and ends just before the name; a longer one would be overwritten by it.
    std::string r(326, ' ');
    r[0] = 'R';
    r.replace(1, code.size(), code);
    r.replace(13, name.size(), name);
    r.replace(242, 2, status);
    r.replace(244, 2, cause);
    r.replace(246, date.size(), date);
    return r;
}

// A scratch installation whose tracking reaches the loopback sshd and whose warnings go to the
// loopback SMTP sink, with one document waiting for its outcome and its report on the server.
struct Installation {
    // Declared first, so it is destroyed last: the folder outlives the other members and is still
    // there while the destructor's body runs.
    TestFolder dir;
    fs::path exe, intake, clock, log, report;
    std::string code, mailbox;

    // With `rmPeer`, the registered-mail reports come from that peer (its folder is `rmRoot`)
    // with the SFTP limits `sftpLimits` ("IdleTimeoutMs=...\r\n").
    explicit Installation(const vorn::test::StallingSftpPeer* rmPeer = nullptr,
                          const fs::path& rmRoot = {}, const std::string& sftpLimits = "") {
        // The environment is checked before anything is written, and the exception names the
        // missing variable instead of letting the program fail later on an empty port or folder.
        for (const char* v :
             {"TEST_SFTP_PORT", "TEST_SFTP_USER", "TEST_SFTP_PASS", "TEST_SFTP_ROOT",
              "TEST_SFTP_KNOWN_HOSTS", "TEST_SMTP_PORT", "TEST_SMTP_OUTDIR"})
            if (env(v).empty())
                throw std::runtime_error(std::string(v) + " is not set");
        intake = dir / "shares" / "intake" / "qmz_ftp";
        const std::string pid = std::to_string(::getpid());
        // Always 12 characters: an 8, seven digits from the process id and 0001. Process 4321
        // gives 800043210001. Two test processes running at once thus look for different codes on
        // the shared server. The min keeps the padding length from wrapping below zero for an id
        // of more than seven digits.
        code =
            "8" + std::string(7 - std::min<size_t>(7, pid.size()), '0') + pid.substr(0, 7) + "0001";
        // The sink's folder is shared as well, so the mailbox carries the process id and mails()
        // can pick out this installation's messages by it.
        mailbox = "trk" + pid + "@test.invalid";
        // The two accounts are separate on purpose: the registered-mail one (rm) can be moved to a
        // stalling peer, while the timed-mail one (pt) stays on the real sshd with a password that
        // fails. A caller's sftpLimits replaces the default IdleTimeoutMs line as a whole, so a
        // caller who passes other limits must repeat that one to keep it. The reset time, 21:58,
        // lies before the tracking time, 22:00, because the first clears the latch that the second
        // needs.
        const ProgramIni settings{
            .impostazioni = "timerMS=2500\r\n"
                            "avviARE=1\r\n"
                            "autoSFTP=1\r\n",
            .backup = "faiBAK=0\r\n"
                      "bakDIR=B:\\full\r\n"
                      "bakZipDIR=B:\\zip\\\r\n",
            .industria40 = kProductionLogsOff,
            .sections = "[Orari]\r\n"
                        "timeRESET=2158\r\n"
                        "timeSFTP=2200\r\n"
                        "[SFTP]\r\n"
                        "ConnectTimeoutMs=60000\r\n" +
                        (sftpLimits.empty() ? "IdleTimeoutMs=60000\r\n" : sftpLimits) +
                        "knownHOSTS=" +
                        (rmPeer ? rmPeer->knownHosts.string() : env("TEST_SFTP_KNOWN_HOSTS")) +
                        "\r\n"
                        "rmHOST=127.0.0.1\r\n"
                        "rmPORT=" +
                        (rmPeer ? std::to_string(rmPeer->port) : env("TEST_SFTP_PORT")) +
                        "\r\n"
                        "rmUSER=" +
                        (rmPeer ? rmPeer->user : env("TEST_SFTP_USER")) +
                        "\r\n"
                        "rmPSWD=" +
                        (rmPeer ? rmPeer->password : env("TEST_SFTP_PASS")) +
                        "\r\n"
                        "ptHOST=127.0.0.1\r\n"
                        "ptPORT=" +
                        env("TEST_SFTP_PORT") +
                        "\r\n"
                        "ptUSER=" +
                        env("TEST_SFTP_USER") +
                        "\r\n"
                        "ptPSWD=wrong-password\r\n"
                        "[Notifiche]\r\n"
                        "notifySTOP=0\r\n"
                        "senderSMTP=127.0.0.1\r\n"
                        "senderPORT=" +
                        env("TEST_SMTP_PORT") +
                        "\r\n"
                        "senderMAIL=" +
                        env("TEST_SMTP_USER") +
                        "\r\n"
                        "senderUSER=" +
                        env("TEST_SMTP_USER") +
                        "\r\n"
                        "senderPSWD=" +
                        env("TEST_SMTP_PASS") +
                        "\r\n"
                        "mailWNG=1\r\n"
                        "mailWNG1=" +
                        mailbox + "\r\n" + kDuTemp};
        exe = installProgram(dir, settings.text(), {"backup", "prodlog/logs"},
                             "[Drives]\r\n"
                             "B:=backup\r\n"
                             "P:=prodlog\r\n");
        // The document as it waits before the run: handed over on 4 March with the same code as
        // the report's record, which is how the outcome finds its way to this id.
        TestFolder::write(intake / (std::string(kClsid) + ".001"),
                          "04-03-2026 07:00:00\r\n" + code +
                              "\r\nPRESO IN CARICO\r\n\r\n\r\n\r\n\r\n\r\n");
        // The name carries the process id because the server's folder may be shared with other
        // test processes. It lies outside dir, so the destructor has to remove it by itself.
        report = (rmPeer ? rmRoot : fs::path(env("TEST_SFTP_ROOT"))) / "RENDICONTAZIONE" /
                 ("trk" + pid + "_e2e.txt");
        // A header of 326 bytes, then one record of the same length. Status 02 and cause 08 come
        // back in the receipt as "Inviato in giacenza" and "Compiuta Giacenza", and 20260305 as
        // 05/03/2026; the tests below compare with these texts.
        TestFolder::write(report, "H" + std::string(325, '0') +
                                      rmRecord(code, "NICCOLÒ FORLÌ", "02", "08", "20260305"));
        // The .mdb file is an SQLite database here. The && lets the row be inserted only after the
        // schema has loaded, and a failure of either command reaches rc and stops the test with
        // the shell's output.
        int rc = 0;
        const std::string out =
            shell("sqlite3 '" + (dir / "VornSERVER_ZIRA.mdb").string() + "' < '" + VORN_SOURCE_DIR +
                      "/backoffice/schema/production_db.sql' && "
                      "sqlite3 '" +
                      (dir / "VornSERVER_ZIRA.mdb").string() +
                      "' \"INSERT INTO Posta (clsid) VALUES ('" + kClsid + "')\"",
                  &rc);
        if (rc != 0)
            throw std::runtime_error(out);
        // Only the path is set here. Each test writes the time with setClock before it starts the
        // program, and may move it later while the program runs.
        clock = dir / "faketime.txt";
    }
    // VORN_KEEP_E2E names a folder that receives a copy of the installation for a look after the
    // test. The error code keeps both file operations from throwing, since an exception leaving a
    // destructor would end the test process.
    ~Installation() {
        std::error_code ec;
        if (std::getenv("VORN_KEEP_E2E"))
            fs::copy(dir.path(), std::getenv("VORN_KEEP_E2E"), fs::copy_options::recursive, ec);
        fs::remove(report, ec);
    }

    // The messages the sink delivered to this installation's warning mailbox.
    std::vector<std::string> mails() const {
        std::vector<std::string> out;
        // The sink leaves two files per message, an envelope (.env.json) and the text (.eml),
        // under one base name. The envelope is searched for the mailbox and the text is what is
        // returned: for 7.env.json that is 7.eml.
        for (const auto& e : fs::directory_iterator(env("TEST_SMTP_OUTDIR"))) {
            const std::string name = e.path().filename().string();
            // The suffix has nine characters. The length test comes first because a shorter name
            // would make the subtraction wrap and substr throw.
            if (name.size() < 9 || name.substr(name.size() - 9) != ".env.json")
                continue;
            // The "trk" before the number and the "@" after it keep a mailbox from matching inside
            // another: trk21@ is not found in trk121@.
            if (TestFolder::read(e.path()).find(mailbox) == std::string::npos)
                continue;
            out.push_back(TestFolder::read(e.path().parent_path() /
                                           (name.substr(0, name.size() - 9) + ".eml")));
        }
        return out;
    }
};

// The peer's folder of the registered-mail reports.
void StallingPeerRoot(const TestFolder& root) { fs::create_directories(root / "RENDICONTAZIONE"); }

} // namespace

TEST(TrackingEndToEnd, TheSchedulerRunsTheNightlyTrackingOnceAndMailsHowItEnded) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    // The real sshd's folders are shared between tests, so the tests that fetch from them hold
    // this lock for their whole length. Those whose reports come from a peer of their own do
    // without it.
    vorn::testfix::ChrootLock lock;
    Installation inst;
    // Twenty minutes before the tracking time and outside the reset window, so that start-up ends
    // before either can act.
    setClock(inst.clock, utc(2026, 3, 10, 21, 40, 0));
    Program program(inst.exe, faketimeEnv(inst.dir.path(), inst.clock));
    ASSERT_TRUE(program.started());
    // The daily log is named after the faked date, not the real one.
    inst.log = inst.dir / "2026-03-10_VornServer_ZIRA.log";
    ASSERT_TRUE(
        waitFor(program, inst.dir / "transcript.txt", "frmINTRO |  | Splash | unload", 120s))
        << tail(TestFolder::read(inst.log)) << tail(TestFolder::read(inst.dir / "stdout.txt"));

    // Start-up set the daily latches; the reset (21:58 to 21:59) clears them, the run follows at
    // 22:00: twenty seconds of passes inside the reset window first.
    setClock(inst.clock, utc(2026, 3, 10, 21, 59, 40));
    // These words begin the closing line of a mail whether it was sent or not, so the wait only
    // says that the run got as far as its warning. Whether it was delivered is checked further
    // down, in the sink.
    ASSERT_TRUE(waitFor(program, inst.log, "MAIL SEND WARNING: FINE", 120s))
        << tail(TestFolder::read(inst.log)) << TestFolder::read(inst.dir / "transcript.txt")
        << tail(TestFolder::read(inst.dir / "stdout.txt"));
    // More ticks inside the window start nothing more.
    std::this_thread::sleep_for(6s);
    // Six seconds at timerMS=2500 leave room for two more passes of the scheduler, so a second
    // start would raise the count below to 2.
    const std::string text = TestFolder::read(inst.log);
    EXPECT_EQ(countOf(text, "trackUPDATEALL      timAUTO: "), 1u) << text;
    EXPECT_NE(text.find("2026-03-10 22:00:"), std::string::npos);
    for (const char* step :
         {"         Load2DCOMM START", "     sftpRACCMARKET START", "    parseRACCMARKET START",
          "      verRACCMARKET START", "      sftpPOSTATIME START", "     parsePOSTATIME START",
          "       verPOSTATIME START"})
        EXPECT_EQ(countOf(text, step), 1u) << step;
    // The two halves run one after the other: the registered-mail reports are matched before the
    // timed-mail download begins, so its failed login cannot cost the first outcome.
    EXPECT_LT(text.find("verRACCMARKET START"), text.find("sftpPOSTATIME START"));

    // The outcome of the report in the receipts and the database.
    const std::string base = (inst.intake / kClsid).string();
    EXPECT_EQ(TestFolder::read(base + ".003"),
              "05/03/2026\r\nInviato in giacenza\r\nCompiuta Giacenza\r\n");
    EXPECT_EQ(TestFolder::read(base + ".002"),
              ">> NON PRESENTE <<\r\n" + inst.code + "\r\nCONSEGNATO ALLE POSTE\r\n");
    // Both readable as the intake folder is (the server's own mask is 077): the sender's
    // program may run under another account.
    const auto readRights = [](const fs::path& p) {
        // Only the read bits of group and others are compared; the owner's bits say nothing about
        // another account.
        return static_cast<unsigned>(fs::status(p).permissions() &
                                     (fs::perms::group_read | fs::perms::others_read));
    };
    // Without this the two comparisons that follow would also hold for a folder and receipts that
    // nobody else can read.
    EXPECT_NE(readRights(inst.intake), 0u);
    EXPECT_EQ(readRights(base + ".003"), readRights(inst.intake));
    EXPECT_EQ(readRights(base + ".002"), readRights(inst.intake));
    // The mode bits of the file alone do not prove access, since the folders above it count too.
    // The receipt is therefore really read under another account and compared with what the test
    // itself reads.
    for (const char* ending : {".002", ".003"})
        EXPECT_EQ(readAsAnotherAccount(inst.dir.path(), base + ending),
                  TestFolder::read(base + ending))
            << ending;
    // The two outcome lines of the .003 receipt are joined by " - " in the database. The query has
    // no condition, so the single line of output also shows that the run updated the existing row
    // and added none.
    EXPECT_EQ(shell("sqlite3 '" + (inst.dir / "VornSERVER_ZIRA.mdb").string() +
                    "' \"SELECT data_tracking || '|' || stato_tracking FROM Posta\""),
              "05/03/2026|Inviato in giacenza - Compiuta Giacenza\n");
    // The timed-mail account's password is wrong: the warning says where the download stopped.
    const std::string trackingLog =
        TestFolder::read(inst.intake / "tracking" / "log" / "20260310_VornServer_ZIRA.log");
    // This line comes from the registered-mail session, the one that logged in and ended in the
    // regular way.
    EXPECT_NE(trackingLog.find("|close SFTP\r\n"), std::string::npos);
    // Searched from the end, because the registered-mail login wrote the same line earlier; the
    // last one belongs to the timed-mail login.
    const size_t stop = trackingLog.rfind("|autenticate to SFTP\r\n");
    ASSERT_NE(stop, std::string::npos) << trackingLog;
    // 22 is the length of the line just found with its line end, 15 that of what precedes the bar
    // in the next line. The comparison runs to the end of the log, so it proves that parsing
    // follows the failed login directly and that nothing comes after it.
    EXPECT_EQ(trackingLog.substr(stop + 22 + 15), "|POSTA TIME: parse downloaded data\r\n");
    EXPECT_EQ(trackingLog.find("wrong-password"), std::string::npos);

    // The sink must hold exactly one message for this mailbox: a second run, or a second warning
    // for the same run, would show here.
    const std::vector<std::string> mails = inst.mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find("tracking data NOT updated, the download stopped at:"),
              std::string::npos)
        << mails[0];
    // The mail names the same step, in the same spelling, as the last login line of the tracking
    // log.
    EXPECT_NE(mails[0].find("sftpPOSTATIME: autenticate to SFTP"), std::string::npos) << mails[0];

    EXPECT_EQ(program.stop(60s), 0);
    EXPECT_EQ(TestFolder::read(inst.dir / "transcript.txt").find("(none)"), std::string::npos);
}

TEST(TrackingEndToEnd, TheMenuRunAsksAndWritesTheReceiptsOnlyOnYes) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    vorn::testfix::ChrootLock lock;
    Installation inst;
    setClock(inst.clock, utc(2026, 3, 10, 12, 0, 0));
    const std::string base = (inst.intake / kClsid).string();
    // The script ends the program by itself, so this test waits for its exit with runToEnd and
    // sends no stop.
    const std::string actions = "menu t_FULL\nclose\n";
    // The transcript keeps a box on one line: the line break in the question is written as a
    // backslash and an n, hence the doubled backslash here. The chosen answer follows the last
    // bar, so each run appends its own.
    const std::string question =
        "TRACCIATURA SFTP PT | Vuoi eseguire tutti i controlli?\\nSar\xC3\xA0 "
        "necessario qualche minuto... | YesNo | ";

    // No: nothing is fetched, written or logged.
    {
        Program program(inst.exe, scriptedEnv(inst.dir.path(), inst.clock, actions, "No\nOK\n"));
        ASSERT_TRUE(program.started());
        ASSERT_EQ(runToEnd(program, 120s), 0) << TestFolder::read(inst.dir / "transcript.txt");
    }
    // The question must have been asked and the action must have ended; otherwise the missing
    // files below could simply mean that the menu entry never ran.
    std::string transcript = TestFolder::read(inst.dir / "transcript.txt");
    EXPECT_NE(transcript.find(question + "No\n"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("action | menu t_FULL |  | done"), std::string::npos) << transcript;
    EXPECT_FALSE(fs::exists(base + ".002"));
    EXPECT_FALSE(fs::exists(base + ".003"));
    // The log folder is missing too, so the run was refused before its first logged step and not
    // halfway.
    EXPECT_FALSE(fs::exists(inst.intake / "tracking" / "log"));
    const fs::path log = inst.dir / "2026-03-10_VornServer_ZIRA.log";
    EXPECT_EQ(TestFolder::read(log).find("trackFULLUPDATE"), std::string::npos);

    // Yes: the full run fetches, parses and matches.
    fs::remove(inst.dir / "transcript.txt");
    {
        // The same installation and the same faked time as before: only the answer differs, so the
        // receipts can come from nothing but the Yes.
        Program program(inst.exe, scriptedEnv(inst.dir.path(), inst.clock, actions, "Yes\nOK\n"));
        ASSERT_TRUE(program.started());
        ASSERT_EQ(runToEnd(program, 120s), 0) << TestFolder::read(inst.dir / "transcript.txt");
    }
    transcript = TestFolder::read(inst.dir / "transcript.txt");
    EXPECT_NE(transcript.find(question + "Yes\n"), std::string::npos) << transcript;
    EXPECT_EQ(TestFolder::read(base + ".003"),
              "05/03/2026\r\nInviato in giacenza\r\nCompiuta Giacenza\r\n");
    EXPECT_EQ(TestFolder::read(base + ".002"),
              ">> NON PRESENTE <<\r\n" + inst.code + "\r\nCONSEGNATO ALLE POSTE\r\n");
    // Both starts share one faked day and thus one daily log. A count of 1 therefore covers the
    // first start as well, which must have added nothing.
    EXPECT_EQ(countOf(TestFolder::read(log), "trackFULLUPDATE     timAUTO: "), 1u);
}

namespace {

// The scratch files the tracking left in its temp folder.
std::vector<std::string> tempFiles(const Installation& inst) {
    // A folder that does not exist yet gives an empty list through the error code, which lets a
    // test poll before the tracking has created it. An empty list also passes the checks for
    // left-over files, so the tests prove by other means that the run took place.
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(inst.intake / "tracking" / "temp", ec))
        names.push_back(e.path().filename().string());
    return names;
}

// The name is fixed to 10 March 2026, so this serves only tests whose clock is set to that day.
std::string trackingLog(const Installation& inst) {
    return TestFolder::read(inst.intake / "tracking" / "log" / "20260310_VornServer_ZIRA.log");
}

} // namespace

TEST(TrackingEndToEnd, AStalledReportDownloadEndsAtItsLimitAndTheWindowGoesOn) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    TestFolder root;
    // The report stops after 100,000 of its bytes; the connection stays open.
    StallingPeerRoot(root);
    // The installation's own report has 652 bytes and stays far below this limit; the 400,000-byte
    // file written below exceeds it and is the one that stalls.
    vorn::test::StallingSftpPeer peer(root.path(), 100000);
    Installation inst(&peer, root.path(), "IdleTimeoutMs=3000\r\n");
    TestFolder::write(root / "RENDICONTAZIONE" / "zz_big.txt", std::string(400000, 'H'));
    setClock(inst.clock, utc(2026, 3, 10, 12, 0, 0));
    Program program(inst.exe,
                    scriptedEnv(inst.dir.path(), inst.clock,
                                "menu t_RACC\ndump " + (inst.dir / "dump.txt").string() + "\n",
                                "OK\n"));
    ASSERT_TRUE(program.started());
    // The run came back (the dump after it was written) and the window is alive.
    ASSERT_TRUE(waitFor([&] { return fs::exists(inst.dir / "dump.txt"); }, 120s))
        << trackingLog(inst) << TestFolder::read(inst.dir / "transcript.txt");
    EXPECT_TRUE(program.running());
    // One stalled file gives one error line, and the 3 s in its text are the IdleTimeoutMs=3000 of
    // this installation, not a built-in value.
    const std::string daily = TestFolder::read(inst.dir / "2026-03-10_VornServer_ZIRA.log");
    EXPECT_EQ(countOf(daily, "sftpRACCMARKET|ERRORE: download in: ["), 1u) << daily;
    EXPECT_NE(daily.find("(download: nothing from the server for 3 s)"), std::string::npos)
        << daily;
    // The failed download does not end the run: what was fetched is still parsed.
    EXPECT_NE(trackingLog(inst).find("|RACCOMANDATA MARKET: parse downloaded data\r\n"),
              std::string::npos);
    // A download in progress has a name with .part, so a left-over one would be an incomplete
    // report lying in the folder that is parsed.
    for (const std::string& name : tempFiles(inst))
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    EXPECT_EQ(program.stop(60s), 0);
}

TEST(TrackingEndToEnd, TheCloseRequestEndsAStalledDownloadAndTheServerStops) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    TestFolder root;
    StallingPeerRoot(root);
    vorn::test::StallingSftpPeer peer(root.path(), 100000);
    // Limits far beyond the test's patience: only the close request can end the download.
    Installation inst(&peer, root.path(), "IdleTimeoutMs=600000\r\nTransferTimeoutMs=600000\r\n");
    // Larger than the 100,000 bytes the peer hands out, so this transfer cannot finish. Both
    // limits are ten minutes, while the stop below waits one.
    TestFolder::write(root / "RENDICONTAZIONE" / "zz_big.txt", std::string(400000, 'H'));
    setClock(inst.clock, utc(2026, 3, 10, 12, 0, 0));
    Program program(inst.exe, scriptedEnv(inst.dir.path(), inst.clock, "menu t_RACC\n", "OK\n"));
    ASSERT_TRUE(program.started());
    // The .part file is the sign that the transfer has begun. A stop sent earlier would only show
    // that an idle server closes.
    ASSERT_TRUE(waitFor(
        [&] {
            for (const std::string& name : tempFiles(inst))
                if (name.find(".part") != std::string::npos)
                    return true;
            return false;
        },
        120s))
        << trackingLog(inst);
    EXPECT_EQ(program.stop(60s), 0);
    for (const std::string& name : tempFiles(inst))
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    const std::string daily = TestFolder::read(inst.dir / "2026-03-10_VornServer_ZIRA.log");
    // The reason in the log tells this ending from one by a time limit, which would also have
    // removed the .part file.
    EXPECT_NE(daily.find("(download: stopped by the close request)"), std::string::npos) << daily;
}

TEST(TrackingEndToEnd, AListedNameWithControlBytesIsRefusedAndLoggedEscaped) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    TestFolder root;
    StallingPeerRoot(root);
    // About a billion bytes, far more than the files here, so this peer does not stall.
    vorn::test::StallingSftpPeer peer(root.path(), 1 << 30);
    Installation inst(&peer, root.path());
    // What follows the line feed has the shape of a tracking log line, date and time and a bar.
    // Written unescaped, the name would add an entry to the log that the program never made.
    TestFolder::write(root / "RENDICONTAZIONE" / "forged\n20260310 000000|x.txt", "H");
    setClock(inst.clock, utc(2026, 3, 10, 12, 0, 0));
    Program program(inst.exe,
                    scriptedEnv(inst.dir.path(), inst.clock,
                                "menu t_RACC\ndump " + (inst.dir / "dump.txt").string() + "\n",
                                "OK\n"));
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(waitFor([&] { return fs::exists(inst.dir / "dump.txt"); }, 120s))
        << trackingLog(inst);
    const std::string log = trackingLog(inst);
    // The line feed appears as the four characters \x0A, so the whole name stays on one log line
    // and can still be recognised.
    EXPECT_NE(log.find("|REFUSED name: [/RENDICONTAZIONE/forged\\x0A20260310 000000|x.txt]\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("forged\n"), std::string::npos);
    // The good report beside it was fetched; no name with a line feed reached the folder.
    for (const std::string& name : tempFiles(inst))
        EXPECT_EQ(name.find('\n'), std::string::npos) << name;
    EXPECT_NE(TestFolder::read(inst.intake / "tracking" / "RaccomandataMarket.PARSED").size(), 0u)
        << log;
    EXPECT_EQ(program.stop(60s), 0);
}

TEST(TrackingEndToEnd, TrackingRunsLeaveNoConnectionToTheSftpServerOpen) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    vorn::testfix::ChrootLock lock;
    // Each full run downloads the registered-mail reports and fails the timed-mail login (its
    // password is wrong): a whole session and a failed one per run.
    Installation inst;
    setClock(inst.clock, utc(2026, 3, 10, 12, 0, 0));
    const fs::path dump = inst.dir / "dump.txt";
    // Three answers for three questions, one per run. The dump comes last in the script, so its
    // file shows that all three runs are over while the program is still up.
    Program program(
        inst.exe, scriptedEnv(inst.dir.path(), inst.clock,
                              "menu t_FULL\nmenu t_FULL\nmenu t_FULL\ndump " + dump.string() + "\n",
                              "Yes\nYes\nYes\n"));
    ASSERT_TRUE(program.started());
    // The wait also ends when the program has died, so that a crash is reported at once by the
    // next check and not after 180 s.
    ASSERT_TRUE(waitFor([&] { return fs::exists(dump) || !program.running(); }, 180s))
        << trackingLog(inst);
    ASSERT_TRUE(program.running());
    const std::string log = trackingLog(inst);
    // Three runs with two logins each make six login lines, but only the three successful sessions
    // write a close line. The log therefore cannot tell whether the failed sessions released their
    // connections, and the sockets themselves are counted.
    EXPECT_EQ(countOf(log, "|close SFTP\r\n"), 3u) << log;
    EXPECT_EQ(countOf(log, "|autenticate to SFTP\r\n"), 6u) << log;
    // The program holds no socket to the server once the runs are over.
    const int open = vorn::test::tcpSocketsTo(program.pid(), std::stoi(env("TEST_SFTP_PORT")));
    std::printf("connections to the SFTP server after three runs: %d\n", open);
    // Counted before the stop, because the end of the process would close every socket and hide
    // one that was left open.
    EXPECT_EQ(open, 0);
    EXPECT_EQ(program.stop(60s), 0);
}

TEST(TrackingEndToEnd, PlantedTempFilesAndLogsAreRefusedOnceAndNoLogLineIsLost) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    TestFolder root;
    StallingPeerRoot(root);
    vorn::test::StallingSftpPeer peer(root.path(), 1 << 30);
    Installation inst(&peer, root.path());
    setClock(inst.clock, utc(2026, 3, 10, 12, 0, 0));
    const fs::path tracking = inst.intake / "tracking";
    const fs::path daily = inst.dir / "2026-03-10_VornServer_ZIRA.log";
    // What the links point at: a report the server must not parse, a log it must not grow.
    const fs::path outside = inst.dir / "private";
    // It has the form of the installation's own codes but cannot equal one: that would take
    // process id 9999999, above the highest that Linux gives out.
    const std::string foreignCode = "899999990001";
    // A well-formed report, so that only the refusal of the link can keep this code out of the
    // parsed file.
    TestFolder::write(outside / "report.txt",
                      "H" + std::string(325, '0') +
                          rmRecord(foreignCode, "ALTRO", "01", "00", "20260305"));
    TestFolder::write(outside / "tracking.log", "kept\r\n");
    const fs::path log = tracking / "log" / "20260310_VornServer_ZIRA.log";
    // The day's tracking log planted as a link, then (another start) as a FIFO; beside them in
    // the temp folder a FIFO and a link to the foreign report, each time.
    const struct {
        const char* what;
        bool fifo;
        const char* reason;
    } cases[] = {
        {"link at the log", false, "collegamento simbolico rifiutato: non seguito"},
        {"FIFO at the log", true, "FIFO rifiutata: non un file regolare"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // On the first pass the program has not run yet, so the folders it would create are made
        // here to have somewhere to plant the files.
        fs::create_directories(tracking / "temp");
        fs::create_directories(tracking / "log");
        std::error_code ec;
        // Clears what the previous pass planted, because mkfifo and create_symlink both fail on an
        // existing name. Removing a link leaves its target alone.
        for (const fs::path& p :
             {log, tracking / "temp" / "zz_fifo.txt", tracking / "temp" / "zz_link.txt"})
            fs::remove(p, ec);
        // Opening a FIFO in the ordinary way blocks until the other end is opened, and nobody
        // opens it here. A program that did so would hang, and the wait for the dump would run
        // out.
        if (c.fifo)
            ASSERT_EQ(::mkfifo(log.c_str(), 0666), 0);
        else
            fs::create_symlink(outside / "tracking.log", log);
        ASSERT_EQ(::mkfifo((tracking / "temp" / "zz_fifo.txt").c_str(), 0666), 0);
        fs::create_symlink(outside / "report.txt", tracking / "temp" / "zz_link.txt");
        // Both starts append to the same daily log. Its length before the start marks where this
        // start's lines begin, so the counts below do not include the other pass.
        const std::string before = TestFolder::read(daily);

        // A dump left by the previous pass would end the wait below before the new run had begun.
        fs::remove(inst.dir / "dump.txt", ec);
        Program program(inst.exe,
                        scriptedEnv(inst.dir.path(), inst.clock,
                                    "menu t_RACC\ndump " + (inst.dir / "dump.txt").string() + "\n",
                                    "OK\n"));
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(waitFor([&] { return fs::exists(inst.dir / "dump.txt"); }, 120s))
            << tail(TestFolder::read(daily));
        stopWithin10s(program, c.what);

        const std::string run = TestFolder::read(daily).substr(before.size());
        // The log is named once; its lines are in the daily log instead.
        EXPECT_EQ(countOf(run, "logSFTP|ERRORE: ["), 1u) << run;
        EXPECT_EQ(countOf(run, std::string("_VornServer_ZIRA.log] ") + c.reason +
                                   ": le righe del tracciamento vanno nel registro del giorno"),
                  1u)
            << run;
        // The same steps that the tracking log would have held, each once and marked with logSFTP,
        // so the refusal of the file costs no entry.
        for (const char* line : {"    logSFTP: connect to SFTP", "    logSFTP: close SFTP",
                                 "    logSFTP: RACCOMANDATA MARKET: parse downloaded data"})
            EXPECT_EQ(countOf(run, line), 1u) << line << "\n" << run;
        // The planted temp files: one line each, neither read; the peer's report is parsed.
        EXPECT_EQ(countOf(run, "trkParseRACCMARKET|REFUSED: ["), 2u) << run;
        EXPECT_EQ(countOf(run, "zz_fifo.txt] FIFO rifiutata: non un file regolare"), 1u) << run;
        EXPECT_EQ(countOf(run, "zz_link.txt] collegamento simbolico rifiutato: non seguito"), 1u)
            << run;
        // The refused files must not stop the parsing of the rest: the peer's report has to be
        // there and the foreign one absent.
        const std::string parsed = TestFolder::read(tracking / "RaccomandataMarket.PARSED");
        EXPECT_NE(parsed.find(inst.code), std::string::npos) << parsed;
        EXPECT_EQ(parsed.find(foreignCode), std::string::npos) << parsed;
        EXPECT_EQ(TestFolder::read(outside / "tracking.log"), "kept\r\n");
        // symlink_status looks at the planted entry itself, where status would follow the link.
        // The type must be unchanged, so the program has neither deleted the entry nor put a
        // regular file in its place.
        EXPECT_EQ(fs::symlink_status(log).type(),
                  c.fifo ? fs::file_type::fifo : fs::file_type::symlink);
    }
}

TEST(TrackingEndToEnd, APlantedOutcomeReceiptIsRefusedOnceAndTheOtherReceiptIsWritten) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    vorn::testfix::ChrootLock lock;
    Installation inst;
    setClock(inst.clock, utc(2026, 3, 10, 12, 0, 0));
    const std::string base = (inst.intake / kClsid).string();
    const fs::path outcome = base + ".003", victim = inst.dir / "private" / "victim.txt";
    // Known contents, compared at the end: a receipt written through the link would replace them.
    TestFolder::write(victim, "kept\r\n");
    const fs::path daily = inst.dir / "2026-03-10_VornServer_ZIRA.log";
    const struct {
        const char* what;
        bool fifo;
        const char* reason;
    } cases[] = {
        {"FIFO at the outcome receipt", true, "FIFO rifiutata: non un file regolare"},
        {"link at the outcome receipt", false, "collegamento simbolico rifiutato: non seguito"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove(outcome, ec);
        // The other receipt goes as well, so that finding it after the run proves that this very
        // start wrote it.
        fs::remove(base + ".002", ec);
        if (c.fifo)
            ASSERT_EQ(::mkfifo(outcome.c_str(), 0666), 0);
        else
            fs::create_symlink(victim, outcome);
        const std::string before = TestFolder::read(daily);
        // The end of the action is read from the transcript, and the line left by the previous
        // pass would satisfy the wait immediately.
        fs::remove(inst.dir / "transcript.txt", ec);
        Program program(inst.exe,
                        scriptedEnv(inst.dir.path(), inst.clock, "menu t_FULL\n", "Yes\nOK\n"));
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(
            waitFor(program, inst.dir / "transcript.txt", "action | menu t_FULL |  | done", 120s))
            << tail(TestFolder::read(daily));
        stopWithin10s(program, c.what);

        const std::string run = TestFolder::read(daily).substr(before.size());
        // One line per refused receipt, with the reason that fits what was planted.
        EXPECT_EQ(countOf(run, "trkRECEIPT|REFUSED: ["), 1u) << run;
        EXPECT_EQ(countOf(run, std::string(".003] ") + c.reason), 1u) << run;
        // The other receipt of the outcome is written; the planted one stays as it was.
        EXPECT_EQ(TestFolder::read(base + ".002"),
                  ">> NON PRESENTE <<\r\n" + inst.code + "\r\nCONSEGNATO ALLE POSTE\r\n");
        EXPECT_EQ(fs::symlink_status(outcome).type(),
                  c.fifo ? fs::file_type::fifo : fs::file_type::symlink);
        EXPECT_EQ(TestFolder::read(victim), "kept\r\n");
    }
}

// A timed-mail report listed among a hundred thousand names that are no reports of the days
// wanted: the run fetches it first, within its time, and lists the other names after it.
TEST(TrackingEndToEnd, AReportListedAmongAHundredThousandOtherNamesIsFetched) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    // The other tests of the chroot's folders wait: their listings stay their own.
    vorn::testfix::ChrootLock lock;
    // A run may take 20 s in all. The limit on silence is repeated because this text replaces the
    // default line.
    Installation inst(nullptr, {}, "IdleTimeoutMs=60000\r\nRunTimeoutMs=20000\r\n");
    // The timed-mail account of this installation logs in.
    const fs::path ini = inst.dir / "VornSERVER_ZIRA.ini";
    std::string text = TestFolder::read(ini);
    const std::string wrong = "ptPSWD=wrong-password";
    // replace would throw on a position that was not found. This check gives a readable failure if
    // the wording of the settings changes.
    ASSERT_NE(text.find(wrong), std::string::npos);
    text.replace(text.find(wrong), wrong.size(), "ptPSWD=" + env("TEST_SFTP_PASS"));
    TestFolder::write(ini, text);
    const std::string tag = "many" + std::to_string(::getpid());
    const fs::path out = fs::path(env("TEST_SFTP_ROOT")) / "out";
    // Declared before the files are created, so they are removed even when a check ends the test
    // early. It is also destroyed before the lock is released, as locals go in reverse order, so
    // the next test does not find these names in the folder. Only names with the tag are touched.
    struct Names {
        fs::path out;
        std::string tag;
        ~Names() {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(out, ec))
                if (e.path().filename().string().find(tag) != std::string::npos)
                    fs::remove(e.path(), ec);
        }
    } names{out, tag};
    // Names such as many4321_17.zip carry no date, so none counts as a report of a wanted day. The
    // one real report, 20260310_many4321.zip, is written after them.
    for (int i = 0; i < 100000; ++i)
        TestFolder::write(out / (tag + "_" + std::to_string(i) + ".zip"), "");
    const std::string report = "20260310_" + tag + ".zip";
    TestFolder::write(out / report, "PK");
    setClock(inst.clock, utc(2026, 3, 10, 12, 0, 0));
    // Measured with the test's own clock, outside the faked time, and only printed; no check
    // depends on it.
    const auto start = std::chrono::steady_clock::now();
    Program program(inst.exe,
                    scriptedEnv(inst.dir.path(), inst.clock,
                                "menu t_PTIME\ndump " + (inst.dir / "dump.txt").string() + "\n",
                                "OK\nOK\n"));
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(waitFor([&] { return fs::exists(inst.dir / "dump.txt"); }, 280s))
        << tail(trackingLog(inst)) << TestFolder::read(inst.dir / "transcript.txt");
    std::printf("the run over 100,001 names took %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const std::string log = trackingLog(inst);
    // The log gives the local path in the program's drive form, with X: and backslashes, so the
    // expected text is written that way too.
    const size_t fetched = log.find("|download in: [X:\\qmz_ftp\\tracking\\temp\\" + report + "]");
    EXPECT_NE(fetched, std::string::npos) << tail(log);
    // Compares positions: the report's download line must come before the first line about any of
    // the other names. If the log mentions none of them, find returns npos, the largest value, and
    // the check still holds.
    EXPECT_LT(fetched, log.find("|handle of: [/out/" + tag + "_")) << tail(log);
    const std::string daily = TestFolder::read(inst.dir / "2026-03-10_VornServer_ZIRA.log");
    EXPECT_EQ(daily.find("sftpPOSTATIME|ERRORE"), std::string::npos) << tail(daily);
    EXPECT_EQ(program.stop(60s), 0);
}
