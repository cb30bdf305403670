#include <gtest/gtest.h>

#include "print/barcode/dm_reed_solomon.h"
#include "print/barcode/dm_symbol_info.h"

namespace vorn::print::barcode::datamatrix {
namespace {

// Value of a polynomial (coefficients highest degree first) at x.
std::uint8_t Evaluate(const std::vector<std::uint8_t>& highFirst, std::uint8_t x) {
    std::uint8_t v = 0;
    for (std::uint8_t c : highFirst)
        v = Field().Multiply(v, x) ^ c;
    return v;
}

TEST(ReedSolomon, FieldTables) {
    const GaloisField& f = Field();
    EXPECT_EQ(f.antilog[0], 1);
    EXPECT_EQ(f.antilog[8], 0x2D); // 2^8 reduced by 0x12D
    EXPECT_EQ(f.antilog[255], 1);
    EXPECT_EQ(f.log[1], 255);
    for (int v = 2; v < 256; ++v)
        EXPECT_EQ(f.antilog[f.log[v]], v);
}

TEST(ReedSolomon, GeneratorHasTheRootsTwoToTheN) {
    for (int n : {5, 7, 10, 28, 62, 68}) {
        const std::vector<std::uint8_t> g = GeneratorPoly(n);
        ASSERT_EQ(g.size(), static_cast<std::size_t>(n + 1));
        EXPECT_EQ(g[n], 1);
        const std::vector<std::uint8_t> highFirst(g.rbegin(), g.rend());
        for (int i = 1; i <= n; ++i)
            EXPECT_EQ(Evaluate(highFirst, Field().antilog[i]), 0) << n << " " << i;
        EXPECT_NE(Evaluate(highFirst, Field().antilog[n + 1]), 0);
    }
}

TEST(ReedSolomon, EccOf987654) {
    std::vector<std::uint8_t> cw = {228, 206, 184};
    ComputeEcc(cw, 3, 5, 1);
    EXPECT_EQ(cw, (std::vector<std::uint8_t>{228, 206, 184, 84, 124, 216, 7, 193}));
}

TEST(ReedSolomon, InterleavedBlocksOfTheLargestSymbol) {
    // 10 blocks of 62: block b holds the data codewords b, b + 10, ...; the first eight carry
    // 156 of them and the last two 155. The error correction goes on round the blocks where the
    // data stop, so block b's come at the positions p >= 1558 with p mod 10 = b (block 8
    // first). Every block must be a codeword of the code: its polynomial vanishes at 2^1..2^62.
    const SymbolSize& s = SymbolSizes()[23];
    std::vector<std::uint8_t> cw(s.dataCodewords);
    for (int i = 0; i < s.dataCodewords; ++i)
        cw[i] = static_cast<std::uint8_t>((i * 37 + 11) % 256);
    ComputeEcc(cw, s.dataCodewords, s.eccCodewords, s.blocks);
    ASSERT_EQ(cw.size(), 2178u);
    for (int b = 0; b < s.blocks; ++b) {
        std::vector<std::uint8_t> block;
        for (int i = b; i < s.dataCodewords; i += s.blocks)
            block.push_back(cw[i]);
        EXPECT_EQ(block.size(), b < 8 ? 156u : 155u);
        for (int p = s.dataCodewords; p < 2178; ++p)
            if (p % s.blocks == b)
                block.push_back(cw[p]);
        ASSERT_EQ(block.size(), (b < 8 ? 156u : 155u) + 62u);
        for (int i = 1; i <= 62; ++i)
            ASSERT_EQ(Evaluate(block, Field().antilog[i]), 0) << "block " << b;
    }
}

} // namespace
} // namespace vorn::print::barcode::datamatrix
