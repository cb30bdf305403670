// Names and texts that come from outside (a server's listing, an archive's entries) before they
// become a local name or a log line: control bytes are refused in names and escaped in logs.
#pragma once

#include <string>
#include <string_view>

namespace vorn::platform {

// True when the text holds a byte below 0x20 or DEL (0x7F): a line feed, a carriage return, a
// tab, an escape sequence, NUL.
bool hasControlBytes(std::string_view text);

// The text with every control byte written as "\xNN" (two upper-case hex digits), so that one
// outside name stays one line.
std::string escapeControlBytes(std::string_view text);

} // namespace vorn::platform
