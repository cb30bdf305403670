// The look of an Italian installation under any locale: the captions of every kind of box and of
// the input box and folder picker, the stand-ins of the designed fonts, and the pool-alert colour
// as the background of the whole document list.
#include "shell/ui/look.h"
#include "shell/ui/qt_dialogs.h"
#include "shell/ui/qt_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace vorn;
using vorn::shell::ui::cp;
using vorn::shell::ui::qs;

namespace {

// Answers a modal dialog from inside its own event loop. A test calls arm() first and then the
// blocking call. The timer callback holds a pointer to this object, so the object has to live
// until the dialog has closed.
struct NextDialog {
    QStringList captions;
    // Arms the watcher for the next modal dialog; it presses the button captioned `press`.
    void arm(const QString& press) {
        captions.clear();
        // The call under test blocks until its dialog closes, so the click has to be queued
        // beforehand. A zero-delay timer waits for the next running event loop, here the one the
        // dialog starts. ASSERT_NE leaves only this callback, not the test.
        QTimer::singleShot(0, [this, press] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            QAbstractButton* target = nullptr;
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
                // Only visible buttons sitting directly in a button box count, which leaves out
                // the folder picker's navigation buttons.
                if (!b->isVisible() || !qobject_cast<QDialogButtonBox*>(b->parentWidget()))
                    continue;
                captions << b->text();
                if (b->text() == press)
                    target = b;
            }
            // With no matching caption the dialog is rejected, so the blocked call returns and the
            // caption checks report the mismatch instead of the run hanging.
            if (target)
                target->click();
            else
                static_cast<QDialog*>(w)->reject();
        });
    }
};

} // namespace

TEST(Look, EveryBoxKindSpeaksItalianUnderAnEnglishLocale) {
    const QLocale before;
    // With an English default locale, captions that merely follow the locale come out English and
    // fail, even on an Italian machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    shell::ui::QtDialogs dialogs; // the Qt boxes themselves, no script
    NextDialog next;
    struct Case {
        platform::Buttons buttons;
        QStringList captions;
        QString press;
        platform::Answer answer;
    };
    // The byte 0xEC is "ì" in Latin-1 and Windows-1252, so the caption reads "Sì".
    const QString si = qs("S\xEC");
    const std::vector<Case> cases{
        {platform::Buttons::OK, {"OK"}, "OK", platform::Answer::OK},
        {platform::Buttons::OKCancel, {"OK", "Annulla"}, "Annulla", platform::Answer::Cancel},
        {platform::Buttons::AbortRetryIgnore,
         {"Interrompi", "Riprova", "Ignora"},
         "Riprova",
         platform::Answer::Retry},
        {platform::Buttons::YesNoCancel, {si, "No", "Annulla"}, si, platform::Answer::Yes},
        {platform::Buttons::YesNo, {si, "No"}, "No", platform::Answer::No},
        {platform::Buttons::RetryCancel,
         {"Riprova", "Annulla"},
         "Annulla",
         platform::Answer::Cancel},
    };
    for (const Case& c : cases) {
        // The timer fires once, so each box needs its own arming, which also drops the previous
        // captions.
        next.arm(c.press);
        platform::MessageBox box;
        box.text = "testo";
        box.title = "titolo";
        box.buttons = c.buttons;
        EXPECT_EQ(dialogs.msgBox(box), c.answer) << static_cast<int>(c.buttons);
        // Button order depends on the platform's dialog layout, so sorted copies are compared:
        // "Annulla|OK" matches whichever button comes first.
        QStringList got = next.captions, want = c.captions;
        got.sort();
        want.sort();
        EXPECT_EQ(got.join("|").toStdString(), want.join("|").toStdString())
            << static_cast<int>(c.buttons);
    }
    // The input box and the folder picker.
    next.arm("Annulla");
    // A cancelled input box gives no value at all, which stays distinct from an empty text
    // confirmed with OK. The folder picker below reports a cancel as an empty string.
    EXPECT_EQ(dialogs.inputBox("Password (***):", "titolo", ""), std::nullopt);
    EXPECT_TRUE(next.captions.contains("OK") && next.captions.contains("Annulla"))
        << next.captions.join(",").toStdString();
    next.arm("Annulla");
    EXPECT_EQ(dialogs.browseFolder("Cartella", "/tmp"), "");
    EXPECT_TRUE(next.captions.contains("OK") && next.captions.contains("Annulla"))
        << next.captions.join(",").toStdString();
    // arm() cleared the input box's captions, so this loop sees the folder picker's alone.
    for (const QString& c : next.captions)
        EXPECT_FALSE(c.contains("Cancel") || c.contains("Choose") || c.contains("Open"))
            << c.toStdString();
    QLocale::setDefault(before);
}

// The input box is as wide as its whole title in the window font's bold, with room for the title
// bar's buttons, however short its prompt and its text: the test-mode code box among them.
TEST(Look, TheInputBoxIsWideEnoughForItsTitle) {
    shell::ui::QtDialogs dialogs;
    QFont bold = QApplication::font();
    bold.setBold(true);
    for (const char* title : {"Inserisci la password per la modalit\xE0 di test", "titolo"}) {
        int width = 0;
        // The callback may hold references to this round's locals because it runs before inputBox
        // returns. If it finds no dialog, width stays 0 and the comparison below fails.
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            width = w->width();
            static_cast<QDialog*>(w)->reject();
        });
        EXPECT_EQ(dialogs.inputBox("Password (***):", title, ""), std::nullopt);
        // A title 240 pixels wide in bold needs a box of at least 340.
        EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(qs(title)) + 100) << title;
    }
}

