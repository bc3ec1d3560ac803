// The telegram frame shared by every interface: building the frames of each telegram kind and of
// the unit requests, and taking a received frame apart into addresses, header codes and payload.
// Bytes in, bytes out: no port, no clock, no window.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "model/DateTime.h"
#include "model/DevAddr.h"
#include "model/DeviceModels.h"

// Frame layout: 0x81, L (bytes after the length byte), frame type, checksum, payload.
constexpr uint8_t kFrameStart = 0x81;
constexpr uint8_t kFrameTypeRadio = 0x04;  // radio telegrams and unit commands
constexpr uint8_t kFrameTypeUnit = 0xC9;   // requests to a central unit itself
constexpr int kFrameHeader = 4;

// Interface and target ids of `TDeviceAddress::Type`.
constexpr int kTargetRadio = 4;
constexpr int kTargetLocalUnit = 201;
constexpr int kTargetK8055 = 71;
constexpr int kTargetLanRadio = 1000;      // + n: radio through LAN unit n
constexpr int kTargetLanRadioLast = 2000;  // the last type of the LAN units' radio range
constexpr int kTargetLanUnit = 3000;       // + n: LAN unit n itself
constexpr int kTargetLanUnitLast = 4000;   // the last type of the LAN units' own range
constexpr int kLanUnits = 16;

// The sum of the bytes modulo 256.
uint8_t FrameChecksum(QByteArrayView bytes);
// Writes the checksum of bytes 4 to the end into byte 3 (frames shorter than 4 bytes untouched).
void SealFrame(QByteArray& frame);

// The interface of a target: 0 the local central unit, n (1 to 16) LAN unit n for the targets
// 1000 + n and 3000 + n. Targets of LAN units beyond the tables have none.
std::optional<int> InterfaceOfType(int type);

// How a telegram kind is framed: the frame column of the kind's device model.
TFrameBuild FrameBuildOfKind(int kind);
// Radio and thermostat frames keep the radio spacing; unit and alarm-dialer frames do not.
bool KindKeepsRadioSpacing(int kind);

// The frame of a telegram: `len` is the caller's length argument n, of which n - 4 data bytes are
// used (missing ones count as 0). The frame is exactly as long as its length byte says (L + 2
// bytes: below n = 4 the fixed bytes are cut). Empty for a kind outside the table, a length below
// 1, or one whose L would not fit in a byte.
QByteArray BuildTelegramFrame(const TDeviceAddress& target, int kind, int len,
                              std::span<const uint8_t> data);

// Unit requests ----------------------------------------------------------------------------------

// One-byte commands to a central unit.
enum UnitCommand : uint8_t {
    kCmdCreditQuery = 133,   // transmit-time credit; also sent at run start
    kCmdPrepare = 134,       // run prepared; thermostat telegrams unconfirmed too long
    kCmdAccountReset = 135,  // answer to a time-account report
    kCmdStart = 150,         // run start, LAN unit joining a run, address learning
    kCmdStop = 151,          // run stop or pause, end of address learning
    kCmdReset = 153,
};
// 81 05 04 S C9 01 cmd, and for command 150 81 06 04 S C9 01 96 02.
QByteArray BuildUnitCommandFrame(uint8_t command);

// The status request's data bytes after the sub-code: 0x1F and the parameter byte.
constexpr uint8_t kStatusRequestCode = 0x1F;
constexpr uint8_t kStatusRequestParam = 0x00;
constexpr uint8_t kStatusSubCode = 2;
constexpr uint8_t kDateTimeSubCode = 3;

// EEPROM requests. The guard bytes let the unit refuse a stray request: the read guard is the
// address, the write guard the first data byte, each XOR a key: a fixed one for reads and for
// units before firmware 121, the unit's own key byte from 121 on.
constexpr uint8_t kEepromRead = 0x84;
constexpr uint8_t kEepromWrite = 0x83;
constexpr uint8_t kEepromReadGuardKey = 0x5A;
constexpr uint8_t kEepromWriteGuardKey = 0xA5;
constexpr int kEepromKeyFirmware = 121;
constexpr int kEepromMaxWrite = 32;
constexpr int kEepromReplyBytes = 8;
// 81 08 04 S C9 01 84 G A N
QByteArray BuildEepromReadFrame(uint8_t address, uint8_t count);
// 81 (N + 8) 04 S C9 01 83 G A N D0 ... D(N-1); at most 32 data bytes are taken.
QByteArray BuildEepromWriteFrame(uint8_t address, std::span<const uint8_t> data,
                                 int firmwareVersion, uint8_t keyByte);
