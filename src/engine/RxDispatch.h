// The receive dispatch: telegrams taken from the transport during a run become object values,
// queued macros, input-log lines, unit-reply handling, battery and failure reports.
#pragma once

#include <QString>
#include <vector>

#include "engine/RunFaces.h"
#include "engine/RxDecode.h"
#include "engine/RxIndex.h"
#include "link/Frames.h"
#include "model/DevAddr.h"

class TSymbolTable;
class TValueSink;
class TEngineServices;
class TRunNotifier;
enum class TRunChange;

class TReceiveDispatch : public TReceiveFace {
public:
    // The parts of the run that the receive dispatch reaches.
    struct Run {
        const TStrList<PPSObj>& RunObjectList;
        const TSymbolTable& Symbols;
        TValueSink* Macros;
        TThermostatReports* Thermostats;
        TIOLog* Control;
        const TRunTransport& Link;
        TEngineServices* const& Services;
        TRunNotifier& RunState;
        // Objects in error and the last one; the macro queued on a device's error report.
        int32_t& ObjErrorCount;
        int32_t& LastErrorObjIdx;
        const int32_t& ErrorMacroIdx;
        const bool& IRHeldOff;
        TPSObj* RunObject(int objIndex) const { return RunObjectAt(RunObjectList, objIndex); }
        TCommConF* Transport() const { return Link.Transport(); }
    };
    explicit TReceiveDispatch(const Run& run);
    ~TReceiveDispatch() override = default;
    TReceiveDispatch(const TReceiveDispatch&) = delete;
    TReceiveDispatch& operator=(const TReceiveDispatch&) = delete;

    // Every telegram waiting at the transport, a burst at most (the tick and the wake-up).
    void PollInput() override;
    // Takes at most one telegram from the transport and hands it to `DispatchTelegram`, or to
    // the address learning that holds a lease for its family; true when one was taken.
    bool ReceiveTelegrams();
    // One received telegram (result above 0) into object values, macros and log lines.
    void DispatchTelegram(const TReceivedTelegram& t);
    // Objects silent for too long are reported once (the 33-s timer).
    void CheckReceiveTimeouts() override;
    // The send and receive statistics, the time-account resets and the module-failure detector.
    void ResetTransferState() override;
    // Adds a text to the input-log line of the telegram being dispatched.
    bool WriteIOLogText(const QString& text) override;

private:
    const Run run_;
    void handleUnitReply(const TReceivedTelegram& t);
    void handleModuleFailure(const TReceivedTelegram& t);
    void handleModuleFailureReport(const TReceivedTelegram& t);
    // Decodes for one object (engine/RxDecode.h), then finds, drops, sets, queues and logs.
    void dispatchToObject(int objIndex, const TReceivedTelegram& t, bool statusAnswer);
    TDecodeTarget decodeTarget(const TPSObj& obj, const TDevice* dev) const;
    void raiseBatteryWarning(TPSObj& obj, TDevice& dev);
    void dropTelegram(const TReceivedTelegram& t, const QString& why);
    bool indexCurrent() const;
    // The objects of a source and of an exchange id, without a walk per telegram.
    TReceiveIndex index_;
    std::vector<TDeviceAddress> droppedSources_;
    // The input-log line of the telegram being dispatched (thermostat texts join it).
    QString rxLogLine_;
    bool rxLogActive_ = false;
};
