// The code-pool files over arbitrary contents: each line is a pool entry; an 11-character
// entry gets its check digit (12 characters, the entry in front), any other entry the length
// error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "jobs/intake_text.h"
#include "platform/vb_text.h"
#include "records/text_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn;
    const std::string content(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : records::splitLines(content)) {
        vb::IsNumeric(line);
        const std::string code = jobs::chkdgtRACCMARKET(line);
        if (line.size() == 11) {
            if (code.size() != 12 || code.compare(0, 11, line) != 0)
                std::abort();
        } else if (code != jobs::kLengthError) {
            std::abort();
        }
    }
    return 0;
}
