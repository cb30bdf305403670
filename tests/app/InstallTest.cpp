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

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <pwd.h>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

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

// The command with its stderr into the file (a started process's output is not captured).
std::vector<std::string> stderrInto(const fs::path& file, std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"sh", "-c", "exec \"$@\" 2>>\"$0\"", file.string()});
    return argv;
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
    // An account that does not exist: the folder stays the installing account's, closed.
    install.environment = {{"VORN_SERVICE_USER", "vornnoaccount"}};
    install.captureOutput = true;
    install.timeLimit = 120s;
    const auto installed = runner.run(install);
    ASSERT_TRUE(installed.succeeded()) << installed.text();
    if (::geteuid() == 0) {
        EXPECT_NE(installed.text().find("The account vornnoaccount does not exist"),
                  std::string::npos)
            << installed.text();
    }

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
    // A hang-up (a closed terminal, a dropped ssh connection) is a confirmed close too.
    ::kill(again->pid(), SIGHUP);
    std::optional<vorn::platform::ProcessResult> hungUp;
    ASSERT_TRUE(eventually([&] { return (hungUp = again->poll()).has_value(); }));
    EXPECT_TRUE(hungUp->exited);
    EXPECT_EQ(hungUp->exitCode, 0);
    EXPECT_EQ(count(dailyLog(prog), kEnd), 3u);

    // The runner again, and its terminal closed: the hang-up to its process group closes the
    // server, the display and its cookie go. While it runs, a second start on a display of its
    // own, which nobody sees, says so on stderr and ends instead of showing its box there.
    run.environment.back() = {"VORN_TRANSCRIPT", (prog / "t3.txt").string()};
    run.argv = stderrInto(prog / "runner.err", run.argv);
    auto closed = runner.start(run);
    ASSERT_NE(closed, nullptr);
    const bool upAgain = eventually([&] {
        return TestFolder::read(prog / "t3.txt").find("frmINTRO |  | Splash | unload") !=
               std::string::npos;
    });
    if (!upAgain)
        closed->kill();
    ASSERT_TRUE(upAgain) << TestFolder::read(prog / "t3.txt");
    ProcessRequest second = run;
    second.argv = {(prog / "vornserver-run").string()};
    second.captureOutput = true;
    second.environment.back() = {"VORN_TRANSCRIPT", (prog / "t4.txt").string()};
    second.timeLimit = 60s;
    const auto twice = runner.run(second);
    EXPECT_TRUE(twice.exited);
    EXPECT_EQ(twice.exitCode, 1) << twice.text();
    EXPECT_NE(twice.text().find("\nApplicazione gi\xC3\xA0 attiva.\n"), std::string::npos)
        << twice.text();
    EXPECT_EQ(TestFolder::read(prog / "t4.txt").find("Applicazione"), std::string::npos);
    ::kill(-closed->pid(), SIGHUP);
    std::optional<vorn::platform::ProcessResult> gone;
    ASSERT_TRUE(eventually([&] { return (gone = closed->poll()).has_value(); }));
    EXPECT_TRUE(gone->exited);
    const std::string said = TestFolder::read(prog / "runner.err");
    EXPECT_EQ(gone->exitCode, 0) << said;
    EXPECT_EQ(count(dailyLog(prog), kEnd), 4u);
    std::smatch shown;
    ASSERT_TRUE(std::regex_search(said, shown, std::regex("virtual display :([0-9]+)"))) << said;
    EXPECT_FALSE(fs::exists("/tmp/.X11-unix/X" + shown[1].str())) << said;
    for (const auto& e : fs::directory_iterator(prog / "xdg"))
        EXPECT_NE(e.path().filename().string().rfind("vornserver-display.", 0), 0u) << e.path();
}

namespace {

// A system account of its own for one test, removed at the end.
class ScratchAccount {
public:
    ScratchAccount() {
        name_ = "vinst" + std::to_string(::getpid() % 100000);
        ProcessRequest r;
        r.argv = {"useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", name_};
        r.captureOutput = true;
        r.timeLimit = 60s;
        made_ = ProcessRunner().run(r);
    }
    ~ScratchAccount() {
        ProcessRequest r;
        r.argv = {"userdel", name_};
        r.captureOutput = true;
        r.timeLimit = 60s;
        ProcessRunner().run(r);
    }
    const std::string& name() const { return name_; }
    const vorn::platform::ProcessResult& made() const { return made_; }

private:
    std::string name_;
    vorn::platform::ProcessResult made_;
};

struct Owner {
    uid_t uid = 0;
    gid_t gid = 0;
    unsigned mode = 0;
};

Owner ownerOf(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0)
        return {static_cast<uid_t>(-1), static_cast<gid_t>(-1), 0};
    return {st.st_uid, st.st_gid, st.st_mode & 07777u};
}

