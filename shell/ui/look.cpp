/*
 * Puts fixed Italian texts on Qt's message boxes, button boxes, input dialogs and file dialogs,
 * and registers substitute families for fonts that are missing. Button captions come from one
 * switch, which the overloads for the different kinds of dialog share. A file dialog also gets a
 * proxy model that rewrites three columns of its list as they are displayed. The translator and
 * the font substitutions act on the whole application, while the other functions change just the
 * dialog they are given.
 */
#include "shell/ui/look.h"

#include "shell/ui/qt_text.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>

namespace vorn::shell::ui {

// The cases must match kAll below: a button listed there without a case here would get an empty
// caption.
QString italianCaption(QMessageBox::StandardButton b) {
    switch (b) {
    case QMessageBox::Ok:
        return qs("OK");
    case QMessageBox::Cancel:
        return qs("Annulla");
    case QMessageBox::Yes:
        // The accented letter is a single Latin-1 byte, not UTF-8. The hex escape ends the literal
        // because a hex digit after it would be read as part of it.
        return qs("S\xEC");
    case QMessageBox::No:
        return qs("No");
    case QMessageBox::Abort:
        return qs("Interrompi");
    case QMessageBox::Retry:
        return qs("Riprova");
    case QMessageBox::Ignore:
        return qs("Ignora");
    case QMessageBox::Close:
        return qs("Chiudi");
    case QMessageBox::Save:
        return qs("Salva");
    case QMessageBox::Open:
        return qs("Apri");
    case QMessageBox::Apply:
        return qs("Applica");
    case QMessageBox::Help:
        return qs("?");
    default:
        return {};
    }
}

namespace {

// The columns of a file dialog's list that Qt fills from the machine's locale and from texts
// that its translations lack: the size, the kind and the date, in the Italian form.
class ItalianFileColumns final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Only the display text of columns 1 to 3 is replaced. Icons, alignment, the name column and a
    // source that is not a QFileSystemModel go through unchanged.
    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        // The index belongs to this proxy; the file system model accepts only its own indexes,
        // hence the mapping.
        const QFileInfo info = files->fileInfo(mapToSource(index));
        const QLocale italian(QLocale::Italian, QLocale::Italy);
        switch (index.column()) {
        case 1:
            return info.isFile() ? italian.formattedDataSize(info.size()) : QString();
        case 2:
            return italianFileKind(info);
        // The guard above leaves only column 3, the date, for this branch.
        default:
            return italian.toString(info.lastModified(), QStringLiteral("dd/MM/yyyy HH:mm"));
        }
    }
};

constexpr QMessageBox::StandardButton kAll[] = {
    QMessageBox::Ok,    QMessageBox::Cancel, QMessageBox::Yes,    QMessageBox::No,
    QMessageBox::Abort, QMessageBox::Retry,  QMessageBox::Ignore, QMessageBox::Close,
    QMessageBox::Save,  QMessageBox::Open,   QMessageBox::Apply,  QMessageBox::Help};

} // namespace

// button() gives null for a button the box does not have. Call this after the standard buttons are
// set: one added later keeps Qt's caption.
void italianButtons(QMessageBox& box) {
    for (QMessageBox::StandardButton b : kAll)
        if (QAbstractButton* button = box.button(b))
            button->setText(italianCaption(b));
}

// The cast holds because Qt gives the standard buttons the same values in both enums.
void italianButtons(QDialogButtonBox& box) {
    for (QMessageBox::StandardButton b : kAll)
        if (QPushButton* button =
                box.button(static_cast<QDialogButtonBox::StandardButton>(static_cast<int>(b))))
            button->setText(italianCaption(b));
}

void italianButtons(QInputDialog& dialog) {
    dialog.setOkButtonText(italianCaption(QMessageBox::Ok));
    dialog.setCancelButtonText(italianCaption(QMessageBox::Cancel));
}

// The root test comes first because a root is a directory too. The suffix is what follows the last
// dot, so "dati.tar.gz" gives "File GZ".
QString italianFileKind(const QFileInfo& info) {
    if (info.isRoot())
        return qs("Unit\xE0");
    if (info.isDir())
        return qs("Cartella");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? qs("File") : qs("File ") + suffix.toUpper();
}

// The option is set first because the list views searched for below exist only in Qt's own dialog.
// The proxy is a child of the dialog and is deleted with it.
void italianFileDialog(QFileDialog& dialog) {
    // Qt's own dialog: the system's native one would speak the machine's language.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setProxyModel(new ItalianFileColumns(&dialog));
    dialog.setLabelText(QFileDialog::Reject, italianCaption(QMessageBox::Cancel));
    dialog.setLabelText(QFileDialog::LookIn, qs("Cerca in:"));
    dialog.setLabelText(QFileDialog::FileType, qs("Tipo:"));
    // The size, kind and date columns as wide as their headings and texts; the name takes the
    // rest.
    for (QTreeView* list : dialog.findChildren<QTreeView*>()) {
        QHeaderView* h = list->header();
        // Otherwise the last column would stretch as well and take part of the room meant for the
        // name.
        h->setStretchLastSection(false);
        h->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < h->count(); ++c)
            h->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    // Only a minimum: 640 x 500 becomes 760 x 500, and a larger dialog keeps its size.
    dialog.resize(std::max(dialog.width(), 760), std::max(dialog.height(), 440));
}

void italianButtons(QFileDialog& dialog) {
    italianFileDialog(dialog);
    dialog.setLabelText(QFileDialog::Accept, italianCaption(QMessageBox::Ok));
    dialog.setLabelText(QFileDialog::FileName, qs("Cartella:"));
}

// The translator is static because Qt does not take ownership of an installed one. Once loaded it
// is not empty, so a repeated call does not install it twice; after a failed load the next call
// tries again.
bool installQtItalian() {
    static QTranslator translator;
    if (!translator.isEmpty())
        return true;
    // Qt tries the most specific file name first, qtbase_it_IT, then shorter ones such as
    // qtbase_it.
    if (!translator.load(QLocale(QLocale::Italian, QLocale::Italy), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

const std::vector<FontFallback>& fontFallbacks() {
    // Liberation has the metrics of the core Windows families; for the interface families that
    // have no metric twin, the nearest in width.
    static const std::vector<FontFallback> table{
        {"Arial", "Liberation Sans"},
        {"Arial Narrow", "Liberation Sans Narrow"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"},
        {"Segoe UI", "Liberation Sans"},
        {"Segoe UI Semibold", "Liberation Sans"},
        {"Tahoma", "DejaVu Sans"},
        {"Verdana", "DejaVu Sans"},
        {"Lucida Console", "DejaVu Sans Mono"},
    };
    return table;
}

void installFontFallbacks() {
    const QStringList installed = QFontDatabase::families();
    for (const FontFallback& f : fontFallbacks()) {
        const QString designed = QString::fromLatin1(f.designed);
        // Family names are compared without regard to case.
        if (installed.contains(designed, Qt::CaseInsensitive))
            continue;
        // Courier New gets Liberation Mono, then DejaVu Sans Mono; Arial gets Liberation Sans,
        // then DejaVu Sans. For Tahoma both entries are DejaVu Sans, and Qt keeps just one.
        QStringList subs{QString::fromLatin1(f.substitute)};
        // The last resort when the first stand-in is missing too.
        subs << (subs.front().contains("Mono") ? "DejaVu Sans Mono" : "DejaVu Sans");
        QFont::insertSubstitutions(designed, subs);
    }
}

} // namespace vorn::shell::ui
