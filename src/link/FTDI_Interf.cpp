// The USB chip's calls with their error reports, the receive queue and the reader thread that
// stands in for the driver's receive event.
#include "link/FTDI_Interf.h"

#include <QSet>
#include <QThread>
#include <algorithm>
#include <utility>

#include "model/MsgLog.h"
#include "model/UserPort.h"

// Holds the program's one USB device: its line parameters, last modem status and device count as
// globals, and the port, made on first use unless one was installed. Each wrapper passes its
// status through report, which re-arms or suppresses the error box per call name; I/O errors of
// write, read and modem status are held once in unitGone until the transport takes them. A reader
// thread polls the port with a 50 ms wait, pushes bytes into a locked ring queue and notifies, and
// the GUI thread takes them with FtdiRead. ResetFtdiInterf clears this state but leaves the port
// and thread alone.
TFtdiLine FtdiLine;
uint32_t FtdiModemStatus = 0;
int FtdiLastDeviceCount = 0;

namespace {
std::unique_ptr<TFtdiPort>& portCell() {
    static std::unique_ptr<TFtdiPort> p;
    return p;
}
QString description;
QSet<QString> reportedCalls;
QString unitGone;
constexpr int kMaxDescription = 49;
constexpr int kReadChunk = 512;
constexpr int kReadWaitMs = 50;
constexpr int kErrorBackoffMs = 100;

int report(const char* call, int status) {
    ReportFtdiStatus(QString::fromLatin1(call), status);
    return status;
}
}  // namespace

void SetFtdiPort(std::unique_ptr<TFtdiPort> port) {
    portCell() = std::move(port);
}

TFtdiPort& FtdiPort() {
    // An installed port wins; otherwise the libftdi port is made once here and kept until
    // SetFtdiPort replaces it.
    if (!portCell()) portCell() = CreateLibFtdiPort();
    return *portCell();
}

void FtdiSetDescription(const QString& d) {
    description = d.left(kMaxDescription);
}

int FtdiDeviceCount() {
    int n = 0;
    // On failure FtdiLastDeviceCount keeps the previous count.
    if (FtdiPort().DeviceCount(n) != kFtOk) return -1;
    FtdiLastDeviceCount = n;
    return n;
}

QString FtdiDeviceDescription(int index) {
    QString d;
    if (FtdiPort().DeviceDescription(index, d) != kFtOk) return {};
    return d;
}

int FtdiOpen(const QString& d, int preferredIndex) {
    FtdiSetDescription(d);
    // Opens by the stored, cut description, so a 60-character name opens by its first 49; the
    // status is not reported.
    return FtdiPort().Open(description, preferredIndex);
}

int FtdiClose() {
    return report("FT_Close", FtdiPort().Close());
}
int FtdiReset() {
    return report("FT_ResetDevice", FtdiPort().Reset());
}
int FtdiPurgeTx() {
    return report("FT_Purge TX", FtdiPort().PurgeTx());
}

int FtdiPurgeRx() {
    // The local ring is emptied before the chip's queue is purged.
    FtdiRxQueue().Clear();
    return report("FT_Purge RX", FtdiPort().PurgeRx());
}

int FtdiSetBaudRate() {
    return report("FT_SetBaudRate", FtdiPort().SetBaudRate(FtdiLine.BaudRate));
}

int FtdiSetDataCharacteristics() {
    return report(
        "FT_SetDataCharacteristics",
        FtdiPort().SetDataCharacteristics(FtdiLine.WordLength, FtdiLine.StopBits, FtdiLine.Parity));
}

int FtdiSetFlowControl() {
    return report("FT_SetFlowControl",
                  FtdiPort().SetFlowControl(FtdiLine.FlowControl, FtdiLine.Xon, FtdiLine.Xoff));
}

int FtdiGetModemStatus() {
    uint32_t s = 0;
    const int st = report("FT_GetModemStatus", FtdiPort().GetModemStatus(s));
    // FtdiModemStatus keeps the last good value when the call fails.
    if (st == kFtOk) FtdiModemStatus = s;
    return st;
}

int FtdiWrite(const uint8_t* bytes, int count) {
    int written = 0;
    // The status goes only to the report; callers see just the byte count.
    report("FT_Write", FtdiPort().Write(bytes, count, written));
    return written;
}

int FtdiQueueLength() {
    return FtdiRxQueue().Count();
}

int FtdiRead(uint8_t* bytes, int count) {
    return FtdiRxQueue().Take(bytes, count);
}

