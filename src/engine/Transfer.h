// Program-wide state of the exchange between telegrams and objects during a run: the receive and
// send statistics and the module-failure detector, with their one reset; the form of a thermostat
// telegram waiting for credit.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/EngineGlobals.h"
#include "model/DateTime.h"
#include "model/DevAddr.h"
#include "model/DeviceModels.h"
#include "model/TQWQueue.h"

// Telegrams exchanged for objects, shown by the run-information window.
struct TTransferStats {
    int32_t Count = 0;
    TDateTime Last = 0;
    QString LastName;  // code name of the last object, at most 64 characters
};

// A module-failure report counts on its second identical arrival in a row.
struct TModuleFailureDetector {
    uint8_t Repeat = 0;
    uint8_t First = 0;
    uint8_t Second = 0;
};

// A thermostat telegram waiting for transmit credit: up to 11 data bytes.
constexpr int kTQWPendingLimit = 128;
constexpr int kTQWPendingBytes = 11;
struct TQWPendingEntry {
    TDeviceAddress Adr;
    uint8_t Len = 0;
    std::array<uint8_t, kTQWPendingBytes> Data{};
};

// The traffic's program-wide values (engine/EngineGlobals.h) back to the start state.
void ResetTransferGlobals();
