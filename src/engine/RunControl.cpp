// Starting, pausing and ending a run: the preparation (object list, compilation, run fields, unit
// commands), the start macros and timers, the pause, the end question and the ordered end; with
// the run's "IOLog.txt" and the "%<name>" placeholders of texts.
#include "engine/RunControl.h"

#include <QFile>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/EngineHooks.h"
#include "engine/History.h"
#include "engine/IRCodes.h"
#include "engine/InitPHP.h"
#include "engine/MailServices.h"
#include "engine/RunPorts.h"
#include "engine/RunTick.h"
#include "engine/SendLoop.h"
#include "engine/StatementErrors.h"
#include "engine/Symbols.h"
#include "engine/Tokens.h"
#include "engine/macro/MacroMachine.h"
#include "link/AddressLearning.h"
#include "link/CommCon.h"
#include "link/CommK8055.h"
#include "link/LinkClock.h"
#include "link/LinkGlobals.h"
#include "model/Convert.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/ObjTypes.h"
#include "model/Paths.h"
#include "model/RainCounters.h"
#include "model/Settings.h"
#include "model/SimpleClient.h"
#include "model/StartupDefs.h"
#include "model/Text1252.h"
#include "model/TimeSlots.h"
#include "model/UserPort.h"
#include "model/WholeFile.h"
#include "model/WorkLists.h"
#include "model/ProjectEdits.h"

namespace {
constexpr int32_t kZeitKontoStart = 700;
constexpr int kPlaceholderRoom = 1023;
// A value may name itself; the expansion stops after this many replacements.
constexpr int kMaxPlaceholders = 32;

// Pauses between the commands to the central units, which need time to take each.
constexpr int kCommandPauseMs = 70;
constexpr int kBeforeObjectsPauseMs = 100;
constexpr int kStartLanPauseMs = 80;
constexpr int kStartRepeatPauseMs = 200;
constexpr int kStartAgainPauseMs = 100;
constexpr int kCreditPauseMs = 60;

const QString kIOLogName = QStringLiteral("IOLog.txt");
const QString kInitObject = QStringLiteral("*INIT");
const QString kEndObject = QStringLiteral("*END");
const QString kClockObject = QStringLiteral("Uhr");
const QString kSunriseObject = QStringLiteral("AnzeigeSA");
const QString kSunsetObject = QStringLiteral("AnzeigeSU");

TSimpleClient* lanUnit(int index) {
    for (int i = 0; i < WLIFList.Count(); ++i) {
        TSimpleClient* c = WLIFList.Objects(i).get();
        if (c && c->Index == index) return c;
    }
    return nullptr;
}

bool localUnitOpen() {
    return UsbActive || ComActive;
}

// The work lists of the object tick and the send pass as exactly the objects of the run that wait
// for them, by their positions in the run's list.
void ListWaitingObjects(const TStrList<PPSObj>& objects, TRunWorkLists& lists) {
    lists.Clear();
    for (int i = 0; i < objects.Count(); ++i) {
        const TPSObj* obj = RunObjectAt(objects, i);
        if (!obj) continue;
        if (WaitsForObjectTick(*obj)) lists.ObjectTick.Mark(i);
        if (WaitsForSendPass(*obj)) lists.SendPass.Mark(i);
    }
}
}  // namespace

TRunControl::TRunControl(const Run& run) : run_(run) {}

TRunControl::~TRunControl() = default;

void TRunControl::RunNamedMacro(const QString& name) {
    const int index = run_.RunObjectList.IndexOf(name);
    if (index >= 0) run_.Macros->RunMacro(std::as_const(run_.RunObjectList).Objects(index));
}

