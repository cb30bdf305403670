/*
 * The window in which broadcast messages are written, and the adapter through which the editing
 * logic reads and changes a QTextEdit in plain types. Menu entries, tool buttons and named calls
 * from code all pass through one table of commands into the editor object, and the combo of
 * messages is then brought in line with the editor's own list. The editor asks for fonts and
 * colours through two callbacks, answered by Qt dialogs, or by input boxes when VORN_DIALOGS is
 * set. Positions count document characters, a paragraph break being one of them. Esc and the close
 * command both lead to the close event, where the editor can refuse.
 */
#include "backoffice/ui/broadcast_editor_dialog.h"

#include "platform/dialogs.h"
#include "platform/vb_text.h"
#include "shell/services.h"
#include "shell/ui/qt_text.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdlib>

namespace vorn::backoffice::ui {

using shell::ui::cp;
using shell::ui::qs;

namespace {

constexpr const char* kCaption = "Vorn Server ZIRA - Creazione messaggi broadcast";

// Red sits in the lowest byte and blue in the third: 0xFF8000 gives red 0, green 128, blue 255.
// Bits above the third byte are ignored.
QColor qcolour(uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}
// The inverse of qcolour; alpha is dropped, so the top byte is always 0.
uint32_t bgr(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

// Justified text, and whatever else is neither right nor centred, counts as left, so it is written
// back as left.
Alignment alignmentOf(Qt::Alignment a) {
    if (a & Qt::AlignRight)
        return Alignment::Right;
    if (a & Qt::AlignHCenter)
        return Alignment::Centre;
    return Alignment::Left;
}
// AlignAbsolute keeps left and right as they are in a right-to-left paragraph, where Qt would
// otherwise swap them.
Qt::Alignment qalign(Alignment a) {
    switch (a) {
    case Alignment::Right:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case Alignment::Centre:
        return Qt::AlignHCenter;
    case Alignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignAbsolute;
}

// One character format as the box holds it, the document's defaults filling what is unset.
CharFormat formatOf(const QTextCharFormat& f, const QTextDocument& doc) {
    CharFormat c;
    // A format may name several families in order of preference; only the first is kept.
    const QStringList families = f.fontFamilies().toStringList();
    c.font = cp(!families.isEmpty() ? families.front() : doc.defaultFont().family());
    // Qt returns 0 for a size that was never set, hence the test for a positive value.
    c.size = f.fontPointSize() > 0 ? f.fontPointSize() : doc.defaultFont().pointSizeF();
    // Weights above bold also count as bold, while semi-bold does not; qformat knows only Bold and
    // Normal, so such shades are lost when the text is set again.
    c.bold = f.fontWeight() >= QFont::Bold;
    c.italic = f.fontItalic();
    c.underline = f.fontUnderline();
    c.strike = f.fontStrikeOut();
    // NoBrush means that no text colour was set; it is taken as 0, black.
    c.colour = f.foreground().style() == Qt::NoBrush ? 0 : bgr(f.foreground().color());
    return c;
}

// Only the fields that hold a value become properties of the result. When it is merged into text,
// an empty field therefore leaves that property as it was. Alignment belongs to the paragraph and
// is handled by applyFormat.
QTextCharFormat qformat(const SelectionFormat& s) {
    QTextCharFormat f;
    if (s.font)
        f.setFontFamilies(QStringList{qs(*s.font)});
    if (s.size)
        f.setFontPointSize(*s.size);
    if (s.bold)
        f.setFontWeight(*s.bold ? QFont::Bold : QFont::Normal);
    if (s.italic)
        f.setFontItalic(*s.italic);
    if (s.underline)
        f.setFontUnderline(*s.underline);
    if (s.strike)
        f.setFontStrikeOut(*s.strike);
    if (s.colour)
        f.setForeground(qcolour(*s.colour));
    return f;
}

// Every character property is set here, so inserted text takes over nothing from its surroundings.
QTextCharFormat qformat(const CharFormat& c) {
    return qformat(SelectionFormat{c.font, c.size, c.bold, c.italic, c.underline, c.strike,
                                   c.colour, std::nullopt});
}

// Folds one more value into a field that stays filled only while all values agree. Once emptied it
// stays empty: sizes 10, 12, 10 give 10, then nothing, then still nothing. The caller clears the
// flag after the first round, because several fields share it.
template <class T> void keepCommon(std::optional<T>& have, bool& first, const T& v) {
    if (first)
        have = v;
    else if (have && !(*have == v))
        have.reset();
}

// A variable that is set but empty counts as not set.
bool scripted() {
    const char* v = std::getenv("VORN_DIALOGS");
    return v && *v;
}

} // namespace

// --- the box ---

QtRichTextBox::QtRichTextBox(QTextEdit& edit) : edit_(edit) {}

// Walks the blocks and, in each, the fragments of uniform format. Each block gives one paragraph,
// also when it has no text, so blank lines are kept.
RichText QtRichTextBox::content() const {
    RichText out;
    const QTextDocument& doc = *edit_.document();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        Paragraph p;
        p.align = alignmentOf(b.blockFormat().alignment());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            // A line break inside a paragraph is stored as U+2028 and comes out as a newline
            // within the run.
            QString text = frag.text();
            text.replace(QChar(0x2028), QChar('\n'));
            const CharFormat f = formatOf(frag.charFormat(), doc);
            const std::string bytes = cp(text);
            // Qt also splits fragments on properties that CharFormat does not hold; neighbours
            // that look equal here are joined into one run.
            if (!p.runs.empty() && p.runs.back().format == f)
                p.runs.back().text += bytes;
            else if (!bytes.empty())
                p.runs.push_back({f, bytes});
        }
        out.paragraphs.push_back(std::move(p));
    }
    // An empty box is no paragraph at all.
    if (out.paragraphs.size() == 1 && out.paragraphs[0].runs.empty() &&
        out.paragraphs[0].align == Alignment::Left)
        out.paragraphs.clear();
    return out;
}

// Replaces the whole text. The box's textChanged signal fires for this as it does for typing.
void QtRichTextBox::setContent(const RichText& text) {
    QTextDocument& doc = *edit_.document();
    // Taken before clear(), since an empty text gets it back at the end and the next typed
    // character then keeps the format in use.
    const QTextCharFormat keep = edit_.currentCharFormat();
    doc.clear();
    QTextCursor c(&doc);
    // The edit block makes all insertions a single undo step.
    c.beginEditBlock();
    for (size_t i = 0; i < text.paragraphs.size(); ++i) {
        const Paragraph& p = text.paragraphs[i];
        QTextBlockFormat bf;
        bf.setAlignment(qalign(p.align));
        // A cleared document still has one block. The first paragraph reuses it; inserting a block
        // there would leave an empty line on top.
        if (i == 0)
            c.setBlockFormat(bf);
        else
            c.insertBlock(bf);
        for (const TextRun& r : p.runs)
            c.insertText(qs(r.text), qformat(r.format));
    }
    c.endEditBlock();
    if (text.paragraphs.empty())
        edit_.setCurrentCharFormat(keep);
}

size_t QtRichTextBox::textLength() const {
    // characterCount includes the final paragraph separator, so an empty document counts 1. Two
    // paragraphs "ab" and "c" count 5 and give a length of 4.
    return static_cast<size_t>(std::max(0, edit_.document()->characterCount() - 1));
}

size_t QtRichTextBox::selStart() const {
    // The lower end of the selection, whichever way it was dragged; without a selection, the
    // caret.
    return static_cast<size_t>(edit_.textCursor().selectionStart());
}

size_t QtRichTextBox::selLength() const {
    const QTextCursor c = edit_.textCursor();
    return static_cast<size_t>(c.selectionEnd() - c.selectionStart());
}

void QtRichTextBox::select(size_t start, size_t length) {
    const size_t n = textLength();
    // The start is limited first and the length then to what remains, so their sum can neither
    // pass the end nor overflow. With 10 characters, start 8 and length 5 select 2.
    start = std::min(start, n);
    length = std::min(length, n - start);
    QTextCursor c(edit_.document());
    c.setPosition(static_cast<int>(start));
    c.setPosition(static_cast<int>(start + length), QTextCursor::KeepAnchor);
    edit_.setTextCursor(c);
}

std::string QtRichTextBox::selText() const {
    // selectedText marks paragraph breaks with U+2029 and line breaks with U+2028. Each becomes
    // one newline, so characters still match document positions one to one.
    QString t = edit_.textCursor().selectedText();
    t.replace(QChar(0x2029), QChar('\n'));
    t.replace(QChar(0x2028), QChar('\n'));
    return cp(t);
}

// Expects a text that matches the selection position by position, as selText gives it. A shorter
// one leaves the rest of the selection unchanged, and surplus characters are dropped.
void QtRichTextBox::replaceSelText(const std::string& sameLength) {
    // Character by character, so every character keeps its own format.
    QTextDocument& doc = *edit_.document();
    const QTextCursor sel = edit_.textCursor();
    const int start = sel.selectionStart(), end = sel.selectionEnd();
    const QString replacement = qs(sameLength);
    QTextCursor c(&doc);
    c.beginEditBlock();
    for (int pos = start, i = 0; pos < end && i < replacement.size(); ++pos, ++i) {
        // Breaks stay in place, since overwriting one would join two paragraphs. Characters that
        // do not change are skipped.
        const QChar old = doc.characterAt(pos);
        if (old == QChar(0x2029) || old == QChar(0x2028) || old == replacement[i])
            continue;
        c.setPosition(pos);
        // charFormat() describes the character just before the cursor position. Ending the
        // one-character selection at pos + 1 makes that the very character being replaced.
        c.setPosition(pos + 1, QTextCursor::KeepAnchor);
        const QTextCharFormat f = c.charFormat();
        c.insertText(QString(replacement[i]), f);
    }
    c.endEditBlock();
}

// Gives the format shared by the whole selection; a field on which its parts differ comes back
// empty.
SelectionFormat QtRichTextBox::selFormat() const {
    const QTextDocument& doc = *edit_.document();
    const QTextCursor sel = edit_.textCursor();
    SelectionFormat s;
    bool first = true;
    auto take = [&](const CharFormat& f) {
        keepCommon(s.font, first, f.font);
        keepCommon(s.size, first, f.size);
        keepCommon(s.bold, first, f.bold);
        keepCommon(s.italic, first, f.italic);
        keepCommon(s.underline, first, f.underline);
        keepCommon(s.strike, first, f.strike);
        keepCommon(s.colour, first, f.colour);
        first = false;
    };
    // With only a caret, the format that the next typed character would get is reported.
    if (!sel.hasSelection()) {
        take(formatOf(edit_.currentCharFormat(), doc));
        s.align = alignmentOf(sel.blockFormat().alignment());
        return s;
    }
    const int start = sel.selectionStart(), end = sel.selectionEnd();
    for (QTextBlock b = doc.findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Tests for overlap with the end excluded: for a selection from 3 to 6, a fragment
            // covering 0 to 3 is left out, and so is one starting at 6.
            if (frag.isValid() && frag.position() < end && frag.position() + frag.length() > start)
                take(formatOf(frag.charFormat(), doc));
        }
    }
    // A selection that holds nothing but paragraph breaks meets no fragment; the cursor's own
    // format then fills the fields.
    if (first)
        take(formatOf(sel.charFormat(), doc));
    bool firstBlock = true;
    // Here the end is included, unlike above. With paragraphs "ab" and "cd" at positions 0 and 3,
    // a selection from 0 to 3 takes characters from the first only, but the alignment of both.
    for (QTextBlock b = doc.findBlock(start); b.isValid() && b.position() <= end; b = b.next()) {
        keepCommon(s.align, firstBlock, alignmentOf(b.blockFormat().alignment()));
        firstBlock = false;
    }
    return s;
}

