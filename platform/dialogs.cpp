/*
 * Answers the program's boxes from a list of script lines and logs what was shown. A box becomes
 * an Entry, takes the next line if it offers a choice, and is recorded with its answer; a line
 * that is missing or does not fit ends the program. The name functions serve both directions,
 * reading answers from the script and writing them to the transcript. Texts are Windows-1252
 * inside and are converted from UTF-8 when the script is read and back when the transcript is
 * written.
 */
#include "platform/dialogs.h"

#include "platform/codec.h"
#include "platform/file_layer.h"
#include "platform/outside_text.h"
#include "platform/vb_text.h"

#include <cstdlib>
#include <fstream>

namespace vorn::platform {

// Fills a MessageBox and passes it to the virtual overload. The escaping happens here, so
// whichever implementation shows the box receives the same texts.
Answer Dialogs::msgBox(std::string_view text, Buttons buttons, Icon icon, std::string_view title,
                       int defaultButton) {
    // The box's texts are the server's own lines with names and answers from outside in them:
    // those keep to the lines the server laid out.
    MessageBox box;
    box.text = escapeControlBytesKeepingLines(text);
    box.buttons = buttons;
    box.icon = icon;
    box.title = escapeControlBytes(title);
    box.defaultButton = defaultButton;
    return msgBox(box);
}

const char* buttonsName(Buttons b) {
    switch (b) {
    case Buttons::OK:
        return "OK";
    case Buttons::OKCancel:
        return "OKCancel";
    case Buttons::AbortRetryIgnore:
        return "AbortRetryIgnore";
    case Buttons::YesNoCancel:
        return "YesNoCancel";
    case Buttons::YesNo:
        return "YesNo";
    case Buttons::RetryCancel:
        return "RetryCancel";
    }
    // Reached only by a number outside the enum, such as one cast from an integer.
    return "OK";
}

const char* answerName(Answer a) {
    switch (a) {
    case Answer::OK:
        return "OK";
    case Answer::Cancel:
        return "Cancel";
    case Answer::Abort:
        return "Abort";
    case Answer::Retry:
        return "Retry";
    case Answer::Ignore:
        return "Ignore";
    case Answer::Yes:
        return "Yes";
    case Answer::No:
        return "No";
    }
    return "OK";
}

// Compares with the names answerName gives, so script and transcript share one spelling; "yes"
// gives Answer::Yes.
std::optional<Answer> answerFromName(std::string_view name) {
    for (Answer a : {Answer::OK, Answer::Cancel, Answer::Abort, Answer::Retry, Answer::Ignore,
                     Answer::Yes, Answer::No})
        if (vb::equalsNoCase(name, answerName(a)))
            return a;
    return std::nullopt;
}

// Decides whether a script's answer fits the box: Cancel is a known answer, yet a YesNo box does
// not offer it. An unknown button set offers nothing.
bool offers(Buttons b, Answer a) {
    switch (b) {
    case Buttons::OK:
        return a == Answer::OK;
    case Buttons::OKCancel:
        return a == Answer::OK || a == Answer::Cancel;
    case Buttons::AbortRetryIgnore:
        return a == Answer::Abort || a == Answer::Retry || a == Answer::Ignore;
    case Buttons::YesNoCancel:
        return a == Answer::Yes || a == Answer::No || a == Answer::Cancel;
    case Buttons::YesNo:
        return a == Answer::Yes || a == Answer::No;
    case Buttons::RetryCancel:
        return a == Answer::Retry || a == Answer::Cancel;
    }
    return false;
}

std::string transcriptField(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // CR LF counts as one break, so "A", CR, LF, "B" becomes A\nB. A CR alone, also as the
        // last character, gives one \n too, and LF followed by CR gives two.
        if (c == '\r') {
            out += "\\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out.push_back(c);
        }
    }
    // Converted last, so the loop above works on single-byte characters; the inserted escapes are
    // plain ASCII and come through unchanged.
    return cp1252ToUtf8(out);
}

std::vector<std::string> scriptLines(const std::string& file) {
    std::vector<std::string> lines;
    // Binary mode leaves the CR of a CR LF file in place on every platform, and the loop removes
    // it itself.
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // True for an empty line as well. Only spaces count as blank, so a line holding just a tab
        // stays and is used as an answer.
        if (line.find_first_not_of(' ') == std::string::npos)
            continue;
        lines.push_back(utf8ToCp1252(line));
    }
    return lines;
}

ScriptedDialogs::ScriptedDialogs(std::vector<std::string> answers, std::string transcriptPath,
                                 std::function<void(int)> exitProgram)
    : answers_(std::move(answers)), transcriptPath_(std::move(transcriptPath)),
      exit_(std::move(exitProgram)) {
    // Calling an empty std::function would throw, so fail needs a real one here.
    if (!exit_)
        exit_ = [](int code) { std::exit(code); };
}

