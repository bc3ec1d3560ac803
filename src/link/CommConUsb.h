// TUsbUnit: the transport's USB central unit. It finds the unit among the FTDI devices by its
// description, opens it with the line set-up and its receive thread, and writes and reads frames.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "link/LinkClock.h"
#include "link/RxBuffers.h"
#include "model/DateTime.h"

class TCommConF;
class TFTDIThread;

class TUsbUnit {
public:
    // `onData` runs on the receive thread whenever bytes arrive.
    TUsbUnit(TCommConF& con, std::function<void()> onData);
    ~TUsbUnit();
    TUsbUnit(const TUsbUnit&) = delete;
    TUsbUnit& operator=(const TUsbUnit&) = delete;

    // Searches the FTDI devices for the ";"-list of descriptions: the device index of a single
    // match, 1000 + matches for several, -1 for none; the list becomes the matching descriptions.
    int Find(QString& descriptions);
    bool Open();
    void Close();
    void Purge();
    // Opens the stored unit, or the single accepted one found, and asks it for its status.
    void AutoDetect();
    // n, -3 when CTS stays off, -23 short write.
    int SendUsbFrame(QByteArrayView frame);
    // The L bytes after the length byte of the next frame go to `out`; the result is L, or -1.
    // It never waits for the unit: fewer than 11 bytes are given up to 90 ms to grow, tick by
    // tick, before they are cut, and a frame still incomplete once the line has been silent for
    // kStrayWaitMs began at a stray start byte, which alone is spent.
    int ReadUsbFrame(std::span<uint8_t> out);
    // The silence after which nothing more follows an unchecked frame at the end of the bytes.
    static constexpr int kLineQuietMs = 50;
    // The silence after which a frame still incomplete will not complete: its start byte was
    // stray (as on the LAN).
    static constexpr int kStrayWaitMs = 500;
    // CTS of the open unit; true when the unit has just gone away.
    bool ClearToSend();
    // Bytes moved into the reassembly buffer and not yet cut into a frame.
    int Buffered() const { return rx_.Count(); }
    // The unit went away during use: the transport closes it, once.
    bool Gone();
    // Stops the receive thread (the transport's end).
    void StopReading();
    // The status of the receive thread's last failed read, taken once (0 when none).
    int TakeReadError();

private:
    TCommConF& con_;
    TUsbRxBuffer rx_;
    TDateTime lastRead_ = 0;
    // The 90 ms a short frame may take to complete, from the call that first held it.
    TLinkDeadline shortWait_{90.0 / kMSecsPerDay};
    bool shortWaiting_ = false;
    // Restarted whenever bytes come from the chip.
    TLinkDeadline quiet_{kLineQuietMs / kMSecsPerDay};
    TLinkDeadline strayWait_{kStrayWaitMs / kMSecsPerDay};
    std::unique_ptr<TFTDIThread> thread_;
};
