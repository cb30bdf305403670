// Helpers that give the windows abilities the standard controls lack: sizing list columns to
// their contents and styling their headers (lviewPROP), placing a control in a status-bar panel
// (sbarPANELS), the folder picker (browseFolderPATH) and the drop-down height of a combo box
// (redimCOMBOBOX). They work on the window state in twips; the Qt window measures texts and
// applies the results. Dragging a window by a control is Qt's startSystemMove in the window.
#pragma once

#include "platform/dialogs.h"
#include "platform/list_table.h"
#include "shell/progress_bar.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::shell {

// Twips per pixel of the screen (VB's Screen.TwipsPerPixelX at 96 DPI).
inline constexpr int kTwipsPerPixel = 15;

// The width of a text in twips in the list's font.
using TextMeasure = std::function<int(std::string_view text)>;

// Room the list view leaves around a sized column's text, in twips.
inline constexpr int kAutosizeMargin = 180;

// lvwAUTOSIZE: the list's visibility becomes `visibleWhileSizing` (callers pass false); every
// column wider than 1 twip gets the width of the wider of its header and its cells (plus the
// margin); columns of 1 twip or less keep their width, so hidden columns stay hidden; the list
// is visible afterwards. No column number argument: every column is sized.
void lvwAUTOSIZE(platform::ListTable& list, const TextMeasure& measure,
                 bool visibleWhileSizing = false);

// Header look of a list view.
struct HeaderStyle {
    bool bold = false;   // header font weight 700 (else 400)
    bool buttons = true; // header items look like buttons (HDS_BUTTONS)
};

// lvwHEADERSTYLE: the header font becomes bold or normal when `bold` differs from the list's
// font (`listFontBold`); unless `headerButtons` is true, the button look is toggled. Start-up
// passes false for both, which gives the lists flat headers and leaves their fonts.
void lvwHEADERSTYLE(HeaderStyle& header, bool listFontBold, bool bold, bool headerButtons);

// sbarCTLINPANEL: where a control goes in a status-bar panel (the panel's rectangle in twips).
// Codes: 0 left edge at the panel's left; 1 right edge 16 twips inside the panel's right edge;
// 2 centred; 3 the panel less the margin on every side; 4 the same with the height unchanged.
// The vertical position is centred where no height is given. Any other code re-parents the
// control without moving it (the control's rectangle comes back unchanged). nullopt when the
// panel has no width or height (nothing is done).
std::optional<TwipRect> sbarCTLINPANEL(const TwipRect& panel, const TwipRect& control, int code,
                                       int marginTwips);

// browseFOLDER: the folder picker through the dialogs; the chosen folder or "" when cancelled.
// The include-files and new-style flags choose dialog variants this system does
// not have; the picker always offers folders.
std::string browseFOLDER(platform::Dialogs& dialogs, std::string_view startFolder,
                         std::string_view title, bool includeFiles = false, bool newStyle = false);

} // namespace vorn::shell
