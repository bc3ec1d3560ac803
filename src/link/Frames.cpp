// Building and taking apart the telegram frame: the frame builds of the telegram kinds, the
// unit requests, and the decoding of received frames by their source.
#include "link/Frames.h"

#include <algorithm>

#include "model/DeviceModels.h"

namespace {

constexpr int kFamilyBatteryBit = 0x40;
constexpr uint8_t kAlarmCodes[] = {0x00, 0xDC, 0x79, 0xA6};  // by d0 = 1, 2, 3

uint8_t dataAt(std::span<const uint8_t> data, int i) {
    return i >= 0 && i < static_cast<int>(data.size()) ? data[i] : 0;
}

QByteArray header(int len, uint8_t frameType) {
    QByteArray f;
    f.reserve(len + 2);
    f.append(static_cast<char>(kFrameStart));
    f.append(static_cast<char>(len & 0xFF));
    f.append(static_cast<char>(frameType));
    f.append('\0');  // checksum, sealed last
    return f;
}

void put(QByteArray& f, int v) {
    f.append(static_cast<char>(v & 0xFF));
}

// A radio frame up to its data: the header, 02 01, the telegram's sub-kind and the leading bytes
// of the target address that the sub-kind carries.
QByteArray radioHead(int len, uint8_t subKind, std::span<const uint8_t> address) {
    QByteArray f = header(len, kFrameTypeRadio);
    put(f, 0x02);
    put(f, 0x01);
    put(f, subKind);
    for (uint8_t b : address) put(f, b);
    return f;
}

// The length byte L of each build for the length argument n.
int lengthByteOf(TFrameBuild build, int len) {
    switch (build) {
        case TFrameBuild::Unit:
            return len;
        case TFrameBuild::Radio:
        case TFrameBuild::SwitchSocket:
        case TFrameBuild::Breaker:
            return len + 4;
        case TFrameBuild::Thermostat:
            return len + 3;
        case TFrameBuild::AlarmDialer:
            return len + 5;
        case TFrameBuild::None:
        case TFrameBuild::Count:
            break;
    }
    return 0;
}

}  // namespace

uint8_t FrameChecksum(QByteArrayView bytes) {
    unsigned sum = 0;
    for (char c : bytes) sum += static_cast<uint8_t>(c);
    return static_cast<uint8_t>(sum & 0xFF);
}

void SealFrame(QByteArray& frame) {
    if (frame.size() < kFrameHeader) return;
    frame[3] = static_cast<char>(FrameChecksum(QByteArrayView(frame).sliced(kFrameHeader)));
}

std::optional<int> InterfaceOfType(int type) {
    int n = 0;
    if (type > kTargetLanUnit)
        n = type - kTargetLanUnit;
    else if (type > kTargetLanRadio)
        n = type - kTargetLanRadio;
    else
        return 0;
    if (n < 1 || n > kLanUnits) return std::nullopt;
    return n;
}

TFrameBuild FrameBuildOfKind(int kind) {
    return DeviceModelOf(kind).frame;
}

bool KindKeepsRadioSpacing(int kind) {
    switch (FrameBuildOfKind(kind)) {
        case TFrameBuild::Radio:
        case TFrameBuild::SwitchSocket:
        case TFrameBuild::Breaker:
        case TFrameBuild::Thermostat:
            return true;
        case TFrameBuild::None:
        case TFrameBuild::Unit:
        case TFrameBuild::AlarmDialer:
        case TFrameBuild::Count:
            return false;
    }
    return false;
}

