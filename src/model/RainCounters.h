// Rain counters of the weather sensors: the 12-bit rain counter readings summed by rain day and
// hour slot, the four rain-amount objects, and the ".SAV" counter files that carry the sums over
// a restart on the same day.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "model/DateTime.h"
#include "model/Globals.h"
#include "model/Items.h"

constexpr int kRainSlots = 24;  // hour slots of a rain day; slot 0 begins at 7:30

// One weather sensor's counter record (shared by the module's devices through their Data link).
struct RainCounters {
    PPSObj ObjDay;         // rain of the previous rain day (channel type 104)
    PPSObj ObjLastHour;    // rain of the last completed hour slot (105)
    PPSObj ObjToday;       // rain of the current rain day so far (106)
    PPSObj ObjHour;        // rain of the current hour slot so far (107)
    int32_t DayStart = 0;  // counter steps of the previous rain day
    int32_t Last = -1;     // last accepted counter reading; -1 before the first
    int32_t Pending = -1;  // a reading held back for confirmation; -1 when none
    int32_t Total = 0;     // counter steps since the start of the current rain day
    std::array<int32_t, kRainSlots> Slots{};  // Total at the start of each hour slot
    // The last amount computed for this sensor's hour object: the last hour shown at 7:30. Kept
    // per sensor, so that a second sensor's rain never shows as this one's.
    double HourCarry = 0;
};

// Takes one counter reading: wraps are confirmed by a second low reading, large rises by a
// second reading, before they count.
void AccumulateCounter(RainCounters& rec, int reading);

// The hour step of one record at hh:30. Returns true at 7:30, when the rain day begins and the
// previous day's object is to show 0.
bool ShiftRainHoursOf(RainCounters& rec, int hour);

// The amounts that the four rain objects are to show; absent where the object keeps its value.
struct RainAmounts {
    std::optional<double> Day;
    std::optional<double> LastHour;
    double Today = 0;
    double Hour = 0;
};
// The amounts at hour:minute with `perStep` rain per counter step. `lastHourCarry` is the last
// amount computed for an hour object: it gives the last hour at 7:30 and is updated here.
// No value for an hour outside 0 to 23.
std::optional<RainAmounts> RainAmountsAt(const RainCounters& rec, int hour, int minute,
                                         double perStep, double& lastHourCarry);

// The counter file: one record of 112 bytes, little-endian.
#pragma pack(push, 1)
struct RainFileRecord {
    uint16_t DayOfYear;  // 1 to 366, the day on which it was written
    uint16_t Padding;
    int32_t DayStart;
    int32_t Last;
    int32_t Total;
    int32_t Slots[kRainSlots];
};
#pragma pack(pop)
static_assert(sizeof(RainFileRecord) == 112, "the counter file record is 112 bytes");

QByteArray EncodeRainFile(const RainCounters& rec, int dayOfYear);
// Reads the record into `rec` when the bytes are a whole, plausible record of `dayOfYear`:
// - no value: the bytes are damaged (wrong size, day or counter out of range); `rec` unchanged;
// - false: a sound record of another day; `rec` unchanged;
// - true: taken, with the slots made non-decreasing and non-negative up to the last used one.
std::optional<bool> DecodeRainFile(const QByteArray& bytes, int dayOfYear, RainCounters& rec);

// Forgets both records and the carried amount (ClearProject, tests).
void ResetRainRecords();
// True while at least one record exists.
bool RainCountersInUse();

// Sets one rain object's value: the run engine passes its central setter (own symbol, both
// option flags, the amount as a real number).
using RainValueSetter = std::function<void(TPSObj& obj, double value)>;

// The rain per counter step of a record: `Data0` of the device bound to `ObjDay`, in thousandths.
// No value when `ObjDay` or its device is gone.
std::optional<double> RainPerStep(const RainCounters& rec);

// The hour step at hh:30 for every record; at 7:30 the previous day's object shows 0.
void ShiftRainHours(int hour, const RainValueSetter& set);
// Shows the amounts of every record at hour:minute; an absent object is skipped.
void UpdateRainObjects(int hour, int minute, const RainValueSetter& set);

// The counter file of a record: the data folder, the code name of `ObjDay`, ".SAV". Empty when
// `ObjDay` is gone or its name could leave the data folder (a "/", a backslash or "..", or no
// name).
QString RainCounterFileName(const RainCounters& rec);
// Writes the file of each record, each whole or not at all; a file that cannot be written is
// skipped silently.
void SaveRainCounters();
// Reads back the file of each record when it was written today; a missing file is skipped
// silently, a damaged one with a log line.
void LoadRainCounters();
