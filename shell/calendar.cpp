/*
 * Decides which days are working days, and counts and names days. The weekend and holiday tests
 * take the date as given; the sentinel becomes the clock's today only on the way into isWORKDAY,
 * where both isWORKDAY2 forms end, and in nextWORKDAY. The three counts walk the range day by day
 * and put each day in exactly one class, so their results add up to the length of the range.
 */
#include "shell/calendar.h"

#include "platform/vb_text.h"

namespace vorn::shell {
namespace {

using platform::DateTime;

// The fixed national holidays (day, month).
constexpr int kFixedHolidays[][2] = {{1, 1},  {6, 1},  {25, 4}, {1, 5},   {2, 6},
                                     {15, 8}, {1, 11}, {8, 12}, {25, 12}, {26, 12}};

DateTime resolveToday(const DateTime& date, const platform::Clock& clock) {
    return date.date() == kTodaySentinel ? clock.today() : date.date();
}

} // namespace

bool isWEEKEND(const DateTime& date) { return date.weekdayFromMonday() >= 6; }

// For 2025, a = 11, b = 1 and c = 2 give d = 23 and e = 6; 22 + 29 = 51 runs past March, so the
// result is 23 + 6 - 9 = 20 April.
DateTime easterDATE(int year) {
    const int a = year % 19;
    const int b = year % 4;
    const int c = year % 7;
    const int d = (19 * a + 24) % 30;
    const int e = (2 * b + 4 * c + 6 * d + 5) % 7;
    int month = 3;
    int day = 22 + d + e;
    if (day > 31) {
        month = 4;
        day = d + e - 9;
    }
    // 1981 gives d = 29, e = 6 and so 26 April, moved to the 19th; 1954 gives d = 28, e = 6 and so
    // 25 April, moved to the 18th.
    if (month == 4 && day == 26)
        day = 19;
    else if (month == 4 && day == 25 && d == 28 && e == 6)
        day = 18;
    return DateTime::ymd(year, month, day);
}

bool isHOLIDAY(const DateTime& date) {
    const int day = date.day();
    const int month = date.month();
    for (const auto& h : kFixedHolidays)
        if (h[0] == day && h[1] == month)
            return true;
    const DateTime easter = easterDATE(date.year());
    // Adding a day carries over the month end: Easter on 31 March 2024 puts the Monday on 1 April.
    const DateTime monday = easter.addDays(1);
    return (easter.day() == day && easter.month() == month) ||
           (monday.day() == day && monday.month() == month);
}

bool isWORKDAY(const DateTime& date, const platform::Clock& clock) {
    const DateTime d = resolveToday(date, clock);
    return !isWEEKEND(d) && !isHOLIDAY(d);
}

bool isWORKDAY2(std::string_view value, const platform::Clock& clock) {
    const auto d = vb::tryCDate(value);
    return isWORKDAY(d ? *d : kTodaySentinel, clock);
}

bool isWORKDAY2(const DateTime& value, const platform::Clock& clock) {
    return isWORKDAY(value, clock);
}

int64_t countWEEKEND(const DateTime& first, const DateTime& last) {
    int64_t n = 0;
    // Both ends drop their time; otherwise a range from 18:00 to 08:00 would lose its last day.
    for (DateTime d = first.date(); d <= last.date(); d = d.addDays(1))
        if (isWEEKEND(d))
            ++n;
    return n;
}

int64_t countHOLIDAY(const DateTime& first, const DateTime& last) {
    int64_t n = 0;
    for (DateTime d = first.date(); d <= last.date(); d = d.addDays(1))
        if (isHOLIDAY(d) && !isWEEKEND(d))
            ++n;
    return n;
}

int64_t countWORKDAYS(const DateTime& first, const DateTime& last) {
    int64_t n = 0;
    for (DateTime d = first.date(); d <= last.date(); d = d.addDays(1))
        if (!isHOLIDAY(d) && !isWEEKEND(d))
            ++n;
    return n;
}

// From Friday 29 March 2024 the loop passes Saturday, Easter and Easter Monday and stops at
// Tuesday 2 April.
std::string nextWORKDAY(const DateTime& date, const platform::Clock& clock) {
    const DateTime base = date.date() == kTodaySentinel ? clock.today() : date;
    for (int i = 1; i <= 10; ++i) {
        const DateTime d = base.addDays(i);
        if (isWORKDAY(d, clock))
            return vb::CStr(d);
    }
    return "";
}

std::string dayNAME(const DateTime& date, bool shortName) {
    static const char* const kNames[] = {"Lunedì",  "Martedì", "Mercoledì", "Giovedì",
                                         "Venerdì", "Sabato",  "Domenica"};
    const std::string name = kNames[date.weekdayFromMonday() - 1];
    return shortName ? name.substr(0, 3) : name;
}

std::string dayNAME(std::string_view value, bool shortName) {
    const auto d = vb::tryCDate(value);
    return d ? dayNAME(*d, shortName) : "False";
}

} // namespace vorn::shell
