// The one source of time of the program. Code that needs the date or the time asks a Clock
// once and uses that reading, so a line or a name never mixes two moments; tests set the time
// with ManualClock, end-to-end checks run the real clock under libfaketime.
#pragma once

#include "platform/datetime.h"

namespace vorn::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Local wall-clock date and time (VB's Now, with milliseconds).
    virtual DateTime now() const = 0;

    DateTime today() const { return now().date(); }
    // Seconds since midnight with fractions (VB's Timer).
    double timer() const { return now().secondsSinceMidnight(); }
    // Lets `ms` milliseconds pass (a job waiting for the next minute): the system clock
    // sleeps, a clock that tests or benchmarks drive moves on at once.
    virtual void sleepFor(int64_t ms);
};

// The system's local time (clock_gettime + localtime_r, so TZ and libfaketime apply).
class SystemClock final : public Clock {
public:
    DateTime now() const override;
};

// A clock that stands still until the test moves it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(DateTime start = DateTime::ymd(2025, 1, 2, 8, 0, 0)) : now_(start) {}
    DateTime now() const override { return now_; }
    void set(DateTime t) { now_ = t; }
    void advanceSeconds(int64_t s) { now_ = now_.addSeconds(s); }
    void advanceMilliseconds(int64_t ms) { now_ = now_.addMilliseconds(ms); }
    void sleepFor(int64_t ms) override { advanceMilliseconds(ms); }

private:
    DateTime now_;
};

} // namespace vorn::platform