void TRunControl::RunEndMacro() {
    const int index = run_.RunObjectList.IndexOf(kEndObject);
    if (index < 0) return;
    // Only what the end macro makes wait (itself, or a macro it calls) is waited for here: the
    // other macros' waits end with the run.
    const int count = run_.RunObjectList.Count();
    std::vector<bool> waitedBefore(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const TPSObj* obj = RunObjectAt(run_.RunObjectList, i);
        waitedBefore[static_cast<size_t>(i)] = obj && obj->Run.Waiting;
    }
    const int64_t began = MacroClockMs();
    int64_t waitLeftMs = kMacroTimeoutMs;
    run_.Macros->RunMacro(std::as_const(run_.RunObjectList).Objects(index));
    for (;;) {
        // The first to go on, as the object tick would pick it: the earliest end of its wait.
        TPSObj* waiting = nullptr;
        for (int i = 0; i < count; ++i) {
            TPSObj* obj = RunObjectAt(run_.RunObjectList, i);
            if (obj && obj->Run.Waiting && !waitedBefore[static_cast<size_t>(i)] &&
                (!waiting || obj->Run.WaitUntil < waiting->Run.WaitUntil))
                waiting = obj;
        }
        // Its own wait is made here: the object tick must not queue it for a drain that may come
        // while the windows are let through, nor for one that never comes.
        if (waiting) waiting->Run.Waiting = 0;
        // What it switched so far goes out before the wait, as it would in the run.
        run_.Tick->ObjectTick();
        if (!waiting) return;
        // The waits together last at most the time-out; a macro that goes on waiting after its
        // statements and its waits have had their time each (a loop around a WARTE) ends there.
        if (MacroClockMs() - began > 2 * static_cast<int64_t>(kMacroTimeoutMs)) {
            run_.Macros->ReportTimeOut(kEndObject);
            return;
        }
        // No tick meanwhile: its trigger scan would start macros while the run ends. The frames
        // waiting for the radio spacing leave within the wait, which counts from the WARTE.
        if (Timer2) Timer2->stop();
        if (Timer4) Timer4->stop();
        const int64_t waitBegan = MacroClockMs();
        run_.Send->SendWaitingFrames();
        const int64_t untilMs = Round((waiting->Run.WaitUntil - Now()) * kMSecsPerDay);
        const int64_t waitMs = std::clamp<int64_t>(untilMs, 0, waitLeftMs);
        {
            // The windows work during the wait, as during a WARTE of the run: keys, clicks and
            // the dialogs they open are handled. The run counts the end macro as running
            // meanwhile, so that what they ask of it waits as it would inside a macro
            // (engine/MacroPump.h): nothing drains the queue, starts a macro or sends.
            struct EndMacroOn {
                bool& running;
                explicit EndMacroOn(bool& r) : running(r) { running = true; }
                ~EndMacroOn() { running = false; }
            } on(run_.Macros->MacroRunning);
            WaitKeepingEvents(static_cast<int>(waitMs), TUserInput::Handled);
        }
        waitLeftMs -= std::max<int64_t>(MacroClockMs() - waitBegan, waitMs);
        waiting->Run.Resume = 1;
        run_.Macros->RunMacro(waiting->Handle);
    }
}

void TRunControl::SendToLocalAndLan(uint8_t command, int lanPauseBeforeMs) {
    TCommConF* comm = run_.Transport();
    if (!comm) return;
    if (localUnitOpen()) comm->SendCommand(0, command);
    if (!LanActive) return;
    for (int unit : ConnectedLanUnits()) {
        if (lanPauseBeforeMs > 0) LinkSleep(lanPauseBeforeMs);
        comm->SendCommand(kTargetLanRadio + unit, command);
    }
}

// Start ------------------------------------------------------------------------------------------

int16_t TRunControl::StartExecution(TCompileErrorRecord& error) {
    // The end macro's waits let the windows work: a start clicked meanwhile would resume or
    // prepare a run that is being ended under it. It is not made; the run ends.
    if (stopping_) return kStartWhileEnding;
    // An end asked for while the start macros run is made when the whole start is done.
    if (starting_) return StartRun(error);
    int16_t result;
    {
        starting_ = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{starting_};
        result = StartRun(error);
    }
    if (stopAfterMacro_ && !run_.Macros->InMacro()) StopExecution();
    return result;
}

int16_t TRunControl::StartRun(TCompileErrorRecord& error) {
    run_.RunState.Notify(TRunChange::Starting);
    if (run_.State.Paused && !run_.State.EndRequested) {
        // A paused run goes on: nothing is compiled again.
        StartTimers();
        run_.View->UpdateCaption();
        return kStartRunning;
    }
    const int16_t result = PrepareExecution(error);
    if (result == kStartRunning) {
        LogEvent(QStringLiteral(" Ausführung gestartet"));
        if (EinstData.HIST) OpenHistory();
        // The boards only join a run that really started: a failed start must not leave them
        // polling, nor load their driver a second time at the next start.
        if (!EinstData.CONHDW && CommK8055F && CommK8055F->OpenK8055Boards())
            ESInfo.InterfaceFound = true;
        StartInfraredRun(run_.RunObjectList, run_.State.IRHeldOff);
    }
    run_.View->UpdateCaption();
    if (result == kStartRunning) run_.RunState.Notify(TRunChange::Running);
    return result;
}

