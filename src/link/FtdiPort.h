// The USB chip of the central unit as the transport needs it: list, open by description, purge,
// line set-up, modem status, read and write. Every call answers a status: 0 success, else the
// chip library's error numbers that the error reports show.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

enum FtdiStatus : int {
    kFtOk = 0,
    kFtInvalidHandle = 1,
    kFtDeviceNotFound = 2,
    kFtDeviceNotOpened = 3,
    kFtIoError = 4,  // also a unit that was unplugged
    kFtInsufficientResources = 5,
    kFtInvalidParameter = 6,
    kFtOtherError = 7,
};

constexpr uint32_t kModemCts = 0x10;

class TFtdiPort {
public:
    virtual ~TFtdiPort() = default;
    virtual int DeviceCount(int& count) = 0;
    virtual int DeviceDescription(int index, QString& description) = 0;
    // Opens a device with this description: the one at `preferredIndex` of the device list when
    // it carries the description, else the first that does.
    virtual int Open(const QString& description, int preferredIndex) = 0;
    virtual int Close() = 0;
    virtual int Reset() = 0;
    virtual int PurgeRx() = 0;
    virtual int PurgeTx() = 0;
    virtual int SetBaudRate(int baud) = 0;
    // Word length 7 or 8, stop bits code 0 one / 2 two, parity code 0 none, 1 odd, 2 even.
    virtual int SetDataCharacteristics(int wordLength, int stopBits, int parity) = 0;
    // Mode 0 none, 0x100 RTS/CTS, 0x200 DTR/DSR, 0x400 Xon/Xoff.
    virtual int SetFlowControl(int mode, uint8_t xon, uint8_t xoff) = 0;
    virtual int GetModemStatus(uint32_t& status) = 0;
    // Waits at most `timeoutMs` for bytes and reads up to `max` of them. Called by the reader
    // thread only, while the other calls come from the GUI thread: a port must allow a Read
    // alongside any other call.
    virtual int Read(uint8_t* buffer, int max, int timeoutMs, int& got) = 0;
    virtual int Write(const uint8_t* buffer, int count, int& written) = 0;
};

// The port on libftdi1 (FTDI's USB vendor id, every product id the library knows).
std::unique_ptr<TFtdiPort> CreateLibFtdiPort();
