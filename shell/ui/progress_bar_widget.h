// myPROGRESSBAR on screen: paints the track, the bar or the running block and the label as the
// ProgressBar object places them, and runs the block's timer.
#pragma once

#include "shell/progress_bar.h"

#include <QTimer>
#include <QWidget>

namespace vorn::shell::ui {

class ProgressBarWidget final : public QWidget {
    Q_OBJECT
public:
    ProgressBarWidget(ProgressBar& bar, QWidget* parent = nullptr);
    ~ProgressBarWidget() override;
    ProgressBar& bar() { return bar_; }
    // Follows the object after a change of its properties (timer, repaint).
    void follow();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    ProgressBar& bar_;
    QTimer timer_;
};

} // namespace vorn::shell::ui
