#include "print/page_count_output.h"

#include "platform/vb_text.h"

#include <string>

namespace vorn::print {

std::int32_t pageCountFromOutput(std::string_view output) {
    std::string first(output.substr(0, output.find('\n')));
    while (!first.empty() && (first.back() == '\r' || first.back() == ' '))
        first.pop_back();
    first = vb::Trim(first);
    if (first.empty() || !vb::IsNumeric(first))
        return 0;
    try {
        const std::int32_t n = vb::CLng(first);
        return n < 0 ? 0 : n;
    } catch (const vb::VbError&) {
        return 0;
    }
}

} // namespace vorn::print
