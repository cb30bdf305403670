// LZW, RunLength, ASCII85 and ASCIIHex: the exact bytes of small cases, and round trips through
// qpdf's decoders for the table-size limits of LZW.
#include <gtest/gtest.h>

#include <random>

#include "engine_test_util.h"
#include "pdf/encoders.h"

using namespace vorn::pdf;

namespace {
std::string Hex(const std::string& s) {
    static const char d[] = "0123456789abcdef";
    std::string h;
    for (unsigned char c : s) {
        h.push_back(d[c >> 4]);
        h.push_back(d[c & 15]);
    }
    return h;
}
} // namespace

TEST(Encoders, ExactBytesOfSmallCases) {
    // Codes 256, 65, 66, 258, 260, 257 in 9 bits.
    EXPECT_EQ(Hex(EncodeLzw("ABABABA", 0)), "80104850282404");
    EXPECT_EQ(Hex(EncodeLzw("", 0)), "804040");
    EXPECT_EQ(Hex(EncodeRunLength("AAB")), "ff41004280");
    EXPECT_EQ(Hex(EncodeRunLength("")), "80");
    EXPECT_EQ(Hex(EncodeRunLength(std::string(130, 'x'))), "8178ff7880");
    EXPECT_EQ(EncodeAscii85(std::string(4, '\0')), "z~>");
    EXPECT_EQ(EncodeAscii85(std::string(8, '\0')), "zz~>");
    EXPECT_EQ(EncodeAscii85(std::string(1, '\0')), "!!~>");
    EXPECT_EQ(EncodeAscii85("Man "), "9jqo^~>");
    EXPECT_EQ(EncodeAscii85("Man"), "9jqo~>");
    EXPECT_EQ(EncodeAscii85(std::string("\0\0\0\0\0", 5)), "z!!~>");
    EXPECT_EQ(EncodeAsciiHex(std::string("\x00\xAB", 2)), "00AB>");
    EXPECT_EQ(EncodeAsciiHex(std::string("\x00\xAB", 2), false), "00AB");
}

TEST(Encoders, RunLengthLiteralStretchStopsBeforeARun) {
    // "abcc": literal "ab", then a run of two.
    EXPECT_EQ(Hex(EncodeRunLength("abcc")), "016162ff6380");
    std::string lit;
    for (int i = 0; i < 130; ++i)
        lit.push_back(static_cast<char>(i));
    std::string enc = EncodeRunLength(lit);
    EXPECT_EQ(static_cast<unsigned char>(enc[0]), 127);
    EXPECT_EQ(static_cast<unsigned char>(enc[129]), 1);
    EXPECT_EQ(enc.size(), 1 + 128 + 1 + 2 + 1);
}

TEST(Encoders, LzwClearsAtEveryTableLimitAndQpdfDecodesIt) {
    // One stream per level with enough distinct strings to fill the table several times; the
    // file carries them as /LZWDecode streams that qpdf must decode back.
    enginetest::TempDir dir;
    std::mt19937 gen(11);
    std::string data(60000, '\0');
    for (char& c : data)
        c = static_cast<char>('a' + gen() % 20);
    for (int level = 0; level <= 4; ++level) {
        std::string enc = EncodeLzw(data, level);
        std::string pdf = "%PDF-1.3\n";
        std::vector<std::size_t> off;
        auto obj = [&](const std::string& body) {
            off.push_back(pdf.size());
            pdf += std::to_string(off.size()) + " 0 obj\n" + body + "\nendobj\n";
        };
        obj("<< /Type /Catalog /Pages 2 0 R >>");
        obj("<< /Type /Pages /Kids [] /Count 0 >>");
        obj("<< /Length " + std::to_string(enc.size()) + " /Filter /LZWDecode >>\nstream\n" + enc +
            "\nendstream");
        std::size_t xref = pdf.size();
        pdf += "xref\n0 4\n0000000000 65535 f \n";
        for (std::size_t o : off) {
            char line[32];
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
            pdf += line;
        }
        pdf +=
            "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        const std::string file = dir / ("lzw" + std::to_string(level) + ".pdf");
        enginetest::WriteFile(file, pdf);
        int status = -1;
        std::string out = enginetest::Shell("qpdf --show-object=3 --filtered-stream-data " +
                                                enginetest::Q(file) + " 2>&1",
                                            &status);
        EXPECT_EQ(status, 0) << "level " << level;
        EXPECT_TRUE(out == data) << "level " << level << ": " << out.substr(0, 200);
    }
}
