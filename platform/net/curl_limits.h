// The limits every libcurl transfer of the program shares: a transfer that moves no byte for
// its idle time fails, and the close request ends the transfer under way.
#pragma once

#include "platform/stop_request.h"

#include <curl/curl.h>

namespace vorn::platform::net {

// Fails the transfer once it has moved no byte for `idleMs` (rounded up to whole seconds; 0 or
// less: libcurl's own behaviour).
void limitIdle(CURL* c, long idleMs);
// Ends the transfer under way (CURLE_ABORTED_BY_CALLBACK) as soon as `stop` is set; nothing
// without one.
void watchStop(CURL* c, const platform::StopRequest* stop);

// The text of a transfer that the close request ended.
inline constexpr const char* kStoppedText = "stopped by the close request";

} // namespace vorn::platform::net
