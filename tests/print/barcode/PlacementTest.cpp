#include <gtest/gtest.h>

#include <sstream>

#include "print/barcode/datamatrix.h"
#include "print/barcode/decoder_tools.h"
#include "print/barcode/dm_placement.h"
#include "print/barcode/dm_symbol_info.h"

namespace vorn::print::barcode::datamatrix {
namespace {

using testing::RunTool;

std::vector<std::string> Rows01(const vbDataMatrix& dm) {
    std::vector<std::string> rows;
    for (int r = 0; r < dm.Rows(); ++r) {
        std::string line;
        for (int c = 0; c < dm.Cols(); ++c)
            line += dm.Module(c, r) ? '1' : '0';
        rows.push_back(line);
    }
    return rows;
}

// zint's matrix dump: one line of hexadecimal groups per row, cut to the symbol's width.
std::vector<std::string> ZintDump(const std::vector<std::string>& args, std::size_t width) {
    std::vector<std::string> argv = {"zint", "-b", "71", "--dump"};
    argv.insert(argv.end(), args.begin(), args.end());
    const testing::ToolResult r = RunTool(argv);
    EXPECT_EQ(r.exitCode, 0) << "zint";
    std::vector<std::string> rows;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream groups(line);
        std::string group, bits;
        while (groups >> group)
            for (char h : group) {
                const int v = std::stoi(std::string(1, h), nullptr, 16);
                for (int b = 3; b >= 0; --b)
                    bits += ((v >> b) & 1) ? '1' : '0';
            }
        rows.push_back(bits.substr(0, width));
    }
    return rows;
}

TEST(Placement, ExamplesMatchAnIndependentEncoderModuleForModule) {
    // Texts for which the other encoder picks the same codewords, in square, rectangular and
    // the largest size (whose error correction layout is the tricky one).
    struct Case {
        std::string text;
        int size;         // MatrixSize, -1 automatic square
        std::string vers; // the other encoder's size option
    } cases[] = {
        {"987654", -1, "--square"},      {"A", -1, "--square"},  {"ABCDEF", -1, "--square"},
        {"hello world", -1, "--square"}, {"A", 24, "--vers=25"}, {"A", 29, "--vers=30"},
        {"A", 26, "--vers=27"},          {"A", 23, "--vers=24"}, {"A", 22, "--vers=23"},
        {"A", 9, "--vers=10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " " + c.vers);
        vbDataMatrix dm;
        dm.MatrixSize(c.size);
        ASSERT_EQ(dm.Encode(c.text), 0);
        const std::vector<std::string> ours = Rows01(dm);
        EXPECT_EQ(ZintDump({c.vers, "-d", c.text}, ours[0].size()), ours);
    }
}

TEST(Placement, EveryMappingCellTakesOneBit) {
    // All-dark codewords light no cell and all-light codewords darken none, except the fixed
    // corner (present exactly when nrow * ncol mod 8 = 4).
    for (const SymbolSize& s : SymbolSizes()) {
        const int nrow = s.rows - 2 * s.regionsV, ncol = s.cols - 2 * s.regionsH;
        const bool corner = (nrow * ncol) % 8 == 4;
        SCOPED_TRACE(std::to_string(s.rows) + "x" + std::to_string(s.cols));
        for (std::uint8_t fill : {std::uint8_t{0x00}, std::uint8_t{0xFF}}) {
            std::vector<std::uint8_t> mapping;
            PlaceModules(nrow, ncol,
                         std::vector<std::uint8_t>(s.dataCodewords + s.eccCodewords, fill),
                         mapping);
            int odd = 0;
            for (int r = 0; r < nrow; ++r)
                for (int c = 0; c < ncol; ++c) {
                    const bool inCorner = corner && r >= nrow - 2 && c >= ncol - 2;
                    const int expected = inCorner ? (r - c == nrow - ncol ? 1 : 0) : (fill ? 1 : 0);
                    odd += mapping[r * ncol + c] != expected;
                }
            EXPECT_EQ(odd, 0);
        }
    }
}

TEST(Placement, FixedCornerOnlyWhereTheTraversalLeavesIt) {
    const auto corner = [](int index) {
        const SymbolSize& s = SymbolSizes()[index];
        const int nrow = s.rows - 2 * s.regionsV, ncol = s.cols - 2 * s.regionsH;
        return (nrow * ncol) % 8 == 4;
    };
    EXPECT_FALSE(corner(0)); // 10 x 10, mapping 8 x 8
    EXPECT_TRUE(corner(1));  // 12 x 12, mapping 10 x 10
    EXPECT_TRUE(corner(3));  // 16 x 16
    EXPECT_FALSE(corner(23));
}

TEST(Placement, FinderAndTimingOfEveryRegionWithMarkers) {
    vbDataMatrix dm;
    dm.ShowMarkers(true);
    dm.QuietZone(2);
    dm.Rectangle(true);
    ASSERT_EQ(dm.Encode(std::string(98, '5')), 0); // 49 codewords: 16 x 48, two regions
    ASSERT_EQ(dm.Rows(), 20);
    ASSERT_EQ(dm.Cols(), 52);
    const int q = 2, blockRows = 16, blockCols = 24;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 48; ++j) {
            const std::uint8_t v = dm.Module(j + q, i + q);
            const int r = i % blockRows, m = j % blockCols;
            SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
            if (r == blockRows - 1 || m == 0)
                ASSERT_EQ(v, 3);
            else if (r == 0)
                ASSERT_EQ(v, j % 2 == 0 ? 2 : 0);
            else if (m == blockCols - 1)
                ASSERT_EQ(v, i % 2 == 1 ? 4 : 0);
            else
                ASSERT_LE(v, 1); // data modules never carry a marker
        }
    // The quiet zone is light.
    for (int c = 0; c < dm.Cols(); ++c) {
        EXPECT_EQ(dm.Module(c, 0), 0);
        EXPECT_EQ(dm.Module(c, 1), 0);
        EXPECT_EQ(dm.Module(c, 18), 0);
        EXPECT_EQ(dm.Module(c, 19), 0);
    }
    // The same text without markers: every marker module dark, data unchanged.
    vbDataMatrix plain;
    plain.QuietZone(2);
    plain.Rectangle(true);
    ASSERT_EQ(plain.Encode(std::string(98, '5')), 0);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 52; ++c)
            EXPECT_EQ(plain.Module(c, r), dm.Module(c, r) ? 1 : 0);
}

} // namespace
} // namespace vorn::print::barcode::datamatrix
