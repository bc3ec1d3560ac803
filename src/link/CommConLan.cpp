// The LAN server for network central units: accepting listed units by IPv4 address, scrambling
// and unscrambling their frames, joining received frames to the LAN buffer, sending to a unit.
#include "link/CommConLan.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <map>
#include <mutex>

#include "link/LinkClock.h"
#include "link/LinkGlobals.h"
#include "link/LinkTexts.h"
#include "model/Globals.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/SimpleClient.h"
#include "model/StartupDefs.h"
#include "model/Text1252.h"
#include "model/UserPort.h"

// The first TLanServer constructed sets this pointer when it is still null, and that server's
// destructor clears it again.
TLanServer* LanServer = nullptr;

namespace {
// LanPasswordBytes converts at most this many characters of a unit's password.
constexpr int kPasswordChars = 10;
// How long the message about a LAN unit that is not ready stays shown, in the ticks
// ShowTimedMessage counts.
constexpr int kLanClientNotReadyTicks = 15;
// StopLanServer pauses this long after closing the connections, but only when units were connected
// and the server is not being destroyed.
constexpr int kStopPauseMs = 500;
// Per connection, the noise and length drop counts are logged at most once per this interval,
// except when a connection ends, which forces the log.
constexpr qint64 kDropLogIntervalMs = 1000;
// Every frame the server takes fits the LAN buffer, scrambled (two bytes shorter) or not: the
// reader delivers what the server accepted.
static_assert(TLanServer::kMaxLength <= TLanRxBuffer::kMaxLength);
// A scrambled frame loses its random byte and counter byte when it is unscrambled, so its smallest
// length minus two must still be a length the LAN buffer accepts.
static_assert(TLanServer::kMinLength - 2 >= TLanRxBuffer::kMinLength);

// The password stream: position k runs 1, 2 ... length, 1 ... once it has started.
class TPasswordStream {
public:
    // Keeps only a view of the password, so the bytes must live as long as the stream; callers
    // pass a temporary that lasts for the whole call.
    explicit TPasswordStream(QByteArrayView password) : pw_(password) {}
    // The byte for the counter (byte 3): password byte 1, or 0 without a password.
    uint8_t First() {
        // With an empty password k_ stays 0, so Next also yields 0 and the frame is XORed with the
        // random byte alone.
        if (pw_.isEmpty()) return 0;
        k_ = 1;
        return static_cast<uint8_t>(pw_[0]);
    }
    uint8_t Next() {
        if (k_ == 0) return 0;
        // Wraps after the last byte: for password "ab", First gives 'a', then Next gives 'b', 'a',
        // 'b' and so on.
        k_ = k_ >= pw_.size() ? 1 : k_ + 1;
        return static_cast<uint8_t>(pw_[k_ - 1]);
    }

private:
    QByteArrayView pw_;
    qsizetype k_ = 0;
};
}  // namespace

// Scrambling ------------------------------------------------------------------------------------

QByteArray LanPasswordBytes(const QString& password) {
    // Cuts the password to its first kPasswordChars characters before ToAnsi turns them into
    // bytes.
    return ToAnsi(password.left(kPasswordChars));
}

uint8_t NextLanCounter(uint8_t counter) {
    const uint8_t next = static_cast<uint8_t>(counter + 1);
    // The counter runs 0 to 254 and never takes 255: 254 + 1 becomes 0, and so does 255 + 1, which
    // wraps to 0.
    return next == 255 ? 0 : next;
}

// The input is a finished frame of start byte, length L and L bytes. The output is the start byte,
// L + 2, the random byte r, the counter XORed with r and password byte 1, then each of the L bytes
// XORed with r and the next password byte. A frame with L = 5 (7 bytes) becomes 9 bytes with
// length byte 7.
QByteArray ScrambleLanFrame(QByteArrayView frame, uint8_t counter, uint8_t r,
                            QByteArrayView password) {
    // The frame's length byte must describe its size exactly; anything shorter or longer gives an
    // empty result.
    if (frame.size() < kFrameHeader || static_cast<uint8_t>(frame[1]) + 2 != frame.size())
        return {};
    const int L = static_cast<uint8_t>(frame[1]);
    // The new length byte L + 2 must fit in one byte, so L of 254 or 255 is refused.
    if (L + 2 > 0xFF) return {};
    TPasswordStream pw(password);
    QByteArray out;
    out.reserve(L + 4);
    out.append(static_cast<char>(kFrameStart));
    out.append(static_cast<char>(L + 2));
    out.append(static_cast<char>(r));
    // Password byte 1 goes to the counter, so the first data byte is XORed with password byte 2.
    out.append(static_cast<char>(counter ^ r ^ pw.First()));
    for (int i = 2; i < L + 2; ++i)
        out.append(static_cast<char>(static_cast<uint8_t>(frame[i]) ^ r ^ pw.Next()));
    return out;
}

