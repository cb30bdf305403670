// cmake --install into a scratch prefix, from a build folder in which only the target
// vornserver was built (as the demo builds it): the program folder it gives holds the program,
// its runner, the schemas, the settings reference, the demo INI with its share table and shares,
// and a unit file that systemd accepts; the folder is closed to other accounts and the INI and
// the databases are their owner's alone; the program starts there with the demo INI; the runner
// on a virtual display that takes only clients with its cookie, under a window manager that
// frames the server's window, stopped as a terminal's Ctrl-C stops it, lets the server write
// its closing lines and takes the display down with it.
#include "platform/process.h"
#include "support/program.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <sys/stat.h>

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

unsigned modeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// An X client run on the display with the given authority file; its output and exit code.
vorn::platform::ProcessResult x11(const std::vector<std::string>& argv, const std::string& display,
                                  const std::string& authority) {
    ProcessRequest r;
    r.argv = argv;
    if (!display.empty())
        r.argv.insert(r.argv.begin() + 1, {"-display", display});
    r.environment = {{"XAUTHORITY", authority}, {"DISPLAY", display}};
    r.captureOutput = true;
    r.timeLimit = 30s;
    return ProcessRunner().run(r);
}

} // namespace

TEST(Install, AProgramFolderThatStartsAndAUnitSystemdAccepts) {
    TestFolder prefix;
    ProcessRunner runner;
    // The demo's build: the target vornserver alone, in a folder without the settings
    // reference. Building the program writes it again.
    const fs::path reference = fs::path(buildDir()) / "docs" / "settings.md";
    const fs::path aside = prefix / "settings.md";
    ASSERT_TRUE(fs::exists(reference));
    fs::copy_file(reference, aside);
    fs::remove(reference);
    ProcessRequest demoBuild;
    demoBuild.argv = {"cmake", "--build", buildDir(), "--target", "vornserver"};
    demoBuild.captureOutput = true;
    demoBuild.timeLimit = 1800s;
    const auto built = runner.run(demoBuild);
    if (!fs::exists(reference))
        fs::copy_file(aside, reference);
    ASSERT_TRUE(built.succeeded()) << built.text();
    EXPECT_EQ(TestFolder::read(reference), TestFolder::read(aside));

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
    EXPECT_NE(unit.find("UMask=0027\n"), std::string::npos);
    // Passwords and recipients' data: no access for other accounts.
    EXPECT_EQ(modeOf(prog), 0750u);
    for (const char* f : {"VornSERVER_ZIRA.ini", "sample/VornSERVER_ZIRA.ini",
                          "VornSERVER_ZIRA.mdb", "____db/OXEL_PT_BaciniDestinazione.mdb"})
        EXPECT_EQ(modeOf(prog / f), 0600u) << f;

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
    // The display's cookie: a file of the runtime folder, its owner's alone. A client without
    // it is refused; with it, it is let in.
    fs::path cookie;
    for (const auto& e : fs::directory_iterator(prog / "xdg"))
        if (e.path().filename().string().rfind("vornserver-display.", 0) == 0)
            cookie = e.path();
    ASSERT_FALSE(cookie.empty());
    EXPECT_EQ(modeOf(cookie), 0600u);
    const auto entries = x11({"xauth", "-f", cookie.string(), "list"}, "", "");
    // The runner writes an entry for display :0 before Xvfb has picked its number and the real
    // display's entry after it: the last entry names the display (another suite's Xvfb may hold
    // :0).
    const std::string listed = entries.text();
    const std::regex entry("/unix(:[0-9]+) +MIT-MAGIC-COOKIE-1");
    std::string display;
    for (auto it = std::sregex_iterator(listed.begin(), listed.end(), entry);
         it != std::sregex_iterator(); ++it)
        display = (*it)[1];
    ASSERT_FALSE(display.empty()) << listed;
    const auto refused = x11({"xdpyinfo"}, display, "/dev/null");
    EXPECT_FALSE(refused.succeeded()) << refused.text();
    EXPECT_NE(refused.text().find("unable to open display"), std::string::npos) << refused.text();
    EXPECT_TRUE(x11({"xdpyinfo"}, display, cookie.string()).succeeded());
    // The window manager runs and frames the server's window: a title bar above it.
    EXPECT_NE(x11({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, display, cookie.string())
                  .text()
                  .find("window id #"),
              std::string::npos);
    std::string framed;
    EXPECT_TRUE(eventually([&] {
        const std::string clients =
            x11({"xprop", "-root", "_NET_CLIENT_LIST"}, display, cookie.string()).text();
        const std::regex id("0x[0-9a-f]+");
        for (auto it = std::sregex_iterator(clients.begin(), clients.end(), id);
             it != std::sregex_iterator(); ++it) {
            const std::string props =
                x11({"xprop", "-id", it->str(), "WM_NAME", "_NET_FRAME_EXTENTS"}, display,
                    cookie.string())
                    .text();
            std::smatch e;
            if (props.find("SERVER ZIRA") != std::string::npos &&
                std::regex_search(props, e,
                                  std::regex("_NET_FRAME_EXTENTS\\(CARDINAL\\) = [0-9]+, "
                                             "[0-9]+, ([0-9]+), [0-9]+")) &&
                std::stoi(e[1]) > 0)
                framed = props;
        }
        return !framed.empty();
    })) << framed;
    ::kill(-demo->pid(), SIGINT);
    std::optional<vorn::platform::ProcessResult> stopped;
    ASSERT_TRUE(eventually([&] { return (stopped = demo->poll()).has_value(); }));
    EXPECT_TRUE(stopped->exited);
    EXPECT_EQ(stopped->exitCode, 0);
    const std::string log = dailyLog(prog);
    EXPECT_EQ(count(log, kEnd), 2u) << log;
    EXPECT_NE(log.find("***** ESCO **************** ???\r\n"), std::string::npos);
    // The runner took its cookie away with the display.
    EXPECT_FALSE(fs::exists(cookie));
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
