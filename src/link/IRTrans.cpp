// The infrared transceiver link: the receive text filled from the transceivers' datagrams, and
// the greeting and the commands sent to them.
#include "link/IRTrans.h"

#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/Text1252.h"

// Set by the first link constructed and cleared only by that link's destructor; later instances
// never replace it.
TIRTransLink* IRTransLink = nullptr;

namespace {
constexpr int kControlBelow = 14;  // bytes up to 13 (carriage return) are dropped
}  // namespace

namespace {
// Bytes below 14 (the greeting's carriage return and line feed among them) are removed before
// decoding, so "KEY\r\n" becomes "KEY".
QString receivedText(QByteArrayView datagram) {
    QByteArray kept;
    kept.reserve(datagram.size());
    for (char c : datagram)
        if (static_cast<uint8_t>(c) >= kControlBelow) kept.append(c);
    return FromAnsi(kept);
}
}  // namespace

QString IRReceiveEntry(const QString& sender, QByteArrayView datagram) {
    return u'@' + sender + u',' + receivedText(datagram) + u';';
}

int32_t IRPortFromText(const QString& text, int32_t previous) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    // " 8080 " gives 8080, while "0", "70000" or "abc" keep `previous`.
    return ok && port >= 1 && port <= 65535 ? port : previous;
}

// The server --------------------------------------------------------------------------------------

TIRTransLink::TIRTransLink(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("IRTransLink"));
    if (!IRTransLink) IRTransLink = this;
}

TIRTransLink::~TIRTransLink() {
    StopServer();
    if (IRTransLink == this) IRTransLink = nullptr;
}

bool TIRTransLink::StartServer() {
    // The socket is made once and kept, with readPending connected, whether the server or SendText
    // needs it first.
    if (!socket_) {
        socket_ = new QUdpSocket(this);
        connect(socket_, &QUdpSocket::readyRead, this, &TIRTransLink::readPending);
    }
    QString error;
    // A socket that is already bound is not bound again; the call then only logs, reports and
    // greets once more.
    if (socket_->state() != QAbstractSocket::BoundState) {
        const QString ip = EinstData.IRTRANSHOSTIP.trimmed();
        QHostAddress address(QHostAddress::AnyIPv4);
        if (!ip.isEmpty() &&
            (!address.setAddress(ip) || address.protocol() != QAbstractSocket::IPv4Protocol))
            error = QStringLiteral("Ungültige IP-Adresse ") + ip;
        else if (EinstData.IRTRANSPTE < 1 || EinstData.IRTRANSPTE > 65535)
            error = QStringLiteral("Ungültiger Port ") + QString::number(EinstData.IRTRANSPTE);
        else if (!socket_->bind(address, static_cast<quint16>(EinstData.IRTRANSPTE),
                                QUdpSocket::ShareAddress))
            error = socket_->errorString();
    }
    if (!error.isEmpty()) {
        // An invalid address, an out-of-range listening port and a failed bind are all reported
        // here, with no greeting sent.
        LogEvent(IRText::NotStarted + u'/' + error);
        Q_EMIT Status(QStringLiteral("Server nicht gestartet: ") + error);
        return false;
    }
    LogEvent(IRText::Started);
    Q_EMIT Status(QStringLiteral("Server aktiv"));
    // The server listens on "IRTRANSPTE" but greets each module on "IRTRANSPT", the same port
    // SendText uses.
    const QByteArray greeting("\r\n");
    for (const QString& module : IRModulesFromSetting(EinstData.IRTRANSDEVS)) {
        const QHostAddress to(IRModuleAddress(module));
        // Entries whose address does not parse as a host address are skipped.
        if (!to.isNull())
            socket_->writeDatagram(greeting, to, static_cast<quint16>(EinstData.IRTRANSPT));
    }
    return true;
}

void TIRTransLink::StopServer() {
    // Only a bound socket is closed, so an inactive link emits no status; the socket object itself
    // stays for a later start.
    if (!socket_ || socket_->state() != QAbstractSocket::BoundState) return;
    socket_->close();
    Q_EMIT Status(QStringLiteral("Server beendet"));
}

bool TIRTransLink::Active() const {
    return socket_ && socket_->state() == QAbstractSocket::BoundState;
}

uint16_t TIRTransLink::LocalPort() const {
    return Active() ? socket_->localPort() : 0;
}

void TIRTransLink::SendText(const QString& address, const QString& text) {
    const QHostAddress to(address.trimmed());
    if (to.isNull()) return;
    // This creates the socket when needed but does not bind it or start the server.
    if (!socket_) {
        socket_ = new QUdpSocket(this);
        connect(socket_, &QUdpSocket::readyRead, this, &TIRTransLink::readPending);
    }
    socket_->writeDatagram(ToAnsi(text), to, static_cast<quint16>(EinstData.IRTRANSPT));
}

void TIRTransLink::readPending() {
    while (socket_ && socket_->hasPendingDatagrams()) {
        // Asking for one byte more than the limit lets an oversized datagram arrive longer than
        // the limit, so Take drops it whole instead of keeping a cut-off part.
        const QNetworkDatagram d = socket_->receiveDatagram(kIRDatagramLimit + 1);
        bool ok = false;
        const quint32 v4 = d.senderAddress().toIPv4Address(&ok);
        // An IPv4 sender seen through an IPv6 address is written in dotted form, so it compares
        // equal to the addresses in the module list.
        const QString sender = ok ? QHostAddress(v4).toString() : d.senderAddress().toString();
        Take(sender, d.data());
    }
}

void TIRTransLink::Take(const QString& sender, QByteArrayView datagram) {
    if (datagram.size() > kIRDatagramLimit) {
        LogEvent(IRText::Dropped.arg(sender, QStringLiteral("zu lang")));
        return;
    }
    {
        QMutexLocker lock(&lock_);
        // The size is checked before appending, so a single entry is still accepted whenever the
        // text is below the limit.
        if (text_.size() >= kIRReceiveLimit) {
            // Nobody takes the text: one line until it is emptied again.
            if (!fullLogged_) LogEvent(IRText::Dropped.arg(sender, QStringLiteral("Puffer voll")));
            fullLogged_ = true;
            return;
        }
        text_ += IRReceiveEntry(sender, datagram);
        // This append is paired with the one to text_ under the same lock, keeping one TIRReceived
        // for each entry.
        received_.append({sender, receivedText(datagram)});
    }
    // Emitted after the lock is released.
    Q_EMIT Received();
}

QString TIRTransLink::ReceiveText() const {
    QMutexLocker lock(&lock_);
    return text_;
}

QString TIRTransLink::TakeReceiveText() {
    QMutexLocker lock(&lock_);
    fullLogged_ = false;
    received_.clear();
    // This empties received_ along with the text, so the two never go out of step.
    return std::exchange(text_, QString());
}

QList<TIRReceived> TIRTransLink::TakeReceived() {
    QMutexLocker lock(&lock_);
    fullLogged_ = false;
    text_.clear();
    // This empties text_ as well, so ReceiveWaiting turns false once the datagrams are taken.
    return std::exchange(received_, {});
}

void TIRTransLink::ClearReceiveText() {
    QMutexLocker lock(&lock_);
    fullLogged_ = false;
    text_.clear();
    received_.clear();
}

// Learn's wait asks this until a datagram has been added.
bool TIRTransLink::ReceiveWaiting() const {
    QMutexLocker lock(&lock_);
    return !text_.isEmpty();
}
