// Week-program time slots, the room-controller record reset, and the time and date helpers
// that go with them. Minutes come from whole milliseconds, never from a rounded day fraction.
#include "model/TimeSlots.h"

#include "model/Convert.h"
#include "model/Items.h"

// Only "hh:nn" is parsed, so any seconds are ignored. The whole minutes are divided by 10, which
// rounds down: "07:35" is 455 minutes, so slot 45.
int TimeToSlot(const QString& timeText) {
    const TDateTime t = StrToTime(timeText.left(5));
    const int64_t minuteOfDay = MilliSecondsOfDay(t) / 60000;
    return static_cast<int>(minuteOfDay / 10);
}

// Slot 45 is 450 minutes, which is 7:30. Slot 0 and kNoTimeSlot (144) both give 0.
TDateTime SlotToTime(int slot) {
    if (slot < 1 || slot > 143) return 0;
    return EncodeTime(slot * 10 / 60, slot * 10 % 60, 0);
}

void ResetTQWData(TTQWData& d) {
    d.ComfortTemp = 0;
    d.LoweringTemp = 0;
    d.WindowTemp = 0;
    d.ActualTemp = -999;
    d.Mode = -1;
    d.ValvePos = -1;
    d.ComfortState = 0;
    d.LoweringState = 0;
    d.WindowTempState = 0;
    d.SetTempState = 0;
    d.ModeState = 0;
    d.AbsentEnd1 = 0;
    d.AbsentEnd2 = 0;
    d.WindowState = 0;
    // Every week entry gets the no-slot marker 144, which SlotToTime reads as midnight.
    for (TTQWWeekEntry& e : d.WeekSlots) e = {kNoTimeSlot, 0};
    d.AllConfirmed = false;
    d.StatusRequested = false;
    d.ReportCount = 0;
    // Both stamps take one Now() reading, so they start out equal.
    d.LastRequest = Now();
    d.LastReport = d.LastRequest;
}

// Only the three "unknown" markers are set. The last-request and last-report times keep their
// default value rather than now.
TTQWData ResetTQWRecord() {
    TTQWData r;
    r.Mode = -1;
    r.ActualTemp = -999;
    r.ValvePos = -1;
    return r;
}

// `seconds` is both the input and the remainder. For example, 3725 becomes 62 minutes and 5
// seconds, and then 1 hour, 2 minutes and 5 seconds.
void SecondsToTimeParts(int16_t& hours, uint16_t& minutes, uint16_t& seconds) {
    hours = 0;
    minutes = 0;
    if (seconds >= 60) {
        minutes = seconds / 60;
        seconds = seconds % 60;
    }
    if (minutes >= 60) {
        hours = static_cast<int16_t>(minutes / 60);
        minutes = minutes % 60;
    }
}

// A parsed year of 24 becomes 2024. When the shifted date cannot be encoded, the result is 0.
TDateTime ParseDate2000(const QString& text) {
    TDateTime date = 0;
    if (!TryStrToDate(text, date, FmtSettings)) return 0;
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    if (year >= 1000) return date;
    TDateTime shifted = 0;
    return TryEncodeDate(year + 2000, month, day, shifted) ? shifted : 0;
}