void QtRichTextBox::applyFormat(const SelectionFormat& f) {
    QTextCursor c = edit_.textCursor();
    const QTextCharFormat cf = qformat(f);
    if (c.hasSelection())
        c.mergeCharFormat(cf);
    // With only a caret, this sets the format for the text typed next.
    edit_.mergeCurrentCharFormat(cf);
    // Alignment applies to whole paragraphs, even if the selection covers only part of one, or to
    // the caret's paragraph when nothing is selected.
    if (f.align) {
        QTextBlockFormat bf;
        bf.setAlignment(qalign(*f.align));
        c.mergeBlockFormat(bf);
    }
}

// Replaces the selection, if there is one. A newline in the text starts a new paragraph.
void QtRichTextBox::type(const std::string& text) {
    QTextCursor c = edit_.textCursor();
    QString t = qs(text);
    t.replace(QString("\r\n"), QString("\n"));
    c.insertText(t);
    // textCursor() returned a copy; setting it back leaves the caret after the inserted text.
    edit_.setTextCursor(c);
}

// --- the window ---

const std::vector<std::string>& BroadcastEditorDialog::commandNames() {
    // The same names as the keys in bindCommands. A new command belongs in both, since command()
    // looks only at that table.
    static const std::vector<std::string> names = {
        "nuovo",       "salva",     "pubblica",  "ripristina", "carattere",  "colore",
        "ingrandisci", "riduci",    "grassetto", "corsivo",    "sottolinea", "barrato",
        "allinea",     "maiuscole", "mnuNUOVO",  "mnuCHIUDI"};
    return names;
}

