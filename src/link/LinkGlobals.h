// Program-wide state of the transport: which interfaces are open, the radio spacing and the reply
// record of the unit requests. Their reset is link/LinkReset.h.
#pragma once

#include <array>
#include <cstdint>

#include "link/Frames.h"
#include "model/DateTime.h"
#include "model/DevAddr.h"
#include "model/TQWQueue.h"

// The transport's parts, defined in their own units.
struct TFtdiLine;
class TCommConF;
class TLanServer;
class TCommK8055F;
class TIRTransLink;

extern bool UsbActive;  // the USB central unit is open
extern bool ComActive;  // the serial converter's port is open
// The last telegram handed to an interface or received by radio; radio frames keep 0.2592 s
// (3e-6 day) from it.
extern TDateTime LastRadioTime;
constexpr double kRadioSpacingDays = 3e-6;

// A thermostat telegram handed over to an interface (0 local unit, n LAN unit n): its target, its
// data bytes (at most 8) and when it went.
struct TQWLastSentRec {
    TDeviceAddress Adr;
    uint8_t DataLen = 0;
    std::array<uint8_t, kTQWDataBytes> DataBytes{};
    TDateTime SentAt = 0;
};

// The key of the local unit's EEPROM write guard.
extern uint8_t EepromKeyByte;

// The reply a unit request waits for.
constexpr int kReplyStatus = 8;
constexpr int kReplyEepromRead = 1;
constexpr int kReplyEepromWrite = 2;  // recognised, never requested
struct TReplyRecord {
    int16_t AwaitedReply = 0;
    int16_t AwaitedTarget = 0;  // 0 or 201 the local unit, 1000 + n or 3000 + n LAN unit n
    bool ReplyArrived = false;
    TReceivedTelegram Reply;  // for raw reads Payload holds the bytes after the length byte
};
extern TReplyRecord UnitReply;

// The USB central unit's line (link/FTDI_Interf.cpp).
extern TFtdiLine FtdiLine;
extern uint32_t FtdiModemStatus;  // the last modem status read (CTS 0x10)
extern int FtdiLastDeviceCount;

// The transport, its LAN server, the K8055 boards and the infrared link: one each, made at program
// start (tests make their own); each object clears its name when it goes.
extern TCommConF* CommConF;
extern TLanServer* LanServer;
extern TCommK8055F* CommK8055F;
extern TIRTransLink* IRTransLink;
