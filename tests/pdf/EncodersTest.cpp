// LZW, RunLength, ASCII85 and ASCIIHex: the exact bytes of small cases, and round trips through
// qpdf's decoders for the table-size limits of LZW.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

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
// The textbook LZW encoder over a table of byte strings, with the same code widths, early
// change and restarts as the engine's: what its output must equal bit for bit.
std::string ReferenceLzw(const std::string& data, int level) {
    level = std::clamp(level, 0, 3);
    const int limit = (1 << (9 + level)) - 1;
    std::map<std::string, int> table;
    int next = 258, width = 9;
    std::vector<bool> bits;
    auto put = [&](int code) {
        for (int b = width - 1; b >= 0; --b)
            bits.push_back(((code >> b) & 1) != 0);
    };
    auto codeOf = [&](const std::string& w) {
        return w.size() == 1 ? static_cast<unsigned char>(w[0]) : table.at(w);
    };
    auto counted = [&](bool restart) {
        const int entered = next++;
        if (entered == 511 || entered == 1023 || entered == 2047)
            ++width;
        if (entered >= limit) {
            put(256);
            if (restart)
                table.clear();
            next = 258;
            width = 9;
        }
    };
    put(256);
    if (!data.empty()) {
        std::string w(1, data[0]);
        for (std::size_t i = 1; i < data.size(); ++i) {
            const std::string wk = w + data[i];
            if (table.count(wk)) {
                w = wk;
                continue;
            }
            put(codeOf(w));
            table[wk] = next;
            counted(true);
            w = std::string(1, data[i]);
        }
        put(codeOf(w));
        counted(false);
    }
    put(257);
    std::string out((bits.size() + 7) / 8, '\0');
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            out[i / 8] = static_cast<char>(out[i / 8] | (0x80 >> (i % 8)));
    return out;
}

} // namespace

TEST(Encoders, LzwEqualsTheTextbookEncoderOnEveryKindOfInput) {
    std::mt19937 gen(7);
    auto random = [&](std::size_t n, int alphabet) {
        std::string s(n, '\0');
        for (char& c : s)
            c = static_cast<char>(gen() % static_cast<unsigned>(alphabet));
        return s;
    };
    // Rows of a 1-bit barcode picture: long white runs, black bars, white margins.
    std::string bars;
    for (int row = 0; row < 200; ++row)
        for (int x = 0; x < 74; ++x)
            bars.push_back(static_cast<char>(x < 3 || x > 70          ? 0xFF
                                             : (x / 5 + row / 40) % 3 ? 0xFF
                                                                      : 0x00));
    const std::vector<std::string> inputs = {
        "",
        "A",
        "ABABABA",
        std::string(1, '\0'),
        std::string(100000, '\0'), // ever longer strings of one byte
        random(30000, 2),
        random(30000, 256), // the table fills and restarts many times at every level
        random(509, 256),   // just around the first widening and the level-0 restart
        random(510, 256),
        random(511, 256),
        random(767, 256),
        bars,
    };
    for (std::size_t i = 0; i < inputs.size(); ++i)
        for (int level = 0; level <= 4; ++level)
            EXPECT_TRUE(EncodeLzw(inputs[i], level) == ReferenceLzw(inputs[i], level))
                << "input " << i << " level " << level;
}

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