// Takes the bytes after the start and length bytes: r, the scrambled counter, then the data.
// Because XOR undoes itself, the same password stream restores them. Fewer than 3 bytes gives no
// result, so an empty body is never returned.
std::optional<TLanUnscrambled> UnscrambleLanBody(QByteArrayView bytes, QByteArrayView password) {
    if (bytes.size() < 3) return std::nullopt;
    TPasswordStream pw(password);
    const uint8_t r = static_cast<uint8_t>(bytes[0]);
    TLanUnscrambled out;
    out.Counter = static_cast<uint8_t>(static_cast<uint8_t>(bytes[1]) ^ r ^ pw.First());
    out.Body.reserve(bytes.size() - 2);
    for (qsizetype i = 2; i < bytes.size(); ++i)
        out.Body.append(static_cast<char>(static_cast<uint8_t>(bytes[i]) ^ r ^ pw.Next()));
    return out;
}

// An empty text gives 21, and a non-number or a number outside 1 to 65535 gives -1. For example, "
// 8080 " gives 8080 and "0" gives -1.
int32_t LanPortFromText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 21;
    bool ok = false;
    const int port = t.toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? port : -1;
}

// An IPv4-mapped IPv6 peer address is written as plain dotted IPv4, so it compares equal to a
// unit's stored IPAddress; any other address keeps Qt's text form.
QString DottedIPv4(const QHostAddress& address) {
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : address.toString();
}

// The connection thread ------------------------------------------------------------------------

// Lives on the server's thread: the listening socket and every connection.
class TLanServerWorker : public QObject {
public:
    // Every socket, timer and Conn is created and touched only on the server's thread. The GUI
    // side reaches the worker through invokeMethod, either blocking or queued.
    explicit TLanServerWorker(TLanServer& s) : s_(s) {}

    // Creates the QTcpServer on the first call and reuses it after CloseAll. `bound` receives the
    // port actually bound, and `error` receives German text for three known errors or Qt's own
    // text otherwise.
    bool Listen(const QHostAddress& address, uint16_t port, QString& error, uint16_t& bound) {
        if (!server_) {
            server_ = new QTcpServer(this);
            server_->setMaxPendingConnections(64);
            QObject::connect(server_, &QTcpServer::newConnection, this, [this] { accept(); });
        }
        if (!server_->listen(address, port)) {
            error = germanError(server_->serverError(), server_->errorString());
            return false;
        }
        bound = server_->serverPort();
        return true;
    }

    // Every connection ended, the listening socket closed.
    void CloseAll() {
        std::vector<QTcpSocket*> open;
        // The sockets are collected first because `ended` erases their entries from conns_.
        for (auto& [sock, c] : conns_) open.push_back(sock);
        for (QTcpSocket* sock : open) sock->abort();
        for (QTcpSocket* sock : open) ended(sock);
        // Only stops listening; the QTcpServer object stays so that a later Listen can use it
        // again.
        if (server_) server_->close();
    }

    // Called from the TLanServer destructor on this thread before the thread stops, so the sockets
    // are destroyed on the thread that owns them.
    void Free() {
        CloseAll();
        delete server_;
        server_ = nullptr;
    }

    // Runs queued after SendLanFrame has returned, so a unit whose connection has gone by then
    // gets nothing.
    void Write(const std::shared_ptr<TSimpleClient>& unit, const QByteArray& bytes) {
        if (unit && unit->Connection) unit->Connection->write(bytes);
    }

