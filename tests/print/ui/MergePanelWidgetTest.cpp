// The merge panel on screen: each path box with its label, wide enough for a usual path, and
// the whole path as its tool tip however long it is.
#include "print/ui/merge_panel_widget.h"

#include "print/print_context.h"
#include "shell/main_window_state.h"
#include "shell/shell_fixture.h"
#include "shell/ui/qt_text.h"
#include "support/null_print_host.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace vorn;
using vorn::shell::ui::qs;

TEST(MergePanelWidget, EachPathBoxHasItsLabelAndShowsItsWholePath) {
    test::ShellFixture fx;
    shell::Settings settings;
    test::NullPrintHost host;
    print::PrintContext ctx{*fx.services, settings, host};
    shell::ServerOperations ops;
    shell::MainWindowState w{*fx.services, ops};
    print::MergePanel panel{ctx, w, [](const std::string&, const std::string&, const std::string&) {
                                return std::string();
                            }};
    QWidget parent;
    print::ui::MergePanelWidget widget(panel, w, &parent);

    struct Case {
        const char* label;
        const char* text;
        QLineEdit* box;
    };
    const Case cases[] = {{"lblMergePATH", "Cartella dei PDF da unire:", widget.txtMergePATH},
                          {"lblMergeFILE", "File PDF di destinazione:", widget.txtMergeFILE}};
    for (const Case& c : cases) {
        auto* l = widget.findChild<QLabel*>(c.label);
        ASSERT_NE(l, nullptr) << c.label;
        EXPECT_EQ(l->text(), qs(c.text));
        EXPECT_EQ(l->buddy(), c.box);
        // Room for sixty characters.
        EXPECT_GE(c.box->minimumWidth(), c.box->fontMetrics().averageCharWidth() * 60);
    }

    w.txtMergePATH = "X:\\qmz_ftp\\una cartella dal nome molto lungo\\con dentro un'altra "
                     "cartella\\e poi un'altra ancora\\PDF da unire";
    w.txtMergeFILE = "X:\\qmz_ftp\\Produzione\\Documenti da stampare di oggi, tutti insieme.pdf";
    w.txtMergeFILEToolTip = "X:\\qmz_ftp\\Produzione\\";
    widget.sync();
    EXPECT_EQ(widget.txtMergePATH->text(), qs(w.txtMergePATH));
    EXPECT_EQ(widget.txtMergePATH->toolTip(), qs(w.txtMergePATH));
    EXPECT_EQ(widget.txtMergeFILE->toolTip(), qs(w.txtMergeFILE));
    // Typed by the operator: the state and the tool tip follow.
    widget.txtMergePATH->setFocus();
    widget.txtMergePATH->selectAll();
    widget.txtMergePATH->insert("Y:\\altro");
    EXPECT_EQ(w.txtMergePATH, "Y:\\altro");
    EXPECT_EQ(widget.txtMergePATH->toolTip(), "Y:\\altro");
}
