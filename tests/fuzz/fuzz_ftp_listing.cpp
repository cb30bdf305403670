// The FTP name listing (NLST) over arbitrary server replies: the names are the listing's
// lines without their line end, never empty, never "." or "..", and never holding a line feed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/net/ftp_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::size_t total = 0;
    for (const std::string& name : vorn::platform::net::parseNameList(body)) {
        if (name.empty() || name == "." || name == ".." || name.find('\n') != std::string::npos)
            std::abort();
        total += name.size();
    }
    if (total > body.size())
        std::abort();
    return 0;
}
