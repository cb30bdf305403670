/*
 * Detects control bytes and rewrites them as visible text; both public escape functions run the
 * same single pass and differ only in whether CR LF pairs and tabs survive.
 */
#include "platform/outside_text.h"

namespace vorn::platform {

namespace {

// Takes an unsigned char because plain char may be signed: a byte of 0x80 or above would then be
// negative and pass for one below 0x20.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

std::string escaped(std::string_view text, bool keepLines) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const auto c = static_cast<unsigned char>(ch);
        if (keepLines && ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\r\n";
            ++i;
        } else if (keepLines && ch == '\t') {
            out += ch;
        } else if (isControl(c)) {
            // An escape byte 0x1B gives "\x1B".
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace

bool hasControlBytes(std::string_view text) {
    for (const char c : text)
        if (isControl(static_cast<unsigned char>(c)))
            return true;
    return false;
}

std::string escapeControlBytes(std::string_view text) { return escaped(text, false); }

std::string escapeControlBytesKeepingLines(std::string_view text) { return escaped(text, true); }

} // namespace vorn::platform
