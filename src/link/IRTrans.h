// The infrared transceiver link: the UDP server that collects the transceivers' messages into the
// program-wide receive text, and text commands sent to a module (the module list's entries are in
// link/IRModuleList.h). The dialog that edits the list is a window above this layer
// (view/IRTrans.h); a key's code is learnt through link/IRLearning.h.
#pragma once

#include <QByteArrayView>
#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include "link/IRModuleList.h"
#include "link/LinkGlobals.h"

class QUdpSocket;

// Texts of the log lines (after the date and time and " >").
namespace IRText {
inline const QString Started = QStringLiteral(" IRTrans-Server gestartet");
inline const QString NotStarted = QStringLiteral(" IRTrans-Server nicht gestartet");
inline const QString Dropped = QStringLiteral(" IRTrans: Meldung von %1 verworfen (%2)");
}  // namespace IRText

// The receive text holds at most this many characters; datagrams arriving beyond are dropped.
constexpr int kIRReceiveLimit = 4095;
// A datagram longer than this is no transceiver message and is dropped whole.
constexpr int kIRDatagramLimit = 1024;

// One datagram as the server took it: the sender's address and its bytes above 13 as text. The
// sender of a key is this address, whatever the text holds; a ";" in the text is part of it.
struct TIRReceived {
    QString Sender;
    QString Text;
    bool operator==(const TIRReceived&) const = default;
};

// The entry a datagram adds to the receive text: "@" + sender + "," + the bytes above 13 as
// characters + ";".
QString IRReceiveEntry(const QString& sender, QByteArrayView datagram);
// A port field: a number from 1 to 65535, else `previous`.
int32_t IRPortFromText(const QString& text, int32_t previous);

// The UDP side. The socket lives on the GUI thread; the receive text is guarded by a lock, for the
// readers that take it while the server runs.
class TIRTransLink : public QObject {
    Q_OBJECT
public:
    explicit TIRTransLink(QObject* parent = nullptr);
    ~TIRTransLink() override;

    // Binds "IRTRANSHOSTIP" (any IPv4 address when empty) and "IRTRANSPTE", logs, and greets every
    // module of "IRTRANSDEVS" with carriage return and line feed; true when it runs.
    bool StartServer();
    void StopServer();
    bool Active() const;
    // The text as one datagram to the address at "IRTRANSPT".
    void SendText(const QString& address, const QString& text);

    // The receive text.
    QString ReceiveText() const;
    // A copy of the receive text; the text is emptied.
    QString TakeReceiveText();
    // The datagrams behind the receive text, in their order; the text is emptied. The text
    // alone cannot tell a ";" sent by a transceiver from the end of an entry.
    QList<TIRReceived> TakeReceived();
    void ClearReceiveText();
    bool ReceiveWaiting() const;
    // While a learning waits for a transceiver's text, a run leaves the text to it: the run's
    // poll would otherwise take the key the learning waits for.
    void SetLearning(bool on) { learning_ = on; }
    bool Learning() const { return learning_; }
    // One datagram as the server takes it (public for the benchmark and the tests of limits).
    void Take(const QString& sender, QByteArrayView datagram);

    // The port bound (0 when inactive).
    uint16_t LocalPort() const;

Q_SIGNALS:
    // The server's state in words, for the dialog's status panel.
    void Status(const QString& text);
    void Received();

private:
    void readPending();
    QUdpSocket* socket_ = nullptr;
    mutable QMutex lock_;
    QString text_;
    QList<TIRReceived> received_;  // one per entry of text_
    bool fullLogged_ = false;
    bool learning_ = false;
};
