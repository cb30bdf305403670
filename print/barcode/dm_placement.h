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

// The placement of one size of the table, worked out once: the symbol's fixed modules (the
// L-shaped finder and the alternating timing pattern of every data region, the fixed corner of
// the mapping matrix; every data module light), without and with markers, and the module each
// codeword bit lands in. With markers, the finder's modules are 3, the top timing's dark
// modules 2 and the right timing's dark modules 4.
struct SymbolMap {
    int rows = 0, cols = 0;
    std::vector<std::uint8_t> plain, marked; // rows x cols, row by row
    // [8 x codeword + bit] (bit 0 the most significant) -> module index (row x cols + column);
    // rows x cols, the spare module, for a bit the traversal finds no free cell for.
    std::vector<std::uint16_t> bitModule;
};

// The map of the size table's row `sizeIndex`, built on first use and shared.
const SymbolMap& SymbolMapOf(int sizeIndex);

// Builds the symbol of the map's size from all its codewords (data, then error correction):
// rows x cols modules row by row, followed by the spare module.
void PlaceSymbol(const SymbolMap& map, const std::vector<std::uint8_t>& codewords, bool markers,
                 std::vector<std::uint8_t>& symbol);

} // namespace vorn::print::barcode::datamatrix
