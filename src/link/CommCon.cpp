// The transport's sending and receiving: the frame for each telegram kind, the radio spacing, the
// choice of interface, the thermostat records, the receive sources polled in their order, and the
// lost interface; the interfaces and unit requests it owns answer its forwarded calls.
#include "link/CommCon.h"

#include <algorithm>
#include <cmath>

#include "link/CommConSerial.h"
#include "link/CommConUnit.h"
#include "link/CommConUsb.h"
#include "link/FTDI_Interf.h"
#include "link/LinkClock.h"
#include "link/LinkGlobals.h"
#include "link/LinkTexts.h"
#include "link/comm32ps.h"
#include "model/DeviceModels.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/TQWQueue.h"
#include "model/UserPort.h"

// Set by the first `TCommConF` built; cleared by the destructor only when it is that instance.
TCommConF* CommConF = nullptr;

namespace {
constexpr int kNoHardwareTicks = 25;
constexpr int kClientNotReadyTicks = 15;
constexpr int kThermostatDataOffset = 9;  // frame byte of the first thermostat data byte
}  // namespace

TCommConF::TCommConF(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("CommConF"));
    LastRadioTime = Now();
    usb_ = std::make_unique<TUsbUnit>(*this, [this] {
        // On the reader thread: only flags and a queued wake-up, coalesced until it is handled.
        dataReady_ = true;
        // `exchange` returns the earlier flag: only the first arrival after a handled wake-up
        // queues `WMFtdiData`; later ones until then only set `dataReady_`.
        if (!notifyPending_.exchange(true))
            QMetaObject::invokeMethod(this, &TCommConF::WMFtdiData, Qt::QueuedConnection);
    });
    converter_ = std::make_unique<TSerialConverter>(*this);
    requests_ = std::make_unique<TUnitRequests>(*this);
    if (!CommConF) CommConF = this;
}

TCommConF::~TCommConF() {
    // Reading stops before the USB unit and the serial port are closed.
    usb_->StopReading();
    if (UsbActive) CloseUsb();
    if (ComActive) CloseCom();
    if (CommConF == this) CommConF = nullptr;
}

void TCommConF::WMFtdiData() {
    // Cleared before the signal, so data arriving while the handlers run queues a new wake-up
    // instead of being missed.
    notifyPending_ = false;
    ReportFtdiStatus(QStringLiteral("FT_Read"), usb_->TakeReadError());
    // A read error is reported first; a unit that is gone then emits nothing.
    if (usb_->Gone()) return;
    Q_EMIT FtdiData();
}

void TCommConF::NotifyLanData() {
    dataReady_ = true;
    if (!lanNotifyPending_.exchange(true))
        QMetaObject::invokeMethod(this, &TCommConF::WMLanData, Qt::QueuedConnection);
}

void TCommConF::WMLanData() {
    lanNotifyPending_ = false;
    const int before = lanRx_.Count();
    Q_EMIT LanData();
    // Entries that arrived meanwhile woke it again already; the rest of what it had when it
    // began follows once the events waiting now are handled. Nobody taking anything ends it.
    const int after = lanRx_.Count();
    // Example: 10 entries at the start and 4 left means 6 were taken, so another round is queued;
    // 10 left means nobody took any, and it stops instead of looping.
    if (after > 0 && after < before) NotifyLanData();
}

// Sending ----------------------------------------------------------------------------------------

int TCommConF::RadioSpacingLeftMs() const {
    const double spacing = RadioSpacingDays();
    const double since = Now() - LastRadioTime;
    if (since > spacing) return 0;
    // A last radio time in the future (the clock was set back) costs one full spacing, no more.
    const double left = since < 0 ? spacing : spacing - since;
    const int maxMs = static_cast<int>(std::ceil(spacing * kMSecsPerDay));
    // The +1 ms keeps the wait from ending short of the spacing; the cap is one whole spacing.
    // Example with a 200 ms spacing and 50 ms passed: floor(150) + 1 = 151 ms, under the cap of
    // 200.
    return std::min(maxMs, static_cast<int>(std::floor(left * kMSecsPerDay)) + 1);
}

int TCommConF::SpacingLeftFor(const TDeviceAddress& target, int kind) const {
    if (!KindKeepsRadioSpacing(kind) || !InterfaceOfType(target.Type)) return 0;
    const bool local = target.Type == kTargetRadio || target.Type == kTargetLocalUnit;
    // Only frames that go out over a LAN unit or an open local interface wait; a local target with
    // no interface open, and other target types, get 0.
    const bool framed = target.Type > kTargetLanRadio || (local && (UsbActive || ComActive));
    return framed ? RadioSpacingLeftMs() : 0;
}

