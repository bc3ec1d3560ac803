// The run engine's owner: its components made and wired to it, its default ports, and the two
// lookups every component shares (the run's objects and its transport).
#include "engine/IntRunEngine.h"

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
    TCommConF* comm = Comm ? Comm : CommConF;
    // Whatever the run sends through, its thermostat telegrams are booked by its traffic.
    if (Thermostats) Thermostats->BookSendsOf(comm);
    return comm;
}

void TIntRun::AttachTransport(TCommConF* comm) {
    transportLink_.reset();
    Comm = comm;
    Transport();  // the thermostat telegrams of every sender on it are booked from now on
    if (!comm) return;
    transportLink_ = std::make_unique<QObject>();
    QObject::connect(comm, &TCommConF::FtdiData, transportLink_.get(), [this] {
        if (ExecRunning) Tick->RefreshNow();
    });
    QObject::connect(comm, &TCommConF::LanData, transportLink_.get(), [this] {
        if (ExecRunning) Tick->RefreshNow();
    });
}
