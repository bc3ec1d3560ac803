// The run engine's tick: the 30-ms timer, the clock second with its clock telegram and 5-second
// step (trigger level, rain counters, time tables, mail, status text), the trigger scan over the
// compiler's trigger order, and the immediate refresh on the USB unit's wake-up.
#include <QFile>
#include <QTimer>

#include "engine/EngineGlobals.h"
#include "engine/IntRunEngine.h"
#include "link/CommCon.h"
#include "link/LinkClock.h"
#include "link/LinkGlobals.h"
#include "model/Convert.h"
#include "model/Globals.h"
#include "model/RainCounters.h"
#include "model/Settings.h"
#include "model/SimpleClient.h"
#include "model/StartupDefs.h"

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

std::vector<int> ConnectedLanUnits() {
    std::vector<int> units;
    for (int i = 0; i < WLIFList.Count(); ++i) {
        const TSimpleClient* c = WLIFList.Objects(i).get();
        if (c && c->Connected && c->Index >= 1 && c->Index <= kLanUnits) units.push_back(c->Index);
    }
    return units;
}

TIntRun::~TIntRun() = default;

TCommConF* TIntRun::transport() const {
    return Comm ? Comm : CommConF;
}

// The tick ----------------------------------------------------------------------------------------

void TIntRun::Timer2Timer() {
    if (TickBusy || MacroRunning || Paused) return;
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    };
    if (EndRequested) {
        // An end statement ended the run: the main window ends it. While its question is open
        // the timer keeps ticking, and must not ask again.
        Busy busy(TickBusy);
        Shell->EndExecution(*this);
        return;
    }
    Busy busy(TickBusy);
    const TDateTime now = Now();
    int hour, minute, second, ms;
    DecodeTime(now, hour, minute, second, ms);
    if (second != LastSecond) {
        LastSecond = second;
        SecondTick(now);
    }
    TriggerScan();
}

void TIntRun::SecondTick(TDateTime now) {
    int hour, minute, second, ms;
    DecodeTime(now, hour, minute, second, ms);
    if (second == kClockSecond) SendClockTelegram(now);
    if (second != StepSecondL && second % 5 == 0) FiveSecondStep(now, second);
    Shell->UpdateRunInfo();
}

