/*
 * Keeps a moment as one signed count of milliseconds and works out calendar fields from it on
 * demand. Calendar dates pass through a day count from 1970, which kDay0FromUnix shifts to and
 * from day 0. Divisions that may meet negative counts round down, so moments before day 0 still
 * split into a day and a time of day that is not negative. make refuses fields out of range, while
 * DateSerial and TimeSerial carry them over.
 */
#include "platform/datetime.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <stdexcept>

namespace vorn::platform {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the year's end.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 gives the days before a month: 0 for March, 31
    // for April, 61 for May.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil, with the same eras of 400 years (146097 days) and years from
// March.
void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The leap days are taken out before dividing by 365. On the era's last day, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399; without the correction it would be 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr int64_t kDay0FromUnix = -25569; // 1899-12-30 in days since 1970-01-01

// Division that rounds down where C++ rounds towards zero: -1 by 12 gives -1, not 0.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

bool DateTime::isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DateTime::daysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12)
        return 0;
    return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

std::optional<DateTime> DateTime::make(int y, int mo, int d, int h, int mi, int s, int ms) {
    if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h < 0 ||
        h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
        return std::nullopt;
    // Subtracting the negative offset moves the count to day 0: 1 January 1970 becomes day 25569.
    const int64_t day = daysFromCivil(y, mo, d) - kDay0FromUnix;
    return fromMilliseconds(day * kMsPerDay + ((h * 60LL + mi) * 60 + s) * 1000 + ms);
}

DateTime DateTime::ymd(int y, int mo, int d, int h, int mi, int s, int ms) {
    auto v = make(y, mo, d, h, mi, s, ms);
    if (!v)
        throw std::invalid_argument("invalid date");
    return *v;
}

DateTime DateTime::DateSerial(int year, int month, int day) {
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    const int64_t m0 = static_cast<int64_t>(month) - 1;
    // Month 0 gives m0 = -1, so the year drops by one and the month becomes -1 + 12 + 1 = 12,
    // December.
    const int64_t y = year + floorDiv(m0, 12);
    const int64_t m = m0 - floorDiv(m0, 12) * 12 + 1;
    const int64_t first = daysFromCivil(y, m, 1) - kDay0FromUnix;
    return fromMilliseconds((first + day - 1) * kMsPerDay);
}

DateTime DateTime::TimeSerial(int hour, int minute, int second) {
    return fromMilliseconds(((hour * 60LL + minute) * 60 + second) * 1000);
}

// The lower bound is tested in negated form so that NaN, for which every comparison is false, is
// also taken at the first serial.
DateTime DateTime::fromSerial(double serial) {
    // Serials outside the calendar's range (1 Jan 100 .. 31 Dec 9999) are taken at its ends:
    // beyond them the milliseconds would overflow.
    if (!(serial >= kFirstSerial))
        serial = kFirstSerial;
    if (serial > kLastSerial)
        serial = kLastSerial;
    const double whole = std::trunc(serial);
    // The fraction counts forward from midnight even for a negative serial: -1.25 splits into day
    // -1 and 0.25, which is 06:00. Rounding may reach a full day, which then carries into the next
    // one.
    const double frac = std::fabs(serial - whole);
    const auto ms = static_cast<int64_t>(std::llround(frac * kMsPerDay));
    return fromMilliseconds(static_cast<int64_t>(whole) * kMsPerDay + ms);
}

double DateTime::serial() const {
    const int64_t days = dayNumber();
    const double frac = static_cast<double>(msOfDay()) / kMsPerDay;
    // Mirrors fromSerial: day -1 at 06:00 gives -1 - 0.25 = -1.25, where adding the fraction would
    // give -0.75.
    return days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
}

int64_t DateTime::dayNumber() const { return floorDiv(ms_, kMsPerDay); }
// Stays within 0..86399999 because the day is rounded down: one millisecond before day 0 is day -1
// with 86399999.
int64_t DateTime::msOfDay() const { return ms_ - dayNumber() * kMsPerDay; }

void DateTime::civil(int& y, int& m, int& d) const {
    civilFromDays(dayNumber() + kDay0FromUnix, y, m, d);
}

int DateTime::year() const {
    int y, m, d;
    civil(y, m, d);
    return y;
}
int DateTime::month() const {
    int y, m, d;
    civil(y, m, d);
    return m;
}
int DateTime::day() const {
    int y, m, d;
    civil(y, m, d);
    return d;
}
int DateTime::hour() const { return static_cast<int>(msOfDay() / 3'600'000); }
int DateTime::minute() const { return static_cast<int>(msOfDay() / 60'000 % 60); }
int DateTime::second() const { return static_cast<int>(msOfDay() / 1000 % 60); }
int DateTime::millisecond() const { return static_cast<int>(msOfDay() % 1000); }

int DateTime::dayOfYear() const {
    int y, m, d;
    civil(y, m, d);
    return static_cast<int>(daysFromCivil(y, m, d) - daysFromCivil(y, 1, 1) + 1);
}

int DateTime::weekday() const {
    // Day 0 was a Saturday.
    const int64_t n = dayNumber() + 6;
    // Day 0 gives 6 + 1 = 7, Saturday, and day 1 gives 0 + 1 = 1, Sunday. The floor keeps the
    // remainder within 0..6 for earlier days.
    return static_cast<int>(n - floorDiv(n, 7) * 7) + 1;
}

int DateTime::weekdayFromMonday() const {
    const int w = weekday(); // Sunday = 1
    return w == 1 ? 7 : w - 1;
}

DateTime DateTime::date() const { return fromMilliseconds(dayNumber() * kMsPerDay); }

DateTime DateTime::addMonths(int months) const {
    int y, m, d;
    civil(y, m, d);
    const int64_t m0 = static_cast<int64_t>(m) - 1 + months;
    const int ny = static_cast<int>(y + floorDiv(m0, 12));
    const int nm = static_cast<int>(m0 - floorDiv(m0, 12) * 12 + 1);
    // The length is taken from the target year and month: 31 January less two months lands in
    // November of the year before and is cut to the 30th.
    const int nd = d > daysInMonth(ny, nm) ? daysInMonth(ny, nm) : d;
    const int64_t day = daysFromCivil(ny, nm, nd) - kDay0FromUnix;
    return fromMilliseconds(day * kMsPerDay + msOfDay());
}

// Takes the wall-clock value as it stands, with no time zone applied, unlike localTimeT. Half a
// second before 1970 gives -1, not 0.
int64_t DateTime::unixSeconds() const { return floorDiv(ms_, 1000) + kDay0FromUnix * 86'400; }

DateTime DateTime::fromUnixSeconds(int64_t seconds) {
    return fromMilliseconds((seconds - kDay0FromUnix * 86'400) * 1000);
}

// The add functions and fromMilliseconds do not check the range, so a value can leave the
// calendar; this tells afterwards.
bool DateTime::isValid() const {
    const int y = year();
    return y >= 100 && y <= 9999;
}

std::string DateTime::toString() const {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year(), month(), day(),
                  hour(), minute(), second(), millisecond());
    return buf;
}

void PrintTo(const DateTime& d, std::ostream* os) { *os << d.toString(); }

std::time_t localTimeT(const DateTime& t) {
    std::tm local{};
    local.tm_year = t.year() - 1900;
    local.tm_mon = t.month() - 1;
    local.tm_mday = t.day();
    local.tm_hour = t.hour();
    local.tm_min = t.minute();
    local.tm_sec = t.second();
    // A negative flag has mktime decide from the system's time zone whether daylight saving time
    // applies.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

} // namespace vorn::platform
