// Choice of the encodation modes: a dynamic programme over the text, from its last character to
// its first, that assigns ASCII, C40, Text, X12 or Base 256 to every character.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vorn::print::barcode::datamatrix {

// Character classes shared by the planner and the codeword writer.
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool IsExtended(unsigned char c) { return c >= 128; }
inline bool IsC40Basic(unsigned char c) { return c == ' ' || IsDigit(c) || (c >= 'A' && c <= 'Z'); }
inline bool IsTextBasic(unsigned char c) {
    return c == ' ' || IsDigit(c) || (c >= 'a' && c <= 'z');
}
inline bool IsX12(unsigned char c) { return c == '\r' || c == '*' || c == '>' || IsC40Basic(c); }

// Plans the text: `plan` receives one mode code per character (ASCII 0, C40 1, Text 2, X12 3,
// Base 256 5) and the end marker 255. Answers the planned count of data codewords. The planner
// keeps its tables between calls, so one instance serves many texts without reallocating.
class Planner {
public:
    int PlanEncodation(std::string_view text, std::vector<std::uint8_t>& plan);

private:
    // [position][mode], the text's end included.
    std::vector<std::int32_t> cost_; // codewords from here on in the mode; kImpossible: none
    std::vector<std::int32_t> run_;  // characters of the run
    std::vector<std::int32_t> next_; // continuation after a step of the mode ending here
    std::vector<std::uint8_t> same_; // whether that continuation stays in the mode
    std::vector<std::int32_t> sums_; // prefix sums of the C40 / Text values
};

} // namespace vorn::print::barcode::datamatrix
