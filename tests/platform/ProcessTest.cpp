#include "platform/process.h"

#include "support/program.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vorn::platform;
using vorn::test::TestFolder;
using namespace std::chrono_literals;

namespace {
ProcessRequest req(std::vector<std::string> argv) {
    ProcessRequest r;
    r.argv = std::move(argv);
    r.captureOutput = true;
    return r;
}
} // namespace

TEST(ProcessRunner, ArgumentsReachTheProgramAsTheyAre) {
    TestFolder dir;
    ProcessRunner runner;
    // No shell: a command separator in an argument is just text.
    const std::string marker = (dir / "injected").string();
    auto r = runner.run(req({"echo", "a; touch " + marker, "$(id)", "*"}));
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(r.text(), "a; touch " + marker + " $(id) *\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(ProcessRunner, ExitCodesFoldersAndEnvironment) {
    TestFolder dir;
    ProcessRunner runner;
    auto failed = runner.run(req({"sh", "-c", "echo out; echo err >&2; exit 7"}));
    EXPECT_TRUE(failed.exited);
    EXPECT_EQ(failed.exitCode, 7);
    EXPECT_EQ(failed.text(), "out\nerr\n");
    EXPECT_FALSE(failed.succeeded());

    auto pwd = req({"pwd"});
    pwd.workingFolder = dir.path();
    EXPECT_EQ(runner.run(pwd).text(), dir.path().string() + "\n");

    auto env = req({"sh", "-c", "printf %s \"$VORN_X\""});
    env.environment = {{"VORN_X", "uno due"}};
    EXPECT_EQ(runner.run(env).text(), "uno due");

    auto missing = runner.run(req({"/nonexistent/program"}));
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.startError, ENOENT);
    EXPECT_FALSE(runner.run(req({})).started);
}

TEST(ProcessRunner, OutputComesInPiecesOfTheReadSize) {
    ProcessRunner runner;
    int waits = 0;
    auto r = req({"head", "-c", "30000", "/dev/zero"});
    r.whileWaiting = [&] { ++waits; };
    const auto res = runner.run(r);
    size_t total = 0;
    for (const auto& piece : res.output) {
        EXPECT_LE(piece.size(), 10240u);
        total += piece.size();
    }
    EXPECT_EQ(total, 30000u);
    EXPECT_GE(res.output.size(), 3u);
    EXPECT_GT(waits, 0);
}

TEST(ProcessRunner, TheTimeLimitStopsTheProcessGroup) {
    ProcessRunner runner;
    auto r = req({"sleep", "60"});
    r.timeLimit = 200ms;
    const auto t0 = std::chrono::steady_clock::now();
    const auto res = runner.run(r);
    EXPECT_TRUE(res.timedOut);
    EXPECT_FALSE(res.exited);
    EXPECT_EQ(res.signal, SIGTERM);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 30s);

    // A program that ignores SIGTERM is killed after the grace time, its children with it.
    // The shell says on a pipe that its trap is set; the runner checks its time limit only
    // after `whileWaiting` has returned, so waiting there for that word means the SIGTERM
    // always finds the trap in place, however slowly the shell gets going.
    TestFolder dir;
    const auto armed = dir / "armed";
    ASSERT_EQ(::mkfifo(armed.c_str(), 0600), 0);
    // Opened for reading and writing: the open does not wait for the shell, and the pipe
    // never reads as ended.
    const int fd = ::open(armed.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto stubborn = req(
        {"sh", "-c", "trap '' TERM; sleep 60 & echo armed > \"$1\"; wait", "sh", armed.string()});
    stubborn.timeLimit = 500ms;
    stubborn.killGrace = 200ms;
    bool trapSet = false;
    stubborn.whileWaiting = [&] {
        if (trapSet)
            return;
        pollfd p{fd, POLLIN, 0};
        trapSet = ::poll(&p, 1, 60000) == 1;
    };
    const auto t1 = std::chrono::steady_clock::now();
    const auto res2 = runner.run(stubborn);
    ::close(fd);
    EXPECT_TRUE(trapSet);
    EXPECT_TRUE(res2.timedOut);
    EXPECT_EQ(res2.signal, SIGKILL);
    EXPECT_LT(std::chrono::steady_clock::now() - t1, 30s);
}