// The order of the steps matters. The editor must exist before the commands bind to it, and the
// text box, pop-up menu and combo before connectText uses them. open() comes after the signals are
// connected, so changes it makes to the text already reach the editor, and sync() then shows the
// resulting list.
BroadcastEditorDialog::BroadcastEditorDialog(shell::Services& services, std::string folderBroadcast,
                                             double fontSize, QWidget* parent)
    : QDialog(parent), svc_(services), dialogs_(services.dialogs()) {
    setObjectName("frmANN");
    setWindowTitle(qs(kCaption));
    // The interface font size on the window's controls (setFONTS).
    QFont f = font();
    f.setPointSizeF(fontSize);
    setFont(f);
    makeEditor(services, std::move(folderBroadcast));
    bindCommands();
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    buildMenus(*v);
    buildToolBar(*v);
    buildBody(*v);
    buildStatusBar(*v);
    connectText();
    resize(720, 480);
    if (parent) {
        const QPoint c = parent->geometry().center();
        move(c.x() - width() / 2, c.y() - height() / 2);
    }
    editor_->open();
    sync();
}

void BroadcastEditorDialog::makeEditor(shell::Services& services, std::string folderBroadcast) {
    // Created without a parent; buildBody puts it into the frame's layout, which gives it one.
    rtfMSG = new QTextEdit;
    rtfMSG->setObjectName("rtfMSG");
    rtfMSG->setAcceptRichText(true);
    // The box's own font is the default format's, whatever the interface size.
    rtfMSG->setFont(QFont("Segoe UI", 10));
    // formatOf falls back to this font, so text without a format of its own reads as Segoe UI 10.
    rtfMSG->document()->setDefaultFont(QFont("Segoe UI", 10));
    box_ = std::make_unique<QtRichTextBox>(*rtfMSG);
    // Both callbacks hold this window, which becomes the parent of the Qt dialogs they open.
    EditorDialogs d;
    d.font = [this](const CharFormat& c) { return fontDialog(c); };
    d.colour = [this](uint32_t c) { return colourDialog(c); };
    editor_ = std::make_unique<BroadcastEditor>(services, std::move(folderBroadcast), *box_,
                                                std::move(d));
}

