// The whole program in this process with its window, scanning the intake again and again and
// switching the shown list as the operator and the scans do: nothing that the window, the scan or
// the lists connect, start or make piles up with the number of scans, and a scan costs as much
// at the end as at the start (counted: the events delivered, the receivers of each list's
// signals, the timers, the objects, the folder readings of the name look-ups).
#include "app/program.h"
#include "shell/ui/qt_dialogs.h"
#include "tests/app/job_documents.h"
#include "tests/app/window_footprint.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <map>

using namespace vorn;
using namespace vorn::test::e2e;
using vorn::test::TestFolder;

namespace {

// Counts every event the application delivers.
class EventCount : public QObject {
public:
    uint64_t events = 0;
    std::map<int, uint64_t> byType;
    bool eventFilter(QObject*, QEvent* e) override {
        ++events;
        ++byType[e->type()];
        return false;
    }
};

} // namespace

TEST(Uptime, ManyScansLeaveNothingBehindAndCostTheSame) {
    TestFolder dir;
    jobProgramFolder(dir, {});
    const fs::path intake = dir / "shares" / "intake" / "qmz_ftp";
    const char* const tariffs[][2] = {{"PT", "NA"}, {"PE", "OX"}, {"JK", "JO"}, {"SM", "OX"}};
    for (int n = 1; n <= 24; ++n) {
        const auto& t = tariffs[n % 4];
        const std::string name = "CLIENTE " + std::to_string(n);
        const WaitingDocument doc{n, t[0], t[1], 1, 0, 0, 0, name.c_str(), "", "VIA ROMA 1", ""};
        doc.write(intake);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char arg0[] = "test_app";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    auto dialogs =
        std::make_unique<shell::ui::QtDialogs>(std::make_unique<platform::ScriptedDialogs>(
            std::vector<std::string>{}, (dir / "transcript.txt").string(),
            [](int code) { ADD_FAILURE() << "a box ended the program: " << code; }));
    shell::ui::QtDialogs& qt = *dialogs;
    shell::Server::Options o;
    o.programFolder = dir.path();
    o.dialogs = std::move(dialogs);
    app::Program program(std::move(o), qt);
    ASSERT_TRUE(shell::runStartup(program.server(), program.window()).running)
        << TestFolder::read(dir / "transcript.txt");
    QApplication::processEvents();
    shell::IntakeOperations& intakeOps = *program.server().operations().intake;
    ASSERT_EQ(program.server().services().window().lvwFILE.count(), 24u);

    EventCount count;
    app.installEventFilter(&count);
    const platform::FoldedNames& names = program.server().services().paths().foldedNames();
    // One scan as the refresh runs it, the job lists shown one after another and the whole list
    // again, the way the operator and the automatic scans switch them.
    const auto round = [&] {
        intakeOps.leggiNEWMAIL();
        for (int job : {1, 2, 3, 4})
            intakeOps.jobMOSTRA(job);
        QApplication::processEvents();
    };
    // What a round started that runs out by itself (the progress list's next showing) has run.
    const auto settle = [] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 400)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    };
    for (int i = 0; i < 5; ++i)
        round();
    settle();
    const vorn::test::WindowFootprint early = vorn::test::windowFootprint();
    const uint64_t events0 = count.events, reads0 = names.reads();
    const auto early0 = count.byType;
    round();
    const auto early1 = count.byType;
    const uint64_t earlyEvents = count.events - events0;
    for (int i = 0; i < 200; ++i)
        round();
    settle();
    const uint64_t events1 = count.events;
    const auto late0 = count.byType;
    round();
    const auto late1 = count.byType;
    const uint64_t lateEvents = count.events - events1;

    settle();
    const vorn::test::WindowFootprint late = vorn::test::windowFootprint();
    EXPECT_EQ(late.receivers, early.receivers);
    EXPECT_EQ(late.timers, early.timers);
    EXPECT_EQ(late.timerObjects, early.timerObjects);
    // One made and let go (deleted later) may be there at one of the two moments.
    EXPECT_LE(late.objects, early.objects);
    EXPECT_GE(late.objects, early.objects - 2);
    // The queued calls of a round are the same in number; the other events (timers that run
    // by the clock, paints and shows that the window's coalescing of updates varies) within 5%.
    const auto calls = [](const std::map<int, uint64_t>& m) {
        const auto it = m.find(QEvent::MetaCall);
        return it == m.end() ? uint64_t{0} : it->second;
    };
    EXPECT_EQ(calls(late1) - calls(late0), calls(early1) - calls(early0));
    EXPECT_LE(lateEvents, earlyEvents + earlyEvents / 20);
    EXPECT_GT(earlyEvents, 0u);
    // Nothing changed in the intake folder: no name look-up read a folder again.
    EXPECT_EQ(names.reads(), reads0);
    EXPECT_EQ(program.server().services().window().lvwFILE.count(), 24u);
    app.removeEventFilter(&count);
}
