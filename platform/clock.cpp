#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace vorn::platform {

void Clock::sleepFor(int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

DateTime SystemClock::now() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    const time_t secs = ts.tv_sec;
    localtime_r(&secs, &local);
    // tm_sec may be 60 on a leap second; the value type has no room for it.
    const int sec = local.tm_sec > 59 ? 59 : local.tm_sec;
    auto t = DateTime::make(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                            local.tm_min, sec, static_cast<int>(ts.tv_nsec / 1'000'000));
    return t ? *t : DateTime();
}

} // namespace vorn::platform
