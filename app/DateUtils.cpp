/*
 * Converts between calendar dates, times of day, day-of-year numbers, text and a double that
 * counts days from 1899-12-30. Calendar arithmetic goes through DaysFromCivil and CivilFromDays,
 * which count from 1970-01-01, and UNIX_EPOCH_DAY shifts between the two origins. Encoding checks
 * its fields first, and the throwing forms wrap the Try forms. The Normalize functions work on
 * separate fields instead, carrying from the seconds upwards so that a carry is seen by the next
 * field. The code keeps no state of its own between calls.
 */
#include "app/DateUtils.h"

#include "app/ConvertError.h"
#include "app/MathUtils.h"
#include "app/StringUtils.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace Utils {

namespace {

// Days between 1899-12-30 and 1970-01-01.
constexpr std::int64_t UNIX_EPOCH_DAY = 25569;
constexpr std::int64_t MS_PER_DAY = 86400000;


bool ValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

int DaysInYear(int year) { return IsLeapYear(year) ? 366 : 365; }

// Characters from position (from 0), as many as there are.
std::string_view Cut(std::string_view text, std::size_t position, std::size_t count = std::string_view::npos) {
    // Gives an empty view past the end, where substr alone would throw std::out_of_range; a short
    // text then fails as a bad field.
    return position >= text.size() ? std::string_view() : text.substr(position, count);
}

int FieldOrZero(std::string_view text, std::size_t position, std::size_t count) {
    // The date callers need no error path for a 0 here: ValidDate refuses it as a year, month or
    // day.
    return ToInt(Cut(text, position, count), 0);
}

int IntegerField(std::string_view field) {
    std::int32_t value;
    if (!TryParseInt(field, value)) throw EConvertError("'" + std::string(field) + "' is not a valid integer value");
    return value;
}

// The day and the time of day (in milliseconds) of a date-time, the time rounded.
bool SplitDateTime(double dateTime, std::int64_t& day, std::int64_t& ms) {
    // The 1e12 limit keeps the cast to a 64-bit integer defined; NaN and infinities are refused
    // for the same reason.
    if (!std::isfinite(dateTime) || std::fabs(dateTime) > 1e12) return false;
    day = static_cast<std::int64_t>(dateTime);
    // The cast above cuts towards zero and the fraction is taken without its sign, so -1.25 gives
    // day -1 and 21600000 ms, which is 06:00 on 1899-12-29.
    ms = std::llround(std::fabs(dateTime - static_cast<double>(day)) * MS_PER_DAY);
    // A fraction such as 0.9999999999 rounds to a full 86400000 ms, which would decode as hour 24.
    if (ms >= MS_PER_DAY) {
        ms -= MS_PER_DAY;
        day += dateTime < 0 ? -1 : 1;
    }
    return true;
}

}  // namespace

// Hinnant's civil-day algorithms: valid for any year.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // The year is counted from March, so January and February belong to the year before and the
    // leap day comes last, where it shifts no other month. For 1970-01-01 y becomes 1969.
    y -= m <= 2;
    // Integer division cuts towards zero, so 399 is taken off a negative year to get the floor:
    // year -1 falls in era -1 and yoe is 399, never negative.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0; the division reproduces the run of 31 and 30 day
    // months. 1 January gives (153 * 10 + 2) / 5 = 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For the latter, 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Leap days are taken out before dividing by 365, or the last day of a leap year would count
    // as a new year. Day 0 has doe 135080, giving 134991 / 365 = 369.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the civil year they were taken from: 369 + 1600 + 1 = 1970.
    y = yoe + era * 400 + (m <= 2);
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, double& date) {
    // On failure date is left as it was; ParseDateDMY relies on this.
    if (!ValidDate(year, month, day)) return false;
    date = static_cast<double>(DaysFromCivil(year, month, day) + UNIX_EPOCH_DAY);
    return true;
}

double EncodeDate(int year, int month, int day) {
    double date;
    if (!TryEncodeDate(year, month, day, date)) throw EConvertError("Invalid argument to date encode");
    return date;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, double& time) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return false;
    // The largest sum, 86399999 ms, fits an int and stays below one day. 06:30 gives 23400000 /
    // 86400000, about 0.2708.
    time = static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / MS_PER_DAY;
    return true;
}

double EncodeTime(int hour, int minute, int second, int millisecond) {
    double time;
    if (!TryEncodeTime(hour, minute, second, millisecond, time)) throw EConvertError("Invalid argument to time encode");
    return time;
}