    void Close(const std::shared_ptr<TSimpleClient>& unit) {
        if (unit && unit->Connection) unit->Connection->abort();
    }

private:
    // One entry per accepted socket, kept until `ended` removes it. The wait timer is a child of
    // the socket, so it goes with the socket.
    struct Conn {
        QString ip;
        QByteArray buf;
        // Restarted whenever bytes arrive; the timer looks at the buffer again once the unit
        // has been quiet for as long as a frame held back waits.
        QElapsedTimer sinceBytes;
        QTimer* wait = nullptr;
        std::shared_ptr<TSimpleClient> unit;
        // noise counts bytes dropped between frames, and badLength counts start bytes followed by
        // an impossible length. Both are reset each time flushDrops logs them.
        int noise = 0, badLength = 0;
        qint64 lastDropLog = 0;
        // The buffer up to here went out in a frame whose checksum failed; its bytes are searched
        // again for frames, but no drop counts them a second time.
        qsizetype delivered = 0;
    };

    static QString germanError(QAbstractSocket::SocketError e, const QString& text) {
        switch (e) {
            case QAbstractSocket::AddressInUseError:
                return QStringLiteral("Adresse und Port werden schon benutzt");
            case QAbstractSocket::SocketAccessError:
                return QStringLiteral(
                    "Zugriff verweigert (Ports unter 1024 brauchen das Recht "
                    "CAP_NET_BIND_SERVICE)");
            case QAbstractSocket::SocketAddressNotAvailableError:
                return QStringLiteral("Die Adresse gehört zu keiner Netzwerkschnittstelle");
            default:
                return text;
        }
    }

    // Takes every pending connection. The entry and signal connections are set up before the unit
    // lookup, so a refused socket is torn down through `ended` like any other. ok stays true when
    // the IP is not listed or the server is closing, and is false only when the buffer lock could
    // not be taken.
    void accept() {
        while (QTcpSocket* sock = server_->nextPendingConnection()) {
            ++s_.openConnections_;
            const QString ip = DottedIPv4(sock->peerAddress());
            Conn& c = conns_[sock];
            c.ip = ip;
            c.sinceBytes.start();
            c.wait = new QTimer(sock);
            c.wait->setSingleShot(true);
            QObject::connect(c.wait, &QTimer::timeout, this, [this, sock] { read(sock); });
            QObject::connect(sock, &QTcpSocket::disconnected, this, [this, sock] { ended(sock); });
            QObject::connect(sock, &QTcpSocket::errorOccurred, this,
                             [this, sock](QAbstractSocket::SocketError e) { failed(sock, e); });
            QObject::connect(sock, &QTcpSocket::readyRead, this, [this, sock] { read(sock); });
            bool ok = true;
            std::shared_ptr<TSimpleClient> unit = s_.acceptUnit(ip, sock, ok);
            if (!unit) {
                // Nobody else may hold a connection the server will never serve.
                LogEvent((ok ? LanText::Refused : LanText::ConnectError) + ip);
                sock->abort();
                ended(sock);
                continue;
            }
            c.unit = unit;
            LogEvent(LanText::ClientIn + unit->Name + QStringLiteral(" [") + ip + u']');
        }
    }

    void failed(QTcpSocket* sock, QAbstractSocket::SocketError e) {
        // A remote close is left to the disconnected signal; every other error is logged and ends
        // the connection.
        if (e == QAbstractSocket::RemoteHostClosedError) return;
        auto it = conns_.find(sock);
        if (it == conns_.end()) return;
        LogEvent(LanText::ClientFault + it->second.ip);
        sock->abort();
        ended(sock);
    }

    void ended(QTcpSocket* sock) {
        auto it = conns_.find(sock);
        if (it == conns_.end()) return;
        // What the unit sent before it went is still its own: a frame held back behind a stray
        // start byte is delivered now, not lost with the connection.
        read(sock, true);
        // The entry is looked up again after the final read before it is moved out and erased.
        it = conns_.find(sock);
        if (it == conns_.end()) return;
        Conn c = std::move(it->second);
        conns_.erase(it);
        if (c.wait) c.wait->stop();
        --s_.openConnections_;
        flushDrops(c, true);
        QString ip = c.ip;
        // dropUnit reports a connected unit only once, and a unit that already reconnected on
        // another socket is not found, so only a real departure is logged.
        if (c.unit && s_.dropUnit(sock, ip)) LogEvent(LanText::ClientOut + ip);
        // Cuts the lambdas' connections so that no late signal reaches an erased entry, and
        // deletes the socket later because this may run inside one of its own signals.
        sock->disconnect(this);
        sock->deleteLater();
    }

