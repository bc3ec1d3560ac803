// Rain counters: turning wrapping 12-bit rain counter readings into day and hour sums, the rain
// objects' amounts, and the ".SAV" files that keep the sums over a restart.
#include "model/RainCounters.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "model/WholeFile.h"
#include "resources/StringTable.h"

std::array<std::weak_ptr<RainCounters>, 2> RainRecords;
double LastHourCarry = 0;

namespace {
constexpr int kCounterWrap = 4095;  // the sensor's counter wraps after 4095 (counted as 4095)
constexpr int kLargeRise = 500;     // a rise beyond this waits for a confirming reading

// Sums saturate instead of overflowing: a record read from a foreign file may start near the top.
void AddSteps(int32_t& total, int64_t steps) {
    const int64_t sum = static_cast<int64_t>(total) + steps;
    total = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}
}  // namespace

void AccumulateCounter(RainCounters& rec, int r) {
    int32_t& L = rec.Last;
    int32_t& P = rec.Pending;
    if (L == -1) {
        L = r;
        return;
    }
    if (r < L) {
        if (P != -1 && P < L && r >= P) {
            AddSteps(rec.Total, int64_t{kCounterWrap} - L + r);
            L = r;
            P = -1;
        } else {
            P = r;
        }
        return;
    }
    if (r - L > kLargeRise && P < 0) {
        P = r;
        return;
    }
    AddSteps(rec.Total, int64_t{r} - L);
    L = r;
    P = -1;
}

bool ShiftRainHoursOf(RainCounters& rec, int hour) {
    if (hour < 0 || hour > 23) return false;
    if (hour == 7) {
        rec.DayStart = rec.Total;
        rec.Total = 0;
        rec.Slots.fill(0);
        return true;
    }
    int n = hour - 7;
    if (n < 0) n += 24;
    for (int i = n; i < kRainSlots; ++i) rec.Slots[i] = rec.Total;
    return false;
}

std::optional<RainAmounts> RainAmountsAt(const RainCounters& rec, int hour, int minute, double f,
                                         double& lastHourCarry) {
    if (hour < 0 || hour > 23) return std::nullopt;
    RainAmounts out;
    int j = minute < 30 ? hour - 8 : hour - 7;
    if (j < 0) j += 24;
    const int previous = j == 0 ? 23 : j - 1;
    if (minute == 30) {
        if (rec.DayStart > 0) out.Day = rec.DayStart * f;
        out.LastHour =
            j == 0 ? lastHourCarry : (static_cast<double>(rec.Slots[j]) - rec.Slots[previous]) * f;
    }
    const double v = (static_cast<double>(rec.Total) - rec.Slots[j]) * f;
    out.Hour = v;
    lastHourCarry = v;
    out.Today = rec.Slots[j] * f + v;
    return out;
}

QByteArray EncodeRainFile(const RainCounters& rec, int dayOfYear) {
    RainFileRecord file{};
    file.DayOfYear = qToLittleEndian(static_cast<uint16_t>(dayOfYear));
    file.DayStart = qToLittleEndian(rec.DayStart);
    file.Last = qToLittleEndian(rec.Last);
    file.Total = qToLittleEndian(rec.Total);
    for (int i = 0; i < kRainSlots; ++i) file.Slots[i] = qToLittleEndian(rec.Slots[i]);
    return QByteArray(reinterpret_cast<const char*>(&file), sizeof file);
}

std::optional<bool> DecodeRainFile(const QByteArray& bytes, int dayOfYear, RainCounters& rec) {
    if (bytes.size() != static_cast<qsizetype>(sizeof(RainFileRecord))) return std::nullopt;
    RainFileRecord file;
    std::memcpy(&file, bytes.constData(), sizeof file);
    const int day = qFromLittleEndian(file.DayOfYear);
    const int32_t dayStart = qFromLittleEndian(file.DayStart);
    const int32_t last = qFromLittleEndian(file.Last);
    const int32_t total = qFromLittleEndian(file.Total);
    // Values no writer of this record produces: the counter is 12 bits, the sums never negative.
    if (day < 1 || day > 366 || last < -1 || last > kCounterWrap || dayStart < 0 || total < 0)
        return std::nullopt;
    if (day != dayOfYear) return false;

    for (int i = 0; i < kRainSlots; ++i) rec.Slots[i] = qFromLittleEndian(file.Slots[i]);
    rec.DayStart = dayStart;
    rec.Last = last;
    rec.Total = total;
    // Slots beyond the last one in use (-1) stay as they are; those before it never fall.
    int k = 0;
    for (int i = kRainSlots - 1; i >= 1; --i) {
        if (rec.Slots[i] != -1) {
            k = i;
            break;
        }
    }
    int32_t m = 0;
    for (int i = 0; i <= k; ++i) {
        if (rec.Slots[i] < m)
            rec.Slots[i] = m;
        else
            m = rec.Slots[i];
    }
    return true;
}

