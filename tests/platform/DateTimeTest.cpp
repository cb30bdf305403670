/*
 * Checks calendar arithmetic on a serial day count that starts at 1899-12-30, and the two clocks
 * that deliver such dates. Fixed cases cover serials, weekdays, validation, carry-over and Unix
 * seconds, and the C library serves as a second opinion on the calendar fields. The manual clock
 * is moved by hand across a year's end, while the system clock is held between two readings of the
 * real time.
 */
#include "platform/datetime.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

using vorn::platform::DateTime;

TEST(DateTime, SerialNumbersOfTheOriginal) {
    struct Case {
        int y, m, d;
        double serial;
    } cases[] = {
        {1899, 12, 30, 0},   {1899, 12, 31, 1},    {1900, 1, 1, 2},     {1900, 3, 1, 61},
        {1970, 1, 1, 25569}, {2000, 2, 29, 36585}, {2025, 1, 1, 45658}, {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        const DateTime d = DateTime::ymd(c.y, c.m, c.d);
        EXPECT_EQ(d.serial(), c.serial) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(DateTime::fromSerial(c.serial), d);
        EXPECT_EQ(d.year(), c.y);
        EXPECT_EQ(d.month(), c.m);
        EXPECT_EQ(d.day(), c.d);
    }
    // Time as the fraction of a day; negative serials count the time forward from the day.
    EXPECT_EQ(DateTime::fromSerial(45658.75), DateTime::ymd(2025, 1, 1, 18, 0, 0));
    // The whole part picks the day and the fraction is added forward: -1 is 1899-12-29 and .25 is
    // 6:00. Below zero a smaller serial can therefore be a later time.
    EXPECT_EQ(DateTime::fromSerial(-1.25), DateTime::ymd(1899, 12, 29, 6, 0, 0));
    EXPECT_DOUBLE_EQ(DateTime::ymd(1899, 12, 29, 6, 0, 0).serial(), -1.25);
}

TEST(DateTime, WeekdaysAndCalendarFields) {
    // 2025-04-07 is a Monday; 1899-12-30 was a Saturday.
    const DateTime mon = DateTime::ymd(2025, 4, 7, 23, 59, 58, 250);
    // weekday() counts from Sunday as 1, so Monday is 2 and Saturday 7; weekdayFromMonday() runs
    // from Monday as 1 to Sunday as 7.
    EXPECT_EQ(mon.weekday(), 2);
    EXPECT_EQ(mon.weekdayFromMonday(), 1);
    EXPECT_EQ(DateTime().weekday(), 7);
    // A Sunday six days before day 0: the weekday has to wrap correctly for negative day counts
    // too.
    EXPECT_EQ(DateTime::ymd(1899, 12, 24).weekdayFromMonday(), 7);
    EXPECT_EQ(DateTime::ymd(2025, 4, 13).weekdayFromMonday(), 7);
    EXPECT_EQ(mon.hour(), 23);
    EXPECT_EQ(mon.minute(), 59);
    EXPECT_EQ(mon.second(), 58);
    EXPECT_EQ(mon.millisecond(), 250);
    EXPECT_EQ(mon.date(), DateTime::ymd(2025, 4, 7));
    EXPECT_EQ(DateTime::ymd(2024, 12, 31).dayOfYear(), 366);
    EXPECT_DOUBLE_EQ(DateTime::ymd(2025, 1, 1, 0, 1, 2, 500).secondsSinceMidnight(), 62.5);
    // Against the C library for a span of days.
    for (int64_t day = -200; day < 50000; day += 37) {
        const DateTime d = DateTime::ymd(1970, 1, 1).addDays(day);
        const time_t t = static_cast<time_t>(day) * 86400;
        tm g{};
        // UTC, because the time was built from days of exactly 86400 seconds and a local zone
        // could shift the date. tm counts years from 1900 and months, weekdays and days of the
        // year from 0, hence the additions below.
        gmtime_r(&t, &g);
        ASSERT_EQ(d.year(), g.tm_year + 1900);
        ASSERT_EQ(d.month(), g.tm_mon + 1);
        ASSERT_EQ(d.day(), g.tm_mday);
        ASSERT_EQ(d.weekday(), g.tm_wday + 1);
        ASSERT_EQ(d.dayOfYear(), g.tm_yday + 1);
    }
}

TEST(DateTime, ValidationAndCarryOver) {
    // make() reports a bad date through its result, ymd() throws for one. 1900 has no 29 February,
    // since a century year must be divisible by 400.
    EXPECT_FALSE(DateTime::make(2025, 2, 29));
    EXPECT_TRUE(DateTime::make(2024, 2, 29));
    EXPECT_FALSE(DateTime::make(1900, 2, 29));
    EXPECT_FALSE(DateTime::make(2025, 13, 1));
    EXPECT_FALSE(DateTime::make(2025, 1, 1, 24, 0, 0));
    EXPECT_FALSE(DateTime::make(99, 1, 1));
    EXPECT_THROW(DateTime::ymd(2025, 4, 31), std::invalid_argument);

    // DateSerial carries parts that are out of range instead of refusing them: month 13 is January
    // of the next year, day 0 the last day of the month before.
    EXPECT_EQ(DateTime::DateSerial(2025, 13, 1), DateTime::ymd(2026, 1, 1));
    EXPECT_EQ(DateTime::DateSerial(2025, 3, 0), DateTime::ymd(2025, 2, 28));
    EXPECT_EQ(DateTime::DateSerial(2024, 0, 31), DateTime::ymd(2023, 12, 31));
    EXPECT_EQ(DateTime::DateSerial(2025, 1, 32), DateTime::ymd(2025, 2, 1));
    // Two-digit years are placed in a century, here 25 in 2025 and 75 in 1975, whereas make()
    // above refuses year 99.
    EXPECT_EQ(DateTime::DateSerial(25, 1, 1), DateTime::ymd(2025, 1, 1));
    EXPECT_EQ(DateTime::DateSerial(75, 1, 1), DateTime::ymd(1975, 1, 1));
    // 25 hours and 61 minutes are 26:01, that is one day after day 0 and 2:01.
    EXPECT_EQ(DateTime::TimeSerial(25, 61, 0), DateTime::ymd(1899, 12, 31, 2, 1, 0));

    // A day that the target month lacks becomes that month's last day, and the time of day stays.
    EXPECT_EQ(DateTime::ymd(2025, 1, 31, 10, 0, 0).addMonths(1),
              DateTime::ymd(2025, 2, 28, 10, 0, 0));
    EXPECT_EQ(DateTime::ymd(2024, 3, 31).addMonths(-13), DateTime::ymd(2023, 2, 28));
    EXPECT_EQ(DateTime::ymd(2024, 2, 29).addYears(1), DateTime::ymd(2025, 2, 28));
    // Counts changes of date, not spans of 24 hours: two minutes across midnight are one day.
    EXPECT_EQ(DateTime::daysBetween(DateTime::ymd(2024, 12, 31, 23, 59, 0),
                                    DateTime::ymd(2025, 1, 1, 0, 1, 0)),
              1);
    EXPECT_EQ(DateTime::secondsBetween(DateTime::ymd(2025, 1, 1, 23, 59, 59),
                                       DateTime::ymd(2025, 1, 2, 0, 0, 1)),
              2);
}

TEST(DateTime, UnixSeconds) {
    EXPECT_EQ(DateTime::fromUnixSeconds(0), DateTime::ymd(1970, 1, 1));
    EXPECT_EQ(DateTime::fromUnixSeconds(86400), DateTime::ymd(1970, 1, 2));
    EXPECT_EQ(DateTime::fromUnixSeconds(-1), DateTime::ymd(1969, 12, 31, 23, 59, 59));
    // One more than a signed 32-bit integer can hold.
    EXPECT_EQ(DateTime::ymd(2038, 1, 19, 3, 14, 8).unixSeconds(), 2147483648LL);
}

TEST(Clock, ManualClockMovesOnlyWhenTold) {
    vorn::platform::ManualClock c(DateTime::ymd(2025, 12, 31, 23, 59, 59, 500));
    EXPECT_EQ(c.today(), DateTime::ymd(2025, 12, 31));
    EXPECT_DOUBLE_EQ(c.timer(), 86399.5);
    c.advanceMilliseconds(500);
    EXPECT_EQ(c.now(), DateTime::ymd(2026, 1, 1));
    c.advanceSeconds(3600);
    EXPECT_EQ(c.now().hour(), 1);
}

TEST(Clock, SystemClockReadsLocalTime) {
    vorn::platform::SystemClock c;
    // The same clock as the reading: time() reads a coarse clock that may lag it by a tick.
    auto seconds = [] {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return ts.tv_sec;
    };
    const time_t before = seconds();
    const DateTime now = c.now();
    const time_t after = seconds();
    tm lb{}, la{};
    localtime_r(&before, &lb);
    localtime_r(&after, &la);
    const auto b = DateTime::ymd(lb.tm_year + 1900, lb.tm_mon + 1, lb.tm_mday, lb.tm_hour,
                                 lb.tm_min, lb.tm_sec);
    const auto a = DateTime::ymd(la.tm_year + 1900, la.tm_mon + 1, la.tm_mday, la.tm_hour,
                                 la.tm_min, la.tm_sec);
    // Both bounds are cut to whole seconds, so the upper one needs a second more: a reading at
    // 10:00:00.7 lies after its own bound of 10:00:00.
    EXPECT_LE(b, now);
    EXPECT_LE(now, a.addSeconds(1));
}