// The entries refer to the editor object itself, so makeEditor must have run, and editor_ must not
// be replaced while the table is in use. "nuovo" and "mnuNUOVO" are separate commands that call
// different editor methods.
void BroadcastEditorDialog::bindCommands() {
    BroadcastEditor& e = *editor_;
    commands_ = {
        {"nuovo", [&e] { e.rtfNEW(); }},
        {"salva", [&e] { e.rtfSAVE(); }},
        {"pubblica", [&e] { e.rtfBROADCAST(); }},
        {"ripristina", [&e] { e.rtfRESTORE(); }},
        {"carattere", [&e] { e.rtfSelFONT(); }},
        {"colore", [&e] { e.rtfSelCOLOR(); }},
        {"ingrandisci", [&e] { e.rtfSelSIZE(true); }},
        {"riduci", [&e] { e.rtfSelSIZE(false); }},
        {"grassetto", [&e] { e.rtfSelBOLD(); }},
        {"corsivo", [&e] { e.rtfSelITALIC(); }},
        {"sottolinea", [&e] { e.rtfSelUNDERLINED(); }},
        {"barrato", [&e] { e.rtfSelSTRIKETHRU(); }},
        {"allinea", [&e] { e.rtfSelALIGNMENT(); }},
        {"maiuscole", [&e] { e.upperBUFFER(); }},
        {"mnuNUOVO", [&e] { e.rtfMsgNEW(); }},
        {"mnuCHIUDI", [this] { close(); }},
    };
}

