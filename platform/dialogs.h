// Everything the program shows to or asks of the operator goes through Dialogs: message
// boxes, input boxes, the folder picker, the status-bar panels, the progress panel and the
// moments where the message loop may run. Two implementations: the Qt one of the main window,
// and ScriptedDialogs, which answers from a script and writes every box to a transcript, so a
// run without a display never waits for a click.
//
// Scripted mode (the names are fixed for tests and scripts):
//  - VORN_DIALOGS names the answer file: one answer per line, consumed in order by each box
//    that offers a choice: OK, Cancel, Yes, No, Abort, Retry, Ignore, "text:VALUE" for an
//    input box ("text:" and the mask in the transcript for a password box), "folder:PATH" for
//    a folder picker (Cancel for either when it is cancelled).
//    A box that offers only OK consumes no line. Lines are UTF-8; empty lines are skipped.
//  - VORN_TRANSCRIPT names the file (UTF-8) to which every box is appended as one line:
//    "title | text | buttons | answer", line breaks in the texts written as \n, tabs as \t.
//  - A box that needs a choice when no answer is left, or whose answer does not fit it, is
//    written to the transcript with the answer "(none)" and ends the program with exit code 3.
// Texts given to and answered by Dialogs are Windows-1252.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::platform {

// The button sets and icons of a message box, with the VB runtime's numbers.
enum class Buttons {
    OK = 0,
    OKCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5
};
enum class Icon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class Answer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// What an input box shows of the text typed into it: the text, or for a password a mask (and
// the transcript gets the mask too, never the answer).
enum class Echo { Normal, Password };
inline constexpr const char* kPasswordMask = "**********";

struct MessageBox {
    std::string text;
    Buttons buttons = Buttons::OK;
    Icon icon = Icon::None;
    std::string title;
    int defaultButton = 1; // 1..3, the button that Enter presses
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A modal message box; the answer is the button pressed.
    virtual Answer msgBox(const MessageBox& box) = 0;
    // A modal input box; nullopt when it is cancelled.
    virtual std::optional<std::string> inputBox(std::string_view prompt, std::string_view title,
                                                std::string_view defaultText,
                                                Echo echo = Echo::Normal) = 0;
    // The folder picker; "" when it is cancelled.
    virtual std::string browseFolder(std::string_view title, std::string_view startFolder) = 0;

    // True when a script answers the boxes (no operator): a form that offers nothing but its
    // close is then written as a box that offers only OK instead of being shown.
    virtual bool answersFromScript() const { return false; }

    // Lets pending window messages and timer events run once (VB's DoEvents).
    virtual void processEvents() = 0;
    // Status-bar panel text, panels counted from 1.
    virtual void setStatusText(int panel, std::string_view text) = 0;
    virtual std::string statusText(int panel) const = 0;
    // The progress panel of the main window: shown in front or hidden; the operator may hide
    // it, so code asks before writing progress lines.
    virtual void showProgressPanel(bool visible) = 0;
    virtual bool progressPanelVisible() const = 0;
    // The hourglass pointer while a long step runs.
    virtual void setBusyCursor(bool busy) = 0;

    // Shorthand for a box.
    Answer msgBox(std::string_view text, Buttons buttons = Buttons::OK, Icon icon = Icon::None,
                  std::string_view title = "", int defaultButton = 1);
};

// The hourglass pointer for a long step: set when the guard is made, cleared by end() or when
// the guard goes, so that no exception leaving the step leaves the hourglass on.
class BusyCursor {
public:
    explicit BusyCursor(Dialogs& dialogs) : dialogs_(&dialogs) { dialogs_->setBusyCursor(true); }
    ~BusyCursor() { end(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // The pointer back to normal now, for a step whose last part runs without the hourglass.
    void end() {
        if (dialogs_)
            dialogs_->setBusyCursor(false);
        dialogs_ = nullptr;
    }

private:
    Dialogs* dialogs_;
};

// Names and labels shared by the implementations.
const char* buttonsName(Buttons b);                          // "OK", "OKCancel", "YesNo" ...
const char* answerName(Answer a);                            // "OK", "Cancel", "Yes" ...
std::optional<Answer> answerFromName(std::string_view name); // letter case ignored
bool offers(Buttons b, Answer a);
// A transcript field: UTF-8, CR LF / CR / LF as \n, tab as \t.
std::string transcriptField(std::string_view cp1252Text);
// The lines of a script file (UTF-8) in Windows-1252, without their CR and without the lines
// that hold only blanks; no lines when the file cannot be read.
std::vector<std::string> scriptLines(const std::string& file);

class ScriptedDialogs final : public Dialogs {
public:
    struct Entry {
        std::string kind;   // "box", "input", "folder"
        MessageBox box;     // for inputs: text = prompt, title; buttons OKCancel
        std::string answer; // as written to the transcript
    };

    // Answers are the lines of the answer file; the transcript file may be empty (no file).
    // `exitProgram` ends the run when a box finds no answer (std::exit by default).
    ScriptedDialogs(std::vector<std::string> answers, std::string transcriptPath,
                    std::function<void(int)> exitProgram = {});
    // From VORN_DIALOGS and VORN_TRANSCRIPT; nullptr when VORN_DIALOGS is not set. An answer
    // file that cannot be read counts as one without answers.
    static std::unique_ptr<ScriptedDialogs> fromEnvironment();

    Answer msgBox(const MessageBox& box) override;
    using Dialogs::msgBox;
    std::optional<std::string> inputBox(std::string_view prompt, std::string_view title,
                                        std::string_view defaultText,
                                        Echo echo = Echo::Normal) override;
    std::string browseFolder(std::string_view title, std::string_view startFolder) override;
    bool answersFromScript() const override { return true; }
    void processEvents() override { ++eventsRun_; }
    void setStatusText(int panel, std::string_view text) override;
    std::string statusText(int panel) const override;
    void showProgressPanel(bool visible) override { progressVisible_ = visible; }
    bool progressPanelVisible() const override { return progressVisible_; }
    void setBusyCursor(bool busy) override { busy_ = busy; }

    // What the run showed, for tests.
    const std::vector<Entry>& entries() const { return entries_; }
    size_t answersLeft() const { return answers_.size() - next_; }
    int eventsRun() const { return eventsRun_; }
    bool busy() const { return busy_; }

private:
    std::optional<std::string> nextAnswer();
    // The box's answer from a line `prefix` + value (recorded as it stands, or masked), or none
    // for a Cancel line; a box the script cannot answer ends the run.
    std::optional<std::string> prefixedAnswer(Entry e, std::string_view prefix, bool masked);
    void record(const Entry& e);
    [[noreturn]] void fail(Entry e);

    std::vector<std::string> answers_;
    size_t next_ = 0;
    std::string transcriptPath_;
    std::function<void(int)> exit_;
    std::vector<Entry> entries_;
    std::vector<std::string> status_;
    bool progressVisible_ = false;
    bool busy_ = false;
    int eventsRun_ = 0;
};

} // namespace vorn::platform
