// The VB conversions applied to metadata fields (CDbl, CLng, CDate, Val, Format) over arbitrary
// texts: each answers or raises its VbError, and the tests agree with the conversions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/vb_format.h"
#include "platform/vb_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn;
    if (size < 1)
        return 0;
    static const char* const kPatterns[] = {"#,##0",          "#,##0.00",
                                            "0000",           "000000",
                                            "0000.0",         "##0",
                                            "0.00",           "dd/mm/yyyy",
                                            "yyyymmddhhnnss", "dd-mm-yyyy hh:mm:ss",
                                            "yyyy-mm-dd",     "hhmm",
                                            "MM-yyyy",        "Short Date",
                                            "General Number", "Percent",
                                            "\"x\"0\\y",      ""};
    constexpr std::size_t kCount = sizeof kPatterns / sizeof kPatterns[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // With the top bit set the pattern is the text's second half, else one of the table.
    std::string value = text, pattern = kPatterns[data[0] % kCount];
    if (data[0] & 0x80) {
        value = text.substr(0, text.size() / 2);
        pattern = text.substr(text.size() / 2);
    }

    try {
        vb::Val(value); // an exponent beyond the range raises Overflow, as VB does
    } catch (const vb::VbError& e) {
        if (e.number() != 6)
            std::abort();
    }
    const bool numeric = vb::IsNumeric(value);
    const auto number = vb::tryCDbl(value);
    if (numeric != number.has_value())
        std::abort();
    try {
        const double d = vb::CDbl(value);
        if (!number || d != *number)
            std::abort();
        vb::Format(d, pattern);
        vb::CStr(d);
        vb::Str(d);
    } catch (const vb::VbError&) {
        if (number)
            std::abort();
    }
    try {
        vb::CLng(value);
    } catch (const vb::VbError&) {
    }
    const auto date = vb::tryCDate(value);
    if (vb::IsDate(value) != date.has_value())
        std::abort();
    try {
        const platform::DateTime d = vb::CDate(value);
        vb::Format(d, pattern);
        vb::CStr(d);
    } catch (const vb::VbError&) {
        if (date)
            std::abort();
    }
    vb::Format(std::string_view(value), pattern);
    return 0;
}
