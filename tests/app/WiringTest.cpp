// The application's wiring itself: the whole program built in this process from the vorn_app
// library on a scratch program folder, and the real vornserver started there, both with every
// operation of the server bound.
#include "app/wiring.h"
#include "app/program.h"
#include "shell/ui/qt_dialogs.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

using namespace vorn::test::e2e;

TEST(Wiring, TheProgramBindsEveryOperationOfTheServer) {
    ProgramFolder f;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "test_app";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    auto dialogs = std::make_unique<vorn::shell::ui::QtDialogs>();
    vorn::shell::ui::QtDialogs& qt = *dialogs;
    vorn::shell::Server::Options o;
    o.programFolder = f.dir.path();
    o.dialogs = std::move(dialogs);
    vorn::app::Program program(std::move(o), qt);
    EXPECT_EQ(program.server().operations().unbound(), std::vector<std::string>{});
    // Every action of the toolbar and the menus has its handler.
    const vorn::shell::CommandBar& c = program.server().commands();
    for (const vorn::shell::ToolButtonSpec& b : vorn::shell::toolbarButtons())
        if (*b.action) {
            EXPECT_TRUE(c.bound(b.action)) << b.index << " " << b.action;
        }
    for (const vorn::shell::MenuEntrySpec& e : vorn::shell::menuEntries())
        if (e.action && *e.action) {
            EXPECT_TRUE(c.bound(e.action)) << e.name << " " << e.action;
        }
}

// The cover routine clears the end-of-run label through the print host: on the main window's
// state, which redraws once per change.
TEST(Wiring, ThePrintHostClearsTheEndOfRunLabel) {
    ProgramFolder f;
    vorn::shell::Server::Options o;
    o.programFolder = f.dir.path();
    o.dialogs = std::make_unique<vorn::platform::ScriptedDialogs>(std::vector<std::string>{}, "",
                                                                  [](int) {});
    vorn::shell::Server server(std::move(o));
    vorn::app::Wiring wiring(server);
    vorn::shell::MainWindowState& w = server.window();
    w.lblEND = "fine";
    int redraws = 0;
    w.onChange = [&redraws] { ++redraws; };
    vorn::print::PrintHost& host = wiring.print().context().host;
    host.lblEND("");
    EXPECT_EQ(w.lblEND, "");
    host.lblEND("");
    EXPECT_EQ(redraws, 1);
}

TEST(Wiring, StartupLogsThatEveryOperationIsBound) {
    ProgramFolder f;
    auto p = f.start("t.txt");
    Reaper r{p.get()};
    ASSERT_TRUE(waitFor([&] {
        return f.read("t.txt").find("frmINTRO |  | Splash | unload") != std::string::npos;
    })) << f.read("t.txt");
    std::vector<std::string> named;
    for (const std::string& l : f.log())
        if (l.find("operazioni ") != std::string::npos)
            named.push_back(l);
    EXPECT_EQ(named, std::vector<std::string>{"    operazioni collegate: tutte"});
}
