// The thin layer over the USB chip: one device for the whole program, its line parameters, the
// calls with their error reports, and the reader thread that fills the receive queue.
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "link/FtdiPort.h"
#include "link/LinkGlobals.h"

// Line parameters: start-up sets them before the first open; Xon and Xoff are fixed.
struct TFtdiLine {
    int BaudRate = 9600;
    int WordLength = 8;
    int StopBits = 0;  // code 0: one stop bit
    int Parity = 0;    // code 0: none
    int FlowControl = 0;
    uint8_t Xon = 0x11;
    uint8_t Xoff = 0x13;
};

// The port the calls go to. Until one is installed the libftdi port is made on first use; tests
// install a fake.
void SetFtdiPort(std::unique_ptr<TFtdiPort> port);
TFtdiPort& FtdiPort();

// The description of the device to open, at most 49 characters.
void FtdiSetDescription(const QString& description);

int FtdiDeviceCount();                                              // -1 on error
QString FtdiDeviceDescription(int index);                           // empty on error
int FtdiOpen(const QString& description, int preferredIndex = -1);  // the status
int FtdiClose();
int FtdiReset();
int FtdiPurgeTx();
int FtdiPurgeRx();  // the chip's queue and the receive queue below
int FtdiSetBaudRate();
int FtdiSetDataCharacteristics();
int FtdiSetFlowControl();
int FtdiGetModemStatus();                        // into FtdiModemStatus
int FtdiWrite(const uint8_t* bytes, int count);  // bytes written
// The receive queue that the reader thread fills stands for the driver's queue.
int FtdiQueueLength();
int FtdiRead(uint8_t* bytes, int count);  // bytes taken from the queue

// The error box of a failed call: the call name and " - 100" ... " - 105" for the statuses 1 to
// 6 (4 reads " not connected - 103"); the name alone above that.
QString FtdiErrorText(const QString& callName, int status);
// Reports a status: the box at most once per call name until a call of that name succeeds
// again; every failure is logged. An unplugged unit fails the calls of its use (write, read,
// modem status) with the I/O error: those are kept for the transport instead, which closes the
// unit once (`FtdiTakeUnitGone`).
void ReportFtdiStatus(const QString& callName, int status);
// The error text of the first call that found the unit gone since the last take, or empty.
QString FtdiTakeUnitGone();

// The receive queue: bytes from the reader thread, taken on the GUI thread.
class TFtdiRxQueue {
public:
    static constexpr int kCapacity = 32768;
    // Appends what fits; the bytes taken.
    int Push(const uint8_t* bytes, int count);
    int Take(uint8_t* bytes, int count);
    int Count() const;
    void Clear();
    // Real milliseconds since bytes last came from the chip: how long the line has been silent,
    // whenever the GUI thread gets to look (its polls may be a second apart).
    int64_t MsSinceLastPush() const;

private:
    mutable std::mutex lock_;
    std::chrono::steady_clock::time_point lastPush_{};
    std::vector<uint8_t> ring_ = std::vector<uint8_t>(kCapacity);
    int head_ = 0;
    int count_ = 0;
};
TFtdiRxQueue& FtdiRxQueue();

// The receive thread: reads the chip with a short time-out into the receive queue and calls
// `notify` (from the thread) whenever bytes arrived. Stopped by a flag and joined.
class TFTDIThread {
public:
    explicit TFTDIThread(std::function<void()> notify);
    ~TFTDIThread();
    void Resume();   // starts reading
    void Suspend();  // stops reading and waits for the thread to end
    bool Running() const { return thread_.joinable(); }
    // The status of the last failed read, taken once (0 when none).
    int TakeReadError() { return readError_.exchange(0); }

private:
    void run();
    std::function<void()> notify_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> readError_{0};
};

// Back to the start state: closes the device, forgets the reported call names and the queue.
void ResetFtdiInterf();