void ResetRainRecords() {
    for (auto& slot : RainRecords) slot.reset();
    LastHourCarry = 0;
}

bool RainCountersInUse() {
    return std::any_of(RainRecords.begin(), RainRecords.end(),
                       [](const std::weak_ptr<RainCounters>& r) { return !r.expired(); });
}

std::optional<double> RainPerStep(const RainCounters& rec) {
    const TPSObj* day = rec.ObjDay.Get();
    const TDevice* device = day ? day->DevHandle.Get() : nullptr;
    if (!device) return std::nullopt;
    return device->Data0 / 1000.0;
}

namespace {
void SetIfPresent(const PPSObj& handle, double value, const RainValueSetter& set) {
    if (TPSObj* obj = handle.Get()) set(*obj, value);
}
}  // namespace

void ShiftRainHours(int hour, const RainValueSetter& set) {
    for (const auto& slot : RainRecords) {
        const std::shared_ptr<RainCounters> rec = slot.lock();
        if (rec && ShiftRainHoursOf(*rec, hour)) SetIfPresent(rec->ObjDay, 0, set);
    }
}

void UpdateRainObjects(int hour, int minute, const RainValueSetter& set) {
    for (const auto& slot : RainRecords) {
        const std::shared_ptr<RainCounters> rec = slot.lock();
        if (!rec) continue;
        const std::optional<double> f = RainPerStep(*rec);
        if (!f) continue;
        const std::optional<RainAmounts> a = RainAmountsAt(*rec, hour, minute, *f, rec->HourCarry);
        if (!a) continue;
        LastHourCarry = rec->HourCarry;
        if (a->Day) SetIfPresent(rec->ObjDay, *a->Day, set);
        if (a->LastHour) SetIfPresent(rec->ObjLastHour, *a->LastHour, set);
        SetIfPresent(rec->ObjHour, a->Hour, set);
        SetIfPresent(rec->ObjToday, a->Today, set);
    }
}

namespace {
constexpr int kIdDamagedFile = 92601;
constexpr int kIdBadFileName = 92602;

QDate Today() {
    int y, m, d;
    DecodeDate(Now(), y, m, d);
    return QDate(y, m, d);
}

// The file of a record, or empty (with a log line when a name is there but unusable).
QString UsableFileName(const RainCounters& rec) {
    const TPSObj* day = rec.ObjDay.Get();
    if (!day) return QString();
    const QString path = RainCounterFileName(rec);
    if (path.isEmpty()) LogEvent(LoadStr(kIdBadFileName) + day->ObjName);
    return path;
}
}  // namespace

QString RainCounterFileName(const RainCounters& rec) {
    const TPSObj* day = rec.ObjDay.Get();
    if (!day) return QString();
    const QString& name = day->ObjName;
    if (name.trimmed().isEmpty() || name.contains('/') || name.contains('\\') ||
        name.contains(QStringLiteral("..")))
        return QString();
    return JoinPath(DataDir, name + QStringLiteral(".SAV"));
}

void SaveRainCounters() {
    const int dayOfYear = Today().dayOfYear();
    for (const auto& slot : RainRecords) {
        const std::shared_ptr<RainCounters> rec = slot.lock();
        if (!rec) continue;
        const QString path = UsableFileName(*rec);
        if (path.isEmpty()) continue;
        // Whole or not at all: a sensor's sums of the day stay in the old file when the disk
        // is full, and the user is told.
        if (!WriteWholeFile(path, EncodeRainFile(*rec, dayOfYear)))
            ShowErrorBox(WriteErrorText(path));
    }
}

void LoadRainCounters() {
    const QDate today = Today();
    for (const auto& slot : RainRecords) {
        const std::shared_ptr<RainCounters> rec = slot.lock();
        if (!rec) continue;
        const QString path = UsableFileName(*rec);
        if (path.isEmpty()) continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        // The day of the year alone would take a file of the same day a year ago.
        if (QFileInfo(file).lastModified().date() != today) continue;
        // One byte more than a record tells a long file from a whole one without reading it all.
        const QByteArray bytes = file.read(sizeof(RainFileRecord) + 1);
        if (!DecodeRainFile(bytes, today.dayOfYear(), *rec))
            LogEvent(LoadStr(kIdDamagedFile) + path);
    }
}
