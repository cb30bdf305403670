// Big- and little-endian readers and the unsigned adder.
#include <gtest/gtest.h>

#include "pdf/byte_order.h"
#include "pdf/errors.h"

using namespace vorn::pdf;

TEST(ByteOrder, ReadIntBE) {
    const std::uint8_t ff[] = {0xFF, 0xFF, 0xFF, 0xFF};
    const std::uint8_t min[] = {0x80, 0x00, 0x00, 0x00};
    const std::uint8_t mixed[] = {0x00, 0x01, 0x02, 0x03, 0x04};
    // Two FF bytes make 65535; read as signed, 65536 is taken off and -1 is left.
    EXPECT_EQ(ReadIntBE(ff, 0, 2, false), -1);
    EXPECT_EQ(ReadIntBE(ff, 0, 2, true), 65535);
    EXPECT_EQ(ReadIntBE(ff, 0, 4, false), -1);
    EXPECT_EQ(ReadIntBE(min, 0, 4, false), INT32_MIN);
    EXPECT_EQ(ReadIntBE(mixed, 1, 4, true), 0x01020304);
    EXPECT_EQ(ReadIntBE(mixed, 0, 3, true), 0); // other sizes give 0
    // Gives the number of the error raised, or 0 when none is, so a call that wrongly succeeds
    // fails the comparison instead of ending the test.
    const auto number = [](auto&& call) {
        try {
            call();
        } catch (const RuntimeError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(number([&] { ReadIntBE(ff, 0, 4, true); }), 6);     // does not fit a Long
    // Four bytes from offset 3 would reach index 6, but the array ends at index 4.
    EXPECT_EQ(number([&] { ReadIntBE(mixed, 3, 4, false); }), 9); // bytes run out
    EXPECT_EQ(number([&] { ReadIntBE(mixed, -1, 2, false); }), 9);
    EXPECT_EQ(ReadIntLE(mixed, 1, 2), 0x0201u);
    EXPECT_EQ(ReadIntLE(ff, 0, 4), 0xFFFFFFFFu);
    EXPECT_EQ(number([&] { ReadIntLE(mixed, 4, 2); }), 9);
}

TEST(ByteOrder, AddUnsigned) {
    EXPECT_EQ(AddUnsigned(-1, 1), 0);
    // The sum wraps at 32 bits: 0x7FFFFFFF plus 1 is 0x80000000, which reads as INT32_MIN.
    EXPECT_EQ(AddUnsigned(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(AddUnsigned(-2, -2), -4);
    EXPECT_EQ(AddUnsigned(0x12345678, 0x11111111), 0x23456789);
}
