/*
 * Edits, saves and publishes broadcast messages through an abstract rich-text box, with the state
 * of the window kept in public members. Saved messages live in the program folder; loadMESSAGES
 * lists them, rtfLOAD and rtfSAVE move them to and from the box, and rtfBROADCAST copies a saved
 * file, never the text in the box, to the broadcast folder. The flag modified links these steps:
 * the box raises it on each change, so code that fills the box clears it afterwards. The
 * formatting commands read the format of the selection and apply only the properties they change.
 */
#include "backoffice/broadcast_editor.h"

#include "platform/dialogs.h"
#include "platform/vb_text.h"
#include "print/pdf_output.h"
#include "shell/services.h"

namespace vorn::backoffice {

namespace {

constexpr const char* kPublishTitle = "Pubblica messaggio broadcast";
constexpr const char* kSaveTitle = "Salva Messaggio Broadcast";

// The ranges are Windows-1252 codes. The last one ends at 191, just before the accented capitals,
// so accented letters do not count as separators.
bool separator(unsigned char c) {
    return (c >= 32 && c <= 47) || (c >= 58 && c <= 63) || (c >= 91 && c <= 96) ||
           (c >= 123 && c <= 191);
}

} // namespace

// The step is a fifth of the current size, so plus and minus do not undo each other: 10 grows to
// 12, and 12 shrinks to 9.6. Both limits are excluded: 5 cannot shrink, as the result would be
// exactly 4.
std::optional<double> nextSize(double size, bool bigger) {
    const double step = size / 5;
    const double result = bigger ? size + step : size - step;
    if (bigger ? result < 255 : result > 4)
        return result;
    return std::nullopt;
}

Alignment nextAlignment(std::optional<Alignment> current) {
    if (current == Alignment::Left)
        return Alignment::Right;
    if (current == Alignment::Right)
        return Alignment::Centre;
    return Alignment::Left;
}

// Only raises letters and never lowers any, which is why the text should come in lower case:
// "l'aquila nord" becomes "L'Aquila Nord", as the apostrophe and the blank are separators.
std::string upperFIRST(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        if (separator(static_cast<unsigned char>(out[i]))) {
            // A separator at the very end has no character after it to raise.
            if (i + 1 < out.size())
                out[i + 1] = vb::UCaseChar(out[i + 1]);
        } else if (i == 0) {
            out[0] = vb::UCaseChar(out[0]);
        }
    }
    return out;
}

// The description goes into a path as it stands, so whatever could change the folder or break a
// file name is refused. Codes from 128 up pass, which leaves accented letters usable.
std::string descriptionFault(std::string_view d) {
    bool bad = d.empty() || d.find("..") != std::string_view::npos;
    for (unsigned char c : d)
        bad |= c < 32 || c == 127 ||
               std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
    if (!bad)
        return "";
    return "La descrizione diventa il nome del file del messaggio:\r\nnon può essere vuota né "
           "contenere \\ / : * ? \" < > |, \"..\" o caratteri di controllo.";
}

BroadcastEditor::BroadcastEditor(shell::Services& services, std::string folderBroadcast,
                                 RichTextBox& box, EditorDialogs dialogs)
    : svc_(services), folderBroadcast_(std::move(folderBroadcast)), box_(box),
      dialogs_(std::move(dialogs)) {}

std::string BroadcastEditor::messageFile(std::string_view description) const {
    return svc_.peRC() + "MSG_A_" + std::string(description) + ".broadcast";
}

// Answers true only for Yes. A defaultButton of 2 puts the default on No, used where a hasty Enter
// would lose or replace something.
bool BroadcastEditor::question(const std::string& text, const std::string& title,
                               int defaultButton) {
    return svc_.dialogs().msgBox(text, platform::Buttons::YesNo, platform::Icon::Question, title,
                                 defaultButton) == platform::Answer::Yes;
}

void BroadcastEditor::error(const std::string& text, const std::string& title) {
    svc_.dialogs().msgBox(text, platform::Buttons::OK, platform::Icon::Exclamation, title);
}

