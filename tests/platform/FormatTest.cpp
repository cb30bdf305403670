#include "platform/vb_format.h"
#include "platform/vb_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <variant>

using vorn::platform::DateTime;
using vorn::vb::Format;

namespace {

struct Case {
    std::variant<double, int64_t, DateTime, std::string> value;
    const char* pattern;
    const char* expected;
};

std::string run(const Case& c) {
    return std::visit(
        [&](const auto& v) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                return Format(std::string_view(v), c.pattern);
            else
                return Format(v, c.pattern);
        },
        c.value);
}

// 7 April 2025 is a Monday; month 04 and minute 05 differ so that a minute/month mix-up shows.
const DateTime kT = DateTime::ymd(2025, 4, 7, 9, 5, 3);
const DateTime kLate = DateTime::ymd(2024, 12, 31, 23, 59, 59);

// Every pattern the system formats with, and the Italian installation's answer.
const Case kCases[] = {
    // Zero-padded counters, codes and running numbers.
    {int64_t{7}, "0000", "0007"},
    {int64_t{12345}, "0000", "12345"},
    {int64_t{-5}, "0000", "-0005"},
    {2.5, "0000", "0003"},
    {int64_t{5}, "00", "05"},
    {int64_t{123}, "00", "123"},
    {int64_t{7}, "000", "007"},
    {int64_t{42}, "00000", "00042"},
    {int64_t{42}, "000000", "000042"},
    {int64_t{0}, "000000", "000000"},
    {int64_t{1234}, "00000000", "00001234"},
    {int64_t{123}, "00000000000", "00000000123"},
    {int64_t{12345678901}, "00000000000", "12345678901"},
    {3.5, "0", "4"},
    {2.5, "0", "3"},
    {-2.5, "0", "-3"},
    {0.4, "0", "0"},
    // Elapsed seconds of the progress lines: decimal comma, half away from zero.
    {12.25, "0000.0", "0012,3"},
    {12.34, "0000.0", "0012,3"},
    {0.05, "0000.0", "0000,1"},
    {0.0, "0000.0", "0000,0"},
    {86399.96, "0000.0", "86400,0"},
    {3.04, "00000.0", "00003,0"},
    {123456.78, "00000.0", "123456,8"},
    // Counts and amounts with the thousands dot.
    {int64_t{10000}, "#,##0", "10.000"},
    {int64_t{0}, "#,##0", "0"},
    {int64_t{12}, "#,##0", "12"},
    {int64_t{1234567}, "#,##0", "1.234.567"},
    {int64_t{-1234}, "#,##0", "-1.234"},
    {999.5, "#,##0", "1.000"},
    {90000.0 / 9, "#,##0", "10.000"},
    {1234.5, "#,##0.00", "1.234,50"},
    {0.125, "#,##0.00", "0,13"},
    {1.005, "#,##0.00", "1,01"},
    {200.0 / 3, "#,##0.00", "66,67"},
    {0.0, "#,##0.00", "0,00"},
    {-0.5, "#,##0.00", "-0,50"},
    {1e9, "#,##0.00", "1.000.000.000,00"},
    {int64_t{5}, "##0", "5"},
    {int64_t{0}, "##0", "0"},
    {42.5, "##0", "43"},
    {int64_t{100}, "##0", "100"},
    // Time stamps and dates.
    {kT, "yyyy-mm-dd hh:mm:ss", "2025-04-07 09:05:03"},
    {kT, "dd-mm-yyyy hh:mm:ss", "07-04-2025 09:05:03"},
    {kT, "dd-mm-yyyy hh:mm", "07-04-2025 09:05"},
    {kT, "dd-mm-yyyy", "07-04-2025"},
    {kT, "dd/mm/yyyy", "07/04/2025"},
    {kT, "yyyymmdd", "20250407"},
    {kT, "yyyymmddhhmmss", "20250407090503"},
    {kT, "yyyymmdd_hhmm", "20250407_0905"},
    {kT, "yyyymmdd_hhmmss", "20250407_090503"},
    {kT, "yyyymmdd hhmmss", "20250407 090503"},
    {kT, "yymmddhhmmss", "250407090503"},
    {kT, "yyMMddhhmmss", "250407090503"},
    {kT, "yyyy-mm-dd", "2025-04-07"},
    {kT, "yyyy-mm", "2025-04"},
    {kT, "MM-yyyy", "04-2025"},
    {kT, "hhmm", "0905"},
    {kT, "hhmmss", "090503"},
    {kT, "hh-mm-ss", "09-05-03"},
    {kLate, "yyyy-mm-dd hh:mm:ss", "2024-12-31 23:59:59"},
    {kLate, "hhmm", "2359"},
    {DateTime::ymd(2025, 1, 1), "yyyy-mm-dd hh:mm:ss", "2025-01-01 00:00:00"},
    // Names and the installation's own forms.
    {kT, "dddd d mmmm yyyy", "luned\xEC 7 aprile 2025"},
    {kT, "ddd dd mmm", "lun 07 apr"},
    {kT, "Short Date", "07/04/2025"},
    {kT, "", "07/04/2025 09:05:03"},
    {kT, "h:n:s", "9:5:3"},
    {DateTime::ymd(2025, 4, 7, 15, 0, 0), "hh:mm AM/PM", "03:00 PM"},
    // Texts holding numbers or dates.
    {std::string("1234,5"), "#,##0.00", "1.234,50"},
    {std::string("2025-04-07"), "dd/mm/yyyy", "07/04/2025"},
    {std::string("abc"), "0000", "abc"},
};

