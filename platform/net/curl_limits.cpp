/*
 * Sets libcurl options on a handle that the caller owns; curl_easy_reset undoes them, so they must
 * be set again after it.
 */
#include "platform/net/curl_limits.h"

namespace vorn::platform::net {

namespace {

// A non-zero answer makes libcurl abort the transfer.
int stopProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return platform::stopRequested(static_cast<const platform::StopRequest*>(user)) ? 1 : 0;
}

} // namespace

void limitIdle(CURL* c, long idleMs) {
    if (idleMs <= 0)
        return;
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl counts whole seconds here: 1 ms gives 1 and 1500 ms gives 2.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, (idleMs + 999) / 1000);
}

void watchStop(CURL* c, const platform::StopRequest* stop) {
    if (!stop)
        return;
    // Progress calls are off by default, and the function below would not be called.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, stopProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA,
                     static_cast<void*>(const_cast<platform::StopRequest*>(stop)));
}

} // namespace vorn::platform::net
