// The run tick: the 30-ms timer, the clock second with its clock telegram and 5-second step
// (trigger level, rain counters, time tables, mail, status text), the trigger scan over the
// compiler's trigger order, the immediate refresh on the USB unit's wake-up, the object tick
// (reply waits, movements, WARTE, timed switches, shutter phases), the time tables, the macro
// times, the presence simulation and the mail jobs (fetch schedule, commands from mails).
#include "engine/RunTick.h"

#include <QFile>
#include <QTimer>

#include "engine/EngineGlobals.h"
#include "engine/EngineHooks.h"
#include "engine/IRCodes.h"
#include "engine/MacroPump.h"
#include "engine/MailServices.h"
#include "engine/MailText.h"
#include "engine/RunPorts.h"
#include "engine/SendLoop.h"
#include "engine/TxBuild.h"
#include "engine/macro/MacroMachine.h"
#include "link/AddressLearning.h"
#include "link/CommCon.h"
#include "link/LinkClock.h"
#include "link/LinkGlobals.h"
#include "model/Convert.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/RainCounters.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "model/UserPort.h"
#include "model/WorkLists.h"
#include "resources/StringTable.h"

namespace {
constexpr uint8_t kClockTelegramCode = 0x61;
constexpr int kClockTelegramKind = 1;
constexpr int kClockTelegramLen = 10;
constexpr uint8_t kClockAddressByte = 2;
constexpr int kClockSecond = 4;
constexpr int kClockLanPauseMs = 10;
constexpr int kStatusTextSeconds = 5;
constexpr int kRainSecond = 10;
constexpr int kRainShiftMinute = 30;

// Levels of the trigger scan.
constexpr int16_t kLevelTick = 1;
constexpr int16_t kLevelStep = 2;
constexpr int16_t kLevelMinute = 4;
constexpr int16_t kLevelHour = 8;
constexpr int16_t kLevelDay = 16;
constexpr int16_t kTickCycle = 30;

// Years whose calendar the thermostats' leap-year table gets wrong after February, and the years
// whose calendar they follow instead.
struct YearSubstitute {
    int year, sent;
};
constexpr YearSubstitute kLeapYearSubstitutes[] = {{2008, 2014}, {2016, 2011}, {2024, 2019}};
}  // namespace

std::array<uint8_t, 6> ClockTelegramData(TDateTime now, bool leapYearCorrection) {
    int year, month, day, hour, minute, second, ms;
    DecodeDate(now, year, month, day);
    DecodeTime(now, hour, minute, second, ms);
    int sent = year;
    if (leapYearCorrection && month > 2)
        for (const YearSubstitute& s : kLeapYearSubstitutes)
            if (s.year == year) sent = s.sent;
    return {kClockTelegramCode,          static_cast<uint8_t>((sent - 2000) & 0xFF),
            static_cast<uint8_t>(month), static_cast<uint8_t>(day),
            static_cast<uint8_t>(hour),  static_cast<uint8_t>(minute)};
}

TRunTick::TRunTick(const Run& run) : run_(run) {}

void TRunTick::ResetForStart() {
    nextFetch_ = -1;
}

void TRunTick::StartClock(TDateTime now) {
    int year, month, day, hour, minute, second, ms;
    DecodeDate(now, year, month, day);
    DecodeTime(now, hour, minute, second, ms);
    tickCounter_ = 0;
    stepSecondL_ = second;
    runDate_ = {static_cast<uint8_t>(year - 2000), static_cast<uint8_t>(month),
                static_cast<uint8_t>(day)};
    lastDay_ = day;
    lastMinute_ = minute;
    lastHour_ = hour;
    pendingLevel_ = 0;
    run_.StepSecond = static_cast<int16_t>(second);
    run_.StepTime = EncodeTime(hour, minute, second);
    run_.StepTimeText = TimeToStr(run_.StepTime).left(8);
}

// The tick ----------------------------------------------------------------------------------------

void TRunTick::Timer2Timer() {
    if (tickBusy_ || !MayRun(TRunWork::Tick, run_.Macros->MacroRunning) || run_.Paused) return;
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    };
    if (run_.EndRequested) {
        // An end statement ended the run: the main window ends it. While its question is open
        // the timer keeps ticking, and must not ask again.
        Busy busy(tickBusy_);
        run_.Ender->EndRequestedRun();
        return;
    }
    Busy busy(tickBusy_);
    const TDateTime now = Now();
    int hour, minute, second, ms;
    DecodeTime(now, hour, minute, second, ms);
    if (second != lastSecond_) {
        lastSecond_ = second;
        SecondTick(now);
    }
    TriggerScan();
    // A pass of the thermostat timer that fell inside a macro.
    run_.Thermostats->RunDeferredTimer();
}

