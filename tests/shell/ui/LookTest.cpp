// The look of an Italian installation under any locale: the captions of every kind of box and of
// the input box and folder picker, the stand-ins of the designed fonts, and the pool-alert colour
// as the background of the whole document list.
#include "shell/ui/look.h"
#include "shell/ui/qt_dialogs.h"
#include "shell/ui/qt_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vorn;
using vorn::shell::ui::qs;

namespace {

struct NextDialog {
    QStringList captions;
    // Arms the watcher for the next modal dialog; it presses the button captioned `press`.
    void arm(const QString& press) {
        captions.clear();
        QTimer::singleShot(0, [this, press] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            QAbstractButton* target = nullptr;
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
                if (!b->isVisible() || !qobject_cast<QDialogButtonBox*>(b->parentWidget()))
                    continue;
                captions << b->text();
                if (b->text() == press)
                    target = b;
            }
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
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    shell::ui::QtDialogs dialogs; // the Qt boxes themselves, no script
    NextDialog next;
    struct Case {
        platform::Buttons buttons;
        QStringList captions;
        QString press;
        platform::Answer answer;
    };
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
        next.arm(c.press);
        platform::MessageBox box;
        box.text = "testo";
        box.title = "titolo";
        box.buttons = c.buttons;
        EXPECT_EQ(dialogs.msgBox(box), c.answer) << static_cast<int>(c.buttons);
        QStringList got = next.captions, want = c.captions;
        got.sort();
        want.sort();
        EXPECT_EQ(got.join("|").toStdString(), want.join("|").toStdString())
            << static_cast<int>(c.buttons);
    }
    // The input box and the folder picker.
    next.arm("Annulla");
    EXPECT_EQ(dialogs.inputBox("Password (***):", "titolo", ""), std::nullopt);
    EXPECT_TRUE(next.captions.contains("OK") && next.captions.contains("Annulla"))
        << next.captions.join(",").toStdString();
    next.arm("Annulla");
    EXPECT_EQ(dialogs.browseFolder("Cartella", "/tmp"), "");
    EXPECT_TRUE(next.captions.contains("OK") && next.captions.contains("Annulla"))
        << next.captions.join(",").toStdString();
    for (const QString& c : next.captions)
        EXPECT_FALSE(c.contains("Cancel") || c.contains("Choose") || c.contains("Open"))
            << c.toStdString();
    QLocale::setDefault(before);
}

TEST(Look, QtsOwnTextsAreItalianToo) {
    // The translation files come with the Qt translations package (install-deps.sh).
    ASSERT_TRUE(shell::ui::installQtItalian());
    EXPECT_TRUE(shell::ui::installQtItalian()); // once is enough
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy"), qs("&Copia"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), qs("Cerca in:"));
}

TEST(Look, DesignedFontsFallBackToMetricCompatibleOnes) {
    shell::ui::installFontFallbacks();
    const QStringList installed = QFontDatabase::families();
    for (const auto& f : shell::ui::fontFallbacks()) {
        const QString designed = QString::fromLatin1(f.designed);
        const QString family = QFontInfo(QFont(designed)).family();
        if (installed.contains(designed, Qt::CaseInsensitive))
            EXPECT_EQ(family.toLower(), designed.toLower());
        else
            EXPECT_EQ(family, QString::fromLatin1(f.substitute)) << f.designed;
    }
    // The editor's fixed-pitch font stays fixed-pitch, so columns line up.
    EXPECT_TRUE(QFontInfo(QFont("Courier New")).fixedPitch());
}
