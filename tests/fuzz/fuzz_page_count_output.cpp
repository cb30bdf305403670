// The page-count tool's output over arbitrary texts: the count is the first line's whole
// number, or else the pages of a "page N:" listing, 0 for anything else, never negative and
// never a failure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "print/page_count_output.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::print;
    const std::string out(reinterpret_cast<const char*>(data), size);
    const std::int32_t pages = pageCountFromOutput(out);
    const std::int32_t first = pageCountFromFirstLine(out);
    const std::int32_t listed = pageCountFromListing(out);
    if (pages < 0 || first < 0 || listed < 0)
        std::abort();
    // The first line's number decides where there is one; the listing only where not.
    if (pages != (first > 0 ? first : listed))
        std::abort();
    // Only the first line counts for a number: what follows its line feed changes nothing.
    const std::size_t lf = out.find('\n');
    if (lf != std::string::npos && pageCountFromFirstLine(out.substr(0, lf + 1) + "12\n") != first)
        std::abort();
    // A listing is counted whole or not at all: a line of another form after it, or the
    // output cut before its last line feed, leaves no count.
    if (listed > 0) {
        if (pageCountFromListing(out + "qpdf: damaged file\n") != 0 ||
            pageCountFromListing(out.substr(0, out.size() - 1)) != 0)
            std::abort();
        if (pageCountFromListing(out + "page " + std::to_string(listed + 1) + ": 1 0 R\n") !=
            listed + 1)
            std::abort();
    }
    return 0;
}