int16_t TRunControl::PrepareExecution(TCompileErrorRecord& error) {
    if (ObjectList.Count() > kMaxRunObjects) {
        ShowErrorBox(QStringLiteral("Das Projekt hat %1 Objekte. Ausgeführt werden können "
                                    "höchstens %2 Objekte.")
                         .arg(ObjectList.Count())
                         .arg(kMaxRunObjects));
        return kStartTooManyObjects;
    }
    // A new run replaces the one whose end waited for a macro.
    stopAfterMacro_ = false;
    // 1. The run's own copy of the object list.
    run_.Macros->MacroRunning = false;
    run_.RunObjectList = ObjectList;

    // 2. Transmit credits and thermostat queues of the 17 interfaces.
    const TDateTime now = Now();
    run_.Thermostats->ResetThermostatTraffic(now);
    run_.Send->ResetSendState();

    // 3. Mail, statistics and the start time of the run.
    // Lines of mails accepted before the run start nothing in it.
    run_.Mail->TakeMailCommandLines();
    run_.Tick->ResetForStart();
    run_.State.ErrorMacroIdx = -1;
    RunStartTime = now;
    run_.Receive->ResetTransferState();

    // 4. Run fields that a new run starts with; the objects that count.
    int counted = 0;
    for (int i = 0; i < run_.RunObjectList.Count(); ++i) {
        TPSObj* obj = run_.RunObjectList.Objects(i).Get();
        if (!obj) continue;
        obj->Run.Waiting = 0;
        // A macro whose WARTE ran out as the last run ended starts from its beginning.
        obj->Run.Resume = 0;
        obj->Run.ForActive = 0;
        obj->Run.MoveTimer = 0;
        obj->SensorKind = 0;
        obj->Run.LamPos = -1;
        obj->Run.BarColor = obj->GgeCol;
        if (obj->ObjTypO == kMovingObjectType) {
            if (TDevice* dev = obj->DevHandle.Get()) SetDeviceWords(*dev, -1, 0);
        }
        if (obj->InternObj < 3) ++counted;
    }

    // 5. Nothing to run.
    if (counted == 0) {
        ShowErrorBox(QStringLiteral("Keine Objekte definiert"));
        return kStartNoObjects;
    }

    // 6. The interface. The end of the last run closed the converter's port, and a device may
    // have gone away during it: both are looked for again.
    TCommConF* const comm = run_.Transport();
    const bool comWasHeld = comm && comm->ConverterPortHeld();
    if (comm && !EinstData.CONHDW) comm->ReopenInterfaceForRun();
    if (UsbActive || ComActive || !WLIFList.IsEmpty()) ESInfo.InterfaceFound = !EinstData.CONHDW;

    // 7. Compilation; a macro that does not compile stops the start here.
    ScriptList.Clear();
    ChangedNames.clear();
    // Each run logs its statements' errors afresh, once each.
    StatementErrors.Clear();
    const TCompileOutcome compiled = run_.View->CompileMacros();
    if (compiled.Code < 0) {
        // No run follows: the port goes back to how the start found it, as a run end leaves it.
        if (comm && ComActive && !comWasHeld) comm->CloseCom();
        error.Kind = kErrorKindCompile;
        error.Code = static_cast<int16_t>(compiled.Code);
        error.Line = compiled.Line;
        error.Pos = compiled.Pos;
        return static_cast<int16_t>(compiled.Object);
    }

    // 8. and 9. The error texts of the start; the views and the debug settings.
    ErrorModuleText = QStringLiteral("Exec-Engine");
    ErrorObjectText = QStringLiteral("Initialization");
    run_.View->PrepareViews();
    run_.State.DebugMode = EinstData.DEBUG;
    run_.State.DebugHints = EinstData.SHOWHINT;

    // 10. The units learn that a run is being prepared.
    if (ESInfo.InterfaceFound) SendToLocalAndLan(kCmdPrepare, kCommandPauseMs);

    // 11. Room controllers start from a reset record and are asked for their status.
    for (int i = 0; i < run_.RunObjectList.Count(); ++i) {
        TPSObj* obj = run_.RunObjectList.Objects(i).Get();
        TDevice* dev = obj ? obj->DevHandle.Get() : nullptr;
        if (!dev || !IsRoomController(dev->DID)) continue;
        if (TTQWData* rec = dev->TQWData()) ResetTQWData(*rec);
        if (ESInfo.InterfaceFound) {
            LinkSleep(kCommandPauseMs);
            run_.Thermostats->RequestTQWStatus(obj->Handle);
        }
    }

    // The change marks are sized for the new symbol table before the first value is set.
    run_.Macros->PrepareRunState();

    // 12. The transmit-time account starts full.
    if (ZeitKontoIdx >= 0 && ZeitKontoIdx < run_.RunObjectList.Count()) {
        if (const TPSObj* konto = run_.RunObjectList.Objects(ZeitKontoIdx).Get())
            run_.Macros->SetVarValue(konto->Run.OwnSym, kZeitKontoStart, kZeitKontoStart,
                                     kQueueAndSend);
    }

    // 13. and 14. A pause, then the objects are prepared.
    LinkSleep(kBeforeObjectsPauseMs);
    PrepareObjects();

    // 15. The macros to trace.
    run_.Macros->TraceList = DebugEntries;

    // 16. PHP blocks need their library.
    if (!ScriptList.IsEmpty() && LoadPhpLibrary() < 0)
        ShowErrorBox(
            QStringLiteral("PHP-Schnittstelle php4App.dll nicht gefunden.\r"
                           "PHP-Scripts können nicht ausgeführt werden."));

    // 17. to 19. The input and output log, the background and the full screen; the timers start.
    ioLog_.reset();
    if (EinstData.IOLOG) OpenIOLog();
    run_.View->PaintBackground();
    if (ExeWin.FULL) run_.View->ToggleFullScreen();
    ESInfo.PortOpen = true;
    StartTimers();
    // Said once the timers run: starting them clears the status panel, and the text then goes
    // away like any other status text.
    if (!ESInfo.InterfaceFound)
        run_.Services->ShowStatusText(QStringLiteral("Schnittstelle ist nicht aktiv"));
    return kStartRunning;
}

