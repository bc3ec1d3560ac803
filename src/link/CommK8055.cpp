// The K8055 boards: loading the driver library, polling the inputs into pseudo telegrams, and
// setting the outputs.
#include "link/CommK8055.h"

#include <QFileInfo>
#include <QLibrary>
#include <QTimer>

#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/UserPort.h"

// It points to the first instance constructed, and that instance clears it when destroyed.
TCommK8055F* CommK8055F = nullptr;

namespace {
constexpr uint8_t kValueCode = 0xA8;
// ReadChange reports the five digital inputs as channels 11 to 15 and the two analog inputs as 16
// and 17.
constexpr int kAnalogChannels = 2;
constexpr int kDigitalInputs = 5;
}  // namespace

// Builds a telegram shaped like a received one. For example, board 2 with input k = 2 becoming 1
// gives source bytes 2 and 13, and payload kValueCode followed by 1.
TReceivedTelegram K8055Telegram(int board, int channel, uint8_t value) {
    TReceivedTelegram t;
    t.Result = 1;
    t.Length = 1;
    t.Source.Type = kTargetK8055;
    t.Source.Count = 2;
    t.Source.Bytes[0] = static_cast<uint8_t>(board);
    t.Source.Bytes[1] = static_cast<uint8_t>(channel);
    t.Routing.Type = 0;
    t.Routing.Count = 2;
    t.Routing.Bytes[0] = 1;
    t.KindByte = 1;
    t.FamilyCode = DeviceCode::UsbBoard;
    t.Payload[0] = kValueCode;
    t.Payload[1] = value;
    t.PayloadLen = 2;
    return t;
}

TCommK8055F::TCommK8055F(TCommConF& comm, QObject* parent) : QObject(parent), comm_(comm) {
    setObjectName(QStringLiteral("CommK8055F"));
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    connect(Timer, &QTimer::timeout, this, &TCommK8055F::TimerTimer);
    comm_.SetK8055Link(this);
    // Each instance registers with the transport, but only the first becomes the global one.
    if (!CommK8055F) CommK8055F = this;
}

TCommK8055F::~TCommK8055F() {
    CloseK8055Boards();
    comm_.SetK8055Link(nullptr);
    if (CommK8055F == this) CommK8055F = nullptr;
}

// Modules of the USB board type are counted from ModuleList. Several modules on one address each
// add to boardCount_ but share one state. The result reports boards, not whether the driver
// loaded.
bool TCommK8055F::OpenK8055Boards() {
    boardCount_ = 0;
    states_.fill(std::nullopt);
    unloadedLogged_ = false;
    for (int i = 0; i < ModuleList.Count(); ++i) {
        const TPSModul* m = ModuleList.Objects(i).Get();
        if (!m || m->MID != DeviceCode::UsbBoard) continue;
        const int address = m->MAdr.Bytes[0];
        if (address > 3) {
            LogEvent(QStringLiteral(" K8055: Modul %1 mit Adresse %2 ignoriert (erlaubt 0 bis 3)")
                         .arg(m->MName, QString::number(address)));
            continue;
        }
        // PortOpen is set as soon as one valid board is found, even if loading the driver then
        // fails.
        ESInfo.PortOpen = true;
        ++boardCount_;
        // Modules on one address share its state.
        if (!states_[address]) states_[address] = TK8055BoardState{};
    }
    if (boardCount_ > 0) LoadDriver();
    return boardCount_ > 0;
}

void TCommK8055F::CloseK8055Boards() {
    // Nothing is closed when no board was counted.
    if (boardCount_ <= 0) return;
    if (entries_) entries_->CloseDevice();
    UnloadDriver();
    boardCount_ = 0;
}