    void flushDrops(Conn& c, bool force) {
        if (c.noise == 0 && c.badLength == 0) return;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Without force, a second log within kDropLogIntervalMs is held back and the counts keep
        // growing.
        if (!force && now - c.lastDropLog < kDropLogIntervalMs) return;
        c.lastDropLog = now;
        const QString src = QStringLiteral("LAN ") + c.ip;
        if (c.noise > 0) LogEvent(u' ' + LinkText::DropNoise.arg(src, QString::number(c.noise)));
        if (c.badLength > 0)
            LogEvent(u' ' + LinkText::DropLength.arg(src, QStringLiteral("%1x").arg(c.badLength)));
        c.noise = c.badLength = 0;
    }

    // The password the unit scrambles with, as the lock lets it be read.
    QByteArray passwordOf(const Conn& c) {
        QMutex& lock = s_.comm_.LanRxBuffer().Lock();
        // Unit data are guarded by the LAN buffer lock. When the lock cannot be had within
        // kFrameWaitMs, or no unit is attached, an empty password is used.
        if (!c.unit || !lock.tryLock(TLanServer::kFrameWaitMs)) return {};
        // adopt_lock takes over the lock that tryLock acquired, so it is released on return.
        std::unique_lock<QMutex> locker(lock, std::adopt_lock);
        return LanPasswordBytes(c.unit->Password);
    }

    // Cuts the frames out of what the unit sent. A frame is never waited for without end: one
    // that is still incomplete after the unit has been quiet for kStrayWaitMs was a stray start
    // byte, which alone is spent, and the bytes behind it are searched again. `closing`: the
    // connection ends, nothing more will come.
    void read(QTcpSocket* sock, bool closing = false) {
        auto it = conns_.find(sock);
        if (it == conns_.end()) return;
        Conn& c = it->second;
        // After abort the socket is closed and nothing is read; only what is already buffered is
        // searched.
        const QByteArray more = sock->isOpen() ? sock->readAll() : QByteArray();
        if (!more.isEmpty()) {
            c.buf.append(more);
            c.sinceBytes.restart();
        }
        // When closing, the unit counts as quiet for the whole stray wait, so incomplete frames
        // are given up now instead of waited for.
        const qint64 quietMs = closing ? TLanServer::kStrayWaitMs : c.sinceBytes.elapsed();
        const bool scrambled = s_.scramble_;
        const QByteArray password = scrambled ? passwordOf(c) : QByteArray();
        // Used by JudgeFrame. It checks the length byte against the limits and the frame's size,
        // then checks the body's checksum. A scrambled body is unscrambled first with the unit's
        // password.
        const auto sumOf = [&](QByteArrayView f) {
            const int M = static_cast<uint8_t>(f[1]);
            if (M < TLanServer::kMinLength || M > TLanServer::kMaxLength || f.size() != M + 2)
                return TFrameSum::Fails;
            if (!scrambled) return FrameSumOf(f.sliced(2));
            const auto un = UnscrambleLanBody(f.sliced(2), password);
            return un ? FrameSumOf(un->Body) : TFrameSum::Fails;
        };
        qsizetype pos = 0;
        qint64 waitMs = -1;  // how long until the front of the buffer is looked at again
        // Only bytes at or after `delivered` count, so bytes that already went out inside a failed
        // frame are not counted again. Each call that counts anything adds one dropped frame.
        const auto dropNoise = [&](qsizetype from, qsizetype to) {
            from = std::max(from, c.delivered);
            if (to <= from) return;
            c.noise += static_cast<int>(to - from);
            ++s_.framesDropped_;
        };
        while (true) {
            const qsizetype start = c.buf.indexOf(static_cast<char>(kFrameStart), pos);
            if (start < 0) {
                // A read that ended exactly after a frame leaves nothing behind: no drop.
                dropNoise(pos, c.buf.size());
                pos = c.buf.size();
                break;
            }
            dropNoise(pos, start);
            pos = start;
            // A start byte without its length byte stays in the buffer until more bytes arrive; no
            // timer is started for it.
            if (c.buf.size() - pos < 2) break;
            const int M = static_cast<uint8_t>(c.buf[pos + 1]);
            if (M < TLanServer::kMinLength || M > TLanServer::kMaxLength) {
                // Only the start byte is skipped: the impossible length byte may itself be the
                // start of the next frame.
                if (pos >= c.delivered) {
                    ++c.badLength;
                    ++s_.framesDropped_;
                }
                pos += 1;
                continue;
            }
            // An incomplete frame is waited for until the unit has been quiet for kStrayWaitMs.
            // With a stray wait of W and Q ms already quiet, the timer is started for W - Q + 1
            // ms.
            if (c.buf.size() - pos < 2 + M) {
                if (quietMs < TLanServer::kStrayWaitMs) {
                    waitMs = TLanServer::kStrayWaitMs - quietMs;
                    break;
                }
                // The frame never completed: its start byte was stray.
                dropNoise(pos, pos + 1);
                pos += 1;
                continue;
            }
            // `held` is a view into c.buf, so the buffer must not change until the verdict has
            // been acted on; `frame` does not touch it.
            const QByteArrayView held = QByteArrayView(c.buf).sliced(pos);
            const TFrameVerdict verdict =
                JudgeFrame(held, 2 + M, quietMs >= TLanServer::kLineQuietMs, sumOf);
            if (verdict == TFrameVerdict::Wait) {
                waitMs = TLanServer::kLineQuietMs - quietMs;
                break;
            }
            if (verdict == TFrameVerdict::Take) {
                // Only the M bytes after the start and length bytes are handed on.
                frame(c, held.sliced(2, M));
                pos += 2 + M;
            } else if (verdict == TFrameVerdict::Failed) {
                // A frame whose checksum fails may be a stray start byte before good frames:
                // only that byte is spent, and the search goes on in the bytes it had taken.
                frame(c, held.sliced(2, M));
                // Marks the end of the failed frame, so a re-search inside its bytes finds frames
                // without counting the rest as noise.
                c.delivered = std::max(c.delivered, pos + 2 + M);
                pos += 1;
            } else {
                // An unchecked frame that is no frame: its start byte was stray, and its bytes
                // are searched again.
                dropNoise(pos, pos + 1);
                pos += 1;
            }
        }
        // The consumed bytes are removed, and `delivered` is shifted so that it stays relative to
        // the new start of the buffer.
        c.buf.remove(0, pos);
        c.delivered = std::max<qsizetype>(0, c.delivered - pos);
        // The extra millisecond makes the elapsed time exceed the limit when the timer's read
        // runs. With nothing to wait for, or when closing, the timer stops.
        if (waitMs >= 0 && !closing)
            c.wait->start(static_cast<int>(waitMs) + 1);
        else
            c.wait->stop();
        flushDrops(c, false);
    }

