// Small helpers with the semantics of the run-time the engine's formats come from: upper-case
// hexadecimal without leading zeros, Val-style number reading, trimming and case folding of
// single-byte text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::pdf::lexical {

// Upper-case hexadecimal digits of the value, no leading zeros ("0" for 0).
std::string HexDigits(std::uint32_t value);
// The last n characters of the text (all of it when shorter).
std::string LastChars(std::string_view text, std::size_t n);
// Leading and trailing blanks removed.
std::string TrimBlanks(std::string_view text);
// ASCII letters upper-cased; other bytes unchanged.
std::string UpperAscii(std::string_view text);
// The number at the start of the text, as Val reads it: blanks skipped, an optional sign,
// digits with one optional decimal point and an optional exponent; 0 when none.
double LeadingNumber(std::string_view text);
// Whether the whole text (blanks around it allowed) reads as a number: decimal with optional
// sign, point and exponent, or "&H" followed by hexadecimal digits.
bool IsNumberText(std::string_view text, double* value = nullptr);
// Rounds half to even, as the run-time's integer conversion does.
std::int64_t RoundHalfEven(double value);

} // namespace vorn::pdf::lexical

namespace vorn::pdf {

// The writer's text helpers (object_writer.cpp). ReplaceText replaces `count` occurrences
// (-1: all) of `find` from the 1-based position `start` on; SplitText splits at every
// separator; DecodeHex reads pairs of hexadecimal digits into bytes.
std::string ReplaceText(const std::string& text, const std::string& find,
                        const std::string& replacement, std::int32_t start = 1,
                        std::int32_t count = -1);
std::vector<std::string> SplitText(const std::string& text, const std::string& separator);
std::string DecodeHex(std::string_view hex);

} // namespace vorn::pdf
