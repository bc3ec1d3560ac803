// The faces through which the run's components reach one another: each names only what a
// neighbour calls. The engine (`TIntRun`) hands every component the faces it uses; a component
// includes this header, not its neighbours'.
#pragma once

#include <QString>
#include <cstdint>
#include <span>

#include "model/DateTime.h"
#include "model/Items.h"
#include "model/StrList.h"

class TCommConF;
class THistorySink;
struct TReceivedTelegram;

// The object at a position of the run's object list, or null.
inline TPSObj* RunObjectAt(const TStrList<PPSObj>& list, int objIndex) {
    return list.InRange(objIndex) ? list.Objects(objIndex).Get() : nullptr;
}

// The run-wide state that the engine keeps for all its components: run control starts, pauses and
// ends a run through it, and each component reads or keeps its own fields of it.
struct TRunWideState {
    bool Paused = false;
    bool EndRequested = false;
    bool DebugMode = false;
    bool DebugHints = false;
    bool SilentSet = false;
    // The history records go to `History`: run control puts the history files in place of the
    // installed sink while they are open.
    bool HistoryOpen = false;
    THistorySink* History = nullptr;
    // The clock of the current 5-second step.
    int16_t StepSecond = 99;
    QString StepTimeText = QStringLiteral("99:99:99");
    TDateTime StepTime = 0;
    // Error statistics of the receive side: objects in error and the last one (-1 none).
    int32_t ObjErrorCount = 0;
    int32_t LastErrorObjIdx = -1;
    // The macro that the receive dispatch queues when a device reports an error (FEHLERBEHANDLUNG);
    // -1 none. Cleared at every run start.
    int32_t ErrorMacroIdx = -1;
    // The objects that wait for the object tick and for the send pass; the engine installs them
    // for the model's flags and edits while it lives.
    TRunWorkLists WorkLists;
    // The run started under the hardware switch with infrared objects: the transceivers stay off
    // and what the link receives is no input of the run.
    bool IRHeldOff = false;
};

// The transport the run talks through, or null.
class TRunTransport {
public:
    virtual ~TRunTransport() = default;
    virtual TCommConF* Transport() const = 0;
};

// The run's input/output log ("IOLog.txt"), kept by run control.
class TIOLog {
public:
    virtual ~TIOLog() = default;
    // The log is open: from the run start with the setting "IOLOG" until the run ends or a line
    // cannot be written.
    virtual bool IOLogOpen() const = 0;
    // Appends one line while the log is open.
    virtual void WriteIOLog(const QString& line) = 0;
};

// The "%<name>" placeholders of a text filled with the run's values (SCHREIBEDATEI, mail bodies),
// kept by run control.
class TPlaceholderText {
public:
    virtual ~TPlaceholderText() = default;
    virtual QString ExpandPlaceholders(const QString& text) = 0;
};

// The receive dispatch as its neighbours drive it.
class TReceiveFace {
public:
    virtual ~TReceiveFace() = default;
    // Every telegram waiting at the transport, a burst at most.
    virtual void PollInput() = 0;
    // The send and receive statistics, the time-account resets and the failure detector.
    virtual void ResetTransferState() = 0;
    // Adds a text to the input-log line of the telegram being dispatched.
    virtual bool WriteIOLogText(const QString& text) = 0;
    // Objects silent for too long are reported once.
    virtual void CheckReceiveTimeouts() = 0;
};

// The send loop as its neighbours drive it.
class TSendFace {
public:
    virtual ~TSendFace() = default;
    // Every changed output object into its telegram.
    virtual void SendPendingTelegrams() = 0;
    // False for a radio device whose address was never set.
    virtual bool DeviceAddressed(const TDevice& dev) = 0;
    // Forgets the devices logged without address and a pass waiting for the spacing.
    virtual void ResetSendState() = 0;
    // The run stops (an end, a pause): the frames still waiting for the radio spacing leave at
    // it, before the units are told and the port is closed.
    virtual void SendWaitingFrames() = 0;
};

// What the receive dispatch hands to the thermostat traffic.
class TThermostatReports {
public:
    virtual ~TThermostatReports() = default;
    // A report (160) or a confirmation (131) of a room controller.
    virtual void DecodeTQWMessage(int objIndex, const TReceivedTelegram& t) = 0;
    // The room controller refused the last telegram of its interface: it waits again.
    virtual void RequeueRefusedTQW(int objIndex, int iface) = 0;
    // A unit's credit reply (0 the local unit, n LAN unit n): the credit and whether it is known.
    virtual void SetCredit(int iface, int32_t credit) = 0;
    virtual void SetCreditValid(int iface, bool valid) = 0;
    // When the units' time account was last reset (command 135).
    virtual TDateTime AccountResetTime() const = 0;
    virtual void NoteAccountReset(TDateTime at) = 0;
};

// What the send loop hands to the thermostat traffic.
class TThermostatSends {
public:
    virtual ~TThermostatSends() = default;
    // A telegram of `dataLen` bytes to `adr` would be written at once, not queued.
    virtual bool SendsAtOnce(const TDeviceAddress& adr, int dataLen) const = 0;
    // A thermostat telegram within the interface's credit, or queued.
    virtual void SendTQWTelegram(const TDeviceAddress& adr, std::span<const uint8_t> data) = 0;
    virtual void SendTQWPending(TPSObj& obj) = 0;
};

// The thermostat traffic as run control starts, paces and ends it.
class TThermostatControl {
public:
    virtual ~TThermostatControl() = default;
    // The 33-s pacing timer.
    virtual void Timer4Timer() = 0;
    // The pass of the timer that fell inside a macro, if one did (the first tick after it).
    virtual void RunDeferredTimer() = 0;
    virtual void RequestTQWStatus(const PPSObj& obj) = 0;
    // Thermostat telegrams of the local interface wait for transmit credit.
    virtual bool ThermostatDataWaiting() = 0;
    // The run start at `now`: every interface with the start credit, asked for it now, nothing
    // pending and nothing sent.
    virtual void ResetThermostatTraffic(TDateTime now) = 0;
    // The unit of an interface was asked for its credit (command 133) now.
    virtual void NoteCreditRequest(int iface) = 0;
    // The pacing starts at the run start.
    virtual void StartPacing(TDateTime now) = 0;
};

// The tick as the send loop asks it: while it is busy no spaced send pass starts.
class TTickState {
public:
    virtual ~TTickState() = default;
    virtual bool TickBusy() const = 0;
};

// The macro machine has left its outermost macro: an end of the run asked for from the window
// messages between two statements is carried out now, outside every macro.
class TMacroExit {
public:
    virtual ~TMacroExit() = default;
    virtual void MacroLeft() = 0;
};

// An end statement asked for the end of the run: the main window ends it (or, without one, the
// engine asks its own question).
class TRunEnder {
public:
    virtual ~TRunEnder() = default;
    virtual void EndRequestedRun() = 0;
};
