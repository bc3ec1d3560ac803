// Requests to the central units themselves: one-byte commands, the status query that identifies a
// unit, EEPROM reads and writes, and the date-and-time telegram; replies are awaited in a local
// event loop while a one-second timer polls for them.
#include "link/CommConUnit.h"

#include <algorithm>

#include "link/CommCon.h"
#include "link/CommConSerial.h"
#include "link/CommConUsb.h"
#include "link/FTDI_Interf.h"
#include "link/LinkClock.h"
#include "link/LinkGlobals.h"
#include "link/LinkTexts.h"
#include "link/comm32ps.h"
#include "model/Settings.h"
#include "model/StartupDefs.h"
#include "model/UserPort.h"

namespace {
// Waits are fractions of a day, as WaitProcessingEvents takes them.
constexpr double kStatusWaitDays = 8e-5;  // 6.912 s per try
constexpr double kEepromWaitDays = 2e-4;  // 17.28 s per try
// With three tries a status query that gets no answer takes about 3 × 6.912 = 20.7 s, and an
// EEPROM read about 3 × 17.28 = 51.8 s.
constexpr int kStatusTries = 3;
constexpr int kEepromTries = 3;
constexpr int kRawReplyPauseMs = 15;
constexpr int kPollMs = 1000;
constexpr int kFirstLanUnit = 1001;
// Both bounds are exclusive: QueryStatus accepts a read byte as MaxInterfaceIdx only from 4
// through 32.
constexpr int kMaxIndexByteLow = 3, kMaxIndexByteHigh = 33;

// Maps the model byte of a status reply to the name and CONTID stored in ESInfo; a code missing
// from the table, such as 3, is not accepted over USB.
struct UnitModel {
    int code;
    const char* name;
    int kind;
};
// model code  name          interface kind
constexpr UnitModel kUsbModels[] = {
    {1, "ZVK 620 PC", 1},
    {2, "ZVK 620 PC", 1},
    {4, "ZVK 640 PC", 2},
    {5, "ZVK 660 PC", 3},
};

// Either value means the unit on USB or on the serial converter; PollReply polls locally for these
// and on the LAN for every other target.
bool isLocalTarget(int target) {
    return target == 0 || target == kTargetLocalUnit;
}

// The reply to a raw read: the bytes after the length byte, as ReplyBuffer holds them.
void setRawReply(TReceivedTelegram& reply, std::span<const uint8_t> bytes, int len) {
    // The record is reset first so that routing and source of an earlier reply do not survive.
    // Result and Length keep len even beyond kPayloadRoom; only PayloadLen is clamped, and a
    // negative len copies nothing.
    reply = TReceivedTelegram{};
    reply.Result = reply.Length = len;
    const int n = std::clamp(len, 0, kPayloadRoom);
    std::copy_n(bytes.begin(), n, reply.Payload.begin());
    reply.PayloadLen = n;
}

// Payload byte 4 tells the two raw reply kinds apart; any other kind, status included, never
// matches here, since status replies come through the telegram parser.
bool rawReplyIs(int kind, const TReceivedTelegram& reply) {
    if (kind == kReplyEepromRead) return reply.Payload[4] == kEepromRead;
    if (kind == kReplyEepromWrite) return reply.Payload[4] == kFrameTypeRadio;
    return false;
}
}  // namespace

TUnitRequests::TUnitRequests(TCommConF& con) : con_(con) {
    pollTimer_.setObjectName(QStringLiteral("RecTimer"));
    pollTimer_.setInterval(kPollMs);
    QObject::connect(&pollTimer_, &QTimer::timeout, &pollTimer_,
                     [this] { PollReply(UnitReply.AwaitedReply); });
}