class FormatUnderLocale : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr)
            << "locale " << GetParam() << " is not installed (scripts/install-deps.sh makes it)";
        std::locale::global(std::locale(GetParam()));
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        std::locale::global(std::locale::classic());
    }
};

} // namespace

TEST_P(FormatUnderLocale, EveryPatternOfTheSystem) {
    for (const Case& c : kCases)
        EXPECT_EQ(run(c), c.expected) << "pattern \"" << c.pattern << "\"";
    // The conversions beside Format must not follow the machine's locale either.
    EXPECT_EQ(vorn::vb::CStr(1234.5), "1234,5");
    EXPECT_EQ(vorn::vb::Str(1234.5), " 1234.5");
    EXPECT_EQ(vorn::vb::Val("1234.5"), 1234.5);
    EXPECT_EQ(vorn::vb::CDbl("1.234,5"), 1234.5);
}

INSTANTIATE_TEST_SUITE_P(Locales, FormatUnderLocale,
                         ::testing::Values("en_US.UTF-8", "it_IT.UTF-8"));

TEST(Format, SectionsScalingAndLiterals) {
    EXPECT_EQ(Format(-5.0, "0;(0)"), "(5)");
    EXPECT_EQ(Format(0.0, "0;(0);\"zero\""), "zero");
    EXPECT_EQ(Format(0.256, "0.0%"), "25,6%");
    EXPECT_EQ(Format(int64_t{1234567}, "#,##0,"), "1.235");
    EXPECT_EQ(Format(int64_t{5}, "\"n. \"000"), "n. 005");
    EXPECT_EQ(Format(int64_t{123456}, "00\\-0000"), "12-3456");
    EXPECT_EQ(Format(5.0, "#.##"), "5,");
    EXPECT_EQ(Format(0.5, "#.##"), ",5");
    EXPECT_EQ(Format(0.0, "#"), "");
    EXPECT_EQ(Format(1.5, "Standard"), "1,50");
    EXPECT_EQ(Format(0.5, "hh:mm"), "12:00"); // a number under a time pattern
    EXPECT_EQ(Format(kT, "0"), "45754");      // a date under a number pattern
}

