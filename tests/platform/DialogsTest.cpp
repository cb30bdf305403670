/*
 * Plays prepared answers to message, input and folder boxes, and checks what each box returns and
 * what the transcript records. Answers are taken in order, and one that is missing or doesn't fit
 * the box ends the run through an exit function, which the tests replace by one that throws. The
 * last test covers the guard that switches the busy pointer on and off around a step.
 */
#include "platform/dialogs.h"

#include "support/pointer_dialogs.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

using namespace vorn::platform;
using vorn::test::TestFolder;

namespace {
// Carries the exit code from the box that gave up to the test that catches it.
struct Exited {
    int code;
};
// Throwing leaves the box call as a real exit would, without returning to it, but keeps the test
// process alive so that the code and the transcript can be checked.
auto throwingExit() {
    return [](int code) { throw Exited{code}; };
}
} // namespace

TEST(ScriptedDialogs, AnswersInOrderAndWritesTheTranscript) {
    TestFolder dir;
    const std::string transcript = (dir / "t.txt").string();
    // Six answers serve seven boxes, as the OK-only one takes none. Button names match regardless
    // of case ("yes" is recorded as Yes), and the text: and folder: prefixes mark what input and
    // folder boxes accept.
    ScriptedDialogs d({"Cancel", "yes", "text:abc", "folder:/srv/x", "Retry", "Cancel"}, transcript,
                      throwingExit());
    // An OK-only box consumes nothing.
    EXPECT_EQ(d.msgBox("Unit\xE0:  \t'X:'\r\nCartella:", Buttons::OK, Icon::Critical,
                       "Percorso non raggiungibile"),
              Answer::OK);
    EXPECT_EQ(d.msgBox("Vuoi?", Buttons::OKCancel, Icon::Question, "Esci", 2), Answer::Cancel);
    EXPECT_EQ(d.msgBox("Backup?", Buttons::YesNo, Icon::Question, "Backup"), Answer::Yes);
    EXPECT_EQ(d.inputBox("Password (***):", "Test", "password"), std::optional<std::string>("abc"));
    EXPECT_EQ(d.browseFolder("Scegli", "d:\\"), "/srv/x");
    EXPECT_EQ(d.msgBox("Ancora", Buttons::AbortRetryIgnore, Icon::None, "A"), Answer::Retry);
    EXPECT_EQ(d.inputBox("p", "t", ""), std::nullopt);
    EXPECT_EQ(d.answersLeft(), 0u);
    // One line per box: title, prompt, kind and answer. Tabs and line breaks in a prompt are
    // written as \t and \n so that they can't split the line, and the code-page byte E0 comes out
    // as UTF-8.
    EXPECT_EQ(TestFolder::read(transcript),
              "Percorso non raggiungibile | Unit\xC3\xA0:  \\t'X:'\\nCartella: | OK | OK\n"
              "Esci | Vuoi? | OKCancel | Cancel\n"
              "Backup | Backup? | YesNo | Yes\n"
              "Test | Password (***): | Input | text:abc\n"
              "Scegli | d:\\ | Folder | folder:/srv/x\n"
              "A | Ancora | AbortRetryIgnore | Retry\n"
              "t | p | Input | Cancel\n");
    // The record includes the OK-only box, although it took no answer.
    ASSERT_EQ(d.entries().size(), 7u);
    EXPECT_EQ(d.entries()[0].box.icon, Icon::Critical);
}

// A password box answers what was typed, but the transcript and the record of the run hold
// the mask, as the box shows it; its Cancel is a Cancel.
TEST(ScriptedDialogs, APasswordBoxLeavesOnlyTheMaskInTheTranscript) {
    TestFolder dir;
    const std::string transcript = (dir / "t.txt").string();
    ScriptedDialogs d({"text:dmo", "text:", "Cancel", "text:abc"}, transcript, throwingExit());
    const auto password = vorn::platform::Echo::Password;
    EXPECT_EQ(d.inputBox("Password (***):", "Test", "password", password),
              std::optional<std::string>("dmo"));
    // An empty password is still an answer, unlike Cancel, which gives no value. Its mask below
    // has the same ten asterisks as that of "dmo", so the length doesn't show either.
    EXPECT_EQ(d.inputBox("Password (***):", "Test", "password", password),
              std::optional<std::string>(""));
    EXPECT_EQ(d.inputBox("Password (***):", "Test", "password", password), std::nullopt);
    EXPECT_EQ(d.inputBox("Nome:", "Test", ""), std::optional<std::string>("abc"));
    EXPECT_EQ(TestFolder::read(transcript), "Test | Password (***): | Input | text:**********\n"
                                            "Test | Password (***): | Input | text:**********\n"
                                            "Test | Password (***): | Input | Cancel\n"
                                            "Test | Nome: | Input | text:abc\n");
    for (const auto& e : d.entries())
        EXPECT_EQ(e.answer.find("dmo"), std::string::npos);
}

