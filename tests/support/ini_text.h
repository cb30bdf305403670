// The INI texts of a scratch program folder: the share table that maps the five shares to local
// folders, and an INI made of (section, line) pairs.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vorn::test {

// The share table's section for the five shares every scratch program folder maps; a test
// appends its own lines (more shares, a [Drives] section).
inline constexpr const char* kShares = "[Shares]\r\n"
                                       "\\\\srv\\intake=shares/intake\r\n"
                                       "\\\\srv\\vorn=shares/vorn\r\n"
                                       "\\\\srv\\job=shares/job\r\n"
                                       "\\\\srv\\bak=shares/bak\r\n"
                                       "\\\\srv\\prod=shares/prod\r\n";

using IniLines = std::vector<std::pair<std::string, std::string>>;

// The lines as INI text (CRLF): grouped by section without regard to letter case, each section
// written with the spelling it first has, the lines of a section in their order.
std::string iniText(const IniLines& lines);

} // namespace vorn::test