// Each part a number or date pattern can hold, in each place it can stand: literals around and
// inside the grouped integer and the fraction, optional fraction digits, scaling and percent,
// the sections, and every date token with the minute/month rule and the AM/PM forms.
TEST(Format, EveryPartOfAPattern) {
    const DateTime pm = DateTime::ymd(2025, 4, 7, 15, 0, 0);
    const Case cases[] = {
        {1234.5, "#,##0.0#", "1.234,5"},
        {1234.567, "#,##0.0#", "1.234,57"},
        {1.2, "0.00#", "1,20"},
        {42.0, "#0.0#\" kg\"", "42,0 kg"},
        {5.0, "0.00\" EUR\"", "5,00 EUR"},
        {1234567.0, "\"EUR \"#,##0", "EUR 1.234.567"},
        {1234.0, "#,##0\" pz\"", "1.234 pz"},
        {1234.0, "0,0", "1.234"},
        {1234567.0, "0,,", "1"},
        {999.999, "#,##0.00", "1.000,00"},
        {0.5, "0%", "50%"},
        {1234.0, "#,##0%", "123.400%"},
        {1.5, "0.0\\%", "1,5%"},
        {123456.0, "00-00", "1234-56"},
        {7.0, "0 \"x\" 0", "0 x 7"},
        {-3.0, "\\(0\\)", "-(3)"},
        {0.0, "#.#", ","},
        {0.001, "0.00", "0,00"},
        {-1234.5, "#,##0.00;(#,##0.00)", "(1.234,50)"},
        {0.0, "0.0;-0.0;\"nulla\"", "nulla"},
        {-7.0, "0;;\"z\"", "-7"},
        {kT, "\"giorno\" d", "giorno 7"},
        {kT, "\"unterminated", "unterminated"},
        {kT, "hh\\hmm", "09h05"},
        {kT, "q", "2"},
        {kT, "y", "97"},
        {kT, "yy", "25"},
        {kT, "yyy", "2597"},
        {kT, "w", "2"},
        {kT, "ww", "15"},
        {kT, "ddddd", "07/04/2025"},
        {kT, "dddddd", "luned\xEC 7 aprile 2025"},
        {kT, "mmmmm", "aprile4"},
        {kT, "mmm m", "apr 4"},
        {kT, "c", "07/04/2025 09:05:03"},
        {kT, "h ttttt", "9 09:05:03"},
        {kT, "d tt", "7 tt"},
        {kT, "h:m", "9:5"},
        {kT, "m:ss", "5:03"},
        {kT, "m/d", "4/7"},
        {kT, "d-m h.m.s", "7-4 9.5.3"},
        {DateTime::ymd(2025, 4, 7, 0, 30, 0), "h:nn a/p", "12:30 a"},
        {pm, "h AMPM", "3 PM"},
        {pm, "h am/pm", "3 pm"},
        {pm, "h A/P", "3 P"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c), c.expected) << "pattern \"" << c.pattern << "\"";
}

TEST(Format, AnyWholeNumberType) {
    const size_t count = 10000;
    EXPECT_EQ(Format(count, "#,##0"), "10.000");
    EXPECT_EQ(Format(7u, "0000"), "0007");
    EXPECT_EQ(Format(short{-3}, "00"), "-03");
    EXPECT_EQ(vorn::vb::CStr(count), "10000");
    EXPECT_EQ(vorn::vb::CStr(true), "True");
}

// A number that lies outside the calendar is no date: a date pattern gives the number back
// (the milliseconds of such a serial would overflow); the calendar's ends still format.
TEST(Format, NumbersOutsideTheCalendarWithADatePattern) {
    EXPECT_EQ(Format(159999999991.0, "dd/mm/yyyy"), vorn::vb::CStr(159999999991.0));
    EXPECT_EQ(Format(int64_t{-700000}, "dd/mm/yyyy"), "-700000");
    EXPECT_EQ(Format(2958465.0, "dd/mm/yyyy"), "31/12/9999");
    EXPECT_EQ(Format(-657434.0, "dd/mm/yyyy"), "01/01/0100");
    EXPECT_EQ(Format(DateTime::fromSerial(1e300), "yyyy"), "9999");
}
