/*
 * Paints one ProgressBar object and supplies it with ticks and its size. A redraw call from the
 * bar lands in follow(), which brings the timer in line and asks for a repaint; a timeout calls
 * the bar's tick(), and a resize passes on the new size in twips. paintEvent() reads positions,
 * colours and label from the bar.
 */
#include "shell/ui/progress_bar_widget.h"

#include "shell/ui/list_model.h"
#include "shell/ui/qt_text.h"
#include "shell/window_helpers.h"

#include <QPainter>
#include <QPalette>

namespace vorn::shell::ui {

namespace {

QRect px(const TwipRect& r, int dx = 0) {
    return QRect((r.left + dx) / kTwipsPerPixel, r.top / kTwipsPerPixel,
                 std::max(0, r.width / kTwipsPerPixel), std::max(0, r.height / kTwipsPerPixel));
}

} // namespace

ProgressBarWidget::ProgressBarWidget(ProgressBar& bar, QWidget* parent)
    : QWidget(parent), bar_(bar), timer_(this) {
    bar_.onRedraw = [this] { follow(); };
    connect(&timer_, &QTimer::timeout, this, [this] { bar_.tick(); });
    setMinimumHeight(4);
}

// The callback captures this widget, so it is cleared before the widget goes; the bar must outlive
// the widget.
ProgressBarWidget::~ProgressBarWidget() { bar_.onRedraw = nullptr; }

void ProgressBarWidget::follow() {
    // Starting an active QTimer restarts its countdown, so without the isActive() test frequent
    // redraws could keep putting off the tick.
    if (bar_.timerEnabled() && !timer_.isActive())
        timer_.start(std::max(10, bar_.wipInterval()));
    else if (!bar_.timerEnabled() && timer_.isActive())
        timer_.stop();
    update();
}

void ProgressBarWidget::resizeEvent(QResizeEvent*) {
    // The bar keeps its share of the track; a value set while the track had no width is drawn
    // at the next write of a drawing property.
    bar_.resize(width() * kTwipsPerPixel, height() * kTwipsPerPixel);
}

void ProgressBarWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), bgrColor(bar_.backColor(), palette().color(QPalette::Button)));
    const QRect track = px(bar_.track());
    const QColor fore = bgrColor(bar_.barForeColor(), palette().color(QPalette::Highlight));
    p.setClipRect(track);
    if (bar_.barVisible())
        p.fillRect(px(bar_.bar()), fore);
    // The block's left edge counts from the track's, hence the shift; the clip cuts off what runs
    // past the track.
    if (bar_.blockVisible())
        p.fillRect(px(bar_.block(), bar_.track().left), fore);
    p.setClipping(false);
    if (bar_.barBorderStyle() == 1) {
        p.setPen(palette().color(QPalette::Dark));
        // A one-pixel pen draws one pixel beyond the given size: a track 100 pixels wide is passed
        // as 99 to cover columns 0 to 99.
        p.drawRect(track.adjusted(0, 0, -1, -1));
    }
    if (bar_.labelVisible()) {
        p.setPen(bgrColor(bar_.textForeColor(), palette().color(QPalette::WindowText)));
        p.drawText(track, Qt::AlignCenter, qs(bar_.labelText()));
    }
}

} // namespace vorn::shell::ui
