#include <gtest/gtest.h>
#include <string>

// The program's text is Windows-1252: literals must arrive as single bytes.
TEST(Build, LiteralsAreWindows1252) {
    const std::string s = "è¦§®";
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(static_cast<unsigned char>(s[0]), 0xE8);
    EXPECT_EQ(static_cast<unsigned char>(s[1]), 0xA6);
    EXPECT_EQ(static_cast<unsigned char>(s[2]), 0xA7);
    EXPECT_EQ(static_cast<unsigned char>(s[3]), 0xAE);
}
