// The demo as the README shows it: the program folder that demo/setup.sh makes, documents that
// demo/drop.sh drops, the real program started there, and the README's steps for a job run in
// test mode (access code dmo, automatic mode off, the JOLB job picked in the job combo, its
// button). The documents are taken over from the demo's MARKET pool, the job is built and
// handed off into the demo's hot folder, and the daily log names the folder it was handed off
// as. A document no pool of the demo serves waits unlisted, and the window counts it. The
// window stands on its screen, and its job combo is drawn in its fixed-pitch font. The demo INI
// sends no peer anywhere but 127.0.0.1.
#include "shell/settings_reference.h"
#include "support/program.h"
#include "support/program_folder.h"
#include "support/test_folder.h"
#include "support/tools.h"

#include <gtest/gtest.h>

#include <regex>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace vorn::test;
using namespace vorn::test::e2e;

namespace {

const fs::path kSource = VORN_SOURCE_DIR;

void runScript(const std::vector<std::string>& argv) {
    const ToolResult r = runTool(argv, Stderr::Merge);
    ASSERT_EQ(r.exitCode, 0) << r.out;
}

// "x,y WxH" of a dump line such as "frmMAIN frame=8,24 784x552 screen=0,0 800x600".
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};
Rect rectAfter(const std::string& dump, const std::string& label) {
    std::smatch m;
    const std::regex r(label + "=(-?[0-9]+),(-?[0-9]+) ([0-9]+)x([0-9]+)");
    if (!std::regex_search(dump, m, r))
        return {};
    return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
}

std::vector<fs::path> foldersIn(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_directory())
            out.push_back(e.path());
    return out;
}

} // namespace