// Takes the defaults from a fresh CharFormat, which has no alignment of its own, so left is given
// apart. It acts on the current selection: callers select first.
void BroadcastEditor::setDefaultFormat() {
    const CharFormat d;
    box_.applyFormat(
        {d.font, d.size, d.bold, d.italic, d.underline, d.strike, d.colour, Alignment::Left});
}

void BroadcastEditor::open() {
    box_.setContent({});
    box_.select(0, 0);
    setDefaultFormat();
    tag.clear();
    caseState.clear();
    cmbOLDText.clear();
    cmbOLDIndex.reset();
    // Must come after setContent, whose change report would otherwise leave an empty new message
    // marked as modified.
    modified = false;
    loadMESSAGES();
}

// Rebuilds filMSG and cmbOLD in step: the same index means the same message in both, and rtfLOAD
// and rtfBROADCAST rely on it. The selection is found again by its text, because indexes can shift
// when files come or go.
void BroadcastEditor::loadMESSAGES() {
    print::BusyCursor busy(svc_.dialogs());
    filMSG.clear();
    cmbOLD.clear();
    for (const platform::FileInfo& f : svc_.files().list(svc_.peRC(), "*.broadcast")) {
        // "MSG_A_Auguri.broadcast" has 22 characters; without the 6 in front and the 10 at the
        // end, "Auguri" is left for the combo.
        filMSG.push_back(f.name);
        // A name too short for "MSG_A_" + description + ".broadcast" is shown whole.
        if (f.name.size() >= 16 && vb::startsWithNoCase(f.name, "MSG_A_"))
            cmbOLD.push_back(f.name.substr(6, f.name.size() - 16));
        else
            cmbOLD.push_back(f.name);
    }
    // With an empty combo text, or one that no listed message carries, no index stays selected.
    cmbOLDIndex.reset();
    for (size_t i = 0; i < cmbOLD.size(); ++i)
        if (!cmbOLDText.empty() && cmbOLD[i] == cmbOLDText)
            cmbOLDIndex = i;
}

void BroadcastEditor::rtfNEW() {
    if (modified && !question("Iniziare con un nuovo messaggio?\r\n\r\nLe modifiche saranno perse!",
                              "Nuovo messagio broadcast"))
        return;
    box_.setContent({});
    box_.select(0, 0);
    setDefaultFormat();
    tag.clear();
    cmbOLDText.clear();
    cmbOLDIndex.reset();
    modified = false;
}

// Empties the text only: tag and the combo keep the old message, so the next save proposes its
// description again.
void BroadcastEditor::rtfMsgNEW() {
    if (box_.textLength() == 0)
        return;
    if (svc_.dialogs().msgBox("Vuoi iniziare con un nuovo messaggio?", platform::Buttons::YesNo,
                              platform::Icon::Question, "Nuovo messaggio") == platform::Answer::No)
        return;
    box_.setContent({});
}

void BroadcastEditor::rtfLOAD(size_t index) {
    if (index >= filMSG.size())
        return;
    if (modified && !question("Aprire un messaggio esistente?\r\n\r\nLe modifiche saranno perse!",
                              "Apri messagio broadcast"))
        return;
    box_.setContent({});
    box_.select(0, 0);
    setDefaultFormat();
    // The path is built before any refresh, as loadMESSAGES in the failure branch may reorder
    // filMSG.
    const std::string file = svc_.peRC() + filMSG[index];
    const auto bytes = svc_.files().readAll(file);
    // Stays unset both for an unreadable file and for one that rtfRead rejects, so one branch
    // below handles the two cases.
    std::optional<RichText> text;
    if (bytes) {
        try {
            text = rtfRead(*bytes);
        } catch (const RtfError&) {
        }
    }
    if (!text) {
        // A file removed since the list was filled, or one that holds no RTF: the editor stays
        // on an empty message.
        error("Impossibile aprire il messaggio:\r\n" + file, "Apri messagio broadcast");
        modified = false;
        loadMESSAGES();
        return;
    }
    box_.setContent(*text);
    box_.select(0, 0);
    tag = cmbOLD[index];
    cmbOLDText = tag;
    cmbOLDIndex = index;
    modified = false;
}

