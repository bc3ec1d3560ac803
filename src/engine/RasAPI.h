// TRasMan: the dial-up connections of the machine, as NetworkManager keeps them, over its D-Bus
// interface: the connections listed, one activated ("dialled") and deactivated ("hung up"), and
// the state of an activation reported on the GUI thread by the dial-up state codes.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>

// The state codes of a dial-up connection that the program knows.
namespace RasState {
constexpr int Connecting = 2;  // "Verbindug wird aufgebaut"
constexpr int Connected = 8192;
constexpr int Disconnected = 8193;
}  // namespace RasState

// The results other than 0 (success).
namespace RasError {
constexpr int Failed = 1;             // the connection manager refused the request
constexpr int InvalidHandle = 6;      // nothing dialled that could be hung up
constexpr int NoSuchEntry = 623;      // the entry is not among the connections
constexpr int NotAvailable = 711;     // no connection manager on the bus
constexpr int ActivationEnded = 720;  // the connection went down before it came up
}  // namespace RasError

class TRasMan : public QObject {
    Q_OBJECT
public:
    enum TDialMode { dmAsync, dmSync };
    // `bus`: where NetworkManager is found (the system bus).
    explicit TRasMan(const QDBusConnection& bus = QDBusConnection::systemBus(),
                     QObject* owner = nullptr);
    ~TRasMan() override;

    TDialMode DialMode = dmAsync;
    QStringList Entries;  // filled by GetEntries
    QString Entry;        // the entry to dial
    QStringList DUNA;     // stays empty: there are no dial-up adapter statistics here
    // The longest wait of a synchronous dial and of a hang-up, in milliseconds.
    int SyncDialTimeoutMs = 60000;
    int HangUpTimeoutMs = 5000;

    // 0 on success; `Entries` is refilled.
    int GetEntries();
    // 0: dialling started (asynchronous) or connected (synchronous).
    int Dial();
    // The entry has a connection in the connected state.
    bool IsConnected(const QString& entry);
    // Hangs up the connection of the last dial; 0 on success.
    int HangUp();
    int HangUpConnection(const QString& handle);
    // The text of a state, or of an error code when it is not 0.
    QString StateText(int state, int error) const;

Q_SIGNALS:
    void EntryGet(const QString& entryName);
    void Dialing();
    void Connected();
    void NotConnected(int errorCode, const QString& errorMessage);
    // A state of an asynchronous dial, in the order they happened.
    void AsyncEvent(int state, int error, const QString& messageText);
    void Error(int errorCode, const QString& errorMessage);

private:
    // The connection settings object of an entry name, or empty.
    QString connectionPath(const QString& entry, int& error);
    // NetworkManager's state of an active connection: 0 unknown, 1 activating, 2 activated,
    // 3 deactivating, 4 deactivated; -1 when it is gone.
    int activeState(const QString& active);
    QStringList activeConnections();
    void AsyncTimer();
    void report(int state, int error);

    QDBusConnection bus_;
    QString handle_;  // the active connection of the last dial
    QString lastError_;
    int lastNmState_ = -1;
    bool reachedConnected_ = false;
    QTimer watch_;
};
