/*
 * Computes list column widths, header looks and control positions on plain window state, and trims
 * the folder a dialog returns. The functions share no state; text measuring and dialogs are passed
 * in by the caller.
 */
#include "shell/window_helpers.h"

#include <algorithm>

namespace vorn::shell {

void lvwAUTOSIZE(platform::ListTable& list, const TextMeasure& measure, bool visibleWhileSizing) {
    list.setVisible(visibleWhileSizing);
    const size_t columns = list.columns().size();
    for (size_t c = 0; c < columns; ++c) {
        if (list.columns()[c].width <= 1)
            continue;
        // Starting from the header gives a list without rows a width too. A header of 600 with
        // cells of 450 and 900 gives 900 + 180 = 1080.
        int widest = measure(list.columns()[c].header);
        for (const platform::ListRow& r : list.rows())
            widest = std::max(widest, measure(r.cell(c)));
        list.setColumnWidth(c, widest + kAutosizeMargin);
    }
    list.setVisible(true);
}

void lvwHEADERSTYLE(HeaderStyle& header, bool listFontBold, bool bold, bool headerButtons) {
    if (bold != listFontBold)
        header.bold = bold;
    // This flips the current look, so a second call with false brings the buttons back.
    if (!headerButtons)
        header.buttons = !header.buttons;
}

std::optional<TwipRect> sbarCTLINPANEL(const TwipRect& panel, const TwipRect& control, int code,
                                       int m) {
    if (panel.width <= 0 || panel.height <= 0)
        return std::nullopt;
    TwipRect r = control;
    // Halves are cut to whole twips: panel top 30, height 300 and control height 195 give 30 + 150
    // - 97 = 83.
    const int centredTop = panel.top + panel.height / 2 - control.height / 2;
    switch (code) {
    case 0:
        r.left = panel.left;
        r.top = centredTop;
        break;
    case 1:
        r.left = panel.left + panel.width - control.width - 16;
        r.top = centredTop;
        break;
    case 2:
        r.left = panel.left + panel.width / 2 - control.width / 2;
        r.top = centredTop;
        break;
    case 3:
        // The margin counts twice in each size: width 1000 with m 30 leaves 940.
        r = {panel.left + m, panel.top + m, panel.width - 2 * m, panel.height - 2 * m};
        break;
    case 4:
        r = {panel.left + m, panel.top + m, panel.width - 2 * m, control.height};
        break;
    default:
        break;
    }
    return r;
}

std::string browseFOLDER(platform::Dialogs& dialogs, std::string_view startFolder,
                         std::string_view title, bool, bool) {
    std::string chosen = dialogs.browseFolder(title, startFolder);
    if (chosen.size() > 512)
        chosen.resize(512);
    const size_t nul = chosen.find('\0');
    // A std::string can carry bytes past a NUL, so the path is ended at the first one.
    if (nul != std::string::npos)
        chosen.resize(nul);
    return chosen;
}

} // namespace vorn::shell
