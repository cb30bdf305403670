// Shut-down after a whole start-up: the question, the stop notice, the five unmapped drives with
// their log lines in order, the scratch clean-up and the closing lines; a Cancel that leaves
// the mode as it was; test mode, which asks nothing and unmaps nothing.
#include "server_fixture.h"

#include "shell/operations_recorder.h"
#include "shell/shutdown.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;
using namespace vorn;
using vorn::test::ServerFolder;

namespace {

// The log from the first shut-down line on.
std::vector<std::string> exitLines(const ServerFolder& f) {
    // If the first shut-down line was not logged, find gives end() and the result is an empty
    // list, so a run that wrote no exit lines fails the comparison instead of reading past the
    // log.
    const auto log = f.log();
    auto it = std::find(log.begin(), log.end(), "***** ESCO **************** ???");
    return {it, log.end()};
}

// The texts are compared whole and in sequence, so a changed asterisk count, share name or order
// fails. The same list serves the answered question and the close that was confirmed beforehand,
// which must log alike.
const std::vector<std::string> kExitLog{
    "***** ESCO **************** ???",
    "*************************** elimino lan maps [\\\\srv\\vorn]",
    "*************************** elimino lan maps [\\\\srv\\intake]",
    "*************************** elimino lan maps [\\\\srv\\job]",
    "*************************** elimino lan maps [\\\\srv\\bak]",
    "*************************** elimino lan maps [\\\\srv\\prod]",
    "*************************** elimino *.TEMP",
    "***** ESCO ******************************* [END]",
    "******************************************",
};

// A drive counts as mapped when the path service returns a value for its letter; an empty optional
// means there is no mapping.
bool mapped(shell::Server& s, char letter) {
    return s.services().paths().drive(letter).has_value();
}

} // namespace

TEST(Shutdown, OkUnmapsTheFiveDrivesInOrderAndLogsTheExit) {
    ServerFolder f(ServerFolder::Config().answer({"OK"}).line("Notifiche", "notifySTOP=1"));
    std::vector<std::string> mails;
    test::OperationsRecorder rec;
    // Bound before start(), so notices from start-up and from shut-down both reach the recorder.
    f.srv().operations().notices = &rec;
    rec.calls.mailSEND_WARNING = [&](const std::string& s, const std::string& b, int n) {
        mails.push_back(s + "|" + b + "|" + std::to_string(n));
    };
    // The stop notice goes within the close's own limit ([Notifiche] stopTIMEOUT, 5 s).
    rec.calls.mailSEND_STOP = [&](const std::string& s, const std::string& b, int n, int limit) {
        mails.push_back(s + "|" + b + "|" + std::to_string(n) + "|" + std::to_string(limit) + "s");
    };
    ASSERT_TRUE(f.start().running);
    // Checked before the close as well as after it. Without this, a letter that was not mapped in
    // the first place would look like a successful unmapping.
    for (char d : {'W', 'X', 'J', 'N'})
        ASSERT_TRUE(mapped(f.srv(), d)) << d;
    // Written after start-up, because start-up clears the scratch folder itself and would remove
    // the file too early. The mixed case shows that the shut-down clean-up ignores letter case as
    // well.
    test::TestFolder::write(f.dir / "temp" / "late.TeMp", "x");
    // With notifySTOP=1 start-up has already sent its own notice. Dropping it here lets the later
    // comparison demand exactly one mail from the close.
    mails.clear();

    EXPECT_TRUE(shell::runShutdown(f.srv(), false));
    EXPECT_TRUE(f.srv().ended);
    EXPECT_EQ(exitLines(f), kExitLog);
    // Only the mailSEND_STOP lambda adds a fourth part, so "1|5s" proves both the 5 second limit
    // and that the notice took the limited call rather than mailSEND_WARNING.
    EXPECT_EQ(mails, (std::vector<std::string>{"END SERVER|Arresto del server|1|5s"}));
    for (char d : {'W', 'X', 'J', 'N'})
        EXPECT_FALSE(mapped(f.srv(), d)) << d;
    EXPECT_FALSE(fs::exists(f.dir / "temp" / "late.TeMp"));
    // The main-server drive is not one of the five letters: it stays.
    EXPECT_TRUE(mapped(f.srv(), 'Z'));

    const auto& box = f.dialogsPtr->entries().back();
    EXPECT_EQ(box.box.title, "Vuoi davvero uscire?");
    EXPECT_EQ(box.box.text, "Stai per chiudere Vorn Server ZIRA\r\n\r\nSe non sei certo di quello "
                            "che stai\r\nfacendo premi annulla.");
    EXPECT_EQ(box.box.buttons, platform::Buttons::OKCancel);
    // The second button of an OK/Cancel pair is Cancel, so pressing Enter without reading keeps
    // the server running.
    EXPECT_EQ(box.box.defaultButton, 2);
    EXPECT_EQ(box.answer, "OK");
    // The instance name is free again.
    shell::InstanceLock lock;
    // The server object still exists at this point, so the name must have been released by
    // runShutdown itself and not by a destructor.
    EXPECT_TRUE(lock.acquire(f.dir.path()));
}