void TRunControl::PrepareObjects() {
    const TDateTime now = Now();
    run_.Macros->TraceList.clear();

    // 2. Device states of the last run are forgotten.
    for (int i = 0; i < run_.RunObjectList.Count(); ++i) {
        const TPSObj* obj = run_.RunObjectList.Objects(i).Get();
        if (TDevice* dev = obj ? obj->DevHandle.Get() : nullptr) {
            dev->DTimeout = false;
            dev->DBattery = false;
        }
    }

    // 3. Run fields, the links from own values to their objects, the action menu.
    for (int i = 0; i < run_.RunObjectList.Count(); ++i) {
        TPSObj* obj = run_.RunObjectList.Objects(i).Get();
        if (!obj) continue;
        obj->Run.RunActiv = obj->Activ;
        obj->Run.RunVisi = obj->Visi;
        obj->Run.SendReq = 0;
        obj->Run.Switched = 0;
        obj->Run.RedrawReq = 1;
        obj->Run.LastContact = now;
        if (run_.Symbols.InRange(obj->Run.OwnSym)) {
            std::visit(
                [i](auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, TVarInt>) v.OldValue = 0;
                    if constexpr (!std::is_same_v<V, TVarSpz> && requires { v.ObjIdx; })
                        v.ObjIdx = static_cast<int16_t>(i);
                },
                run_.Symbols.Objects(obj->Run.OwnSym));
            run_.Macros->SetVarTimeStamp(obj->Run.CtSym, now);
        }
        if (obj->SpezSt)
            run_.View->AddActionEntry(obj->ObjName,
                                      obj->SpCtrl.isEmpty() ? obj->ObjName : obj->SpCtrl);
    }

    // The work lists hold what waits as the run starts: the first drawing of every display, and
    // what was left to a thermostat by the last run.
    ListWaitingObjects(run_.RunObjectList, run_.State.WorkLists);

    // 4. and 5. The run state from the start; the first view.
    ResetRunState();
    run_.View->ShowFirstView();

    // 6. Time variables without a value start at now, today or the time of day.
    for (int s = 1; s < run_.Symbols.Count(); ++s) {
        auto* v = run_.Symbols.As<TVarTime>(s);
        if (!v || v->Value != 0) continue;
        if (v->TypeName == QLatin1String("Zeit"))
            v->Value = now;
        else if (v->TypeName == QLatin1String("Datum"))
            v->Value = Trunc(now);
        else if (v->TypeName == QLatin1String("Uhr"))
            v->Value = Frac(now);
    }

    // 7. The debugger.
    run_.Macros->TraceActive = run_.State.DebugMode;
    if (run_.State.DebugMode) run_.View->CreateDebugger(run_.State.DebugHints);

    // 8. and 9. No end asked for; the thermostats' pace and the rain counters.
    run_.State.EndRequested = false;
    run_.Macros->AbortMacro = false;
    run_.Thermostats->StartPacing(now);
    if (RainCountersInUse()) LoadRainCounters();
}

