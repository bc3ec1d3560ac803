// TSerialConverter: the transport's serial converter. It opens the converter's port with DTR,
// writes frames with the handshake of the lines, reads frames, and finds and identifies a
// converter by the status reply to a probe.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <span>

class TCommConF;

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
    // The L bytes after the length byte go to `out`; the result is L, 0 or -99.
    int ReadComFrame(std::span<uint8_t> out);
    bool Probe(const QString& portName, bool keepOpen);
    // Probes the named port, then COM1 to COM4; `portName` holds the last port tried.
    bool Find(QString& portName);
    // A port without modem lines (a pseudo-terminal) counts as always clear.
    static bool ClearToSend();
    // The port's device went away during use: the transport closes it, once.
    bool Gone();

private:
    TCommConF& con_;
    int lastOpen_ = -1;
    QString portName_;  // as the last open of the converter's port named it
};
