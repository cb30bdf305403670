/*
 * Shows the start-up lines in a fixed-size dialog whose caption label doubles as the drag handle.
 * The list reads the caller's ListTable through a ListTableModel, and an insertion reported by the
 * model scrolls the list to its last row. resizeEvent() places both children, and eventFilter()
 * turns a left press on the label into a window move.
 */
#include "shell/ui/splash.h"

#include "shell/startup.h"
#include "shell/ui/list_model.h"
#include "shell/ui/qt_text.h"
#include "shell/window_helpers.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QWindow>

namespace vorn::shell::ui {

SplashWindow::SplashWindow(platform::ListTable& lines, double fontSize, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(qs(kAppTitle));
    // Qt holds back the resize event of a hidden window until it is shown, so resizeEvent() does
    // not run before the children created below exist.
    setFixedSize(10365 / kTwipsPerPixel, 6165 / kTwipsPerPixel);
    QFont f = font();
    f.setPointSizeF(fontSize);
    setFont(f);
    label2_ = new QLabel(qs(kSplashCaption), this);
    // Without this the label would not paint the palette's Window colour set below.
    label2_->setAutoFillBackground(true);
    QPalette pal = label2_->palette();
    pal.setColor(QPalette::Window, bgrColor(0x003478FF, Qt::darkYellow));
    pal.setColor(QPalette::WindowText, Qt::white);
    label2_->setPalette(pal);
    label2_->setMinimumHeight(330 / kTwipsPerPixel);
    label2_->installEventFilter(this);
    list_ = new QListView(this);
    model_ = new ListTableModel(lines, this);
    list_->setModel(model_);
    connect(model_, &QAbstractItemModel::rowsInserted, list_, [this] {
        list_->scrollToBottom();
        list_->setCurrentIndex(model_->index(model_->rowCount() - 1, 0));
    });
    setModal(false);
}

void SplashWindow::resizeEvent(QResizeEvent*) {
    // Label2 across the top; the list below with a 150-twip margin on three sides.
    const int m = 150 / kTwipsPerPixel;
    label2_->setGeometry(0, 0, width(), label2_->minimumHeight());
    list_->setGeometry(m, label2_->height() + m, width() - 2 * m,
                       height() - label2_->height() - 2 * m);
}

bool SplashWindow::eventFilter(QObject* o, QEvent* e) {
    // windowHandle() is null until the native window exists, and the move is started through it.
    if (o == label2_ && e->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace vorn::shell::ui
