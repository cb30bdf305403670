// The toolbar and the menu bar of the main window as data: every button and menu entry with its
// caption, tool tip, shortcut, style and designed state, and the state each shows while the
// server runs (visible, enabled, pressed or checked). The Qt window draws them from here; a
// click goes back through CommandBar, which flips a check button before it calls the handler
// bound to the entry's action, as a Windows toolbar does.
//
// An action is the name of the operation an entry starts ("leggiNEWMAIL", "setAUTO" ...). The
// server binds a handler per action; an entry whose action has no handler (its operation is not
// part of this build) shows disabled. Entries without an action do nothing when clicked.
#pragma once

#include "shell/server_operations.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::shell {

enum class ButtonStyle { Plain, Check, Group, Separator, DropDown };

struct ToolButtonSpec {
    int index; // 1..29, the position the toolbar dispatches on
    const char* caption;
    const char* toolTip; // "" when the button has none
    ButtonStyle style;
    bool shown;         // visible once start-up has ended
    bool pressed;       // designed pressed state
    const char* action; // "" for a button that starts nothing
};

enum class EntryKind {
    Action,    // starts its action
    Switch,    // a check mark whose action gets the opposite of the mark (the setter sets it)
    Toggle,    // flips its own check mark and passes the new state to its action
    CheckOnly, // shows a check mark set elsewhere; no action of its own
    Separator
};

struct MenuSpec {
    const char* name;    // mFILE, mTRACK, mBAK, mTOOLS, mHELP
    const char* caption; // "&File" ...
};

struct MenuEntrySpec {
    const char* menu; // name of its menu
    const char* name; // f_END, sTEST ... (separators have "")
    const char* caption;
    const char* shortcut; // "F2" ... or ""
    EntryKind kind;
    bool shown; // false for the entry that is present but never shown
    const char* action;
};

// The 29 toolbar buttons, by position (element i is button i + 1).
const std::array<ToolButtonSpec, 29>& toolbarButtons();
// The menus in menu-bar order and their entries in menu order.
const std::vector<MenuSpec>& menus();
const std::vector<MenuEntrySpec>& menuEntries();
// The 36 drop-down entries of button 9: entry k (1..36) shows job jobOfDropDown(k).
int jobOfDropDown(int k);

// The caption every long operation gives the manual-job button.
inline constexpr const char* kNotInContext = "** NON ATTIVO IN QUESTO CONTESTO **";

class CommandBar {
public:
    // Called with the state the entry passes: a check button's new pressed state, the
    // opposite of a switch entry's check mark, a toggle's new check mark; false otherwise.
    using Handler = std::function<void(bool state)>;

    // Handlers run inside the busy guard of the scheduler side (ServerOperations::runAction);
    // the drop-down of button 9 shows a job's list through the intake's jobMOSTRA.
    explicit CommandBar(const ServerOperations& ops);

    // --- handlers ---
    void bind(const std::string& action, Handler handler);
    bool bound(std::string_view action) const;

    // --- toolbar ---
    struct Button {
        bool visible = true;
        bool enabled = true;
        bool pressed = false;
    };
    const Button& button(int index) const { return buttons_.at(index - 1); }
    void setButtonVisible(int index, bool v);
    void setButtonEnabled(int index, bool e);
    void setButtonPressed(int index, bool p);
    // The whole toolbar disabled while a scan runs and given back after it: disabling notes
    // each button's own state, enabling restores those states; a repeated call changes nothing.
    void setToolbarEnabled(bool enabled);
    // Enabled as shown: enabled and, when the button has an action, its handler bound.
    bool buttonUsable(int index) const;
    // A click on button `index`: a check button flips first; then the handler of its action.
    // Clicks on disabled, hidden or unbound buttons do nothing. Answers whether it ran.
    bool click(int index);
    // A drop-down entry k of button 9 (1..36): jobMOSTRA with the job number. Nothing while
    // the intake is unbound. Answers whether it ran.
    bool dropDown(int k);

    // --- menus ---
    struct Entry {
        bool visible = true;
        bool enabled = true;
        bool checked = false;
    };
    const Entry& entry(std::string_view name) const;
    void setEntryEnabled(std::string_view name, bool e);
    void setChecked(std::string_view name, bool c);
    bool checked(std::string_view name) const { return entry(name).checked; }
    bool entryUsable(std::string_view name) const;
    // The entry chosen from the menu (or by its shortcut). Answers whether it ran.
    bool trigger(std::string_view name);

    // Told after every change of state, so the window can follow.
    std::function<void()> onChange;

private:
    Entry& entryRef(std::string_view name);
    const MenuEntrySpec& specOf(std::string_view name) const;
    void runHandler(const std::string& action, bool state) const;
    void changed() const {
        if (onChange)
            onChange();
    }

    const ServerOperations& ops_;
    std::array<Button, 29> buttons_{};
    // The buttons' own states while the toolbar as a whole is disabled.
    std::array<bool, 29> savedEnabled_{};
    bool toolbarDisabled_ = false;
    std::map<std::string, Entry, std::less<>> entries_;
    std::map<std::string, Handler, std::less<>> handlers_;
};

} // namespace vorn::shell