bool TUnitRequests::SendCommand(int target, uint8_t command) {
    // The radio target is sent to the local unit, like target 0.
    if (target == kTargetRadio) target = 0;
    if (target == 0 && !UsbActive && !ComActive) return false;
    // A LAN target must map to an interface whose link is present and ready before anything is
    // written.
    if (target > kTargetLanRadio) {
        const std::optional<int> unit = InterfaceOfType(target);
        TLanLink* lan = con_.LanLink();
        if (!unit || !lan || !lan->UnitReady(*unit)) return false;
    }
    const QByteArray frame = BuildUnitCommandFrame(command);
    // A short write and a failed write, with a negative result, both count as failure.
    if (con_.WriteFrame(target, frame) < frame.size()) {
        MessageBeep(kBeepHand);
        return false;
    }
    return true;
}

// Runs the local event loop until PollReply sets ReplyArrived or the days elapse. The timer stops
// either way, so no poll outlives the request.
bool TUnitRequests::waitForReply(double days) {
    pollTimer_.start();
    const bool arrived = WaitProcessingEvents([] { return UnitReply.ReplyArrived; }, days);
    pollTimer_.stop();
    return arrived;
}

int TUnitRequests::QueryStatus(int unit) {
    // A request started while another waits would overwrite the reply that one waits for.
    if (waiting_) {
        MessageBeep(kBeepHand);
        return -1;
    }
    // The local unit without an open port gives -1 without a beep.
    if (unit == 0 && !UsbActive && !ComActive) return -1;

    TDeviceAddress target;
    // That type is also what a LAN status reply's source must equal in pollLanReply.
    target.Type = unit == 0 ? kTargetLocalUnit : unit + 2000;
    target.Count = 1;
    target.Bytes[0] = kStatusSubCode;
    const uint8_t request[] = {kStatusRequestCode, kStatusRequestParam};
    // Kind, flag and target are set before sending, because PollReply matches replies against
    // them.
    TReplyRecord& rec = UnitReply;
    rec.AwaitedReply = kReplyStatus;
    rec.ReplyArrived = false;
    rec.AwaitedTarget = static_cast<int16_t>(target.Type);

    waiting_ = true;
    LinkSleep(10);
    SetBusyCursor(true);
    for (int attempt = 0; attempt < kStatusTries; ++attempt) {
        // Before each try, bytes already in the LAN receive buffer are dropped, so that an earlier
        // frame is not taken as this reply.
        if (rec.AwaitedTarget > kTargetLanRadio) con_.LanRxBuffer().Clear();
        // A send that writes nothing ends the query at once, restoring the cursor and the waiting
        // flag.
        if (con_.SendTelegram(target, 900, 6, request) < 1) {
            MessageBeep(kBeepHand);
            SetBusyCursor(false);
            waiting_ = false;
            return -1;
        }
        waitForReply(kStatusWaitDays);
        // A reply whose payload byte 2 is zero counts as no answer, and the query is sent again.
        if (rec.ReplyArrived && rec.Reply.Payload[2] != 0) break;
    }
    SetBusyCursor(false);
    waiting_ = false;
    if (!rec.ReplyArrived || rec.Reply.Payload[2] == 0) return -1;

    const TReceivedTelegram& r = rec.Reply;
    bool valid = false;
    int result = -1;
    // Only a one-byte routing to the local unit or a LAN unit, a two-byte source and the echoed
    // request code are accepted; anything else keeps result at -1 and beeps.
    if (DeviceAddressIs(r.Routing, 1) &&
        (r.Routing.Type == kTargetLocalUnit || r.Routing.Type > kTargetLanUnit) &&
        DeviceAddressIs(r.Source, 2) && r.Payload[0] == kStatusRequestCode) {
        ESInfo.CONTID = 1;
        const int version = FirmwareVersionFromByte(r.Payload[2]);
        if (unit < kTargetLanRadio) {
            ESInfo.FirmwareVersion = static_cast<uint16_t>(version);
            // On the serial port a converter's own model codes keep it a converter, so that the
            // next start probes it again.
            valid = ComActive && !UsbActive && ApplyConverterModel(r.Payload[1]);
            // Once valid is set, the remaining entries are skipped. For example, model byte 4
            // gives ZVK 640 PC with CONTID 2.
            for (const UnitModel& m : kUsbModels) {
                if (valid || m.code != r.Payload[1]) continue;
                ESInfo.ModelName = QString::fromLatin1(m.name);
                ESInfo.CONTID = m.kind;
                valid = true;
            }
        } else {
            // LAN units keep their firmware version in the LAN link, indexed by unit minus
            // kTargetLanRadio, since several may be connected.
            if (TLanLink* lan = con_.LanLink())
                lan->SetUnitFirmware(unit - kTargetLanRadio, version);
            ESInfo.CONTID = 2;
            valid = true;
        }
        result = r.Payload[5];
        // WriteEeprom puts EepromKeyByte into every write frame; only the local unit and the first
        // LAN unit set it.
        if (unit == 0 || unit == kFirstLanUnit) EepromKeyByte = r.Payload[7];
        if (unit == kFirstLanUnit) {
            // ReadEeprom is allowed here because waiting_ was already cleared; of the bytes read,
            // only the first is used.
            std::array<uint8_t, kEepromReplyBytes> bytes{};
            if (ReadEeprom(kFirstLanUnit, 0, 1, bytes) && bytes[0] > kMaxIndexByteLow &&
                bytes[0] < kMaxIndexByteHigh)
                MaxInterfaceIdx = bytes[0];
        }
    }
    if (!valid) MessageBeep(kBeepHand);
    // PortOpen follows this query's outcome, even when opening the port had set it before.
    ESInfo.PortOpen = valid;
    return result;
}