void DecodeDate(double dateTime, int& year, int& month, int& day) {
    year = month = day = 0;
    if (!std::isfinite(dateTime) || std::fabs(dateTime) > 1e12) return;
    std::int64_t y;
    // The time of day is cut off, not rounded, so 1.9999999999 stays on day 1 here while
    // DecodeDateTime moves it to day 2. An unusable value leaves all three fields 0.
    CivilFromDays(static_cast<std::int64_t>(dateTime) - UNIX_EPOCH_DAY, y, month, day);
    year = static_cast<int>(y);
}

void DecodeDateTime(double dateTime, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& millisecond) {
    year = month = day = hour = minute = second = millisecond = 0;
    std::int64_t d, ms;
    if (!SplitDateTime(dateTime, d, ms)) return;
    std::int64_t y;
    CivilFromDays(d - UNIX_EPOCH_DAY, y, month, day);
    year = static_cast<int>(y);
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    millisecond = static_cast<int>(ms % 1000);
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       double& dateTime) {
    double date = 0.0, time = 0.0;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, millisecond, time))
        return false;
    // Before day 0 the time is subtracted, matching the unsigned fraction in SplitDateTime:
    // 1899-12-29 06:00 is -1 - 0.25 = -1.25. Adding would give -0.75, which decodes as 18:00 on
    // day 0.
    dateTime = date < 0 ? date - time : date + time;
    return true;
}

double LocalNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return LocalDateTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

double LocalDateTimeFromUnix(std::int64_t unixSeconds, std::int64_t nanoseconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    tm local{};
    // A moment that cannot be converted gives 0.0, the same value as midnight on 1899-12-30.
    if (!localtime_r(&t, &local)) return 0.0;
    const double days = static_cast<double>(
        DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + UNIX_EPOCH_DAY);
    // A leap second is counted as the last second of its minute.
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + second + nanoseconds / 1e9;
    // Near 45000 days a double resolves about 0.6 microseconds, so finer parts of the nanoseconds
    // are lost.
    return days + seconds / 86400.0;
}

bool ParseDateDMY(const std::string& text, double& date) {
    // Only the length is tested; the characters at 2 and 5 are never read, so "31/12/2023" and
    // "31-12-2023" give the same date.
    if (text.size() != 10) return false;
    return TryEncodeDate(FieldOrZero(text, 6, 4), FieldOrZero(text, 3, 2), FieldOrZero(text, 0, 2), date);
}

void DayOfYearFromDateText(const std::string& text, int& dayOfYear, int& daysInYear) {
    // The defaults are set first, so each early return leaves a usable pair. "29/02/2024" gives 60
    // and 366.
    dayOfYear = 1;
    daysInYear = 365;
    if (text.size() != 10) return;
    const int year = FieldOrZero(text, 6, 4), month = FieldOrZero(text, 3, 2), day = FieldOrZero(text, 0, 2);
    if (year == 0 || !ValidDate(year, month, day)) return;
    dayOfYear = DayOfYear(year, month, day);
    daysInYear = DaysInYear(year);
}

int DayOfYear(int year, int month, int day) {
    if (year == 0 || month == 0 || day == 0 || !ValidDate(year, month, day)) return 0;
    // Subtracting two day counts takes in the leap day: 1 March is 61 in 2024 and 60 in 2023.
    return static_cast<int>(DaysFromCivil(year, month, day) - DaysFromCivil(year, 1, 1)) + 1;
}

void DayOfYearToMonthDay(int year, int dayOfYear, int& month, int& day) {
    if (year < 1 || year > 9999) throw EConvertError("Invalid argument to date encode");
    std::int64_t y;
    // Day 60 is 29 February in 2024 and 1 March in 2023. The resulting year is dropped, so day 366
    // of 2023 comes back as 1 January.
    CivilFromDays(DaysFromCivil(year, 1, 1) + dayOfYear - 1, y, month, day);
}

void SecondsToHMS(double seconds, int& hour, int& minute, double& second) {
    if (!std::isfinite(seconds)) {
        hour = minute = 0;
        second = 0.0;
        return;
    }
    const double hours = seconds / 3600.0;
    double h = std::floor(hours);
    const double minutes = (hours - h) * 60.0;
    double m = std::floor(minutes);
    // Rounding comes before the carries because it can itself reach 60: 3599.9999999 splits into 0
    // h, 59 min and 60.0 s, and the two steps below turn that into 01:00:00.
    second = RoundTo((minutes - m) * 60.0, 6);
    if (second >= 60.0) {
        second = 0.0;
        m += 1;
    }
    if (m >= 60) {
        m = 0;
        h += 1;
    }
    // The wrap is done on the double, so a very large hour count is reduced before it is cast to
    // int; 90000 seconds are 25 hours and give 1.
    hour = static_cast<int>(std::fmod(h, 24.0));
    minute = static_cast<int>(m);
}

