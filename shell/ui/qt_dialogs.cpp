#include "shell/ui/qt_dialogs.h"

#include "shell/ui/look.h"
#include "shell/ui/qt_text.h"

#include "platform/file_layer.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>

#include <cstdlib>

namespace vorn::shell::ui {

namespace {

// Width that lets the window manager show the whole title in the box's title bar: the title in
// a bold interface font, and room for the bar's icon and buttons.
int titleRoom(const std::string& title) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(qs(title)) + 160;
}

using platform::Answer;
using platform::Buttons;

struct ButtonSet {
    QMessageBox::StandardButton qt;
    Answer answer;
};

std::vector<ButtonSet> buttonsOf(Buttons b) {
    switch (b) {
    case Buttons::OKCancel:
        return {{QMessageBox::Ok, Answer::OK}, {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::AbortRetryIgnore:
        return {{QMessageBox::Abort, Answer::Abort},
                {QMessageBox::Retry, Answer::Retry},
                {QMessageBox::Ignore, Answer::Ignore}};
    case Buttons::YesNoCancel:
        return {{QMessageBox::Yes, Answer::Yes},
                {QMessageBox::No, Answer::No},
                {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::YesNo:
        return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};
    case Buttons::RetryCancel:
        return {{QMessageBox::Retry, Answer::Retry}, {QMessageBox::Cancel, Answer::Cancel}};
    case Buttons::OK:
    default:
        return {{QMessageBox::Ok, Answer::OK}};
    }
}

QMessageBox::Icon iconOf(platform::Icon i) {
    switch (i) {
    case platform::Icon::Critical:
        return QMessageBox::Critical;
    case platform::Icon::Question:
        return QMessageBox::Question;
    case platform::Icon::Exclamation:
        return QMessageBox::Warning;
    case platform::Icon::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Counts an open box for as long as it is open.
struct OpenBox {
    explicit OpenBox(int& n) : n_(n) { ++n_; }
    ~OpenBox() { --n_; }
    int& n_;
};

} // namespace

QtDialogs::QtDialogs(std::unique_ptr<platform::ScriptedDialogs> scripted)
    : scripted_(std::move(scripted)) {
    if (const char* t = std::getenv("VORN_TRANSCRIPT"); t && !scripted_)
        transcript_ = t;
}

void QtDialogs::dismissAll() {
    dismissing_ = true;
    for (QDialog* d : shown_)
        d->reject();
}

int QtDialogs::show(QDialog& d, const std::string& title, const std::string& text,
                    const char* kind) {
    if (dismissing_)
        return QDialog::Rejected;
    transcribe(title, text, kind, "(open)");
    // A message box sizes itself to its text when shown; a spacer across its grid keeps it as
    // wide as its title. The input box holds its layout at the layout's own minimum size (it
    // overrides a minimum width set on it): a spacer in that layout, which its size hint makes,
    // does the same there. The other boxes take a minimum width.
    const int room = titleRoom(title);
    auto* input = qobject_cast<QInputDialog*>(&d);
    if (input)
        static_cast<void>(input->minimumSizeHint());
    if (auto* grid = qobject_cast<QGridLayout*>(d.layout()); grid && qobject_cast<QMessageBox*>(&d))
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    else if (auto* box = qobject_cast<QBoxLayout*>(d.layout()); box && input)
        box->addSpacerItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Fixed));
    else if (d.minimumWidth() < room)
        d.setMinimumWidth(room);
    shown_.push_back(&d);
    const int result = d.exec();
    shown_.pop_back();
    return result;
}

void QtDialogs::transcribe(const std::string& title, const std::string& text, const char* kind,
                           const std::string& answer) const {
    if (transcript_.empty())
        return;
    platform::FileLayer::appendNamedNative(transcript_, platform::transcriptField(title) + " | " +
                                                            platform::transcriptField(text) +
                                                            " | " + kind + " | " + answer + "\n");
}

Answer QtDialogs::msgBox(const platform::MessageBox& box) {
    OpenBox open(openBoxes_);
    if (scripted_)
        return scripted_->msgBox(box);
    QMessageBox m(iconOf(box.icon), qs(box.title), qs(box.text), QMessageBox::NoButton, owner_);
    const auto set = buttonsOf(box.buttons);
    QMessageBox::StandardButtons all;
    for (const auto& b : set)
        all |= b.qt;
    m.setStandardButtons(all);
    const size_t def = static_cast<size_t>(std::max(1, box.defaultButton)) - 1;
    m.setDefaultButton(set[std::min(def, set.size() - 1)].qt);
    italianButtons(m);
    const char* kind = platform::buttonsName(box.buttons);
    const int pressed = show(m, box.title, box.text, kind);
    const Answer answer = [&] {
        for (const auto& b : set)
            if (b.qt == pressed)
                return b.answer;
        // Closed without a button (Escape, the close request): the answer that goes no
        // further, the box's Cancel, else its No or Abort, else its last button.
        for (const Answer a : {Answer::Cancel, Answer::No, Answer::Abort})
            for (const auto& b : set)
                if (b.answer == a)
                    return a;
        return set.back().answer;
    }();
    transcribe(box.title, box.text, kind, platform::answerName(answer));
    return answer;
}

std::optional<std::string> QtDialogs::inputBox(std::string_view prompt, std::string_view title,
                                               std::string_view defaultText, platform::Echo echo) {
    OpenBox open(openBoxes_);
    if (scripted_)
        return scripted_->inputBox(prompt, title, defaultText, echo);
    QInputDialog d(owner_);
    d.setWindowTitle(qs(title));
    d.setLabelText(qs(prompt));
    d.setTextValue(qs(defaultText));
    const bool password = echo == platform::Echo::Password;
    if (password)
        d.setTextEchoMode(QLineEdit::Password);
    italianButtons(d);
    const std::string text(prompt);
    if (show(d, std::string(title), text, "Input") != QDialog::Accepted) {
        transcribe(std::string(title), text, "Input", "Cancel");
        return std::nullopt;
    }
    std::string value = cp(d.textValue());
    // A password is written as the box shows it: masked.
    transcribe(std::string(title), text, "Input",
               "text:" + (password ? std::string(platform::kPasswordMask)
                                   : platform::transcriptField(value)));
    return value;
}

std::string QtDialogs::browseFolder(std::string_view title, std::string_view startFolder) {
    OpenBox open(openBoxes_);
    if (scripted_)
        return scripted_->browseFolder(title, startFolder);
    QFileDialog d(owner_, qs(title), qs(startFolder));
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    italianButtons(d);
    const std::string name(title);
    if (show(d, name, "", "Folder") != QDialog::Accepted || d.selectedFiles().isEmpty()) {
        transcribe(name, "", "Folder", "Cancel");
        return {};
    }
    std::string folder = cp(d.selectedFiles().front());
    transcribe(name, "", "Folder", "folder:" + platform::transcriptField(folder));
    return folder;
}

void QtDialogs::processEvents() {
    // One level of pumping at a time: a redraw inside a redraw does not pump again.
    if (pumping_ > 0)
        return;
    ++pumping_;
    QCoreApplication::processEvents();
    --pumping_;
}

void QtDialogs::setStatusText(int panel, std::string_view text) {
    if (panel < 1 || panel > 12)
        return;
    status_[static_cast<size_t>(panel)] = std::string(text);
    if (onStatusText)
        onStatusText(panel);
}

std::string QtDialogs::statusText(int panel) const {
    if (panel < 1 || panel > 12)
        return "";
    return status_[static_cast<size_t>(panel)];
}

void QtDialogs::showProgressPanel(bool visible) {
    progressVisible_ = visible;
    if (onProgressPanel)
        onProgressPanel(visible);
}

void QtDialogs::setBusyCursor(bool busy) {
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace vorn::shell::ui
