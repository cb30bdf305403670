// Built-in metrics of the standard font families and their loaders, which fill a new font
// record. The width tables are generated data (font_metrics_data.cpp).
#pragma once

#include <cstdint>

#include "pdf/codepages.h"
#include "pdf/font_record.h"

namespace vorn::pdf {

// Line height and descent, thousandths of the font size.
inline constexpr std::int16_t kTimesLineHeight = 1107;
inline constexpr std::int32_t kTimesDescent = -216;
inline constexpr std::int16_t kArialLineHeight = 1221;
inline constexpr std::int32_t kArialDescent = -221;
inline constexpr std::int16_t kCourierLineHeight = 1133;
inline constexpr std::int32_t kCourierDescent = -300;
inline constexpr std::int16_t kSymbolLineHeight = 1225;
inline constexpr std::int32_t kSymbolDescent = -220;
inline constexpr std::int16_t kZapfDingbatsLineHeight = 1221;
inline constexpr std::int32_t kZapfDingbatsDescent = -221;

// The BaseFont suffix of a style (Style And 3): "", ",Bold", ",Italic", ",BoldItalic".
const char* StyleSuffix(std::int32_t style);

// The 256 widths of a family, charset group and style (Style And 3).
const std::int16_t* TimesWidths(CharsetGroup group, std::int32_t style);
const std::int16_t* ArialWidths(CharsetGroup group, std::int32_t style);
const std::int16_t* SymbolWidths();
const std::int16_t* ZapfDingbatsWidths();

// Family loaders: fill TrueType flag, BaseFont, line height, descent and widths of a record
// whose charset is already set. The key is left to the caller.
void LoadTimesMetrics(FontRecord& record, std::int32_t style);
void LoadArialMetrics(FontRecord& record, std::int32_t style);
void LoadCourierMetrics(FontRecord& record, std::int32_t style);
void LoadSymbolMetrics(FontRecord& record);
void LoadZapfDingbatsMetrics(FontRecord& record);

// Width loaders, one per charset group: append the style suffix to the BaseFont and copy the
// widths of that style.
void LoadTimesWidthsWestern(FontRecord& record, std::int32_t style);
void LoadTimesWidthsCentralEurope(FontRecord& record, std::int32_t style);
void LoadTimesWidthsCyrillic(FontRecord& record, std::int32_t style);
void LoadTimesWidthsGreek(FontRecord& record, std::int32_t style);
void LoadTimesWidthsTurkish(FontRecord& record, std::int32_t style);
void LoadTimesWidthsBaltic(FontRecord& record, std::int32_t style);
void LoadArialWidthsWestern(FontRecord& record, std::int32_t style);
void LoadArialWidthsCentralEurope(FontRecord& record, std::int32_t style);
void LoadArialWidthsCyrillic(FontRecord& record, std::int32_t style);
void LoadArialWidthsGreek(FontRecord& record, std::int32_t style);
void LoadArialWidthsTurkish(FontRecord& record, std::int32_t style);
void LoadArialWidthsBaltic(FontRecord& record, std::int32_t style);

namespace detail {
extern const std::int16_t kTimesWidths[6][4][256];
extern const std::int16_t kArialWidths[6][4][256];
extern const std::int16_t kSymbolWidths[256];
extern const std::int16_t kZapfDingbatsWidths[256];
} // namespace detail

} // namespace vorn::pdf
