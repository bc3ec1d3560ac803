// The serial port of the converter: one port for the whole program at 9600 baud, 8 data bits,
// no parity, one stop bit, no flow control, with DTR driven by hand.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class QSerialPort;

// Modem status flags as the port reports them.
constexpr int kComCts = 1;
constexpr int kComDsr = 2;
constexpr int kComRing = 4;
constexpr int kComCarrier = 8;

// Escape functions.
constexpr int kComSetDtr = 5;
constexpr int kComClrDtr = 6;

// Purge directions.
constexpr int kComPurgeOutput = 0;
constexpr int kComPurgeInput = 1;
constexpr int kComPurgeBoth = 3;

// The device of a port name: "COMn" is "/dev/ttyS(n-1)"; names beginning "/dev/tty" or
// "/dev/pts/" are used as given. Anything else has none.
std::optional<QString> ComDevicePath(const QString& portName);

// Opens the port (exclusive); 1, or -1 when it cannot be opened (also for a path that is not a
// character device). The queue sizes are the port's read buffer and a write limit.
int ComOpen(const QString& portName, int inQueue, int outQueue);
// Why the last ComOpen failed, in German ("Gerät nicht vorhanden" ...); empty after a success.
QString ComOpenError();
// The machine's serial ports by their device names (/dev/ttyS0, /dev/ttyUSB0 ...), sorted.
QStringList ComPortNames();
void ComClose();
bool ComIsOpen();
void ComPurge(int direction);
// The modem flags; 0 when they cannot be read.
int ComModemStatus();
// True when the port can report its modem lines (a pseudo-terminal and some adapters cannot).
bool ComHasModemLines();
void ComClearMask();
bool ComSetState();
bool ComEscape(int function);
// Writes everything, continuing after partial writes; stops when a write makes no progress once
// 4.32 s have passed, and at once when the port fails (a line that is gone fails every retry).
// The bytes written.
int ComWrite(const uint8_t* bytes, int count, int timeoutMs);
// True when the device behind the open port is gone: the line hung up (the converter was
// unplugged, the far end of a pseudo-terminal closed) or reading or writing failed with a
// resource error. Such a port never works again; it must be closed and opened anew.
bool ComLineGone();
// Reads up to `count` bytes: as many as are waiting, waiting up to `timeoutMs` after the last
// read for more; at most 4.32 s in all. The bytes read.
int ComRead(uint8_t* bytes, int count, int timeoutMs);
// Bytes waiting in the input queue.
int ComInQueue();
// Waits up to `ms` for further bytes; true when more arrived.
bool ComWaitForBytes(int ms);