QString FtdiErrorText(const QString& callName, int status) {
    static const char* const kSuffix[] = {" - 100", " - 101", " - 102", " not connected - 103",
                                          " - 104", " - 105"};
    // Status 4 gives suffix index 3, e.g. "FT_Open not connected - 103"; 0, 7 and above give the
    // name alone.
    if (status >= 1 && status <= 6) return callName + QLatin1String(kSuffix[status - 1]);
    return callName;
}

void ReportFtdiStatus(const QString& callName, int status) {
    if (status == kFtOk) {
        // A success lets the next failure of this call show a box again.
        reportedCalls.remove(callName);
        return;
    }
    const QString text = FtdiErrorText(callName, status);
    static const QSet<QString> kCallsOfUse{QStringLiteral("FT_Write"), QStringLiteral("FT_Read"),
                                           QStringLiteral("FT_GetModemStatus")};
    // Only the first such text is kept until FtdiTakeUnitGone; it is neither logged nor boxed.
    if (status == kFtIoError && kCallsOfUse.contains(callName)) {
        if (unitGone.isEmpty()) unitGone = text;
        return;
    }
    LogEvent(text);
    // An unplugged unit fails every call of every tick: one box per call name is enough.
    if (reportedCalls.contains(callName)) return;
    reportedCalls.insert(callName);
    ShowErrorBox(text);
}

QString FtdiTakeUnitGone() {
    return std::exchange(unitGone, QString());
}

int TFtdiRxQueue::Push(const uint8_t* bytes, int count) {
    std::lock_guard lock(lock_);
    // Writes at the tail, wrapping; overflow is dropped: with 32760 held, a push of 20 stores 8.
    const int n = std::min(count, kCapacity - count_);
    for (int i = 0; i < n; ++i) ring_[(head_ + count_ + i) % kCapacity] = bytes[i];
    count_ += n;
    // Until the first push, lastPush_ is the clock's epoch, so the silence reads very long.
    if (n > 0) lastPush_ = std::chrono::steady_clock::now();
    return n;
}

int64_t TFtdiRxQueue::MsSinceLastPush() const {
    std::lock_guard lock(lock_);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 lastPush_)
        .count();
}

int TFtdiRxQueue::Take(uint8_t* bytes, int count) {
    std::lock_guard lock(lock_);
    const int n = std::min(count, count_);
    for (int i = 0; i < n; ++i) bytes[i] = ring_[(head_ + i) % kCapacity];
    // Head wraps: at 32760, taking 10 leaves it at 2.
    head_ = (head_ + n) % kCapacity;
    count_ -= n;
    return n;
}

int TFtdiRxQueue::Count() const {
    std::lock_guard lock(lock_);
    return count_;
}

void TFtdiRxQueue::Clear() {
    std::lock_guard lock(lock_);
    // lastPush_ is left as it was.
    head_ = 0;
    count_ = 0;
}

TFtdiRxQueue& FtdiRxQueue() {
    static TFtdiRxQueue q;
    return q;
}

TFTDIThread::TFTDIThread(std::function<void()> notify) : notify_(std::move(notify)) {}

TFTDIThread::~TFTDIThread() {
    Suspend();
}

void TFTDIThread::Resume() {
    // A second Resume while reading does nothing; after Suspend it starts a new thread.
    if (thread_.joinable()) return;
    stop_ = false;
    thread_ = std::thread([this] { run(); });
}

void TFTDIThread::Suspend() {
    if (!thread_.joinable()) return;
    // The flag is seen between reads, so the join waits out the current read or back-off; the
    // destructor relies on this.
    stop_ = true;
    thread_.join();
}

void TFTDIThread::run() {
    uint8_t chunk[kReadChunk];
    while (!stop_) {
        int got = 0;
        const int st = FtdiPort().Read(chunk, kReadChunk, kReadWaitMs, got);
        if (st != kFtOk) {
            // The GUI thread reports it; this thread only waits before it tries again.
            readError_ = st;
            if (notify_) notify_();
            QThread::msleep(kErrorBackoffMs);
            continue;
        }
        // A read that timed out empty loops again without notifying.
        if (got <= 0) continue;
        // Bytes that do not fit in the queue are lost here.
        FtdiRxQueue().Push(chunk, got);
        if (notify_) notify_();
    }
}

void ResetFtdiInterf() {
    reportedCalls.clear();
    unitGone.clear();
    FtdiRxQueue().Clear();
    FtdiLine = TFtdiLine{};
    FtdiModemStatus = 0;
    FtdiLastDeviceCount = 0;
    description.clear();
}