void TRunControl::ResetRunState() {
    run_.State.EndRequested = true;
    run_.State.Paused = true;
    ExecRunning = false;
    run_.State.SilentSet = false;
    ExecStopped = false;
    run_.Macros->ResetMacroState();
    run_.State.ObjErrorCount = 0;
    run_.State.LastErrorObjIdx = -1;
    run_.State.StepSecond = 99;
    run_.State.StepTimeText = QStringLiteral("99:99:99");
}

void TRunControl::StartTimers() {
    run_.View->ClearStatusPanel();
    run_.Macros->MacroRunning = false;
    run_.State.EndRequested = false;
    run_.State.Paused = false;
    run_.Macros->AbortMacro = false;
    ExecStopped = false;
    run_.State.SilentSet = false;
    ExecRunning = true;

    StartTick();

    if (!Timer2) {
        Timer2 = std::make_unique<QTimer>();
        Timer2->setObjectName(QStringLiteral("Timer2"));
        Timer2->setInterval(kTickIntervalMs);
        Timer2->setTimerType(Qt::PreciseTimer);
        QObject::connect(Timer2.get(), &QTimer::timeout, [this] { run_.Tick->Timer2Timer(); });
        Timer4 = std::make_unique<QTimer>();
        Timer4->setObjectName(QStringLiteral("Timer4"));
        Timer4->setInterval(kPacingIntervalMs);
        QObject::connect(Timer4.get(), &QTimer::timeout,
                         [this] { run_.Thermostats->Timer4Timer(); });
    }
    Timer2->start();
    Timer4->start();
    run_.Tick->SetTickBusy(false);
    run_.RunState.Notify(TRunChange::Started);

    // The units learn that the run (re)starts; LAN units are told three times, as their radio
    // part may miss one.
    TCommConF* comm = run_.Transport();
    if (ESInfo.InterfaceFound && comm) {
        if (localUnitOpen()) comm->SendCommand(0, kCmdStart);
        if (LanActive) {
            LinkSleep(kStartLanPauseMs);
            for (int unit : ConnectedLanUnits()) {
                if (TSimpleClient* c = lanUnit(unit)) {
                    c->RollCounter = 0;
                    c->RxFlag = 0;
                }
                const int target = kTargetLanRadio + unit;
                comm->SendCommand(target, kCmdStart);
                LinkSleep(kStartRepeatPauseMs);
                comm->SendCommand(target, kCmdStart);
                LinkSleep(kStartAgainPauseMs);
                comm->SendCommand(target, kCmdStart);
                LinkSleep(kStartAgainPauseMs);
            }
            LinkSleep(kCommandPauseMs);
        }
        run_.RunState.Notify(TRunChange::UnitsTold);
    }

    if (EinstData.SunRiseDisplay)
        run_.Macros->QueueObjectRun(run_.RunObjectList.IndexOf(kSunriseObject));
    if (EinstData.SunSetDisplay)
        run_.Macros->QueueObjectRun(run_.RunObjectList.IndexOf(kSunsetObject));
}

void TRunControl::StartTick() {
    // 1. and 3. The clock fields of the run; the tick's first scan runs no trigger class unless
    // the first second step raises the level.
    run_.Tick->StartClock(Now());

    // 2. The start macros, in this order.
    RunNamedMacro(kInitObject);
    RunNamedMacro(kClockObject);

    // 4. and 5. Every unit is asked for its transmit credit; its answer may already be waiting.
    if (TCommConF* comm = run_.Transport()) {
        comm->SendCommand(0, kCmdCreditQuery);
        run_.Thermostats->NoteCreditRequest(0);
        for (int unit : ConnectedLanUnits()) {
            comm->SendCommand(kTargetLanRadio + unit, kCmdCreditQuery);
            run_.Thermostats->NoteCreditRequest(unit);
        }
    }
    LinkSleep(kCreditPauseMs);
    run_.Receive->PollInput();
}

