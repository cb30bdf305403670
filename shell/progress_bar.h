// myPROGRESSBAR, the system's own progress control, without a window: its properties, the
// geometry of its elements in twips (the track picBAK, the bar picBAR of mode 0, the running
// block picTIM of mode 1, the label lblBAR) and its redraw, resize and timer-tick rules. The Qt
// widget paints what this object says; every write of a drawing property ends in a redraw that
// lets the message loop run, which long loops rely on to keep the window live.
#pragma once

#include "platform/dialogs.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vorn::shell {

struct TwipRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipRect&) const = default;
};

class ProgressBar {
public:
    // System colours in the VB runtime's form (the high bit marks a system colour index).
    static constexpr uint32_t kInactiveCaption = 0x80000003;
    static constexpr uint32_t kWindowText = 0x80000008;
    static constexpr uint32_t kButtonFace = 0x8000000F;
    static constexpr uint32_t kAccent = 0x3478FF; // &H3478FF, BGR

    // `dialogs` shows the BarMode box and lets the message loop run after a redraw; it may be
    // null (no box, no yield).
    explicit ProgressBar(std::string name = "", platform::Dialogs* dialogs = nullptr);

    const std::string& name() const { return name_; }
    void setDialogs(platform::Dialogs* d) { dialogs_ = d; }

    // --- properties (a write marked redraw in the control's table redraws) ---
    bool enabled() const { return enabled_; }
    void setEnabled(bool v);
    void refresh(); // repaint, then redraw
    uint32_t barForeColor() const { return barForeColor_; }
    void setBarForeColor(uint32_t c);
    uint32_t textForeColor() const { return textForeColor_; }
    const std::string& textFont() const { return textFont_; }
    double textFontSize() const { return textFontSize_; }
    int barBorderStyle() const { return borderStyle_; }
    void setBarMin(int32_t v);
    int32_t barMax() const { return max_; }
    void setBarMax(int32_t v);
    int32_t barValue() const { return value_; }
    void setBarValue(int32_t v);
    // The range and the value in that order, as the hosts of the long operations report them.
    void setBar(int32_t min, int32_t max, int32_t value);
    bool barShowPercent() const { return showPercent_; }
    void setBarShowPercent(bool v);
    // A number or a numeric text (twips); applied at the next resize.
    const std::string& barOffset() const { return offset_; }
    void setBarOffset(std::string v);
    bool wipRun() const { return wipRun_; }
    void setWipRun(bool v);
    int wipInterval() const { return wipInterval_; }
    int16_t wipSTEP() const { return wipStep_; }
    void setWipSTEP(int16_t steps) { wipStep_ = steps; }
    void setBarText(std::string text);
    int16_t barMode() const { return mode_; }
    // Values other than 0 and 1 show the "Proprietà BarMode" box and leave mode 0.
    void setBarMode(int16_t mode);
    uint32_t backColor() const { return backColor_; }
    void setBackColor(uint32_t c) { backColor_ = c; }

    // The values saved with the window, applied straight (BarMode unchecked), then a redraw.
    struct Saved {
        std::optional<uint32_t> barForeColor;
        std::optional<int> barBorderStyle;
        std::optional<bool> barShowPercent;
        std::optional<int32_t> barValue;
        std::optional<std::string> barOffset;
        std::optional<int> wipInterval;
        std::optional<int16_t> wipSTEP;
        std::optional<int16_t> barMode;
        std::optional<std::string> textFont;
        std::optional<double> textFontSize;
    };
    void load(const Saved& saved);

    // --- geometry ---
    // The control got a new size (inner width and height in twips).
    void resize(int widthTwips, int heightTwips);
    int width() const { return width_; }
    int height() const { return height_; }
    const TwipRect& track() const { return track_; }
    // The bar (mode 0), at the track's left edge; its width is B of the last redraw.
    const TwipRect& bar() const { return bar_; }
    bool barVisible() const { return barVisible_; }
    // The running block (mode 1); its left edge counts from the track's left edge.
    const TwipRect& block() const { return block_; }
    bool blockVisible() const { return blockVisible_; }
    bool labelVisible() const { return labelVisible_; }
    const std::string& labelText() const { return labelText_; }
    // The block's timer runs exactly while WipRun is on (after a redraw that found a width).
    bool timerEnabled() const { return timerEnabled_; }

    // One tick of the block's timer.
    void tick();

    // After each redraw (the widget repaints); the message loop then runs through dialogs.
    std::function<void()> onRedraw;

private:
    void barDRAW();
    int barWidthFor(int trackWidth) const;

    std::string name_;
    platform::Dialogs* dialogs_;
    bool enabled_ = false;
    uint32_t barForeColor_ = kInactiveCaption;
    uint32_t textForeColor_ = kWindowText;
    std::string textFont_ = "Segoe UI";
    double textFontSize_ = 9.75;
    int borderStyle_ = 1;
    int32_t min_ = 0, max_ = 10, value_ = 4;
    bool showPercent_ = true;
    std::string offset_ = "0";
    bool wipRun_ = false;
    int wipInterval_ = 50;
    int16_t wipStep_ = 50;
    std::string barText_;
    int16_t mode_ = 0;
    uint32_t backColor_ = kButtonFace;

    int width_ = 0, height_ = 0;
    TwipRect track_, bar_, block_;
    bool barVisible_ = false, blockVisible_ = false, labelVisible_ = false;
    bool timerEnabled_ = false;
    std::string labelText_;
};

// The text of the BarMode warning box.
std::string barModeWarningText();

} // namespace vorn::shell