void TCommConF::waitRadioSpacing() {
    LinkSleep(RadioSpacingLeftMs());
}

QByteArray TCommConF::BuildFrame(int kind, int len, std::span<const uint8_t> data,
                                 const TDeviceAddress& target) {
    QByteArray frame = BuildTelegramFrame(target, kind, len, data);
    // An empty frame is not sent, so it does not wait for the radio spacing.
    if (!frame.isEmpty() && KindKeepsRadioSpacing(kind)) waitRadioSpacing();
    return frame;
}

int TCommConF::sendToLan(int target, QByteArrayView frame) {
    // -6 when no LAN server is set.
    const int result = lan_ ? lan_->SendLanFrame(target, frame) : -6;
    if (!lan_) {
        // Without the LAN server no unit has a connection slot: as the server would tell it.
        const int unit = InterfaceOfType(target).value_or(0);
        const QString text = LinkText::ClientNotReady.arg(unit);
        LogEvent(text);
        ShowTimedMessage(text, kClientNotReadyTicks);
    }
    return result;
}

int TCommConF::WriteFrame(int target, QByteArrayView frame) {
    // LAN targets need a known interface (-6 otherwise); local targets go out over USB first, then
    // the serial converter, and give 0 when neither is open.
    if (target > kTargetLanRadio) {
        if (!InterfaceOfType(target)) return -6;
        return sendToLan(target, frame);
    }
    if (UsbActive) return usb_->SendUsbFrame(frame);
    if (ComActive) return converter_->SendComFrame(frame);
    return 0;
}

bool TCommConF::ClearToSend() {
    if (UsbActive) return usb_->ClearToSend();
    if (ComActive) return TSerialConverter::ClearToSend();
    return true;
}

void TCommConF::InterfaceLost(bool usb, const QString& name) {
    // The interface is closed first; the remembered name then makes `DropForLostLine` drop local
    // sends and lets `storedInterface` offer the lost interface again.
    if (usb)
        CloseUsb();
    else
        CloseCom();
    lostName_ = name;
    lostUsb_ = usb;
    lostDropsLogged_ = false;
    LogEvent(LinkText::LineLost.arg(name));
}

bool TCommConF::DropForLostLine() {
    if (UsbActive || ComActive || lostName_.isEmpty()) return false;
    // The drop message is logged once per loss; `InterfaceLost` and `ReopenInterfaceForRun` reset
    // the flag.
    if (!lostDropsLogged_) LogEvent(LinkText::LineLostDrops.arg(lostName_));
    lostDropsLogged_ = true;
    return true;
}

std::optional<TCommConF::StoredInterface> TCommConF::storedInterface() const {
    // A lost USB unit comes first; otherwise the converter counts when one was lost or the stored
    // kind is a converter.
    if (!lostName_.isEmpty() && lostUsb_) return StoredInterface{true, lostName_};
    const bool converter = !lostName_.isEmpty() || IsSerialConverterKind(ESInfo.CONTID);
    if (!converter) return std::nullopt;
    // The stored port: the user may have named the converter's new one meanwhile.
    const QString name = ESInfo.COMNAM.isEmpty() ? lostName_ : ESInfo.COMNAM;
    if (name.isEmpty()) return std::nullopt;
    return StoredInterface{false, name};
}

bool TCommConF::LocalInterfaceReachable() const {
    if (UsbActive || ComActive) return true;
    // With `EinstData.CONHDW` set, only an interface that is open already counts as reachable.
    return !EinstData.CONHDW && storedInterface().has_value();
}

bool TCommConF::ReachLocalInterface() {
    // A port that a probe has open while it waits for its reply is nobody's yet: taking it as
    // it is would leave the port to the probe, which closes it when nothing answers.
    const bool halfProbed = ComActive && !ConverterPortHeld();
    // A port held by a finished probe or an open USB unit is taken as it is.
    if (UsbActive || ConverterPortHeld()) return true;
    if (EinstData.CONHDW) return false;
    const std::optional<StoredInterface> stored = storedInterface();
    if (!stored) return false;
    // That probe yields: the stored interface is probed afresh for this use.
    if (halfProbed && !stored->usb) CloseCom();
    if (!(stored->usb ? OpenUsb() : ProbeSerialConverter(stored->name, true))) return false;
    // "Line back" is logged only after a loss; clearing the name ends the dropping of local sends.
    if (!lostName_.isEmpty()) LogEvent(LinkText::LineBack.arg(stored->name));
    lostName_.clear();
    return true;
}

bool TCommConF::ConverterPortHeld() const {
    return ComActive && !converter_->ProbeUnderWay();
}

