// Loaders of the standard families' metrics.
#include "pdf/font_metrics.h"

#include <algorithm>

namespace vorn::pdf {

namespace {

// Masking keeps the two low bits, so any style, even a negative one, gives an index from 0 to 3
// that fits the four-entry tables. Bit 0 selects bold and bit 1 italic: style 6 gives 2, the
// ",Italic" entry.
int StyleIndex(std::int32_t style) { return static_cast<int>(style & 3); }

// The source must hold at least 256 values and record.widths must have room for them, as neither
// is checked here.
void CopyWidths(FontRecord& record, const std::int16_t* widths) {
    std::copy(widths, widths + 256, record.widths.begin());
}

// The suffix is appended to whatever name is there, so SetFamily has to run first. A second call
// without it would turn "Arial,Bold" into "Arial,Bold,Bold".
void LoadWidths(FontRecord& record, std::int32_t style, const std::int16_t* widths) {
    record.baseFont += StyleSuffix(style);
    CopyWidths(record, widths);
}

// The name is assigned, not appended to, so loading a record again starts from the bare family
// name. The charset is left alone because the Times and Arial loaders read it afterwards.
void SetFamily(FontRecord& record, const char* baseFont, std::int16_t lineHeight,
               std::int32_t descent) {
    record.trueType = false;
    record.baseFont = baseFont;
    record.lineHeight = lineHeight;
    record.descent = descent;
}

} // namespace

const char* StyleSuffix(std::int32_t style) {
    static const char* const kSuffix[4] = {"", ",Bold", ",Italic", ",BoldItalic"};
    return kSuffix[StyleIndex(style)];
}

// The enumerator's value is used directly as the table row, so the order of CharsetGroup and the
// order of the table's rows must change together.
const std::int16_t* TimesWidths(CharsetGroup group, std::int32_t style) {
    return detail::kTimesWidths[static_cast<int>(group)][StyleIndex(style)];
}

const std::int16_t* ArialWidths(CharsetGroup group, std::int32_t style) {
    return detail::kArialWidths[static_cast<int>(group)][StyleIndex(style)];
}

const std::int16_t* SymbolWidths() { return detail::kSymbolWidths; }
const std::int16_t* ZapfDingbatsWidths() { return detail::kZapfDingbatsWidths; }

// The group argument is pasted into the function name and also used as the enumerator, so it must
// be spelled as in CharsetGroup: (Times, Greek) defines LoadTimesWidthsGreek, which reads
// TimesWidths(CharsetGroup::Greek, style).
#define VORN_WIDTH_LOADER(family, group)                                                           \
    void Load##family##Widths##group(FontRecord& record, std::int32_t style) {                     \
        LoadWidths(record, style, family##Widths(CharsetGroup::group, style));                     \
    }
VORN_WIDTH_LOADER(Times, Western)
VORN_WIDTH_LOADER(Times, CentralEurope)
VORN_WIDTH_LOADER(Times, Cyrillic)
VORN_WIDTH_LOADER(Times, Greek)
VORN_WIDTH_LOADER(Times, Turkish)
VORN_WIDTH_LOADER(Times, Baltic)
VORN_WIDTH_LOADER(Arial, Western)
VORN_WIDTH_LOADER(Arial, CentralEurope)
VORN_WIDTH_LOADER(Arial, Cyrillic)
VORN_WIDTH_LOADER(Arial, Greek)
VORN_WIDTH_LOADER(Arial, Turkish)
VORN_WIDTH_LOADER(Arial, Baltic)
#undef VORN_WIDTH_LOADER

void LoadTimesMetrics(FontRecord& record, std::int32_t style) {
    SetFamily(record, "TimesNewRoman", kTimesLineHeight, kTimesDescent);
    // The caller must have set record.charset by now. With no default case, a new group needs its
    // own case here and in LoadArialMetrics, or the name gets no style suffix and the widths keep
    // their old values.
    switch (CharsetGroupOf(record.charset)) {
    case CharsetGroup::Greek:
        LoadTimesWidthsGreek(record, style);
        break;
    case CharsetGroup::Turkish:
        LoadTimesWidthsTurkish(record, style);
        break;
    case CharsetGroup::Baltic:
        LoadTimesWidthsBaltic(record, style);
        break;
    case CharsetGroup::Cyrillic:
        LoadTimesWidthsCyrillic(record, style);
        break;
    case CharsetGroup::CentralEurope:
        LoadTimesWidthsCentralEurope(record, style);
        break;
    case CharsetGroup::Western:
        LoadTimesWidthsWestern(record, style);
        break;
    }
}

void LoadArialMetrics(FontRecord& record, std::int32_t style) {
    SetFamily(record, "Arial", kArialLineHeight, kArialDescent);
    switch (CharsetGroupOf(record.charset)) {
    case CharsetGroup::Greek:
        LoadArialWidthsGreek(record, style);
        break;
    case CharsetGroup::Turkish:
        LoadArialWidthsTurkish(record, style);
        break;
    case CharsetGroup::Baltic:
        LoadArialWidthsBaltic(record, style);
        break;
    case CharsetGroup::Cyrillic:
        LoadArialWidthsCyrillic(record, style);
        break;
    case CharsetGroup::CentralEurope:
        LoadArialWidthsCentralEurope(record, style);
        break;
    case CharsetGroup::Western:
        LoadArialWidthsWestern(record, style);
        break;
    }
}

void LoadCourierMetrics(FontRecord& record, std::int32_t style) {
    SetFamily(record, "CourierNew", kCourierLineHeight, kCourierDescent);
    record.baseFont += StyleSuffix(style);
    // One width serves all codes, styles and charsets, so no table is consulted and only the name
    // depends on the style.
    record.widths.fill(600);
}

// There is no style parameter, so the name stays without a suffix, and the charset plays no part
// in choosing the widths.
void LoadSymbolMetrics(FontRecord& record) {
    SetFamily(record, "Symbol", kSymbolLineHeight, kSymbolDescent);
    CopyWidths(record, SymbolWidths());
}

void LoadZapfDingbatsMetrics(FontRecord& record) {
    SetFamily(record, "ZapfDingbats", kZapfDingbatsLineHeight, kZapfDingbatsDescent);
    CopyWidths(record, ZapfDingbatsWidths());
}

} // namespace vorn::pdf