QByteArray BuildTelegramFrame(const TDeviceAddress& target, int kind, int len,
                              std::span<const uint8_t> data) {
    if (len < 1) return {};
    const TFrameBuild build = FrameBuildOfKind(kind);
    // A frame whose length byte cannot say how long it is would be misread by every receiver.
    const int L = lengthByteOf(build, len);
    if (L > 0xFF) return {};
    const int nData = std::max(0, len - 4);
    const auto& a = target.Bytes;
    QByteArray f;
    switch (build) {
        case TFrameBuild::None:
        case TFrameBuild::Count:
            return {};
        case TFrameBuild::Unit: {
            const uint8_t type =
                target.Type > kTargetLanUnit ? kFrameTypeUnit : static_cast<uint8_t>(target.Type);
            f = header(len, type);
            put(f, a[0]);  // the request's sub-code
            put(f, 0x01);
            for (int i = 0; i < nData; ++i) put(f, dataAt(data, i));
            break;
        }
        case TFrameBuild::Breaker: {
            f = radioHead(len + 4, 0x04, std::span(a).first(2));
            // d0 takes the place of the device address; d3 goes out twice.
            for (int i = 0; i < nData + 1; ++i) put(f, dataAt(data, i <= 3 ? i : i - 1));
            break;
        }
        case TFrameBuild::Radio:
        case TFrameBuild::SwitchSocket: {
            f = radioHead(len + 4, 0x01, std::span(a).first(3));
            for (int i = 0; i < nData; ++i) {
                uint8_t d = dataAt(data, i);
                if (i == 0 && build == TFrameBuild::SwitchSocket && d == 1) d = 0x11;
                put(f, d);
            }
            break;
        }
        case TFrameBuild::Thermostat: {
            f = radioHead(len + 3, IsRoomController(kind) ? 0x83 : 0x03, std::span(a).first(2));
            for (int i = 0; i < nData; ++i) put(f, dataAt(data, i));
            break;
        }
        case TFrameBuild::AlarmDialer: {
            const uint8_t d0 = dataAt(data, 0);
            const uint8_t c = d0 >= 1 && d0 <= 3 ? kAlarmCodes[d0] : 0x00;
            const uint8_t body[] = {0x02, 0x01, 0x08, c,
                                    a[0], 0x00, 0xE2, static_cast<uint8_t>(c ^ a[0] ^ 0x00 ^ 0xE2)};
            f = header(len + 5, kFrameTypeRadio);
            // The frame is n + 7 bytes whatever n is: the fixed body is cut or padded with 0.
            for (int i = 0; i < len + 3; ++i) put(f, i < 8 ? body[i] : 0);
            break;
        }
    }
    // Below n = 4 the fixed bytes outnumber the length: the frame keeps the length it announces.
    f.truncate(L + 2);
    SealFrame(f);
    return f;
}

QByteArray BuildUnitCommandFrame(uint8_t command) {
    const bool start = command == kCmdStart;
    QByteArray f = header(start ? 6 : 5, kFrameTypeRadio);
    put(f, kFrameTypeUnit);
    put(f, 0x01);
    put(f, command);
    if (start) put(f, 0x02);
    SealFrame(f);
    return f;
}

QByteArray BuildEepromReadFrame(uint8_t address, uint8_t count) {
    QByteArray f = header(8, kFrameTypeRadio);
    for (int b : {int(kFrameTypeUnit), 0x01, int(kEepromRead), address ^ kEepromReadGuardKey,
                  int(address), int(count)})
        put(f, b);
    SealFrame(f);
    return f;
}

uint8_t EepromWriteGuard(uint8_t firstData, int firmwareVersion, uint8_t keyByte) {
    const uint8_t key = firmwareVersion < kEepromKeyFirmware ? kEepromWriteGuardKey : keyByte;
    return firstData ^ key;
}

QByteArray BuildEepromWriteFrame(uint8_t address, std::span<const uint8_t> data,
                                 int firmwareVersion, uint8_t keyByte) {
    const int n = std::min<int>(static_cast<int>(data.size()), kEepromMaxWrite);
    QByteArray f = header(n + 8, kFrameTypeRadio);
    put(f, kFrameTypeUnit);
    put(f, 0x01);
    put(f, kEepromWrite);
    put(f, EepromWriteGuard(dataAt(data, 0), firmwareVersion, keyByte));
    put(f, address);
    put(f, n);
    for (int i = 0; i < n; ++i) put(f, data[i]);
    SealFrame(f);
    return f;
}

