// The text and conversion helpers the routines of the system lean on, with the VB runtime's
// semantics, which the stored files and the settings were written for: positions count from 1, text
// is Windows-1252 bytes, letter case covers the accented letters of the code page, and conversions
// between numbers and texts follow the Italian installation (decimal comma, thousands dot) whatever
// the machine's locale. Val and Str are the two locale-free ones, as in the VB runtime.
#pragma once

#include "platform/datetime.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vorn::platform::vb {

// A VB run-time error (5 invalid argument, 6 overflow, 13 type mismatch).
class VbError : public std::runtime_error {
public:
    VbError(int number, const std::string& what) : std::runtime_error(what), number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};

enum class Compare { Binary, Text };

// --- letter case (Windows-1252) ---
char UCaseChar(char c);
char LCaseChar(char c);
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);
bool startsWithNoCase(std::string_view s, std::string_view prefix);
bool endsWithNoCase(std::string_view s, std::string_view suffix);
// Text order: letters by their base letter (accents and case only break ties), everything
// else by its byte. Answers -1, 0 or 1; 0 only when the texts are equal but for letter case.
int compareText(std::string_view a, std::string_view b);
int StrComp(std::string_view a, std::string_view b, Compare compare = Compare::Binary);

// --- parts of a text (1-based, the VB runtime's rule) ---
// Left/Right/Mid raise VbError 5 for a negative length or a start below 1; a start beyond
// the end gives "".
std::string Left(std::string_view s, int64_t length);
std::string Right(std::string_view s, int64_t length);
std::string Mid(std::string_view s, int64_t start);
std::string Mid(std::string_view s, int64_t start, int64_t length);
std::string LTrim(std::string_view s); // spaces only, the VB runtime's rule
std::string RTrim(std::string_view s);
std::string Trim(std::string_view s);
inline int64_t Len(std::string_view s) { return static_cast<int64_t>(s.size()); }
std::string Space(int64_t n);
std::string String(int64_t n, char c);
std::string StrReverse(std::string_view s);
int Asc(std::string_view s); // byte value of the first character; VbError 5 for ""
std::string Chr(int code);   // one byte; VbError 5 outside 0..255

// --- searching and replacing ---
// Position (from 1) of `find` in `s` at or after `start`; 0 when absent. An empty `find`
// answers `start` up to one place past the end of a non-empty `s`, else 0.
int64_t InStr(std::string_view s, std::string_view find, Compare compare = Compare::Binary);
int64_t InStr(int64_t start, std::string_view s, std::string_view find,
              Compare compare = Compare::Binary);
// Last position of `find` ending at or before `start` (-1 = the end of `s`).
int64_t InStrRev(std::string_view s, std::string_view find, int64_t start = -1,
                 Compare compare = Compare::Binary);
// The VB runtime's rule: the answer begins at `start` (the text before it is dropped) and at most
// `count` replacements are made (-1 = all).
std::string Replace(std::string_view s, std::string_view find, std::string_view with,
                    int64_t start = 1, int64_t count = -1, Compare compare = Compare::Binary);
// Split("") is an empty list; `limit` -1 = no limit, else the last element holds the rest.
std::vector<std::string> Split(std::string_view s, std::string_view delimiter = " ",
                               int64_t limit = -1, Compare compare = Compare::Binary);
std::string Join(const std::vector<std::string>& parts, std::string_view delimiter = " ");

// --- numbers ---
// Val: the number at the start of the text with "." as decimal point; blanks, tabs and line
// feeds anywhere are ignored; "&H" and "&O" prefixes; 0 when nothing numeric leads.
double Val(std::string_view s);
// IsNumeric and CDbl with the Italian conventions: "1.234,5" is 1234.5, "1,5" is 1.5; the
// dot is a thousands separator wherever it stands between digits ("1.5" is 15).
bool IsNumeric(std::string_view s);
std::optional<double> tryCDbl(std::string_view s);
double CDbl(std::string_view s); // VbError 13 when not numeric
// Banker's rounding to whole numbers, VbError 6 when out of range.
int32_t CLng(double v);
int32_t CLng(std::string_view s);
int16_t CInt(double v);
// Round to `digits` decimals with banker's rounding (2.5 -> 2, 3.5 -> 4).
double Round(double v, int digits = 0);
double Int(double v); // floor
double Fix(double v); // towards zero
std::string Hex(int64_t v);
// CStr of a number with the Italian decimal comma, 15 significant digits, "E+nn" beyond.
std::string CStr(double v);
std::string CStr(int64_t v);
template <typename T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool> &&
         !std::is_same_v<T, int64_t>) std::string CStr(T v) {
    return CStr(static_cast<int64_t>(v));
}
std::string CStr(bool v); // "True" / "False"
// Str: a leading blank for non-negative numbers, "." as decimal point.
std::string Str(double v);
// "True"/"False" in any letter case, or a number (non-zero = True); VbError 13 otherwise.
bool CBool(std::string_view s);

// --- dates ---
// Dates as the Italian installation reads them: "dd/mm/yyyy", "dd-mm-yyyy", "dd.mm.yyyy",
// "yyyy-mm-dd" (two-digit years 00..29 = 20xx, 30..99 = 19xx), each with an optional time
// "hh:mm[:ss]"; or a time alone. When day and month cannot be read in that order they are
// read the other way round, as the VB runtime reads them.
std::optional<platform::DateTime> tryCDate(std::string_view s);
bool IsDate(std::string_view s);
platform::DateTime CDate(std::string_view s); // VbError 13 when not a date
// CStr of a date: "dd/mm/yyyy", with " hh:mm:ss" when it has a time of day; a value on day 0
// shows the time only.
std::string CStr(const platform::DateTime& d);

} // namespace vorn::platform::vb

// The VB runtime helpers are called everywhere by their short name.
namespace vorn {
namespace vb = platform::vb;
}
