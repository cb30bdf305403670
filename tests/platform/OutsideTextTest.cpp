// The one escaping rule for text from outside in lines someone reads: every control byte as
// "\xNN" in a log line; in a text of several lines (a box, a mail) the CR LF pairs and tabs the
// server lays it out with stay and every other control byte is escaped.
#include "platform/outside_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace vorn::platform;

TEST(OutsideText, ControlBytesAreEscapedByOneRule) {
    const struct {
        std::string in, line, lines;
    } cases[] = {
        {"plain text \xE8 | ; -x", "plain text \xE8 | ; -x", "plain text \xE8 | ; -x"},
        {"a\r\nb", "a\\x0D\\x0Ab", "a\r\nb"},
        {"a\nb\rc", "a\\x0Ab\\x0Dc", "a\\x0Ab\\x0Dc"},
        {"\r\r\n\n", "\\x0D\\x0D\\x0A\\x0A", "\\x0D\r\n\\x0A"},
        {"tab\there", "tab\\x09here", "tab\there"},
        {std::string("nul\0!", 5), "nul\\x00!", "nul\\x00!"},
        {"\x1B[2J\x7F\x1F", "\\x1B[2J\\x7F\\x1F", "\\x1B[2J\\x7F\\x1F"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(escapeControlBytes(c.in), c.line);
        EXPECT_EQ(escapeControlBytesKeepingLines(c.in), c.lines);
        EXPECT_EQ(hasControlBytes(c.in), c.in != c.line);
        // Escaped once is escaped for good.
        EXPECT_EQ(escapeControlBytes(c.line), c.line);
        EXPECT_EQ(escapeControlBytesKeepingLines(c.lines), c.lines);
    }
}
