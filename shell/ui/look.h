// The look of an Italian installation, whatever the machine's locale and fonts: the captions of
// the standard buttons of every box and dialog, and the fonts that stand in for the designed
// ones where those are not installed. One place for both, applied by the program's main and by
// each dialog it builds.
#pragma once

#include <QMessageBox>

#include <vector>

class QDialogButtonBox;
class QFileDialog;
class QFileInfo;
class QInputDialog;

namespace vorn::shell::ui {

// The Italian caption of a standard button ("OK", "Annulla", "Sì", "No", "Interrompi",
// "Riprova", "Ignora", ...); empty for a button this program never shows.
QString italianCaption(QMessageBox::StandardButton b);
// Puts the Italian captions on the standard buttons of a box, a button box or a dialog.
void italianButtons(QMessageBox& box);
void italianButtons(QDialogButtonBox& box);
void italianButtons(QInputDialog& dialog);
// The folder picker: the Italian file dialog below, "OK" and the label "Cartella:".
void italianButtons(QFileDialog& dialog);
// Qt's own file dialog (not the system's) in Italian: the labels, the detail list with the
// size, kind ("Cartella", "File PDF") and date ("dd/mm/yyyy hh:mm") of each entry, its columns
// as wide as what they hold.
void italianFileDialog(QFileDialog& dialog);
// The kind of a file dialog's entry: "Unità", "Cartella", "File", "File " + its extension.
QString italianFileKind(const QFileInfo& info);

// Qt's own texts (context menus, the labels of its dialogs) in Italian too, whatever the
// locale, from the Qt translation files when they are installed; false when they are not (the
// boxes keep their Italian captions all the same). Call once after QApplication.
bool installQtItalian();

struct FontFallback {
    const char* designed;   // the family the forms were drawn with
    const char* substitute; // a metric-compatible family (or the closest) of the font packages
};
// The table of stand-in fonts.
const std::vector<FontFallback>& fontFallbacks();
// Registers the stand-ins with Qt for every designed family that is not installed (an installed
// designed font is used as it is). Call once after QApplication.
void installFontFallbacks();

} // namespace vorn::shell::ui
