// The engine's own Flate encoder against zlib's inflater, at every level, and the exact
// streams its algorithm gives for small inputs.
#include <gtest/gtest.h>

#include <random>

#include "engine_test_util.h"
#include "pdf/flate_encoder.h"

using namespace vorn::pdf;
using enginetest::TempDir;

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

struct Sample {
    const char* name;
    std::string data;
};

std::vector<Sample> Corpus() {
    std::mt19937 gen(20240305);
    std::vector<Sample> c;
    c.push_back({"empty", ""});
    c.push_back({"one byte", "x"});
    c.push_back({"three bytes", "abc"});
    c.push_back({"four bytes", "abab"});
    c.push_back({"run of 1000", std::string(1000, 'A')});
    c.push_back({"long zero run", std::string(200000, '\0')});
    std::string random(70 * 1024, '\0');
    for (char& ch : random)
        ch = static_cast<char>(gen());
    c.push_back({"70 KB random", random});
    // 1 MB of skewed bytes: a geometric distribution over a small alphabet, so that there are
    // many short matches and a strongly uneven literal code.
    std::string skewed(1 << 20, '\0');
    std::geometric_distribution<int> geo(0.35);
    for (char& ch : skewed)
        ch = static_cast<char>('a' + std::min(geo(gen), 40));
    c.push_back({"1 MB skewed", skewed});
    std::string content;
    for (int i = 0; i < 3000; ++i)
        content += "BT\r/A1B2C3+Arial 10 Tf \r1 0 0 -1 " + std::to_string(28 + i % 90) + ".346 " +
                   std::to_string(100 + (i * 13) % 700) + ".5 Tm\r(Via Roma " + std::to_string(i) +
                   ") Tj\rET\r";
    c.push_back({"page content", content});
    std::string text;
    const char* words[] = {"raccomandata ", "posta ", "ZIRA ", "documento ", "pagina ", "\xE8 "};
    for (int i = 0; i < 20000; ++i)
        text += words[gen() % 6];
    c.push_back({"text", text});
    // Matches at the far end of the window and beyond it.
    std::string far(40000, '\0');
    for (char& ch : far)
        ch = static_cast<char>(gen());
    far += far.substr(0, 5000);
    c.push_back({"distance near 32K", far});
    return c;
}

} // namespace

TEST(FlateEncoder, EveryLevelInflatesToTheInputWithZlib) {
    TempDir dir;
    FlateEncoder enc;
    for (const Sample& s : Corpus()) {
        for (int level = 0; level <= 5; ++level) {
            const std::string z = enc.Encode(std::string_view(s.data), level);
            ASSERT_GE(z.size(), 6u);
            EXPECT_EQ(Hex(z.substr(0, 2)), "785e") << s.name;
            int status = -1;
            const std::string back = enginetest::ZlibInflate(dir, z, &status);
            EXPECT_EQ(status, 0) << s.name << " level " << level;
            EXPECT_TRUE(back == s.data) << s.name << " level " << level << ": " << back.size()
                                        << " bytes back of " << s.data.size();
        }
    }
}

TEST(FlateEncoder, RunOfEqualBytesIsLiteralMatchesAndFinalLiteral) {
    // A literal, three matches of 258 and one of 224 at distance 1, and a last literal, in the
    // fixed code.
    FlateEncoder enc;
    std::string z = enc.Encode(std::string_view(std::string(1000, 'A')), 0);
    EXPECT_EQ(Hex(z), "785e731c05a360140c77e00800890cfde9");
    EXPECT_EQ(enc.lastBlockType(), 1);
}

TEST(FlateEncoder, ShortInputsAreLiteralsInTheFixedCode) {
    FlateEncoder enc;
    // 2 + ceil((3 + 8n + 7) / 8) + 4 bytes for n literals below 144; the empty stream holds
    // only the end-of-block code.
    for (std::string in :
         {std::string(), std::string("a"), std::string("ab"), std::string("abc")}) {
        std::string z = enc.Encode(std::string_view(in), 3);
        EXPECT_EQ(z.size(), 2 + (3 + 8 * in.size() + 7 + 7) / 8 + 4) << in;
        EXPECT_EQ(enc.lastBlockType(), 1);
    }
    EXPECT_EQ(Hex(enc.Encode(std::string_view(""), 0)), "785e030000000001");
}

