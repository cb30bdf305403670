// Metadata records and file-name tokens of the intake over arbitrary texts: the record is the
// file's second line, split into its ";" fields; the token table picks at most one rule, and
// the rule it picks holds a token found in the path.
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
    // The record: the second line of the metadata file, as the intake reads it.
    const std::vector<std::string> lines = records::splitLines(content, 2);
    if (lines.size() > 2)
        std::abort();
    for (const std::string& l : lines)
        if (l.find('\n') != std::string::npos || l.find('\r') != std::string::npos)
            std::abort();
    if (lines.size() == 2) {
        const std::vector<std::string> fields = vb::Split(lines[1] + ";;", ";");
        if (fields.size() < 3)
            std::abort();
    }
    // The path's tokens: the rule chosen holds a token of the path (letter case ignored).
    if (const jobs::CodeRule* rule = jobs::chooseRule(content)) {
        if (vb::UCase(content).find(rule->token) == std::string::npos)
            std::abort();
    }
    jobs::isPoolFailure(content);
    return 0;
}