bool TCommConF::ReopenInterfaceForRun() {
    lostDropsLogged_ = false;
    if (ReachLocalInterface()) return true;
    const std::optional<StoredInterface> stored = storedInterface();
    if (!stored) return false;  // nothing is stored to be opened
    // The run must not show an interface that is not there.
    ESInfo.InterfaceFound = false;
    LogEvent(LinkText::NotReopened.arg(stored->name));
    return false;
}

int TCommConF::SendTelegram(const TDeviceAddress& target, int kind, int len,
                            std::span<const uint8_t> data) {
    // A telegram without length sends nothing and logs nothing.
    if (len < 1) return 0;
    const std::optional<int> iface = InterfaceOfType(target.Type);
    if (!iface) {
        LogEvent(LinkText::NoInterface.arg(target.Type));
        return -6;
    }
    int result = 0;
    bool handedOver = false;
    QByteArray frame;
    if (target.Type > kTargetLanRadio) {
        frame = BuildFrame(kind, len, data, target);
        if (!frame.isEmpty()) result = sendToLan(target.Type, frame);
        // Counted as handed over even when the frame came back empty; the result then stays 0.
        handedOver = true;
    } else if (target.Type == kTargetRadio || target.Type == kTargetLocalUnit) {
        // Checked before the frame is built, so a dropped telegram never waits for the radio
        // spacing.
        if (DropForLostLine()) return -1;
        if (UsbActive || ComActive) {
            frame = BuildFrame(kind, len, data, target);
            if (!frame.isEmpty())
                result = UsbActive ? usb_->SendUsbFrame(frame) : converter_->SendComFrame(frame);
            handedOver = true;
        }
    } else if (target.Type == kTargetK8055 && k8055_ && k8055_->BoardCount() > 0) {
        // The board takes only the first data byte (0 for no data); the result is always 1.
        k8055_->WriteOutput(target, data.empty() ? 0 : data[0]);
        result = 1;
        handedOver = true;
    }
    // Reached for a local target with no interface open, a K8055 target without a board, or any
    // other type that has an interface but no path here.
    if (!handedOver) {
        const auto& a = target.Bytes;
        const QString text =
            LinkText::NoHardware + LinkText::ForTarget +
            QStringLiteral("%1/%2-%3-%4").arg(target.Type).arg(a[0]).arg(a[1]).arg(a[2]);
        LogEvent(text);
        ShowTimedMessage(text, kNoHardwareTicks);
        return -1;
    }
    // Set for every hand-over, the K8055 and empty LAN frames included, so the next radio send
    // counts its spacing from here.
    LastRadioTime = Now();
    // Only a telegram that went out waits for its confirmation and uses up credit.
    if (IsRoomController(kind) && result > 0) recordThermostat(*iface, target, len, frame);
    return result;
}

void TCommConF::recordThermostat(int iface, const TDeviceAddress& target, int len,
                                 const QByteArray& frame) {
    TQWLastSentRec sent;
    sent.Adr = target;
    // The first four bytes of `len` carry no thermostat data: len 7 keeps 3 bytes, len 3 or less
    // keeps none, and the count is capped at `kTQWDataBytes`; the copy also stops at the frame's
    // end.
    sent.DataLen = static_cast<uint8_t>(std::clamp(len - 4, 0, kTQWDataBytes));
    for (int i = 0; i < sent.DataLen && kThermostatDataOffset + i < frame.size(); ++i)
        sent.DataBytes[i] = static_cast<uint8_t>(frame[kThermostatDataOffset + i]);
    sent.SentAt = Now();
    thermostatSent_[iface] = sent;
    if (thermostatSink_) thermostatSink_->ThermostatSent(iface, sent);
}

const TQWLastSentRec& TCommConF::ThermostatSent(int iface) const {
    // An invalid interface index gets a default record instead of reading outside
    // `thermostatSent_`.
    static const TQWLastSentRec none;
    return ValidTQWInterface(iface) ? thermostatSent_[iface] : none;
}

// Receiving --------------------------------------------------------------------------------------

void LogCutDrops(const TCutReport& r, const char* source) {
    const QString src = QString::fromLatin1(source);
    if (r.noiseDropped > 0) LogEvent(LinkText::DropNoise.arg(src, QString::number(r.noiseDropped)));
    if (r.tailDropped > 0) LogEvent(LinkText::DropTail.arg(src, QString::number(r.tailDropped)));
    if (r.oversize) LogEvent(LinkText::DropLength.arg(src, QString::number(r.badLength)));
    // Overflow gives one line: with entry counts when those are known, else the dropped count
    // alone.
    if (r.overflowEntries > 0)
        LogEvent(LinkText::DropOverflowEntries.arg(src, QString::number(r.overflowEntries),
                                                   QString::number(r.overflowDropped)));
    else if (r.overflowDropped > 0)
        LogEvent(LinkText::DropOverflow.arg(src, QString::number(r.overflowDropped)));
}

