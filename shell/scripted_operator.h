// The scripted operator: with VORN_ACTIONS naming a file, its lines are operator actions that
// the running server performs in order once start-up has ended, each when the one before has
// returned (the boxes it opens are answered from VORN_DIALOGS):
//   menu NAME              a menu entry by its control name (f_LEGGI, t_FULL ...)
//   button NAME            a toolbar button (tBAR1 ... tBAR29, its position, or its caption)
//                          or a command button of a form (cmdEXP, cmdMakeDU ...)
//   job N                  job N picked in the job combo cmbJOBS, as the operator's click
//   date NAME dd/mm/yyyy   a date control (dtpJOB)
//   check NAME 0|1         a check box
//   text NAME VALUE        a text box (the rest of the line, blanks included)
//   wait SECONDS           timers and ticks run meanwhile
//   dump FILE              the window's state written to FILE (stateDump)
//   close                  the close of "Esci", its question answered from VORN_DIALOGS
// Every action is appended to the transcript (VORN_TRANSCRIPT) once it has returned, as
// "action | <line> |  | done", or "refused: <why>" for a control that is hidden or disabled
// or a job the combo does not hold. An unknown name or a malformed line is written as
// "refused: unknown name" / "refused: malformed line" and ends the program with exit code 4.
// Empty lines are skipped.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorn::shell {

class Server;

// The window's state as UTF-8 text: one block per table ("[lvwFILE] rows=N", one line per row
// with its cells joined by tabs, then "tag=", "tooltip=", "backcolor=" (BGR, decimal) and
// "visible=" of the list), then "caption=", "lblTMON=", "panel1=" ... "panel12=", the job
// panel ("picEXP visible=", "cmbJOBS selected=", with a window the job combo as it draws it:
// "[widget cmbJOBS] rows=N", one line per entry, "selected=", then "cmdEXP caption= enabled=
// tag=", "cmdMakeDU enabled= tag=", "dtpJOB=dd/mm/yyyy"), and one "entry NAME enabled=0|1
// checked=0|1" line per menu entry and toolbar button (tBAR1 ... tBAR29). Tabs and line breaks
// inside a text are written as \t and \n.
std::string stateDump(Server& server);

class ScriptedOperator {
public:
    enum class Outcome {
        Next,    // the action ran; the next one may follow at once
        Wait,    // come back after waitMs
        Finished // no action left, or the program is closing
    };
    struct Step {
        Outcome outcome = Outcome::Finished;
        int waitMs = 0;
        int exitCode = 0; // non-zero: end the program with this code
    };

    ScriptedOperator(Server& server, std::vector<std::string> lines, std::string transcript);
    // From VORN_ACTIONS and VORN_TRANSCRIPT; nullptr when VORN_ACTIONS is not set. A file that
    // cannot be read holds no actions.
    static std::unique_ptr<ScriptedOperator> fromEnvironment(Server& server);

    // Runs the next action.
    Step next();
    bool finished() const { return next_ >= lines_.size(); }

private:
    std::string run(const std::string& line, Step& step);
    std::string button(const std::string& name);
    void write(const std::string& line, const std::string& answer);

    Server& server_;
    std::vector<std::string> lines_;
    size_t next_ = 0;
    std::string transcript_;
};

} // namespace vorn::shell