// Writes only when the text is modified; otherwise it just refreshes the list and selects the
// current message again. Each way out before the end leaves modified set, which is how
// rtfBROADCAST learns that nothing was saved.
void BroadcastEditor::rtfSAVE() {
    if (box_.textLength() == 0)
        return;
    if (modified) {
        const auto answer =
            svc_.dialogs().inputBox("Indica una breve descrizione del messaggio:", kSaveTitle, tag);
        if (!answer || answer->empty())
            return;
        if (const std::string fault = descriptionFault(*answer); !fault.empty()) {
            error(fault, kSaveTitle);
            return;
        }
        const std::string file = messageFile(*answer);
        if (svc_.files().exists(file) &&
            !question("Il file esiste: vuoi sovrascriverlo?", "ATTENZIONE"))
            return;
        if (!svc_.files().replace(file, rtfWrite(box_.content()) + "\r\n")) {
            error("Impossibile scrivere il messaggio:\r\n" + file, kSaveTitle);
            return;
        }
        // Set only after the file is written, so a failed write keeps the earlier description.
        tag = *answer;
    }
    // Must precede loadMESSAGES, which looks for this text to select the message just saved.
    cmbOLDText = tag;
    loadMESSAGES();
    modified = false;
}

void BroadcastEditor::rtfBROADCAST() {
    if (box_.textLength() == 0)
        return;
    if (modified) {
        svc_.dialogs().msgBox("È necessario salvare il messaggio broadcast\r\nper poterlo "
                              "pubblicare sui client Vorn Sender®.",
                              platform::Buttons::OK, platform::Icon::Information,
                              "Messaggio non salvato");
        rtfSAVE();
        // Still modified means that the save was cancelled, refused or failed, so there is no
        // current file to publish.
        if (modified)
            return;
    }
    // After a save the index comes from loadMESSAGES. It is unset when no saved message is
    // selected.
    if (!cmbOLDIndex || *cmbOLDIndex >= filMSG.size()) {
        error("Scegli il messaggio da pubblicare.", kPublishTitle);
        return;
    }
    // The editor does not make the broadcast folder.
    if (!svc_.files().isFolder(folderBroadcast_)) {
        error("La cartella dei messaggi broadcast non esiste:\r\n" + folderBroadcast_,
              kPublishTitle);
        return;
    }
    const std::string name = filMSG[*cmbOLDIndex];
    const std::string source = svc_.peRC() + name;
    // The folder and the name are joined without a separator, so folderBroadcast_ must already end
    // with one.
    const std::string target = folderBroadcast_ + name;
    // Only a published copy newer than the local message needs consent, with No as the default.
    // One of equal or older time is replaced without a question, and so is one whose time cannot
    // be read.
    if (svc_.files().exists(target)) {
        const auto ours = svc_.files().modified(source);
        const auto theirs = svc_.files().modified(target);
        if (ours && theirs && *theirs > *ours &&
            !question("Il messaggio pubblicato è più recente di questo:\r\nvuoi sostituirlo?",
                      "ATTENZIONE", 2))
            return;
    }
    // The client programs read the folder: the copy appears whole or not at all, with the
    // message's time, so publishing it again asks nothing.
    const auto bytes = svc_.files().readAll(source);
    const auto time = svc_.files().modified(source);
    if (!bytes || !svc_.files().replace(target, *bytes)) {
        error("Impossibile pubblicare il messaggio:\r\n" + target, kPublishTitle);
        return;
    }
    if (time)
        svc_.files().setModified(target, *time);
}

// Resets the format of the whole text but keeps its characters. An empty box skips the question,
// and the caret ends at the start.
void BroadcastEditor::rtfRESTORE() {
    if (box_.textLength() > 0 && !question("Anullare tutte le formattazioni?", "Ripristino testo"))
        return;
    box_.select(0, box_.textLength());
    setDefaultFormat();
    box_.select(0, 0);
}