TEST(ScriptedDialogs, AMissingOrUnfitAnswerEndsTheRunWithCode3) {
    TestFolder dir;
    const std::string transcript = (dir / "t.txt").string();
    {
        ScriptedDialogs d({}, transcript, throwingExit());
        try {
            d.msgBox("Sicuro?", Buttons::YesNo, Icon::Question, "Q");
            // Reached only if the box returns instead of calling the exit function.
            FAIL() << "the box returned";
        } catch (const Exited& e) {
            EXPECT_EQ(e.code, 3);
        }
    }
    {
        ScriptedDialogs d({"OK"}, transcript, throwingExit()); // OK does not fit Yes/No
        EXPECT_THROW(d.msgBox("Sicuro?", Buttons::YesNo, Icon::Question, "Q2"), Exited);
    }
    {
        ScriptedDialogs d({"Yes"}, transcript, throwingExit()); // not an input answer
        EXPECT_THROW(d.inputBox("p", "I", ""), Exited);
    }
    // The boxes that ended the run are still recorded, with (none) as the answer. The three
    // objects share one path, so each has to add to the file and not start it anew.
    EXPECT_EQ(TestFolder::read(transcript), "Q | Sicuro? | YesNo | (none)\n"
                                            "Q2 | Sicuro? | YesNo | (none)\n"
                                            "I | p | Input | (none)\n");
}

TEST(ScriptedDialogs, FromTheEnvironment) {
    TestFolder dir;
    ::unsetenv("VORN_DIALOGS");
    EXPECT_EQ(ScriptedDialogs::fromEnvironment(), nullptr);
    // The answers file is UTF-8 with either kind of line ending, and its blank line doesn't count
    // as an answer. The text reaches the caller in the code page, C3 A9 as E9.
    TestFolder::write(dir / "answers.txt", "No\r\n\r\ntext:perch\xC3\xA9\n");
    ::setenv("VORN_DIALOGS", (dir / "answers.txt").c_str(), 1);
    ::setenv("VORN_TRANSCRIPT", (dir / "t.txt").c_str(), 1);
    // The variables are needed only during this call. They are unset before the first assertion
    // that could leave the test, so later tests don't inherit them.
    auto d = ScriptedDialogs::fromEnvironment();
    ::unsetenv("VORN_DIALOGS");
    ::unsetenv("VORN_TRANSCRIPT");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->answersLeft(), 2u);
    EXPECT_EQ(d->msgBox("x", Buttons::YesNoCancel), Answer::No);
    EXPECT_EQ(d->inputBox("p", "t", ""), std::optional<std::string>("perch\xE9"));
    EXPECT_EQ(TestFolder::read(dir / "t.txt"),
              " | x | YesNoCancel | No\nt | p | Input | text:perch\xC3\xA9\n");
}

TEST(ScriptedDialogs, PanelsAndMessageLoop) {
    ScriptedDialogs d({}, "");
    d.setStatusText(10, "1.234");
    EXPECT_EQ(d.statusText(10), "1.234");
    // A panel that was never set reads as empty text.
    EXPECT_EQ(d.statusText(3), "");
    d.showProgressPanel(true);
    EXPECT_TRUE(d.progressPanelVisible());
    d.processEvents();
    EXPECT_EQ(d.eventsRun(), 1);
}

// The hourglass guard: on while the step runs, off once when it ends, whether the guard goes out
// of scope, is ended early (and then goes), or an exception leaves the step.
TEST(BusyCursor, OnForTheStepAndOffOnceWhateverEndsIt) {
    const struct {
        const char* what;
        void (*step)(Dialogs&);
    } cases[] = {
        {"scope", [](Dialogs& d) { BusyCursor busy(d); }},
        {"ended early",
         [](Dialogs& d) {
             BusyCursor busy(d);
             busy.end();
             // Neither this second call nor the destructor may switch the pointer off again.
             busy.end();
         }},
        {"exception",
         [](Dialogs& d) {
             try {
                 BusyCursor busy(d);
                 // Unwinding destroys the guard before the handler runs, so the pointer is already
                 // off when the exception is caught.
                 throw std::runtime_error("step failed");
             } catch (const std::runtime_error&) {
             }
         }},
    };
    for (const auto& c : cases) {
        vorn::test::PointerDialogs d;
        c.step(d);
        // The recorder is new for each case, so exactly one on and one off are expected; a
        // repeated off would add a third element.
        EXPECT_EQ(d.pointer, (std::vector<bool>{true, false})) << c.what;
    }
}