// A command run as the account.
vorn::platform::ProcessResult asAccount(const std::string& account,
                                        const std::vector<std::string>& argv) {
    ProcessRequest r;
    r.argv = {"setpriv", "--reuid=" + account, "--regid=" + account, "--clear-groups", "--"};
    r.argv.insert(r.argv.end(), argv.begin(), argv.end());
    r.captureOutput = true;
    r.timeLimit = 60s;
    return ProcessRunner().run(r);
}

// A scratch account and the program folder installed as root for it, below a prefix the
// account may pass through.
struct AccountSite {
    AccountSite() {
        if (!account.made().succeeded())
            return;
        if (const struct passwd* pw = ::getpwnam(account.name().c_str())) {
            uid = pw->pw_uid;
            gid = pw->pw_gid;
        }
        fs::permissions(prefix.path(),
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        install.argv = {"cmake", "--install", buildDir(), "--prefix", prefix.path().string()};
        install.environment = {{"VORN_SERVICE_USER", account.name()}};
        install.captureOutput = true;
        install.timeLimit = 120s;
        installed = ProcessRunner().run(install);
    }
    fs::path prog() const { return prefix / "vornserver"; }

    ScratchAccount account;
    uid_t uid = static_cast<uid_t>(-1);
    gid_t gid = static_cast<gid_t>(-1);
    TestFolder prefix;
    ProcessRequest install;
    vorn::platform::ProcessResult installed;
};

} // namespace

