// The K8055 boards as a further interface: their driver library loaded by absolute path, the
// inputs polled on a timer and turned into pseudo telegrams, the outputs set from telegrams to
// interface 71. The window that shows the driver's state is above this layer.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "link/CommCon.h"
#include "link/LinkGlobals.h"

class QLibrary;
class QTimer;

// The driver library's file name in the program folder.
inline const QString kK8055Library = QStringLiteral("libK8055d.so");

// One board: its 15 state bytes as the driver form keeps them.
struct TK8055BoardState {
    enum : int {
        Changed = 0,
        Opened = 1,
        DigitalOut = 2,
        DigitalIn = 3,
        InputChanged = 4,   // 4 to 8: inputs 1 to 5
        AnalogOut = 9,      // 9, 10
        AnalogIn = 11,      // 11, 12
        AnalogChanged = 13  // 13, 14
    };
    std::array<uint8_t, 15> b{};
};
static_assert(sizeof(TK8055BoardState) == 15);

// The six entries of the driver library.
struct TK8055Entries {
    long (*OpenDevice)(long) = nullptr;
    void (*CloseDevice)() = nullptr;
    void (*WriteAllDigital)(long) = nullptr;
    void (*OutputAnalogChannel)(long, long) = nullptr;
    void (*ReadAllAnalog)(long*, long*) = nullptr;
    long (*ReadAllDigital)() = nullptr;
};

// The pseudo telegram of a board change: source (71, board, channel), payload 0xA8, value.
TReceivedTelegram K8055Telegram(int board, int channel, uint8_t value);

class TCommK8055F : public QObject, public TK8055Link {
    Q_OBJECT
public:
    explicit TCommK8055F(TCommConF& comm, QObject* parent = nullptr);  // FormCreate
    ~TCommK8055F() override;                                           // FormDestroy

    // Run start: a board state for every K8055 module of the project, the driver loaded when a
    // board is configured; true when at least one board is. Run end: the driver released.
    bool OpenK8055Boards();
    void CloseK8055Boards();

    // 1 when the library was loaded and all six entries bound, else 0.
    int LoadDriver();
    void UnloadDriver();
    long OpenBoard(int address);
    void TimerTimer();

    // TK8055Link
    int BoardCount() override { return boardCount_; }
    void WriteOutput(const TDeviceAddress& target, uint8_t data) override;
    int ReadChange(TReceivedTelegram& telegram) override;

    // The window's texts: "Closed" or "Aktiviert", the opened addresses, the last error.
    QString AktivText = QStringLiteral("Closed");
    QString Addresses;
    QString ErrMsg;
    bool Loaded() const { return entries_.has_value(); }
    const std::optional<TK8055BoardState>& State(int address) const { return states_[address]; }
    QTimer* Timer;

Q_SIGNALS:
    // The driver window is to be shown (a board could not be opened) or its texts changed.
    void ShowWindow();
    void TextsChanged();

private:
    TCommConF& comm_;
    std::unique_ptr<QLibrary> library_;
    std::optional<TK8055Entries> entries_;
    std::array<std::optional<TK8055BoardState>, 4> states_{};
    int boardCount_ = 0;
    int openedAddress_ = -1;
    bool boardOpen_ = false;
    bool busy_ = false;
    bool unloadedLogged_ = false;
};
