#include <gtest/gtest.h>

#include "print/barcode/dm_symbol_info.h"

namespace vorn::print::barcode::datamatrix {
namespace {

TEST(SymbolInfo, OrderOfTheSizeTable) {
    // The order is the interface of MatrixSize: rows x cols and data codewords per index.
    const int expected[kSizeCount][3] = {
        {10, 10, 3},     {12, 12, 5},      {14, 14, 8},      {16, 16, 12},     {18, 18, 18},
        {20, 20, 22},    {22, 22, 30},     {24, 24, 36},     {26, 26, 44},     {32, 32, 62},
        {36, 36, 86},    {40, 40, 114},    {44, 44, 144},    {48, 48, 174},    {52, 52, 204},
        {64, 64, 280},   {72, 72, 368},    {80, 80, 456},    {88, 88, 576},    {96, 96, 696},
        {104, 104, 816}, {120, 120, 1050}, {132, 132, 1304}, {144, 144, 1558}, {8, 18, 5},
        {8, 32, 10},     {12, 26, 16},     {12, 36, 22},     {16, 36, 32},     {16, 48, 49},
    };
    for (int i = 0; i < kSizeCount; ++i) {
        const SymbolSize& s = SymbolSizes()[i];
        EXPECT_EQ(s.rows, expected[i][0]) << i;
        EXPECT_EQ(s.cols, expected[i][1]) << i;
        EXPECT_EQ(s.dataCodewords, expected[i][2]) << i;
    }
}

TEST(SymbolInfo, EveryRowIsConsistent) {
    for (int i = 0; i < kSizeCount; ++i) {
        const SymbolSize& s = SymbolSizes()[i];
        SCOPED_TRACE(i);
        // Regions with their finder and timing make up the symbol.
        EXPECT_EQ(s.rows, s.regionsV * (s.regionRows + 2));
        EXPECT_EQ(s.cols, s.regionsH * (s.regionCols + 2));
        // The mapping matrix holds all codewords, with 4 modules of fixed corner at most.
        const int bits = (s.rows - 2 * s.regionsV) * (s.cols - 2 * s.regionsH);
        const int spare = bits - 8 * (s.dataCodewords + s.eccCodewords);
        EXPECT_TRUE(spare == 0 || spare == 4) << spare;
        EXPECT_EQ(s.eccCodewords % s.blocks, 0);
        EXPECT_EQ(i >= kFirstRectangular, s.rows != s.cols);
    }
    EXPECT_EQ(SymbolSizes()[23].blocks, 10);
    EXPECT_EQ(SymbolSizes()[kSizeCount - 1].dataCodewords, kLargestRectangularData);
    EXPECT_EQ(SymbolSizes()[23].dataCodewords, kLargestSquareData);
}

} // namespace
} // namespace vorn::print::barcode::datamatrix
