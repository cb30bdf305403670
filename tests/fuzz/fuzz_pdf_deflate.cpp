// The Flate encoder over arbitrary bytes: the first byte picks the level, the rest is the
// stream. Every stream must inflate back to itself, and one encoder, reused, must give the same
// bytes as a fresh one.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pdf/flate_encoder.h"
#include "pdf/inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int level = data[0] % 6;
    const std::uint8_t* in = data + 1;
    const std::size_t n = size - 1;
    static vorn::pdf::FlateEncoder shared;
    std::vector<std::uint8_t> z;
    shared.Encode(in, n, level, z);
    vorn::pdf::FlateEncoder fresh;
    std::vector<std::uint8_t> again;
    fresh.Encode(in, n, level, again);
    if (z != again)
        std::abort();
    int status = -1;
    const std::vector<std::uint8_t> back =
        vorn::pdf::InflateZlib(z.data(), z.size(), n + 1, &status);
    if (status != vorn::pdf::kInflateOk || back.size() != n)
        std::abort();
    for (std::size_t i = 0; i < n; ++i)
        if (back[i] != in[i])
            std::abort();
    // The Adler-32 checksum, most significant byte first, computed byte by byte.
    std::uint32_t a = 1, b = 0;
    for (std::size_t i = 0; i < n; ++i) {
        a = (a + in[i]) % 65521;
        b = (b + a) % 65521;
    }
    const std::uint32_t adler = (b << 16) | a;
    const std::uint8_t* t = z.data() + z.size() - 4;
    if (t[0] != (adler >> 24) || t[1] != ((adler >> 16) & 0xFF) || t[2] != ((adler >> 8) & 0xFF) ||
        t[3] != (adler & 0xFF))
        std::abort();
    return 0;
}
