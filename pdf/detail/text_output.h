// Text routines shared by the text members, the text boxes and rich text: one placed line,
// the width of a text, the font object, and the runs of a rich line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/detail/document.h"

namespace vorn::pdf {

struct TextTagRecord;

// Writes one text line; `text` is cleaned in place under justification (flag 64).
void PlaceText(Document& doc, float x, float y, float boxWidth, std::string& text, float indent,
               std::int32_t flags, bool newLine);
// The width of the text in user units in the font and size given; 0 for a font index of 0 or
// less.
float MeasureText(const Document& doc, std::string_view text, std::int32_t fontIndex, float size);
// The font object of the newest font record; returns its number (fonts.cpp).
std::int32_t WriteFontObject(Document& doc, const std::string& fontName, std::string_view fontFile,
                             std::int32_t fontFileLength, const std::string& descriptor);
// Rich text: fills run RunNumber of rich line LineNumber (both from 1) from the text in the
// font of the stack entry at Depth; answers the entry's line height and descent (user units).
void AddRichSegment(Document& doc, std::int32_t LineNumber, std::int32_t RunNumber,
                    const std::string& RunText, const std::vector<TextTagRecord>& Stack,
                    std::int32_t Depth, float& LineHeight, float& Descent);

} // namespace vorn::pdf