// Pause ------------------------------------------------------------------------------------------

void TRunControl::PauseExecution() {
    // Only a running run pauses: a "paused" state without a prepared run would resume nothing.
    // A run being ended (its end macro waits with the windows working) ends.
    if (!ExecRunning || run_.State.Paused || stopping_) return;
    if (Timer2) Timer2->stop();
    run_.State.Paused = true;
    ExecStopped = true;
    run_.View->UpdateCaption();
    // What the last tick switched leaves before the units hear the stop.
    run_.Send->SendWaitingFrames();
    SendToLocalAndLan(kCmdStop, 0);
}

// End --------------------------------------------------------------------------------------------

bool TRunControl::ConfirmEndWithThermostatData() {
    if (!run_.Thermostats->ThermostatDataWaiting()) return true;
    return AskUser(QStringLiteral("Es sind noch nicht alle Daten an die TQW-Raumregler übetragen "
                                  "worden \rSoll trotzdem beendet werden?"),
                   QString(), BoxButtons::YesNo, BoxIcon::Warning) == IdYes;
}

bool TRunControl::QueryEndExecution() {
    if (!ConfirmEndWithThermostatData()) {
        // The run really goes on: an end statement that asked must not ask again at the next
        // tick.
        run_.State.EndRequested = false;
        run_.Macros->AbortMacro = false;
        return false;
    }
    StopExecution();
    RunEndConfirmed = true;
    return true;
}