// Installed as root for a service account: the program, its runner and the unit are root's and
// the account can neither change nor replace them; the data are the account's; the unit that
// the component "service" puts into the system's unit folder is a hardened copy that systemd
// accepts; and the server runs there as the account.
TEST(Install, TheServiceAccountOwnsItsDataButNotItsProgram) {
    ASSERT_EQ(::geteuid(), 0u) << "the install test runs as root (it adds a system account)";
    AccountSite site;
    ScratchAccount& account = site.account;
    ASSERT_TRUE(account.made().succeeded()) << account.made().text();
    const uid_t uid = site.uid;
    const gid_t gid = site.gid;
    const TestFolder& prefix = site.prefix;
    const ProcessRequest& install = site.install;
    const auto& installed = site.installed;
    ProcessRunner runner;
    ASSERT_TRUE(installed.succeeded()) << installed.text();
    // The plain install leaves the system's unit folder alone; the component writes the unit.
    EXPECT_EQ(installed.text().find(std::string(VORN_UNIT_DIR_TEXT) + "/vornserver.service"),
              std::string::npos)
        << installed.text();
    ProcessRequest service = install;
    service.argv.insert(service.argv.end(), {"--component", "service"});
    service.environment.emplace_back("DESTDIR", (prefix / "root").string());
    const auto unitInstalled = runner.run(service);
    ASSERT_TRUE(unitInstalled.succeeded()) << unitInstalled.text();

    const fs::path prog = prefix / "vornserver";
    const Owner folder = ownerOf(prog);
    EXPECT_EQ(folder.uid, 0u);
    EXPECT_EQ(folder.gid, gid);
    EXPECT_EQ(folder.mode, 01770u);
    // Root's, writable by root alone.
    for (const char* f :
         {"vornserver", "vornserver-run", "vornserver.service", "schema",
          "schema/production_db.sql", "docs/settings.md", "sample", "sample/VornSERVER_ZIRA.ini"}) {
        const Owner o = ownerOf(prog / f);
        EXPECT_EQ(o.uid, 0u) << f;
        EXPECT_EQ(o.gid, 0u) << f;
        EXPECT_EQ(o.mode & 022u, 0u) << f;
    }
    // The account's: every piece of data, each file below the data folders too.
    for (const char* f : {"VornSERVER_ZIRA.ini", "VornSERVER_ZIRA_shares.ini",
                          "VornSERVER_ZIRA.mdb", "____db", "____db/OXEL_PT_BaciniDestinazione.mdb",
                          "temp", "shares", "shares/intake/qmz_ftp", "shares/job"}) {
        const Owner o = ownerOf(prog / f);
        EXPECT_EQ(o.uid, uid) << f;
        EXPECT_EQ(o.gid, gid) << f;
    }
    EXPECT_EQ(ownerOf(prog / "VornSERVER_ZIRA.ini").mode, 0600u);

    // What the account can and cannot do there.
    struct Try {
        std::vector<std::string> argv;
        bool allowed;
    };
    const std::string p = prog.string() + "/";
    const std::vector<Try> tries = {
        {{"mv", p + "vornserver", p + "vornserver.old"}, false},
        {{"rm", "-f", p + "vornserver-run"}, false},
        {{"sh", "-c", "echo x >> " + p + "vornserver"}, false},
        {{"sh", "-c", "echo User=root >> " + p + "vornserver.service"}, false},
        {{"cp", p + "vornserver-run", p + "schema/production_db.sql"}, false},
        {{"chmod", "0777", p + "vornserver-run"}, false},
        {{"sh", "-c", "echo '; site' >> " + p + "VornSERVER_ZIRA.ini"}, true},
        {{"touch", p + "2025-01-01_VornServer_ZIRA.log"}, true},
        {{"mkdir", p + "____trk_PARTNER_ZI"}, true},
    };
    for (const Try& t : tries) {
        const auto r = asAccount(account.name(), t.argv);
        EXPECT_EQ(r.succeeded(), t.allowed) << t.argv.back() << ": " << r.text();
    }
    EXPECT_TRUE(fs::exists(prog / "vornserver"));
    EXPECT_TRUE(fs::exists(prog / "vornserver-run"));

    // The unit systemd loads: a copy in the system's unit folder, root's, hardened.
    const fs::path unitFile =
        prefix / ("root" + std::string(VORN_UNIT_DIR_TEXT)) / "vornserver.service";
    ASSERT_TRUE(fs::exists(unitFile)) << unitInstalled.text();
    EXPECT_FALSE(fs::is_symlink(unitFile));
    EXPECT_EQ(ownerOf(unitFile).uid, 0u);
    EXPECT_EQ(ownerOf(unitFile).mode, 0644u);
    const std::string unit = TestFolder::read(unitFile);
    for (const std::string& line :
         {"User=" + account.name(), "ExecStart=" + p + "vornserver-run",
          "ReadWritePaths=" + prog.string(), std::string("NoNewPrivileges=yes"),
          std::string("ProtectSystem=strict"), std::string("PrivateTmp=yes"),
          std::string("ProtectHome=yes"), std::string("PrivateDevices=yes"),
          std::string("CapabilityBoundingSet="), std::string("UMask=0027")})
        EXPECT_NE(unit.find("\n" + line + "\n"), std::string::npos) << line << "\n" << unit;
    ProcessRequest verify;
    verify.argv = {"systemd-analyze", "verify", unitFile.string()};
    verify.captureOutput = true;
    verify.timeLimit = 60s;
    const auto verified = runner.run(verify);
    EXPECT_TRUE(verified.succeeded()) << verified.text();
    EXPECT_EQ(verified.text(), "");
    ProcessRequest security = verify;
    security.argv = {"systemd-analyze", "security", "--no-pager", "--offline=true",
                     unitFile.string()};
    const auto rated = runner.run(security);
    std::smatch level;
    const std::string ratedText = rated.text();
    ASSERT_TRUE(std::regex_search(ratedText, level,
                                  std::regex("Overall exposure level for vornserver.service: "
                                             "([0-9]+\\.[0-9]) ([A-Z]+)")))
        << ratedText;
    EXPECT_LE(std::stod(level[1]), 2.0) << ratedText;
    EXPECT_EQ(level[2], "OK") << ratedText;

    // The server starts there as the account and closes on SIGTERM; its log is the account's.
    fs::create_directories(prog / "xdg");
    fs::permissions(prog / "xdg", fs::perms::owner_all);
    ::chown((prog / "xdg").c_str(), uid, gid);
    TestFolder::write(prog / "answers.txt", "");
    ProcessRequest start;
    start.argv = {
        "setpriv", "--reuid=" + account.name(),   "--regid=" + account.name(), "--clear-groups",
        "--",      (prog / "vornserver").string()};
    start.environment = {{"QT_QPA_PLATFORM", "offscreen"},
                         {"HOME", prog.string()},
                         {"XDG_RUNTIME_DIR", (prog / "xdg").string()},
                         {"VORN_DIALOGS", (prog / "answers.txt").string()},
                         {"VORN_TRANSCRIPT", (prog / "t.txt").string()}};
    auto server = runner.start(start);
    ASSERT_NE(server, nullptr);
    const bool up = eventually([&] {
        return TestFolder::read(prog / "t.txt").find("frmINTRO |  | Splash | unload") !=
               std::string::npos;
    });
    if (!up)
        server->kill();
    ASSERT_TRUE(up) << TestFolder::read(prog / "t.txt");
    ::kill(server->pid(), SIGTERM);
    std::optional<vorn::platform::ProcessResult> end;
    ASSERT_TRUE(eventually([&] { return (end = server->poll()).has_value(); }));
    EXPECT_EQ(end->exitCode, 0);
    EXPECT_EQ(count(dailyLog(prog), kEnd), 1u);
    for (const auto& e : fs::directory_iterator(prog)) {
        if (e.path().string().ends_with("_VornServer_ZIRA.log")) {
            EXPECT_EQ(ownerOf(e.path()).uid, uid) << e.path();
        }
    }
}

