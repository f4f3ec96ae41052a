#pragma once
// Date-times are days since 1899-12-30 with the time of day as the fraction (a negative value
// counts its whole days back and its fraction forward). Years 1 to 9999 of the civil calendar
// extended backwards; encoding a date or time that does not exist raises EConvertError.
#include <cstdint>
#include <string>

namespace Utils {

// Civil date (proleptic Gregorian) to days since 1970-01-01, and back.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day);
void CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day);
inline constexpr std::int64_t UNIX_EPOCH_DATETIME_DAY = 25569;  // 1970-01-01 as a day-based date-time

bool IsLeapYear(int year);
// 0 for a month outside 1 to 12.
int DaysInMonth(int year, int month);
bool TryEncodeDate(int year, int month, int day, double& date);
double EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, double& time);
double EncodeTime(int hour, int minute, int second, int millisecond);
void DecodeDate(double dateTime, int& year, int& month, int& day);
// The time rounded to the millisecond; a rounding up to midnight moves to the next day.
void DecodeDateTime(double dateTime, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& millisecond);
// Date and time together; false when either does not exist. Before day 0 the time of day still
// counts forward from midnight.
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       double& dateTime);
// The local date and time now, and of a moment given as seconds since the Unix epoch.
double LocalNow();
double LocalDateTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);

// "DD?MM?YYYY", any separators: midnight of that date. date is written only on success.
bool ParseDateDMY(const std::string& text, double& date);
// Day of the year and the days in that year, or 1 and 365 when the text is not such a date.
void DayOfYearFromDateText(const std::string& text, int& dayOfYear, int& daysInYear);
// 1 for 1 January; 0 when an argument is 0 or the date does not exist.
int DayOfYear(int year, int month, int day);
// Month and day of a day of the year; past the year's end they fall in the next year, whose
// number is not reported. EConvertError for a year outside 1 to 9999.
void DayOfYearToMonthDay(int year, int dayOfYear, int& month, int& day);

// Seconds of the day split with the seconds rounded to 6 decimals and carried into the minute and
// hour; 24 hours wrap to 0.
void SecondsToHMS(double seconds, int& hour, int& minute, double& second);
void SecondsToHMSMicro(double seconds, int& hour, int& minute, int& wholeSeconds, double& microseconds);
// "hh:mm:ss", the seconds truncated.
std::string SecondsToTimeText(double seconds);
// "hh:mm:ss.sss": hour in 1-2, minute in 4-5, seconds from 7 on. EConvertError for a field that is
// not a number.
void ParseTimeText(const std::string& text, int& hour, int& minute, double& second);

// Carry fields that overflow by at most one unit (as after adding a small offset) into the next:
// the overflowing field restarts at its lowest value and the next grows by one; negative fields
// become their lowest value; a year outside 1 to 9999 becomes 1.
void NormalizeDayTime(int& year, int& dayOfYear, int& hour, int& minute, double& second);
void NormalizeDayTimeInt(int& year, int& dayOfYear, int& hour, int& minute, int& second);
void NormalizeDateTime(int& year, int& month, int& day, int& hour, int& minute, double& second);

}  // namespace Utils
