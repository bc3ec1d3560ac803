// A received telegram decoded for one bound object by its device's type code, without touching
// the run: the result holds the value and names everything the dispatcher has to do beside it.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

#include "link/Frames.h"

// What the decode reads of the object bound to the telegram's source.
struct TDecodeTarget {
    int32_t type = 0;  // the hardware type code (the bound device's `DID`)
    char kind = 0;     // `OArt`
    int sensorKind = 0;
    int hdwTyp = 0;
    QString typ;                                // the type name: the weather sensor's channel
    const QStringList* translations = nullptr;  // the translation list; null without one
    int stateCount = 0;
    int32_t current = 0;           // the current value: a sender's toggle starts from it
    std::optional<int> maxState;   // the highest state of a state variable
    std::optional<int> rainLast;   // the last reading in the device's rain counter record
};

struct TDecodeResult {
    // The value, when the telegram carries one for this object; a real value (temperature,
    // humidity, wind) sets the integer 1 beside it.
    std::optional<int32_t> value;
    double realValue = 0;
    bool real = false;
    // Why the telegram is dropped for this object; empty when it is not.
    QString drop;
    // Effects the dispatcher carries out:
    bool clearsError = false;             // the object's no-answer mark is cleared
    std::optional<bool> weakBattery;      // a contact: the device's battery report
    std::optional<std::array<uint8_t, 2>> acknowledge;  // sent back to the source
    std::optional<int> rainReading;       // the rain counter for the device's record
    bool thermostatMessage = false;       // a room controller's report or confirmation
    bool thermostatRefused = false;       // the unit refused the last thermostat telegram
};

// A status answer (P0 with bits 7 and 6 set) or a command telegram for one object.
TDecodeResult DecodeTelegram(const TReceivedTelegram& t, const TDecodeTarget& target,
                             bool statusAnswer);