int TCommK8055F::LoadDriver() {
    const QString path = ProgramDir + kK8055Library;
    // A missing file, a failed load or any of the six entry points missing returns 0; nothing is
    // stored and the timer does not start.
    if (!QFileInfo(path).isFile()) return 0;
    auto lib = std::make_unique<QLibrary>(QFileInfo(path).absoluteFilePath());
    if (!lib->load()) {
        LogEvent(QStringLiteral(" K8055: ") + lib->errorString());
        return 0;
    }
    TK8055Entries e;
    e.OpenDevice = reinterpret_cast<long (*)(long)>(lib->resolve("OpenDevice"));
    e.CloseDevice = reinterpret_cast<void (*)()>(lib->resolve("CloseDevice"));
    e.WriteAllDigital = reinterpret_cast<void (*)(long)>(lib->resolve("WriteAllDigital"));
    e.OutputAnalogChannel =
        reinterpret_cast<void (*)(long, long)>(lib->resolve("OutputAnalogChannel"));
    e.ReadAllAnalog = reinterpret_cast<void (*)(long*, long*)>(lib->resolve("ReadAllAnalog"));
    e.ReadAllDigital = reinterpret_cast<long (*)()>(lib->resolve("ReadAllDigital"));
    if (!e.OpenDevice || !e.CloseDevice || !e.WriteAllDigital || !e.OutputAnalogChannel ||
        !e.ReadAllAnalog || !e.ReadAllDigital) {
        LogEvent(QStringLiteral(" K8055: ") + path + QStringLiteral(" ohne die nötigen Einträge"));
        return 0;
    }
    library_ = std::move(lib);
    entries_ = e;
    AktivText = QStringLiteral("Aktiviert");
    // Setting -1 forces the next write or poll to open its board.
    openedAddress_ = -1;
    for (auto& s : states_)
        if (s) *s = TK8055BoardState{};
    // The interval is K8055TIC tenths of a second, at least 100 ms; for example, K8055TIC 5 polls
    // every 500 ms.
    Timer->setInterval(std::max<int>(1, K8055TIC) * 100);
    Timer->start();
    Q_EMIT TextsChanged();
    return 1;
}

void TCommK8055F::UnloadDriver() {
    // Polling stops before the entry points are dropped, so no tick calls into an unloaded
    // library.
    Timer->stop();
    entries_.reset();
    if (library_) library_->unload();
    library_.reset();
    states_.fill(std::nullopt);
    AktivText = QStringLiteral("Closed");
    Q_EMIT TextsChanged();
}

long TCommK8055F::OpenBoard(int a) {
    if (!entries_) return -1;
    const long r = entries_->OpenDevice(a);
    // The driver's result equals the address only on success. Only then is the board marked
    // opened, and Addresses lists each address once.
    if (r == a) {
        auto& s = states_[a];
        if (s && !s->b[TK8055BoardState::Opened]) {
            Addresses += QStringLiteral(" [%1] ").arg(a);
            s->b[TK8055BoardState::Opened] = 1;
        }
        openedAddress_ = a;
        boardOpen_ = true;
    } else {
        ErrMsg = QStringLiteral("Temporärer Fehler beim Öffnen der Adresse ") + QString::number(a);
        // Clearing boardOpen_ stops writes and polls until a later open succeeds.
        boardOpen_ = false;
        Q_EMIT ShowWindow();
    }
    Q_EMIT TextsChanged();
    return r;
}

