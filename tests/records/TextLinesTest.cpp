// The one line splitter of the records: CR LF, CR and LF each end a line, a last line without
// its end counts, a line beyond the last reads as "", and a guarded read refuses what a customer
// plants and what is larger than its limit.
#include "records/text_lines.h"

#include "records_share.h"

#include <gtest/gtest.h>

using namespace vorn::records;
using vorn::platform::Refusal;

namespace {

// SIZE_MAX as maxLines stands for no limit.
struct SplitCase {
    const char* text;
    size_t maxLines;
    std::vector<std::string> lines;
};

TEST(TextLines, SplitsAtEveryKindOfLineEnd) {
    // CR LF counts as one end only when the two stand together in that order: in "a\r\r\nb" the
    // first CR ends "a" and the pair after it ends an empty line. Text past maxLines is dropped,
    // not added to the last line.
    const SplitCase cases[] = {
        {"", SIZE_MAX, {}},
        {"a", SIZE_MAX, {"a"}},
        {"a\r\n", SIZE_MAX, {"a"}},
        {"a\r\nb", SIZE_MAX, {"a", "b"}},
        {"a\nb\rc\r\nd", SIZE_MAX, {"a", "b", "c", "d"}},
        {"a\r\n\r\n", SIZE_MAX, {"a", ""}},
        {"\r\n\r\nx", SIZE_MAX, {"", "", "x"}},
        {"a\n\rb", SIZE_MAX, {"a", "", "b"}}, // LF then CR: two line ends
        {"a\r\r\nb", SIZE_MAX, {"a", "", "b"}},
        {"h\r\nr\r\nrest\r\nmore", 2, {"h", "r"}},
        {"h\r\nr", 1, {"h"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(splitLines(c.text, c.maxLines), c.lines);
        // The class must split exactly as the free function does, limit included.
        EXPECT_EQ(TextLines(c.text, c.maxLines).all(), c.lines);
    }
}

TEST(TextLines, JoinedLinesSplitBackToThemselves) {
    const std::vector<std::vector<std::string>> cases = {
        {"one"}, {"", "x", ""}, {"dd-mm-yyyy", "code", "CONSEGNATO ALLE POSTE", "", "", ""}};
    for (const auto& lines : cases) {
        // Every line gets its end, the last one too. That is what keeps an empty last line: {"",
        // "x", ""} becomes "\r\nx\r\n\r\n" and splits back to three lines.
        const std::string bytes = joinLines(lines);
        EXPECT_TRUE(bytes.ends_with("\r\n"));
        EXPECT_EQ(splitLines(bytes), lines);
    }
    EXPECT_EQ(joinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
    // No lines give no bytes, which matches the split of an empty text into no lines.
    EXPECT_EQ(joinLines({}), "");
}

TEST(TextLines, ALineBeyondTheLastReadsEmpty) {
    const TextLines lines("first\r\nsecond");
    EXPECT_EQ(lines.count(), 2u);
    EXPECT_EQ(lines.line(0), "first");
    EXPECT_EQ(lines.line(1), "second");
    EXPECT_EQ(lines.line(2), "");
    EXPECT_EQ(lines.line(100), "");
    // An object without any text answers in the same way, so callers can ask for a line without
    // checking the count first.
    EXPECT_EQ(TextLines().line(0), "");
}

TEST(TextLines, AGuardedReadRefusesPlantedNamesAndLargerFiles) {
    vorn::test::RecordsShare share;
    vorn::test::TestFolder::write(share.at("ok.txt"), "a\r\nb\r\n");
    vorn::test::TestFolder::write(share.at("big.txt"), std::string(2000, 'x') + "\r\n");
    share.plantLink("link.txt");
    share.plantFifo("fifo.txt");

    // Set to the opposite of the expected results, so the successful read has to overwrite both.
    Refusal why = Refusal::Failed;
    bool tooLarge = true;
    TextLines ok = TextLines::readGuarded(share.files, "X:\\ok.txt", 100, why, tooLarge);
    EXPECT_EQ(ok.all(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(why, Refusal::None);
    EXPECT_FALSE(tooLarge);

    // At 2002 bytes against a limit of 1000 nothing is returned, not even a first part of the
    // file.
    TextLines big = TextLines::readGuarded(share.files, "X:\\big.txt", 1000, why, tooLarge);
    EXPECT_TRUE(big.empty());
    EXPECT_TRUE(tooLarge);

    EXPECT_TRUE(TextLines::readGuarded(share.files, "X:\\link.txt", why).empty());
    EXPECT_EQ(why, Refusal::Link);
    EXPECT_TRUE(TextLines::readGuarded(share.files, "X:\\fifo.txt", why).empty());
    EXPECT_EQ(why, Refusal::Fifo);
    // An absent file also gives no lines, but its reason differs from that of a planted link or
    // FIFO.
    EXPECT_TRUE(TextLines::readGuarded(share.files, "X:\\none.txt", why).empty());
    EXPECT_EQ(why, Refusal::Missing);
}

} // namespace
