// A local date and time as the VB runtime handles it: a value whose whole days count from
// 30 December 1899 (the serial date of day 0) with a time of day to the millisecond. No time
// zone: the clock hands out local wall-clock time, as VB's Now does.
#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <iosfwd>
#include <optional>
#include <string>

namespace vorn::platform {

class DateTime {
public:
    static constexpr int64_t kMsPerDay = 86'400'000;

    // Day 0 at midnight: 30 December 1899 00:00:00, the zero of a serial date.
    constexpr DateTime() = default;

    // An exact calendar date and time; nullopt when a field is out of range (month 13,
    // 30 February, hour 24 ...) or the year lies outside 100..9999.
    static std::optional<DateTime> make(int year, int month, int day, int hour = 0, int minute = 0,
                                        int second = 0, int millisecond = 0);
    // Like make() for values known to be valid; throws std::invalid_argument otherwise.
    static DateTime ymd(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0);

    // DateSerial: month and day out of range carry over (month 13 is January of the next
    // year, day 0 the last day of the month before); years 0..29 mean 2000..2029 and
    // 30..99 mean 1930..1999.
    static DateTime DateSerial(int year, int month, int day);
    // TimeSerial on day 0: hours, minutes and seconds carry over in the same way.
    static DateTime TimeSerial(int hour, int minute, int second);

    // A serial date: whole days since day 0 plus the fraction of a day. Negative serials keep
    // the VB runtime's encoding: -1.25 is 29 December 1899 at 06:00.
    // The calendar's range as serials: 1 Jan 100 and the last moment of 31 Dec 9999.
    static constexpr double kFirstSerial = -657434.0;
    static constexpr double kLastSerial = 2958465.99999;
    static DateTime fromSerial(double serial);
    double serial() const;

    static constexpr DateTime fromMilliseconds(int64_t msSinceDay0) {
        DateTime d;
        d.ms_ = msSinceDay0;
        return d;
    }
    constexpr int64_t milliseconds() const { return ms_; }

    // Whole days since day 0 (floor), and the time of day.
    int64_t dayNumber() const;
    int64_t msOfDay() const;
    double secondsSinceMidnight() const { return static_cast<double>(msOfDay()) / 1000.0; }

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    int dayOfYear() const;
    // Weekday with Sunday = 1 ... Saturday = 7, as VB's Weekday gives by default.
    int weekday() const;
    // Weekday with Monday = 1 ... Sunday = 7.
    int weekdayFromMonday() const;
    static bool isLeapYear(int year);
    static int daysInMonth(int year, int month);

    DateTime date() const; // midnight of the same day
    DateTime addDays(int64_t days) const { return fromMilliseconds(ms_ + days * kMsPerDay); }
    DateTime addSeconds(int64_t seconds) const { return fromMilliseconds(ms_ + seconds * 1000); }
    DateTime addMilliseconds(int64_t ms) const { return fromMilliseconds(ms_ + ms); }
    // DateAdd by months: the day is cut to the length of the target month (31 January plus
    // one month is 28 or 29 February).
    DateTime addMonths(int months) const;
    DateTime addYears(int years) const { return addMonths(years * 12); }

    // DateDiff("d"): calendar days from a to b (midnights crossed), negative when b < a.
    static int64_t daysBetween(const DateTime& a, const DateTime& b) {
        return b.dayNumber() - a.dayNumber();
    }
    // Seconds from a to b, fractions dropped towards zero.
    static int64_t secondsBetween(const DateTime& a, const DateTime& b) {
        return (b.ms_ - a.ms_) / 1000;
    }

    // Seconds since 1970-01-01 00:00 of this wall-clock value, and back.
    int64_t unixSeconds() const;
    static DateTime fromUnixSeconds(int64_t seconds);

    bool isValid() const; // year within 100..9999

    // "yyyy-mm-dd hh:mm:ss.mmm", for diagnostics and test output.
    std::string toString() const;

    constexpr auto operator<=>(const DateTime&) const = default;

private:
    void civil(int& y, int& m, int& d) const;
    int64_t ms_ = 0;
};

// Test frameworks print values through this.
void PrintTo(const DateTime& d, std::ostream* os);

// The date and time, to the second, as a local time of the system's time zone in seconds since
// the epoch; -1 when it cannot be one.
std::time_t localTimeT(const DateTime& t);

} // namespace vorn::platform
