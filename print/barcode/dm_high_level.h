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
    // The tables sized for a text of n characters, every cost impossible, the end reached.
    void ResetTables(int n);
    // The prefix sums of the C40 and the Text values of the text's characters.
    void SumTripleValues(const unsigned char* s, int n);
    // A step of `chars` characters in mode m from i, written in `codewords`, followed by the
    // cheapest continuation at its end; left impossible when nothing can follow it there.
    void SetStep(int m, int i, int chars, int codewords);
    // The C40 or Text step from i to j (none when j is 0 or less) over the prefix sums `sum`.
    void SetTripleStep(int m, int i, int j, const std::int32_t* sum);
    // The continuation after a step in each mode that ends at i: the cheapest mode possible
    // there plus the switch into it, the first in mode order on a tie. Continuing a Base 256
    // run past 249 characters needs a second length codeword.
    void SetContinuations(int i);
    // The runs read from the start into `plan`; answers the planned codewords.
    int ReadPlan(int n, std::vector<std::uint8_t>& plan) const;

    // [position][mode], the text's end included.
    std::vector<std::int32_t> cost_; // codewords from here on in the mode; kImpossible: none
    std::vector<std::int32_t> run_;  // characters of the run
    std::vector<std::int32_t> next_; // continuation after a step of the mode ending here
    std::vector<std::uint8_t> same_; // whether that continuation stays in the mode
    std::vector<std::int32_t> sums_; // prefix sums of the C40 / Text values
};

} // namespace vorn::print::barcode::datamatrix
