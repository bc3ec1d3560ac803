// The run tick: the 30-ms timer with the trigger scan, the clock second with its clock telegram
// and 5-second step, the object tick (reply waits, movements, timed switches, the view following
// the values), the time tables and the presence simulation.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "model/DateTime.h"

class TIntRun;

// The six data bytes of the clock telegram: 0x61, year - 2000, month, day, hour, minute. With the
// leap-year correction on, the years whose calendar the thermostats get wrong after February are
// sent as years with the same calendar.
std::array<uint8_t, 6> ClockTelegramData(TDateTime now, bool leapYearCorrection);
// The unit numbers of the connected LAN central units, in `WLIFList` order.
std::vector<int> ConnectedLanUnits();

constexpr int kTickIntervalMs = 30;
constexpr int kPacingIntervalMs = 33000;

class TRunTick {
public:
    explicit TRunTick(TIntRun& run);
    virtual ~TRunTick() = default;
    TRunTick(const TRunTick&) = delete;
    TRunTick& operator=(const TRunTick&) = delete;

    bool TickBusy = false;
    int16_t ScanLevel = 0;
    int16_t PendingLevel = 1;
    int16_t TickCounter = 0;
    int32_t StepSecondL = 99;
    int32_t LastSecond = -1;
    int32_t LastMinute = 0;
    int32_t LastHour = 0;
    int32_t LastDay = 0;
    // Year - 2000, month and day of the run's current date.
    std::array<uint8_t, 3> RunDate{};
    TDateTime NextFetch = -1;
    TDateTime StatusTextTime = 0;
    bool FetchRequested = false;
    bool SendPending = false;

    // The 30-ms tick.
    void Timer2Timer();
    // At most once per clock second: the clock telegram and the 5-second step.
    void SecondTick(TDateTime now);
    void TriggerScan();
    // Immediate refresh outside the timer (the USB unit's wake-up, clicks, input).
    void RefreshNow();
    // Expires the reply waits, movements, WARTE, timed switches and shutter phases of every
    // object, lets the view follow the changes and hands what must be sent to the send loop.
    void ObjectTick();
    // The change flags of one object become its send request; the view redraws its control.
    void UpdateObjectDisplay(int objIndex);
    // The time tables and the presence simulation, in the 5-second step.
    virtual void CheckTimeSchedules();
    virtual void CheckMacroTimes();
    virtual void RunPresenceSimulation();
    // The mail jobs of the 5-second step: the schedule of the automatic fetch, the command lines
    // of accepted mails, and the send and fetch jobs handed to the mail service.
    virtual void CheckMailPolling();
    virtual void ProcessMailCommands();
    virtual void StartSendQueue();
    virtual void StartFetchMails();
    // The time code of the whole seconds from now until `until`, plus one.
    uint16_t TimeCodeUntil(TDateTime until);

private:
    TIntRun& run_;
    void SendClockTelegram(TDateTime now);
    void FiveSecondStep(TDateTime now, int second);
    void ExpireStatusText(TDateTime now);
    QString statusTextSeen_;
};
