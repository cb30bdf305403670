/*
 * Splits a name listing at its line feeds in one forward pass, so "a\r\n.\r\nb" yields "a" and
 * "b".
 */
#include "platform/net/ftp_listing.h"

namespace vorn::platform::net {

std::vector<std::string> parseNameList(std::string_view body) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('\n', start);
        // The last line may lack its line feed; it then runs to the body's end.
        if (end == std::string_view::npos)
            end = body.size();
        std::string name(body.substr(start, end - start));
        if (!name.empty() && name.back() == '\r')
            name.pop_back();
        if (!name.empty() && name != "." && name != "..")
            names.push_back(std::move(name));
        start = end + 1;
    }
    return names;
}

} // namespace vorn::platform::net
