// DataMatrix ECC 200 symbol attributes and the encodation modes' switch costs.
#pragma once

#include <array>
#include <cstdint>

namespace vorn::print::barcode::datamatrix {

struct SymbolSize {
    std::int16_t rows;          // symbol rows
    std::int16_t cols;          // symbol columns
    std::int16_t dataCodewords; // data capacity
    std::int16_t eccCodewords;  // error-correction codewords (all blocks)
    std::int16_t regionRows;    // data-region rows (without finder and timing)
    std::int16_t regionCols;    // data-region columns
    std::int16_t regionsV;      // data regions vertically
    std::int16_t regionsH;      // data regions horizontally
    std::int16_t blocks;        // interleaved Reed-Solomon blocks
};

inline constexpr int kSizeCount = 30;
inline constexpr int kFirstRectangular = 24; // rows 24..29 are rectangular
inline constexpr int kLargestSquareData = 1558;
inline constexpr int kLargestRectangularData = 49;

// The size table; its order is part of the class interface (MatrixSize indexes it).
const std::array<SymbolSize, kSizeCount>& SymbolSizes();

// Encodation modes, in the fixed order in which ties are broken. The number each mode carries in
// a plan (ASCII 0, C40 1, Text 2, X12 3, Base 256 5) differs from its position in that order.
enum ModeIndex : int { kAscii = 0, kC40 = 1, kText = 2, kX12 = 3, kBase256 = 4, kModeCount = 5 };
inline constexpr std::uint8_t kPlanCode[kModeCount] = {0, 1, 2, 3, 5};
inline constexpr std::uint8_t kPlanEnd = 255;

// Codewords needed to go from mode `from` to mode `to`: the unlatch 254 out of the triple modes,
// the latches 230, 239, 238, and the Base 256 latch 231 with a one-codeword length field.
inline constexpr std::int8_t kSwitchCost[kModeCount][kModeCount] = {
    {0, 1, 1, 1, 2}, // from ASCII
    {1, 0, 2, 2, 3}, // from C40
    {1, 2, 0, 2, 3}, // from Text
    {1, 2, 2, 0, 3}, // from X12
    {0, 1, 1, 1, 0}, // from Base 256
};

} // namespace vorn::print::barcode::datamatrix
