/*
 * Checks conversions between calendar dates, times of day and a date number held as a double,
 * whose whole part counts days from 30 December 1899 and whose fraction is the part of the day
 * gone by. Expected dates come from the std::chrono calendar or from literals, so an error shared
 * by two Utils functions does not cancel out. Tables of cases are looped through the functions,
 * many of which answer through reference arguments. The answer to bad input differs by function:
 * false, 0, a fallback, a carry or an EConvertError.
 */
#include "app/ConvertError.h"
#include "app/DateUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using std::chrono::day;
using std::chrono::December;
using std::chrono::January;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

// Day numbers from the standard library's calendar, independent of the code under test.
double DayNumber(int y, unsigned m, unsigned d) {
    // Day 0 is 1899-12-30, so 1900-01-01 becomes 2.
    return static_cast<double>((sys_days{year{y} / month{m} / day{d}} - sys_days{year{1899} / December / day{30}}).count());
}

TEST(DateText, DayMonthYearTexts) {
    const struct {
        const char* text;
        bool valid;
        int y;
        unsigned m, d;
    } cases[] = {
        {"12/03/2021", true, 2021, 3, 12},  {"12-03-2021", true, 2021, 3, 12}, {"12.03.2021", true, 2021, 3, 12},
        {"30/12/1899", true, 1899, 12, 30}, {"01/01/1900", true, 1900, 1, 1},  {"29/02/2000", true, 2000, 2, 29},
        {"01/01/0001", true, 1, 1, 1},      {"31/12/9999", true, 9999, 12, 31}, {" 1/ 3/2021", true, 2021, 3, 1},
        {"2021-03-12", false, 0, 0, 0},     {"31/04/2021", false, 0, 0, 0},    {"1/3/2021", false, 0, 0, 0},
        {"29/02/2021", false, 0, 0, 0},     {"29/02/1900", false, 0, 0, 0},    {"00/01/2021", false, 0, 0, 0},
        {"01/01/0000", false, 0, 0, 0},     {"01/13/2021", false, 0, 0, 0},    {"12/03/2021 ", false, 0, 0, 0},
        {"aa/bb/cccc", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // -1 marks an untouched result, because a refused text must leave the variable as it was.
        // 0 would not do, since 30/12/1899 parses to 0.
        double date = -1;
        EXPECT_EQ(Utils::ParseDateDMY(c.text, date), c.valid) << c.text;
        EXPECT_EQ(date, c.valid ? DayNumber(c.y, c.m, c.d) : -1) << c.text;
    }
    // Ties the helper to a literal, so a wrong epoch in it cannot pass unnoticed.
    EXPECT_EQ(DayNumber(2021, 3, 12), 44267);

    // A text that is no valid date falls back to day 1 of 365 instead of reporting failure. 01/03
    // is day 31 + 29 + 1 = 61 in 2024 but 60 in 2100, a century year that is not a leap year.
    const struct {
        const char* text;
        int dayOfYear, daysInYear;
    } doy[] = {{"31/12/2020", 366, 366}, {"29/02/2021", 1, 365}, {"01/01/0000", 1, 365},
               {"01/03/2024", 61, 366},  {"01/03/2100", 60, 365}, {"15/08/2021", 227, 365}, {"short", 1, 365}};
    for (const auto& c : doy) {
        int day = -1, days = -1;
        Utils::DayOfYearFromDateText(c.text, day, days);
        EXPECT_EQ(day, c.dayOfYear) << c.text;
        EXPECT_EQ(days, c.daysInYear) << c.text;
    }
}

TEST(DateText, DayOfYearBothWaysAgainstTheCalendar) {
    // Covers both ends of the year range and the century rule: 1900 and 2100 have 365 days, 2000
    // has 366.
    for (int y : {1, 1900, 1999, 2000, 2020, 2021, 2100, 9999}) {
        const sys_days first{year{y} / January / day{1}};
        const int days = Utils::IsLeapYear(y) ? 366 : 365;
        // The loop bound comes from IsLeapYear, so it is checked first; a wrong answer would skip
        // day 366 or run past the year's end.
        EXPECT_EQ(days, year{y}.is_leap() ? 366 : 365) << y;
        for (int n = 1; n <= days; ++n) {
            const year_month_day ymd{first + std::chrono::days{n - 1}};
            const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
            const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
            // ASSERT leaves the test at the first mismatch, where EXPECT could report hundreds of
            // days for one fault.
            ASSERT_EQ(Utils::DayOfYear(y, m, d), n) << y << "-" << m << "-" << d;
            int month = 0, dayOfMonth = 0;
            Utils::DayOfYearToMonthDay(y, n, month, dayOfMonth);
            // Month and day are packed into one number, 1 March as 301, so a single comparison
            // covers both.
            ASSERT_EQ(month * 100 + dayOfMonth, m * 100 + d) << y << " day " << n;
        }
    }
    EXPECT_EQ(Utils::DayOfYear(2021, 3, 1), 60);
    EXPECT_EQ(Utils::DayOfYear(2020, 3, 1), 61);
    // 0 means no such date, which cannot clash with a real day of the year because those start at
    // 1.
    EXPECT_EQ(Utils::DayOfYear(2021, 2, 30), 0);
    EXPECT_EQ(Utils::DayOfYear(2021, 0, 5), 0);
    EXPECT_EQ(Utils::DayOfYear(0, 1, 1), 0);

    int month = 0, day = 0;
    // A day just outside the year wraps to its other end: 366 in 2021 gives 1 January and 0 gives
    // 31 December. The year is passed by value, so the caller has to adjust it.
    Utils::DayOfYearToMonthDay(2021, 366, month, day);
    EXPECT_EQ(month * 100 + day, 101);
    Utils::DayOfYearToMonthDay(2021, 0, month, day);
    EXPECT_EQ(month * 100 + day, 1231);
    // Years outside 1 to 9999 throw, unlike in DayOfYear, which returns 0 for year 0.
    EXPECT_THROW(Utils::DayOfYearToMonthDay(0, 1, month, day), Utils::EConvertError);
    EXPECT_THROW(Utils::DayOfYearToMonthDay(10000, 1, month, day), Utils::EConvertError);
}

TEST(DateText, EncodingAndDecoding) {
    // Date and time numbers simply add up: noon is 0.5, which a double holds exactly, so EXPECT_EQ
    // is fine here.
    EXPECT_EQ(Utils::EncodeDate(2021, 3, 12) + Utils::EncodeTime(12, 0, 0, 0), 44267.5);
    EXPECT_THROW(Utils::EncodeDate(2021, 2, 29), Utils::EConvertError);
    EXPECT_THROW(Utils::EncodeTime(24, 0, 0, 0), Utils::EConvertError);
    EXPECT_EQ(Utils::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(Utils::DaysInMonth(2024, 13), 0);

    // The time is rounded to whole milliseconds before it is split: 44267.999999999 is under 0.1
    // ms short of midnight and becomes the 13th. Below zero the fraction still counts forward from
    // midnight, so -1.25 is 06:00 on 29 December, not 18:00 on the 28th.
    const struct {
        double dateTime;
        int y, mo, d, h, mi, s, ms;
    } cases[] = {
        {44267.5, 2021, 3, 12, 12, 0, 0, 0},
        {44267.999999999, 2021, 3, 13, 0, 0, 0, 0},
        {0, 1899, 12, 30, 0, 0, 0, 0},
        {-1.25, 1899, 12, 29, 6, 0, 0, 0},
        {2958465.5, 9999, 12, 31, 12, 0, 0, 0},
        {44267 + (3600.0 + 120 + 3.004) / 86400, 2021, 3, 12, 1, 2, 3, 4},
    };
    for (const auto& c : cases) {
        int y, mo, d, h, mi, s, ms;
        Utils::DecodeDateTime(c.dateTime, y, mo, d, h, mi, s, ms);
        EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s, ms}), (std::vector<int>{c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms}))
            << c.dateTime;
    }
    int y, mo, d;
    // DecodeDate does not round, so the value that DecodeDateTime moves to the 13th stays on the
    // 12th.
    Utils::DecodeDate(44267.999999999, y, mo, d);
    EXPECT_EQ(y * 10000 + mo * 100 + d, 20210312);

    const double now = Utils::LocalNow();
    EXPECT_GT(now, Utils::EncodeDate(2020, 1, 1));
    EXPECT_LT(now, Utils::EncodeDate(2200, 1, 1));
}

