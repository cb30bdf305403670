// The real program in a scratch program folder, without a display and with scripted dialogs,
// under libfaketime: the clock is put just before 21:30 (the heartbeat), then just before the
// daily reset of 21:59 and the backups of 22:00; the log and the backup folders on disk show
// what the scheduler did. The program is stopped with SIGTERM, its confirmed close.
#include "platform/test_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using vorn::test::TestFolder;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char* kFaketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";

int64_t utc(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return static_cast<int64_t>(timegm(&t));
}

// The fake clock: an offset from the real one, read by libfaketime at every call.
void setClock(const fs::path& file, int64_t target) {
    const int64_t offset = target - static_cast<int64_t>(std::time(nullptr));
    char text[32];
    std::snprintf(text, sizeof text, "%+lld\n", static_cast<long long>(offset));
    TestFolder::write(file.string() + ".part", text);
    fs::rename(file.string() + ".part", file);
}

std::string shell(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    const int st = pclose(p);
    if (status)
        *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

class Program {
public:
    Program(const fs::path& exe, const std::vector<std::string>& env) {
        std::vector<std::string> all;
        for (char** e = environ; *e; ++e)
            all.emplace_back(*e);
        for (const auto& e : env)
            all.push_back(e);
        std::vector<char*> envp;
        for (auto& e : all)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string path = exe.string();
        char* argv[] = {path.data(), nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        const std::string out = (exe.parent_path() / "stdout.txt").string();
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        posix_spawn_file_actions_addchdir_np(&fa, exe.parent_path().c_str());
        if (posix_spawn(&pid_, path.c_str(), &fa, nullptr, argv, envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~Program() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    bool running() {
        if (exited_)
            return false;
        int st = 0;
        if (::waitpid(pid_, &st, WNOHANG) == pid_) {
            exited_ = true;
            status_ = st;
        }
        return !exited_;
    }
    // SIGTERM, then up to `limit` for the shut-down; the exit status, -1 when it did not end,
    // 128 + the signal when a signal ended it.
    int stop(std::chrono::seconds limit) {
        if (!running())
            return result();
        ::kill(pid_, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + limit;
        while (running() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
        if (running())
            return -1;
        return result();
    }
    int result() const {
        if (WIFEXITED(status_))
            return WEXITSTATUS(status_);
        return WIFSIGNALED(status_) ? 128 + WTERMSIG(status_) : -1;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
};

// Waits until the file holds the text (or the program ends or the time runs out).
bool waitFor(Program& p, const fs::path& file, const std::string& text, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (TestFolder::read(file).find(text) != std::string::npos)
            return true;
        if (!p.running())
            return false;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(SchedulerEndToEnd, HeartbeatAndBackupsOfTheRunningProgram) {
    const fs::path built = fs::path(VORN_BINARY_DIR) / "app" / "vornserver";
    ASSERT_TRUE(fs::exists(built)) << built << " is not built";
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";

    TestFolder dir;
    const fs::path exe = dir / "vornserver";
    fs::copy_file(built, exe);
    for (const char* f : {"shares/intake/qmz_ftp", "shares/vorn", "shares/job", "shares/bak",
                          "shares/prod", "backup", "prodlog/logs"})
        fs::create_directories(dir / f);
    const fs::path intake = dir / "shares" / "intake" / "qmz_ftp";
    TestFolder::write(intake / "0001.txt", "meta\r\n");
    TestFolder::write(intake / "0001.pdf", "%PDF-1.4");
    TestFolder::write(intake / ".hidden", "h");
    TestFolder::write(intake / "tracking" / "log" / "t.log", "t");
    fs::create_directories(intake / "empty");
    TestFolder::write(dir / "VornSERVER_ZIRA_shares.ini",
                      "[Shares]\r\n"
                      "\\\\srv\\intake=shares/intake\r\n"
                      "\\\\srv\\vorn=shares/vorn\r\n"
                      "\\\\srv\\job=shares/job\r\n"
                      "\\\\srv\\bak=shares/bak\r\n"
                      "\\\\srv\\prod=shares/prod\r\n"
                      "[Drives]\r\n"
                      "B:=backup\r\n"
                      "P:=prodlog\r\n");
    TestFolder::write(dir / "VornSERVER_ZIRA.ini",
                      "[Impostazioni]\r\n"
                      "mapDIR=\\\\srv\\intake\r\n"
                      "vornDIR=\\\\srv\\vorn\r\n"
                      "jobDIR=\\\\srv\\job\r\n"
                      "timerMS=2500\r\n"
                      "avviARE=1\r\n"
                      "[Orari]\r\n"
                      "timeRESET=2159\r\n"
                      "[Backup]\r\n"
                      "bakDaySRV=\\\\srv\\bak\r\n"
                      "faiBAK=1\r\n"
                      "bakTIM=00\r\n"
                      "bakDayTIM=2200\r\n"
                      "bakDIR=B:\\full\r\n"
                      "bakZipDIR=B:\\zip\\\r\n"
                      "[MainSERVER]\r\n"
                      "srvPATH=\\\\srv\\prod\r\n"
                      "[Industria40]\r\n"
                      "i40PATH=\\\\srv\\prod\r\n"
                      "i40UNIT=P:\r\n"
                      "i40PERC=\\logs\\\r\n"
                      "logKYO=0\r\n"
                      "logTAC=0\r\n"
                      "[Notifiche]\r\n"
                      "senderSMTP=127.0.0.1\r\n"
                      "senderPORT=9\r\n"
                      "[DU]\r\n"
                      "duTempFOLDER=dutmp\r\n");
    TestFolder::write(dir / "answers.txt", "");
    const fs::path clock = dir / "faketime.txt";
    setClock(clock, utc(2026, 3, 10, 21, 29, 56)); // a Tuesday

    Program program(exe, {"QT_QPA_PLATFORM=offscreen",
                          "TZ=UTC",
                          "VORN_DIALOGS=" + (dir / "answers.txt").string(),
                          "VORN_TRANSCRIPT=" + (dir / "transcript.txt").string(),
                          std::string("LD_PRELOAD=") + kFaketime,
                          "FAKETIME_TIMESTAMP_FILE=" + clock.string(),
                          "FAKETIME_NO_CACHE=1",
                          "FAKETIME_DONT_FAKE_MONOTONIC=1"});
    ASSERT_TRUE(program.started());
    const fs::path log = dir / "2026-03-10_VornServer_ZIRA.log";

    // The heartbeat at 21:30, once.
    ASSERT_TRUE(waitFor(program, log, "I'M STILL ALIVE!: TIMER", 30s))
        << TestFolder::read(log) << TestFolder::read(dir / "transcript.txt")
        << TestFolder::read(dir / "stdout.txt") << shell("ls -la '" + dir.path().string() + "'")
        << "exit " << program.stop(1s);
    // Start-up set the daily latches: nothing of the backups yet.
    EXPECT_EQ(TestFolder::read(log).find("backupALL"), std::string::npos);

    // Just before the reset window of 21:59; at 22:00 both backups run.
    setClock(clock, utc(2026, 3, 10, 21, 59, 53));
    ASSERT_TRUE(waitFor(program, log, "backupDAY: COPIA OK", 40s)) << TestFolder::read(log);
    ASSERT_TRUE(waitFor(program, log, "backupALL: COPIA OK", 10s)) << TestFolder::read(log);
    const std::string text = TestFolder::read(log);
    EXPECT_EQ(countOf(text, "\xA6   I'M STILL ALIVE!: TIMER\r\n"), 1u);
    EXPECT_NE(text.find("2026-03-10 21:30:0"), std::string::npos);
    EXPECT_EQ(countOf(text, "\xA6 backupALL: AVVIO\r\n"), 1u);
    EXPECT_EQ(countOf(text, "\xA6 backupDAY: AVVIO\r\n"), 1u);
    EXPECT_NE(text.find("2026-03-10 22:00:0"), std::string::npos);
    EXPECT_NE(text.find("    dstPATH: |P:\\logs\\i40_VornSERVER\\20260310_AUTO\\|"),
              std::string::npos);
    // The warning mail after the copy (the SMTP port is closed: its failure is logged).
    EXPECT_LT(text.find("backupDAY: COPIA OK"), text.find("MAIL SEND WARNING: AVVIO"));

    // On disk: both copies equal the intake tree, hidden and empty entries included.
    int status = -1;
    const std::string full =
        shell("diff -r '" + intake.string() + "' '" + (dir / "backup" / "full").string() + "'",
              &status);
    EXPECT_EQ(status, 0) << full;
    const fs::path daily = dir / "prodlog" / "logs" / "i40_VornSERVER" / "20260310_AUTO";
    const std::string day = shell("diff -r '" + intake.string() + "' '" + daily.string() + "'",
                                  &status);
    EXPECT_EQ(status, 0) << day;
    EXPECT_TRUE(fs::is_directory(daily / "empty"));
    EXPECT_TRUE(fs::exists(daily / ".hidden"));

    // The production-log switches were written back by start-up.
    const std::string ini = TestFolder::read(dir / "VornSERVER_ZIRA.ini");
    EXPECT_NE(ini.find("logKYO=0"), std::string::npos);
    EXPECT_NE(ini.find("logQUA=1"), std::string::npos);

    // SIGTERM: the shut-down runs as a confirmed close.
    EXPECT_EQ(program.stop(20s), 0);
    EXPECT_NE(TestFolder::read(log).find("[END]"), std::string::npos);
    // No box asked for a choice the script did not have.
    EXPECT_EQ(TestFolder::read(dir / "transcript.txt").find("(none)"), std::string::npos);
}
