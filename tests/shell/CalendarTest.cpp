/*
 * Checks the holiday and working-day functions against a second, separately written set of rules
 * and against dates worked out by hand. computus supplies Easter, and independentWorkday builds on
 * it to judge single days. Long ranges are compared day by day with these helpers, while small
 * tables pin down the special cases. A ManualClock stands in for today, which matters where a call
 * passes the sentinel or a text that is no date.
 */
#include "shell/calendar.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace vorn::shell;
using vorn::platform::DateTime;
using vorn::platform::ManualClock;

namespace {

// Easter Sunday by the anonymous Gregorian computus (Meeus/Jones/Butcher), an algorithm
// independent of the one under test.
std::pair<int, int> computus(int y) {
    // All divisions are whole-number ones. For 2025: a = 11, h = 23, l = 6 and m = 0, so h + l -
    // 7m + 114 = 143; 143 / 31 gives month 4 and 143 % 31 + 1 gives day 20.
    const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return {month, day};
}

// The working-day rule written out independently: Monday to Friday, not one of the national
// holidays, not Easter Monday.
bool independentWorkday(const DateTime& d) {
    // Pairs of month and day. Easter Monday is missing because it moves from year to year and is
    // worked out below.
    static const std::set<std::pair<int, int>> fixed = {
        {1, 1}, {1, 6}, {4, 25}, {5, 1}, {6, 2}, {8, 15}, {11, 1}, {12, 8}, {12, 25}, {12, 26}};
    // Weekdays count from Sunday as 1, so 7 is Saturday.
    if (d.weekday() == 1 || d.weekday() == 7)
        return false;
    if (fixed.count({d.month(), d.day()}))
        return false;
    const auto [em, ed] = computus(d.year());
    // Adding a day to the date instead of to the day number carries over month ends: Easter on 31
    // March 2024 gives 1 April.
    const DateTime monday = DateTime::ymd(d.year(), em, ed).addDays(1);
    return d.date() != monday;
}

} // namespace

TEST(Calendar, EasterAgreesWithTheComputus) {
    for (int y = 1900; y <= 2099; ++y) {
        const auto [m, d] = computus(y);
        EXPECT_EQ(easterDATE(y), DateTime::ymd(y, m, d)) << y;
    }
    // Fixed dates back up the comparison of two algorithms. 25 April 2038 is the latest date
    // Easter can have; 2049 and 2076 are years in which Gauss's rule needs its exceptions to step
    // back a week.
    const std::pair<int, DateTime> known[] = {
        {2024, DateTime::ymd(2024, 3, 31)}, {2025, DateTime::ymd(2025, 4, 20)},
        {2026, DateTime::ymd(2026, 4, 5)},  {2038, DateTime::ymd(2038, 4, 25)},
        {2049, DateTime::ymd(2049, 4, 18)}, {2076, DateTime::ymd(2076, 4, 19)},
    };
    for (const auto& [y, d] : known)
        EXPECT_EQ(easterDATE(y), d) << y;
}

TEST(Calendar, WorkingDaysAcrossYears) {
    ManualClock clock(DateTime::ymd(2025, 6, 1, 12, 0, 0));
    int64_t workdays = 0;
    const DateTime first = DateTime::ymd(2019, 12, 30);
    const DateTime last = DateTime::ymd(2031, 1, 2);
    for (DateTime d = first; d <= last; d = d.addDays(1)) {
        // 45000 seconds make it 12:30, so the answer must not depend on the time of day.
        ASSERT_EQ(isWORKDAY(d.addSeconds(45000), clock), independentWorkday(d)) << d.toString();
        workdays += independentWorkday(d);
    }
    EXPECT_EQ(countWORKDAYS(first, last), workdays);
    // Each day falls into exactly one of the three counts, and both ends belong to the range,
    // hence the + 1. A holiday on a weekend must not be counted twice.
    EXPECT_EQ(countWORKDAYS(first, last) + countWEEKEND(first, last) + countHOLIDAY(first, last),
              DateTime::daysBetween(first, last) + 1);
    EXPECT_EQ(countWORKDAYS(last, first), 0);
}

