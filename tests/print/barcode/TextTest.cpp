#include <gtest/gtest.h>

#include "print/barcode/dm_text.h"

namespace vorn::print::barcode::datamatrix {
namespace {

TEST(Tilde, Escapes) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"A~~B", "A~B"},
        {"~d065", "A"},
        {"~h41", "A"},
        {"~x12", "~x12"},
        {"AB~", "AB"},
        {"AB~d1", "ABd1"}, // fewer than three characters follow: tilde dropped
        {"~d255~d000X", std::string("\xFF\x00X", 3)},
        {"~d300", "\xFF"},   // above 255 gives 255
        {"~d07xY", "\x07Y"}, // the number ends at the first non-digit
        {"~d6", "d6"},       // only two characters follow
        {"~d65", "A"},       // the (up to) three characters after the d
        {"~hff~h0A", "\xFF\n"},
        {"~hZZ9", std::string("\x00"
                              "9",
                              2)}, // no hex digit gives 0
        {"~h4G", "\x04"},          // a non-digit ends the number
        {"~~~~", "~~"},
        {"x~", "x"},
        {"caff~d232 ~h41", "caff\xE8 A"},
        {"~A~B~C", "~A~BC"}, // other tildes stay; the last has two after it
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_TRUE(ProcessTilde(c.in, out)) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(Tilde, NegativeDecimalFails) {
    std::string out;
    EXPECT_FALSE(ProcessTilde("A~d-12", out));
    EXPECT_TRUE(ProcessTilde("A~d+12", out));
    EXPECT_EQ(out, "A\x0C");
}

TEST(Utf8, FromCp1252) {
    EXPECT_EQ(ToUTF8(std::string_view("caff\xE9")), "caff\xC3\xA9");
    EXPECT_EQ(ToUTF8(std::string_view("\x80")), "\xE2\x82\xAC"); // euro sign
    EXPECT_EQ(ToUTF8(std::string_view("\x9F\x81")), "\xC5\xB8\xC2\x81");
    EXPECT_EQ(ToUTF8(std::string_view("plain")), "plain");
}

TEST(Utf8, FromUtf16IsRealUtf8) {
    // A surrogate pair is one four-byte sequence, never two encoded halves.
    EXPECT_EQ(ToUTF8(std::u16string_view(u"\U0001F600")), "\xF0\x9F\x98\x80");
    EXPECT_EQ(ToUTF8(std::u16string_view(u"\u00E9\u20AC")), "\xC3\xA9\xE2\x82\xAC");
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(ToUTF8(std::u16string_view(lone)), "a\xEF\xBF\xBD"
                                                 "b");
}

} // namespace
} // namespace vorn::print::barcode::datamatrix
