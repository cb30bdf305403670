/*
 * Turns the text printed by a page-count tool into a number, with 0 standing for no usable answer.
 * The first line is tried as a plain count, and the text is parsed as a page listing only when
 * that gives 0.
 */
#include "print/page_count_output.h"

#include "platform/vb_text.h"

#include <string>

namespace vorn::print {

namespace {

// The page number of a listing line "page N: ...", 0 when the line is not one.
std::int64_t listedPage(std::string_view line) {
    constexpr std::string_view kHead = "page ";
    if (line.substr(0, kHead.size()) != kHead)
        return 0;
    std::size_t at = kHead.size();
    std::int64_t n = 0;
    const std::size_t digits = at;
    // Ten digits at most keep n far from overflow; an eleventh is left unread and then fails the
    // colon test.
    while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - digits < 10)
        n = n * 10 + (line[at++] - '0');
    if (at == digits || at >= line.size() || line[at] != ':')
        return 0;
    return n;
}

} // namespace

std::int32_t pageCountFromOutput(std::string_view output) {
    const std::int32_t n = pageCountFromFirstLine(output);
    return n > 0 ? n : pageCountFromListing(output);
}

std::int32_t pageCountFromFirstLine(std::string_view output) {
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

std::int32_t pageCountFromListing(std::string_view output) {
    // The closing line feed also guarantees that each find below succeeds, so lf is never npos.
    if (output.empty() || output.back() != '\n')
        return 0;
    std::int64_t pages = 0;
    std::size_t at = 0;
    while (at < output.size()) {
        const std::size_t lf = output.find('\n', at);
        std::string_view line = output.substr(at, lf - at);
        at = lf + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (pages > 0 && !line.empty() && (line[0] == ' ' || line[0] == '\t'))
            continue; // a detail of the page above
        // After page 1, a line for page 3 gives 3 against the expected 2 and voids the whole
        // count; an empty line gives 0 and does the same.
        if (listedPage(line) != pages + 1 || pages >= 0x7FFFFFFF)
            return 0;
        ++pages;
    }
    return static_cast<std::int32_t>(pages);
}

} // namespace vorn::print