// Going through command() makes the combo follow after each action. The name is captured by value
// because callers pass temporaries.
void BroadcastEditorDialog::bindAction(QAction* a, const std::string& name) {
    connect(a, &QAction::triggered, this, [this, name] { command(name); });
}

void BroadcastEditorDialog::buildMenus(QVBoxLayout& v) {
    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(qs("&File"));
    bindAction(file->addAction(qs("&Nuovo")), "mnuNUOVO");
    bindAction(file->addAction(qs("&Chiudi")), "mnuCHIUDI");
    // "&tools" stays out of the menu bar: it is the text's pop-up menu.
    mnuTOOLS = new QMenu(qs("&tools"), this);
    mnuTOOLS->setObjectName("mnuTOOLS");
    // Each pair is a caption, with & before its access key, and the command it runs.
    const std::pair<const char*, const char*> tools[] = {
        {"&carattere...", "carattere"},  {"co&lore...", "colore"},
        {"i&ngrandisci", "ingrandisci"}, {"ri&duci", "riduci"},
        {"&grassetto", "grassetto"},     {"cors&ivo", "corsivo"},
        {"so&ttolinea", "sottolinea"},   {"barrat&o", "barrato"},
        {"&allineamento", "allinea"}};
    for (const auto& [caption, name] : tools)
        bindAction(mnuTOOLS->addAction(qs(caption)), name);
    mnuTOOLS->addSeparator();
    mnuTOOLS->addAction(qs("ripri&stina")); // does nothing
    v.setMenuBar(bar);
}

void BroadcastEditorDialog::buildToolBar(QVBoxLayout& v) {
    tBAR = new QToolBar(this);
    tBAR->setObjectName("tBAR");
    tBAR->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bindAction(tBAR->addAction(qs("nuovo")), "nuovo");
    bindAction(tBAR->addAction(qs("salva")), "salva");
    tBAR->addSeparator();
    bindAction(tBAR->addAction(qs("pubblica")), "pubblica");
    tBAR->addSeparator();
    bindAction(tBAR->addAction(qs("ripristina")), "ripristina");
    v.addWidget(tBAR);
}