TEST(TimeOfDay, SecondsSplitWithCarries) {
    // Seconds are rounded to microseconds before the split, so 59.9999995 carries into the minute
    // while 59.9999994 becomes 59.999999. Whole days drop out: 90000 - 86400 = 3600 gives one
    // hour.
    const struct {
        double seconds;
        int h, m;
        double s;
    } cases[] = {
        {59.9999995, 0, 1, 0},       {59.9999994, 0, 0, 59.999999}, {86400, 0, 0, 0},
        {3661.5, 1, 1, 1.5},         {45296.789, 12, 34, 56.789},   {3599.9999996, 1, 0, 0},
        {86399.9999999, 0, 0, 0},    {0, 0, 0, 0},                  {90000, 1, 0, 0},
    };
    for (const auto& c : cases) {
        int h = -1, m = -1;
        double s = -1;
        Utils::SecondsToHMS(c.seconds, h, m, s);
        EXPECT_EQ(h, c.h) << c.seconds;
        EXPECT_EQ(m, c.m) << c.seconds;
        EXPECT_NEAR(s, c.s, 1e-9) << c.seconds;
    }

    int h, m, whole;
    double micro;
    Utils::SecondsToHMSMicro(45296.789, h, m, whole, micro);
    EXPECT_EQ(h * 10000 + m * 100 + whole, 123456);
    EXPECT_NEAR(micro, 789000, 1e-3);
    // The carry must reach the whole fields, giving 00:01:00 and 0 microseconds, never 59 seconds
    // with 1000000.
    Utils::SecondsToHMSMicro(59.9999995, h, m, whole, micro);
    EXPECT_EQ(h * 10000 + m * 100 + whole, 100);
    EXPECT_EQ(micro, 0);

    // The text cuts the fraction off after the microsecond rounding: 45296.789 stays at 56
    // seconds, yet 86399.9999999 has already wrapped to midnight.
    EXPECT_EQ(Utils::SecondsToTimeText(3661.5), "01:01:01");
    EXPECT_EQ(Utils::SecondsToTimeText(45296.789), "12:34:56");
    EXPECT_EQ(Utils::SecondsToTimeText(86399.9999999), "00:00:00");
    EXPECT_EQ(Utils::SecondsToTimeText(86399.4), "23:59:59");

    double s;
    // Dashes are accepted as separators and the seconds may be a single digit, but a comma as
    // decimal mark is refused below.
    Utils::ParseTimeText("12:34:56.789", h, m, s);
    EXPECT_EQ(h * 100 + m, 1234);
    EXPECT_EQ(s, 56.789);
    Utils::ParseTimeText("07-05-9", h, m, s);
    EXPECT_EQ(h * 100 + m, 705);
    EXPECT_EQ(s, 9);
    for (const char* bad : {"1x:00:00", "12:34", "12:34:5,5", "12:3", ""})
        EXPECT_THROW(Utils::ParseTimeText(bad, h, m, s), Utils::EConvertError) << bad;
}