void SecondsToHMSMicro(double seconds, int& hour, int& minute, int& wholeSeconds, double& microseconds) {
    double second;
    SecondsToHMS(seconds, hour, minute, second);
    const double whole = std::floor(second);
    wholeSeconds = static_cast<int>(whole);
    // Taking off the whole seconds leaves binary noise in the fraction, hence a second rounding.
    // If that reaches a full second, the carry has to run through all the fields again.
    microseconds = RoundTo((second - whole) * 1000000.0, 6);
    if (microseconds >= 1000000.0) {
        microseconds = 0.0;
        if (++wholeSeconds >= 60) {
            wholeSeconds = 0;
            if (++minute >= 60) {
                minute = 0;
                if (++hour > 23) hour = 0;
            }
        }
    }
}

std::string SecondsToTimeText(double seconds) {
    int hour, minute;
    double second;
    SecondsToHMS(seconds, hour, minute, second);
    char text[40];
    // SecondsToHMS has already rounded to 6 decimals, so 59.9999 shows as 00:00:59 but 59.9999999
    // as 00:01:00.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, static_cast<int>(second));
    return text;
}

void ParseTimeText(const std::string& text, int& hour, int& minute, double& second) {
    // Fields are taken by position and the separators are not read. The outputs are written one by
    // one, so a bad seconds field throws after hour and minute have changed.
    hour = IntegerField(Cut(text, 0, 2));
    minute = IntegerField(Cut(text, 3, 2));
    const std::string_view seconds = Cut(text, 6);
    if (!TryParseDouble(seconds, second))
        throw EConvertError("'" + std::string(seconds) + "' is not a valid floating point value");
}

namespace {

// Seconds to hours, shared by the three forms; the day is carried by the caller.
template <typename Seconds>
void CarryTime(Seconds& second, bool overflow, int& minute, int& hour, int& day) {
    // The caller decides the overflow because the limit differs between double and int seconds.
    // The excess is dropped, not kept: 75 seconds become 0 and one minute more. Going from seconds
    // to hours lets 23:59:60 reach the day in one pass.
    if (overflow) {
        second = 0;
        ++minute;
    } else if (second < 0) {
        second = 0;
    }
    if (minute >= 60) {
        minute = 0;
        ++hour;
    } else if (minute < 0) {
        minute = 0;
    }
    if (hour >= 24) {
        hour = 0;
        ++day;
    } else if (hour < 0) {
        hour = 0;
    }
}

void CarryDayOfYear(int& year, int& dayOfYear) {
    // The length is that of the year before the carry: day 366 stays in 2024 but becomes day 1 of
    // 2024 when the year was 2023.
    if (dayOfYear > DaysInYear(year)) {
        dayOfYear = 1;
        ++year;
    } else if (dayOfYear < 1) {
        dayOfYear = 1;
    }
    if (year < 1 || year > 9999) year = 1;
}

}  // namespace

void NormalizeDayTime(int& year, int& dayOfYear, int& hour, int& minute, double& second) {
    // Seconds above 59.999999 count as a full minute, so 59.9999999 becomes 0. The time must be
    // carried first, since it may push dayOfYear past the year's end.
    CarryTime(second, second > 59.999999, minute, hour, dayOfYear);
    CarryDayOfYear(year, dayOfYear);
}

void NormalizeDayTimeInt(int& year, int& dayOfYear, int& hour, int& minute, int& second) {
    CarryTime(second, second >= 60, minute, hour, dayOfYear);
    CarryDayOfYear(year, dayOfYear);
}

void NormalizeDateTime(int& year, int& month, int& day, int& hour, int& minute, double& second) {
    CarryTime(second, second > 59.999999, minute, hour, day);
    // A month still out of range has no length of its own; 31 keeps any real day of it.
    const int monthDays = month >= 1 && month <= 12 ? DaysInMonth(year, month) : 31;
    // The day is settled before the month because it may raise it: 2023-12-31 23:59:60 arrives
    // here as day 32, becomes 1 of month 13, and then 2024-01-01.
    if (day > monthDays) {
        day = 1;
        ++month;
    } else if (day < 1) {
        day = 1;
    }
    if (month > 12) {
        month = 1;
        ++year;
    } else if (month < 1) {
        month = 1;
    }
    if (year < 1 || year > 9999) year = 1;
}

}  // namespace Utils
