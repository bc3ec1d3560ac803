// The run engine's owner: its components made and wired to it, its default ports, the two
// lookups every component shares (the run's objects and its transport) and its observers.
#include "engine/IntRunEngine.h"

#include <algorithm>

#include "engine/ValueStore.h"
#include "link/CommCon.h"
#include "model/Globals.h"

namespace {
// The default ports, shared by every engine of the program; an engine points at them until a real
// port is put in their place.
THistorySink noHistory;
// The default notifier is given the address of this constant, which stays false for the whole
// program.
constexpr bool kNeverWatching = false;
TChangeNotifier noNotifier(&kNeverWatching);
TDebugHook noDebugger;
TEngineServices noServices;
}  // namespace

// Symbols is held by reference, so the symbol table must outlive the engine.
TIntRun::TIntRun(TSymbolTable& symbols)
    : Symbols(symbols), Notifier(&noNotifier), Debugger(&noDebugger), Services(&noServices) {
    // Assigned in the body because History belongs to the TRunWideState base, and a derived
    // constructor cannot initialise base members in its initializer list.
    History = &noHistory;
    // The destructor uninstalls these work lists only while they are still the installed ones, so
    // an engine made later keeps its own.
    InstallWorkLists(&WorkLists);
    // Made in the order in which they reach one another directly; the calls between the receive
    // dispatch, the send loop and the thermostat traffic go through the engine's faces.
    Macros = std::make_unique<TMacroMachine>(TMacroRun{.Symbols = Symbols,
                                                       .RunObjectList = RunObjectList,
                                                       .StepSecond = StepSecond,
                                                       .StepTimeText = StepTimeText,
                                                       .StepTime = StepTime,
                                                       .ObjErrorCount = ObjErrorCount,
                                                       .LastErrorObjIdx = LastErrorObjIdx,
                                                       .EndRequested = EndRequested,
                                                       .DebugMode = DebugMode,
                                                       .HistoryOpen = HistoryOpen,
                                                       .History = History,
                                                       .Notifier = Notifier,
                                                       .Debugger = Debugger,
                                                       .Services = Services,
                                                       .Mail = Mail,
                                                       .Send = *this,
                                                       .Comm = Comm,
                                                       .Exit = *this},
                                             std::make_unique<TRunStatements>(statementParts()));
    // The order follows what each component's parts dereference. The tick, control, receive, send
    // and thermostat parts take Macros.get(), so the macro machine comes first. Control takes
    // Tick.get(), and receive and send take Control.get(). bookTransport needs Thermostats, so it
    // runs last.
    Tick = std::make_unique<TRunTick>(tickParts());
    Control = std::make_unique<TRunControl>(controlParts());
    Receive = std::make_unique<TReceiveDispatch>(ReceiveParts());
    Send = std::make_unique<TSendLoop>(SendParts());
    Thermostats = std::make_unique<TThermostatTraffic>(ThermostatParts());
    bookTransport();
}

// Called while the macro machine is being built, before Macros or Tick hold anything. It therefore
// names those owning pointers themselves, not what they hold.
TRunStatements::Run TIntRun::statementParts() {
    return {.RunObjectList = RunObjectList,
            .Symbols = Symbols,
            .Macros = Macros,
            .Tick = Tick,
            .Placeholders = *this,
            .View = View,
            .RunState = *this,
            .Macro = Macro,
            .Mail = Mail,
            .Services = Services,
            .SilentSet = SilentSet,
            .ErrorMacroIdx = ErrorMacroIdx};
}

TRunValues TIntRun::ValueParts() {
    return {.RunObjectList = RunObjectList,
            .Symbols = Symbols,
            .Macros = Macros.get(),
            .SilentSet = SilentSet};
}

// Reads Control->ChangedNames, so it may only be called once run control exists, that is, after
// the constructor.
TAutomation::Run TIntRun::AutomationParts() {
    return {.RunObjectList = RunObjectList,
            .Symbols = Symbols,
            .Macros = Macros.get(),
            .Tick = Tick.get(),
            .ChangedNames = Control->ChangedNames,
            .SilentSet = SilentSet,
            .Notifier = Notifier};
}

// The Thermostats face is the engine itself, which forwards to whatever component is in place, so
// a test's replacement is reached without rebuilding this component.
TReceiveDispatch::Run TIntRun::ReceiveParts() {
    return {.RunObjectList = RunObjectList,
            .Symbols = Symbols,
            .Macros = Macros.get(),
            .Thermostats = this,
            .Control = Control.get(),
            .Link = *this,
            .Services = Services,
            .RunState = *this,
            .ObjErrorCount = ObjErrorCount,
            .LastErrorObjIdx = LastErrorObjIdx,
            .ErrorMacroIdx = ErrorMacroIdx,
            .IRHeldOff = IRHeldOff};
}