void TCommK8055F::WriteOutput(const TDeviceAddress& target, uint8_t data) {
    const int b = target.Bytes[0];
    const int c = target.Bytes[1];
    if (!entries_) {
        // Without the library nothing reaches a board; the run says so once.
        if (!unloadedLogged_)
            LogEvent(QStringLiteral(" K8055: ") + kK8055Library +
                     QStringLiteral(" nicht geladen, Ausgaben werden nicht geschrieben"));
        unloadedLogged_ = true;
        return;
    }
    // Channels 1 to 8 are the digital outputs and 9 and 10 the analog ones; other channels,
    // addresses above 3 or boards without state are ignored.
    if (b > 3 || c < 1 || c > 10 || !states_[b]) return;
    if (openedAddress_ != b) OpenBoard(b);
    if (!boardOpen_) return;
    TK8055BoardState& s = *states_[b];
    if (c <= 8) {
        // The last digital byte is kept so that only one bit changes; for example, channel 3 with
        // nonzero data turns 0x00 into 0x04 before all eight bits are written.
        const uint8_t mask = static_cast<uint8_t>(1u << (c - 1));
        uint8_t& out = s.b[TK8055BoardState::DigitalOut];
        out = data == 0 ? static_cast<uint8_t>(out & ~mask) : static_cast<uint8_t>(out | mask);
        entries_->WriteAllDigital(out);
    } else {
        s.b[TK8055BoardState::AnalogOut + c - 9] = data;
        // Channel 9 drives analog output 1 and channel 10 analog output 2.
        entries_->OutputAnalogChannel(c - 8, data);
    }
}

void TCommK8055F::TimerTimer() {
    // A tick that comes while another is still running only beeps.
    if (busy_) {
        MessageBeep(kBeepDefault);
        return;
    }
    if (!entries_) return;
    busy_ = true;
    for (int a = 0; a < 4; ++a) {
        if (!states_[a]) continue;
        if (openedAddress_ != a) OpenBoard(a);
        // A failed open ends this tick, and later boards are not read.
        if (!boardOpen_) break;
        TK8055BoardState& s = *states_[a];
        // Only the five input bits are kept; each bit that differs raises its own flag and the
        // board's Changed flag.
        const uint8_t d = static_cast<uint8_t>(entries_->ReadAllDigital() & 0x1F);
        const uint8_t last = s.b[TK8055BoardState::DigitalIn];
        if (d != last) {
            for (int k = 0; k < kDigitalInputs; ++k)
                if ((d ^ last) & (1u << k)) {
                    s.b[TK8055BoardState::InputChanged + k] = 1;
                    s.b[TK8055BoardState::Changed] = 1;
                }
            s.b[TK8055BoardState::DigitalIn] = d;
        }
        long v[kAnalogChannels] = {0, 0};
        entries_->ReadAllAnalog(&v[0], &v[1]);
        for (int k = 0; k < kAnalogChannels; ++k) {
            // Analog readings are cut to a byte before they are compared.
            const uint8_t value = static_cast<uint8_t>(v[k]);
            if (value == s.b[TK8055BoardState::AnalogIn + k]) continue;
            s.b[TK8055BoardState::AnalogIn + k] = value;
            s.b[TK8055BoardState::AnalogChanged + k] = 1;
            s.b[TK8055BoardState::Changed] = 1;
        }
    }
    busy_ = false;
}

// Reports one change per call, digital inputs first and then analog, clearing each flag as it
// goes. A board's Changed flag clears only when a call finds nothing left on it; -1 means no board
// has a change.
int TCommK8055F::ReadChange(TReceivedTelegram& telegram) {
    for (int a = 0; a < 4; ++a) {
        if (!states_[a] || !states_[a]->b[TK8055BoardState::Changed]) continue;
        TK8055BoardState& s = *states_[a];
        for (int k = 0; k < kDigitalInputs; ++k)
            if (s.b[TK8055BoardState::InputChanged + k]) {
                s.b[TK8055BoardState::InputChanged + k] = 0;
                const uint8_t value = (s.b[TK8055BoardState::DigitalIn] >> k) & 1;
                telegram = K8055Telegram(a, 11 + k, value);
                return 1;
            }
        for (int k = 0; k < kAnalogChannels; ++k)
            if (s.b[TK8055BoardState::AnalogChanged + k]) {
                s.b[TK8055BoardState::AnalogChanged + k] = 0;
                telegram = K8055Telegram(a, 16 + k, s.b[TK8055BoardState::AnalogIn + k]);
                return 1;
            }
        s.b[TK8055BoardState::Changed] = 0;
    }
    return -1;
}
