// Times of day as the 10-minute slots of a room controller's week program, the reset of a room
// controller's record, and two small time and date helpers.
#pragma once

#include <QString>
#include <cstdint>

#include "model/DateTime.h"

struct TTQWData;

constexpr int kNoTimeSlot = 144;

// The slot (0 to 143) of the time in the first five characters ("hh:nn"); a text that is no
// time throws EConvertError.
int TimeToSlot(const QString& timeText);
// The time of day of a slot 1 to 143; any other slot, 0 and 144 included, is midnight.
TDateTime SlotToTime(int slot);

// Puts a room controller's record into its state of nothing known; the set temperature and the
// pending low byte of the measured temperature stay.
void ResetTQWData(TTQWData& data);
// The thermostat record of a room controller that has none: what readers see.
TTQWData ResetTQWRecord();

// Splits seconds into hours, minutes and the seconds left over.
void SecondsToTimeParts(int16_t& hours, uint16_t& minutes, uint16_t& seconds);

// A date in the program's format; a year written below 1000 lies 2000 years later. 0 when the
// text is no date.
TDateTime ParseDate2000(const QString& text);
