// cmake --install into a scratch prefix: the program folder it gives holds the program, its
// runner, the schemas, the settings reference, the demo INI with its share table and shares, and
// a unit file that systemd accepts; the program starts there with the demo INI; the runner on a
// virtual display, stopped as a terminal's Ctrl-C stops it, lets the server write its closing
// lines and takes the display down with it.
#include "platform/process.h"
#include "support/program.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vorn::platform::ProcessRequest;
using vorn::platform::ProcessRunner;
using vorn::test::TestFolder;

namespace {

std::string buildDir() {
    const char* dir = std::getenv("VORN_BINARY_DIR");
    return dir ? dir : VORN_BINARY_DIR;
}

bool eventually(const std::function<bool()>& done) { return vorn::test::waitFor(done, 60s); }

// The daily logs of the program folder (Windows-1252 bytes).
std::string dailyLog(const fs::path& folder) {
    std::string all;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().string().ends_with("_VornServer_ZIRA.log"))
            all += TestFolder::read(e.path());
    return all;
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

const char* kEnd = "***** ESCO ******************************* [END]\r\n";

} // namespace

TEST(Install, AProgramFolderThatStartsAndAUnitSystemdAccepts) {
    TestFolder prefix;
    ProcessRunner runner;
    ProcessRequest install;
    install.argv = {"cmake", "--install", buildDir(), "--prefix", prefix.path().string()};
    install.captureOutput = true;
    install.timeLimit = 120s;
    const auto installed = runner.run(install);
    ASSERT_TRUE(installed.succeeded()) << installed.text();

    const fs::path prog = prefix / "vornserver";
    for (const char* f :
         {"vornserver", "vornserver-run", "schema/bacini.sql", "schema/production_db.sql",
          "docs/settings.md", "VornSERVER_ZIRA.ini", "VornSERVER_ZIRA_shares.ini",
          "VornSERVER_ZIRA.mdb", "____db/OXEL_PT_BaciniDestinazione.mdb", "vornserver.service"})
        EXPECT_TRUE(fs::exists(prog / f)) << f;
    EXPECT_TRUE(fs::is_directory(prog / "shares/intake/qmz_ftp"));
    const std::string unit = TestFolder::read(prog / "vornserver.service");
    EXPECT_NE(unit.find("ExecStart=" + (prog / "vornserver-run").string() + "\n"),
              std::string::npos)
        << unit;
    EXPECT_NE(unit.find("KillMode=mixed\n"), std::string::npos);
    EXPECT_NE(unit.find("Restart=on-failure\n"), std::string::npos);

    ProcessRequest verify;
    verify.argv = {"systemd-analyze", "verify", (prog / "vornserver.service").string()};
    verify.captureOutput = true;
    verify.timeLimit = 60s;
    const auto verified = runner.run(verify);
    EXPECT_TRUE(verified.succeeded()) << verified.text();
    EXPECT_EQ(verified.text(), "");

    // A second install keeps what the site has changed.
    TestFolder::write(prog / "VornSERVER_ZIRA_shares.ini",
                      TestFolder::read(prog / "VornSERVER_ZIRA_shares.ini") + "; site\r\n");
    const std::string site = TestFolder::read(prog / "VornSERVER_ZIRA_shares.ini");
    ASSERT_TRUE(runner.run(install).succeeded());
    EXPECT_EQ(TestFolder::read(prog / "VornSERVER_ZIRA_shares.ini"), site);

    // The program starts there with the demo INI, and SIGTERM closes it.
    TestFolder::write(prog / "answers.txt", "");
    fs::create_directories(prog / "xdg");
    fs::permissions(prog / "xdg", fs::perms::owner_all);
    ProcessRequest start;
    start.argv = {(prog / "vornserver").string()};
    start.environment = {{"QT_QPA_PLATFORM", "offscreen"},
                         {"XDG_RUNTIME_DIR", (prog / "xdg").string()},
                         {"VORN_DIALOGS", (prog / "answers.txt").string()},
                         {"VORN_TRANSCRIPT", (prog / "t1.txt").string()}};
    auto server = runner.start(start);
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(eventually([&] {
        return TestFolder::read(prog / "t1.txt").find("frmINTRO |  | Splash | unload") !=
               std::string::npos;
    })) << TestFolder::read(prog / "t1.txt");
    ::kill(server->pid(), SIGTERM);
    std::optional<vorn::platform::ProcessResult> end;
    ASSERT_TRUE(eventually([&] { return (end = server->poll()).has_value(); }));
    EXPECT_EQ(end->exitCode, 0);
    EXPECT_EQ(count(dailyLog(prog), kEnd), 1u);

    // The runner without a display: a virtual display of its own. SIGINT to its process group,
    // as Ctrl-C in a terminal sends it, reaches the runner alone; the server closes cleanly.
    ProcessRequest run = start;
    run.argv = {(prog / "vornserver-run").string()};
    run.environment = {{"QT_QPA_PLATFORM", ""},
                       {"DISPLAY", ""},
                       {"XDG_RUNTIME_DIR", (prog / "xdg").string()},
                       {"VORN_DIALOGS", (prog / "answers.txt").string()},
                       {"VORN_TRANSCRIPT", (prog / "t2.txt").string()}};
    auto demo = runner.start(run);
    ASSERT_NE(demo, nullptr);
    const bool up = eventually([&] {
        return TestFolder::read(prog / "t2.txt").find("frmINTRO |  | Splash | unload") !=
               std::string::npos;
    });
    if (!up)
        demo->kill();
    ASSERT_TRUE(up) << TestFolder::read(prog / "t2.txt");
    ::kill(-demo->pid(), SIGINT);
    std::optional<vorn::platform::ProcessResult> stopped;
    ASSERT_TRUE(eventually([&] { return (stopped = demo->poll()).has_value(); }));
    EXPECT_TRUE(stopped->exited);
    EXPECT_EQ(stopped->exitCode, 0);
    const std::string log = dailyLog(prog);
    EXPECT_EQ(count(log, kEnd), 2u) << log;
    EXPECT_NE(log.find("***** ESCO **************** ???\r\n"), std::string::npos);
    // No server and no virtual display are left: the lock file is free for a new start.
    auto again = runner.start(start);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(eventually([&] {
        return TestFolder::read(prog / "t1.txt").find("frmINTRO |  | Splash | unload") !=
               TestFolder::read(prog / "t1.txt").rfind("frmINTRO |  | Splash | unload");
    }));
    ::kill(again->pid(), SIGTERM);
    ASSERT_TRUE(eventually([&] { return again->poll().has_value(); }));
}
