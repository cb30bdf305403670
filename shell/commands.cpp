/*
 * Holds the designed toolbar and menus as constant tables and keeps the changing state of each
 * button and entry beside them. A click or a menu choice looks up the table row, checks that it is
 * usable, updates the pressed or checked state as its style asks, and then runs the handler bound
 * to the row's action through runAction. Buttons and menu entries that name the same action share
 * one handler, so a single bind serves both. Each change of state ends in changed(), which lets
 * the window redraw. The drop-down jobs take a separate path straight to the intake.
 */
#include "shell/commands.h"

#include <stdexcept>

namespace vorn::shell {

namespace {

using S = ButtonStyle;

// A row's index must equal its position plus one: the constructor stores state by the index field,
// while click and buttonUsable find the row by position. The order also defines the groups,
// because adjacent Group rows exclude one another: 4 to 8 form one run, and 11 stands alone behind
// the two drop-down buttons.
const std::array<ToolButtonSpec, 29> kButtons{{
    {1, "Refresh", "", S::Plain, true, false, "refresh"},
    {2, "Auto", "", S::Check, true, false, "setAUTO"},
    {3, "", "", S::Separator, false, false, ""},
    {4, "Tutto", "", S::Group, false, true, ""},
    {5, "P.Time", "Posta Time", S::Group, false, false, ""},
    {6, "R.Mrkt", "Raccomandata Market", S::Group, false, false, ""},
    {7, "R.M. a/r", "Raccomandata Market A/R", S::Group, false, false, ""},
    {8, "R.Smart", "Raccomandata Smart", S::Group, false, false, ""},
    {9, "Da Inviare I", "invio manuale", S::DropDown, false, false, "showAll"},
    {10, "Da Inviare", "invio manuale", S::DropDown, false, false, ""},
    {11, "Multi", "", S::Group, false, false, ""},
    {12, "", "", S::Separator, true, false, ""},
    {13, "Crea Job", "", S::Plain, true, false, "jobMakeALL"},
    {14, "Auto Job", "", S::Check, true, false, "setJAUTO"},
    {15, "Sftp PT", "", S::Check, true, false, "setSFTP"},
    {16, "Backup", "", S::Check, true, false, "setBACKUP"},
    {17, "", "", S::Separator, true, false, ""},
    {18, "Notifica", "", S::Plain, false, false, "mailNOTIFICA"},
    {19, "Report", "", S::Plain, false, false, "statPARAMS"},
    {20, "Info", "", S::Plain, true, false, "frmABOUT"},
    {21, "BrCast", "", S::Plain, false, false, "frmANN"},
    {22, "Dischi", "", S::Plain, false, false, ""},
    {23, "IP", "", S::Check, false, false, ""},
    {24, "Comprimi", "", S::Check, false, false, "pdfCOMPRIMI"},
    {25, "exp db", "", S::Plain, false, false, "inviaMDB"},
    {26, "eventi", "notifica tutti gli eventi", S::Check, true, false, "setALERT"},
    {27, "Kyocera", "", S::Check, true, false, "setKYO"},
    {28, "Quadient", "", S::Check, true, false, "setQUA"},
    {29, "TAC", "", S::Check, true, false, "setTAC"},
}};

const std::vector<MenuSpec> kMenus{
    {"mFILE", "&File"}, {"mTRACK", "&Tracciatura"}, {"mBAK", "&Backup"}, {"mTOOLS", "&Strumenti"},
    {"mHELP", "&?"},
};

using K = EntryKind;

// Names other than the separators' empty ones must be unique, since they are the keys of entries_
// and specOf returns the first match. The vector is filled during static initialisation, so a
// CommandBar must not be built by a static object of another source file, which could run earlier
// and find it empty.
const std::vector<MenuEntrySpec> kEntries{
    {"mFILE", "f_LEGGI", "Aggiorna i &documenti in attesa", "F2", K::Action, true, "leggiNEWMAIL"},
    {"mFILE", "f_AUTO", "&Aggiornamento automatico", "F3", K::Switch, true, "setAUTO"},
    {"mFILE", "", "-", "", K::Separator, true, ""},
    {"mFILE", "f_JOBS", "Estrai tutti i &lavori", "", K::Action, true, "jobMakeALL"},
    {"mFILE", "f_AJOB", "&Estrazione automatica", "F5", K::Switch, true, "setJAUTO"},
    {"mFILE", "", "-", "", K::Separator, true, ""},
    {"mFILE", "f_RUNSTOP", "&Notifica avvio e stop del server", "", K::Toggle, true, "notifySTOP"},
    {"mFILE", "", "-", "", K::Separator, true, ""},
    {"mFILE", "f_END", "&Esci", "", K::Action, true, "f_END"},

    {"mTRACK", "t_FULL", "Esegui &tutti i download ed i controlli", "", K::Action, true,
     "trackFULLUPDATE"},
    {"mTRACK", "t_DB", "Forza aggiornamento db", "", K::Action, true, "dbTrackingUPDATE"},
    {"mTRACK", "", "-", "", K::Separator, true, ""},
    {"mTRACK", "t_2DCOMM", "&Importa 2DCOMM da IT", "", K::Action, true, "track2DCOMMUPDATE"},
    {"mTRACK", "t_RACC", "&Raccomandata Market", "", K::Action, true, "trackRACCMARKET"},
    {"mTRACK", "t_PTIME", "&Posta Time", "", K::Action, true, "trackPOSTATIME"},
    {"mTRACK", "t_ESITI", "&Controlla tracciatura", "", K::Action, true, "trackAGGIORNAESITI"},
    {"mTRACK", "", "-", "", K::Separator, true, ""},
    {"mTRACK", "t_BROWSE", "S&foglia cartella dati...", "", K::Action, true, "trackBROWSEPARSED"},
    {"mTRACK", "", "-", "", K::Separator, true, ""},
    {"mTRACK", "f_aSFTP", "Scaricamento automatico dall'&SFTP delle Poste", "F6", K::Switch, true,
     "setSFTP"},

    {"mBAK", "b_ALL", "Fai il bac&kup orario", "", K::Action, true, "backupALL"},
    {"mBAK", "b_ZIP", "Fai il backup &compresso", "", K::Action, true, "backupZIP"},
    {"mBAK", "b_DAY", "Fai il backup &giornaliero", "", K::Action, true, "backupDAY"},
    {"mBAK", "", "-", "", K::Separator, true, ""},
    {"mBAK", "f_Bak", "&Backup automatico ogni ora", "F7", K::Switch, true, "setBACKUP"},
    {"mBAK", "", "-", "", K::Separator, true, ""},
    {"mBAK", "b_MDB", "Aggiorna db condiviso Vorn® REPORT", "", K::Action, true, "inviaMDB"},

    {"mTOOLS", "s_NOTIFICA", "&Invia adesso la mail di notifica dei JOB", "", K::Action, true,
     "mailNOTIFICA"},
    {"mTOOLS", "s_KYO", "&Scrivi adesso il log della Kyocera", "", K::Action, true, "kyolOGGA"},
    {"mTOOLS", "s_KYOHELP", "Crea il file della guida del &LOG", "", K::Action, true,
     "kyolOGGAhelp"},
    {"mTOOLS", "", "-", "", K::Separator, true, ""},
    {"mTOOLS", "sMERGE", "Unisce una cartella di PDF in un file", "", K::Action, true, "sMERGE"},
    {"mTOOLS", "", "-", "", K::Separator, true, ""},
    {"mTOOLS", "s_BCAST", "Crea un messaggio &broadcast (WIP)", "", K::Action, true, "frmANN"},
    {"mTOOLS", "", "-", "", K::Separator, true, ""},
    {"mTOOLS", "f_ALERT", "&Notifica ogni cambiamento", "", K::Switch, true, "setALERT"},
    {"mTOOLS", "sNoBC", "Non inserire &BarCode ed altro", "", K::Toggle, true, "noBC"},
    {"mTOOLS", "lKYO", "Salva il log della &Kyocera", "", K::CheckOnly, true, ""},
    {"mTOOLS", "lQUA", "Salva il log AIMS della &Quadient", "", K::CheckOnly, true, ""},
    {"mTOOLS", "lTAC", "Salva il log della &TAC", "", K::CheckOnly, true, ""},
    {"mTOOLS", "", "-", "", K::Separator, true, ""},
    {"mTOOLS", "s_MINILOG", "&Vedi minilog...", "", K::Action, true, "minilog"},
    {"mTOOLS", "s_LOG", "&Log giornaliero...", "", K::Action, true, "dailyLog"},
    {"mTOOLS", "s_STAT", "&Mostra statistiche...", "", K::Action, true, "statPARAMS"},
    {"mTOOLS", "f_REPORT", "TEST - Invia il &report ai destinatari", "", K::Action, false,
     "sendREPORT_TEST"},
    {"mTOOLS", "", "-", "", K::Separator, true, ""},
    {"mTOOLS", "sTEST", "** NON INVIARE A TrelPRINT **", "", K::Toggle, true, "sTEST"},

    {"mHELP", "h_INFO", "Informazioni su...", "F1", K::Action, true, "frmABOUT"},
};

// (k, job) of the drop-down menu of button 9.
constexpr std::array<int, 36> kDropDownJobs{4,  5,  6,  7,  32, 8,  11, 12, 13, 14, 15, 16,
                                            17, 18, 19, 27, 37, 38, 39, 20, 21, 22, 23, 24,
                                            25, 9,  10, 26, 28, 29, 30, 31, 40, 41, 42, 43};

} // namespace

const std::array<ToolButtonSpec, 29>& toolbarButtons() { return kButtons; }
const std::vector<MenuSpec>& menus() { return kMenus; }
const std::vector<MenuEntrySpec>& menuEntries() { return kEntries; }

// Entry numbers start at 1 and the table at 0: k = 5 reads element 4 and gives job 32. The job
// numbers are not in sequence, so k cannot stand in for the job.
int jobOfDropDown(int k) {
    if (k < 1 || k > 36)
        throw std::out_of_range("drop-down entry " + std::to_string(k));
    return kDropDownJobs[k - 1];
}

// Only a reference to ops is kept, so it must outlive this object. Button visibility does not come
// from the row's shown field, whereas an entry's does.
CommandBar::CommandBar(const ServerOperations& ops) : ops_(ops) {
    // Buttons 19, 22 and 23 are hidden by design; the others that do not show once start-up
    // has ended are hidden by start-up itself.
    for (const ToolButtonSpec& b : kButtons)
        buttons_[b.index - 1] = {b.index != 19 && b.index != 22 && b.index != 23, true, b.pressed};
    // Separators get no state; with their empty names they would all share one key. Every mark
    // starts unchecked, so a setting that is already on has to be shown through setChecked.
    for (const MenuEntrySpec& e : kEntries)
        if (e.kind != EntryKind::Separator)
            entries_[e.name] = {e.shown, true, false};
}

// The lookup is not checked here: click and trigger call it only after buttonUsable or entryUsable
// has found the action bound. The reference survives a handler that binds other actions, because
// map nodes do not move, but a handler must not rebind its own action while it runs.
void CommandBar::runHandler(const std::string& action, bool state) const {
    const Handler& handler = handlers_.find(action)->second;
    ops_.runAction([&handler, state] { handler(state); });
}

// A second bind for the same action replaces the first. The change is announced because binding
// can turn a disabled-looking button or entry into a usable one.
void CommandBar::bind(const std::string& action, Handler handler) {
    handlers_[action] = std::move(handler);
    changed();
}

bool CommandBar::bound(std::string_view action) const {
    return handlers_.find(action) != handlers_.end();
}

// Indexes run from 1 to 29. Index 0 becomes a huge unsigned position, so at() throws
// std::out_of_range for it as it does for 30.
void CommandBar::setButtonVisible(int index, bool v) {
    buttons_.at(index - 1).visible = v;
    changed();
}
void CommandBar::setButtonEnabled(int index, bool e) {
    buttons_.at(index - 1).enabled = e;
    changed();
}
// The flag keeps a second disable from saving the already disabled states over the real ones,
// which would leave the whole toolbar dead after the restore. A setButtonEnabled made in between
// lasts only until the restore, which writes the saved states back. The window is told once per
// button, not once per call.
void CommandBar::setToolbarEnabled(bool enabled) {
    if (!enabled && !toolbarDisabled_) {
        for (int i = 1; i <= 29; ++i) {
            savedEnabled_[i - 1] = button(i).enabled;
            setButtonEnabled(i, false);
        }
        toolbarDisabled_ = true;
    } else if (enabled && toolbarDisabled_) {
        for (int i = 1; i <= 29; ++i)
            setButtonEnabled(i, savedEnabled_[i - 1]);
        toolbarDisabled_ = false;
    }
}

void CommandBar::setButtonPressed(int index, bool p) {
    buttons_.at(index - 1).pressed = p;
    changed();
}

// Visibility is left out here and tested by click. A button without an action needs no handler, so
// the group buttons count as usable while they are enabled.
bool CommandBar::buttonUsable(int index) const {
    const ToolButtonSpec& spec = kButtons.at(index - 1);
    const Button& b = button(index);
    if (!b.enabled || spec.style == ButtonStyle::Separator)
        return false;
    return spec.action[0] == '\0' || bound(spec.action);
}

bool CommandBar::click(int index) {
    const ToolButtonSpec& spec = kButtons.at(index - 1);
    Button& b = buttons_.at(index - 1);
    if (!b.visible || !buttonUsable(index))
        return false;
    // The new state is set and announced before the handler runs, so the handler receives the
    // state the window already shows.
    if (spec.style == ButtonStyle::Check) {
        b.pressed = !b.pressed;
        changed();
    } else if (spec.style == ButtonStyle::Group) {
        // Buttons of a group: the clicked one is pressed, the others of the run released.
        for (int i = index - 1; i >= 1 && kButtons[i - 1].style == ButtonStyle::Group; --i)
            buttons_[i - 1].pressed = false;
        // Both walks stop at the first button of another style: a click on 6 releases 5 and 4 up
        // to the separator at 3, then 7 and 8 up to the drop-down at 9.
        for (int i = index + 1; i <= 29 && kButtons[i - 1].style == ButtonStyle::Group; ++i)
            buttons_[i - 1].pressed = false;
        b.pressed = true;
        changed();
    }
    if (spec.action[0] == '\0')
        return true;
    runHandler(spec.action, b.pressed);
    return true;
}

// The intake is tested first, so an entry number out of range throws only when the intake is
// bound. The call goes directly to jobMOSTRA, without runAction and without looking at the state
// of button 9.
bool CommandBar::dropDown(int k) {
    if (!ops_.intake)
        return false;
    ops_.intake->jobMOSTRA(jobOfDropDown(k));
    return true;
}

// Skipping separators makes an empty name throw instead of matching the first separator.
const MenuEntrySpec& CommandBar::specOf(std::string_view name) const {
    for (const MenuEntrySpec& e : kEntries)
        if (e.kind != EntryKind::Separator && name == e.name)
            return e;
    throw std::out_of_range("menu entry " + std::string(name));
}

CommandBar::Entry& CommandBar::entryRef(std::string_view name) {
    auto it = entries_.find(name);
    if (it == entries_.end())
        throw std::out_of_range("menu entry " + std::string(name));
    return it->second;
}

const CommandBar::Entry& CommandBar::entry(std::string_view name) const {
    auto it = entries_.find(name);
    if (it == entries_.end())
        throw std::out_of_range("menu entry " + std::string(name));
    return it->second;
}

void CommandBar::setEntryEnabled(std::string_view name, bool e) {
    entryRef(name).enabled = e;
    changed();
}
void CommandBar::setChecked(std::string_view name, bool c) {
    entryRef(name).checked = c;
    changed();
}

// Looks at the enabled state and the binding, not at visibility. An unknown name throws rather
// than answering false.
bool CommandBar::entryUsable(std::string_view name) const {
    const MenuEntrySpec& spec = specOf(name);
    if (!entry(name).enabled)
        return false;
    return spec.action[0] == '\0' || bound(spec.action);
}

bool CommandBar::trigger(std::string_view name) {
    const MenuEntrySpec& spec = specOf(name);
    Entry& e = entryRef(name);
    // A hidden entry is still present: code may trigger it, the menu never shows it.
    if (!entryUsable(name))
        return false;
    bool state = false;
    switch (spec.kind) {
    case EntryKind::Switch:
        // The mark itself stays as it is: an unchecked entry passes true, and the handler has to
        // call setChecked. If it does not, the next choice passes true again.
        state = !e.checked;
        break;
    case EntryKind::Toggle:
        // sTEST decides its check mark itself (it may refuse the code).
        if (std::string_view(spec.name) != "sTEST") {
            e.checked = !e.checked;
            changed();
        }
        // For sTEST this is the mark as it stood before the choice, since the flip above was
        // skipped; the other toggles pass the flipped mark.
        state = e.checked;
        break;
    case EntryKind::CheckOnly:
        // Answers true although nothing ran and the mark did not move, because the choice was
        // accepted.
        return true;
    default:
        break;
    }
    if (spec.action[0] == '\0')
        return true;
    runHandler(spec.action, state);
    return true;
}

} // namespace vorn::shell
