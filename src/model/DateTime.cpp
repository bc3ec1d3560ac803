// The program's day-fraction date-time arithmetic and its settable clock. Everything that asks
// for "now" comes through Now(), so a test can move time without sleeping.
#include "model/DateTime.h"

#include <QDate>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <limits>
#include <mutex>

namespace {
std::mutex clockMutex;
std::function<TDateTime()> clockOverride;
std::function<int64_t()> utcOverride;
// Whether either clock is replaced: the one test before every reading of the system clock.
std::atomic<bool> clockReplaced{false};
const QDate kEpoch(1899, 12, 30);
constexpr int64_t kUnixEpochDay = 25569;  // 1970-01-01 as days since 1899-12-30
constexpr int64_t kMsPerDay = 86400000;

int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The local day and time of day at the start of one second of UTC. Converting to local time
// through the C library reads the zone anew (with TZ unset, glibc looks at /etc/localtime each
// time: microseconds); the zone's offset can only change at a whole second, so it is worked out
// when the second changes and reused within it. A change of the machine's zone is seen from the
// next second on. Per thread, so that no reader waits for another.
struct LocalSecond {
    int64_t second = std::numeric_limits<int64_t>::min();
    double day = 0;       // days since 1899-12-30
    int64_t msOfDay = 0;  // at the start of the second
};
thread_local LocalSecond localSecond;

// `ms` is 0 to 999.
TDateTime localTime(int64_t second, int64_t ms) {
    LocalSecond& at = localSecond;
    if (second != at.second) [[unlikely]] {
        tzset();
        const auto t = static_cast<time_t>(second);
        tm parts{};
        const int64_t offset = localtime_r(&t, &parts) ? parts.tm_gmtoff : 0;
        const int64_t local = (second + offset) * 1000;
        const int64_t day = floorDiv(local, kMsPerDay);
        at = {second, static_cast<double>(day + kUnixEpochDay), local - day * kMsPerDay};
    }
    const double time = static_cast<double>(at.msOfDay + ms) / kMSecsPerDay;
    // As a QDateTime converts: before 1899-12-30 the time of day still counts up.
    return at.day < 0 ? at.day - time : at.day + time;
}

TDateTime localTimeOfUtc(int64_t utcMs) {
    const int64_t second = floorDiv(utcMs, 1000);
    return localTime(second, utcMs - second * 1000);
}

TDateTime systemNow(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return localTime(ts.tv_sec, ts.tv_nsec / 1000000);
}

constexpr int64_t kFirstDay = -693593;  // 0001-01-01
constexpr int64_t kLastDay = 2958465;   // 9999-12-31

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

namespace {
TDateTime nowFrom(clockid_t clock) {
    if (!clockReplaced.load(std::memory_order_acquire)) [[likely]]
        return systemNow(clock);
    std::function<TDateTime()> local;
    std::function<int64_t()> utc;
    {
        std::lock_guard lock(clockMutex);
        local = clockOverride;
        utc = utcOverride;
    }
    if (local) return local();
    return utc ? localTimeOfUtc(utc()) : systemNow(clock);
}
}  // namespace

TDateTime Now() {
    return nowFrom(CLOCK_REALTIME);
}
TDateTime CoarseNow() {
    if (clockReplaced.load(std::memory_order_acquire)) [[unlikely]]
        return nowFrom(CLOCK_REALTIME_COARSE);
    // The coarse clock moves once per timer tick and reads the same in between: the same
    // reading is the same local time, so only a new one is converted. A change of the zone
    // is seen from the next second on, as with `Now`.
    struct Reading {
        time_t sec = -1;
        long nsec = -1;
        TDateTime local = 0;
    };
    thread_local Reading last;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME_COARSE, &ts);
    if (ts.tv_nsec != last.nsec || ts.tv_sec != last.sec) [[unlikely]]
        last = {ts.tv_sec, ts.tv_nsec, localTime(ts.tv_sec, ts.tv_nsec / 1000000)};
    return last.local;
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
    clockReplaced.store(clockOverride || utcOverride, std::memory_order_release);
}
void SetUtcClock(std::function<int64_t()> utcMs) {
    std::lock_guard lock(clockMutex);
    utcOverride = std::move(utcMs);
    clockReplaced.store(clockOverride || utcOverride, std::memory_order_release);
}
void SetFixedNow(TDateTime fixed) {
    SetClock([fixed] { return fixed; });
}
void ResetClock() {
    SetClock({});
    SetUtcClock({});
}
bool ClockReplaced() {
    return clockReplaced.load(std::memory_order_acquire);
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

int32_t RoundToInt32(double v) {
    if (!std::isfinite(v)) return 0;
    const int64_t r = Round(v);
    return r < INT32_MIN || r > INT32_MAX ? 0 : static_cast<int32_t>(r);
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
