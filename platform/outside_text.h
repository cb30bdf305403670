// Names and texts that come from outside (a customer's file names and records, a server's
// listing, an archive's entries, a peer's answers) before they become a local name or a line
// someone reads: control bytes are refused in names, and escaped by the one rule below in every
// line of the daily log and the tracking log, in mails and in boxes (their writers apply it),
// so that no outside byte can end a line or begin one of its own.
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

// The same for a text of several lines (a box, a mail) that the server lays out with CR LF
// pairs and tabs: those stay, every other control byte (a lone CR or LF, an escape, NUL) is
// escaped.
std::string escapeControlBytesKeepingLines(std::string_view text);

} // namespace vorn::platform