namespace {

// The system calls of every group systemd knows ("@name" to its members, groups unexpanded).
std::map<std::string, std::vector<std::string>> syscallGroups(const fs::path& scratch) {
    // Its standard output alone, through a file: a note on stderr would land amid the list.
    const fs::path listed = scratch / "syscall-groups.txt";
    ProcessRequest r;
    r.argv = {"sh", "-c", "exec systemd-analyze syscall-filter --no-pager >\"$0\" 2>/dev/null",
              listed.string()};
    r.timeLimit = 60s;
    EXPECT_TRUE(ProcessRunner().run(r).succeeded());
    const std::string listedText = TestFolder::read(listed);
    std::map<std::string, std::vector<std::string>> groups;
    std::istringstream lines(listedText);
    std::string line, group;
    while (std::getline(lines, line)) {
        if (line.starts_with("@"))
            group = line;
        else if (line.starts_with("    #"))
            continue; // the group's description
        else if (line.starts_with("    ") && !group.empty())
            groups[group].push_back(line.substr(4));
        else
            group.clear();
    }
    return groups;
}

void expand(const std::string& name, const std::map<std::string, std::vector<std::string>>& groups,
            std::set<std::string>& into) {
    if (!name.starts_with("@")) {
        into.insert(name);
        return;
    }
    const auto group = groups.find(name);
    ASSERT_NE(group, groups.end()) << name;
    for (const std::string& member : group->second)
        expand(member, groups, into);
}

// The calls a unit's SystemCallFilter= lines allow, as systemd combines them: the first line is
// an allow list (the unit's is), each later line adds its calls, or takes them away with "~".
std::set<std::string> allowedCalls(const std::string& unit, const fs::path& scratch) {
    const auto groups = syscallGroups(scratch);
    std::set<std::string> allowed;
    std::istringstream lines(unit);
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        if (!line.starts_with("SystemCallFilter="))
            continue;
        std::string list = line.substr(std::string("SystemCallFilter=").size());
        const bool deny = list.starts_with("~");
        if (deny)
            list.erase(0, 1);
        EXPECT_FALSE(first && deny) << "the unit's filter is expected to begin with an allow list";
        first = false;
        std::set<std::string> calls;
        std::istringstream names(list);
        for (std::string name; names >> name;)
            expand(name, groups, calls);
        for (const std::string& call : calls) {
            if (deny)
                allowed.erase(call);
            else
                allowed.insert(call);
        }
    }
    return allowed;
}

} // namespace

