// TCommConF: the one transport of the program. Every telegram leaves through it and every
// received frame is taken from it: the USB central unit, the serial converter, the buffer of the
// LAN units and the K8055 boards, with the requests to the central units themselves.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "link/Frames.h"
#include "link/RxBuffers.h"
#include "model/DateTime.h"
#include "model/DevAddr.h"

class QTimer;
class TFTDIThread;

// The LAN server as the transport reaches it; the server installs itself.
class TLanLink {
public:
    virtual ~TLanLink() = default;
    // Writes a finished frame to LAN unit n (target 1000 + n or 3000 + n): the frame length,
    // -6 when the unit has no connection slot, -5 when it is not connected.
    virtual int SendLanFrame(int target, QByteArrayView frame) = 0;
    // Unit n has a connection slot and is connected.
    virtual bool UnitReady(int unit) = 0;
    virtual int ConnectedCount() = 0;
    // The firmware version of unit n, as its status reply gave it.
    virtual int UnitFirmware(int unit) = 0;
    virtual void SetUnitFirmware(int unit, int version) = 0;
};

// The K8055 boards as the transport reaches them; the board driver installs itself.
class TK8055Link {
public:
    virtual ~TK8055Link() = default;
    virtual int BoardCount() = 0;
    // Sets the output of board A0, channel A1 from the data byte.
    virtual void WriteOutput(const TDeviceAddress& target, uint8_t data) = 0;
    // The next input change as a pseudo telegram: 1, or -1 when nothing changed.
    virtual int ReadChange(TReceivedTelegram& telegram) = 0;
};

// The interface kinds ("CONTID") of the serial converters: TAV-X4 and N/T405.
constexpr int kConverterKindTavX4 = 10;
constexpr int kConverterKindNT405 = 125;
inline bool IsSerialConverterKind(int kind) {
    return kind == kConverterKindTavX4 || kind == kConverterKindNT405;
}

// The descriptions of the USB central units that are accepted.
inline const QString kUsbDeviceDescriptions = QStringLiteral("ZBK ZVK 620 PC;ZBK ZVK 640 PC");

class TCommConF : public QObject {
    Q_OBJECT
public:
    explicit TCommConF(QObject* parent = nullptr);
    ~TCommConF() override;

    // Seams for the LAN server and the K8055 boards (not owned; nullptr removes them).
    void SetLanLink(TLanLink* lan) { lan_ = lan; }
    void SetK8055Link(TK8055Link* k8055) { k8055_ = k8055; }
    // The buffer that the LAN connection threads fill.
    TLanRxBuffer& LanRxBuffer() { return lanRx_; }

    // Sending --------------------------------------------------------------------------------

    // Frames the telegram for its kind, keeps the radio spacing and writes it to the interface of
    // the target. `len` is the length argument n (n - 4 data bytes are used). The write's result
    // (the frame length; -3 time-out, -23 short write; -5, -6 LAN unit not ready or unknown),
    // 0 when `len` is below 1 or the kind builds nothing, 1 for a K8055 board, -1 when no
    // interface serves the target. Thermostat telegrams (kind 301) written are recorded.
    int SendTelegram(const TDeviceAddress& target, int kind, int len,
                     std::span<const uint8_t> data);
    // The frame of a telegram; radio and thermostat kinds return only after the radio spacing.
    QByteArray BuildFrame(int kind, int len, std::span<const uint8_t> data,
                          const TDeviceAddress& target);
    // The interface in use lets the next frame go: the USB unit's CTS when it is open, else the
    // serial port's (a port without modem lines always); true without either.
    bool ClearToSend();
    // Writes a finished frame unchanged: a target above 1000 to the LAN unit, else to the USB
    // unit when open, else to the serial port when open, else nowhere (0).
    int WriteFrame(int target, QByteArrayView frame);

    // Receiving ------------------------------------------------------------------------------

    // At most one telegram per call, from the sources in this order: the USB unit or, when it is
    // not open, the serial port; the LAN buffer; the K8055 boards. The result as in `telegram`.
    int ReceiveTelegram(TReceivedTelegram& telegram);
    // Raw frame reads, for replies read without parsing: the L bytes after the length byte go to
    // `out` (room for 255), the result is L, or -1 (USB, LAN), 0 or -99 (serial).
    int ReadUsbFrame(std::span<uint8_t> out);
    int ReadComFrame(std::span<uint8_t> out);
    int ReadLanFrame(std::span<uint8_t> out, int& sourceId);
    // Set by the USB receive thread and the LAN server when data arrive; the receive dispatcher
    // clears it when a poll finds nothing.
    bool DataReady() const { return dataReady_; }
    void SetDataReady() { dataReady_ = true; }
    void ClearDataReady() { dataReady_ = false; }

