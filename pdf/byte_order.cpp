// Integer readers and the unsigned adder.
#include "pdf/byte_order.h"

#include "pdf/errors.h"

namespace vorn::pdf {

namespace {

// Decodes 2- and 4-byte integers from a byte span and adds 32-bit words modulo 2^32. Both readers
// return 0 for other sizes before they reach this range check, so an unsupported size never
// throws, even at a bad position.
void CheckRange(std::span<const std::uint8_t> bytes, std::int64_t position, int size) {
    if (position < 0 || position + size > static_cast<std::int64_t>(bytes.size()))
        throw RuntimeError(err::kSubscript);
}

} // namespace

std::int32_t ReadIntBE(std::span<const std::uint8_t> bytes, std::int64_t position, int size,
                       bool isUnsigned) {
    if (size != 2 && size != 4)
        return 0;
    CheckRange(bytes, position, size);
    const auto* p = bytes.data() + position;
    if (size == 2) {
        std::int32_t value = p[0] * 256 + p[1];
        // Two's complement by hand: FF FE reads as 65534 and becomes -2, while 7F FF stays 32767.
        if (!isUnsigned && value > 32767)
            value -= 65536;
        return value;
    }
    // Each byte is widened to unsigned first, because shifting a promoted int by 24 could reach
    // the sign bit.
    const std::uint32_t value = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
    if (value > 0x7FFFFFFFu && isUnsigned)
        throw RuntimeError(err::kOverflow);
    return static_cast<std::int32_t>(value);
}

std::uint32_t ReadIntLE(std::span<const std::uint8_t> bytes, std::int64_t position, int size) {
    if (size != 2 && size != 4)
        return 0;
    CheckRange(bytes, position, size);
    const auto* p = bytes.data() + position;
    std::uint32_t value = 0;
    // Starts at the last, most significant byte: 34 12 gives 0x12, then 0x1234.
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

std::int32_t AddUnsigned(std::int32_t a, std::int32_t b) {
    // Unsigned addition wraps, where signed overflow would be undefined.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

} // namespace vorn::pdf