TReceivedTelegram TCommConF::parse(int sourceId, std::span<const uint8_t> body, int len) {
    TReceivedTelegram t =
        ParseFrame(sourceId, QByteArrayView(reinterpret_cast<const char*>(body.data()), len));
    // Received radio also moves `LastRadioTime`, so the send spacing counts from the last radio
    // traffic in either direction.
    if (IsRadioType(t.Source.Type)) LastRadioTime = Now();
    // A result of -2 is a checksum failure; the telegram is still returned for the caller to
    // judge.
    if (t.Result == -2)
        LogEvent(LinkText::DropChecksum.arg(
            sourceId > kTargetLanRadio ? QStringLiteral("LAN") : QStringLiteral("USB/COM")));
    return t;
}

int TCommConF::ReceiveTelegram(TReceivedTelegram& telegram) {
    // Reset first, so a call that finds nothing leaves no values from an earlier telegram.
    telegram = TReceivedTelegram{};
    std::array<uint8_t, kPayloadRoom> body{};
    // Sources are polled in a fixed order (local USB or serial converter, then LAN, then the
    // K8055) and the first that gives a frame wins; -1 when none had anything.
    if (UsbActive) {
        if (FtdiQueueLength() > 0 || usb_->Buffered() > 0) {
            const int n = usb_->ReadUsbFrame(body);
            if (n > 0) {
                // Local frames carry source id 0; LAN frames get the id of the unit they came
                // from.
                telegram = parse(0, body, n);
                return telegram.Result;
            }
        }
    } else if (ComActive && !converter_->Gone() && converter_->Waiting() > 0) {
        const int n = converter_->ReadComFrame(body);
        if (n > 0) {
            telegram = parse(0, body, n);
            return telegram.Result;
        }
    }
    if (!lanRx_.Empty()) {
        int sourceId = 0;
        // Cleared again because a failed local read may have left bytes in the buffer.
        body.fill(0);
        const int n = ReadLanFrame(body, sourceId);
        if (n > 0) {
            telegram = parse(sourceId, body, n);
            return telegram.Result;
        }
    }
    if (k8055_ && k8055_->BoardCount() > 0) {
        // The board's result is returned as the result of the whole call.
        telegram.Result = k8055_->ReadChange(telegram);
        return telegram.Result;
    }
    return -1;
}

int TCommConF::ReadLanFrame(std::span<uint8_t> out, int& sourceId) {
    TCutReport report;
    bool beep = false;
    const int L = lanRx_.Take(out, sourceId, report, beep);
    // The beep flag comes from `lanRx_.Take`.
    if (beep) MessageBeep(kBeepHand);
    LogCutDrops(report, "LAN");
    return L;
}

// The units' calls ------------------------------------------------------------------------------

int TCommConF::FindUsbDevice(QString& descriptions) {
    // The calls below forward to the USB unit, the serial converter or the unit requests this
    // transport owns, and return their results unchanged.
    return usb_->Find(descriptions);
}

bool TCommConF::OpenUsb() {
    return usb_->Open();
}

void TCommConF::CloseUsb() {
    usb_->Close();
}

void TCommConF::PurgeUsb() {
    usb_->Purge();
}

void TCommConF::AutoDetectUsb() {
    usb_->AutoDetect();
}

int TCommConF::SendUsbFrame(QByteArrayView frame) {
    return usb_->SendUsbFrame(frame);
}

int TCommConF::OpenCom(const QString& portName) {
    return converter_->Open(portName);
}

void TCommConF::CloseCom() {
    converter_->Close();
}

bool TCommConF::ProbeSerialConverter(const QString& portName, bool keepOpen) {
    return converter_->Probe(portName, keepOpen);
}

bool TCommConF::FindSerialConverter(QString& portName, QString* openError) {
    return converter_->Find(portName, openError);
}

bool TCommConF::SendCommand(int target, uint8_t command) {
    return requests_->SendCommand(target, command);
}

int TCommConF::QueryStatus(int unit) {
    return requests_->QueryStatus(unit);
}

void TCommConF::PollReply(int kind) {
    requests_->PollReply(kind);
}

bool TCommConF::ReadEeprom(int target, uint8_t address, uint8_t count,
                           std::array<uint8_t, kEepromReplyBytes>& out) {
    return requests_->ReadEeprom(target, address, count, out);
}

bool TCommConF::WriteEeprom(int target, uint8_t address, std::span<const uint8_t> data) {
    return requests_->WriteEeprom(target, address, data);
}

void TCommConF::SendDateTime() {
    requests_->SendDateTime();
}
