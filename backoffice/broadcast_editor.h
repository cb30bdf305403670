// The broadcast editor frmANN without its window: saved messages "MSG_A_" + description +
// ".broadcast" in the program folder (RTF, then CR LF), listed in filMSG and shown in the combo
// cmbOLD; new, load, save and publish (a copy into the broadcast folder of the intake share);
// the formatting of the selection (attributes, size, alignment, font, colour), the case cycle
// and the questions about a modified text. The rich-text box and the font and colour dialogs
// are the window's; the editor reaches them through RichTextBox and EditorDialogs.
#pragma once

#include "backoffice/rich_text.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::shell {
class Services;
}

namespace vorn::backoffice {

// The format of a selection: each property unset where the selection mixes values.
struct SelectionFormat {
    std::optional<std::string> font;
    std::optional<double> size;
    std::optional<bool> bold, italic, underline, strike;
    std::optional<uint32_t> colour;
    std::optional<Alignment> align;
};

// The rich-text box rtfMSG. Positions count characters from 0.
class RichTextBox {
public:
    virtual ~RichTextBox() = default;
    virtual RichText content() const = 0;
    // Replaces the whole content (the box reports it as a change).
    virtual void setContent(const RichText& text) = 0;
    virtual size_t textLength() const = 0;
    virtual size_t selStart() const = 0;
    virtual size_t selLength() const = 0;
    virtual void select(size_t start, size_t length) = 0;
    // The selected text (Windows-1252) and its replacement by a text of the same length,
    // each character keeping its own format.
    virtual std::string selText() const = 0;
    virtual void replaceSelText(const std::string& sameLength) = 0;
    virtual SelectionFormat selFormat() const = 0;
    // Applies the properties that are set, to the selection (the alignment to its paragraphs).
    virtual void applyFormat(const SelectionFormat& f) = 0;
};

// The font dialog (with its effects) and the colour dialog; nullopt when cancelled.
struct EditorDialogs {
    std::function<std::optional<CharFormat>(const CharFormat& initial)> font;
    std::function<std::optional<uint32_t>(uint32_t initial)> colour;
};

// Size after "+" or "-" by a fifth, or nullopt when the result would not lie strictly between
// 4 and 255.
std::optional<double> nextSize(double size, bool bigger);
// The next alignment of the cycle left, right, centre (a mixed selection becomes left).
Alignment nextAlignment(std::optional<Alignment> current);
// Initial capitals of a lower-case text: the first character and every character after a
// separator (codes 32-47, 58-63, 91-96, 123-191).
std::string upperFIRST(std::string_view text);
// Why a description cannot name a message file ("" when it can).
std::string descriptionFault(std::string_view description);

class BroadcastEditor {
public:
    BroadcastEditor(shell::Services& services, std::string folderBroadcast, RichTextBox& box,
                    EditorDialogs dialogs = {});

    // --- state ---
    std::string tag;                 // rtfMSG's Tag: the description last loaded or saved
    bool modified = false;           // set by every change the box reports
    std::string caseState;           // bSID's Tag: "", "1", "2"
    std::vector<std::string> filMSG; // the message files of the program folder
    std::vector<std::string> cmbOLD; // the same, as descriptions
    std::string cmbOLDText;          // the combo's text
    std::optional<size_t> cmbOLDIndex;

    // The window opens: empty text, not modified, the saved messages listed.
    void open();
    // The box reports a change.
    void rtfMSG_Change() { modified = true; }

    void loadMESSAGES();
    void rtfNEW();
    void rtfMsgNEW();
    void rtfLOAD(size_t index);
    void rtfSAVE();
    void rtfBROADCAST();
    void rtfRESTORE();
    void rtfSelBOLD();
    void rtfSelITALIC();
    void rtfSelUNDERLINED();
    void rtfSelSTRIKETHRU();
    void rtfSelSIZE(bool bigger);
    void rtfSelALIGNMENT();
    void rtfSelCOLOR();
    void rtfSelFONT();
    void upperBUFFER();
    // The window asks to close (menu "&Chiudi", Esc): false keeps it open.
    bool queryClose();

    // The file of a description in the program folder.
    std::string messageFile(std::string_view description) const;

private:
    void setDefaultFormat();
    void toggle(std::optional<bool> SelectionFormat::*member);
    bool question(const std::string& text, const std::string& title, int defaultButton = 1);
    void error(const std::string& text, const std::string& title);

    shell::Services& svc_;
    std::string folderBroadcast_;
    RichTextBox& box_;
    EditorDialogs dialogs_;
};

} // namespace vorn::backoffice
