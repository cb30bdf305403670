// Placement of the codeword bits into the mapping matrix and assembly of the symbol with its
// finder and timing patterns.
#pragma once

#include <cstdint>
#include <vector>

#include "print/barcode/dm_symbol_info.h"

namespace vorn::print::barcode::datamatrix {

// Module values of the assembled symbol.
inline constexpr std::uint8_t kLight = 0;
inline constexpr std::uint8_t kDark = 1;
inline constexpr std::uint8_t kMarkTopTiming = 2;
inline constexpr std::uint8_t kMarkFinder = 3;
inline constexpr std::uint8_t kMarkRightTiming = 4;

// Places the codewords (data then error correction) into an nrow x ncol mapping matrix, row by
// row, 0 light and 1 dark, following the diagonal traversal with its four corner shapes.
void PlaceModules(int nrow, int ncol, const std::vector<std::uint8_t>& codewords,
                  std::vector<std::uint8_t>& mapping);

// Builds the symbol (rows x cols, row by row) from the mapping matrix, with the L-shaped finder
// and the alternating timing pattern of every data region. With markers, the finder's modules
// are 3, the top timing's dark modules 2 and the right timing's dark modules 4.
void AddFinderPatterns(const SymbolSize& size, const std::vector<std::uint8_t>& mapping,
                       bool markers, std::vector<std::uint8_t>& symbol);

} // namespace vorn::print::barcode::datamatrix
