/*
 * Computes what a progress control should show, as rectangles, visibility flags and a label text,
 * and leaves the painting to whoever listens on onRedraw. Most setters store their value and run
 * barDRAW, which derives bar, label and timer state from the current track. The track comes from
 * resize, so until that has given it a positive width a redraw only notifies the listener. In mode
 * 1 the block is moved by tick, apart from barDRAW.
 */
#include "shell/progress_bar.h"

#include "platform/vb_format.h"
#include "platform/vb_text.h"

#include <cmath>

namespace vorn::shell {

namespace {

// The VB runtime's rounding of a ratio to a whole number of twips (half to even).
int roundTwips(double v) { return static_cast<int>(std::nearbyint(v)); }

} // namespace

std::string barModeWarningText() {
    return "Valori accettati:\r\n\r\n0:\tprogress bar\r\n1:\tinfinite bar";
}

ProgressBar::ProgressBar(std::string name, platform::Dialogs* dialogs)
    : name_(std::move(name)), dialogs_(dialogs) {}

void ProgressBar::setEnabled(bool v) {
    enabled_ = v;
    barDRAW();
}
void ProgressBar::refresh() { barDRAW(); }
void ProgressBar::setBarForeColor(uint32_t c) {
    barForeColor_ = c;
    barDRAW();
}
void ProgressBar::setBarMin(int32_t v) {
    min_ = v;
    barDRAW();
}
void ProgressBar::setBarMax(int32_t v) {
    max_ = v;
    barDRAW();
}
void ProgressBar::setBarValue(int32_t v) {
    value_ = v;
    barDRAW();
}
// Each setter redraws, so the first two passes combine the new limits with the old value.
void ProgressBar::setBar(int32_t min, int32_t max, int32_t value) {
    setBarMin(min);
    setBarMax(max);
    setBarValue(value);
}
void ProgressBar::setBarShowPercent(bool v) {
    showPercent_ = v;
    barDRAW();
}
void ProgressBar::setBarOffset(std::string v) {
    offset_ = std::move(v);
    barDRAW();
}
void ProgressBar::setWipRun(bool v) {
    wipRun_ = v;
    barDRAW();
}
void ProgressBar::setBarText(std::string text) {
    barText_ = std::move(text);
    barDRAW();
}

void ProgressBar::setBarMode(int16_t mode) {
    mode_ = mode;
    if (mode > 1 || mode < 0) {
        if (dialogs_)
            dialogs_->msgBox(barModeWarningText(), platform::Buttons::OK,
                             platform::Icon::Exclamation, "Proprietà BarMode");
        mode_ = 0;
    }
    barDRAW();
}

// Absent fields keep their current values. Writing the members directly costs one redraw instead
// of one per field and raises no box for an odd mode, which barDRAW then treats like mode 0.
void ProgressBar::load(const Saved& s) {
    if (s.barForeColor)
        barForeColor_ = *s.barForeColor;
    if (s.barBorderStyle)
        borderStyle_ = *s.barBorderStyle;
    if (s.barShowPercent)
        showPercent_ = *s.barShowPercent;
    if (s.barValue)
        value_ = *s.barValue;
    if (s.barOffset)
        offset_ = *s.barOffset;
    if (s.wipInterval)
        wipInterval_ = *s.wipInterval;
    if (s.wipSTEP)
        wipStep_ = *s.wipSTEP;
    if (s.barMode)
        mode_ = *s.barMode;
    if (s.textFont)
        textFont_ = *s.textFont;
    if (s.textFontSize)
        textFontSize_ = *s.textFontSize;
    barDRAW();
}

int ProgressBar::barWidthFor(int w) const {
    if (value_ >= max_ || max_ == min_)
        return w;
    // With a track of 3000, max 10 and value 4 the bar is 1200 wide. Casting the width first keeps
    // the product out of int arithmetic, where large values would overflow.
    if (max_ >= min_ && max_ > 0 && value_ != 0)
        return roundTwips(static_cast<double>(w) * value_ / max_);
    return 0;
}

void ProgressBar::barDRAW() {
    const int w = track_.width;
    if (w > 0) {
        timerEnabled_ = wipRun_;
        const int b = barWidthFor(w);
        // The percentage comes from the rounded bar width, not from the value: 1200 of 3000 gives
        // "40%". A bar text takes its place.
        if (showPercent_) {
            labelVisible_ = true;
            // An empty bar reads "0%", not 100.
            labelText_ =
                !barText_.empty()
                    ? barText_
                    : vb::Format(static_cast<int64_t>(roundTwips(b * 100.0 / w)), "##0") + "%";
        } else {
            labelVisible_ = false;
        }
        // Has to follow the label branch, because mode 1 overrides its result: a running block has
        // no percentage to show, so only a bar text appears.
        if (mode_ == 1) {
            barVisible_ = false;
            blockVisible_ = true;
            labelVisible_ = showPercent_ && !barText_.empty();
        } else {
            blockVisible_ = false;
            barVisible_ = b != 0;
            bar_ = {track_.left, track_.top, b, track_.height};
        }
    }
    // The listener hears of the change before the message loop runs, so a repaint it requests can
    // be handled in that same turn.
    if (onRedraw)
        onRedraw();
    if (w > 0 && dialogs_)
        dialogs_->processEvents();
}

void ProgressBar::resize(int widthTwips, int heightTwips) {
    width_ = widthTwips;
    height_ = heightTwips;
    int o = 0;
    if (vb::IsNumeric(offset_))
        o = static_cast<int>(vb::Val(offset_));
    // Read before the track is replaced, because the bar is scaled by new over old width: 1200 on
    // a track cut from 3000 to 1500 becomes 600. With no earlier width it gets 1 until the next
    // redraw.
    const int oldTrack = track_.width;
    track_ = {o, o, widthTwips - 2 * o, heightTwips - 2 * o};
    const int newBar =
        oldTrack <= 0 ? 1 : roundTwips(static_cast<double>(bar_.width) * track_.width / oldTrack);
    bar_ = {track_.left, track_.top, newBar, track_.height};
    block_.width = track_.width / 3;
    block_.height = track_.height;
    block_.top = track_.top;
    block_.left = -block_.width;
    if (!barText_.empty())
        labelText_ = barText_;
    if (onRedraw)
        onRedraw();
}

// With a track of 3000, a block of 1000 and wipStep_ 50, a tick moves the block by 2000 / 50 = 40.
// On reaching 3000 it jumps to -1000 and still steps, landing at -960. A step count of zero or
// less leaves the step at 0.
void ProgressBar::tick() {
    const int step =
        wipStep_ > 0 ? roundTwips(static_cast<double>(track_.width - block_.width) / wipStep_) : 0;
    if (block_.left >= track_.width)
        block_.left = -block_.width;
    block_.left += step;
    if (onRedraw)
        onRedraw();
    if (dialogs_)
        dialogs_->processEvents();
}

} // namespace vorn::shell
