// The run engine without its window: `TIntRun` owns the run's objects, its run-wide state and
// ports, and the six components that do the work: the macro machine, the receive dispatch, the
// send loop, the thermostat traffic, the run tick and run control. Each component is made with
// the parts of the run it reaches (its `Run` record of faces, ports and fields), not with the
// engine. The program's owner of long-lived objects (shell/ProgramMain.h) owns one engine; the run
// window (view/Intrun.h) gives it the window services while it lives, and the windows that follow
// the run observe its state. Tests drive it directly and replace a component through its face.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Automation.h"
#include "engine/EngineHooks.h"
#include "engine/Handlers.h"
#include "engine/MacroServices.h"
#include "engine/MailServices.h"
#include "engine/ObjValues.h"
#include "engine/RunControl.h"
#include "engine/RunFaces.h"
#include "engine/RunPorts.h"
#include "engine/RunTick.h"
#include "engine/RxDispatch.h"
#include "engine/SendLoop.h"
#include "engine/Symbols.h"
#include "engine/TQWTraffic.h"
#include "engine/macro/MacroMachine.h"
#include "link/AddressLearning.h"
#include "model/DateTime.h"
#include "model/Items.h"
#include "model/StrList.h"

class TCommConF;

// The engine hands the calls between the receive dispatch, the send loop and the thermostat
// traffic to the component in place: those three call one another both ways, and a test may put
// its own in place of any of them after the engine was made.
class TIntRun : public TRunWideState,
                public TRunTransport,
                public TRunNotifier,
                public TRunCommands,
                public TConfirmLogSwitch,
                private TReceiveFace,
                private TSendFace,
                private TThermostatReports,
                private TThermostatSends,
                private TThermostatControl,
                private TRunEnder,
                private TMacroExit,
                private TPlaceholderText,
                private TReceiveStreamReader {
public:
    explicit TIntRun(TSymbolTable& symbols);
    ~TIntRun() override;
    TIntRun(const TIntRun&) = delete;
    TIntRun& operator=(const TIntRun&) = delete;

    TSymbolTable& Symbols;
    TStrList<PPSObj> RunObjectList;  // the run's copy of ObjectList; positions are object indexes

    // The run-wide state that more than one component reads is the engine's `TRunWideState`; the
    // input/output log is run control's (`Control->IOLogOpen()`).

    // The windows that follow the run: each hears every change of the run's state until it stops
    // observing (before it goes).
    void Observe(TRunStateObserver* observer);
    void StopObserving(TRunStateObserver* observer);
    void Notify(TRunChange change) override;

    // Ports; never null (defaults do nothing; `History` is the run-wide state's) -----------------
    TChangeNotifier* Notifier;
    TDebugHook* Debugger;
    TEngineServices* Services;
    TRunViewPort* View = DefaultRunView();
    TRunShellPort* Shell = DefaultRunShell();
    // Mail, dial-up, speech, audio, PHP, program starts and sounds of the macro statements.
    TMacroServices* Macro = DefaultMacroServices();
    // Mail and dial-up (SENDEMAIL, HOLEMAIL, the dial-up statements and condition, the mail jobs).
    TMailServices* Mail = DefaultMailServices();
    // The transport; null: the program's one (`CommConF`), which may be absent too.
    TCommConF* Comm = nullptr;

    // Components; never null. A test may put its own receive dispatch, send loop or thermostat
    // traffic in place, made from the same parts of the run (`ReceiveParts` ...).
    std::unique_ptr<TMacroMachine> Macros;
    std::unique_ptr<TReceiveDispatch> Receive;
    std::unique_ptr<TSendLoop> Send;
    std::unique_ptr<TThermostatTraffic> Thermostats;
    std::unique_ptr<TRunTick> Tick;
    std::unique_ptr<TRunControl> Control;

    // The object of an index of RunObjectList, or null.
    TPSObj* RunObject(int objIndex) const { return RunObjectAt(RunObjectList, objIndex); }
    // The transport the run talks through: `Comm`, else the program's one, else null. Only a
    // look-up: the run's thermostat traffic books the telegrams sent through the transport when the
    // engine is made and whenever one is attached.
    TCommConF* Transport() const override;
    // Talks through `comm` (null: the program's one) and follows its wake-up: when the USB unit
    // delivers bytes during a run, the run refreshes at once instead of at its next tick. While
    // a run is active it is the reader of that transport's receive stream, for address learning.
    void AttachTransport(TCommConF* comm);

    // The run commands, carried out by run control and the value store.
    int16_t StartExecution(TCompileErrorRecord& error) override {
        return Control->StartExecution(error);
    }
    void PauseExecution() override { Control->PauseExecution(); }

    // The thermostat traffic's confirmation log, switched by the interface window.
    bool ConfirmLogOn() const override { return Thermostats && Thermostats->ConfirmLog; }
    void ToggleConfirmLog() override {
        if (Thermostats) Thermostats->ConfirmLog = !Thermostats->ConfirmLog;
    }
    bool QueryEndExecution() override { return Control->QueryEndExecution(); }
    bool ConfirmEndWithThermostatData() override { return Control->ConfirmEndWithThermostatData(); }
    void StopExecution() override { Control->StopExecution(); }
    bool SaveRestoreValues(int mode, const QString& names) override;

    // What each component is made with.
    TReceiveDispatch::Run ReceiveParts();
    TSendLoop::Run SendParts();
    TThermostatTraffic::Run ThermostatParts();
    // The run's values as texts (the value store, the automation back end).
    TRunValues ValueParts();
    TAutomation::Run AutomationParts();

private:
    TRunStatements::Run statementParts();
    TRunTick::Run tickParts();
    TRunControl::Run controlParts();
    // The faces, handed to the component in place.
    void PollInput() override { Receive->PollInput(); }
    void ResetTransferState() override { Receive->ResetTransferState(); }
    bool WriteIOLogText(const QString& text) override { return Receive->WriteIOLogText(text); }
    void CheckReceiveTimeouts() override { Receive->CheckReceiveTimeouts(); }
    void SendPendingTelegrams() override { Send->SendPendingTelegrams(); }
    bool DeviceAddressed(const TDevice& dev) override { return Send->DeviceAddressed(dev); }
    void ResetSendState() override { Send->ResetSendState(); }
    void SendWaitingFrames() override { Send->SendWaitingFrames(); }
    void DecodeTQWMessage(int objIndex, const TReceivedTelegram& t) override {
        Thermostats->DecodeTQWMessage(objIndex, t);
    }
    void RequeueRefusedTQW(int objIndex, int iface) override {
        Thermostats->RequeueRefusedTQW(objIndex, iface);
    }
    void SetCredit(int iface, int32_t credit) override { Thermostats->SetCredit(iface, credit); }
    void SetCreditValid(int iface, bool valid) override {
        Thermostats->SetCreditValid(iface, valid);
    }
    TDateTime AccountResetTime() const override { return Thermostats->AccountResetTime(); }
    void NoteAccountReset(TDateTime at) override { Thermostats->NoteAccountReset(at); }
    bool SendsAtOnce(const TDeviceAddress& adr, int dataLen) const override {
        return Thermostats->SendsAtOnce(adr, dataLen);
    }
    void SendTQWTelegram(const TDeviceAddress& adr, std::span<const uint8_t> data) override {
        Thermostats->SendTQWTelegram(adr, data);
    }
    void SendTQWPending(TPSObj& obj) override { Thermostats->SendTQWPending(obj); }
    void Timer4Timer() override { Thermostats->Timer4Timer(); }
    void RunDeferredTimer() override { Thermostats->RunDeferredTimer(); }
    void RequestTQWStatus(const PPSObj& obj) override { Thermostats->RequestTQWStatus(obj); }
    bool ThermostatDataWaiting() override { return Thermostats->ThermostatDataWaiting(); }
    void ResetThermostatTraffic(TDateTime now) override {
        Thermostats->ResetThermostatTraffic(now);
    }
    void NoteCreditRequest(int iface) override { Thermostats->NoteCreditRequest(iface); }
    void StartPacing(TDateTime now) override { Thermostats->StartPacing(now); }
    void EndRequestedRun() override;
    void MacroLeft() override {
        if (Control) Control->MacroLeft();
    }
    QString ExpandPlaceholders(const QString& text) override {
        return Control->ExpandPlaceholders(text);
    }
    bool ReadsStream() const override;
    void ReadStreamNow() override;
    void releaseStream();
    // The thermostat traffic books the sends of the transport the run talks through now.
    void bookTransport();

    // The context of the subscription to the transport's data signal; replaced to end it.
    std::unique_ptr<QObject> transportLink_;
    // The transport this engine reads for address learning; cleared when it goes first.
    QPointer<TCommConF> streamOf_;
    std::vector<TRunStateObserver*> observers_;
};
