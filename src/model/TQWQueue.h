// The thermostat sent-queue: per interface the thermostat telegrams sent and not yet confirmed,
// oldest first, until a confirmation arrives or they grow too old.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "model/DateTime.h"
#include "model/DevAddr.h"
#include "model/Globals.h"

constexpr int kTQWDataBytes = 8;
constexpr int kTQWMaxAgeMinutes = 70;  // older entries are dropped

struct TQWSentEntry {
    TDeviceAddress Adr;  // in use while Adr.Type is above 0
    uint8_t DataLen = 0;
    TDateTime SentAt = 0;
    std::array<uint8_t, kTQWDataBytes> DataBytes{};  // beyond DataLen 0
};

// The sent records of all interfaces (0 the local unit, n LAN unit n).
struct TQWSentTables {
    std::array<std::array<TQWSentEntry, kTQWSlots>, kTQWInterfaces> Table;
    std::array<int16_t, kTQWInterfaces> Count{};  // entries in use: positions 0 to n-1
};

// Interface indexes outside 0 to 16 and positions outside the used entries are refused: the
// operations then do nothing.
constexpr bool ValidTQWInterface(int iface) {
    return iface >= 0 && iface < kTQWInterfaces;
}

// Marks all 21 entries of the interface free and its count 0.
void ClearTQWQueue(TQWSentTables& sent, int iface);
// Removes the interface's entries that are more than 70 whole minutes old (measured from now).
void ExpireTQWQueue(TQWSentTables& sent, int iface);
// Removes one entry and closes the gap.
void DeleteTQWQueueEntry(TQWSentTables& sent, int iface, int pos);
// Appends a sent telegram (at most 8 data bytes are kept). False, recording nothing, when the
// interface is full or unknown; the sender reports that.
bool AppendTQWQueueEntry(TQWSentTables& sent, int iface, const TDeviceAddress& adr,
                         std::span<const uint8_t> data, TDateTime sentAt);
// All interfaces empty.
void ResetTQWQueues(TQWSentTables& sent);
