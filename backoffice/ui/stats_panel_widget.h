// The Qt face of the statistics panel picSTAT: a floating frame over the main window with its
// title " calcola le statistiche di invio", the company combo cmbNOME, the month view mtvDEL
// with the chosen month dtpDEL beside it, the buttons "&Calcola" and "C&hiudi" and the three
// progress bars myPBA2, myPBA1, myPBA0 stacked up from its bottom edge. It is dragged with the
// left button on its title or on the panel itself. Everything it does goes through
// MailingStatistics.
#pragma once

#include <QFrame>
#include <QPoint>

#include <functional>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QPushButton;

namespace vorn::shell {
class MainWindowState;
}
namespace vorn::shell::ui {
class ProgressBarWidget;
}

namespace vorn::backoffice {
class MailingStatistics;
}

namespace vorn::backoffice::ui {

class StatsPanelWidget final : public QFrame {
    Q_OBJECT
public:
    // `runGuarded` runs the statistics holding the busy guard, as the menu operations do.
    StatsPanelWidget(MailingStatistics& stat, shell::MainWindowState& window, QWidget* parent,
                     std::function<void(const std::function<void()>&)> runGuarded = {});
    // Shows the state: the combo, the month, the panel's visibility (placed under the toolbar
    // when it appears).
    void sync();

    QComboBox* cmbNOME = nullptr;
    QCalendarWidget* mtvDEL = nullptr;
    QLabel* dtpDEL = nullptr;
    QPushButton* cmdStatDO = nullptr;
    QPushButton* cmdStatCANCEL = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void place();

    MailingStatistics& stat_;
    shell::MainWindowState& w_;
    std::function<void(const std::function<void()>&)> runGuarded_;
    QLabel* lblTIT_ = nullptr;
    shell::ui::ProgressBarWidget* bars_[3] = {};
    QPoint dragFrom_;
    bool dragging_ = false;
    bool wasVisible_ = false;
    bool syncing_ = false;
};

} // namespace vorn::backoffice::ui