TEST(ProcessRunner, ACloseOfTheServerEndsTheWaitAndTheProgramsGroup) {
    // A tool blocked on a FIFO (as a page count given a planted PDF would be), with a helper of
    // its own in its group: the close request ends both at once, long before the time limit.
    TestFolder dir;
    const auto fifo = dir / "planted.pdf", helper = dir / "helper.pid";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    StopRequest stop;
    auto r = req({"sh", "-c", "sleep 60 & echo $! > \"$1\"; cat \"$2\"", "sh", helper.string(),
                  fifo.string()});
    r.timeLimit = 300s;
    r.stop = &stop;
    int turns = 0;
    r.whileWaiting = [&] {
        // The close comes once the helper runs; the shut-down clears the request for its own
        // steps, which must not let the tool go on.
        if (++turns > 1 && std::filesystem::exists(helper) && !stop.asked()) {
            stop.request();
            stop.clear();
        }
    };
    ProcessRunner runner;
    const auto t0 = std::chrono::steady_clock::now();
    const auto res = runner.run(r);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);
    EXPECT_TRUE(res.stopped);
    EXPECT_FALSE(res.timedOut);
    EXPECT_FALSE(res.succeeded());
    const pid_t pid = static_cast<pid_t>(std::stol(TestFolder::read(helper)));
    // Ended: gone, or a zombie that nobody in this container reaps.
    const auto ended = [pid] {
        const std::string stat = TestFolder::read("/proc/" + std::to_string(pid) + "/stat");
        const size_t close = stat.rfind(')');
        return stat.empty() || (close != std::string::npos && stat.compare(close, 3, ") Z") == 0);
    };
    EXPECT_TRUE(vorn::test::waitFor(ended, 5s)) << pid;
}

TEST(ProcessRunner, StartedWithoutWaiting) {
    TestFolder dir;
    ProcessRunner runner;
    // The child waits on a pipe for the test's word, so it is surely still running at the
    // first poll.
    const auto go = dir / "go";
    ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
    ProcessRequest r;
    r.argv = {"sh", "-c",        "read x < \"$1\"; echo done > \"$2\"",
              "sh", go.string(), (dir / "flag").string()};
    auto p = runner.start(r);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->poll());
    const int fd = ::open(go.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "go\n", 3), 3);
    const auto res = vorn::test::e2e::waitExit(*p, 60s);
    ::close(fd);
    ASSERT_TRUE(res.has_value());
    EXPECT_TRUE(res->succeeded());
    EXPECT_EQ(TestFolder::read(dir / "flag"), "done\n");
    EXPECT_TRUE(p->poll());

    ProcessRequest quick;
    quick.argv = {"true"};
    ASSERT_TRUE(runner.startDetached(quick));
    // The detached child is reaped by the runner: no zombie stays behind.
    // Peeks without reaping: fails with ECHILD once the runner has collected every child.
    auto childLeft = [] {
        siginfo_t info{};
        return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
    };
    // Gone once it has ended and been reaped; it may not have ended yet at the first look.
    EXPECT_TRUE(vorn::test::waitFor(
        [&] {
            runner.reap();
            return !childLeft() && errno == ECHILD;
        },
        60s));
    EXPECT_FALSE(runner.startDetached(req({"/nonexistent"})));

    auto longer = runner.start(req({"sleep", "20"}));
    ASSERT_NE(longer, nullptr);
    longer->kill();
    EXPECT_EQ(longer->poll()->signal, SIGTERM);
}

TEST(ProcessRunner, CommandLinesSplitAsOnWindows) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  prog\t a  ", {"prog", "a"}},
        {"\"C:\\Program Files\\x.exe\" -o \"out file.pdf\"",
         {"C:\\Program Files\\x.exe", "-o", "out file.pdf"}},
        {"a\\\\\\\"b", {"a\\\"b"}},
        {"\"a\\\\\" b", {"a\\", "b"}},
        {"C:\\dir\\ d", {"C:\\dir\\", "d"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"x\"y z\"w", {"xy zw"}},
        {"", {}},
        {"\"\"", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitCommandLine(c.line), c.args) << c.line;
}

// A passed file reaches the program as its descriptor 3, the file itself and not its name: a
// name replaced after the open is not what the program reads; no other descriptor is passed.
TEST(ProcessRunner, APassedFileIsTheOpenFileNotItsName) {
    TestFolder dir;
    TestFolder::write(dir / "doc.pdf", "checked");
    TestFolder::write(dir / "other.pdf", "outside");
    const int fd = ::open((dir / "doc.pdf").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const int stray = ::open((dir / "other.pdf").c_str(), O_RDONLY); // not close-on-exec
    ASSERT_GE(stray, 0);
    std::filesystem::remove(dir / "doc.pdf");
    std::filesystem::create_symlink(dir / "other.pdf", dir / "doc.pdf");
    ProcessRunner runner;
    ProcessRequest r = req({"sh", "-c", "cat \"$0\" && test ! -e /proc/self/fd/$1", kPassedFileName,
                            std::to_string(stray)});
    r.passedFile = fd;
    const auto res = runner.run(r);
    EXPECT_TRUE(res.succeeded()) << res.text();
    EXPECT_EQ(res.text(), "checked");
    // Without one, descriptor 3 is closed.
    EXPECT_EQ(runner.run(req({"sh", "-c", "cat /proc/self/fd/3"})).exitCode, 1);
    ::close(fd);
    ::close(stray);
}