    // USB central unit ------------------------------------------------------------------------

    // Searches the FTDI devices for the ";"-list of descriptions: the device index of a single
    // match, 1000 + matches for several, -1 for none; the list becomes the matching descriptions.
    int FindUsbDevice(QString& descriptions);
    bool OpenUsb();
    void CloseUsb();
    void PurgeUsb();
    void AutoDetectUsb();
    // n, -3 when CTS stays off, -23 short write.
    int SendUsbFrame(QByteArrayView frame);

    // Serial converter -------------------------------------------------------------------------

    int OpenCom(const QString& portName);
    void CloseCom();
    // The frame length, -3 when the handshake lines do not allow sending, -23 when the port took
    // only part of the frame.
    int SendComFrame(QByteArrayView frame);
    bool ProbeSerialConverter(const QString& portName, bool keepOpen);
    // Probes the named port, then COM1 to COM4; `portName` holds the last port tried.
    bool FindSerialConverter(QString& portName);

    // Requests to the central units -------------------------------------------------------------

    // Target 0 or 4 the local unit, 1000 + n LAN unit n; true when the whole frame was written.
    bool SendCommand(int target, uint8_t command);
    // Unit 0 the local unit, 1000 + n LAN unit n: the thermostat central code, or -1.
    int QueryStatus(int unit);
    // Looks for the awaited reply (called by RecTimer once per second while a request waits).
    void PollReply(int kind);
    // Reads 8 bytes of the unit's EEPROM from the address (whatever `count` is).
    bool ReadEeprom(int target, uint8_t address, uint8_t count,
                    std::array<uint8_t, kEepromReplyBytes>& out);
    // Writes up to 32 bytes; true when the whole request was written.
    bool WriteEeprom(int target, uint8_t address, std::span<const uint8_t> data);
    void SendDateTime();
    // A status query or EEPROM read is waiting for its reply; further ones are refused.
    bool RequestWaiting() const { return requestWaiting_; }

    // A lost interface -------------------------------------------------------------------------

    // The name of the interface whose device went away during use (the USB unit's description or
    // the converter's port), empty while none is lost. Such an interface is closed at once with
    // one message; telegrams for it are dropped, logged once per run.
    const QString& LostInterface() const { return lostName_; }
    // At a run start: a lost interface is opened (the converter probed) again.
    void ReopenLostInterface();

    // Polls for the awaited reply while a request waits (1000 ms).
    QTimer* RecTimer;

Q_SIGNALS:
    // Bytes arrived from the USB central unit; delivered on the GUI thread. The run engine
    // refreshes at once when a run is active.
    void FtdiData();

private:
    void WMFtdiData();
    void waitRadioSpacing();
    void recordThermostat(int iface, const TDeviceAddress& target, int len,
                          const QByteArray& frame);
    int sendToLan(int target, QByteArrayView frame);
    void noteDrops(const TCutReport& report, const char* source);
    TReceivedTelegram parse(int sourceId, std::span<const uint8_t> body, int len);
    bool pollLocalReply(int kind, TReceivedTelegram& reply);
    bool pollLanReply(int kind, TReceivedTelegram& reply);
    bool waitForReply(double days);
    // Closes the interface in use whose device is gone, once.
    void interfaceLost(bool usb, const QString& name);
    bool usbGone();
    bool comGone();

    TLanLink* lan_ = nullptr;
    TK8055Link* k8055_ = nullptr;
    TUsbRxBuffer usbRx_;
    TLanRxBuffer lanRx_;
    TDateTime lastUsbRead_ = 0;
    std::unique_ptr<TFTDIThread> ftdiThread_;
    std::atomic<bool> dataReady_{false};
    std::atomic<bool> notifyPending_{false};
    int lastComOpen_ = -1;
    bool requestWaiting_ = false;
    bool modemLinesLogged_ = false;
    QString comPortName_;  // as the last open of the converter's port named it
    QString lostName_;
    bool lostUsb_ = false;
    bool lostDropsLogged_ = false;
};

// The single instance, created at program start (tests make their own).
extern TCommConF* CommConF;