std::array<uint8_t, 8> DateTimeTelegramData(TDateTime dt) {
    int y, mo, d, h, mi, s, ms;
    DecodeDate(dt, y, mo, d);
    DecodeTime(dt, h, mi, s, ms);
    return {0x20,
            static_cast<uint8_t>(y % 100),
            static_cast<uint8_t>(mo),
            static_cast<uint8_t>(d),
            static_cast<uint8_t>(h),
            static_cast<uint8_t>(mi),
            static_cast<uint8_t>(s),
            static_cast<uint8_t>(DayOfWeek(dt) - 1)};
}

int FirmwareVersionFromByte(uint8_t b) {
    const int hundreds = b / 100, tens = b / 10 % 10, ones = b % 10;
    if (ones > 2) return ones * 100 + tens * 10 + hundreds;
    return b;
}

bool IsRadioType(int type) {
    return type == kTargetRadio || (type > kTargetLanRadio && type <= kTargetLanRadioLast);
}

TReceivedTelegram ParseFrame(int sourceId, QByteArrayView body) {
    // b(k) is frame byte k + 2. Everything beyond the frame reads as 0.
    std::array<uint8_t, kPayloadRoom + 16> b{};
    const int L = std::min<int>(static_cast<int>(body.size()), kPayloadRoom);
    std::copy_n(reinterpret_cast<const uint8_t*>(body.data()), L, b.begin());

    TReceivedTelegram t;
    t.Length = L;
    auto putPayload = [&t](int i, uint8_t v) {
        if (i < 0 || i >= kPayloadRoom) return;
        t.Payload[i] = v;
        t.PayloadLen = std::max(t.PayloadLen, i + 1);
    };
    auto appendPayload = [&](int from) {
        for (int k = from; k < L; ++k) putPayload(t.PayloadLen, b[k]);
    };

    if (sourceId > 1000) {
        t.Routing.Type = t.Source.Type = sourceId;
        t.Routing.Count = t.Source.Count = 1;
    } else {
        t.Routing.Type = t.Source.Type = b[0];
    }
    if (t.Source.Type == 1 || t.Source.Type == kTargetLocalUnit)
        t.Routing.Count = t.Source.Count = 1;

    const int type = t.Source.Type;

    if (type == 1 || type == 199 || type == kTargetLocalUnit ||
        (type > kTargetLanUnit && type <= kTargetLanUnitLast)) {
        t.Routing.Bytes[0] = b[2];
        t.Source.Bytes[0] = b[3];
        appendPayload(4);
    } else if (IsRadioType(type)) {
        t.Routing.Count = 1;
        t.Routing.Bytes[0] = b[5];
        t.Source.Count = 3;
        t.KindByte = b[2];
        t.FamilyCode = b[3];
        t.Source.Bytes[0] = b[6];
        t.Source.Bytes[1] = b[7];
        // A thermostat (family 9, the battery bit may be set on top) has a two-byte address.
        int dataStart = 10;
        if ((b[3] & 0x1F) == 9) {
            t.Source.Bytes[2] = 0;
            dataStart = 9;
        } else {
            t.Source.Bytes[2] = b[8];
        }
        int selector = b[3];
        if (t.KindByte != 0x40) {
            selector = b[3] & 0x1F;
            putPayload(0, b[4]);
            appendPayload(dataStart);
        }
        if (selector == 1) {
            const auto& s = t.Source.Bytes;
            if (s[0] == 0xA5 && s[1] == 0xCE && s[2] == 0xAA && t.KindByte == 1)
                t.FamilyCode = DeviceFamily::Lvm7;
            else if (t.PayloadLen > 1)
                t.Payload[1] &= 0x1F;
        } else if (selector == 9) {
            // Only the bytes the frame holds count as payload: a telegram cut short must not
            // read as a report of zeros.
            auto putHeld = [&](int i, int k) {
                if (k < L) putPayload(i, b[k]);
            };
            putHeld(1, 8);
            if (t.KindByte == 0x83) {
                putHeld(2, 9);
                putHeld(3, 10);
            }
        } else if (const int kwd = selector & ~kFamilyBatteryBit; kwd >= 33 && kwd <= 39) {
            // The KWD sensors: one shared address, the residual-current disconnector adds its
            // channel, and the raw bytes from b6 on follow the payload. A weak battery sets bit 6
            // of the family, which must not make the telegram another family's.
            t.Source.Count = 4;
            t.Source.Bytes = {255, 255, 255, 0};
            if (kwd == 39) t.Source.Bytes[3] = static_cast<uint8_t>((b[6] & 1) + 1);
            appendPayload(6);
        }
    }

    t.Result = FrameSumHolds(body.first(L)) ? L : -2;
    return t;
}

