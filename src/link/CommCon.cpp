// The transport's sending and receiving: the frame for each telegram kind, the radio spacing, the
// choice of interface, the thermostat records, and the receive sources polled in their order.
#include "link/CommCon.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

#include "link/FTDI_Interf.h"
#include "link/LinkClock.h"
#include "link/LinkGlobals.h"
#include "link/LinkTexts.h"
#include "link/LinkUser.h"
#include "link/comm32ps.h"
#include "model/DeviceModels.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/TQWQueue.h"
#include "model/UserPort.h"

TCommConF* CommConF = nullptr;

namespace {
constexpr int kRecTimerMs = 1000;
constexpr int kNoHardwareTicks = 25;
constexpr int kClientNotReadyTicks = 15;
constexpr int kThermostatDataOffset = 9;  // frame byte of the first thermostat data byte
}  // namespace

TCommConF::TCommConF(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("CommConF"));
    LastRadioTime = Now();
    RecTimer = new QTimer(this);
    RecTimer->setObjectName(QStringLiteral("RecTimer"));
    RecTimer->setInterval(kRecTimerMs);
    connect(RecTimer, &QTimer::timeout, this, [this] { PollReply(UnitReply.AwaitedReply); });
    ftdiThread_ = std::make_unique<TFTDIThread>([this] {
        // On the reader thread: only flags and a queued wake-up, coalesced until it is handled.
        dataReady_ = true;
        if (!notifyPending_.exchange(true))
            QMetaObject::invokeMethod(this, &TCommConF::WMFtdiData, Qt::QueuedConnection);
    });
    if (!CommConF) CommConF = this;
}

TCommConF::~TCommConF() {
    ftdiThread_->Suspend();
    if (UsbActive) CloseUsb();
    if (ComActive) CloseCom();
    if (CommConF == this) CommConF = nullptr;
}

void TCommConF::WMFtdiData() {
    notifyPending_ = false;
    ReportFtdiStatus(QStringLiteral("FT_Read"), ftdiThread_->TakeReadError());
    if (usbGone()) return;
    Q_EMIT FtdiData();
}

// Sending ----------------------------------------------------------------------------------------

void TCommConF::waitRadioSpacing() {
    const double since = Now() - LastRadioTime;
    if (since > kRadioSpacingDays) return;
    // A last radio time in the future (the clock was set back) costs one full spacing, no more.
    const double left = since < 0 ? kRadioSpacingDays : kRadioSpacingDays - since;
    const int maxMs = static_cast<int>(std::ceil(kRadioSpacingDays * kMSecsPerDay));
    LinkSleep(std::min(maxMs, static_cast<int>(std::floor(left * kMSecsPerDay)) + 1));
}

QByteArray TCommConF::BuildFrame(int kind, int len, std::span<const uint8_t> data,
                                 const TDeviceAddress& target) {
    QByteArray frame = BuildTelegramFrame(target, kind, len, data);
    if (!frame.isEmpty() && KindKeepsRadioSpacing(kind)) waitRadioSpacing();
    return frame;
}

int TCommConF::sendToLan(int target, QByteArrayView frame) {
    const int result = lan_ ? lan_->SendLanFrame(target, frame) : -6;
    if (!lan_) {
        // Without the LAN server no unit has a connection slot: as the server would tell it.
        const int unit = InterfaceOfType(target).value_or(0);
        const QString text = LinkText::ClientNotReady.arg(unit);
        LogEvent(text);
        LinkUser().ShowMessage(text, kClientNotReadyTicks);
    }
    return result;
}

int TCommConF::WriteFrame(int target, QByteArrayView frame) {
    if (target > kTargetLanRadio) {
        if (!InterfaceOfType(target)) return -6;
        return sendToLan(target, frame);
    }
    if (UsbActive) return SendUsbFrame(frame);
    if (ComActive) return SendComFrame(frame);
    return 0;
}

bool TCommConF::ClearToSend() {
    if (UsbActive) {
        FtdiGetModemStatus();
        if (usbGone()) return true;
        return (FtdiModemStatus & kModemCts) != 0;
    }
    if (ComActive) return !ComHasModemLines() || (ComModemStatus() & kComCts) != 0;
    return true;
}

