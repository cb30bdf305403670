// The stream decoders of source files: round trips through the engine's own encoders (every
// LZW table size, runs, zero groups), PNG and TIFF predictors, filter chains with their
// parameters, and malformed data refused with error 321.
#include <gtest/gtest.h>

#include <random>

#include "pdf/encoders.h"
#include "pdf/errors.h"
#include "pdf/flate_encoder.h"
#include "pdf/stream_decoders.h"

using namespace vorn::pdf;

namespace {

std::string Sample(std::size_t n, unsigned seed, int alphabet) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng() % alphabet);
    return s;
}

TEST(StreamDecoders, RoundTripsThroughTheEncoders) {
    const std::string inputs[] = {"",
                                  "A",
                                  "ABABABA",
                                  std::string(5, '\0'),
                                  std::string(1000, 'x'),
                                  Sample(70000, 1, 256),
                                  Sample(70000, 2, 3),
                                  "Man is distinguished"};
    for (const std::string& in : inputs) {
        SCOPED_TRACE(in.size());
        for (int level = 0; level <= 3; ++level)
            EXPECT_EQ(DecodeLzw(EncodeLzw(in, level)), in);
        EXPECT_EQ(DecodeRunLength(EncodeRunLength(in)), in);
        EXPECT_EQ(DecodeAscii85(EncodeAscii85(in)), in);
        EXPECT_EQ(DecodeAsciiHex(EncodeAsciiHex(in)), in);
    }
}

TEST(StreamDecoders, SmallCasesAndTolerance) {
    EXPECT_EQ(DecodeAscii85("<~9jqo^~>"), "Man ");
    EXPECT_EQ(DecodeAscii85("9j qo\r\n^"), "Man "); // blanks anywhere, no end marker
    EXPECT_EQ(DecodeAscii85("z!!~>"), std::string(5, '\0'));
    EXPECT_EQ(DecodeAsciiHex("4 1a>ignored"), "A\xA0");
    EXPECT_EQ(DecodeAsciiHex("414"), "A@"); // an odd last digit counts as followed by 0
    EXPECT_EQ(DecodeLzw(std::string("\x80\x10\x48\x50\x28\x24\x04", 7)), "ABABABA");
    EXPECT_EQ(DecodeRunLength(std::string("\xff\x41\x00\x42\x80zzz", 8)), "AAB");
    for (const char* bad : {"9jqo\x7f", "v", "u~>"})
        EXPECT_THROW(DecodeAscii85(std::string(bad) + "!"), RuntimeError) << bad;
    EXPECT_THROW(DecodeAsciiHex("4G"), RuntimeError);
    // A code beyond the next table entry.
    EXPECT_THROW(DecodeLzw(std::string("\x80\x10\x72\x00", 4)), RuntimeError); // 256, 65, 400
}

TEST(StreamDecoders, PredictorsAndFilterChains) {
    // PNG Up rows of 3 columns: "abc", "abd" stored as differences from the row above.
    const std::string up = std::string("\x02"
                                       "abc"
                                       "\x02"
                                       "\x00\x00\x01",
                                       8);
    FilterParams p;
    p.predictor = 12;
    p.columns = 3;
    EXPECT_EQ(UndoPredictor(up, p), "abcabd");
    // Sub with two colours of 8 bits: each byte adds the byte two to its left.
    p.colors = 2;
    p.columns = 2;
    EXPECT_EQ(UndoPredictor(std::string("\x01\x01\x02\x01\x01", 5), p), "\x01\x02\x02\x03");
    // TIFF predictor 2.
    FilterParams t = ParseFilterParams("<< /Predictor 2 /Columns 3 /Colors 1 >>");
    EXPECT_EQ(UndoPredictor(std::string("\x01\x01\x01\x05\x00\x01", 6), t),
              "\x01\x02\x03\x05\x05\x06");
    EXPECT_THROW(UndoPredictor(std::string("\x09"
                                           "abc",
                                           4),
                               ParseFilterParams("<< /Predictor 12 /Columns 3 >>")),
                 RuntimeError);

    // A chain: ASCIIHex of Flate of Up-predicted rows, parameters given per filter.
    const std::string plain = "0 0 m 10 10 l S\n";
    std::string rows;
    std::string above(4, '\0');
    for (std::size_t i = 0; i < plain.size(); i += 4) {
        const std::string row = plain.substr(i, 4);
        rows.push_back('\x02');
        for (int k = 0; k < 4; ++k)
            rows.push_back(static_cast<char>(row[k] - above[k]));
        above = row;
    }
    FlateEncoder flate;
    const std::string hex = EncodeAsciiHex(flate.Encode(rows, 5));
    EXPECT_EQ(DecodeStream(hex, "[/AHx /Fl]", "[null << /Predictor 12 /Columns 4 >>]"), plain);
    EXPECT_EQ(DecodeStream("plain", "", ""), "plain");
    EXPECT_THROW(DecodeStream("x", "/DCTDecode", ""), RuntimeError);
    EXPECT_THROW(DecodeStream("xyz", "/FlateDecode", ""), RuntimeError);
}

} // namespace
