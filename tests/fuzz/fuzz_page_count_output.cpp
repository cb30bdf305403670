// The page-count tool's output over arbitrary texts: the count is the first line's whole
// number, 0 for anything else, never negative and never a failure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "print/page_count_output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string out(reinterpret_cast<const char*>(data), size);
    const std::int32_t pages = vorn::print::pageCountFromOutput(out);
    if (pages < 0)
        std::abort();
    // Only the first line counts: what follows its line feed changes nothing.
    const std::size_t lf = out.find('\n');
    if (lf != std::string::npos &&
        vorn::print::pageCountFromOutput(out.substr(0, lf + 1) + "12\n") != pages)
        std::abort();
    return 0;
}