// The unit's own system-call filter over the runner, as systemd applies it (after the account is
// taken, EPERM for every call it does not allow, in every process the runner starts): the
// virtual display, its keymap compiler, the window manager and the server all start, and
// SIGTERM closes them. The filter without the set-id call the display needs stops the display,
// so a filter that does so fails here.
TEST(Install, TheUnitsSystemCallFilterLetsTheServerStart) {
    ASSERT_EQ(::geteuid(), 0u) << "the install test runs as root (it adds a system account)";
    AccountSite site;
    ScratchAccount& account = site.account;
    ASSERT_TRUE(account.made().succeeded()) << account.made().text();
    const TestFolder& prefix = site.prefix;
    ProcessRunner runner;
    ASSERT_TRUE(site.installed.succeeded()) << site.installed.text();
    const fs::path prog = prefix / "vornserver";
    const std::string unit = TestFolder::read(prog / "vornserver.service");
    const std::string setuidLine = "\nSystemCallFilter=setuid\n";
    ASSERT_NE(unit.find(setuidLine), std::string::npos) << unit;
    // The filter's runner where the account reaches it (a build folder may lie below /root).
    const fs::path filter = prefix / "vorn_syscall_filter";
    fs::copy_file(VORN_SYSCALL_FILTER, filter);
    std::string withoutSetuid = unit;
    withoutSetuid.replace(withoutSetuid.find(setuidLine), setuidLine.size(), "\n");

    struct Case {
        const char* name;
        std::string unit;
        bool starts;
    };
    int serial = 0;
    for (const Case& c : {Case{"the unit's filter", unit, true},
                          Case{"the filter without setuid", withoutSetuid, false}}) {
        SCOPED_TRACE(c.name);
        const std::set<std::string> allowed = allowedCalls(c.unit, prefix.path());
        ASSERT_TRUE(allowed.contains("execve"));
        EXPECT_FALSE(allowed.contains("setresuid"));
        EXPECT_FALSE(allowed.contains("chroot"));
        EXPECT_FALSE(allowed.contains("mount"));
        EXPECT_EQ(allowed.contains("setuid"), c.starts);
        std::string list;
        for (const std::string& call : allowed)
            list += call + "\n";
        const fs::path listFile = prefix / ("allowed" + std::to_string(++serial) + ".txt");
        TestFolder::write(listFile, list);

        const fs::path xdg = prog / ("xdg" + std::to_string(serial));
        fs::create_directories(xdg);
        fs::permissions(xdg, fs::perms::owner_all);
        ::chown(xdg.c_str(), site.uid, site.gid);
        const fs::path transcript = prog / ("t" + std::to_string(serial) + ".txt");
        TestFolder::write(prog / "answers.txt", "");
        ProcessRequest run;
        run.argv = {"setpriv",
                    "--reuid=" + account.name(),
                    "--regid=" + account.name(),
                    "--clear-groups",
                    "--",
                    filter.string(),
                    listFile.string(),
                    (prog / "vornserver-run").string()};
        run.environment = {{"QT_QPA_PLATFORM", ""},
                           {"DISPLAY", ""},
                           {"HOME", prog.string()},
                           {"XDG_RUNTIME_DIR", xdg.string()},
                           {"VORN_DIALOGS", (prog / "answers.txt").string()},
                           {"VORN_TRANSCRIPT", transcript.string()},
                           // The sanitizer build's leak check stops the world with ptrace, which
                           // no service's filter allows.
                           {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}};
        const fs::path said = prefix / ("runner" + std::to_string(serial) + ".err");
        run.argv = stderrInto(said, run.argv);
        auto started = runner.start(run);
        ASSERT_NE(started, nullptr);
        std::optional<vorn::platform::ProcessResult> end;
        const bool up = eventually([&] {
            if (!end)
                end = started->poll();
            return end.has_value() ||
                   TestFolder::read(transcript).find("frmINTRO |  | Splash | unload") !=
                       std::string::npos;
        });
        if (!up)
            started->kill();
        ASSERT_TRUE(up);
        if (c.starts) {
            ASSERT_FALSE(end.has_value()) << TestFolder::read(said);
            ::kill(started->pid(), SIGTERM);
            ASSERT_TRUE(eventually([&] { return (end = started->poll()).has_value(); }));
            EXPECT_EQ(end->exitCode, 0) << TestFolder::read(said);
            EXPECT_EQ(count(dailyLog(prog), kEnd), 1u) << TestFolder::read(said);
        } else {
            ASSERT_TRUE(end.has_value());
            EXPECT_EQ(end->exitCode, 1) << TestFolder::read(said);
            EXPECT_NE(
                TestFolder::read(said).find("vornserver-run: the virtual display did not start"),
                std::string::npos)
                << TestFolder::read(said);
        }
        // The runner took its cookie away.
        for (const auto& e : fs::directory_iterator(xdg))
            EXPECT_NE(e.path().filename().string().rfind("vornserver-display.", 0), 0u) << e.path();
    }
}