void TCommConF::interfaceLost(bool usb, const QString& name) {
    if (usb)
        CloseUsb();
    else
        CloseCom();
    lostName_ = name;
    lostUsb_ = usb;
    lostDropsLogged_ = false;
    LogEvent(LinkText::LineLost.arg(name));
}

bool TCommConF::usbGone() {
    if (FtdiTakeUnitGone().isEmpty() || !UsbActive) return false;
    interfaceLost(true, USBDevNam);
    return true;
}

bool TCommConF::comGone() {
    if (!ComActive || !ComLineGone()) return false;
    interfaceLost(false, comPortName_);
    return true;
}

void TCommConF::ReopenLostInterface() {
    lostDropsLogged_ = false;
    if (lostName_.isEmpty() || UsbActive || ComActive) return;
    bool back = false;
    if (lostUsb_) {
        back = OpenUsb();
    } else {
        // The stored port: the user may have named the converter's new one meanwhile.
        const QString port = ESInfo.COMNAM.isEmpty() ? lostName_ : ESInfo.COMNAM;
        back = ProbeSerialConverter(port, true);
        if (back) lostName_ = port;
    }
    if (!back) return;
    LogEvent(LinkText::LineBack.arg(lostName_));
    lostName_.clear();
}

int TCommConF::SendTelegram(const TDeviceAddress& target, int kind, int len,
                            std::span<const uint8_t> data) {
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
        handedOver = true;
    } else if (target.Type == kTargetRadio || target.Type == kTargetLocalUnit) {
        if (!UsbActive && !ComActive && !lostName_.isEmpty()) {
            if (!lostDropsLogged_) LogEvent(LinkText::LineLostDrops.arg(lostName_));
            lostDropsLogged_ = true;
            return -1;
        }
        if (UsbActive || ComActive) {
            frame = BuildFrame(kind, len, data, target);
            if (!frame.isEmpty()) result = UsbActive ? SendUsbFrame(frame) : SendComFrame(frame);
            handedOver = true;
        }
    } else if (target.Type == kTargetK8055 && k8055_ && k8055_->BoardCount() > 0) {
        k8055_->WriteOutput(target, data.empty() ? 0 : data[0]);
        result = 1;
        handedOver = true;
    }
    if (!handedOver) {
        const auto& a = target.Bytes;
        const QString text =
            LinkText::NoHardware + LinkText::ForTarget +
            QStringLiteral("%1/%2-%3-%4").arg(target.Type).arg(a[0]).arg(a[1]).arg(a[2]);
        LogEvent(text);
        LinkUser().ShowMessage(text, kNoHardwareTicks);
        return -1;
    }
    LastRadioTime = Now();
    // Only a telegram that went out waits for its confirmation and uses up credit.
    if (IsRoomController(kind) && result > 0) recordThermostat(*iface, target, len, frame);
    return result;
}

void TCommConF::recordThermostat(int iface, const TDeviceAddress& target, int len,
                                 const QByteArray& frame) {
    if (TQWSentCount[iface] > kTQWSlots - 1) {
        LogEvent(LinkText::TqwBufferFull + QStringLiteral(" 2->") + QString::number(iface));
        LinkUser().Beep(kBeepHand);
        return;
    }
    const TDateTime now = Now();
    const int m = std::clamp(len - 4, 0, kTQWDataBytes);
    std::array<uint8_t, kTQWDataBytes> bytes{};
    for (int i = 0; i < m && kThermostatDataOffset + i < frame.size(); ++i)
        bytes[i] = static_cast<uint8_t>(frame[kThermostatDataOffset + i]);
    TQWLastSendTime[iface] = now;
    AppendTQWQueueEntry(iface, target, std::span<const uint8_t>(bytes.data(), m), now);
    TQWLastSent[iface].Adr = target;
    TQWLastSent[iface].DataLen = static_cast<uint8_t>(m);
    TQWLastSent[iface].DataBytes = bytes;
    TimeAccount[iface] -= m + 3;
}

// Receiving --------------------------------------------------------------------------------------

