// The transport's serial converter: opening its port with DTR, writing frames with the handshake
// of the lines, reading a frame from the port, and the probe that finds and identifies a
// converter by its status reply.
#include "link/CommConSerial.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "link/CommCon.h"
#include "link/Frames.h"
#include "link/LinkClock.h"
#include "link/LinkGlobals.h"
#include "link/LinkTexts.h"
#include "link/comm32ps.h"
#include "model/MsgLog.h"
#include "model/Settings.h"
#include "model/UserPort.h"

namespace {
constexpr int kQueueSize = 4096;
constexpr double kComFrameDays = 4e-5;   // 3.456 s: a frame, or CTS, must come within this
constexpr double kHandshakeDays = 6e-5;  // 5.184 s for the DTR handshake of older converters
constexpr int kHandshakePauseMs = 18;    // 2e-7 day before a frame is written
constexpr int kLinePollMs = 5;
constexpr int kWriteTimeoutMs = 900;
constexpr double kProbeReplyDays = 2.8e-6;  // 0.242 s for the status reply of a probe
constexpr int kProbeTries = 2;
constexpr int kModelTavX4a = 1, kModelTavX4b = 2, kModelNT405 = 15;
constexpr int kShortWrite = -23;
constexpr int kKindProbing = 1;

// A frame the converter cannot send (length byte below 2 or from 254) proves nothing, also where
// it lies inside another.
TFrameSum serialSum(QByteArrayView frame) {
    const int L = static_cast<uint8_t>(frame[1]);
    return L < 2 || L >= 254 ? TFrameSum::Fails : PlainFrameSum(frame);
}

// Converters of the kinds 11 to 122 want DTR dropped and CTS + carrier before each frame.
bool handshakeKind() {
    return ESInfo.CONTID >= 11 && ESInfo.CONTID <= 122;
}
}  // namespace

bool ApplyConverterModel(uint8_t modelCode) {
    switch (modelCode) {
        case kModelTavX4a:
        case kModelTavX4b:
            ESInfo.ModelName = QStringLiteral("TAV-X4");
            ESInfo.CONTID = kConverterKindTavX4;
            return true;
        case kModelNT405:
            ESInfo.ModelName = QStringLiteral("N/T405");
            ESInfo.CONTID = kConverterKindNT405;
            return true;
        default:
            return false;
    }
}

int TSerialConverter::Open(const QString& portName) {
    if (ComActive) return lastOpen_;
    const int r = ComOpen(portName, kQueueSize, kQueueSize);
    if (r < 0) {
        MessageBeep(kBeepDefault);
        lastOpen_ = r;
        return r;
    }
    if (ComHasModemLines())
        ComEscape(kComSetDtr);
    else
        LogEvent(LinkText::NoModemLines.arg(portName));
    ComActive = true;
    ESInfo.PortOpen = true;
    lastOpen_ = 1;
    portName_ = portName;
    return 1;
}

void TSerialConverter::Close() {
    ComEscape(kComClrDtr);
    ComClose();
    ComActive = false;
    ESInfo.PortOpen = false;
    held_.clear();
}

int TSerialConverter::SendComFrame(QByteArrayView frame) {
    if (Gone()) return -3;
    if (!ClearToSend()) {
        TLinkDeadline deadline(kComFrameDays);
        while (!ClearToSend()) {
            if (deadline.Passed()) return -3;
            LinkSleep(kLinePollMs);
        }
    }
    bool timedOut = false;
    if (handshakeKind()) {
        ComEscape(kComClrDtr);
        ComClearMask();
        TLinkDeadline deadline(kHandshakeDays);
        while (ComHasModemLines() && ComModemStatus() != (kComCts | kComCarrier)) {
            if (deadline.Passed()) {
                timedOut = true;
                break;
            }
            LinkSleep(kLinePollMs);
        }
    }
    LinkSleep(kHandshakePauseMs);
    int result = -3;
    if (timedOut)
        MessageBeep(kBeepHand);
    else
        result = ComWrite(reinterpret_cast<const uint8_t*>(frame.data()),
                          static_cast<int>(frame.size()), kWriteTimeoutMs);
    if (handshakeKind()) ComEscape(kComSetDtr);
    if (Gone()) return -3;
    // Part of a frame is no telegram: the unit drops it, so the caller must not count it as sent.
    if (!timedOut && result != static_cast<int>(frame.size())) result = kShortWrite;
    return result;
}

void TSerialConverter::pull() {
    if (!ComActive) return;
    const int room = kHeldMax - static_cast<int>(held_.size());
    const int queued = ComInQueue();
    if (room <= 0 || queued <= 0) return;
    std::array<uint8_t, kHeldMax> chunk;
    const int got = ComRead(chunk.data(), std::min(room, queued), 0);
    if (got <= 0) return;
    held_.append(reinterpret_cast<const char*>(chunk.data()), got);
    // The waits for the rest of a frame start again: the line is still delivering.
    lengthWait_.Restart();
    frameWait_.Restart();
    quiet_.Restart();
}

int TSerialConverter::Waiting() const {
    return static_cast<int>(held_.size()) + (ComActive ? ComInQueue() : 0);
}

void TSerialConverter::PurgeInput() {
    held_.clear();
    ComPurge(kComPurgeInput);
}