namespace {

// A text with every run of blanks and line ends as one space (CMake folds its messages).
std::string oneLine(const std::string& text) {
    return std::regex_replace(text, std::regex("\\s+"), " ");
}

// Every entry below a folder with its kind, owner, mode and size: what a write would change.
std::string treeOf(const fs::path& top) {
    std::string out;
    if (!fs::exists(fs::symlink_status(top)))
        return out;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
         ++it) {
        struct stat st {};
        ::lstat(it->path().c_str(), &st);
        out += it->path().string() + " " + std::to_string(st.st_mode) + " " +
               std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " +
               std::to_string(S_ISREG(st.st_mode) ? st.st_size : 0) + "\n";
    }
    return out;
}

} // namespace

// A reinstall as root over a folder where the account has put a link at a data name (each of
// them in turn, the names the server makes too), to a name that does not exist or to a folder
// of root's elsewhere: the install names the link and stops before it writes anything; nothing
// outside the program folder is made or changed.
TEST(Install, AReinstallWritesNothingThroughALinkTheAccountPlanted) {
    ASSERT_EQ(::geteuid(), 0u) << "the install test runs as root (it adds a system account)";
    AccountSite site;
    ScratchAccount& account = site.account;
    ASSERT_TRUE(account.made().succeeded()) << account.made().text();
    const TestFolder& prefix = site.prefix;
    const fs::path outside = prefix / "outside";
    fs::create_directories(outside / "existing");
    TestFolder::write(outside / "existing" / "f", "root's");
    ProcessRunner runner;
    const ProcessRequest& install = site.install;
    ASSERT_TRUE(site.installed.succeeded()) << site.installed.text();
    const fs::path prog = prefix / "vornserver";

    // Every name the account owns there, and those the server makes later.
    std::vector<fs::path> names;
    for (auto it = fs::recursive_directory_iterator(prog); it != fs::recursive_directory_iterator();
         ++it) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && st.st_uid == site.uid)
            names.push_back(fs::relative(it->path(), prog));
    }
    for (const char* made :
         {"2025-01-01_VornServer_ZIRA.log", "____trk_PARTNER_ZI", "VornSERVER_ZIRA_known_hosts"})
        names.emplace_back(made);
    for (const char* data :
         {"VornSERVER_ZIRA.ini", "VornSERVER_ZIRA_shares.ini", "VornSERVER_ZIRA.mdb", "____db",
          "____db/OXEL_PT_BaciniDestinazione.mdb", "temp", "shares",
          "shares/intake/qmz_ftp/tracking"})
        EXPECT_NE(std::find(names.begin(), names.end(), fs::path(data)), names.end()) << data;

    const std::string before = treeOf(outside);
    const std::string programBefore = treeOf(prog);
    int serial = 0;
    for (const fs::path& name : names) {
        for (const fs::path& target :
             {outside / ("planted" + std::to_string(++serial)), outside / "existing"}) {
            SCOPED_TRACE(name.string() + " -> " + target.string());
            const fs::path at = prog / name;
            const fs::path aside = prefix / "aside";
            const bool had = fs::exists(fs::symlink_status(at));
            if (had)
                fs::rename(at, aside);
            fs::create_symlink(target, at);
            ::lchown(at.c_str(), site.uid, site.gid);
            const auto refused = runner.run(install);
            EXPECT_FALSE(refused.succeeded()) << refused.text();
            EXPECT_NE(oneLine(refused.text())
                          .find(at.string() + " is a link (to " + target.string() +
                                "): the install writes nothing through a link in the program "
                                "folder and stops here, before it has written anything."),
                      std::string::npos)
                << refused.text();
            EXPECT_EQ(refused.text().find("Installing:"), std::string::npos) << refused.text();
            EXPECT_EQ(refused.text().find("Up-to-date:"), std::string::npos) << refused.text();
            EXPECT_EQ(treeOf(outside), before);
            EXPECT_FALSE(
                fs::exists(fs::symlink_status(outside / ("planted" + std::to_string(serial)))));
            fs::remove(at);
            if (had)
                fs::rename(aside, at);
        }
    }
    // With the links gone the install goes through again and the folder is as it was.
    const auto again = runner.run(install);
    EXPECT_TRUE(again.succeeded()) << again.text();
    EXPECT_EQ(treeOf(outside), before);
    EXPECT_EQ(treeOf(prog), programBefore);
}