TEST(Look, QtsOwnTextsAreItalianToo) {
    // The translation files come with the Qt translations package (install-deps.sh).
    ASSERT_TRUE(shell::ui::installQtItalian());
    EXPECT_TRUE(shell::ui::installQtItalian()); // once is enough
    // translate() hands back its source text when no translation is found, so a missing catalogue
    // would show as "&Copy" here.
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy"), qs("&Copia"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), qs("Cerca in:"));
}

TEST(Look, TheFolderPickerListsInItalianWithWholeColumnHeadings) {
    ASSERT_TRUE(shell::ui::installQtItalian());
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A fresh folder with a single subfolder makes the listing exactly one row with a known name
    // and date.
    ASSERT_TRUE(QDir(dir.path()).mkdir("sotto"));
    const QDateTime made = QFileInfo(dir.filePath("sotto")).lastModified();
    shell::ui::QtDialogs dialogs;
    QStringList headings, row;
    std::vector<std::pair<int, int>> widths; // heading text, section
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        auto* list = w->findChild<QTreeView*>("treeView");
        ASSERT_NE(list, nullptr);
        // Wait for the folder's listing, then read the headings and the one row.
        QAbstractItemModel* m = list->model();
        QElapsedTimer waited;
        waited.start();
        // The listing arrives asynchronously, so events are pumped in slices of up to 20 ms until
        // a row appears. After 30 seconds the loop gives up, and the row checks below fail on
        // empty cells.
        while (m->rowCount(list->rootIndex()) == 0 && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QHeaderView* h = list->header();
        const QFontMetrics fm(h->font());
        for (int c = 0; c < h->count(); ++c) {
            const QString text = m->headerData(c, Qt::Horizontal).toString();
            headings << text;
            // Entry c belongs to headings[c]; the check after the dialog relies on that shared
            // index.
            widths.emplace_back(fm.horizontalAdvance(text), h->sectionSize(c));
        }
        for (int c = 0; c < m->columnCount(list->rootIndex()); ++c)
            row << m->index(0, c, list->rootIndex()).data().toString();
        static_cast<QDialog*>(w)->reject();
    });
    EXPECT_EQ(dialogs.browseFolder("Cartella", cp(dir.path())), "");
    EXPECT_EQ(headings.join("|").toStdString(), "Nome|Dimensione|Tipo|Data di modifica");
    // The section must be strictly wider than its text: a 60-pixel heading in a 60-pixel section
    // fails.
    for (size_t c = 0; c < widths.size(); ++c)
        EXPECT_GT(widths[c].second, widths[c].first) << headings[static_cast<int>(c)].toStdString();
    // This one is an ASSERT because the lines below index the row, which stays empty if the
    // callback returned early. Column 1, the size, is counted but not compared.
    ASSERT_EQ(row.size(), 4);
    EXPECT_EQ(row[0], "sotto");
    EXPECT_EQ(row[2], "Cartella");
    // Day first and 24 hours despite the English default: 7 April 2025, 9:05 reads "07/04/2025
    // 09:05".
    EXPECT_EQ(row[3], made.toString("dd/MM/yyyy HH:mm"));
    QLocale::setDefault(before);
}

// Both files are empty, so the kind can only come from the name: the suffix in capitals, or plain
// "File" without one. The root is a directory too, yet has to be reported as a drive, not as
// "Cartella".
TEST(Look, FileKindsAreItalian) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile pdf(dir.filePath("a.pdf")), bare(dir.filePath("LEGGIMI"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly) && bare.open(QIODevice::WriteOnly));
    EXPECT_EQ(shell::ui::italianFileKind(QFileInfo(dir.path())), "Cartella");
    EXPECT_EQ(shell::ui::italianFileKind(QFileInfo(pdf.fileName())), "File PDF");
    EXPECT_EQ(shell::ui::italianFileKind(QFileInfo(bare.fileName())), "File");
    EXPECT_EQ(shell::ui::italianFileKind(QFileInfo("/")), qs("Unit\xE0"));
}

TEST(Look, DesignedFontsFallBackToMetricCompatibleOnes) {
    shell::ui::installFontFallbacks();
    const QStringList installed = QFontDatabase::families();
    for (const auto& f : shell::ui::fontFallbacks()) {
        const QString designed = QString::fromLatin1(f.designed);
        // QFontInfo tells which family the font matching really picked, whereas QFont would just
        // repeat the name asked for.
        const QString family = QFontInfo(QFont(designed)).family();
        // An installed designed font must be used itself; its substitute is expected only where it
        // is absent.
        if (installed.contains(designed, Qt::CaseInsensitive))
            EXPECT_EQ(family.toLower(), designed.toLower());
        else
            EXPECT_EQ(family, QString::fromLatin1(f.substitute)) << f.designed;
    }
    // The editor's fixed-pitch font stays fixed-pitch, so columns line up.
    EXPECT_TRUE(QFontInfo(QFont("Courier New")).fixedPitch());
}