TEST(FlateEncoder, IncompressibleInputIsStoredInBlocksOf65535) {
    std::mt19937 gen(7);
    std::string in(150000, '\0');
    for (char& ch : in)
        ch = static_cast<char>(gen());
    FlateEncoder enc;
    std::string z = enc.Encode(std::string_view(in), 5);
    EXPECT_EQ(enc.lastBlockType(), 0);
    // Three stored blocks: header byte, LEN, NLEN each, then the bytes.
    ASSERT_EQ(z.size(), 2 + 3 * 5 + in.size() + 4);
    EXPECT_EQ(Hex(z.substr(2, 5)), "00ffff0000"); // not final, 65535
    EXPECT_EQ(static_cast<unsigned char>(z[2 + 5 + 65535]), 0x00);
    const std::size_t third = 2 + 2 * (5 + 65535);
    EXPECT_EQ(static_cast<unsigned char>(z[third]), 0x01); // final
    const std::size_t rest = in.size() - 2 * 65535;
    EXPECT_EQ(static_cast<unsigned char>(z[third + 1]), rest & 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(z[third + 2]), rest >> 8);
}

TEST(FlateEncoder, RepetitiveTextTakesTheDynamicCode) {
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "Lorem ipsum dolor sit amet, consectetur " + std::to_string(i % 17) + "\r";
    FlateEncoder enc;
    std::string z = enc.Encode(std::string_view(text), 0);
    EXPECT_EQ(enc.lastBlockType(), 2);
    EXPECT_LT(z.size(), text.size() / 10);
}

TEST(FlateEncoder, LevelsAboveFiveAreLevelFive) {
    FlateEncoder enc;
    std::mt19937 gen(3);
    std::string text(50000, '\0');
    std::geometric_distribution<int> geo(0.3);
    for (char& ch : text)
        ch = static_cast<char>('a' + std::min(geo(gen), 25));
    const std::string l5 = enc.Encode(std::string_view(text), 5);
    EXPECT_TRUE(enc.Encode(std::string_view(text), 9) == l5);
    EXPECT_TRUE(enc.Encode(std::string_view(text), 15) == l5);
    EXPECT_LT(l5.size(), enc.Encode(std::string_view(text), 0).size());
}

TEST(FlateEncoder, HuffmanLengthsAreLimitedAndTheCodeStaysComplete) {
    // Fibonacci frequencies give an unlimited tree as deep as the alphabet.
    std::vector<std::uint32_t> freq(30);
    freq[0] = 1;
    freq[1] = 1;
    for (int i = 2; i < 30; ++i)
        freq[i] = freq[i - 1] + freq[i - 2];
    std::vector<std::uint8_t> len(30);
    ASSERT_EQ(BuildHuffmanTree(freq, 29, 15, len), 0);
    double kraft = 0;
    for (int i = 0; i < 30; ++i) {
        EXPECT_GE(len[i], 1);
        EXPECT_LE(len[i], 15);
        kraft += std::ldexp(1.0, -len[i]);
    }
    EXPECT_DOUBLE_EQ(kraft, 1.0);
    // More frequent symbols never get longer codes.
    for (int i = 1; i < 30; ++i)
        EXPECT_LE(len[i], len[i - 1]);
    std::vector<std::uint16_t> codes(30);
    EXPECT_EQ(BuildHuffmanCodes(len, 29, codes), 0);

    // The code-length alphabet's limit of 7.
    std::vector<std::uint32_t> f19(19);
    for (int i = 0; i < 19; ++i)
        f19[i] = 1u << i;
    std::vector<std::uint8_t> l19(19);
    ASSERT_EQ(BuildHuffmanTree(f19, 18, 7, l19), 0);
    double k19 = 0;
    for (int i = 0; i < 19; ++i) {
        EXPECT_LE(l19[i], 7);
        k19 += std::ldexp(1.0, -l19[i]);
    }
    EXPECT_DOUBLE_EQ(k19, 1.0);
}

TEST(FlateEncoder, HuffmanTreeEdgeCases) {
    std::vector<std::uint32_t> none(10, 0);
    std::vector<std::uint8_t> len(10);
    EXPECT_EQ(BuildHuffmanTree(none, 9, 15, len), -1);
    // One used symbol: the first unused one joins it, two codes of length 1.
    std::vector<std::uint32_t> one(10, 0);
    one[4] = 9;
    ASSERT_EQ(BuildHuffmanTree(one, 9, 15, len), 0);
    EXPECT_EQ(one[0], 1u);
    EXPECT_EQ(len[0], 1);
    EXPECT_EQ(len[4], 1);
    // Equal frequencies: canonical codes in symbol order.
    std::vector<std::uint32_t> four = {5, 5, 5, 5};
    std::vector<std::uint8_t> l4(4);
    ASSERT_EQ(BuildHuffmanTree(four, 3, 15, l4), 0);
    std::vector<std::uint16_t> c4(4);
    BuildHuffmanCodes(l4, 3, c4);
    EXPECT_EQ(std::vector<int>(c4.begin(), c4.end()), (std::vector<int>{0, 1, 2, 3}));
}