void BroadcastEditorDialog::buildBody(QVBoxLayout& v) {
    auto* h = new QHBoxLayout;
    h->setSpacing(0);
    bSID = new QToolBar(this);
    bSID->setObjectName("bSID");
    bSID->setOrientation(Qt::Vertical);
    bSID->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const std::pair<const char*, const char*> side[] = {
        {"carattere", "carattere"},    {"colore", "colore"},
        {"più grande", "ingrandisci"}, {"più piccolo", "riduci"},
        {"grassetto", "grassetto"},    {"corsivo", "corsivo"},
        {"sottolinea", "sottolinea"},  {"barrato", "barrato"},
        {"allinea", "allinea"},        {"maiuscole <> minuscole", "maiuscole"}};
    for (const auto& [caption, name] : side)
        bindAction(bSID->addAction(qs(caption)), name);
    h->addWidget(bSID);
    picRTF_ = new QFrame(this);
    picRTF_->setObjectName("picRTF");
    auto* inner = new QVBoxLayout(picRTF_);
    // A twip is 1/1440 inch, so 72 twips are 4.8 pixels at 96 dpi, rounded to 5.
    inner->setContentsMargins(5, 5, 5, 5); // 72 twips
    inner->addWidget(rtfMSG);
    // The stretch of 1 gives the frame all the width that the side toolbar leaves.
    h->addWidget(picRTF_, 1);
    v.addLayout(h, 1);
}

void BroadcastEditorDialog::buildStatusBar(QVBoxLayout& v) {
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(this));
    cmbOLD = new QComboBox(this);
    cmbOLD->setObjectName("cmbOLD");
    status->addWidget(cmbOLD, 1);
    v.addWidget(status);
}

void BroadcastEditorDialog::connectText() {
    // Turns off the text box's built-in context menu and has the signal sent instead.
    rtfMSG->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rtfMSG, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuTOOLS->exec(rtfMSG->mapToGlobal(at)); });
    connect(rtfMSG, &QTextEdit::textChanged, this, [this] { editor_->rtfMSG_Change(); });
    // activated comes only from a choice by the user, not from setCurrentIndex, so sync() cannot
    // load a message through it. The sync() afterwards puts the combo back on the entry the editor
    // holds as current, whatever the load did.
    connect(cmbOLD, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            editor_->rtfLOAD(static_cast<size_t>(i));
        sync();
    });
}

BroadcastEditorDialog::~BroadcastEditorDialog() = default;

// Returns false, with nothing done, for an unknown name. True says only that the command was found
// and run, not that it succeeded.
bool BroadcastEditorDialog::command(const std::string& name) {
    auto it = commands_.find(name);
    if (it == commands_.end())
        return false;
    it->second();
    // The window may be closing: the combo follows only while it is open.
    if (isVisible())
        sync();
    return true;
}

// Looks in the editor's list, whose index rtfLOAD takes, and needs an exact match; of equal
// entries the first is loaded.
bool BroadcastEditorDialog::chooseMessage(const std::string& entry) {
    const std::vector<std::string>& list = editor_->cmbOLD;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == entry) {
            editor_->rtfLOAD(i);
            sync();
            return true;
        }
    return false;
}

void BroadcastEditorDialog::sync() {
    // Clearing and refilling would otherwise emit index changes; the signals come back when the
    // method ends.
    const QSignalBlocker block(cmbOLD);
    const std::vector<std::string>& list = editor_->cmbOLD;
    // The counts are compared first, so the loop below cannot read past the list. The combo is
    // rebuilt only when something differs.
    bool same = cmbOLD->count() == static_cast<int>(list.size());
    for (int i = 0; same && i < cmbOLD->count(); ++i)
        same = cp(cmbOLD->itemText(i)) == list[static_cast<size_t>(i)];
    if (!same) {
        cmbOLD->clear();
        for (const std::string& s : list)
            cmbOLD->addItem(qs(s));
    }
    // An index of -1 shows no entry, for when the editor has no current message.
    cmbOLD->setCurrentIndex(editor_->cmbOLDIndex ? static_cast<int>(*editor_->cmbOLDIndex) : -1);
}