void TIntRun::SendClockTelegram(TDateTime now) {
    TCommConF* comm = transport();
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

void TIntRun::FiveSecondStep(TDateTime now, int second) {
    int year, month, day, hour, minute, s, ms;
    DecodeDate(now, year, month, day);
    DecodeTime(now, hour, minute, s, ms);

    // 1. The step's time of day, without a fraction of a second.
    StepSecondL = second;
    StepSecond = static_cast<int16_t>(second);
    StepTime = EncodeTime(hour, minute, second);
    StepTimeText = TimeToStr(StepTime).left(8);

    // 2. Rain counters of the weather sensors.
    if (RainCountersInUse() && second == kRainSecond) {
        const RainValueSetter set = [this](TPSObj& obj, double value) {
            SetVarValue(obj.OwnSym, RoundToInt32(value), value, kQueueAndSend);
        };
        if (minute == kRainShiftMinute) ShiftRainHours(hour, set);
        UpdateRainObjects(hour, minute, set);
    }

    // 3. and 4. The level. Every step compares the date, so that a day change is not lost when
    // the steps around midnight were skipped (a modal box, a slow macro).
    const std::array<uint8_t, 3> today{static_cast<uint8_t>(year - 2000),
                                       static_cast<uint8_t>(month), static_cast<uint8_t>(day)};
    if (today != RunDate) {
        RunDate = today;
        LastDay = day;
        LastHour = hour;
        LastMinute = minute;
        PendingLevel = kLevelDay;
        if (NextFetch > -1) NextFetch = 0;
    } else if (hour != LastHour) {
        LastHour = hour;
        LastMinute = minute;
        PendingLevel = std::max(PendingLevel, kLevelHour);
    } else if (minute != LastMinute) {
        LastMinute = minute;
        PendingLevel = std::max(PendingLevel, kLevelMinute);
    } else {
        PendingLevel = std::max(PendingLevel, kLevelStep);
    }

    // 5. Time tables and the presence simulation.
    if (!ObjectTimerTable.empty()) CheckTimeSchedules();
    if (!MacroTimeTable.empty()) CheckMacroTimes();
    if (!PresenceTable.empty()) {
        if (const TPSObj* presence = AnwSimObject.Get()) {
            double r = 0;
            int32_t n = 0;
            GetVarValue(presence->OwnSym, r, n);
            if (n == 1) RunPresenceSimulation();
        }
    }

    // 6. Mail jobs.
    if (SendPending && !Mail->MailBusy()) {
        StartSendQueue();
        SendPending = false;
    }
    if (FetchRequested && !Mail->MailBusy()) {
        StartFetchMails();
        FetchRequested = false;
    }
    if (Mail->MailCommandsPending()) ProcessMailCommands();

    // 7. A status text goes away after it has been seen for more than five seconds.
    ExpireStatusText(now);
}

void TIntRun::ExpireStatusText(TDateTime now) {
    const QString shown = View->StatusPanelText();
    // A text that went away, or was replaced, starts its own time.
    if (shown != statusTextSeen_) {
        statusTextSeen_ = shown;
        StatusTextTime = 0;
    }
    if (shown.isEmpty()) return;
    if (StatusTextTime == 0) {
        StatusTextTime = now;
    } else if (WholeSecondsBetween(StatusTextTime, now) > kStatusTextSeconds) {
        View->ClearStatusPanel();
        statusTextSeen_.clear();
        StatusTextTime = 0;
    }
}

void TIntRun::TriggerScan() {
    // The main window can end the run while one of the scan's macros lets window messages
    // through; the rest of that scan then polls, runs and sends nothing.
    const bool wasRunning = ExecRunning;
    const auto endedMeanwhile = [&] { return wasRunning && !ExecRunning; };
    ScanLevel = PendingLevel;
    if (++TickCounter >= kTickCycle) TickCounter = 0;
    const int count = RunObjectList.Count();
    const int orderSize = static_cast<int>(TriggerOrder.size());
    int i = 0;
    while (i < count && ScanLevel > 0) {
        while (i < orderSize && TriggerOrder[i] != -1) {
            TPSObj* obj = RunObject(TriggerOrder[i]);
            if (obj && obj->ACode > ScanLevel) break;
            if (obj && obj->RunActiv) {
                const bool divided = obj->ACode == kACodeEveryTick && obj->PermTicks > 0;
                if (!divided || TickCounter % obj->PermTicks == 0) RunMacro(obj->Handle);
                if (endedMeanwhile()) {
                    ScanLevel = 0;
                    return;
                }
            }
            if (ESInfo.InterfaceFound) PollInput();
            if (!RunQueue.empty()) ProcessRunQueue();
            if (endedMeanwhile()) {
                ScanLevel = 0;
                return;
            }
            ++i;
        }
        ScanLevel = 0;
    }
    if (!RunQueue.empty()) ProcessRunQueue();
    if (endedMeanwhile()) return;
    ObjectTick();
    if (!ActionBuffer.empty()) ProcessActions();
    if (ESInfo.InterfaceFound) PollInput();
    if (MailData.RCVMail && PendingLevel == kLevelStep) CheckMailPolling();
    PendingLevel = kLevelTick;
}

void TIntRun::RefreshNow() {
    // Inside a tick (a macro lets the wake-up through) the tick stays busy afterwards.
    const bool wasBusy = TickBusy;
    TickBusy = true;
    if (ESInfo.InterfaceFound) PollInput();
    if (!RunQueue.empty()) ProcessRunQueue();
    ObjectTick();
    TickBusy = wasBusy;
}
