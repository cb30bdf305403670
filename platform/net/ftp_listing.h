// The names of an FTP name listing (NLST reply body).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn::platform::net {

// One name per line (LF or CR LF); empty lines, "." and ".." are left out.
std::vector<std::string> parseNameList(std::string_view body);

} // namespace vorn::platform::net