void BroadcastEditorDialog::closeEvent(QCloseEvent* e) {
    if (!closing_ && !editor_->queryClose()) {
        e->ignore();
        return;
    }
    // Must be set before the base call, which ends the dialog through reject(). With the flag
    // still false, reject() would call close() again instead of ending it.
    closing_ = true;
    QDialog::closeEvent(e); // ends the dialog (through reject)
    // If the window stayed open after all, the next attempt to close asks the editor again.
    if (!e->isAccepted())
        closing_ = false;
}

void BroadcastEditorDialog::reject() {
    // Esc closes as "&Chiudi" does, with its question.
    if (closing_)
        QDialog::reject();
    else
        close();
}

void BroadcastEditorDialog::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    layoutFrame();
}

void BroadcastEditorDialog::layoutFrame() {
    // The layouts place the frame beside the side toolbar and under the top toolbar; nothing
    // else to do, and a failure here would be ignored.
}

// An empty result means cancelled or unusable input.
std::optional<CharFormat> BroadcastEditorDialog::fontDialog(const CharFormat& initial) {
    if (scripted()) {
        // Answered as an input box: name;size;bold;italic;underline;strike;colour.
        const std::string proposed =
            initial.font + ";" + std::to_string(static_cast<int>(initial.size)) + ";" +
            (initial.bold ? "1" : "0") + ";" + (initial.italic ? "1" : "0") + ";" +
            (initial.underline ? "1" : "0") + ";" + (initial.strike ? "1" : "0") + ";" +
            std::to_string(initial.colour);
        const auto a = dialogs_.inputBox("Carattere", "Carattere", proposed);
        if (!a)
            return std::nullopt;
        const std::vector<std::string> p = vb::Split(*a, ";");
        // All seven fields are needed. "Segoe UI;12;1;0;0;0;255" gives Segoe UI 12, bold, in red;
        // in the four switches, anything but "1" means off.
        if (p.size() != 7 || p[0].empty())
            return std::nullopt;
        try {
            return CharFormat{p[0],
                              std::stod(p[1]),
                              p[2] == "1",
                              p[3] == "1",
                              p[4] == "1",
                              p[5] == "1",
                              static_cast<uint32_t>(std::stoul(p[6]))};
        } catch (const std::exception&) {
            // stod and stoul throw on text that is no number or is out of range; that counts as a
            // cancel.
            return std::nullopt;
        }
    }
    QFont f(qs(initial.font));
    f.setPointSizeF(initial.size);
    f.setBold(initial.bold);
    f.setItalic(initial.italic);
    f.setUnderline(initial.underline);
    f.setStrikeOut(initial.strike);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, f, this, qs("carattere"));
    if (!ok)
        return std::nullopt;
    // The font dialog shows no colour: the colour dialog follows it.
    const QColor colour = QColorDialog::getColor(qcolour(initial.colour), this, qs("colore"));
    // pointSizeF is not positive for a font sized in pixels, so the former size is kept.
    // Cancelling the colour dialog keeps the former colour but still accepts the chosen font.
    return CharFormat{cp(chosen.family()),
                      chosen.pointSizeF() > 0 ? chosen.pointSizeF() : initial.size,
                      chosen.bold(),
                      chosen.italic(),
                      chosen.underline(),
                      chosen.strikeOut(),
                      colour.isValid() ? bgr(colour) : initial.colour};
}

std::optional<uint32_t> BroadcastEditorDialog::colourDialog(uint32_t initial) {
    if (scripted()) {
        const auto a = dialogs_.inputBox("Colore", "Colore", std::to_string(initial));
        if (!a || a->empty())
            return std::nullopt;
        try {
            // Keeps the three colour bytes: 4278190335, or 0xFF0000FF, becomes 255, which is red.
            return static_cast<uint32_t>(std::stoul(*a)) & 0xFFFFFF;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    const QColor c = QColorDialog::getColor(qcolour(initial), this, qs("colore"));
    // The dialog returns an invalid colour when it is cancelled.
    if (!c.isValid())
        return std::nullopt;
    return bgr(c);
}

} // namespace vorn::backoffice::ui