void BroadcastEditor::toggle(std::optional<bool> SelectionFormat::*member) {
    // Unset means a mixed selection, which counts as off: a partly bold selection becomes all
    // bold, and only a fully bold one loses it.
    const std::optional<bool> now = box_.selFormat().*member;
    SelectionFormat f;
    f.*member = !(now && *now);
    box_.applyFormat(f);
}

void BroadcastEditor::rtfSelBOLD() { toggle(&SelectionFormat::bold); }
void BroadcastEditor::rtfSelITALIC() { toggle(&SelectionFormat::italic); }
void BroadcastEditor::rtfSelUNDERLINED() { toggle(&SelectionFormat::underline); }
void BroadcastEditor::rtfSelSTRIKETHRU() { toggle(&SelectionFormat::strike); }

void BroadcastEditor::rtfSelSIZE(bool bigger) {
    // A selection of mixed sizes counts as 10, so "bigger" sets all of it to 12.
    const auto size = nextSize(box_.selFormat().size.value_or(10), bigger);
    if (!size)
        return;
    SelectionFormat f;
    f.size = *size;
    box_.applyFormat(f);
}

void BroadcastEditor::rtfSelALIGNMENT() {
    SelectionFormat f;
    f.align = nextAlignment(box_.selFormat().align);
    box_.applyFormat(f);
}

void BroadcastEditor::rtfSelCOLOR() {
    if (!dialogs_.colour)
        return;
    const auto chosen = dialogs_.colour(box_.selFormat().colour.value_or(0));
    if (!chosen)
        return;
    SelectionFormat f;
    f.colour = *chosen;
    box_.applyFormat(f);
}

void BroadcastEditor::rtfSelFONT() {
    if (!dialogs_.font)
        return;
    // The dialog needs one definite value for each property, so mixed ones start from a default.
    const SelectionFormat s = box_.selFormat();
    CharFormat initial;
    initial.font = s.font.value_or("Segoe UI");
    initial.size = s.size.value_or(10);
    initial.bold = s.bold.value_or(false);
    initial.italic = s.italic.value_or(false);
    initial.underline = s.underline.value_or(false);
    initial.strike = s.strike.value_or(false);
    initial.colour = s.colour.value_or(0);
    const auto c = dialogs_.font(initial);
    if (!c)
        return;
    // The alignment stays unset because the font dialog does not choose one, so the paragraphs
    // keep theirs.
    box_.applyFormat(
        {c->font, c->size, c->bold, c->italic, c->underline, c->strike, c->colour, std::nullopt});
}

// Each call moves the cycle one step: capitals, lower case, initial capitals, then capitals again.
// Initial capitals come right after lower case because upperFIRST does not lower letters. The step
// belongs to the editor and not to the selection, so another selection carries on from where the
// cycle stands.
void BroadcastEditor::upperBUFFER() {
    const size_t start = box_.selStart();
    // Without a selection the command takes the text from the caret to the end. The min keeps the
    // unsigned difference from wrapping when the caret lies past the end.
    if (box_.selLength() == 0)
        box_.select(start, box_.textLength() - std::min(start, box_.textLength()));
    const size_t length = box_.selLength();
    const std::string text = box_.selText();
    std::string changed;
    if (caseState.empty()) {
        changed = vb::UCase(text);
        caseState = "1";
    } else if (caseState == "1") {
        changed = vb::LCase(text);
        caseState = "2";
    } else if (caseState == "2") {
        changed = upperFIRST(text);
        caseState.clear();
    }
    // Skipping an unchanged text avoids a needless change report, which would mark the message as
    // modified.
    if (!changed.empty() && changed != text)
        box_.replaceSelText(changed);
    // Restores the range, so that repeated calls cycle over the same characters.
    box_.select(start, length);
}

bool BroadcastEditor::queryClose() {
    if (!modified)
        return true;
    return question("Il testo del messaggio è cambiato.\r\nVuoi chiudere senza salvarlo?",
                    "Messaggio Broadcast", 2);
}

} // namespace vorn::backoffice
