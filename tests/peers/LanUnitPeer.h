// A simulated LAN central unit: a TCP client on its own loopback address (127.0.0.2 ...) that
// scrambles its frames with a known password the way a unit does, and takes back what the
// program sends it. Its scrambling is written out on its own, so that a fault in the program's
// scrambler cannot hide behind the same fault here.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <cstdint>
#include <vector>

class TLanUnitPeer {
public:
    TLanUnitPeer(const QString& ownAddress, QByteArray password)
        : own_(ownAddress), password_(std::move(password)) {}

    // Connects from the peer's own address; true once connected.
    bool Connect(quint16 port, int ms = 3000) {
        sock_.abort();
        rx_.clear();
        if (!sock_.bind(QHostAddress(own_), 0)) return false;
        sock_.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), port);
        return sock_.waitForConnected(ms);
    }
    void Disconnect() {
        sock_.disconnectFromHost();
        if (sock_.state() != QAbstractSocket::UnconnectedState) sock_.waitForDisconnected(1000);
    }
    // The server closed the connection (waits up to `ms`, processing the test's events).
    bool ClosedByServer(int ms = 3000) {
        QElapsedTimer t;
        t.start();
        while (sock_.state() == QAbstractSocket::ConnectedState && t.elapsed() < ms) {
            sock_.waitForDisconnected(20);
            QCoreApplication::processEvents();
        }
        return sock_.state() != QAbstractSocket::ConnectedState;
    }
    bool Connected() const { return sock_.state() == QAbstractSocket::ConnectedState; }

    // The scrambled form of a plain frame (81 L type sum payload) with this counter and R.
    QByteArray Scramble(const QByteArray& f, uint8_t counter, uint8_t r) const {
        QByteArray out;
        out += char(0x81);
        out += char(f.size());  // L + 2
        out += char(r);
        int k = password_.isEmpty() ? 0 : 1;
        out += char(counter ^ r ^ (k ? uint8_t(password_[0]) : 0));
        for (int i = 2; i < f.size(); ++i) {
            uint8_t b = uint8_t(f[i]) ^ r;
            if (k > 0) {
                k = k == password_.size() ? 1 : k + 1;
                b ^= uint8_t(password_[k - 1]);
            }
            out += char(b);
        }
        return out;
    }
    // Sends a plain frame scrambled (or as it is when `scramble` is off).
    void SendFrame(const QByteArray& plain, uint8_t counter, uint8_t r, bool scramble = true) {
        SendRaw(scramble ? Scramble(plain, counter, r) : plain);
    }
    void SendRaw(const QByteArray& bytes) {
        sock_.write(bytes);
        sock_.flush();
        sock_.waitForBytesWritten(1000);
    }

    // One frame the program sent, taken back: its counter and the plain frame.
    struct Received {
        uint8_t counter = 0;
        QByteArray plain;
        QByteArray raw;
    };
    // Waits until `count` frames arrived (or `ms` passed); the frames in their order.
    std::vector<Received> Take(int count, bool scrambled = true, int ms = 3000) {
        QElapsedTimer t;
        t.start();
        std::vector<Received> out;
        while (true) {
            rx_ += sock_.readAll();
            while (rx_.size() >= 2 && int(rx_.size()) >= uint8_t(rx_[1]) + 2) {
                const int n = uint8_t(rx_[1]) + 2;
                out.push_back(scrambled ? unscramble(rx_.left(n))
                                        : Received{0, rx_.left(n), rx_.left(n)});
                rx_.remove(0, n);
            }
            if (int(out.size()) >= count || t.elapsed() > ms) return out;
            QCoreApplication::processEvents();
            sock_.waitForReadyRead(20);
        }
    }

private:
    Received unscramble(const QByteArray& s) const {
        Received r;
        r.raw = s;
        const uint8_t R = uint8_t(s[2]);
        int k = password_.isEmpty() ? 0 : 1;
        r.counter = uint8_t(s[3]) ^ R ^ (k ? uint8_t(password_[0]) : 0);
        r.plain += char(0x81);
        r.plain += char(s.size() - 4);  // L
        for (int i = 4; i < s.size(); ++i) {
            uint8_t b = uint8_t(s[i]) ^ R;
            if (k > 0) {
                k = k == password_.size() ? 1 : k + 1;
                b ^= uint8_t(password_[k - 1]);
            }
            r.plain += char(b);
        }
        return r;
    }

    QString own_;
    QByteArray password_;
    QTcpSocket sock_;
    QByteArray rx_;
};
