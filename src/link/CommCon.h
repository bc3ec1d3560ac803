// TCommConF: the one transport of the program. Every telegram leaves through it and every
// received frame is taken from it: the USB central unit (TUsbUnit), the serial converter
// (TSerialConverter), the buffer of the LAN units and the K8055 boards, with the requests to the
// central units themselves (TUnitRequests).
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "link/AddressLearning.h"
#include "link/Frames.h"
#include "link/LinkGlobals.h"
#include "link/RxBuffers.h"
#include "model/DateTime.h"
#include "model/DevAddr.h"

class TSerialConverter;
class TUnitRequests;
class TUsbUnit;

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

// Told of every thermostat telegram the transport has handed over, before SendTelegram returns:
// the engine's thermostat traffic books it against the unit's credit and waits for its
// confirmation.
class TThermostatSentSink {
public:
    virtual ~TThermostatSentSink() = default;
    virtual void ThermostatSent(int iface, const TQWLastSentRec& sent) = 0;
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
    TLanLink* LanLink() const { return lan_; }
    // The buffer that the LAN connection threads fill.
    TLanRxBuffer& LanRxBuffer() { return lanRx_; }
    // The interfaces the transport is made of.
    TUsbUnit& Usb() { return *usb_; }
    TSerialConverter& Converter() { return *converter_; }
    // What the windows use to learn a device's address through this transport.
    TAddressLearning& Learning() { return learning_; }
    // Who books the thermostat telegrams sent (not owned; nullptr: nobody).
    void SetThermostatSink(TThermostatSentSink* sink) { thermostatSink_ = sink; }
    TThermostatSentSink* ThermostatSink() const { return thermostatSink_; }
    // The last thermostat telegram written to the interface (0 the local unit, n LAN unit n).
    const TQWLastSentRec& ThermostatSent(int iface) const;
    // The thermostat central code of the local unit's status reply (-1 after a query without
    // answer), or the one written to the unit.
    int16_t ThermostatCentralCode() const { return thermostatCentralCode_; }
    void SetThermostatCentralCode(int16_t code) { thermostatCentralCode_ = code; }

    // Sending --------------------------------------------------------------------------------

    // Frames the telegram for its kind, keeps the radio spacing and writes it to the interface of
    // the target. `len` is the length argument n (n - 4 data bytes are used). The write's result
    // (the frame length; -3 time-out, -23 short write; -5, -6 LAN unit not ready or unknown),
    // 0 when `len` is below 1 or the kind builds nothing, 1 for a K8055 board, -1 when no
    // interface serves the target. Thermostat telegrams (kind 301) written are kept per interface
    // and reported to the thermostat sink.
    int SendTelegram(const TDeviceAddress& target, int kind, int len,
                     std::span<const uint8_t> data);
    // The frame of a telegram; radio and thermostat kinds return only after the radio spacing.
    QByteArray BuildFrame(int kind, int len, std::span<const uint8_t> data,
                          const TDeviceAddress& target);
    // Milliseconds until a radio frame may go (more than the spacing after `LastRadioTime`), 0
    // when it may go now; a last radio time in the future counts as one full spacing.
    int RadioSpacingLeftMs() const;
    // What SendTelegram would wait for the spacing before this telegram's frame, 0 when its frame
    // does not wait (a kind without spacing, no interface open for it, a K8055 board).
    int SpacingLeftFor(const TDeviceAddress& target, int kind) const;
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
    // A raw frame read from the LAN buffer, for replies read without parsing: the L bytes after
    // the length byte go to `out` (room for 255), `sourceId` names the unit; the result is L or -1.
    int ReadLanFrame(std::span<uint8_t> out, int& sourceId);
    // Set by the USB receive thread and the LAN server when data arrive; the receive dispatcher
    // clears it when a poll finds nothing.
    bool DataReady() const { return dataReady_; }
    void SetDataReady() { dataReady_ = true; }
    // From a LAN connection thread once an entry is in the buffer: wakes the GUI thread to take
    // what arrived, one wake-up for all that arrives before it is handled.
    void NotifyLanData();
    void ClearDataReady() { dataReady_ = false; }

