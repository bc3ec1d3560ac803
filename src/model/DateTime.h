// TDateTime (days since 1899-12-30 as a double), its composition and decomposition, and the one
// clock of the program, which tests set so that time tables and time-outs need no waiting.
#pragma once

#include <QDateTime>
#include <cstdint>
#include <functional>

using TDateTime = double;

constexpr double kMSecsPerDay = 86400000.0;
constexpr double kSecsPerDay = 86400.0;

// The current local date and time; goes through the settable clock.
TDateTime Now();
// The same at the resolution of the system's timer tick (a few milliseconds, never later than
// `Now`), for the stamps taken at every change of a value: a few nanoseconds a reading.
TDateTime CoarseNow();
TDateTime Date();  // today at 00:00
TDateTime Time();  // time of day only

// Tests replace the clock; an empty function restores the system clock.
void SetClock(std::function<TDateTime()> clock);
// Tests replace the system's UTC time (milliseconds since 1970-01-01) under the local time of
// the machine's zone, to cross a change of daylight-saving time; an empty function restores it.
// A clock set with `SetClock` goes first.
void SetUtcClock(std::function<int64_t()> utcMs);
void SetFixedNow(TDateTime fixed);
void ResetClock();
// Whether a test has replaced either clock: a reading kept from before may not be reused then.
bool ClockReplaced();

// Truncation toward zero and the fractional part, as the day-fraction arithmetic expects.
double Trunc(double v);
double Frac(double v);
// Rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int64_t Round(double v);
// A real rounded (halves to even) into a 32-bit number; 0 when the result does not fit.
int32_t RoundToInt32(double v);

TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec = 0);
// Refuse invalid parts instead of producing a nonsense value.
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
// Date and time of day both come from the value rounded to whole milliseconds, so 71 minutes
// stays 71 and never becomes 70:59.999, and a hair before midnight is 00:00 of the next day.
// Before 1899-12-30 the day is the whole part toward zero and the time the absolute fraction.
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
int64_t MilliSecondsOfDay(TDateTime dt);
int DayOfWeek(TDateTime dt);  // 1 = Sunday ... 7 = Saturday
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

TDateTime FromQDateTime(const QDateTime& dt);
QDateTime ToQDateTime(TDateTime dt);

// Whole milliseconds, seconds and minutes between two date-times, never negative. The span is
// rounded to whole milliseconds first, so 71 minutes apart is 71 and never 70:59.999.
int64_t MilliSecondsBetween(TDateTime a, TDateTime b);
int64_t WholeSecondsBetween(TDateTime a, TDateTime b);
int64_t WholeMinutesBetween(TDateTime a, TDateTime b);
