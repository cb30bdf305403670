// The steps the end-to-end tests repeat around the real program: its scripted environment, the
// start under a frozen fake clock, the wait for its state dump, the close request (SIGTERM) with
// the time the program took to end, and the settings of the outside peers several tests start.
#pragma once

#include "support/program_folder.h"
#include "support/stalling_sftp.h"
#include "support/tools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vorn::test::e2e {

// The environment of a scripted run on the fake clock file `clock` (set by the test): `actions`
// and `answers` written into actions.txt and answers.txt of `dir`.
inline std::vector<std::string> scriptedEnv(const fs::path& dir, const fs::path& clock,
                                            const std::string& actions,
                                            const std::string& answers) {
    TestFolder::write(dir / "actions.txt", actions);
    TestFolder::write(dir / "answers.txt", answers);
    std::vector<std::string> env = faketimeEnv(dir, clock);
    env.push_back("VORN_ACTIONS=" + (dir / "actions.txt").string());
    return env;
}

// Runs the program until it ends by itself (the scripted operator's "close"); its exit code,
// -1 when it did not end within `limit`.
inline int runToEnd(Program& program, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (program.running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(100ms);
    return program.running() ? -1 : program.result();
}

// The close request: SIGTERM, the end awaited up to `limit`; the program must end with exit code
// 0 within 10 s. The time it took is printed ("exit after SIGTERM (what): 0.42 s").
inline void stopWithin10s(Program& program, const std::string& what,
                          std::chrono::seconds limit = 60s) {
    const auto stopping = std::chrono::steady_clock::now();
    EXPECT_EQ(program.stop(limit), 0) << what;
    const auto stopped = std::chrono::steady_clock::now() - stopping;
    EXPECT_LT(stopped, 10s) << what;
    std::printf("exit after SIGTERM (%s): %.2f s\n", what.c_str(),
                std::chrono::duration<double>(stopped).count());
}

// The program of `f` started with transcript t.txt under the fake clock frozen at `at`
// ("yyyy-mm-dd hh:mm:ss", faketime.txt of the folder). Non-empty `actions` are the scripted
// operator's (actions.txt); non-empty `answers` replace the folder's empty answers.txt.
inline std::unique_ptr<platform::RunningProcess> startFrozen(ProgramFolder& f,
                                                             const std::string& at,
                                                             const std::string& actions = "",
                                                             const std::string& answers = "") {
    const fs::path clock = f.dir / "faketime.txt";
    freezeClock(clock, at);
    std::map<std::string, std::string> env{{"LD_PRELOAD", kFaketime},
                                           {"FAKETIME_TIMESTAMP_FILE", clock.string()},
                                           {"FAKETIME_NO_CACHE", "1"},
                                           {"FAKETIME_DONT_FAKE_MONOTONIC", "1"}};
    if (!actions.empty()) {
        TestFolder::write(f.dir / "actions.txt", actions);
        env["VORN_ACTIONS"] = (f.dir / "actions.txt").string();
    }
    if (!answers.empty())
        TestFolder::write(f.dir / "answers.txt", answers);
    return f.start("t.txt", "", env);
}

// Waits until the program has written the state dump `dump`, or has ended, or `limit` is over;
// true when it did either in time.
inline bool dumpWritten(platform::RunningProcess& run, const fs::path& dump,
                        std::chrono::seconds limit) {
    return waitFor([&] { return fs::exists(dump) || run.poll(); }, limit);
}

// The close request: SIGTERM, and the seconds until the program ended (-1 when it did not within
// `limit`); it must end normally with exit code 0.
inline double closeWithin(platform::RunningProcess& run, std::chrono::seconds limit) {
    const auto asked = std::chrono::steady_clock::now();
    ::kill(run.pid(), SIGTERM);
    const auto end = waitExit(run, limit);
    if (!end)
        return -1;
    EXPECT_TRUE(end->exited) << "signal " << end->signal;
    EXPECT_EQ(end->exitCode, 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
}

// The [Industria40] lines of an installation whose production logs are off, under P:\logs\.
inline constexpr const char* kProductionLogsOff = "i40UNIT=P:\r\n"
                                                  "i40PERC=\\logs\\\r\n"
                                                  "logKYO=0\r\n"
                                                  "logTAC=0\r\n";

// The [Industria40] lines of a print server at `url` read at every hour of the day, the other
// production logs off; `more` adds keys.
inline std::string printServerIni(const std::string& url, const std::string& more = "") {
    return std::string(kProductionLogsOff) + "kyoEFI=" + url +
           "\r\n"
           "kyoUSR=admin\r\n"
           "kyoPSW=pw\r\n"
           "kyoIDIR=i40_Kyocera\\\r\n"
           "kyoDALLE=0\r\n"
           "kyoALLE=23\r\n" +
           more;
}

// The [SFTP] section whose timed-mail account is the peer's, with generous time limits.
inline std::string timedMailSftpIni(const StallingSftpPeer& peer) {
    return "[SFTP]\r\nConnectTimeoutMs=60000\r\nIdleTimeoutMs=60000\r\n"
           "knownHOSTS=" +
           peer.knownHosts.string() +
           "\r\nptHOST=127.0.0.1\r\nptPORT=" + std::to_string(peer.port) +
           "\r\nptUSER=" + peer.user + "\r\nptPSWD=" + peer.password + "\r\n";
}

// The file as another account reads it (nobody, no groups): what a sender's program running
// under its own account gets of a receipt; "" when it may not. `scratch`, the test's folder,
// is opened to others for the walk (the folders below it keep their own rights).
inline std::string readAsAnotherAccount(const fs::path& scratch, const fs::path& file) {
    fs::permissions(scratch, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    const auto r = vorn::test::runTool(
        {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "cat", file.string()});
    return r.exitCode == 0 ? r.out : "";
}

} // namespace vorn::test::e2e