bool TUnitRequests::pollLocalReply(int kind, TReceivedTelegram& reply) {
    // The unit answers on USB when that is open, else on the serial converter.
    const bool usb = UsbActive;
    if (!usb && !ComActive) return false;
    if (kind == kReplyStatus) {
        TReceivedTelegram t;
        // Only a telegram whose source is the local unit counts as the status reply.
        if (con_.ReceiveTelegram(t) > 0 && t.Source.Type == kTargetLocalUnit) {
            reply = t;
            return true;
        }
        return false;
    }
    // On USB, bytes already moved into the reassembly buffer count as waiting too.
    const auto waiting = usb ? FtdiQueueLength() + con_.Usb().Buffered() : con_.Converter().Waiting();
    // Three bytes or fewer are not yet worth reading; the pause before reading lets the rest of
    // the frame arrive.
    if (waiting <= 3) return false;
    LinkSleep(kRawReplyPauseMs);
    std::array<uint8_t, kPayloadRoom> raw{};
    const int n = usb ? con_.Usb().ReadUsbFrame(raw) : con_.Converter().ReadComFrame(raw);
    // A serial frame of no more than its head is no reply.
    if (n <= (usb ? 0 : 5)) return false;
    TReceivedTelegram t;
    setRawReply(t, raw, n);
    // Only the awaited raw kind is handed back; any other frame yields false.
    if (!rawReplyIs(kind, t)) return false;
    reply = t;
    return true;
}

bool TUnitRequests::pollLanReply(int kind, TReceivedTelegram& reply) {
    TReplyRecord& rec = UnitReply;
    const std::optional<int> unit = InterfaceOfType(rec.AwaitedTarget);
    TLanLink* lan = con_.LanLink();
    // An unknown interface or interface 0, an empty buffer or a link that is not ready means
    // nothing is polled.
    if (!unit || *unit == 0 || con_.LanRxBuffer().Empty() || !lan || !lan->UnitReady(*unit))
        return false;
    if (kind == kReplyStatus) {
        TReceivedTelegram t;
        if (con_.ReceiveTelegram(t) > 0 && t.Source.Type == rec.AwaitedTarget) {
            reply = t;
            return true;
        }
        return false;
    }
    if (con_.LanRxBuffer().Count() <= 3) return false;
    LinkSleep(kRawReplyPauseMs);
    std::array<uint8_t, kPayloadRoom> raw{};
    int sourceId = 0;
    const int n = con_.ReadLanFrame(raw, sourceId);
    if (n <= 0) return false;
    TReceivedTelegram t;
    setRawReply(t, raw, n);
    // From now on, the awaited target is the id that actually answered, and the reply is marked
    // with it.
    rec.AwaitedTarget = static_cast<int16_t>(sourceId);
    t.Routing.Type = t.Source.Type = sourceId;
    reply = t;
    // The reply is filled even when it does not match, but PollReply stores it only when this
    // returns true; a frame needs more than 5 bytes to match.
    return n > 5 && rawReplyIs(kind, t);
}

