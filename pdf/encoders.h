// The stream encoders besides Flate: LZW (PDF LZWDecode, early change), RunLength, ASCII85
// and ASCIIHex. Each returns the encoded bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::pdf {

// LZW with 9-bit codes growing to 9 + level bits at most (level 0..3; above 3 is taken as 3);
// the table restarts with a clear code when it is full.
std::string EncodeLzw(std::string_view data, int level);
// Runs of up to 128 equal bytes and literal stretches of up to 128 bytes, then the end marker.
std::string EncodeRunLength(std::string_view data);
// Base-85 groups ("z" for four zero bytes), then "~>".
std::string EncodeAscii85(std::string_view data);
// Two upper-case hexadecimal digits per byte; with the marker, ">" follows.
std::string EncodeAsciiHex(std::string_view data, bool endMarker = true);

} // namespace vorn::pdf
