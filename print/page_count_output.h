// The page count in the output of the outside page-count tool: the first line's whole number.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorn::print {

// The text before the first line feed, without a carriage return and the blanks around it,
// as a whole number; 0 when it is empty, not a number, or out of range.
std::int32_t pageCountFromOutput(std::string_view output);

} // namespace vorn::print
