// The values part of the macro machine: the central setter with its change flags, the readers of
// values, texts and times, the engine's system values and the thermostat pseudo values. Every
// other part of the machine builds on it.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "engine/Symbols.h"
#include "engine/ValueSink.h"
#include "engine/macro/MacroRun.h"
#include "model/DateTime.h"
#include "model/Items.h"

class TMacroMachine;

// Sun-time kinds of `SunTimes`.
constexpr int kSunKindRise = 1;
constexpr int kSunKindSet = 2;

// The longest text a variable holds. Macros can double a text in a loop; longer results are cut
// here (with one log line), so that no macro can exhaust the memory of the program.
constexpr qsizetype kMaxTextLength = 1 << 20;

// A time of day or a duration as macro texts write them: fields of any width, minutes and
// seconds of 60 and more carry into the next field. Falls back to the formatted time reader.
bool ReadTimeText(const QString& text, TDateTime& out);

class TMacroValues {
public:
    TMacroValues(const TMacroValues&) = delete;
    TMacroValues& operator=(const TMacroValues&) = delete;

    // One byte per symbol plus a final byte that says that any symbol changed.
    std::vector<uint8_t> VarChangeMarks;

    int SetVarValue(int sym, int32_t intValue, double realValue, TSetFlags flags);
    int GetVarValue(int sym, double& realValue, int32_t& intValue);
    int16_t GetVarInt(int sym);
    QString GetVarText(int sym);
    // Stores a text (cut to `kMaxTextLength`) and marks the object changed; 0, or -1 for a symbol
    // that is no text. Restoring a stored value passes no flags, so that it is neither sent nor
    // starts macros.
    int SetVarString(int sym, const QString& text, TSetFlags flags = kQueueAndSend);
    int SetVarTimeStamp(int sym, TDateTime value) {
        TVariable* var = run_.Symbols.Find(sym);
        if (!var) return -1;
        if (auto* v = std::get_if<TVarTime>(var)) v->Value = value;
        return 0;
    }
    TDateTime GetVarAsTime(int sym);
    TDateTime SunriseOfVar(int sym);
    TDateTime SunsetOfVar(int sym);
    void MarkObjectChanged(int objIndex, TSetFlags flags);
    TDateTime RandomTime(TDateTime span);
    // The thermostat record of the object's device, or null.
    const TTQWData* ThermostatRecord(int objIndex) const;
    TTQWData* ThermostatRecord(int objIndex);

protected:
    explicit TMacroValues(const TMacroRun& run) : run_(run) {}
    ~TMacroValues() = default;
    // The whole machine, for the few calls that go to a part built on this one.
    TMacroMachine& Machine();

    const TMacroRun run_;
    bool SystemValue(int sym, double& realValue, int32_t& intValue);
    QString SystemText(int sym);
    TDateTime SystemTime(int sym);
    void ReadPseudo(const TVarSpz& v, double& realValue, int32_t& intValue, QString* text);
    int SetPseudo(const TVarSpz& v, int32_t intValue, double realValue);
    // A changed number or state: the notifier (when it watches) and the change marks.
    void NoteVarChange(int sym, uint8_t notify, TSetFlags flags);
    // The change marks alone, for a caller that has told the notifier. This and the other inline
    // parts of the setter's way for a changed number are defined in ValueChange.h.
    inline void MarkVarChange(int sym, uint8_t notify, TSetFlags flags);
    // The flags, stamp, run request and notes of a changed object; `mayWatch` false: the caller
    // has found that nobody watches the changes.
    inline void ObjectChanged(TPSObj& obj, int objIndex, TSetFlags flags, bool mayWatch);
    inline bool SendOnAssignment(int objIdx, TSetFlags flags);
    // The setter's integer branch, for a caller that holds the variable already.
    inline void SetIntVar(int sym, TVarInt& v, int32_t value, TSetFlags flags);
    inline void WriteHistoryIfOpen(int objIdx);
    // Cuts a text about to be stored in `sym` to `kMaxTextLength`; one log line when a stored text
    // reaches the limit.
    void BoundText(int sym, QString& text, const QString& stored);
    // Change stamps. While a decoded assignment runs, `changeClockMs_` is the macro clock's
    // reading taken before it (-1 otherwise): the coarse clocks move together at the timer
    // tick, so every change made while that reading stays the same gets the stamp that the first
    // one took, and the wall clock is read once per tick instead of once per change.
    int64_t changeClockMs_ = -1;
    // The reading the kept stamp was taken at, or kNoStamp: never a reading, nor the -1 of
    // `changeClockMs_`, so that one comparison says whether the stamp kept holds.
    static constexpr int64_t kNoStamp = INT64_MIN;
    int64_t stampClockMs_ = kNoStamp;
    TDateTime stamp_ = 0;
    inline TDateTime ChangeStamp();
};
