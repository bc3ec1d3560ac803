// The send loop: every changed output object of a run becomes its telegram to its device, with
// the send statistics and the output log line.
//
// The flags of an object (`TPSObj`) that decide what is sent:
//
// flag           set by                                 cleared by                read by
// -------------  -------------------------------------  ------------------------  ----------------
// Changed        the setter (every change), the change  the display step          the display step
//                of a sub-object on its main object,
//                SETZEALTENWERT, the object tick at the
//                end of a shutter phase
// ChangedNoSend  the setter without send, NOSEND, the   the setter with send,     the display step
//                receive side (values from devices), a  the display step
//                room controller's reported set
//                temperature, the thermostat dialog
// RedrawReq      the run start, whatever changes what   the display step          the display step
//                an object shows
// SendReq        the setter with send, a macro with     the display step (only    the send loop,
//                SndZuw on every assignment, SENDEWERT, with ChangedNoSend),       the thermostat
//                SETZEALTENWERT, clicks on the run      NOSEND, the run start,    traffic
//                view, the display step (a changed      the receive side (a
//                output without ChangedNoSend)          changed status answer),
//                                                       the thermostat traffic (a
//                                                       set temperature sent with
//                                                       the mode), the send loop
// TqwSendReq     the setter of a room controller's      the thermostat traffic    the send loop
//                mode and temperatures, LAMELLEN,       when it sends them
//                the run window's slat buttons
//
// A setter records a request; `SettleSendRequest` (the display step) and `SendsOutput` (the send
// loop) are the one decision what of it goes out. A redraw without a change leaves the request
// alone; only a value from the device (ChangedNoSend) withdraws it. An object without display
// (unused, a macro) is not settled: it keeps the request its setter left. Inside a running macro
// nothing is sent: its requests wait for the first tick after it (engine/MacroPump.h).
#pragma once

#include <QSet>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "engine/RunFaces.h"

class TValueFace;
class TEngineServices;
class TRunNotifier;
enum class TRunChange;

// The display step takes the change flags of a displayed object: a change becomes a send request
// of an output (hardware types 1 and 3); a value from the device (ChangedNoSend) withdraws the
// request; a redraw without change leaves it as it is.
void SettleSendRequest(TPSObj& obj);
// The send loop's object filter: a used, active output object (states, text or number, hardware
// type odd) of a device; with `infraredOnly` only the infrared devices' objects.
bool SendsOutput(const TPSObj& obj, const TDevice* dev, bool infraredOnly);
// Whether the send pass has something to do with the object: a send request on an object that can
// be an output during the run. An object that does not wait leaves the send pass's work list.
bool WaitsForSendPass(const TPSObj& obj);

class TSendLoop : public TSendFace {
public:
    // The parts of the run that the send loop reaches.
    struct Run {
        const TStrList<PPSObj>& RunObjectList;
        TValueFace* Macros;
        TThermostatSends* Thermostats;
        TIOLog* Control;
        const TTickState* Tick;
        const TRunTransport& Link;
        TEngineServices* const& Services;
        TRunNotifier& RunState;
        const bool& Paused;
        int32_t& ObjErrorCount;
        TIndexSet& SendPassWork;
        TPSObj* RunObject(int objIndex) const { return RunObjectAt(RunObjectList, objIndex); }
        TCommConF* Transport() const { return Link.Transport(); }
    };
    explicit TSendLoop(const Run& run);
    ~TSendLoop() override;
    TSendLoop(const TSendLoop&) = delete;
    TSendLoop& operator=(const TSendLoop&) = delete;

    // Every changed output object into its telegram (the tick). A radio frame whose spacing has
    // not passed ends the pass; a timer starts the next one when it has.
    void SendPendingTelegrams() override;
    // False for a radio device whose address was never set (all bytes 0, the form of a new
    // device): it is sent nothing, which is logged once per run.
    bool DeviceAddressed(const TDevice& dev) override;
    // A pass waits for the radio spacing to pass.
    bool WaitingForSpacing() const { return spacingTimer_.isActive(); }
    // Forgets the devices logged without address and a pass waiting for the spacing (the run
    // start).
    void ResetSendState() override;
    // The run stops (an end, a pause): the passes waiting for the radio spacing are made at it,
    // without a busy wait, so that what the last tick and the end macro switched goes out
    // before the units hear the stop and the port closes. The wait is bounded by the frames
    // that wait.
    void SendWaitingFrames() override;

protected:
    const Run run_;

private:
    // The data bytes of the object's telegram (`BuildSendData`), with the changes it names made
    // to the object; the number of extension bytes E, negative when nothing is to be sent.
    int buildSendData(TPSObj& obj, TDevice& dev, std::vector<uint8_t>& data);
    // True when the object's frame may not go yet; the timer then waits for the spacing.
    bool holdForSpacing(TCommConF& comm, const TPSObj& obj);
    // A room controller's telegram would be written now rather than queued for credit.
    bool thermostatWrites(const TPSObj& obj) const;
    // The pass started by the timer, under the conditions of the tick's own pass.
    void spacedPass();
    QSet<QString> unaddressedLogged_;  // devices without address logged in this run
    QTimer spacingTimer_;
};