TSendLoop::Run TIntRun::SendParts() {
    return {.RunObjectList = RunObjectList,
            .Macros = Macros.get(),
            .Thermostats = this,
            .Control = Control.get(),
            .Tick = Tick.get(),
            .Link = *this,
            .Services = Services,
            .RunState = *this,
            .Paused = Paused,
            .ObjErrorCount = ObjErrorCount,
            .SendPassWork = WorkLists.SendPass};
}

TThermostatTraffic::Run TIntRun::ThermostatParts() {
    return {.RunObjectList = RunObjectList,
            .Macros = Macros.get(),
            .Receive = this,
            .Send = this,
            .Link = *this,
            .Services = Services,
            .History = History,
            .HistoryOpen = HistoryOpen};
}

TRunTick::Run TIntRun::tickParts() {
    return {.RunObjectList = RunObjectList,
            .Macros = Macros.get(),
            .Receive = this,
            .Send = this,
            .Thermostats = this,
            .Ender = this,
            .Link = *this,
            .View = View,
            .RunState = *this,
            .Mail = Mail,
            .Services = Services,
            .Paused = Paused,
            .EndRequested = EndRequested,
            .StepSecond = StepSecond,
            .StepTime = StepTime,
            .StepTimeText = StepTimeText,
            .ObjectTickWork = WorkLists.ObjectTick};
}

TRunControl::Run TIntRun::controlParts() {
    return {.RunObjectList = RunObjectList,
            .Symbols = Symbols,
            .Macros = Macros.get(),
            .Tick = Tick.get(),
            .Receive = this,
            .Send = this,
            .Thermostats = this,
            .Link = *this,
            .View = View,
            .RunState = *this,
            .Mail = Mail,
            .Services = Services,
            .State = *this};
}

// Releasing the stream keeps the transport from holding this engine as its reader after the engine
// is gone.
TIntRun::~TIntRun() {
    if (InstalledWorkLists() == &WorkLists) InstallWorkLists(nullptr);
    releaseStream();
}

void TIntRun::EndRequestedRun() {
    Shell->EndExecution(*this);
}

// With Comm null the result is the program's CommConF, which may itself be null.
TCommConF* TIntRun::Transport() const {
    return Comm ? Comm : CommConF;
}

void TIntRun::bookTransport() {
    // Whatever the run sends through, its thermostat telegrams are booked by its traffic.
    if (Thermostats) Thermostats->BookSendsOf(Transport());
}

void TIntRun::AttachTransport(TCommConF* comm) {
    // Destroying the old context object disconnects the lambdas attached to the previous transport
    // before Comm changes.
    transportLink_.reset();
    releaseStream();
    Comm = comm;
    bookTransport();  // the thermostat telegrams of every sender on it are booked from now on
    if (!comm) return;
    // streamOf_ is a QPointer, so it clears itself if the transport is deleted before the engine.
    comm->Learning().SetStreamReader(this);
    streamOf_ = comm;
    transportLink_ = std::make_unique<QObject>();
    // Either the USB or the LAN data signal refreshes the run at once, but only while a run is
    // executing.
    QObject::connect(comm, &TCommConF::FtdiData, transportLink_.get(), [this] {
        if (ExecRunning) Tick->RefreshNow();
    });
    QObject::connect(comm, &TCommConF::LanData, transportLink_.get(), [this] {
        if (ExecRunning) Tick->RefreshNow();
    });
}

bool TIntRun::SaveRestoreValues(int mode, const QString& names) {
    return ::SaveRestoreValues(ValueParts(), mode, names);
}

void TIntRun::releaseStream() {
    // The reader is cleared only if it is still this engine, so a reader set later on that
    // transport stays.
    if (streamOf_ && streamOf_->Learning().StreamReader() == this)
        streamOf_->Learning().SetStreamReader(nullptr);
    streamOf_.clear();
}

// The run reads the stream exactly when a refresh would poll it: a paused run without a link in
// use ("Keine Verbindung mit Hardware herstellen" with LAN units connected) reads nothing, and the
// learning must then read for itself.
bool TIntRun::ReadsStream() const {
    return ExecRunning && Tick->RefreshReadsStream();
}

void TIntRun::ReadStreamNow() {
    if (ExecRunning) Tick->RefreshNow();
}

void TIntRun::Observe(TRunStateObserver* observer) {
    // Null and an observer already present are ignored, so each observer hears each change once.
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

// Removing an observer that is not present changes nothing.
void TIntRun::StopObserving(TRunStateObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TIntRun::Notify(TRunChange change) {
    // An observer may stop observing while it hears the change (a window that closes).
    const std::vector<TRunStateObserver*> observers = observers_;
    // The copy is iterated, and each observer is checked against the live list. If A's handler
    // makes B stop observing, B is skipped in this same round, and erasing from observers_ never
    // disturbs the loop.
    for (TRunStateObserver* observer : observers)
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
            observer->RunStateChanged(change);
}