bool TRunControl::StopExecution() {
    // An end asked for again while the end macro runs (its window messages let a click through)
    // does not end the run twice.
    if (!ExecRunning || stopping_) return true;
    // Asked from the window messages between two statements ("Beenden", the error trap): the
    // running macro stops at once, and the end is made when the machine has left it, so that
    // the end macro runs on its own rather than nested in that macro or queued behind it.
    if (run_.Macros->InMacro()) {
        run_.Macros->AbortMacro = true;
        run_.State.EndRequested = true;
        stopAfterMacro_ = true;
        return true;
    }
    stopAfterMacro_ = false;
    stopping_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{stopping_};
    // 1. The end macro, and what it switched goes out: the frames that wait for the radio
    // spacing too, with no tick to start their passes once the timers stop. It runs however the
    // run ends: an ABBRUCH or Cancel in the error box stopped the macro that was running, not
    // this one. An end macro that throws still lets the run end, with one log line: the end is
    // often made by the error trap itself, which must not be reached again from within.
    if (run_.RunObjectList.IndexOf(kEndObject) >= 0) {
        run_.Macros->AbortMacro = false;
        try {
            RunEndMacro();
        } catch (const std::exception& e) {
            LogEvent(QStringLiteral(" Fehler im Makro *END: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            LogEvent(QStringLiteral(" Fehler im Makro *END: Unbekannte Ausnahme"));
        }
    }
    if (Timer2) Timer2->stop();
    run_.Send->SendWaitingFrames();
    // 2. to 4. The timers stop and the run's tables go.
    StopTimers();
    FreeRunTables();
    if (!ScriptList.IsEmpty()) FreePhpLibrary();
    ScriptList.Clear();
    ChangedNames.clear();
    run_.Macros->TraceList.clear();
    LineTable.Clear();
    // 5. The serial converter's stop command has no known target: nothing is sent.
    // 6. The serial converter's port is closed.
    if (ComActive)
        if (TCommConF* comm = run_.Transport()) comm->CloseCom();
    // 7. The symbol table keeps its values until the next compilation replaces it, so that
    // readers after the run see the last values rather than freed ones.
    // 8. to 10. The run view.
    run_.View->RemoveAllObjects();
    run_.View->EndViews();
    if (run_.State.DebugMode) run_.View->FreeDebugger();
    run_.View->FreeBackground();
    // 11. to 13. The rain counters, the K8055 boards and the infrared link.
    SaveRainCounters();
    if (CommK8055F) CommK8055F->CloseK8055Boards();
    EndInfraredRun(run_.State.IRHeldOff);
    run_.RunState.Notify(TRunChange::Figures);
    // The errors that came again were logged once: how often they came is told now.
    StatementErrors.TellRepeats();
    LogEvent(QStringLiteral(" Ausführung beendet"));
    // 14. and 15. The history and the input and output log close.
    run_.RunState.Notify(TRunChange::Ending);
    if (run_.State.HistoryOpen) CloseHistory();
    CloseIOLog();
    run_.RunState.Notify(TRunChange::Ended);
    // Nothing waits for the passes of an ended run; the next run lists its own.
    run_.State.WorkLists.Clear();
    return true;
}

void TRunControl::MacroLeft() {
    if (!stopAfterMacro_ || starting_ || stopping_) return;
    StopExecution();
}

void TRunControl::StopTimers() {
    if (Timer2) Timer2->stop();
    if (Timer4) Timer4->stop();
    run_.State.EndRequested = true;
    run_.Macros->AbortMacro = true;
    ExecRunning = false;
    ExecStopped = true;
    run_.RunState.Notify(TRunChange::Stopped);
    run_.View->ShowStopped();
    SendToLocalAndLan(kCmdStop, 0);
    run_.RunState.Notify(TRunChange::UnitsTold);
}

void TRunControl::Einzelschritt1Click() {
    if (run_.State.DebugMode) run_.Macros->TraceActive = true;
}

// "IOLog.txt" -----------------------------------------------------------------------------------

void TRunControl::OpenIOLog() {
    if (ioLog_) return;
    const QString path = JoinPath(DataDir, kIOLogName);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        LogEvent(QStringLiteral("Log-Datei konnte nicht geöffnet werden ") + path);
        return;
    }
    ioLog_ = std::move(file);
}

void TRunControl::CloseIOLog() {
    if (!ioLog_) return;
    ioLog_->flush();
    ioLog_->close();
    ioLog_.reset();
}

void TRunControl::WriteIOLog(const QString& line) {
    if (!ioLog_) return;
    // Each line reaches the file at once: the log is read while the run goes on. A file that
    // cannot take a line (a full disk) is reported once and closed, rather than once for every
    // telegram of the run.
    if (!AppendWholeLine(*ioLog_, ToAnsi(line) + "\r\n")) {
        ioLog_->close();
        ioLog_.reset();
        LogEvent(QStringLiteral(" Fehler beim Schreiben der Datei ") + QStringLiteral(" ") +
                 kIOLogName);
    }
}

// Placeholders -----------------------------------------------------------------------------------

QString TRunControl::ExpandPlaceholders(const QString& text) {
    QString out = text;
    for (int replaced = 0; replaced < kMaxPlaceholders; ++replaced) {
        const qsizetype p = out.indexOf(QLatin1String("%<"));
        if (p < 0) break;
        const QString t = out.mid(p, kPlaceholderRoom);
        const qsizetype q = t.indexOf(u'>');
        if (q < 0) break;
        QString name = FromAnsi(UpperAnsi(ToAnsi(t.mid(2, q - 2))));
        name.replace(u' ', u'_');
        out = out.left(p) + PlaceholderValue(name) + out.mid(p + q + 1, kPlaceholderRoom);
    }
    return out;
}

QString TRunControl::PlaceholderValue(const QString& name) {
    const QString key = name.contains(u'.') ? name : name + u'.' + name;
    const int sym = run_.Symbols.IndexOf(key);
    if (sym < 0) return key;
    QString value = run_.Macros->GetVarText(sym);
    qsizetype blanks = 0;
    while (blanks < value.size() && value[blanks] == u' ') ++blanks;
    return value.mid(blanks);
}

// History ----------------------------------------------------------------------------------------

void TRunControl::OpenHistory() {
    if (historyFile_) CloseHistory();
    run_.State.HistoryOpen = false;
    std::unique_ptr<THistorySink> file =
        OpenHistoryFiles(run_.RunObjectList, *run_.Tick, *run_.Macros);
    if (!file) return;
    historyBefore_ = run_.State.History;
    run_.State.History = file.get();
    historyFile_ = std::move(file);
    run_.State.HistoryOpen = true;
}

void TRunControl::CloseHistory() {
    run_.State.HistoryOpen = false;
    if (!historyFile_) return;
    CloseHistoryFile(*historyFile_);
    if (run_.State.History == historyFile_.get()) run_.State.History = historyBefore_;
    historyFile_.reset();
}

// PHP --------------------------------------------------------------------------------------------

int TRunControl::LoadPhpLibrary() {
    return ::LoadPhpLibrary();
}

void TRunControl::FreePhpLibrary() {
    ::FreePhpLibrary();
}
