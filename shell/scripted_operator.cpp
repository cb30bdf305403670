/*
 * Performs operator actions read from script lines and records what became of them. next() takes
 * one line, run() splits it into a verb and its words, looks up the control and operates it, and
 * write() appends the answer to the transcript. The answer texts also steer the script: next()
 * compares them with two of the constants below to decide whether to stop. stateDump() is
 * independent of that path and only reads the window, the services and the command bar; the dump
 * verb writes its result to a file.
 */
#include "shell/scripted_operator.h"

#include "platform/codec.h"
#include "platform/dialogs.h"
#include "platform/file_layer.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "shell/server.h"

#include <cmath>
#include <cstdlib>

namespace vorn::shell {

namespace {

constexpr const char* kDone = "done";
// This answer and kMalformed stop the script in next(). Every other refusal is only recorded, so a
// text changed here must stay different from the other answers.
constexpr const char* kUnknown = "refused: unknown name";
constexpr const char* kMalformed = "refused: malformed line";
constexpr const char* kHidden = "refused: hidden";
constexpr const char* kDisabled = "refused: disabled";

std::string flag(bool b) { return b ? "1" : "0"; }

// The first word of `line` from `at` on, and `at` moved past it and the blanks after it.
std::string word(const std::string& line, size_t& at) {
    // Only the space character separates words; a tab stays part of the word.
    while (at < line.size() && line[at] == ' ')
        ++at;
    const size_t start = at;
    while (at < line.size() && line[at] != ' ')
        ++at;
    std::string w = line.substr(start, at - start);
    // With the blanks behind the word skipped, a caller can test at == line.size() for "nothing
    // more follows", even when the line ends in blanks.
    while (at < line.size() && line[at] == ' ')
        ++at;
    return w;
}

// Accepts digits only, without sign or blanks. Nine digits at most keep the largest value,
// 999999999, within an int, so std::stoi cannot throw.
std::optional<int> wholeNumber(const std::string& s) {
    if (s.empty() || s.size() > 9)
        return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9')
            return std::nullopt;
    return std::stoi(s);
}

// The positions are fixed: "05/03/2024" gives day 5, month 3, year 2024, while "5/3/2024" has only
// eight characters and is refused. The ranges of day and month are not checked here but left to
// DateTime::make.
std::optional<platform::DateTime> dayOf(const std::string& s) {
    if (s.size() != 10 || s[2] != '/' || s[5] != '/')
        return std::nullopt;
    const auto d = wholeNumber(s.substr(0, 2));
    const auto m = wholeNumber(s.substr(3, 2));
    const auto y = wholeNumber(s.substr(6, 4));
    if (!d || !m || !y)
        return std::nullopt;
    return platform::DateTime::make(*y, *m, *d);
}

// The toolbar button a name stands for: "tBAR" + position, the bare position or the caption
// (letter case ignored); 0 for none.
int toolbarButton(const std::string& name) {
    std::string digits = name;
    if (vb::startsWithNoCase(name, "tBAR"))
        digits = name.substr(4);
    // "tBAR12" and "12" both give 12. A number outside 1 to 29 is not refused at once: the whole
    // name still goes through the caption search and ends as 0 if nothing matches.
    if (const auto n = wholeNumber(digits); n && *n >= 1 && *n <= 29)
        return *n;
    // Separators and buttons without a caption can be reached by position only. If two buttons
    // share a caption, the first in the list is taken.
    for (const ToolButtonSpec& b : toolbarButtons())
        if (b.style != ButtonStyle::Separator && b.caption[0] && vb::equalsNoCase(b.caption, name))
            return b.index;
    return 0;
}

// The name must match exactly, letter case included, unlike a toolbar caption.
bool isMenuEntry(const std::string& name) {
    for (const MenuEntrySpec& e : menuEntries())
        if (e.kind != EntryKind::Separator && name == e.name)
            return true;
    return false;
}

// A control that gives no visible callback counts as shown.
bool shown(const std::function<bool()>& visible) { return !visible || visible(); }

void dumpTable(std::string& out, const platform::ListTable& t) {
    out += "[" + t.name() + "] rows=" + std::to_string(t.count()) + "\n";
    for (const platform::ListRow& r : t.rows()) {
        std::string line;
        for (size_t c = 0; c < r.cells.size(); ++c) {
            if (c)
                line += '\t';
            // Each cell is escaped on its own, so the raw tabs in the line are separators only and
            // one row stays one line.
            line += platform::transcriptField(r.cells[c]);
        }
        out += line + "\n";
    }
    out += "tag=" + platform::transcriptField(t.tag()) + "\n";
    out += "tooltip=" + platform::transcriptField(t.toolTip()) + "\n";
    out += "backcolor=" + std::to_string(t.backColor()) + "\n";
    out += "visible=" + flag(t.visible()) + "\n";
}

} // namespace

std::string stateDump(Server& server) {
    Services& svc = server.services();
    MainWindowState& w = server.window();
    platform::Dialogs& d = svc.dialogs();
    std::string out;
    for (const platform::ListTable* t : svc.window().all())
        dumpTable(out, *t);

    auto text = [](const std::string& s) { return platform::transcriptField(s); };
    out += "caption=" + text(w.caption) + "\n";
    out += "lblTMON=" + text(w.lblTMON) + "\n";
    // Read once, so that the date and the time below belong to the same moment.
    const platform::DateTime now = svc.clock().now();
    for (int p = 1; p <= 12; ++p) {
        std::string panel = d.statusText(p);
        // Panels 7 and 8 show the clock: their text is formed here and replaces whatever status
        // text the dialogs hold for them.
        if (p == 7)
            panel = vb::Format(now, "dd/mm/yyyy");
        else if (p == 8)
            panel = vb::Format(now, "hh:mm");
        out += "panel" + std::to_string(p) + "=" + text(panel) + "\n";
    }
    out += "progress visible=" + flag(d.progressPanelVisible()) + "\n";

    const platform::ListTable& combo = svc.window().cmbJOBS;
    out += "picEXP visible=" + flag(w.picEXPVisible) + "\n";
    // The dash tells "nothing selected" apart from a row number; the text is empty in that case.
    out += "cmbJOBS selected=" +
           (combo.selected() ? std::to_string(*combo.selected()) : std::string("-")) +
           " text=" + text(combo.selected() ? combo.row(*combo.selected()).text() : "") + "\n";
    if (w.drawnControls)
        out += w.drawnControls();
    // The dump needs cmdEXP and cmdMakeDU registered in the form's buttons, each with an enabled
    // callback: at() throws for a missing name.
    out += "cmdEXP caption=" + text(w.cmdEXPCaption) +
           " enabled=" + flag(w.controls.buttons.at("cmdEXP").enabled()) +
           " tag=" + text(w.cmdEXPTag) + "\n";
    out += "cmdMakeDU enabled=" + flag(w.controls.buttons.at("cmdMakeDU").enabled()) +
           " tag=" + text(w.cmdMakeDUTag) + "\n";
    out += "dtpJOB=" + vb::Format(w.dtpJOB, "dd/mm/yyyy") + "\n";

    const CommandBar& c = w.commands;
    for (const MenuEntrySpec& e : menuEntries())
        if (e.kind != EntryKind::Separator)
            out += std::string("entry ") + e.name + " enabled=" + flag(c.entryUsable(e.name)) +
                   " checked=" + flag(c.checked(e.name)) + "\n";
    // Separators are written too, unlike in the menu list above. A button counts as enabled only
    // if it is also visible, because the line has no field of its own for a hidden one.
    for (const ToolButtonSpec& b : toolbarButtons())
        out += "entry tBAR" + std::to_string(b.index) +
               " enabled=" + flag(c.button(b.index).visible && c.buttonUsable(b.index)) +
               " checked=" + flag(c.button(b.index).pressed) + "\n";
    return out;
}

ScriptedOperator::ScriptedOperator(Server& server, std::vector<std::string> lines,
                                   std::string transcript)
    : server_(server), lines_(std::move(lines)), transcript_(std::move(transcript)) {}

std::unique_ptr<ScriptedOperator> ScriptedOperator::fromEnvironment(Server& server) {
    const char* file = std::getenv("VORN_ACTIONS");
    // An empty variable counts as unset. A missing transcript name, in contrast, does not prevent
    // the run: write() then does nothing.
    if (!file || !*file)
        return nullptr;
    std::vector<std::string> lines = platform::scriptLines(file);
    const char* transcript = std::getenv("VORN_TRANSCRIPT");
    return std::make_unique<ScriptedOperator>(server, std::move(lines),
                                              transcript ? transcript : "");
}

void ScriptedOperator::write(const std::string& line, const std::string& answer) {
    if (transcript_.empty())
        return;
    platform::FileLayer::appendNamedNative(
        transcript_, "action | " + platform::transcriptField(line) + " |  | " + answer + "\n");
}

ScriptedOperator::Step ScriptedOperator::next() {
    Step step;
    // The untouched Step already says Finished with exit code 0, so calling again after the end
    // does no harm.
    if (finished() || server_.ended)
        return step;
    // The position moves on before the action runs, so finished() below already tells whether this
    // was the last line, and a line whose action throws is not run a second time.
    const std::string line = lines_[next_++];
    step.outcome = Outcome::Next;
    const std::string answer = run(line, step);
    write(line, answer);
    // Checked before the end of the script, so a bad last line still gives exit code 4.
    if (answer == kUnknown || answer == kMalformed) {
        step.outcome = Outcome::Finished;
        step.exitCode = 4;
    } else if (server_.ended || (finished() && step.outcome == Outcome::Next)) {
        // A wait on the last line stays a Wait: after "wait 2" the caller comes back in 2000 ms,
        // and that call finds no line left and answers Finished. A server that has ended finishes
        // at once, whatever lines remain.
        step.outcome = Outcome::Finished;
    }
    return step;
}

std::string ScriptedOperator::button(const std::string& name) {
    MainWindowState& w = server_.window();
    // Form buttons are searched first, so a name that also fits a toolbar button goes to the form.
    if (auto it = w.controls.buttons.find(name); it != w.controls.buttons.end()) {
        const FormControls::Button& b = it->second;
        if (!shown(b.visible))
            return kHidden;
        // A button without an enabled callback counts as enabled.
        if (b.enabled && !b.enabled())
            return kDisabled;
        b.click();
        return kDone;
    }
    const int index = toolbarButton(name);
    if (index == 0)
        return kUnknown;
    CommandBar& c = w.commands;
    // Hidden is tested before disabled, as for the form buttons, so a control that is both is
    // reported as hidden.
    if (!c.button(index).visible)
        return kHidden;
    if (!c.buttonUsable(index))
        return kDisabled;
    c.click(index);
    return kDone;
}

std::string ScriptedOperator::run(const std::string& line, Step& step) {
    MainWindowState& w = server_.window();
    FormControls& controls = w.controls;
    // The cursor moves through the line with each word() call. In "menu f_LEGGI now" it stands at
    // 5 after the verb and at 13 after the name; the line has 16 characters, so text is left over
    // and the line is malformed.
    size_t at = 0;
    const std::string verb = word(line, at);
    const std::string rest = line.substr(at);

    if (verb == "menu") {
        const std::string name = word(line, at);
        if (name.empty() || at != line.size())
            return kMalformed;
        // Tested first, so the command bar is asked only about names in the menu table.
        if (!isMenuEntry(name))
            return kUnknown;
        CommandBar& c = w.commands;
        if (!c.entry(name).visible)
            return kHidden;
        if (!c.entryUsable(name))
            return kDisabled;
        c.trigger(name);
        return kDone;
    }
    if (verb == "button") {
        // A caption may hold blanks: the name is the rest of the line.
        if (rest.empty())
            return kMalformed;
        return button(rest);
    }
    if (verb == "job") {
        const auto job = wholeNumber(word(line, at));
        if (!job || at != line.size())
            return kMalformed;
        if (!w.picEXPVisible)
            return kHidden;
        const auto entry = w.comboEntryOf(*job);
        // A job missing from the combo depends on the data, not on the script's wording, so this
        // refusal lets the following lines run.
        if (!entry)
            return "refused: job " + std::to_string(*job) + " not in cmbJOBS";
        w.cmbJOBSPick(*entry);
        return kDone;
    }
    if (verb == "date") {
        const std::string name = word(line, at);
        const auto day = dayOf(word(line, at));
        if (name.empty() || !day || at != line.size())
            return kMalformed;
        auto it = controls.dates.find(name);
        if (it == controls.dates.end())
            return kUnknown;
        if (!shown(it->second.visible))
            return kHidden;
        it->second.set(*day);
        return kDone;
    }
    if (verb == "check") {
        const std::string name = word(line, at);
        const std::string value = word(line, at);
        // Form is judged before the name is looked up: a bad value for an unknown check box is
        // reported as malformed.
        if (name.empty() || (value != "0" && value != "1") || at != line.size())
            return kMalformed;
        auto it = controls.checks.find(name);
        if (it == controls.checks.end())
            return kUnknown;
        if (!shown(it->second.visible))
            return kHidden;
        it->second.set(value == "1");
        return kDone;
    }
    if (verb == "text") {
        const std::string name = word(line, at);
        if (name.empty())
            return kMalformed;
        auto it = controls.texts.find(name);
        if (it == controls.texts.end())
            return kUnknown;
        if (!shown(it->second.visible))
            return kHidden;
        // The blanks before the value are already skipped, so it cannot begin with a space, while
        // those at its end are kept. With nothing after the name the box is set to an empty text.
        it->second.set(line.substr(at));
        return kDone;
    }
    if (verb == "wait") {
        const std::string s = word(line, at);
        char* end = nullptr;
        const double seconds = s.empty() ? -1 : std::strtod(s.c_str(), &end);
        // An empty word is tested first because end is still null then. The negated comparison
        // also refuses NaN, which strtod accepts as "nan". The upper limit gives 86400000 ms,
        // which fits an int.
        if (s.empty() || *end || !(seconds >= 0) || seconds > 86400 || at != line.size())
            return kMalformed;
        step.outcome = Outcome::Wait;
        // Fractions are allowed: "0.25" waits 250 ms.
        step.waitMs = static_cast<int>(std::lround(seconds * 1000));
        return kDone;
    }
    if (verb == "dump") {
        if (rest.empty())
            return kMalformed;
        const std::string text = stateDump(server_);
        // A native path of the test's machine, not a path text of the configuration.
        if (!platform::FileLayer::replaceNative(platform::cp1252ToUtf8(rest), text))
            return "refused: cannot write " + rest;
        return kDone;
    }
    if (verb == "close") {
        if (!rest.empty())
            return kMalformed;
        // Takes the same path as the menu command. If the server has ended when it returns, next()
        // reports Finished even with lines left.
        w.commands.trigger("f_END");
        return kDone;
    }
    // Verbs are matched with their letter case, so "Menu" ends up here as well.
    return kUnknown;
}

} // namespace vorn::shell
