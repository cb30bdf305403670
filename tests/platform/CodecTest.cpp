/*
 * Converts text between Windows-1252 and UTF-8 and checks both directions. The bytes that the code
 * page defines are compared with iconv, then a round trip takes in every byte value, and fixed
 * literals settle what iconv can't: undefined bytes, characters without a code-page byte, and
 * malformed UTF-8.
 */
#include "platform/codec.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

using namespace vorn::platform;

namespace {

// glibc's own converter as the independent oracle for the bytes the code page defines.
std::string iconvCp1252ToUtf8(const std::string& in) {
    iconv_t cd = iconv_open("UTF-8", "CP1252");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // A code-page character takes at most three bytes in UTF-8, so four per input byte leave iconv
    // enough room.
    std::string out(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        return "<iconv error>";
    out.resize(out.size() - dstLeft);
    return out;
}

} // namespace

TEST(Codec, DefinedBytesMatchIconv) {
    for (int b = 1; b < 256; ++b) {
        // The code page leaves these five bytes undefined and iconv rejects them, so there is
        // nothing to compare with.
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            continue;
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(cp1252ToUtf8(one), iconvCp1252ToUtf8(one)) << "byte " << b;
    }
}

TEST(Codec, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // The undefined bytes come back only because each maps to the code point of its own value, as
    // 0x81 to U+0081.
    const std::string utf8 = cp1252ToUtf8(all);
    EXPECT_TRUE(isValidUtf8(utf8));
    EXPECT_EQ(utf8ToCp1252(utf8), all);
}

TEST(Codec, KnownCharacters) {
    EXPECT_EQ(cp1252ToUtf8("\x80"), "\xE2\x82\xAC"); // euro sign
    EXPECT_EQ(cp1252ToUtf8("\xA6"), "\xC2\xA6");     // broken bar of the log lines
    EXPECT_EQ(cp1252ToUtf8("\xC8"), "\xC3\x88");     // capital E grave
    EXPECT_EQ(cp1252ToUtf8("\x81"), "\xC2\x81");     // undefined byte keeps its value
    EXPECT_EQ(utf8ToCp1252("Citt\xC3\xA0 \xE2\x82\xAC"), "Citt\xE0 \x80");
    EXPECT_EQ(unicodeToCp1252(0x0178), 0x9F);
    EXPECT_EQ(unicodeToCp1252(0x0142), -1);
}

TEST(Codec, UnmappableAndMalformedInputBecomesReplacement) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"\xC5\x82\xC3\xB3"
         "d\xC5\xBA",
         "?\xF3"
         "d?"}, // Polish letters outside the code page
        {"a\xFF"
         "b",
         "a?b"},                     // stray byte
        {"\xC0\xAF", "??"},          // overlong slash
        {"\xED\xA0\x80", "???"},     // surrogate
        {"\xE2\x82", "??"},          // truncated sequence
        {"\xF0\x9F\x98\x80!", "?!"}, // emoji
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8ToCp1252(c.in), c.out) << c.in;
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));
    EXPECT_EQ(utf8ToCp1252("x\xE2\x82\xAC", '_'), "x\x80");
    EXPECT_EQ(utf8ToCp1252("x\xC5\x82", '_'), "x_");
}
