// The run engine's owner: its components made and wired to it, its default ports, the two
// lookups every component shares (the run's objects and its transport) and its observers.
#include "engine/IntRunEngine.h"

#include <algorithm>

#include "link/CommCon.h"
#include "model/Globals.h"

namespace {
THistorySink noHistory;
constexpr bool kNeverWatching = false;
TChangeNotifier noNotifier(&kNeverWatching);
TDebugHook noDebugger;
TEngineServices noServices;
}  // namespace

TIntRun::TIntRun(TSymbolTable& symbols)
    : Symbols(symbols),
      History(&noHistory),
      Notifier(&noNotifier),
      Debugger(&noDebugger),
      Services(&noServices),
      Macros(std::make_unique<TMacroMachine>(*this)),
      Receive(std::make_unique<TReceiveDispatch>(*this)),
      Send(std::make_unique<TSendLoop>(*this)),
      Thermostats(std::make_unique<TThermostatTraffic>(*this)),
      Tick(std::make_unique<TRunTick>(*this)),
      Control(std::make_unique<TRunControl>(*this)) {}

TIntRun::~TIntRun() = default;

TCommConF* TIntRun::Transport() const {
    return Comm ? Comm : CommConF;
}

void TIntRun::AttachTransport(TCommConF* comm) {
    transportLink_.reset();
    Comm = comm;
    if (!comm) return;
    transportLink_ = std::make_unique<QObject>();
    QObject::connect(comm, &TCommConF::FtdiData, transportLink_.get(), [this] {
        if (ExecRunning) Tick->RefreshNow();
    });
    QObject::connect(comm, &TCommConF::LanData, transportLink_.get(), [this] {
        if (ExecRunning) Tick->RefreshNow();
    });
}

void TIntRun::Observe(TRunStateObserver* observer) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void TIntRun::StopObserving(TRunStateObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TIntRun::Notify(TRunChange change) {
    // An observer may stop observing while it hears the change (a window that closes).
    const std::vector<TRunStateObserver*> observers = observers_;
    for (TRunStateObserver* observer : observers)
        if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
            observer->RunStateChanged(change);
}
