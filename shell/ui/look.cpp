#include "shell/ui/look.h"

#include "shell/ui/qt_text.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>

namespace vorn::shell::ui {

QString italianCaption(QMessageBox::StandardButton b) {
    switch (b) {
    case QMessageBox::Ok:
        return qs("OK");
    case QMessageBox::Cancel:
        return qs("Annulla");
    case QMessageBox::Yes:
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

constexpr QMessageBox::StandardButton kAll[] = {
    QMessageBox::Ok,    QMessageBox::Cancel, QMessageBox::Yes,    QMessageBox::No,
    QMessageBox::Abort, QMessageBox::Retry,  QMessageBox::Ignore, QMessageBox::Close,
    QMessageBox::Save,  QMessageBox::Open,   QMessageBox::Apply,  QMessageBox::Help};

} // namespace

void italianButtons(QMessageBox& box) {
    for (QMessageBox::StandardButton b : kAll)
        if (QAbstractButton* button = box.button(b))
            button->setText(italianCaption(b));
}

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

void italianButtons(QFileDialog& dialog) {
    // Qt's own dialog: the system's native one would speak the machine's language.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::Accept, italianCaption(QMessageBox::Ok));
    dialog.setLabelText(QFileDialog::Reject, italianCaption(QMessageBox::Cancel));
    dialog.setLabelText(QFileDialog::LookIn, qs("Cerca in:"));
    dialog.setLabelText(QFileDialog::FileName, qs("Cartella:"));
    dialog.setLabelText(QFileDialog::FileType, qs("Tipo:"));
}

bool installQtItalian() {
    static QTranslator translator;
    if (!translator.isEmpty())
        return true;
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
        if (installed.contains(designed, Qt::CaseInsensitive))
            continue;
        QStringList subs{QString::fromLatin1(f.substitute)};
        // The last resort when the first stand-in is missing too.
        subs << (subs.front().contains("Mono") ? "DejaVu Sans Mono" : "DejaVu Sans");
        QFont::insertSubstitutions(designed, subs);
    }
}

} // namespace vorn::shell::ui