TEST(Calendar, TheDaysThatMatter) {
    ManualClock clock;
    struct Case {
        DateTime day;
        bool work;
    } cases[] = {
        {DateTime::ymd(2025, 4, 21), false}, // Easter Monday
        {DateTime::ymd(2025, 4, 20), false}, // Easter Sunday
        {DateTime::ymd(2025, 4, 25), false}, // Liberation Day, a Friday
        {DateTime::ymd(2025, 4, 24), true},   {DateTime::ymd(2025, 4, 22), true},
        {DateTime::ymd(2024, 6, 2), false}, // Republic Day on a Sunday
        {DateTime::ymd(2025, 6, 2), false}, // on a Monday
        {DateTime::ymd(2025, 12, 8), false},  {DateTime::ymd(2025, 12, 26), false},
        {DateTime::ymd(2025, 12, 27), false}, // Saturday
        {DateTime::ymd(2025, 12, 29), true},  {DateTime::ymd(2023, 1, 6), false},
        {DateTime::ymd(2038, 4, 26), false}, // Easter Monday the day after Liberation Day
    };
    for (const auto& c : cases)
        EXPECT_EQ(isWORKDAY(c.day, clock), c.work) << c.day.toString();
    // 26 December 2026 is a Saturday: a weekend day, not a counted holiday.
    const DateTime stStephen = DateTime::ymd(2026, 12, 26);
    EXPECT_TRUE(isHOLIDAY(stStephen));
    EXPECT_EQ(countHOLIDAY(stStephen, stStephen), 0);
    EXPECT_EQ(countWEEKEND(stStephen, stStephen), 1);
    // 2025 has eleven holidays with Easter Monday, but 1 November is a Saturday and counts as
    // weekend, which leaves ten.
    EXPECT_EQ(countHOLIDAY(DateTime::ymd(2025, 1, 1), DateTime::ymd(2025, 12, 31)), 10);
}

TEST(Calendar, TheSentinelMeansToday) {
    ManualClock clock(DateTime::ymd(2025, 4, 21, 7, 0, 0));
    EXPECT_FALSE(isWORKDAY(kTodaySentinel, clock));
    // Text that is no date also means today, here Easter Monday.
    EXPECT_FALSE(isWORKDAY2("abc", clock));
    EXPECT_FALSE(isWORKDAY2("01/01/1980", clock));
    EXPECT_TRUE(isWORKDAY2("22/04/2025", clock));
    // Moving the clock one day on, to a Tuesday, turns the answer for the same sentinel around.
    clock.set(DateTime::ymd(2025, 4, 22, 7, 0, 0));
    EXPECT_TRUE(isWORKDAY(kTodaySentinel, clock));
    EXPECT_TRUE(isWORKDAY2("", clock));
    EXPECT_FALSE(isWORKDAY2("25/04/2025", clock));
    EXPECT_FALSE(isWORKDAY2(DateTime::ymd(2025, 4, 25), clock));
}

TEST(Calendar, NextWorkdayAndDayNames) {
    ManualClock clock(DateTime::ymd(2025, 4, 24, 9, 0, 0));
    // 25 April is a holiday and 26 and 27 April are a weekend, so the search from Thursday lands
    // on Monday 28.
    EXPECT_EQ(nextWORKDAY(DateTime::ymd(2025, 4, 24), clock), "28/04/2025");
    // From Friday 30 May it passes the weekend and the holiday on Monday 2 June.
    EXPECT_EQ(nextWORKDAY(DateTime::ymd(2025, 5, 30), clock), "03/06/2025");
    EXPECT_EQ(nextWORKDAY(kTodaySentinel, clock), "28/04/2025");
    EXPECT_EQ(nextWORKDAY(DateTime::ymd(2025, 12, 24), clock), "29/12/2025");
    EXPECT_EQ(dayNAME(DateTime::ymd(2025, 4, 7), false), "Lunedì");
    EXPECT_EQ(dayNAME(DateTime::ymd(2025, 4, 9), true), "Mer");
    EXPECT_EQ(dayNAME(DateTime::ymd(2025, 4, 13), false), "Domenica");
    EXPECT_EQ(dayNAME("11/04/2025", false), "Venerdì");
    // Text that cannot be read as a date gives the word False instead of a day name.
    EXPECT_EQ(dayNAME("niente", false), "False");
}