void TRunTick::SecondTick(TDateTime now) {
    int hour, minute, second, ms;
    DecodeTime(now, hour, minute, second, ms);
    if (second == kClockSecond) SendClockTelegram(now);
    if (second != stepSecondL_ && second % 5 == 0) FiveSecondStep(now, second);
    run_.RunState.Notify(TRunChange::Figures);
}

void TRunTick::SendClockTelegram(TDateTime now) {
    TCommConF* comm = run_.Transport();
    if (!comm) return;
    const std::vector<int> lan = LanActive ? ConnectedLanUnits() : std::vector<int>{};
    if (!UsbActive && !ComActive && lan.empty()) return;
    const auto data = ClockTelegramData(now, EinstData.SJKORTQW);
    TDeviceAddress target;
    target.Count = 1;
    target.Bytes[0] = kClockAddressByte;
    if (UsbActive || ComActive) {
        target.Type = kTargetLocalUnit;
        comm->SendTelegram(target, kClockTelegramKind, kClockTelegramLen, data);
    }
    for (int unit : lan) {
        target.Type = kTargetLanUnit + unit;
        comm->SendTelegram(target, kClockTelegramKind, kClockTelegramLen, data);
        LinkSleep(kClockLanPauseMs);
    }
}

void TRunTick::FiveSecondStep(TDateTime now, int second) {
    int year, month, day, hour, minute, s, ms;
    DecodeDate(now, year, month, day);
    DecodeTime(now, hour, minute, s, ms);

    // 1. The step's time of day, without a fraction of a second.
    stepSecondL_ = second;
    run_.StepSecond = static_cast<int16_t>(second);
    run_.StepTime = EncodeTime(hour, minute, second);
    run_.StepTimeText = TimeToStr(run_.StepTime).left(8);

    // 2. Rain counters of the weather sensors.
    if (RainCountersInUse() && second == kRainSecond) {
        const RainValueSetter set = [this](TPSObj& obj, double value) {
            run_.Macros->SetVarValue(obj.Run.OwnSym, RoundToInt32(value), value, kQueueAndSend);
        };
        if (minute == kRainShiftMinute) ShiftRainHours(hour, set);
        UpdateRainObjects(hour, minute, set);
    }

    // 3. and 4. The level. Every step compares the date, so that a day change is not lost when
    // the steps around midnight were skipped (a modal box, a slow macro).
    const std::array<uint8_t, 3> today{static_cast<uint8_t>(year - 2000),
                                       static_cast<uint8_t>(month), static_cast<uint8_t>(day)};
    if (today != runDate_) {
        runDate_ = today;
        lastDay_ = day;
        lastHour_ = hour;
        lastMinute_ = minute;
        pendingLevel_ = kLevelDay;
        if (nextFetch_ > -1) nextFetch_ = 0;
    } else if (hour != lastHour_) {
        lastHour_ = hour;
        lastMinute_ = minute;
        pendingLevel_ = std::max(pendingLevel_, kLevelHour);
    } else if (minute != lastMinute_) {
        lastMinute_ = minute;
        pendingLevel_ = std::max(pendingLevel_, kLevelMinute);
    } else {
        pendingLevel_ = std::max(pendingLevel_, kLevelStep);
    }

    // 5. Time tables and the presence simulation.
    if (!ObjectTimerTable.empty()) CheckTimeSchedules();
    if (!MacroTimeTable.empty()) CheckMacroTimes();
    if (!PresenceTable.empty()) {
        if (const TPSObj* presence = AnwSimObject.Get()) {
            double r = 0;
            int32_t n = 0;
            run_.Macros->GetVarValue(presence->Run.OwnSym, r, n);
            if (n == 1) RunPresenceSimulation();
        }
    }

    // 6. Mail jobs.
    if (sendPending_ && !run_.Mail->MailBusy()) {
        StartSendQueue();
        sendPending_ = false;
    }
    if (fetchRequested_ && !run_.Mail->MailBusy()) {
        StartFetchMails();
        fetchRequested_ = false;
    }
    if (run_.Mail->MailCommandsPending()) ProcessMailCommands();

    // 7. A status text goes away after it has been seen for more than five seconds.
    ExpireStatusText(now);
}

