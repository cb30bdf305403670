// The RTF reader of broadcast messages over arbitrary bytes: it answers a document or RtfError,
// never anything worse, and what it read, written and read again, is the same document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "backoffice/rich_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::backoffice;
    const std::string input(reinterpret_cast<const char*>(data), size);
    RichText text;
    try {
        text = rtfRead(input);
    } catch (const RtfError&) {
        return 0;
    }
    const std::string written = rtfWrite(text);
    if (!(rtfRead(written) == text) || rtfWrite(rtfRead(written)) != written)
        std::abort();
    return 0;
}