std::unique_ptr<ScriptedDialogs> ScriptedDialogs::fromEnvironment() {
    const char* script = std::getenv("VORN_DIALOGS");
    // A variable that is set but empty counts as not set.
    if (!script || !*script)
        return nullptr;
    std::vector<std::string> answers = scriptLines(script);
    // Without a transcript path the entries are still kept in memory.
    const char* transcript = std::getenv("VORN_TRANSCRIPT");
    return std::make_unique<ScriptedDialogs>(std::move(answers), transcript ? transcript : "");
}

std::optional<std::string> ScriptedDialogs::nextAnswer() {
    if (next_ >= answers_.size())
        return std::nullopt;
    // The position moves on as soon as a line is taken, even if the line then turns out not to fit
    // the box.
    return answers_[next_++];
}

void ScriptedDialogs::record(const Entry& e) {
    // Kept before the path is looked at, so entries() is complete without a transcript file.
    entries_.push_back(e);
    if (transcriptPath_.empty())
        return;
    // Input and folder boxes carry the OKCancel set, so the kind has to be tested first to tell
    // them apart from message boxes.
    const char* buttons = e.kind == "input"    ? "Input"
                          : e.kind == "folder" ? "Folder"
                                               : buttonsName(e.box.buttons);
    // Gives lines such as "Print | Continue? | YesNo | Yes". They are appended box by box, as fail
    // may end the program at any box.
    const std::string line = transcriptField(e.box.title) + " | " + transcriptField(e.box.text) +
                             " | " + buttons + " | " + transcriptField(e.answer) + "\n";
    FileLayer::appendNamedNative(transcriptPath_, line);
}

// Records the box before leaving, so the transcript's last line shows where the script ran out or
// did not fit. An exit function that throws leaves through the exception and never reaches _Exit.
void ScriptedDialogs::fail(Entry e) {
    e.answer = "(none)";
    record(e);
    exit_(3);
    std::_Exit(3); // an exit function that returns must not let the box go on
}

Answer ScriptedDialogs::msgBox(const MessageBox& box) {
    Entry e{"box", box, ""};
    if (box.buttons == Buttons::OK) {
        e.answer = "OK";
        record(e);
        return Answer::OK;
    }
    const auto line = nextAnswer();
    // A missing line and an unknown word both become nullopt and end in fail. As fail does not
    // return, the answer is known to be set below it.
    const auto answer = line ? answerFromName(*line) : std::nullopt;
    if (!answer || !offers(box.buttons, *answer))
        fail(e);
    e.answer = answerName(*answer);
    record(e);
    return *answer;
}

// The default text plays no part: the script has to give the value itself. "text:" alone answers
// with an empty string, while Cancel gives nullopt.
std::optional<std::string> ScriptedDialogs::inputBox(std::string_view prompt,
                                                     std::string_view title,
                                                     std::string_view defaultText, Echo echo) {
    (void)defaultText;
    Entry e{"input", {}, ""};
    e.box.text = std::string(prompt);
    e.box.title = std::string(title);
    e.box.buttons = Buttons::OKCancel;
    return prefixedAnswer(std::move(e), "text:", echo == Echo::Password);
}

std::string ScriptedDialogs::browseFolder(std::string_view title, std::string_view startFolder) {
    Entry e{"folder", {}, ""};
    e.box.text = std::string(startFolder);
    e.box.title = std::string(title);
    e.box.buttons = Buttons::OKCancel;
    // A Cancel line and a bare "folder:" look the same to the caller, both giving "".
    return prefixedAnswer(std::move(e), "folder:", false).value_or("");
}

std::optional<std::string> ScriptedDialogs::prefixedAnswer(Entry e, std::string_view prefix,
                                                           bool masked) {
    const auto line = nextAnswer();
    // The whole line must be Cancel; "text:Cancel" is the typed value "Cancel".
    if (line && vb::equalsNoCase(*line, "Cancel")) {
        e.answer = "Cancel";
        record(e);
        return std::nullopt;
    }
    if (!line || !vb::startsWithNoCase(*line, prefix))
        fail(e);
    // The mask has a fixed length, so neither the transcript nor entries() tells how long the
    // password is. The caller still gets the real value.
    e.answer = masked ? std::string(prefix) + kPasswordMask : *line;
    record(e);
    // Cuts the prefix by length, whatever its letter case: "TEXT:Smith" loses 5 characters and
    // gives "Smith".
    return line->substr(prefix.size());
}

void ScriptedDialogs::setStatusText(int panel, std::string_view text) {
    // Must come before the casts below, where a negative number would turn into a huge size.
    if (panel < 1)
        return;
    if (status_.size() < static_cast<size_t>(panel))
        status_.resize(static_cast<size_t>(panel));
    status_[static_cast<size_t>(panel - 1)] = std::string(text);
}

std::string ScriptedDialogs::statusText(int panel) const {
    // A panel that was never set reads as empty, the same as one set to "".
    if (panel < 1 || static_cast<size_t>(panel) > status_.size())
        return "";
    return status_[static_cast<size_t>(panel - 1)];
}

} // namespace vorn::platform
