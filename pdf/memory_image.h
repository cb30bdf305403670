// A picture held in memory as palette indices, which vbPDF::DrawImage draws without a file:
// the barcodes that the print products paint for each letter.
#pragma once

#include <cstdint>
#include <vector>

namespace vorn::pdf {

struct MemoryImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int bits = 1; // per palette index: 1, 4 or 8
    // Red, green, blue per entry; 2^bits entries at most, the missing ones are black.
    std::vector<std::uint8_t> palette;
    // Rows from the top, (width * bits + 7) / 8 bytes each, the leftmost pixel in the highest
    // bits of its byte.
    std::vector<std::uint8_t> rows;
};

} // namespace vorn::pdf