    // The interfaces and requests, as the windows and the engine call them (see the units).
    int FindUsbDevice(QString& descriptions);
    bool OpenUsb();
    void CloseUsb();
    void PurgeUsb();
    void AutoDetectUsb();
    int SendUsbFrame(QByteArrayView frame);
    int OpenCom(const QString& portName);
    void CloseCom();
    bool ProbeSerialConverter(const QString& portName, bool keepOpen);
    // Probes the named port, then the machine's serial ports; `portName` holds the last port
    // tried. A found converter stays open. When the named port cannot be opened, `openError`
    // receives why.
    bool FindSerialConverter(QString& portName, QString* openError = nullptr);
    bool SendCommand(int target, uint8_t command);
    int QueryStatus(int unit);
    void PollReply(int kind);
    bool ReadEeprom(int target, uint8_t address, uint8_t count,
                    std::array<uint8_t, kEepromReplyBytes>& out);
    bool WriteEeprom(int target, uint8_t address, std::span<const uint8_t> data);
    void SendDateTime();

    // A lost interface -------------------------------------------------------------------------

    // The name of the interface whose device went away during use (the USB unit's description or
    // the converter's port), empty while none is lost. Such an interface is closed at once with
    // one message; telegrams for it are dropped, logged once per run.
    const QString& LostInterface() const { return lostName_; }
    // At a run start: a lost USB unit is opened again, and a serial converter whose port is
    // closed (lost, or closed by the last run's end) is probed on the stored port. True when the
    // interface is open afterwards; when it was tried and is not, the interface no longer counts
    // as found and one line says so.
    bool ReopenInterfaceForRun();
    // Between runs the converter's port is closed (other programs may use the line); what needs
    // the local unit then reaches it on demand. True while its interface is open, or while one is
    // stored that `ReachLocalInterface` may open: a lost USB unit, or the serial converter on its
    // stored port. Never with "Keine Verbindung mit Hardware herstellen".
    bool LocalInterfaceReachable() const;
    // Opens the stored interface as a run start does: a lost USB unit again, the serial converter
    // probed on its stored port with keep-open. True when the local unit's interface is open.
    bool ReachLocalInterface();
    // The converter's port is open for a use, not half-way through a probe that may yet close it.
    bool ConverterPortHeld() const;
    // A telegram for the local unit while its line is lost: true, and the first of the run is
    // logged. False while the line is not lost.
    bool DropForLostLine();
    // The USB unit or the converter found its device gone: closes it and remembers it, once.
    void InterfaceLost(bool usb, const QString& name);

Q_SIGNALS:
    // Bytes arrived from the USB central unit; delivered on the GUI thread. The run engine
    // refreshes at once when a run is active.
    void FtdiData();
    // Entries arrived in the LAN buffer; delivered on the GUI thread. While the receivers take
    // some and more are held, it comes again after the events waiting meanwhile: a burst is
    // drained as fast as it can be without shutting the windows out.
    void LanData();

private:
    void WMFtdiData();
    void WMLanData();
    void waitRadioSpacing();
    void recordThermostat(int iface, const TDeviceAddress& target, int len,
                          const QByteArray& frame);
    int sendToLan(int target, QByteArrayView frame);
    // The local interface to open again: a lost USB unit by its description, else the serial
    // converter (lost, or closed by a run's end) on the stored port; none when nothing is stored.
    struct StoredInterface {
        bool usb = false;
        QString name;
    };
    std::optional<StoredInterface> storedInterface() const;
    TReceivedTelegram parse(int sourceId, std::span<const uint8_t> body, int len);

    TLanLink* lan_ = nullptr;
    TK8055Link* k8055_ = nullptr;
    TThermostatSentSink* thermostatSink_ = nullptr;
    std::array<TQWLastSentRec, kTQWInterfaces> thermostatSent_{};
    int16_t thermostatCentralCode_ = 0;
    TLanRxBuffer lanRx_;
    std::atomic<bool> dataReady_{false};
    std::atomic<bool> notifyPending_{false};
    std::atomic<bool> lanNotifyPending_{false};
    QString lostName_;
    bool lostUsb_ = false;
    bool lostDropsLogged_ = false;
    TAddressLearning learning_{*this};
    // Last, so that they go first: the USB unit's reader thread calls back into the flags above.
    std::unique_ptr<TUsbUnit> usb_;
    std::unique_ptr<TSerialConverter> converter_;
    std::unique_ptr<TUnitRequests> requests_;
};

// Logs what cutting frames out of a receive buffer dropped, under the source's name.
void LogCutDrops(const TCutReport& report, const char* source);