void TRunTick::ExpireStatusText(TDateTime now) {
    const QString shown = run_.View->StatusPanelText();
    // A text that went away, or was replaced, starts its own time.
    if (shown != statusTextSeen_) {
        statusTextSeen_ = shown;
        statusTextTime_ = 0;
    }
    if (shown.isEmpty()) return;
    if (statusTextTime_ == 0) {
        statusTextTime_ = now;
    } else if (WholeSecondsBetween(statusTextTime_, now) > kStatusTextSeconds) {
        run_.View->ClearStatusPanel();
        statusTextSeen_.clear();
        statusTextTime_ = 0;
    }
}

void TRunTick::CheckMailPolling() {
    if (MailPollStep(MailData, DayOfWeek(Now()), run_.StepTime, nextFetch_)) fetchRequested_ = true;
}

void TRunTick::StartSendQueue() {
    run_.Mail->StartSendQueue();
}

void TRunTick::StartFetchMails() {
    run_.Mail->StartFetchMails();
}

void TRunTick::ProcessMailCommands() {
    QString collected;
    for (const QString& line : run_.Mail->TakeMailCommandLines()) {
        const auto names = MailStartNames(line);
        if (!names) {
            collected += QLatin1Char(' ') + line;
            continue;
        }
        // Anyone who knows the subject could start macros; only a fixed sender may.
        if (MailData.SndAdrOK.isEmpty()) {
            LogEvent(QStringLiteral("Mail-Befehl ohne festgelegten Absender nicht ausgeführt: ") +
                     line);
            continue;
        }
        for (const QString& name : *names) {
            const int index = run_.RunObjectList.IndexOf(name);
            if (index >= 0) run_.Macros->QueueObjectRun(index);
        }
    }
    if (collected.isEmpty()) return;
    const int index = run_.RunObjectList.IndexOf(LoadStr(65051));
    TPSObj* receiver = run_.RunObject(index);
    if (!receiver) return;
    run_.Macros->SetVarString(receiver->Run.OwnSym, collected, kNoQueueNoSend);
    run_.Macros->QueueObjectRun(index);
}

void TRunTick::TriggerScan() {
    // The main window can end the run while one of the scan's macros lets window messages
    // through; the rest of that scan then polls, runs and sends nothing.
    const bool wasRunning = ExecRunning;
    const auto endedMeanwhile = [&] { return wasRunning && !ExecRunning; };
    scanLevel_ = pendingLevel_;
    if (++tickCounter_ >= kTickCycle) tickCounter_ = 0;
    const int count = run_.RunObjectList.Count();
    const int orderSize = static_cast<int>(TriggerOrder.size());
    int i = 0;
    while (i < count && scanLevel_ > 0) {
        while (i < orderSize && TriggerOrder[i] != -1) {
            TPSObj* obj = run_.RunObject(TriggerOrder[i]);
            if (obj && obj->ACode > scanLevel_) break;
            if (obj && obj->Run.RunActiv) {
                const bool divided = obj->ACode == kACodeEveryTick && obj->PermTicks > 0;
                if (!divided || tickCounter_ % obj->PermTicks == 0)
                    run_.Macros->RunMacro(obj->Handle);
                if (endedMeanwhile()) {
                    scanLevel_ = 0;
                    return;
                }
            }
            if (RunLinkInUse()) run_.Receive->PollInput();
            if (!run_.Macros->RunQueue.empty()) run_.Macros->ProcessRunQueue();
            if (endedMeanwhile()) {
                scanLevel_ = 0;
                return;
            }
            ++i;
        }
        scanLevel_ = 0;
    }
    if (!run_.Macros->RunQueue.empty()) run_.Macros->ProcessRunQueue();
    if (endedMeanwhile()) return;
    ObjectTick();
    if (!run_.Macros->ActionBuffer.empty()) run_.Macros->ProcessActions();
    if (RunLinkInUse()) run_.Receive->PollInput();
    if (MailData.RCVMail && pendingLevel_ == kLevelStep) CheckMailPolling();
    pendingLevel_ = kLevelTick;
}

