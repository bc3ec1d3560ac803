// The LAN server of the transport: LAN and WLAN central units connect to it as TCP clients, are
// matched by their IPv4 address against the listed units, and exchange frames scrambled with the
// unit's password; received frames join the transport's LAN buffer.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "link/CommCon.h"
#include "link/Frames.h"
#include "link/LinkGlobals.h"

class QThread;
class TSimpleClient;
class TLanServerWorker;

// Scrambling of LAN frames ----------------------------------------------------------------------

// The bytes of a password that scramble frames: its first 10 characters in Windows-1252.
QByteArray LanPasswordBytes(const QString& password);
// A plain frame F (0x81, L, type, checksum, payload: L + 2 bytes) as the unit receives it:
// 0x81, L + 2, R, counter xor R (xor password byte 1), then F2 ... F(L+1) each xor R and xor the
// password stream. Empty for a frame shorter than 4 bytes or whose length byte does not match.
QByteArray ScrambleLanFrame(QByteArrayView frame, uint8_t counter, uint8_t r,
                            QByteArrayView password);
// The M bytes after a scrambled frame's length byte taken back: the unit's counter and the frame
// bytes F2 ... F(L+1) (type, checksum, payload; L = M - 2). Nothing for fewer than 3 bytes.
struct TLanUnscrambled {
    uint8_t Counter = 0;
    QByteArray Body;
};
std::optional<TLanUnscrambled> UnscrambleLanBody(QByteArrayView bytes, QByteArrayView password);
// The rolling counter after `counter`: one up, 255 becomes 0.
uint8_t NextLanCounter(uint8_t counter);

// The port of "WLHOSTPT" from the text of the port box: empty 21, a number from 1 to 65535 that
// number, anything else -1.
int32_t LanPortFromText(const QString& text);
// An address as units are matched and logged: dotted IPv4 (an IPv4-mapped address converted).
QString DottedIPv4(const QHostAddress& address);

// The server ------------------------------------------------------------------------------------

// Texts of the LAN server's log lines (after the date and time and " >").
namespace LanText {
inline const QString Started = QStringLiteral(" LAN-Server gestartet");
inline const QString NotStarted = QStringLiteral(" LAN-Server nicht gestartet");
inline const QString Stopped = QStringLiteral(" LAN-Server beendet");
inline const QString ClientIn = QStringLiteral(" Client angemeldet: ");
inline const QString ClientOut = QStringLiteral(" Client automatisch abgemeldet: ");
inline const QString Refused = QStringLiteral(" Ungültiger Anmeldeversuch von IP-Adresse:");
inline const QString ConnectError = QStringLiteral(" Fehler bei Anmeldeversuch von IP-Adresse:");
inline const QString ClientFault = QStringLiteral(" Schwerer Fehler bei Client: ");
inline const QString ReceiveError = QStringLiteral("LAN-Fehler beim Empfang vom Server");
}  // namespace LanText

// The GUI side of the server. The listener and every connection are served on one thread of the
// server's own (a connect storm adds no threads); the unit table, the slots and the counters are
// guarded by the lock of the transport's LAN buffer, as the receive path is.
class TLanServer : public QObject, public TLanLink {
    Q_OBJECT
public:
    static constexpr int kConnectWaitMs = 1500;
    static constexpr int kFrameWaitMs = 500;
    // A frame still incomplete after the unit has been quiet this long was a stray start byte:
    // only that byte goes, and the bytes behind it are searched again.
    static constexpr int kStrayWaitMs = 500;
    // The quiet after which nothing more follows an unchecked frame at the end of what a unit
    // sent.
    static constexpr int kLineQuietMs = 50;
    static constexpr int kMinLength = 6;
    static constexpr int kMaxLength = 20;

    explicit TLanServer(TCommConF& comm, QObject* parent = nullptr);
    ~TLanServer() override;  // FormDestroy

    // Binds "WLHOSTIP" (any IPv4 address when it is empty) and "WLHOSTPT"; true when listening.
    bool StartLanServer();
    // Every unit disconnected, the server closed, the slots reset; true when no longer active.
    bool StopLanServer();
    bool Active() const { return active_; }
    // "CODELAN": frames are scrambled (taken at start; the interface dialog changes it).
    void SetScrambling(bool on) { scramble_ = on; }
    // Slots 1 to 16 emptied; `LanUnit1Connected` cleared.
    void ResetClientMap();
    // The units that may connect, in list order (the server's own copy of `WLIFList`, taken at
    // start and whenever the interface dialog changes the list).
    void SetUnits(const std::vector<std::shared_ptr<TSimpleClient>>& units);
    void UnitsFromWLIFList();
    // A unit taken out of the list: its connection is closed and its slot emptied.
    void RemoveUnit(const std::shared_ptr<TSimpleClient>& unit);
    // Slot n := the unit (the interface dialog's editor).
    void AssignSlot(int n, const std::shared_ptr<TSimpleClient>& unit);
    // The unit of slot n (1 to 16), or none.
    std::shared_ptr<TSimpleClient> SlotUnit(int n);

    // TLanLink
    int SendLanFrame(int target, QByteArrayView frame) override;
    bool UnitReady(int unit) override;
    int ConnectedCount() override;
    int UnitFirmware(int unit) override;
    void SetUnitFirmware(int unit, int version) override;

    // Unit 1 connected while its slot was free (start-up waits for it).
    bool LanUnit1Connected() const { return lanUnit1Connected_; }
    // The port the server listens on (0 when inactive).
    uint16_t ListenPort() const { return port_; }
    // The rolling counter last used or received for unit n (the host dialog's hidden label).
    int RollCounter(int n);
    // Frames of units counted since start: taken into the buffer, and dropped (bad length,
    // garbage, lock not free).
    uint64_t FramesTaken() const { return framesTaken_; }
    uint64_t FramesDropped() const { return framesDropped_; }
    // Connections open on the server thread (served and not yet served).
    int OpenConnections() const { return openConnections_; }
    // The random byte R of the next scrambled frame; tests fix it.
    std::function<uint8_t()> RandomByte;

Q_SIGNALS:
    // A connection was accepted or ended (delivered on the GUI thread): the dialog refreshes.
    void UnitsChanged();

private:
    friend class TLanServerWorker;
    // Connection-thread work, under the lock.
    std::shared_ptr<TSimpleClient> acceptUnit(const QString& ip, QObject* connection, bool& ok);
    bool dropUnit(QObject* connection, QString& ip);
    void recount();
    void onUnitAccepted(int n, bool unit1First);
    void onUnitsDisconnected();

    TCommConF& comm_;
    std::unique_ptr<QThread> thread_;
    TLanServerWorker* worker_ = nullptr;  // lives on thread_
    std::vector<std::shared_ptr<TSimpleClient>> units_;
    std::array<std::shared_ptr<TSimpleClient>, kLanUnits> LanClientIndex{};
    std::atomic<int> LanConnectedCount{0};
    std::atomic<bool> lanUnit1Connected_{false};
    std::atomic<bool> closing_{false};
    std::atomic<bool> scramble_{true};
    std::atomic<uint64_t> framesTaken_{0};
    std::atomic<uint64_t> framesDropped_{0};
    std::atomic<int> openConnections_{0};
    bool active_ = false;
    uint16_t port_ = 0;
};
