// The close request (SIGTERM) while the real program shows a real box, with no script to
// answer it: the box is closed as dismissed and the confirmed close runs to its end. The boxes
// are Qt's own, offscreen; the transcript names each box when it opens and when it closes.
#include "support/program_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using vorn::test::TestFolder;
using namespace vorn::test::e2e;

TEST(CloseRequestEndToEnd, ABoxOpenOnTheScreenIsDismissedAndTheServerCloses) {
    struct Case {
        const char* action; // what opens the box
        const char* box;    // the box's transcript line up to its answer
        const char* answer; // how it was closed
    };
    for (const Case c :
         {Case{"menu t_FULL",
               "TRACCIATURA SFTP PT | Vuoi eseguire tutti i controlli?\\nSar\xC3\xA0 necessario "
               "qualche minuto... | YesNo | ",
               "No"},
          Case{"close",
               "Vuoi davvero uscire? | Stai per chiudere Vorn Server ZIRA\\n\\nSe non sei certo di "
               "quello che stai\\nfacendo premi annulla. | OKCancel | ",
               "Cancel"}}) {
        SCOPED_TRACE(c.action);
        ProgramFolder f(true, kClosedMail);
        TestFolder::write(f.dir / "actions.txt", std::string(c.action) + "\n");
        // No VORN_DIALOGS: every box is a real one, waiting for a click.
        Program program(f.dir / "vornserver",
                        {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + (f.dir / "xdg").string(),
                         "VORN_TRANSCRIPT=" + (f.dir / "t.txt").string(),
                         "VORN_ACTIONS=" + (f.dir / "actions.txt").string()});
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(waitFor(program, f.dir / "t.txt", std::string(c.box) + "(open)\n", 120s))
            << f.read("t.txt") << f.read("stdout.txt");
        // Still open: nothing answers it.
        std::this_thread::sleep_for(1s);
        ASSERT_TRUE(program.running());
        EXPECT_EQ(f.read("t.txt").find(std::string(c.box) + c.answer), std::string::npos);

        EXPECT_EQ(program.stop(10s), 0) << f.read("t.txt");
        const std::string transcript = f.read("t.txt");
        EXPECT_NE(transcript.find(std::string(c.box) + c.answer + "\n"), std::string::npos)
            << transcript;
        const auto log = f.log();
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log[log.size() - 2], "***** ESCO ******************************* [END]");
        EXPECT_EQ(log.back(), "******************************************");
        EXPECT_NE(std::find(log.begin(), log.end(), "***** ESCO **************** ???"), log.end());
    }
}
