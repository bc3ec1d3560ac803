// TSerialConverter: the transport's serial converter. It opens the converter's port with DTR,
// writes frames with the handshake of the lines, reads frames, and finds and identifies a
// converter by the status reply to a probe.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <span>

#include "link/LinkClock.h"

class TCommConF;

// A converter's status reply names its model: codes 1 and 2 are a TAV-X4, 15 an N/T405. The
// model name and interface kind follow the code, and the result is true; other codes leave both
// unchanged.
bool ApplyConverterModel(uint8_t modelCode);

class TSerialConverter {
public:
    explicit TSerialConverter(TCommConF& con) : con_(con) {}
    TSerialConverter(const TSerialConverter&) = delete;
    TSerialConverter& operator=(const TSerialConverter&) = delete;

    // 1, or the port's negative error; an open port answers as its last open did.
    int Open(const QString& portName);
    void Close();
    // The frame length, -3 when the handshake lines do not allow sending, -23 when the port took
    // only part of the frame.
    int SendComFrame(QByteArrayView frame);
    // The L bytes after the length byte go to `out`; the result is L, 0 or -99. A frame whose
    // checksum fails is still delivered (the parse reports it), but only its start byte is
    // spent: its other bytes are searched again for the next frame. It never waits for the line:
    // a frame not yet complete is kept for the next call (0), and given up only when the line
    // has brought nothing for the read's time-out. An unchecked frame counts only where a frame
    // boundary follows it (see JudgeFrame).
    int ReadComFrame(std::span<uint8_t> out);
    // The silence after which nothing more follows an unchecked frame at the end of a burst.
    static constexpr int kLineQuietMs = 50;
    // Bytes the reader can work on: those it holds from earlier calls and the port's queue.
    int Waiting() const;
    // Empties the port's input queue and what the reader took back.
    void PurgeInput();
    // Sends the status request on the port and reads the reply. The wait lets events through;
    // a probe started meanwhile (a run start needing the converter) takes the port over, and
    // this one then yields: it answers false and leaves the port alone.
    bool Probe(const QString& portName, bool keepOpen);
    // A probe has the port open and waits for its reply; the port is nobody's yet.
    bool ProbeUnderWay() const { return probesUnderWay_ > 0; }
    // Probes the named port, then the machine's serial ports; `portName` holds the last port
    // tried. Why the named port could not be opened goes to `openError`.
    bool Find(QString& portName, QString* openError = nullptr);
    // A port without modem lines (a pseudo-terminal) counts as always clear.
    static bool ClearToSend();
    // The port's device went away during use: the transport closes it, once.
    bool Gone();

private:
    // Moves what the port holds to the bytes the reader works on, without waiting.
    void pull();

    static constexpr int kHeldMax = 1024;
    TCommConF& con_;
    // Bytes taken from the port and not used yet: a frame still arriving, or the bytes behind a
    // stray start byte, which are searched again.
    QByteArray held_;
    // Restarted whenever bytes arrive: the length byte after a start byte (200 ms), the rest of a
    // frame (4e-5 day, 3.456 s), and the silence after which nothing more follows an unchecked
    // frame.
    TLinkDeadline lengthWait_{200.0 / kMSecsPerDay};
    TLinkDeadline frameWait_{4e-5};
    TLinkDeadline quiet_{kLineQuietMs / kMSecsPerDay};
    int probesUnderWay_ = 0;
    int lastProbe_ = 0;     // counts probes: one that finds a later number has been taken over
    bool yielded_ = false;  // the last probe was taken over
    int lastOpen_ = -1;
    QString portName_;  // as the last open of the converter's port named it
};
