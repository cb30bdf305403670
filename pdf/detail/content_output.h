// Routines that write into the content being recorded, shared by the drawing members: the
// operator line, coordinates, colours, the graphics-state stack and the last drawn rectangle.
#pragma once

#include <string>
#include <string_view>

#include "pdf/detail/document.h"

namespace vorn::pdf {

// Appends an operator line to the content being recorded: the open page, else the form
// object, else the tiling pattern.
void AddToContent(Document& doc, std::string_view text);
// A coordinate in user units written in points.
std::string FormatCoord(const Document& doc, float x);
// A colour text made canonical ("#r g b", "@c m y k", "%g", an upper-case pattern name, or ""
// for none); `secondary` takes the colour of an uncoloured pattern.
void ParseColor(const Document& doc, std::string& color, std::string& secondary);
// The fill and the stroke colour operators of a parsed colour.
void EmitFillColor(Document& doc, const ColorSpec& spec, std::string& secondary);
void EmitStrokeColor(Document& doc, const ColorSpec& spec, std::string& secondary);
// Saves the graphics state with the scale, and restores the newest saved one (none saved:
// nothing happens).
void PushState(Document& doc);
void PopState(Document& doc);
// The rectangle the last drawing call covered (user units).
void SetLastRect(Document& doc, float left, float top, float right, float bottom);

} // namespace vorn::pdf