    // Hands a frame to the LAN buffer (a failed one too: the parse reports it).
    void frame(Conn& c, QByteArrayView B) {
        // Frames are dropped without a count when the connection has no unit or no LAN unit counts
        // as connected.
        if (!c.unit || s_.LanConnectedCount < 1) return;
        // The ready flag is set before the lock is tried, even for a frame that is then dropped.
        s_.comm_.SetDataReady();
        QMutex& lock = s_.comm_.LanRxBuffer().Lock();
        if (!lock.tryLock(TLanServer::kFrameWaitMs)) {
            ++s_.framesDropped_;
            LogEvent(u' ' + LanText::ReceiveError + QStringLiteral(": ") + c.ip);
            return;
        }
        QByteArray body;
        int n = 0;
        {
            std::unique_lock<QMutex> locker(lock, std::adopt_lock);
            TSimpleClient& unit = *c.unit;
            n = unit.Index;
            // The unscrambled counter becomes the unit's RollCounter, so SendLanFrame's next send
            // uses that counter plus one.
            if (s_.scramble_) {
                const auto un = UnscrambleLanBody(B, LanPasswordBytes(unit.Password));
                // Only a body under 3 bytes fails here; the locker releases the lock and the frame
                // is neither stored nor counted.
                if (!un) return;
                unit.RollCounter = un->Counter;
                unit.RxFlag = 0;
                body = un->Body;
            } else {
                body = B.toByteArray();
            }
        }
        // The source id is the radio base plus the unit index, or the unit base plus the index
        // when the body starts with kFrameTypeUnit. Unit 3 gives kTargetLanRadio + 3 or
        // kTargetLanUnit + 3.
        int sourceId = kTargetLanRadio + n;
        if (!body.isEmpty() && static_cast<uint8_t>(body[0]) == kFrameTypeUnit)
            sourceId = kTargetLanUnit + n;
        // A frame the buffer refuses counts as dropped. A stored one wakes the GUI thread through
        // NotifyLanData.
        if (s_.comm_.LanRxBuffer().AppendFrame(sourceId, body)) {
            ++s_.framesTaken_;
            s_.comm_.NotifyLanData();
        } else {
            ++s_.framesDropped_;
        }
    }