bool FrameSumHolds(QByteArrayView body) {
    return FrameSumOf(body) != TFrameSum::Fails;
}

TFrameSum FrameSumOf(QByteArrayView body) {
    if (body.size() < 2) return TFrameSum::Holds;
    if (static_cast<uint8_t>(body[1]) == FrameChecksum(body.sliced(2)))
        return body[1] == 0 ? TFrameSum::Zero : TFrameSum::Holds;
    return body[1] == 0 ? TFrameSum::Unchecked : TFrameSum::Fails;
}

TFrameSum PlainFrameSum(QByteArrayView frame) {
    // A length byte below 2 leaves no room for the type and the checksum: no frame at all.
    if (frame.size() < kFrameHeader) return TFrameSum::Fails;
    return FrameSumOf(frame.sliced(2));
}

TFrameVerdict JudgeFrame(QByteArrayView held, int frameLength, bool quiet,
                         const std::function<TFrameSum(QByteArrayView frame)>& sumOf) {
    const QByteArrayView frame = held.first(frameLength);
    switch (sumOf(frame)) {
        case TFrameSum::Holds:
            return TFrameVerdict::Take;
        case TFrameSum::Fails:
            return TFrameVerdict::Failed;
        case TFrameSum::Zero:
            // A checksum byte of 0 says "unchecked" whatever the bytes happen to sum to: a stray
            // 81 L 04 00 over good frames sums to 0 for one length in 256, which proves nothing.
        case TFrameSum::Unchecked:
            break;
    }
    // A good frame begun inside it: the start byte was stray and its length swallowed that
    // frame, whole or up to a byte inside it (where the stray's end may then fall on a 0x81 that
    // only looks like the next start byte). One whose end is not yet held may still prove it.
    bool undecided = false;
    for (int p = 1; p < frameLength; ++p) {
        if (static_cast<uint8_t>(held[p]) != kFrameStart) continue;
        if (p + 1 >= held.size()) {
            undecided = true;
            continue;
        }
        const int inner = static_cast<uint8_t>(held[p + 1]) + 2;
        if (inner < kFrameHeader) continue;
        if (p + inner > held.size()) {
            undecided = true;
            continue;
        }
        if (sumOf(held.sliced(p, inner)) == TFrameSum::Holds) return TFrameVerdict::Stray;
    }
    const bool followed = held.size() > frameLength;
    if (followed && static_cast<uint8_t>(held[frameLength]) != kFrameStart)
        return TFrameVerdict::Stray;
    // Once the line is quiet, a frame begun inside it that never completed proves nothing.
    if (undecided && !quiet) return TFrameVerdict::Wait;
    if (followed) return TFrameVerdict::Take;
    return quiet ? TFrameVerdict::Take : TFrameVerdict::Wait;
}
