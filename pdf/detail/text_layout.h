// Helpers shared by the text settings, text boxes, rich text and tables: the room inside the
// page margins, and the failure path of these members (the error is recorded in the error
// triple and raised to the caller, so nothing is drawn past it).
#pragma once

#include <cstdint>
#include <string>

#include "pdf/detail/document.h"
#include "pdf/errors.h"

namespace vorn::pdf::layout {

// Page width and height inside the margins, user units.
inline float InnerPageWidth(const Document& pdf) { return pdf.geometry().InnerWidth(); }

inline float InnerPageHeight(const Document& pdf) { return pdf.geometry().InnerHeight(); }

[[noreturn]] inline void Fail(Document& pdf, const std::string& member, std::int32_t number) {
    const RuntimeError e(number);
    pdf.errors().Record(member, "", e);
    throw e;
}

// The character codes the layout gives a meaning to (single-byte text).
inline constexpr char kContinuation = '\x01'; // text boxes: a paragraph carried on
inline constexpr char kTagOpen = '\x01';      // rich text: opening pair (1, i)
inline constexpr char kTagClose = '\x02';     // rich text: closing pair (2, i)
inline constexpr char kEllipsis = '\x85';     // the horizontal ellipsis of the Western code page
inline constexpr char kRichContinuation = '\xFF';

} // namespace vorn::pdf::layout