void TRunTick::RefreshNow() {
    // Inside a macro this receives and redraws; its send pass waits for the tick after it.
    if (!MayRun(TRunWork::Refresh, run_.Macros->MacroRunning)) return;
    // Inside a tick (a macro lets the wake-up through) the tick stays busy afterwards.
    const bool wasBusy = tickBusy_;
    tickBusy_ = true;
    if (RefreshReadsStream()) run_.Receive->PollInput();
    if (!run_.Macros->RunQueue.empty()) run_.Macros->ProcessRunQueue();
    ObjectTick();
    tickBusy_ = wasBusy;
}

bool TRunTick::RefreshReadsStream() const {
    return MayRun(TRunWork::Refresh, run_.Macros->MacroRunning) && RunLinkInUse();
}

namespace {
// A status query counts as unanswered after this many whole seconds without contact.
constexpr int64_t kReplyTimeoutSeconds = 2;
// A moving dimmer or shutter counts as stopped after this many seconds; the slow types take
// longer.
constexpr int64_t kMoveSeconds = 18;
constexpr int64_t kSlowMoveSeconds = 250;
constexpr int64_t kAutoResetSeconds = 2;

// Plain macros and unused objects have nothing to show.
bool HasDisplay(const TPSObj& obj) {
    return obj.Used && obj.OArt != kArtMacro && obj.Typ != QLatin1String("Makro");
}
}  // namespace

bool WaitsForObjectTick(const TPSObj& obj) {
    const TPSObjRun& r = obj.Run;
    if (r.QueryPending || r.Dimming || r.Waiting || r.ForActive || r.MoveTimer) return true;
    // A display settles its change flags; an object without one keeps them and is not visited
    // for them.
    return HasDisplay(obj) && (r.Changed || r.RedrawReq || (obj.AutoVisu && r.AutoResetReq));
}

void TRunTick::ObjectTick() {
    ErrorObjectText = QStringLiteral("Showing");
    const TDateTime now = Now();
    // The objects that wait, in the order of the object list: one marked during the pass behind
    // the object at hand waits for the next pass, one marked ahead of it is visited in this one,
    // as a walk over the whole list would do.
    for (int i = run_.ObjectTickWork.NextFrom(0); i >= 0; i = run_.ObjectTickWork.NextFrom(i + 1)) {
        TPSObj* obj = run_.RunObject(i);
        if (!obj) {
            run_.ObjectTickWork.Unmark(i);
            continue;
        }
        // 1. A status query without reply.
        if (obj->Run.QueryPending &&
            WholeSecondsBetween(obj->Run.LastContact, now) > kReplyTimeoutSeconds) {
            obj->Run.CError = 1;
            obj->Run.QueryPending = 0;
            obj->Run.RedrawReq = 1;
        }
        // 2. A movement that must have ended by now.
        if (obj->Run.Dimming) {
            const int64_t limit = IsShutter(obj->ModType) ? kSlowMoveSeconds : kMoveSeconds;
            // The seconds since the start, rounded rather than cut: 18.6 s count as 19.
            const int64_t ms = Round((now - obj->Run.ForUntil) * kMSecsPerDay);
            if (Round(static_cast<double>(ms) / 1000.0) > limit) obj->Run.Dimming = 0;
        }
        // 3. WARTE is over: the macro continues behind it at the next drain of the run queue.
        if (obj->Run.Waiting && now > obj->Run.WaitUntil) {
            obj->Run.Waiting = 0;
            obj->Run.Resume = 1;
            run_.Macros->QueueObjectRun(i);
        }
        // 4. A timed switch falls back; a shutter phase ends.
        if ((obj->Run.ForActive || obj->Run.MoveTimer) && now > obj->Run.ForUntil) {
            if (obj->Run.ForActive) {
                obj->Run.ForActive = 0;
                run_.Macros->SetVarValue(obj->Run.OwnSym, obj->Run.ForValue, obj->Run.ForValue,
                                         kQueueAndSend);
            } else {
                // The change becomes a send request below, and the send loop sends the next
                // phase; MoveTimer stays set until the send loop has handled it.
                obj->Run.Changed = 1;
            }
        }
        // 5. The display, and for a changed output the send request.
        UpdateObjectDisplay(i);
        // Marked again by the flag that sets it waiting again.
        if (const TPSObj* after = run_.RunObject(i); !after || !WaitsForObjectTick(*after))
            run_.ObjectTickWork.Unmark(i);
    }
    ErrorObjectText.clear();
    if (RunLinkInUse() && MayRun(TRunWork::Send, run_.Macros->MacroRunning))
        run_.Send->SendPendingTelegrams();
}

