// The page count in the output of the outside page-count tool: either a number on the first
// line (a tool that prints a count), or a page listing, one "page N: ..." line per page (a
// tool that walks the pages, as "qpdf --show-pages" does).
#pragma once

#include <cstdint>
#include <string_view>

namespace vorn::print {

// The count of either form: the first line's number when the first line is one, else the
// pages of the listing; 0 for anything else.
std::int32_t pageCountFromOutput(std::string_view output);

// The text before the first line feed, without a carriage return and the blanks around it,
// as a whole number; 0 when it is empty, not a number, or out of range.
std::int32_t pageCountFromFirstLine(std::string_view output);

// The pages of a listing: lines "page 1: ...", "page 2: ...", ... numbered from 1 in order,
// each followed by its indented lines (beginning with a blank). 0 unless every line is one
// of these and the output ends with a line feed: a line of any other form (an error message,
// a warning) or an output cut short leaves the listing unproven.
std::int32_t pageCountFromListing(std::string_view output);

} // namespace vorn::print
