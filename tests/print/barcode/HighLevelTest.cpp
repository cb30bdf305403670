#include <gtest/gtest.h>

#include "print/barcode/dm_high_level.h"

namespace vorn::print::barcode::datamatrix {
namespace {

std::string PlanText(const std::vector<std::uint8_t>& plan) {
    std::string s;
    for (std::uint8_t m : plan)
        s += m == 255 ? '.' : static_cast<char>('0' + m);
    return s;
}

TEST(Planner, ModesAndCounts) {
    struct Case {
        std::string text;
        std::string plan; // one digit per character, "." for the end marker
        int count;
    } cases[] = {
        {"987654", "000000.", 3},
        {"A", "0.", 1},
        {"ABCDEF", "111111.", 5},
        {"ABCDEFGHIJKL", "111111111111.", 9}, // 8 codewords + latch
        {"hello world", "00222222222.", 9},   // ASCII "he", then Text
        {"*>**>*", "333333.", 5},             // X12 beats ASCII and C40
        {"a*>**>**>**>*b", "03333333333330.", 12},
        {"\xE9", "0.", 2},                            // Upper Shift
        {std::string(10, '\xE9'), "5555555555.", 12}, // Base 256: latch, length, data
        {"1A", "00.", 2},
        {"AB", "00.", 2},                 // C40 would end inside a triple
        {"ABC1", "0000.", 4},             // a C40 run would cost 5
        {"ABCDEFGHI1", "0111111111.", 8}, // "A", latch, 6: ends in C40
    };
    Planner planner;
    for (const Case& c : cases) {
        std::vector<std::uint8_t> plan;
        EXPECT_EQ(planner.PlanEncodation(c.text, plan), c.count) << c.text;
        EXPECT_EQ(PlanText(plan), c.plan) << c.text;
    }
}

TEST(Planner, PostcardTextFitsTheLargestRectangle) {
    // Service, contract and product codes, postal codes, fixed fillers, counters and a
    // 12-digit tracking code: digits, capitals and spaces only.
    const std::string text =
        "AR1 30123456 MKT 37100 VR 00000 000001 0003 OXL 123456789012 00000 01 AB";
    ASSERT_EQ(text.size(), 72u);
    Planner planner;
    std::vector<std::uint8_t> plan;
    const int count = planner.PlanEncodation(text, plan);
    EXPECT_GE(count, 40);
    EXPECT_LE(count, 49);
    for (std::size_t i = 0; i < text.size(); ++i)
        EXPECT_TRUE(plan[i] == 0 || plan[i] == 1) << i; // ASCII digit pairs and C40 runs
}

TEST(Planner, LongBase256RunCountsItsSecondLengthCodeword) {
    Planner planner;
    std::vector<std::uint8_t> plan;
    EXPECT_EQ(planner.PlanEncodation(std::string(249, '\xE9'), plan), 2 + 249);
    EXPECT_EQ(planner.PlanEncodation(std::string(250, '\xE9'), plan), 3 + 250);
    EXPECT_EQ(planner.PlanEncodation(std::string(600, '\xE9'), plan), 3 + 600);
}

} // namespace
} // namespace vorn::print::barcode::datamatrix
