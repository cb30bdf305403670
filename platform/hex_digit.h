// The value of one hexadecimal digit, either case. Header-only and dependency-free, so the
// engines read the hexadecimal forms of their formats with it as the application does.
#pragma once

namespace vorn::platform {

// 0 to 15 for "0"-"9", "a"-"f" and "A"-"F"; -1 for any other character.
constexpr int hexDigitValue(int c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace vorn::platform
