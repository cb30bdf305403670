// The splash window frmINTRO: its caption label and the list of start-up lines (intro_lisWIP),
// fixed border, no window buttons, draggable by its caption.
#pragma once

#include "platform/list_table.h"

#include <QDialog>

class QLabel;
class QListView;

namespace vorn::shell::ui {

class ListTableModel;

class SplashWindow final : public QDialog {
    Q_OBJECT
public:
    SplashWindow(platform::ListTable& lines, double fontSize, QWidget* owner);

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLabel* label2_;
    QListView* list_;
    ListTableModel* model_;
};

} // namespace vorn::shell::ui