TEST(DemoEndToEnd, TheReadmeStepsRunAJobInTestModeAndTheLogNamesItsHandOff) {
    ASSERT_TRUE(fs::exists(kFaketime)) << "libfaketime is missing";
    TestFolder dir;
    fs::copy_file(binary(), dir / "vornserver");
    runScript({"bash", (kSource / "demo/setup.sh").string(), dir.path().string()});
    runScript({"bash", (kSource / "demo/drop.sh").string(), dir.path().string(), "2"});
    const fs::path intake = dir / "shares/intake/qmz_ftp";
    // An insurer's document: its pool is a database, which the demo does not have.
    const std::string other = "E0000000-0000-0000-0000-000000000001_20251216070000_RS_NF_doc";
    for (const auto& e : fs::directory_iterator(intake))
        if (e.path().extension() == ".pdf")
            fs::copy_file(e.path(), intake / (other + ".pdf"), fs::copy_options::skip_existing);
    std::string record = "15/12/2025";
    for (int i = 1; i < 28; ++i)
        record += ";" + std::string(i == 13 ? "doc.pdf" : i == 14 ? "RS" : i == 15 ? "NF01" : "");
    TestFolder::write(intake / (other + ".txt"), "c0\r\n" + record + "\r\n");
    const fs::path hot = dir / "shares/job/Produzione_DaStampare";
    ASSERT_TRUE(foldersIn(hot).empty());

    const fs::path before = dir / "before.txt", after = dir / "after.txt";
    TestFolder::write(dir / "actions.txt", "menu sTEST\n"
                                           "menu f_AUTO\n"
                                           "dump " +
                                               before.string() +
                                               "\n"
                                               "job 14\n"
                                               "button cmdEXP\n"
                                               "dump " +
                                               after.string() + "\n");
    TestFolder::write(dir / "answers.txt", "text:dmo\n");
    freezeClock(dir / "faketime.txt", "2025-12-16 07:02:00");
    std::vector<std::string> env = faketimeEnv(dir.path(), dir / "faketime.txt");
    env.push_back("VORN_ACTIONS=" + (dir / "actions.txt").string());
    env.push_back("XDG_RUNTIME_DIR=" + dir.path().string());
    Program program(dir / "vornserver", env);
    ASSERT_TRUE(program.started());
    const fs::path transcript = dir / "transcript.txt";
    ASSERT_TRUE(waitFor(program, after, "panel1=", 180s)) << TestFolder::read(transcript);
    EXPECT_EQ(program.stop(60s), 0);
    const std::string t = TestFolder::read(transcript);
    EXPECT_EQ(actionLines(t), (std::vector<std::string>{
                                  "action | menu sTEST |  | done", "action | menu f_AUTO |  | done",
                                  "action | dump " + before.string() + " |  | done",
                                  "action | job 14 |  | done", "action | button cmdEXP |  | done",
                                  "action | dump " + after.string() + " |  | done"}))
        << t;

    // Two documents listed and taken over, the third counted beside them with a line that
    // names its pool; the combo in its fixed-pitch font; the window on its screen.
    const std::string waiting = TestFolder::read(before);
    EXPECT_NE(waiting.find("[lvwFILE] rows=2\n"), std::string::npos) << waiting;
    EXPECT_NE(waiting.find("\npanel10=2 +1\n"), std::string::npos) << waiting;
    EXPECT_NE(waiting.find("\nlblTMON= tutti i documenti in attesa (+1 non preso in carico: il "
                           "motivo \xC3\xA8 nel log giornaliero)\n"),
              std::string::npos)
        << waiting;
    EXPECT_NE(waiting.find("\ncmbJOBS font=Fira Code 8,25 fixed=1\n"), std::string::npos)
        << waiting;
    const Rect frame = rectAfter(waiting, "frame"), screen = rectAfter(waiting, "screen");
    ASSERT_GT(screen.w, 0) << waiting;
    ASSERT_GT(frame.w, 0) << waiting;
    EXPECT_GE(frame.x, screen.x) << waiting;
    EXPECT_GE(frame.y, screen.y) << waiting;
    EXPECT_LE(frame.x + frame.w, screen.x + screen.w) << waiting;
    EXPECT_LE(frame.y + frame.h, screen.y + screen.h) << waiting;
    // Centred: the same room left and right.
    EXPECT_LE(std::abs((frame.x - screen.x) - (screen.x + screen.w - frame.x - frame.w)), 2)
        << waiting;

    // Taken over, built, handed off: one job folder in the hot folder, the intake empty of
    // the documents, and one log line that names the folder.
    const std::string state = TestFolder::read(after);
    EXPECT_NE(state.find("\npanel1=dati esportati correttamente\n"), std::string::npos) << state;
    EXPECT_NE(state.find("[lvwFILE] rows=0\n"), std::string::npos) << state;
    const auto handedOff = foldersIn(hot);
    ASSERT_EQ(handedOff.size(), 1u) << t;
    const std::string folder = handedOff[0].filename().string();
    const std::string log = TestFolder::read(dir / "2025-12-16_VornServer_ZIRA.log");
    EXPECT_EQ(countOf(log, "invio a TrelPRINT: cartella consegnata J:\\Produzione_DaStampare\\" +
                               folder + "\\\r\n"),
              1u)
        << log;
    EXPECT_NE(state.find("\npanel10=0 +1\n"), std::string::npos) << state;
    EXPECT_EQ(countOf(log, "leggiFILES_Make001: " + other +
                               ".txt NON PRESO IN CARICO, nessun codice di tracciamento dal pool "
                               "NORVESTA (database)"),
              1u)
        << log;
    // The documents of the job have left the intake folder; the insurer's waits there.
    std::vector<std::string> pdfs;
    for (const auto& e : fs::directory_iterator(intake))
        if (e.path().extension() == ".pdf")
            pdfs.push_back(e.path().filename().string());
    EXPECT_EQ(pdfs, std::vector<std::string>{other + ".pdf"});
}

// Every peer whose built-in host is a placeholder of the installation (a name under .invalid)
// is 127.0.0.1 in the demo INI, so the demo makes no look-up and no connection off the machine.
TEST(DemoEndToEnd, TheDemoIniPointsEveryPeerAtTheLoopback) {
    const std::string ini = TestFolder::read(kSource / "demo/VornSERVER_ZIRA.ini");
    const std::regex host("(^|[/`])[A-Za-z0-9.-]+\\.invalid([:/`]|$)");
    size_t peers = 0;
    for (const auto& r : vorn::shell::settings_detail::settingsReference()) {
        if (r.def.find('@') != std::string::npos || !std::regex_search(r.def, host))
            continue;
        ++peers;
        const std::regex set("\\[" + r.section + "\\][^\\[]*\r\n" + r.key +
                             "=(http://)?127\\.0\\.0\\.1(:1/?)?\r\n");
        EXPECT_TRUE(std::regex_search(ini, set)) << "[" << r.section << "] " << r.key << " = "
                                                 << r.def << " is not 127.0.0.1 in the demo INI";
    }
    EXPECT_GE(peers, 9u);
}
