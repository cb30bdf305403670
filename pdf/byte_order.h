// Integer readers for file formats and the unsigned adder of the digest code.
#pragma once

#include <cstdint>
#include <span>

namespace vorn::pdf {

// The 2- or 4-byte big-endian integer at a 0-based position; any other size gives 0. Without
// the unsigned flag, 2-byte values above 32767 and 4-byte values above 2^31 - 1 wrap to
// negative. Throws RuntimeError 9 when the bytes end before the value, and 6 (overflow) for an
// unsigned 4-byte value above 2^31 - 1.
std::int32_t ReadIntBE(std::span<const std::uint8_t> bytes, std::int64_t position, int size,
                       bool isUnsigned);

// The unsigned 2- or 4-byte little-endian integer at a 0-based position (a 4-byte value is
// returned as its bit pattern); throws RuntimeError 9 when the bytes end before the value.
std::uint32_t ReadIntLE(std::span<const std::uint8_t> bytes, std::int64_t position, int size);

// The sum of two 32-bit words modulo 2^32, as a signed 32-bit integer.
std::int32_t AddUnsigned(std::int32_t a, std::int32_t b);

} // namespace vorn::pdf