void TUnitRequests::PollReply(int kind) {
    TReplyRecord& rec = UnitReply;
    TReceivedTelegram reply;
    const bool arrived =
        isLocalTarget(rec.AwaitedTarget) ? pollLocalReply(kind, reply) : pollLanReply(kind, reply);
    if (!arrived) return;
    rec.Reply = reply;
    rec.ReplyArrived = true;
    // The timer stops once a reply is stored, so later ticks cannot overwrite it.
    pollTimer_.stop();
}

bool TUnitRequests::ReadEeprom(int target, uint8_t address, uint8_t count,
                               std::array<uint8_t, kEepromReplyBytes>& out) {
    if (waiting_) {
        MessageBeep(kBeepHand);
        return false;
    }
    TReplyRecord& rec = UnitReply;
    rec.ReplyArrived = false;
    waiting_ = true;
    // The read is resent until a reply arrives or three tries pass; each missed try beeps.
    for (int attempt = 0; attempt < kEepromTries && !rec.ReplyArrived; ++attempt) {
        // On USB to the local unit, both FTDI buffers are purged so bytes from an earlier exchange
        // are not read as this reply.
        if (target == 0 && UsbActive) {
            FtdiPurgeTx();
            FtdiPurgeRx();
            LinkSleep(20);
        }
        const QByteArray frame = BuildEepromReadFrame(address, count);
        if (con_.WriteFrame(target, frame) < frame.size()) {
            waiting_ = false;
            return false;
        }
        rec.AwaitedTarget = static_cast<int16_t>(target);
        rec.AwaitedReply = kReplyEepromRead;
        rec.ReplyArrived = false;
        if (!waitForReply(kEepromWaitDays)) MessageBeep(kBeepHand);
    }
    waiting_ = false;
    if (!rec.ReplyArrived) return false;
    // The reply's EEPROM bytes begin at payload index 7; count is not checked against them.
    std::copy_n(rec.Reply.Payload.begin() + 7, kEepromReplyBytes, out.begin());
    return true;
}

bool TUnitRequests::WriteEeprom(int target, uint8_t address, std::span<const uint8_t> data) {
    const std::optional<int> unit = InterfaceOfType(target);
    // The frame depends on firmware: the local unit's from ESInfo, a LAN unit's from the link, or
    // 0 when interface or link is missing.
    int version = ESInfo.FirmwareVersion;
    if (target > kTargetLanRadio) {
        TLanLink* lan = con_.LanLink();
        version = unit && lan ? lan->UnitFirmware(*unit) : 0;
    }
    const QByteArray frame = BuildEepromWriteFrame(address, data, version, EepromKeyByte);
    // No reply is awaited; only a complete write counts as success.
    if (con_.WriteFrame(target, frame) == frame.size()) return true;
    MessageBeep(kBeepHand);
    ShowErrorBox(LinkText::EepromWriteError);
    return false;
}

void TUnitRequests::SendDateTime() {
    TDeviceAddress target;
    target.Type = kTargetLocalUnit;
    target.Count = 1;
    target.Bytes[0] = kDateTimeSubCode;
    const auto data = DateTimeTelegramData(Now());
    // A failed send only beeps; there is no retry.
    if (con_.SendTelegram(target, 102, 12, data) < 1) MessageBeep(kBeepHand);
}