uint8_t EepromWriteGuard(uint8_t firstData, int firmwareVersion, uint8_t keyByte);

// The 8 data bytes of the date-and-time telegram: 0x20, year mod 100, month, day, hour, minute,
// second, weekday (0 Sunday).
std::array<uint8_t, 8> DateTimeTelegramData(TDateTime dt);

// The firmware version of a status reply's byte: the decimal text padded to three digits, read
// backwards when its third digit is above 2 (57 -> "057" -> 750; 121 stays 121).
int FirmwareVersionFromByte(uint8_t b);

// Received frames -----------------------------------------------------------------------------

constexpr int kPayloadRoom = 256;

// One received telegram as the receive dispatcher, the address dialogs and the unit requests
// read it.
struct TReceivedTelegram {
    int Result = -1;  // L, 1 for a K8055 pseudo telegram, -2 checksum mismatch, -1 nothing
    int Length = 0;
    TDeviceAddress Routing;
    TDeviceAddress Source;
    int KindByte = 0;
    int FamilyCode = 0;
    std::array<uint8_t, kPayloadRoom> Payload{};  // bytes beyond PayloadLen are 0
    int PayloadLen = 0;
};

// Splits a frame: `body` holds the L bytes after the length byte (frame type or, for a LAN
// entry, the source id's low byte; checksum; payload). Bytes beyond the body read as 0, so a
// short frame never decodes from an earlier one. `sourceId` is 0 for USB and serial frames, the
// entry's source id for LAN frames.
TReceivedTelegram ParseFrame(int sourceId, QByteArrayView body);
// Whether the checksum of a frame holds: `body` is the L bytes after the length byte (type,
// checksum, payload); a checksum byte of 0 means "unchecked". A reader that cut a frame whose
// sum fails has taken a stray start byte for a frame: only that byte is spent, and the search
// for the next frame goes on in the bytes behind it.
bool FrameSumHolds(QByteArrayView body);

// The checksum of a frame as a reader sees it: it holds; it holds as 0 (a sum of 0, which proves
// as little as an unchecked frame); it is 0 ("unchecked") while the sum differs; it fails.
enum class TFrameSum { Holds, Zero, Unchecked, Fails };
// `body` as for FrameSumHolds; a body without a checksum byte holds.
TFrameSum FrameSumOf(QByteArrayView body);

// What a reader does with the whole frame at the front of the bytes it holds.
enum class TFrameVerdict {
    Take,    // a frame: deliver it and go on behind it
    Failed,  // its checksum fails: deliver it as failed, spend only its start byte
    Stray,   // an unchecked frame that is no frame: spend its start byte, deliver nothing
    Wait,    // an unchecked frame whose end is not yet known: wait for the next byte
};
// Judges the frame at the front of `held` (its start byte first; the frame, `frameLength` bytes,
// is held whole). `sumOf` tells the checksum of a frame given whole (start and length byte
// first), for this source's framing; it answers Fails for a length the source cannot send.
//
// A checksum byte of 0 means "unchecked", and the units send such frames; but a stray start
// byte before good frames makes one just as well (81 L 04 00 takes the next L - 2 bytes), and
// its bytes may even sum to 0. A frame with checksum byte 0 is therefore judged as unchecked
// whatever its bytes sum to, and counts only where it stands on its own: a start byte follows
// it, or nothing does once `quiet` (the line has fallen silent); and no start byte inside it
// begins a frame whose checksum holds (not 0), whether that frame lies within it or reaches
// past its end. Such a frame not yet held whole keeps the verdict open until the line is quiet.
TFrameVerdict JudgeFrame(QByteArrayView held, int frameLength, bool quiet,
                         const std::function<TFrameSum(QByteArrayView frame)>& sumOf);
// The framing of USB and serial frames: the frame's own checksum; a length byte below 2 fails.
TFrameSum PlainFrameSum(QByteArrayView frame);
// Radio telegrams: type 4 through the local central unit, 1001 to 2000 through a LAN central
// unit. Received ones restart the radio spacing; a device at such a target has a radio address.
bool IsRadioType(int type);
