// The VB runtime's Format function for the patterns the system uses, with the conventions of
// its Italian installation fixed in code whatever the machine's locale:
//   numbers  "0000", "000000", "0000.0", "00000.0", "#,##0", "#,##0.00", "##0" ...: "." in
//            the pattern is the decimal comma, "," the thousands dot; values are rounded
//            half away from zero on their 15-digit decimal form, as the VB runtime's Format
//            does (so 0.125 with "0.00" is "0,13" and 2.5 with "0" is "3").
//   dates    "yyyy-mm-dd hh:mm:ss", "dd-mm-yyyy", "dd/mm/yyyy", "yyyymmddhhmmss", "hhmm",
//            "yyMMddhhmmss", "MM-yyyy" ...: date tokens ignore letter case; "m"/"mm" is the
//            minute when it follows an hour token or precedes a seconds token; "/" and ":"
//            print as themselves; month and day names are Italian.
// Literals: "\x" and "..." quote, anything that is not a placeholder prints as it stands.
// Named formats: "General Number", "Fixed", "Standard", "Percent", "General Date",
// "Short Date", "Long Date", "Short Time", "Long Time", "Medium Time".
#pragma once

#include "platform/datetime.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace vorn::platform::vb {

std::string Format(double value, std::string_view pattern = "");
std::string Format(int64_t value, std::string_view pattern = "");
// Any other whole number (int, a count, a size) formats as a 64-bit one.
template <typename T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool> &&
         !std::is_same_v<T, int64_t>) std::string Format(T value, std::string_view pattern = "") {
    return Format(static_cast<int64_t>(value), pattern);
}
std::string Format(const platform::DateTime& value, std::string_view pattern = "");
// A text is formatted as the number it holds (IsNumeric), else as the date it holds
// (IsDate), else it comes back unchanged.
std::string Format(std::string_view value, std::string_view pattern);
inline std::string Format(const char* value, std::string_view pattern) {
    return Format(std::string_view(value), pattern);
}

// Italian month and weekday names as the installation writes them ("gennaio", "domenica"),
// month 1..12, weekday with Sunday = 1.
std::string monthNameIt(int month, bool abbreviated);
std::string weekdayNameIt(int weekday, bool abbreviated);

} // namespace vorn::platform::vb

// The VB runtime helpers are called everywhere by their short name.
namespace vorn {
namespace vb = platform::vb;
}
