// The dmencode test driver prints what the class computes, in its fixed layout.
#include <gtest/gtest.h>

#include "print/barcode/datamatrix.h"
#include "print/barcode/decoder_tools.h"

namespace vorn::print::barcode {
namespace {

using testing::RunTool;

std::string Driver() {
    const char* dir = std::getenv("VORN_BINARY_DIR");
    return std::string(dir && *dir ? dir : VORN_BINARY_DIR) + "/tests/tools/dmencode";
}

TEST(Driver, PrintsResultCodewordsAndRows) {
    const testing::ToolResult r = RunTool({Driver(), "987654"});
    ASSERT_EQ(r.exitCode, 0) << "dmencode not built?";
    vbDataMatrix dm;
    ASSERT_EQ(dm.Encode("987654"), 0);
    std::string expected = "0\n228 206 184\n84 124 216 7 193\n";
    for (int row = 0; row < dm.Rows(); ++row) {
        for (int col = 0; col < dm.Cols(); ++col)
            expected += dm.Module(col, row) ? '1' : '0';
        expected += '\n';
    }
    EXPECT_EQ(r.out, expected);
}

TEST(Driver, OptionsReachTheClass) {
    testing::ScratchDir dir;
    const std::string bmp = dir.File("x.bmp");
    const testing::ToolResult r =
        RunTool({Driver(), "--rect", "--quiet", "2", "--bmp", bmp, "HELLO"});
    ASSERT_EQ(r.exitCode, 0);
    std::vector<std::string> lines;
    for (std::size_t at = 0, next; (next = r.out.find('\n', at)) != std::string::npos;
         at = next + 1)
        lines.push_back(r.out.substr(at, next - at));
    ASSERT_EQ(lines.size(), 3u + 12); // 8 x 18 plus 2 modules each side: 12 rows of 22
    EXPECT_EQ(lines[3].size(), 22u);
    EXPECT_EQ(testing::DmtxRead(bmp), "HELLO");

    EXPECT_EQ(RunTool({Driver(), "--size", "0", "12345678"}).out, "2\n");
    EXPECT_EQ(RunTool({Driver(), "   "}).out, "1\n");
    // The UTF-8 command line becomes the Windows-1252 byte the class encodes: one extended
    // character, Upper Shift and 0xE8 - 127.
    EXPECT_EQ(RunTool({Driver(), "\xC3\xA8"}).out.substr(0, 10), "0\n235 105 ");
    EXPECT_EQ(RunTool({Driver(), "--tilde", "~d232"}).out.substr(0, 10), "0\n235 105 ");
    EXPECT_EQ(RunTool({Driver(), "--bogus", "x"}).exitCode, 64);
}

} // namespace
} // namespace vorn::print::barcode
