// The converter's serial port on QSerialPort: fixed line settings, DTR by hand, writes that go
// on after partial writes and reads bounded by their time-outs.
#include "link/comm32ps.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <algorithm>
#include <memory>

#include "link/LinkClock.h"
#include "link/LinkTexts.h"

namespace {
// The one open port, null while closed. ComOpen replaces it, ComClose resets it, and every
// function returns early without it.
std::unique_ptr<QSerialPort> port;
// Set at open by whether the modem bits can be read. ComModemStatus and ComEscape do nothing while
// it is false.
bool hasModemLines = false;
// The reason for the last failed ComOpen. It is cleared at each open and read through
// ComOpenError.
QString openError;
constexpr double kComStallDays = 5e-5;  // 4.32 s without progress ends a read or write
// Waits are cut into slices of this many milliseconds, so the stall deadline and port errors are
// checked between them.
constexpr int kWaitSliceMs = 20;

// False when stat fails, so a missing path is not a character device.
bool isCharDevice(const QString& path) {
    struct stat st {};
    return ::stat(path.toLocal8Bit().constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

// Three Qt errors get the transport's own texts, and any other keeps Qt's error string.
QString openFailure(QSerialPort::SerialPortError e, const QString& detail) {
    switch (e) {
        case QSerialPort::DeviceNotFoundError:
            return LinkText::NoSuchDevice;
        case QSerialPort::PermissionError:
            return LinkText::PortBusy;
        case QSerialPort::OpenError:
            return LinkText::PortAlreadyOpen;
        default:
            return detail;
    }
}

// Only the success of the ioctl matters here. The bits it reads are thrown away.
bool probeModemLines(QSerialPort& p) {
    int bits = 0;
    return ::ioctl(static_cast<int>(p.handle()), TIOCMGET, &bits) == 0;
}
}  // namespace

// COMn maps to /dev/ttyS(n-1): "com12" gives /dev/ttyS11. The pattern takes 1 to 999 with no
// leading zero, after trimming. /dev/tty and /dev/pts/ paths pass through, and anything else is
// nullopt.
std::optional<QString> ComDevicePath(const QString& portName) {
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QString name = portName.trimmed();
    const auto m = com.match(name);
    if (m.hasMatch()) return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    if (name.startsWith(QLatin1String("/dev/tty")) || name.startsWith(QLatin1String("/dev/pts/")))
        return name;
    return std::nullopt;
}

int ComOpen(const QString& portName, int inQueue, int outQueue) {
    // Any port still open is closed first, so after a failed open no port is open.
    ComClose();
    openError.clear();
    const auto path = ComDevicePath(portName);
    if (!path) {
        openError = LinkText::NotAPortName;
        return -1;
    }
    if (!QFileInfo::exists(*path)) {
        openError = LinkText::NoSuchDevice;
        return -1;
    }
    if (!isCharDevice(*path)) {
        openError = LinkText::NotASerialDevice;
        return -1;
    }
    auto p = std::make_unique<QSerialPort>();
    p->setPortName(*path);
    if (!p->open(QIODevice::ReadWrite)) {
        openError = openFailure(p->error(), p->errorString());
        return -1;
    }
    // The port must be stored before ComSetState, which works on the stored port.
    port = std::move(p);
    ComSetState();
    port->setReadBufferSize(inQueue);
    Q_UNUSED(outQueue);  // writes go straight to the device; nothing queues beyond it
    hasModemLines = probeModemLines(*port);
    // Clears errors left by the setup calls, so that ComWrite and ComLineGone start from a clean
    // error state.
    port->clearError();
    ComPurge(kComPurgeBoth);
    return 1;
}

QString ComOpenError() {
    return openError;
}

QStringList ComPortNames() {
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.systemLocation();
    names.sort();
    return names;
}

void ComClose() {
    if (!port) return;
    port->close();
    port.reset();
    hasModemLines = false;
}

bool ComIsOpen() {
    return port != nullptr;
}

void ComPurge(int direction) {
    if (!port) return;
    switch (direction) {
        case kComPurgeOutput:
            port->clear(QSerialPort::Output);
            break;
        case kComPurgeInput:
            port->clear(QSerialPort::Input);
            break;
        case kComPurgeBoth:
            port->clear(QSerialPort::AllDirections);
            break;
        default:
            break;
    }
}

bool ComHasModemLines() {
    return port && hasModemLines;
}

int ComModemStatus() {
    if (!port || !hasModemLines) return 0;
    int bits = 0;
    if (::ioctl(static_cast<int>(port->handle()), TIOCMGET, &bits) != 0) return 0;
    int s = 0;
    if (bits & TIOCM_CTS) s |= kComCts;
    if (bits & TIOCM_DSR) s |= kComDsr;
    if (bits & TIOCM_RI) s |= kComRing;
    if (bits & TIOCM_CD) s |= kComCarrier;
    return s;
}

void ComClearMask() {
    // Linux has no event mask on a serial port; the modem lines are read directly.
}

bool ComSetState() {
    if (!port) return false;
    bool ok = port->setBaudRate(QSerialPort::Baud9600);
    // Each setter runs before `&& ok`, so a failed setting does not skip the ones after it.
    ok = port->setDataBits(QSerialPort::Data8) && ok;
    ok = port->setParity(QSerialPort::NoParity) && ok;
    ok = port->setStopBits(QSerialPort::OneStop) && ok;
    ok = port->setFlowControl(QSerialPort::NoFlowControl) && ok;
    return ok;
}

bool ComEscape(int function) {
    if (!port || !hasModemLines) return false;
    // Only DTR set and clear are handled, and any other function code answers false.
    if (function == kComSetDtr) return port->setDataTerminalReady(true);
    if (function == kComClrDtr) return port->setDataTerminalReady(false);
    return false;
}

int ComWrite(const uint8_t* bytes, int count, int timeoutMs) {
    // The timeout is ignored, and only the stall deadline ends a write.
    Q_UNUSED(timeoutMs);  // callers pass 900; only the stall limit ends a write
    if (!port || count <= 0 || ComLineGone()) return 0;
    port->clearError();
    TLinkDeadline stall(kComStallDays);
    int done = 0;
    auto failed = [] { return port->error() != QSerialPort::NoError; };
    while (done < count) {
        const qint64 w = port->write(reinterpret_cast<const char*>(bytes + done), count - done);
        if (w > 0) done += static_cast<int>(w);
        while (port->bytesToWrite() > 0 && !stall.Passed() && !failed())
            port->waitForBytesWritten(kWaitSliceMs);
        if (failed()) break;
        // Progress keeps the loop going. A write of 0 bytes is retried until the stall deadline
        // passes.
        if (w > 0) continue;
        if (w < 0 || stall.Passed()) break;
    }
    const int unsent = static_cast<int>(port->bytesToWrite());
    // What a failed port still holds would go out with the next frame, if it ever came back.
    if (failed()) port->clear(QSerialPort::Output);
    // Counts only bytes that left Qt's queue: 10 accepted with 3 still queued gives 7.
    return std::max(0, done - unsent);
}

bool ComLineGone() {
    if (!port) return false;
    if (port->error() == QSerialPort::ResourceError) return true;
    // A zero timeout makes poll a non-blocking check for hang-up or error on the handle.
    pollfd p{static_cast<int>(port->handle()), POLLOUT, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool ComWaitForBytes(int ms) {
    if (!port) return false;
    return port->waitForReadyRead(ms);
}

int ComInQueue() {
    if (!port) return 0;
    // Pull what the device holds into the port's queue without blocking.
    if (port->bytesAvailable() == 0) port->waitForReadyRead(0);
    return static_cast<int>(port->bytesAvailable());
}

// `timeoutMs` counts from the last byte received, so bytes arriving every 50 ms keep a 100 ms read
// going. The stall deadline is never restarted and bounds the whole read.
int ComRead(uint8_t* bytes, int count, int timeoutMs) {
    if (!port || count <= 0) return 0;
    TLinkDeadline stall(kComStallDays);
    QElapsedTimer sinceRead;
    sinceRead.start();
    int done = 0;
    while (done < count) {
        if (ComInQueue() > 0) {
            const qint64 r = port->read(reinterpret_cast<char*>(bytes + done), count - done);
            if (r > 0) {
                done += static_cast<int>(r);
                sinceRead.restart();
                continue;
            }
            // A read that got nothing although bytes were queued ends the read only once the stall
            // deadline has passed.
            if (stall.Passed()) break;
        }
        const qint64 left = timeoutMs - sinceRead.elapsed();
        if (left <= 0 || stall.Passed()) break;
        // Waits for the time left, but never longer than one slice.
        port->waitForReadyRead(static_cast<int>(std::min<qint64>(left, kWaitSliceMs)));
    }
    return done;
}
