// The run tick: the 30-ms timer with the trigger scan, the clock second with its clock telegram
// and 5-second step, the object tick (reply waits, movements, timed switches, the view following
// the values), the time tables and the presence simulation.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/RunFaces.h"
#include "model/DateTime.h"

class TMacroMachine;
class TRunViewPort;
class TRunNotifier;
enum class TRunChange;
class TMailServices;
class TEngineServices;

// The six data bytes of the clock telegram: 0x61, year - 2000, month, day, hour, minute. With the
// leap-year correction on, the years whose calendar the thermostats get wrong after February are
// sent as years with the same calendar.
std::array<uint8_t, 6> ClockTelegramData(TDateTime now, bool leapYearCorrection);
// Whether the object tick has something to do with the object: a flag of run work that the tick
// handles is set. An object that does not wait leaves the tick's work list.
bool WaitsForObjectTick(const TPSObj& obj);
constexpr int kTickIntervalMs = 30;
constexpr int kPacingIntervalMs = 33000;

class TRunTick : public TTickState {
public:
    // The parts of the run that the tick reaches.
    struct Run {
        const TStrList<PPSObj>& RunObjectList;
        TMacroMachine* Macros;
        TReceiveFace* Receive;
        TSendFace* Send;
        TThermostatControl* Thermostats;
        TRunEnder* Ender;
        const TRunTransport& Link;
        TRunViewPort* const& View;
        TRunNotifier& RunState;
        TMailServices* const& Mail;
        TEngineServices* const& Services;
        const bool& Paused;
        const bool& EndRequested;
        // The clock of the current 5-second step, which the tick keeps for everyone.
        int16_t& StepSecond;
        TDateTime& StepTime;
        QString& StepTimeText;
        TIndexSet& ObjectTickWork;
        TPSObj* RunObject(int objIndex) const { return RunObjectAt(RunObjectList, objIndex); }
        TCommConF* Transport() const { return Link.Transport(); }
    };
    explicit TRunTick(const Run& run);
    TRunTick(const TRunTick&) = delete;
    TRunTick& operator=(const TRunTick&) = delete;

    // A run starts: the mail fetch schedule is forgotten. Called once per run, not on a resume.
    void ResetForStart();
    // The run starts or resumes at `now`: the tick cycle begins again, the clock second, the
    // date and the step clock are now's, and the first scan runs no trigger class unless the
    // first 5-second step raises the level.
    void StartClock(TDateTime now);

    // While the tick is busy (a tick or a refresh under way, a client reading the values) no
    // other tick, and no spaced send pass, starts.
    bool TickBusy() const override { return tickBusy_; }
    void SetTickBusy(bool busy) { tickBusy_ = busy; }
    // The position in the 30-tick cycle of the trigger dividers.
    int16_t TickCounter() const { return tickCounter_; }
    // Year - 2000, month and day of the run's current date.
    const std::array<uint8_t, 3>& RunDate() const { return runDate_; }
    // The mail statements ask for a send or a fetch at the next 5-second step.
    void RequestMailSend() { sendPending_ = true; }
    void RequestMailFetch() { fetchRequested_ = true; }
    bool SendPending() const { return sendPending_; }
    bool FetchRequested() const { return fetchRequested_; }

    // The 30-ms tick.
    void Timer2Timer();
    // At most once per clock second: the clock telegram and the 5-second step.
    void SecondTick(TDateTime now);
    void TriggerScan();
    // Immediate refresh outside the timer (the USB unit's wake-up, clicks, input).
    void RefreshNow();
    // Whether a refresh now would read the receive stream: the run uses a link and may refresh.
    bool RefreshReadsStream() const;
    // Expires the reply waits, movements, WARTE, timed switches and shutter phases of every
    // object, lets the view follow the changes and hands what must be sent to the send loop.
    void ObjectTick();
    // The change flags of one object become its send request; the view redraws its control.
    void UpdateObjectDisplay(int objIndex);
    // The time tables and the presence simulation, in the 5-second step.
    void CheckTimeSchedules();
    void CheckMacroTimes();
    void RunPresenceSimulation();
    // The mail jobs of the 5-second step: the schedule of the automatic fetch, the command lines
    // of accepted mails, and the send and fetch jobs handed to the mail service.
    void CheckMailPolling();
    void ProcessMailCommands();
    void StartSendQueue();
    void StartFetchMails();
    // The time code of the whole seconds from now until `until`, plus one.
    uint16_t TimeCodeUntil(TDateTime until);

private:
    // The tick benchmark rewinds the cycle and the clock second between its measured ticks.
    friend struct TRunTickRewind;
    const Run run_;
    bool tickBusy_ = false;
    int16_t scanLevel_ = 0;
    int16_t pendingLevel_ = 1;
    int16_t tickCounter_ = 0;
    int32_t stepSecondL_ = 99;
    int32_t lastSecond_ = -1;
    int32_t lastMinute_ = 0;
    int32_t lastHour_ = 0;
    int32_t lastDay_ = 0;
    std::array<uint8_t, 3> runDate_{};
    TDateTime nextFetch_ = -1;
    TDateTime statusTextTime_ = 0;
    bool fetchRequested_ = false;
    bool sendPending_ = false;
    void SendClockTelegram(TDateTime now);
    void FiveSecondStep(TDateTime now, int second);
    void ExpireStatusText(TDateTime now);
    QString statusTextSeen_;
};
