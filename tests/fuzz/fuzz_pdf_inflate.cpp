// Inflate over arbitrary bytes: it decodes or throws InflateError, within its output cap.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pdf/inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out;
    const std::size_t cap = std::size_t{1} << 22;
    try {
        vorn::pdf::Inflate(data, size, out, cap);
        if (out.size() > cap)
            std::abort();
    } catch (const vorn::pdf::InflateError&) {
    }
    return 0;
}