int TSerialConverter::ReadComFrame(std::span<uint8_t> out) {
    const QString source = QStringLiteral("COM");
    pull();
    const auto dropNoise = [&](qsizetype from) {
        // Everything up to the next start byte behind `from` is noise.
        qsizetype next = held_.indexOf(static_cast<char>(kFrameStart), from);
        if (next < 0) next = held_.size();
        if (next > 0) LogEvent(LinkText::DropNoise.arg(source, QString::number(next)));
        held_.remove(0, next);
    };
    const auto deliver = [&](int L) {
        std::memcpy(out.data(), held_.constData() + 2,
                    std::min(out.size(), static_cast<size_t>(L)));
    };
    // Nothing here waits for the line: what is not complete yet is kept for the next call, which
    // the receive polling makes on the next tick.
    for (;;) {
        dropNoise(0);
        if (held_.isEmpty()) return 0;
        if (held_.size() < 2) {
            // The length byte may still be on the line when the start byte came alone.
            if (!lengthWait_.Passed()) return 0;
            LogEvent(LinkText::DropCut.arg(source));
            held_.clear();
            return 0;
        }
        const int L = static_cast<uint8_t>(held_[1]);
        // An impossible length is refused at once instead of waiting for bytes it cannot use.
        if (L < 2 || L >= 254) {
            MessageBeep(kBeepHand);
            LogEvent(LinkText::DropLength.arg(source, QString::number(L)));
            held_.remove(0, 2);
            return -99;
        }
        if (held_.size() < L + 2) {
            if (!frameWait_.Passed()) return 0;
            // A frame that never completes may be a stray start byte: only that byte goes, and
            // its length byte and what follows are searched again.
            MessageBeep(kBeepHand);
            LogEvent(LinkText::DropCut.arg(source));
            dropNoise(1);
            continue;
        }
        switch (JudgeFrame(held_, L + 2, quiet_.Passed(), serialSum)) {
            case TFrameVerdict::Take:
                deliver(L);
                held_.remove(0, L + 2);
                return L;
            case TFrameVerdict::Failed:
                // Taken for a frame behind a stray start byte, these bytes may hold the good
                // frames that follow it; the parse reports this one as failed.
                deliver(L);
                dropNoise(1);
                return L;
            case TFrameVerdict::Stray:
                dropNoise(1);
                continue;
            case TFrameVerdict::Wait:
                return 0;
        }
    }
}

bool TSerialConverter::Probe(const QString& portName, bool keepOpen) {
    ClearCancelRequest();
    yielded_ = false;
    const int mine = ++lastProbe_;
    if (Open(portName) < 0) return false;
    ++probesUnderWay_;
    const struct Done {
        int& count;
        ~Done() { --count; }
    } done{probesUnderWay_};
    const auto takenOver = [&] { return lastProbe_ != mine; };

    TDeviceAddress target;
    target.Type = kTargetLocalUnit;
    target.Count = 1;
    target.Bytes[0] = kStatusSubCode;
    const uint8_t request[] = {kStatusRequestCode, kStatusRequestParam};

    TReceivedTelegram reply;
    int r = -1;
    for (int attempt = 0; attempt < kProbeTries; ++attempt) {
        PurgeInput();
        LinkSleep(5);
        if (con_.SendTelegram(target, 900, 6, request) < 1) MessageBeep(kBeepDefault);
        ProcessPendingEvents();
        if (takenOver()) {
            yielded_ = true;
            return false;
        }
        LinkSleep(5);
        TLinkDeadline deadline(kProbeReplyDays);
        for (;;) {
            r = con_.ReceiveTelegram(reply);
            if (r >= 0 || deadline.Passed() || CancelRequested()) break;
            ComWaitForBytes(std::clamp(deadline.RemainingMs(), 1, 20));
        }
        if ((r >= 0 && reply.Payload[2] != 0) || CancelRequested()) break;
    }

    bool found = false;
    if (r >= 0 && reply.Payload[2] != 0 && reply.Routing.Type == kTargetLocalUnit &&
        DeviceAddressIs(reply.Routing, 1) && DeviceAddressIs(reply.Source, 2) &&
        reply.Payload[0] == kStatusRequestCode) {
        ESInfo.FirmwareVersion = static_cast<uint16_t>(FirmwareVersionFromByte(reply.Payload[2]));
        ApplyConverterModel(reply.Payload[1]);
        ESInfo.COMNAM = portName;
        con_.SetThermostatCentralCode(reply.Payload[5]);
        found = true;
    }
    if (keepOpen && found) {
        ESInfo.PortOpen = true;
        ESInfo.InterfaceFound = true;
    } else {
        Close();
    }
    return found;
}

bool TSerialConverter::Find(QString& portName, QString* openError) {
    const QString named = portName;
    bool found = false;
    if (!named.isEmpty()) {
        found = Probe(named, true);
        if (yielded_) return false;
        if (!found && openError) *openError = ComOpenError();
    }
    if (found) return true;
    // The kind says "probing" only while the ports are tried; nothing found keeps the old one.
    const int32_t kind = ESInfo.CONTID;
    ESInfo.CONTID = kKindProbing;
    for (const QString& port : ComPortNames()) {
        // A probe of another use took the port over: the search ends with it.
        if (found || CancelRequested() || yielded_) break;
        if (port == named || ComDevicePath(named) == port) continue;
        portName = port;
        found = Probe(portName, true);
    }
    if (!found) ESInfo.CONTID = kind;
    return found;
}

bool TSerialConverter::ClearToSend() {
    return !ComHasModemLines() || (ComModemStatus() & kComCts) != 0;
}

bool TSerialConverter::Gone() {
    if (!ComActive || !ComLineGone()) return false;
    con_.InterfaceLost(false, portName_);
    return true;
}
