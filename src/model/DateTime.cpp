// The program's day-fraction date-time arithmetic and its settable clock. Everything that asks
// for "now" comes through Now(), so a test can move time without sleeping.
#include "model/DateTime.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace {
std::mutex clockMutex;
std::function<TDateTime()> clockOverride;
const QDate kEpoch(1899, 12, 30);

TDateTime systemNow() {
    return FromQDateTime(QDateTime::currentDateTime());
}

constexpr int64_t kFirstDay = -693593;  // 0001-01-01
constexpr int64_t kLastDay = 2958465;   // 9999-12-31
constexpr int64_t kMsPerDay = 86400000;

// The day and the time of day of a value, both taken from the value rounded to whole
// milliseconds: a sum of day fractions a hair short of midnight is the next day at 00:00:00.000,
// never 23:59:59.999 of the day before. Before 1899-12-30 the day counts toward zero and the
// time of day is the absolute fraction (-1.25 is 29.12.1899 06:00). Days are kept within years
// 1 to 9999 and a NaN is day 0, so a broken value from a file gives a wrong date, never
// undefined behaviour.
struct DayAndTime {
    int64_t day;
    int64_t msOfDay;
};
DayAndTime splitValue(double v) {
    if (std::isnan(v)) return {0, 0};
    if (!(std::fabs(v) < static_cast<double>(kLastDay + 1)))
        return {v < 0 ? kFirstDay : kLastDay, 0};
    const int64_t total = Round(v * kMSecsPerDay);
    const int64_t ms = total % kMsPerDay;
    return {std::clamp(total / kMsPerDay, kFirstDay, kLastDay), ms < 0 ? -ms : ms};
}
}  // namespace

TDateTime Now() {
    std::function<TDateTime()> f;
    {
        std::lock_guard lock(clockMutex);
        f = clockOverride;
    }
    return f ? f() : systemNow();
}
TDateTime Date() {
    return Trunc(Now());
}
TDateTime Time() {
    return Frac(Now());
}

void SetClock(std::function<TDateTime()> clock) {
    std::lock_guard lock(clockMutex);
    clockOverride = std::move(clock);
}
void SetFixedNow(TDateTime fixed) {
    SetClock([fixed] { return fixed; });
}
void ResetClock() {
    SetClock({});
}

double Trunc(double v) {
    return std::trunc(v);
}
double Frac(double v) {
    return v - std::trunc(v);
}

int64_t Round(double v) {
    // Converting a NaN or an out-of-range double to an integer is undefined: NaN gives 0, and
    // too large values give the nearest representable integer.
    if (std::isnan(v)) return 0;
    double r = std::nearbyint(v);
    if (r >= 9223372036854775807.0) return INT64_MAX;
    if (r <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(r);
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        return false;
    out = static_cast<double>(kEpoch.daysTo(QDate(year, month, day)));
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime out = 0;
    TryEncodeDate(year, month, day, out);
    return out;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out) {
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 ||
        msec > 999)
        return false;
    out = (((hour * 60.0 + min) * 60.0 + sec) * 1000.0 + msec) / kMSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime out = 0;
    TryEncodeTime(hour, min, sec, msec, out);
    return out;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
    QDate d = kEpoch.addDays(splitValue(dt).day);
    year = d.year();
    month = d.month();
    day = d.day();
}

int64_t MilliSecondsOfDay(TDateTime dt) {
    return splitValue(dt).msOfDay;
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec) {
    int64_t ms = MilliSecondsOfDay(dt);
    hour = static_cast<int>(ms / 3600000);
    min = static_cast<int>(ms / 60000 % 60);
    sec = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

int DayOfWeek(TDateTime dt) {
    // 1899-12-30 was a Saturday (7).
    int64_t days = splitValue(dt).day;
    int r = static_cast<int>(((days % 7) + 7 + 6) % 7);
    return r + 1;
}

TDateTime FromQDateTime(const QDateTime& dt) {
    double days = static_cast<double>(kEpoch.daysTo(dt.date()));
    double time = dt.time().msecsSinceStartOfDay() / kMSecsPerDay;
    // Before 1899-12-30 the day counts down while the time of day still counts up.
    return days < 0 ? days - time : days + time;
}

QDateTime ToQDateTime(TDateTime dt) {
    int y, m, d, h, n, s, ms;
    DecodeDate(dt, y, m, d);
    DecodeTime(dt, h, n, s, ms);
    return QDateTime(QDate(y, m, d), QTime(h, n, s, ms));
}

int64_t MilliSecondsBetween(TDateTime a, TDateTime b) {
    // The span is made positive before it becomes an integer: a span beyond the integer range
    // is cut to its largest value, never negated from the smallest.
    return Round(std::fabs((a - b) * kMSecsPerDay));
}
int64_t WholeSecondsBetween(TDateTime a, TDateTime b) {
    return MilliSecondsBetween(a, b) / 1000;
}
int64_t WholeMinutesBetween(TDateTime a, TDateTime b) {
    return MilliSecondsBetween(a, b) / 60000;
}
