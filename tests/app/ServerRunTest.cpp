// The real vornserver in a scratch program folder: a copy of the binary beside a share table and
// an INI, no display (offscreen), scripted dialogs with a transcript. Each test waits for files
// with a deadline instead of sleeping.
#include "support/program_folder.h"
#include "support/splash_lines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vorn::test::TestFolder;

using namespace vorn::test::e2e;

namespace {

const char* kUnload = "frmINTRO |  | Splash | unload";

} // namespace

TEST(ServerRun, StartsRefusesASecondCopyAndExitsOnSigterm) {
    ProgramFolder f;
    for (const char* n : {"x.TEMP", "y.Temp", "z.temp", "keep.txt"})
        TestFolder::write(f.dir / "temp" / n, "old");
    auto first = f.start("first.txt");
    Reaper r1{first.get()};
    ASSERT_TRUE(waitFor([&] { return f.read("first.txt").find(kUnload) != std::string::npos; }))
        << f.read("first.txt");

    // The splash lines in order, each "0000,0 " seconds and the text, then the unload.
    std::vector<std::string> splash;
    for (const auto& l : splitLines(f.read("first.txt"), "\n")) {
        ASSERT_EQ(l.rfind("frmINTRO | ", 0), 0u) << l; // no box was shown
        if (l == kUnload)
            continue;
        const std::string text = l.substr(11, l.size() - 11 - std::string(" | Splash | ").size());
        ASSERT_GE(text.size(), 7u);
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[0])) && text[4] == ',' &&
                    text[6] == ' ')
            << text;
        splash.push_back(text.substr(7));
    }
    EXPECT_EQ(splash, vorn::test::kSplashLines);

    // The scratch folder: .temp files of any case are gone, others stay.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(f.dir / "temp"))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"keep.txt"});

    // A second start in the same folder is refused; the first keeps running.
    auto second = f.start("second.txt");
    Reaper r2{second.get()};
    const auto secondEnd = waitExit(*second);
    ASSERT_TRUE(secondEnd.has_value());
    EXPECT_EQ(secondEnd->exitCode, 1);
    // The transcript is UTF-8.
    EXPECT_EQ(f.read("second.txt"),
              "Vorn Server ZIRA | Applicazione gi\xC3\xA0 attiva. | OK | OK\n");
    EXPECT_FALSE(first->poll().has_value());
    EXPECT_EQ(::kill(first->pid(), 0), 0);

    // SIGTERM: a confirmed close with the exit lines, no question.
    ASSERT_EQ(::kill(first->pid(), SIGTERM), 0);
    const auto firstEnd = waitExit(*first);
    ASSERT_TRUE(firstEnd.has_value());
    EXPECT_TRUE(firstEnd->exited);
    EXPECT_EQ(firstEnd->exitCode, 0);
    const auto log = f.log();
    auto it = std::find(log.begin(), log.end(), "***** ESCO **************** ???");
    ASSERT_NE(it, log.end());
    EXPECT_EQ(
        std::vector<std::string>(it, log.end()),
        (std::vector<std::string>{"***** ESCO **************** ???",
                                  "*************************** elimino lan maps [\\\\srv\\vorn]",
                                  "*************************** elimino lan maps [\\\\srv\\intake]",
                                  "*************************** elimino lan maps [\\\\srv\\job]",
                                  "*************************** elimino lan maps [\\\\srv\\bak]",
                                  "*************************** elimino lan maps [\\\\srv\\prod]",
                                  "*************************** elimino *.TEMP",
                                  "***** ESCO ******************************* [END]",
                                  "******************************************"}));
    EXPECT_EQ(f.read("first.txt").find("Vuoi davvero uscire?"), std::string::npos);
}

TEST(ServerRun, MissingIniShowsWhereItLookedAndEnds) {
    ProgramFolder f(false);
    auto p = f.start("t.txt");
    Reaper r{p.get()};
    const auto end = waitExit(*p);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->exitCode, 1);
    EXPECT_EQ(f.read("t.txt"), "Il file INI non esiste! | iniSharedPATH=\\t[" + f.dir.text() +
                                   "]\\niniSharedFILE=\\t[VornSERVER_ZIRA.ini] | OK | OK\n");
    for (const auto& l : f.log())
        EXPECT_EQ(l.find("ESCO"), std::string::npos) << l;
    EXPECT_FALSE(fs::exists(f.dir / "temp"));
}

TEST(ServerRun, AnUnreachableShareEndsStartupWithoutShutdownSteps) {
    ProgramFolder f;
    fs::remove_all(f.dir / "shares" / "job");
    auto p = f.start("t.txt");
    Reaper r{p.get()};
    const auto end = waitExit(*p);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->exitCode, 1);
    const std::string t = f.read("t.txt");
    EXPECT_NE(t.find("Percorso non raggiungibile | "), std::string::npos) << t;
    EXPECT_NE(t.find("frmINTRO | 0000,"), std::string::npos);
    const auto log = f.log();
    for (const auto& l : log)
        EXPECT_EQ(l.find("elimino"), std::string::npos) << l;
    // The log says which line of the share table and which local folder were tried.
    const std::string tried =
        "        **ERROR** shareTABLE: " + (f.dir / "VornSERVER_ZIRA_shares.ini").string() +
        " riga 4: \\\\srv\\job=shares/job -> " + (f.dir / "shares/job").string() +
        " (cartella mancante)";
    EXPECT_NE(std::find(log.begin(), log.end(), tried), log.end()) << tried;
}

TEST(ServerRun, WithoutADisplaySaysSoAndEnds) {
    ProgramFolder f;
    vorn::platform::ProcessRequest r;
    r.argv = {(f.dir / "vornserver").string()};
    r.workingFolder = f.dir.path();
    r.environment = {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    r.captureOutput = true;
    r.timeLimit = 10s;
    const auto end = f.runner.run(r);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.exitCode, 1);
    EXPECT_EQ(end.text(), "vornserver: no display: set DISPLAY (or run it under xvfb-run), or set "
                          "QT_QPA_PLATFORM=offscreen to run without a window\n");
    EXPECT_TRUE(f.log().empty());
}

TEST(ServerRun, TheMainWindowCanBeGrabbed) {
    ProgramFolder f;
    auto p = f.start("t.txt", (f.dir / "shot.png").string());
    Reaper r{p.get()};
    ASSERT_TRUE(waitFor([&] { return fs::exists(f.dir / "shot.png"); }));
    const std::string png = f.read("shot.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    auto be32 = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<unsigned char>(png[at])) << 24) |
               (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<unsigned char>(png[at + 3]));
    };
    // Width of IHDR: the window's, as wide as the 800-pixel offscreen screen lets it beside its
    // frame.
    EXPECT_GE(be32(16), 760u);
    EXPECT_LE(be32(16), 800u);
    EXPECT_GE(be32(20), 500u); // height
    ASSERT_EQ(::kill(p->pid(), SIGINT), 0);
    const auto end = waitExit(*p);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->exitCode, 0);
}