void TRunTick::UpdateObjectDisplay(int objIndex) {
    TPSObj* obj = run_.RunObject(objIndex);
    if (!obj) return;
    // Most objects need nothing on most ticks: the flags are looked at before the type.
    const bool redraw = obj->Run.Changed || obj->Run.RedrawReq;
    if (!redraw && !(obj->AutoVisu && obj->Run.AutoResetReq)) return;
    if (!HasDisplay(*obj)) return;
    if (redraw) {
        if (obj->Run.Changed) {
            obj->Run.LastContact = Now();
            if (obj->Beep) MessageBeep(kBeepExclamation);
        }
        SettleSendRequest(*obj);
        run_.View->RedrawObject(objIndex);
        obj->Run.RedrawReq = 0;
        obj->Run.Changed = 0;
        obj->Run.ChangedNoSend = 0;
    }
    if (obj->AutoVisu && obj->Run.AutoResetReq &&
        WholeSecondsBetween(obj->Run.LastContact, Now()) >= kAutoResetSeconds) {
        run_.Macros->SetVarValue(obj->Run.OwnSym, 0, 0.0, kNoQueueNoSend);
        obj->Run.AutoResetReq = 0;
    }
}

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
bool IsDue(const TRunTick::Run& run, uint8_t dayMask, TDateTime time, TDateTime now) {
    if ((dayMask & TodaysBit(now)) == 0) return false;
    if (time == kTimeSunrise) time = run.Services->SunTime(kSunKindRise, Trunc(now));
    if (time == kTimeSunset) time = run.Services->SunTime(kSunKindSet, Trunc(now));
    return MilliSecondsOfDay(time) == MilliSecondsOfDay(run.StepTime);
}
}  // namespace

void TRunTick::CheckTimeSchedules() {
    const TDateTime now = Now();
    for (const TObjTimerEntry& e : ObjectTimerTable) {
        if (!IsDue(run_, e.DayMask, e.Time, now)) continue;
        TPSObj* obj = e.Object.Get();
        if (!obj) continue;
        if (obj->Typ == QLatin1String("Makro")) {
            run_.Macros->QueueObjectRun(obj->Run.ObjIndex);
            continue;
        }
        // A "Zeittabelle" switch at 0 turns the object's time table off.
        if (obj->Run.TimeTableSym >= 0) {
            double r = 0;
            int32_t on = 0;
            run_.Macros->GetVarValue(obj->Run.TimeTableSym, r, on);
            if (on == 0) continue;
        }
        run_.Macros->SetVarValue(obj->Run.OwnSym, e.IntValue, e.RealValue, kQueueAndSend);
        if (e.Duration > 0) {
            // Armed after the value was set: the change itself cancels a pending switch-back.
            obj->Run.ForValue = 0;
            obj->Run.ForUntil = now + e.Duration;
            obj->Run.ForActive = 1;
        }
    }
}

void TRunTick::CheckMacroTimes() {
    const TDateTime now = Now();
    for (const TMacroTimeEntry& e : MacroTimeTable) {
        if (!IsDue(run_, e.DayMask, e.Time, now)) continue;
        if (const TPSObj* obj = e.Object.Get()) run_.Macros->QueueObjectRun(obj->Run.ObjIndex);
    }
}

void TRunTick::RunPresenceSimulation() {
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
                run_.Macros->GetVarValue(obj->Run.OwnSym, r, kept);
                e.PreviousValue = kept;
                run_.Macros->SetVarValue(obj->Run.OwnSym, e.Value, e.Value, kQueueAndSend);
                if (e.MinDuration >= 1) {
                    obj->Run.ForValue = static_cast<int16_t>(kept);
                    obj->Run.ForUntil = now + (e.EndTime - e.SwitchTime);
                    obj->Run.ForActive = 1;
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

uint16_t TRunTick::TimeCodeUntil(TDateTime until) {
    const int64_t seconds = WholeSecondsBetween(Now(), until) + 1;
    return SecondsToTimeCode(static_cast<int>(std::min<int64_t>(seconds, INT32_MAX)));
}
