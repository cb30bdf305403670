// Writing the data codewords of a planned text into a symbol of a given capacity.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vorn::print::barcode::datamatrix {

// Writes exactly `capacity` data codewords into `out` following `plan` (one mode code per
// character, then 255), with the end-of-symbol rules, the unlatch, the pads and the randomising
// of pads and Base 256 data. Answers false when the text does not fit the capacity or holds a
// character that its planned mode cannot encode.
bool WriteCodewords(std::string_view text, const std::vector<std::uint8_t>& plan, int capacity,
                    std::vector<std::uint8_t>& out);

} // namespace vorn::print::barcode::datamatrix