TEST(TimeOfDay, OverflowingFieldsCarryByOne) {
    // A field past its limit is reset and adds one to the next, whatever the excess: minute 75
    // gives the next hour at minute 0, not 15. Fields below their minimum are raised to it without
    // borrowing, and the last day of 9999 wraps to year 1.
    const struct {
        int in[5];
        double seconds;
        int out[5];
        double secondsOut;
    } dayTimes[] = {
        {{2020, 366, 23, 59, 0}, 60.0, {2021, 1, 0, 0, 0}, 0.0},
        {{2021, 365, 23, 59, 0}, 59.9999995, {2022, 1, 0, 0, 0}, 0.0},
        {{2021, 100, 10, 59, 0}, 59.999999, {2021, 100, 10, 59, 0}, 59.999999},
        {{2021, 0, -1, -5, 0}, -2.0, {2021, 1, 0, 0, 0}, 0.0},
        {{9999, 365, 24, 0, 0}, 0.0, {1, 1, 0, 0, 0}, 0.0},
        {{2021, 10, 12, 75, 0}, 0.0, {2021, 10, 13, 0, 0}, 0.0},
    };
    for (const auto& c : dayTimes) {
        // Normalizing works in place, so the row is copied and stays intact for the failure
        // message.
        int y = c.in[0], doy = c.in[1], h = c.in[2], m = c.in[3];
        double s = c.seconds;
        Utils::NormalizeDayTime(y, doy, h, m, s);
        EXPECT_EQ((std::vector<int>{y, doy, h, m}), (std::vector<int>{c.out[0], c.out[1], c.out[2], c.out[3]}))
            << c.in[0] << " " << c.in[1];
        EXPECT_EQ(s, c.secondsOut) << c.in[0] << " " << c.in[1];
    }

    int y = 2020, doy = 366, h = 23, m = 59, si = 60;
    Utils::NormalizeDayTimeInt(y, doy, h, m, si);
    EXPECT_EQ((std::vector<int>{y, doy, h, m, si}), (std::vector<int>{2021, 1, 0, 0, 0}));
    // The other fields still hold the result of the first call; 59 is in range and must not carry.
    si = 59;
    Utils::NormalizeDayTimeInt(y, doy, h, m, si);
    EXPECT_EQ(si, 59);

    // The day limit follows month and year: 31 April becomes 1 May, and 29 February 2020 is left
    // alone. Month 13 turns into January of the next year and keeps day 31.
    const struct {
        int in[5];
        double seconds;
        int out[5];
    } dateTimes[] = {
        {{2021, 2, 28, 24, 0}, 0.0, {2021, 3, 1, 0, 0}},
        {{2020, 2, 29, 23, 59}, 60.0, {2020, 3, 1, 0, 0}},
        {{2020, 2, 29, 12, 0}, 0.0, {2020, 2, 29, 12, 0}},
        {{2021, 12, 31, 23, 59}, 60.0, {2022, 1, 1, 0, 0}},
        {{2021, 13, 31, 0, 0}, 0.0, {2022, 1, 31, 0, 0}},
        {{2021, 0, 0, 0, 0}, 0.0, {2021, 1, 1, 0, 0}},
        {{2021, 4, 31, 0, 0}, 0.0, {2021, 5, 1, 0, 0}},
    };
    for (const auto& c : dateTimes) {
        int yy = c.in[0], mo = c.in[1], d = c.in[2], hh = c.in[3], mi = c.in[4];
        double s = c.seconds;
        Utils::NormalizeDateTime(yy, mo, d, hh, mi, s);
        EXPECT_EQ((std::vector<int>{yy, mo, d, hh, mi}), (std::vector<int>{c.out[0], c.out[1], c.out[2], c.out[3], c.out[4]}))
            << c.in[0] << "-" << c.in[1] << "-" << c.in[2];
        EXPECT_EQ(s, 0.0);
    }
}

}  // namespace
