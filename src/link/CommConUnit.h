// TUnitRequests: the requests to the central units themselves. One-byte commands, the status query
// that identifies a unit, EEPROM reads and writes and the date-and-time telegram; a reply is
// awaited in a local event loop while a one-second timer polls for it.
#pragma once

#include <QTimer>
#include <array>
#include <cstdint>
#include <span>

#include "link/Frames.h"

class TCommConF;

class TUnitRequests {
public:
    explicit TUnitRequests(TCommConF& con);
    TUnitRequests(const TUnitRequests&) = delete;
    TUnitRequests& operator=(const TUnitRequests&) = delete;

    // Target 0 or 4 the local unit, 1000 + n LAN unit n; true when the whole frame was written.
    bool SendCommand(int target, uint8_t command);
    // Unit 0 the local unit, 1000 + n LAN unit n: the thermostat central code, or -1.
    int QueryStatus(int unit);
    // Looks for the awaited reply (the timer calls it once per second while a request waits).
    void PollReply(int kind);
    // Reads 8 bytes of the unit's EEPROM from the address (whatever `count` is).
    bool ReadEeprom(int target, uint8_t address, uint8_t count,
                    std::array<uint8_t, kEepromReplyBytes>& out);
    // Writes up to 32 bytes; true when the whole request was written.
    bool WriteEeprom(int target, uint8_t address, std::span<const uint8_t> data);
    void SendDateTime();
    // A status query or EEPROM read is waiting for its reply; further ones are refused.
    bool Waiting() const { return waiting_; }

private:
    bool waitForReply(double days);
    bool pollLocalReply(int kind, TReceivedTelegram& reply);
    bool pollLanReply(int kind, TReceivedTelegram& reply);

    TCommConF& con_;
    QTimer pollTimer_;
    bool waiting_ = false;
};