TEST(Shutdown, CancelLeavesTheModeAsItWas) {
    struct Case {
        const char* avviARE;
        bool automatic;
    };
    // With avviARE=1 start-up leaves timAUTO running and the panel hidden; with 0 it is timALL and
    // a visible panel. Both are run because a Cancel that forced one fixed mode would pass in the
    // other case.
    for (const Case c : {Case{"1", true}, Case{"0", false}}) {
        SCOPED_TRACE(c.avviARE);
        ServerFolder f(ServerFolder::Config()
                           .answer({"Cancel"})
                           .line("Impostazioni", std::string("avviARE=") + c.avviARE));
        ASSERT_TRUE(f.start().running);
        auto& w = f.srv().window();
        ASSERT_EQ(w.timAUTO.enabled, c.automatic);
        // Taken before the question, so the last panel check compares with the real earlier state
        // and not just with the value expected for the mode.
        const bool panelBefore = w.picEXPVisible;

        EXPECT_FALSE(shell::runShutdown(f.srv(), false));
        EXPECT_FALSE(f.srv().ended);
        EXPECT_EQ(w.timAUTO.enabled, c.automatic);
        EXPECT_EQ(w.timALL.enabled, !c.automatic);
        EXPECT_EQ(f.srv().commands().button(2).pressed, c.automatic);
        EXPECT_EQ(f.srv().commands().checked("f_AUTO"), c.automatic);
        EXPECT_EQ(w.picEXPVisible, !c.automatic);
        EXPECT_EQ(w.picEXPVisible, panelBefore);
        // Nothing was unmapped or deleted; only the first shut-down line was written.
        EXPECT_EQ(exitLines(f), (std::vector<std::string>{"***** ESCO **************** ???"}));
        EXPECT_TRUE(mapped(f.srv(), 'X'));
    }
}

TEST(Shutdown, AConfirmedCloseAsksNothing) {
    ServerFolder f; // no answers: a question would end the test with ServerExit
    ASSERT_TRUE(f.start().running);
    // The second argument says that the close is already confirmed: true skips the question, while
    // the steps and log lines stay those of an answered OK.
    EXPECT_TRUE(shell::runShutdown(f.srv(), true));
    EXPECT_EQ(exitLines(f), kExitLog);
    EXPECT_FALSE(mapped(f.srv(), 'X'));
}

TEST(Shutdown, TestModeAsksNothingSendsNothingUnmapsNothing) {
    // The notice is switched on in the settings, so a count of zero comes from test mode and not
    // from the configuration.
    ServerFolder f(ServerFolder::Config().line("Notifiche", "notifySTOP=1").ide());
    int mails = 0;
    test::OperationsRecorder rec;
    f.srv().operations().notices = &rec;
    rec.calls.mailSEND_WARNING = [&](const std::string&, const std::string&, int) { ++mails; };
    rec.calls.mailSEND_STOP = [&](const std::string&, const std::string&, int, int) { ++mails; };
    ASSERT_TRUE(f.start().running);
    EXPECT_TRUE(shell::runShutdown(f.srv(), false));
    EXPECT_EQ(mails, 0);
    // The same closing lines as kExitLog without the five share lines: the scratch clean-up still
    // runs in test mode.
    EXPECT_EQ(exitLines(f),
              (std::vector<std::string>{"***** ESCO **************** ???",
                                        "*************************** elimino *.TEMP",
                                        "***** ESCO ******************************* [END]",
                                        "******************************************"}));
    for (char d : {'W', 'X', 'J', 'N', 'Z'})
        EXPECT_TRUE(mapped(f.srv(), d)) << d;
    // Covers start-up and shut-down together, since the list holds the boxes of the whole run.
    EXPECT_TRUE(f.dialogsPtr->entries().empty());
}
