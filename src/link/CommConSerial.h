// TSerialConverter: the transport's serial converter. It opens the converter's port with DTR,
// writes frames with the handshake of the lines, reads frames, and finds and identifies a
// converter by the status reply to a probe.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <span>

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
    // spent: its other bytes are searched again for the next frame.
    int ReadComFrame(std::span<uint8_t> out);
    // Bytes the reader can work on: those it took back from a failed frame and the port's queue.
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
    bool takeByte(uint8_t& b, int waitMs);
    int takeBytes(uint8_t* out, int count, int waitMs);
    // Keeps `bytes` (taken from the port after a start byte) for the next read, from their first
    // start byte on; the bytes before it are noise, and their number is the result.
    int giveBack(QByteArrayView bytes);

    TCommConF& con_;
    QByteArray takenBack_;  // begins with a start byte, or is empty
    int probesUnderWay_ = 0;
    int lastProbe_ = 0;     // counts probes: one that finds a later number has been taken over
    bool yielded_ = false;  // the last probe was taken over
    int lastOpen_ = -1;
    QString portName_;  // as the last open of the converter's port named it
};