    TLanServer& s_;
    QTcpServer* server_ = nullptr;
    std::map<QTcpSocket*, Conn> conns_;
};

// The GUI side ----------------------------------------------------------------------------------

TLanServer::TLanServer(TCommConF& comm, QObject* parent)
    : QObject(parent), comm_(comm), thread_(std::make_unique<QThread>()) {
    setObjectName(QStringLiteral("LanServer"));
    // bounded(1, 254) excludes 254, so the random scramble byte is always between 1 and 253.
    RandomByte = [] { return static_cast<uint8_t>(QRandomGenerator::global()->bounded(1, 254)); };
    thread_->setObjectName(QStringLiteral("LanServerThread"));
    // The worker has no parent so that it can move to the thread; it moves before the thread
    // starts, and the destructor deletes it.
    worker_ = new TLanServerWorker(*this);
    worker_->moveToThread(thread_.get());
    thread_->start();
    ResetClientMap();
    comm_.LanRxBuffer().Clear();
    comm_.SetLanLink(this);
    if (!LanServer) LanServer = this;
}

TLanServer::~TLanServer() {
    // Set first so that acceptUnit refuses new units and StopLanServer skips its pause.
    closing_ = true;
    if (active_) StopLanServer();
    // The sockets are freed on the worker's thread and waited for, then the thread is stopped
    // before the worker is deleted.
    QMetaObject::invokeMethod(
        worker_, [w = worker_] { w->Free(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete worker_;
    comm_.SetLanLink(nullptr);
    if (LanServer == this) LanServer = nullptr;
}

bool TLanServer::StartLanServer() {
    ESInfo.InterfaceFound = true;
    // The scramble setting, the unit list and the address are read from the settings at each
    // start. An empty address listens on every IPv4 interface.
    scramble_ = EinstData.CODELAN;
    UnitsFromWLIFList();
    QString error;
    const QString ip = EinstData.WLHOSTIP.trimmed();
    QHostAddress address(QHostAddress::AnyIPv4);
    const int port = EinstData.WLHOSTPT;
    if (!ip.isEmpty() && !address.setAddress(ip))
        error = QStringLiteral("Ungültige IP-Adresse ") + ip;
    else if (address.protocol() != QAbstractSocket::IPv4Protocol)
        error = QStringLiteral("Nur IPv4-Adressen möglich: ") + ip;
    else if (port < 1 || port > 65535)
        error = QStringLiteral("Ungültiger Port ") + QString::number(port);
    else if (!active_) {
        uint16_t bound = 0;
        bool ok = false;
        // Listening happens on the worker's thread, and this thread waits for the result. While
        // already active, no second listen is made and the call returns true.
        QMetaObject::invokeMethod(
            worker_,
            [&] { ok = worker_->Listen(address, static_cast<uint16_t>(port), error, bound); },
            Qt::BlockingQueuedConnection);
        active_ = ok;
        port_ = ok ? bound : 0;
    }
    if (active_) {
        LogEvent(LanText::Started);
        return true;
    }
    LogEvent(LanText::NotStarted + u'/' + error);
    return false;
}

bool TLanServer::StopLanServer() {
    // Read before the connections close, because closing them lowers the count.
    const bool anyConnected = LanConnectedCount > 0;
    QMetaObject::invokeMethod(
        worker_, [w = worker_] { w->CloseAll(); }, Qt::BlockingQueuedConnection);
    if (anyConnected && !closing_) LinkSleep(kStopPauseMs);
    active_ = false;
    port_ = 0;
    ResetClientMap();
    // active_ was just cleared, so this is always true.
    return !active_;
}

void TLanServer::ResetClientMap() {
    // Slots are read by the worker's thread under the same lock.
    QMutexLocker lock(&comm_.LanRxBuffer().Lock());
    LanClientIndex.fill(nullptr);
    lanUnit1Connected_ = false;
}

void TLanServer::SetUnits(const std::vector<std::shared_ptr<TSimpleClient>>& units) {
    QMutexLocker lock(&comm_.LanRxBuffer().Lock());
    // acceptUnit and dropUnit walk units_ on the worker's thread under this lock.
    units_ = units;
}

void TLanServer::UnitsFromWLIFList() {
    std::vector<std::shared_ptr<TSimpleClient>> units;
    // Empty list entries are skipped.
    for (int i = 0; i < WLIFList.Count(); ++i)
        if (WLIFList.Objects(i)) units.push_back(WLIFList.Objects(i));
    SetUnits(units);
}

void TLanServer::RemoveUnit(const std::shared_ptr<TSimpleClient>& unit) {
    if (!unit) return;
    // The connection is closed first, and the call waits for it. When that connection's end is
    // handled later, dropUnit no longer finds the unit in units_.
    QMetaObject::invokeMethod(
        worker_, [w = worker_, unit] { w->Close(unit); }, Qt::BlockingQueuedConnection);
    QMutexLocker lock(&comm_.LanRxBuffer().Lock());
    for (auto& slot : LanClientIndex)
        if (slot == unit) slot = nullptr;
    std::erase(units_, unit);
    recount();
}

void TLanServer::AssignSlot(int n, const std::shared_ptr<TSimpleClient>& unit) {
    // Slots are numbered from 1 to kLanUnits, and any other n is ignored.
    if (n < 1 || n > kLanUnits) return;
    QMutexLocker lock(&comm_.LanRxBuffer().Lock());
    LanClientIndex[static_cast<size_t>(n - 1)] = unit;
}

std::shared_ptr<TSimpleClient> TLanServer::SlotUnit(int n) {
    if (n < 1 || n > kLanUnits) return nullptr;
    QMutexLocker lock(&comm_.LanRxBuffer().Lock());
    return LanClientIndex[static_cast<size_t>(n - 1)];
}

// Runs on the worker's thread. The first listed unit whose trimmed IP matches and whose index is
// in range wins.
std::shared_ptr<TSimpleClient> TLanServer::acceptUnit(const QString& ip, QObject* connection,
                                                      bool& ok) {
    ok = true;
    if (closing_) return nullptr;
    QMutex& lock = comm_.LanRxBuffer().Lock();
    if (!lock.tryLock(kConnectWaitMs)) {
        ok = false;
        return nullptr;
    }
    std::unique_lock<QMutex> locker(lock, std::adopt_lock);
    std::shared_ptr<TSimpleClient> unit;
    for (const auto& u : units_)
        if (u && u->IPAddress.trimmed() == ip && u->Index >= 1 && u->Index <= kLanUnits) {
            unit = u;
            break;
        }
    if (!unit) return nullptr;
    // A unit that connects again: its old connection goes, and its end no longer counts.
    if (unit->Connection && unit->Connection != connection) {
        QTcpSocket* old = unit->Connection;
        unit->Connection = nullptr;
        unit->Connected = false;
        QMetaObject::invokeMethod(
            old, [old] { old->abort(); }, Qt::QueuedConnection);
    }
    const int n = unit->Index;
    // True only when unit 1 takes an empty slot 1, not when it replaces its own connection.
    const bool unit1First = n == 1 && !LanClientIndex[0];
    if (unit1First) lanUnit1Connected_ = true;
    LanClientIndex[static_cast<size_t>(n - 1)] = unit;
    unit->Connected = true;
    // A fresh connection restarts the counter, so the first scrambled send carries 1.
    unit->RollCounter = 0;
    unit->RxFlag = 0;
    unit->Connection = qobject_cast<QTcpSocket*>(connection);
    recount();
    QMetaObject::invokeMethod(
        this, [this, n, unit1First] { onUnitAccepted(n, unit1First); }, Qt::QueuedConnection);
    return unit;
}

bool TLanServer::dropUnit(QObject* connection, QString& ip) {
    QMutexLocker lock(&comm_.LanRxBuffer().Lock());
    for (const auto& u : units_) {
        if (!u || u->Connection != connection) continue;
        u->Connection = nullptr;
        // exchange lets only one caller see the unit as connected, so the notification goes out
        // once.
        const bool was = u->Connected.exchange(false);
        recount();
        if (was)
            QMetaObject::invokeMethod(
                this, [this] { onUnitsDisconnected(); }, Qt::QueuedConnection);
        return was;
    }
    return false;
}

// Every caller holds the LAN buffer lock.
void TLanServer::recount() {
    int count = 0;
    for (const auto& u : units_)
        if (u && u->Connected) ++count;
    LanConnectedCount = count;
}

void TLanServer::onUnitAccepted(int n, bool unit1First) {
    // Unit 1 becomes the main interface only on its first connection, and only while neither USB
    // nor serial is active.
    if (unit1First && !UsbActive && !ComActive) EinstData.MAIN = 1;
    ESInfo.PortOpen = true;
    // A unit that connects while a run executes receives the start command.
    if (ExecRunning) comm_.SendCommand(kTargetLanRadio + n, kCmdStart);
    Q_EMIT UnitsChanged();
}

void TLanServer::onUnitsDisconnected() {
    // The port counts as open while USB, serial or any LAN unit remains.
    if (!UsbActive && !ComActive && LanConnectedCount == 0) ESInfo.PortOpen = false;
    Q_EMIT UnitsChanged();
}

// Sending ---------------------------------------------------------------------------------------

int TLanServer::SendLanFrame(int target, QByteArrayView frame) {
    // A target above the unit base is a unit target, otherwise a radio target. kTargetLanUnit + 2
    // and kTargetLanRadio + 2 both give unit 2.
    const int u = target > kTargetLanUnit ? target - kTargetLanUnit : target - kTargetLanRadio;
    // On success the result is the unscrambled frame's size, even though a scrambled frame is two
    // bytes longer.
    int result = static_cast<int>(frame.size());
    std::shared_ptr<TSimpleClient> unit;
    QByteArray bytes;
    {
        QMutexLocker lock(&comm_.LanRxBuffer().Lock());
        unit = u >= 1 && u <= kLanUnits ? LanClientIndex[static_cast<size_t>(u - 1)] : nullptr;
        if (!unit)
            result = -6;
        else if (!unit->Connected)
            result = -5;
        else if (scramble_) {
            // The counter advances before every scrambled send and skips 255, as NextLanCounter
            // does.
            unit->RollCounter = NextLanCounter(unit->RollCounter);
            bytes = ScrambleLanFrame(frame, unit->RollCounter, RandomByte(),
                                     LanPasswordBytes(unit->Password));
        } else {
            bytes = frame.toByteArray();
        }
    }
    if (result < 0) {
        // The message names the unit number derived above, which may lie outside 1 to kLanUnits
        // for a target no slot can serve.
        const QString text = LinkText::ClientNotReady.arg(u);
        LogEvent(u' ' + text);
        ShowTimedMessage(text, kLanClientNotReadyTicks);
        return result;
    }
    // Only queued; the call returns before the worker writes, so its result is not a count of
    // bytes written.
    QMetaObject::invokeMethod(
        worker_, [w = worker_, unit, bytes] { w->Write(unit, bytes); }, Qt::QueuedConnection);
    return result;
}

bool TLanServer::UnitReady(int n) {
    // SlotUnit takes and releases the lock, and Connected is then read outside it.
    const auto unit = SlotUnit(n);
    return unit && unit->Connected;
}

int TLanServer::ConnectedCount() {
    return LanConnectedCount;
}

int TLanServer::UnitFirmware(int n) {
    const auto unit = SlotUnit(n);
    QMutexLocker lock(&comm_.LanRxBuffer().Lock());
    // A slot without a unit gives 0.
    return unit ? unit->FirmwareVersion : 0;
}

void TLanServer::SetUnitFirmware(int n, int version) {
    const auto unit = SlotUnit(n);
    QMutexLocker lock(&comm_.LanRxBuffer().Lock());
    // The version is stored as int16_t.
    if (unit) unit->FirmwareVersion = static_cast<int16_t>(version);
}

int TLanServer::RollCounter(int n) {
    const auto unit = SlotUnit(n);
    QMutexLocker lock(&comm_.LanRxBuffer().Lock());
    // A slot without a unit gives -1.
    return unit ? unit->RollCounter : -1;
}
