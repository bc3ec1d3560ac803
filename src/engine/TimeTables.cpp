// Time tables, macro times and the presence simulation at run time: what the 5-second step
// switches and starts at its times of day, sunrise and sunset included, and the time codes of
// timed switches.
#include "engine/EngineGlobals.h"
#include "engine/IntRunEngine.h"
#include "model/Convert.h"

namespace {
// Today's bit of the weekday masks: Sunday 64 down to Saturday 1.
uint8_t TodaysBit(TDateTime now) {
    return static_cast<uint8_t>(64 >> (DayOfWeek(now) - 1));
}

TDateTime SecondsAsDays(int64_t seconds) {
    return static_cast<double>(seconds) / kSecsPerDay;
}

// The steps come every 5 seconds: a switch due at the end of its window may come one step late.
constexpr int64_t kStepSeconds = 5;

// An entry of the object-timer or macro-time table is due when its day is today and its time
// (sunrise and sunset resolved for today) is the step's time, to the millisecond of the day.
bool IsDue(TIntRun& run, uint8_t dayMask, TDateTime time, TDateTime now) {
    if ((dayMask & TodaysBit(now)) == 0) return false;
    if (time == kTimeSunrise) time = run.Services->SunTime(kSunKindRise, Trunc(now));
    if (time == kTimeSunset) time = run.Services->SunTime(kSunKindSet, Trunc(now));
    return MilliSecondsOfDay(time) == MilliSecondsOfDay(run.StepTime);
}
}  // namespace

void TIntRun::CheckTimeSchedules() {
    const TDateTime now = Now();
    for (const TObjTimerEntry& e : ObjectTimerTable) {
        if (!IsDue(*this, e.DayMask, e.Time, now)) continue;
        TPSObj* obj = e.Object.Get();
        if (!obj) continue;
        if (obj->Typ == QLatin1String("Makro")) {
            QueueObjectRun(obj->ObjIndex);
            continue;
        }
        // A "Zeittabelle" switch at 0 turns the object's time table off.
        if (obj->TimeTableSym >= 0) {
            double r = 0;
            int32_t on = 0;
            GetVarValue(obj->TimeTableSym, r, on);
            if (on == 0) continue;
        }
        SetVarValue(obj->OwnSym, e.IntValue, e.RealValue, kQueueAndSend);
        if (e.Duration > 0) {
            // Armed after the value was set: the change itself cancels a pending switch-back.
            obj->ForValue = 0;
            obj->ForUntil = now + e.Duration;
            obj->ForActive = 1;
        }
    }
}

void TIntRun::CheckMacroTimes() {
    const TDateTime now = Now();
    for (const TMacroTimeEntry& e : MacroTimeTable) {
        if (!IsDue(*this, e.DayMask, e.Time, now)) continue;
        if (const TPSObj* obj = e.Object.Get()) QueueObjectRun(obj->ObjIndex);
    }
}

void TIntRun::RunPresenceSimulation() {
    const TDateTime now = Now();
    for (TPresenceEntry& e : PresenceTable) {
        TPSObj* obj = e.Object.Get();
        if (!obj) continue;
        switch (e.State) {
            case 0: {
                // Windows are dated: one that runs past midnight still ends, on the next day.
                const TDateTime start = Trunc(now) + Frac(e.WindowStart);
                const TDateTime end = start + SecondsAsDays(e.WindowLength);
                if ((e.DayMask & TodaysBit(now)) == 0 || now < start || now >= end) break;
                const int64_t r1 =
                    PresenceRandom(static_cast<uint32_t>(std::max(0, e.WindowLength)));
                const int64_t r2 =
                    PresenceRandom(static_cast<uint32_t>(std::max(0, e.DurationSpread)));
                e.SwitchTime = start + SecondsAsDays(r1);
                e.EndTime = e.SwitchTime + SecondsAsDays(e.MinDuration + r2);
                e.WindowEnd = end;
                e.State = 1;
                break;
            }
            case 1: {
                if (now < e.SwitchTime) break;
                // A switch whose window passed without a step (the machine slept, the simulation
                // was off) is not made up hours later, outside its window.
                if (now > e.WindowEnd + SecondsAsDays(kStepSeconds)) {
                    e.State = 0;
                    break;
                }
                double r = 0;
                int32_t kept = 0;
                GetVarValue(obj->OwnSym, r, kept);
                e.PreviousValue = kept;
                SetVarValue(obj->OwnSym, e.Value, e.Value, kQueueAndSend);
                if (e.MinDuration >= 1) {
                    obj->ForValue = static_cast<int16_t>(kept);
                    obj->ForUntil = now + (e.EndTime - e.SwitchTime);
                    obj->ForActive = 1;
                    e.State = 2;
                } else {
                    e.State = 3;
                }
                break;
            }
            case 2:
                // The object tick has switched the object back.
                if (now >= e.EndTime) e.State = 3;
                break;
            default:
                if (now > e.WindowEnd) e.State = 0;
                break;
        }
    }
}

uint16_t TIntRun::TimeCodeUntil(TDateTime until) {
    const int64_t seconds = WholeSecondsBetween(Now(), until) + 1;
    return SecondsToTimeCode(static_cast<int>(std::min<int64_t>(seconds, INT32_MAX)));
}