void TCommConF::noteDrops(const TCutReport& r, const char* source) {
    const QString src = QString::fromLatin1(source);
    if (r.noiseDropped > 0) LogEvent(LinkText::DropNoise.arg(src).arg(r.noiseDropped));
    if (r.tailDropped > 0) LogEvent(LinkText::DropTail.arg(src).arg(r.tailDropped));
    if (r.oversize) LogEvent(LinkText::DropLength.arg(src).arg(r.badLength));
    if (r.overflowDropped > 0) LogEvent(LinkText::DropOverflow.arg(src).arg(r.overflowDropped));
}

TReceivedTelegram TCommConF::parse(int sourceId, std::span<const uint8_t> body, int len) {
    TReceivedTelegram t =
        ParseFrame(sourceId, QByteArrayView(reinterpret_cast<const char*>(body.data()), len));
    if (IsRadioSourceType(t.Source.Type)) LastRadioTime = Now();
    if (t.Result == -2)
        LogEvent(LinkText::DropChecksum.arg(
            sourceId > kTargetLanRadio ? QStringLiteral("LAN") : QStringLiteral("USB/COM")));
    return t;
}

int TCommConF::ReceiveTelegram(TReceivedTelegram& telegram) {
    telegram = TReceivedTelegram{};
    std::array<uint8_t, kPayloadRoom> body{};
    if (UsbActive) {
        if (FtdiQueueLength() > 0 || usbRx_.Count() > 0) {
            const int n = ReadUsbFrame(body);
            if (n > 0) {
                telegram = parse(0, body, n);
                return telegram.Result;
            }
        }
    } else if (ComActive && !comGone() && ComInQueue() > 0) {
        const int n = ReadComFrame(body);
        if (n > 0) {
            telegram = parse(0, body, n);
            return telegram.Result;
        }
    }
    if (!lanRx_.Empty()) {
        int sourceId = 0;
        body.fill(0);
        const int n = ReadLanFrame(body, sourceId);
        if (n > 0) {
            telegram = parse(sourceId, body, n);
            return telegram.Result;
        }
    }
    if (k8055_ && k8055_->BoardCount() > 0) {
        telegram.Result = k8055_->ReadChange(telegram);
        return telegram.Result;
    }
    return -1;
}

int TCommConF::ReadUsbFrame(std::span<uint8_t> out) {
    const TDateTime now = Now();
    if (now - lastUsbRead_ > 1e-5) {
        // Bytes older than 0.864 s belong to nothing that can still complete.
        if (usbRx_.Count() > 0) {
            LogEvent(LinkText::DropStale.arg(QStringLiteral("USB")).arg(usbRx_.Count()));
            LinkUser().Beep(kBeepHand);
        }
        usbRx_.Clear();
    }
    lastUsbRead_ = now;

    if (FtdiQueueLength() > 0 && usbRx_.Count() < TUsbRxBuffer::kAppendBelow) {
        int q = FtdiQueueLength();
        // A short frame may still be on its way: up to 90 ms for at least 11 bytes.
        TLinkDeadline shortWait(90.0 / kMSecsPerDay);
        while (q + usbRx_.Count() < 11 && !shortWait.Passed()) {
            LinkSleep(20);
            q = FtdiQueueLength();
        }
        if (q + usbRx_.Count() >= TUsbRxBuffer::kOverflow) {
            LogEvent(LinkText::DropOverflow.arg(QStringLiteral("USB")).arg(q + usbRx_.Count()));
            PurgeUsb();
            LinkUser().Beep(kBeepHand);
        } else {
            std::array<uint8_t, TUsbRxBuffer::kSize> chunk;
            const int got = FtdiRead(chunk.data(), q);
            usbRx_.Append(std::span<const uint8_t>(chunk.data(), got));
        }
    }

    TCutReport report;
    const int L = usbRx_.Cut(out, report);
    if (report.oversize) {
        PurgeUsb();
        LinkUser().Beep(kBeepHand);
    }
    noteDrops(report, "USB");
    return L;
}

int TCommConF::ReadLanFrame(std::span<uint8_t> out, int& sourceId) {
    TCutReport report;
    bool beep = false;
    const int L = lanRx_.Take(out, sourceId, report, beep);
    if (beep) LinkUser().Beep(kBeepHand);
    noteDrops(report, "LAN");
    return L;
}
