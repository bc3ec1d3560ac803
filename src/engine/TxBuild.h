// The data bytes of an output object's telegram built from what the object holds, without touching
// the run: the result holds the bytes and names every change the send loop makes to the object.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/DateTime.h"

// The one-byte time code in which a telegram carries a run time or a dimming speed: e*16+m for
// the first m*2^e quarter seconds that reach the seconds; 0 seconds give 0, more than 15 360 s
// give 0xCF.
uint16_t SecondsToTimeCode(int seconds);

// What the building reads of the object and its device.
struct TSendSource {
    int32_t type = 0;  // the hardware type code (`ModType`)
    char kind = 0;     // `OArt`
    QByteArray text;   // a text object's value, as sent
    double real = 0;   // a number's value
    int32_t value = 0;
    int16_t state = 0;  // a state variable's state (-1 when it has no value)
    const QStringList* translations = nullptr;  // the translation list; null without one
    QString typeInfo;                           // `OTypInfo`: the states' run times ("2V:B30")
    bool dimRequest = false;                    // `DimReq`, with the speed `DimS`
    int16_t dimSpeed = 0;
    bool moving = false;  // `MoveTimer`: a shutter's or awning's run is under way
    bool timed = false;   // `ForActive`, up to `ForUntil`
    TDateTime until = 0;
    bool fourGroupSystem = false;  // the device's module speaks the four-group code
    int32_t deviceByte = 0;        // the device's `Data0`
};

struct TSendData {
    // The command byte and the extension bytes; nothing is sent when `extension` is negative.
    std::vector<uint8_t> data;
    int extension = -1;
    // Changes the send loop makes to the object:
    std::optional<bool> moving;       // `MoveTimer`
    std::optional<TDateTime> until;   // `ForUntil`: the end of the run or dimming
    std::optional<int16_t> dimSpeed;  // `DimS` (the shutter's first phase)
    bool dimRequestDone = false;      // `DimReq` cleared
    bool dimming = false;             // `Dimming` set
    bool fallsBack = false;           // a one-shot object returns to 0 without a telegram
    std::optional<std::array<uint8_t, 2>> setTemperature;  // to the room controller instead
};

// The telegram data of one changed output object at `now`.
TSendData BuildSendData(const TSendSource& source, TDateTime now);
