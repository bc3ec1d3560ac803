// Object values and variables during a run: the central setter with its change flags, history and
// notification hooks, the readers of values, texts and times, and the engine's system values.
#include "engine/macro/Values.h"

#include <QRandomGenerator>
#include <cmath>

#include "engine/EngineHooks.h"
#include "engine/MailServices.h"
#include "engine/StatementErrors.h"
#include "engine/macro/MacroMachine.h"
#include "engine/macro/ValueChange.h"
#include "model/Catalogue.h"
#include "model/Convert.h"
#include "model/DeviceModels.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/ObjTypes.h"
#include "model/TimeSlots.h"

namespace {

constexpr uint8_t kValueWindowBit = 0x20;
constexpr uint8_t kAlarmBit = 0x02;

// Time texts may carry fields of any width, and minutes or seconds of 60 and more carry into the
// next field, so the duration literals of the macro language ("00:00:90") read as they mean.
bool ParseCarryingTime(const QString& text, TDateTime& out) {
    // Split on the configured time separator; one to three fields are accepted, and text with more
    // fields fails here and is left to the standard time reader.
    const QStringList parts = text.trimmed().split(FmtSettings.TimeSeparator);
    if (parts.isEmpty() || parts.size() > 3) return false;
    int64_t seconds = 0;
    // Fields are read as hours, minutes and seconds from the left, and absent ones count as 0.
    // Each step multiplies by 60 and adds, so an overflowing field carries on its own. "00:00:90"
    // gives 90 s, "1:30" gives (1*60+30)*60 = 5400 s (hours:minutes), and "5" gives 5*3600 s.
    for (int i = 0; i < 3; ++i) {
        int64_t field = 0;
        if (i < parts.size()) {
            const QString& p = parts[i];
            // An empty field fails (an empty text trims to one empty field). Only plain digits are
            // accepted, at most 9 of them, so that 999999999 hours still fit the 64-bit sum.
            if (p.isEmpty() || p.size() > 9) return false;
            for (QChar c : p)
                if (c < u'0' || c > u'9') return false;
            field = p.toLongLong();
        }
        seconds = seconds * 60 + field;
    }
    // The seconds become a fraction of a day, the unit of TDateTime.
    out = static_cast<double>(seconds) / kSecsPerDay;
    return true;
}
}  // namespace

bool ReadTimeText(const QString& text, TDateTime& out) {
    // The carrying reader is tried first; a text it rejects is handed to the standard time parser.
    return ParseCarryingTime(text, out) || TryStrToTime(text, out);
}

// Null when the index is outside the run's objects, the object has no device, or the device holds
// no thermostat record. It uses `RunObject`, not `RunObjectForValue`, so the object counts as
// reached.
const TTQWData* TMacroValues::ThermostatRecord(int objIndex) const {
    const TPSObj* obj = run_.RunObject(objIndex);
    if (!obj) return nullptr;
    const TDevice* dev = obj->DevHandle.Get();
    return dev ? dev->TQWData() : nullptr;
}

TTQWData* TMacroValues::ThermostatRecord(int objIndex) {
    // The mutable overload reuses the const lookup instead of repeating it.
    return const_cast<TTQWData*>(std::as_const(*this).ThermostatRecord(objIndex));
}

// The setter ---------------------------------------------------------------------------------

void TMacroValues::NoteVarChange(int sym, uint8_t notify, TSetFlags flags) {
    // Unlike `SetIntVar`, this asks `Watching()` on every call.
    if (run_.Notifier->Watching()) run_.Notifier->NoteVariableChange(sym);
    MarkVarChange(sym, notify, flags);
}

// Returns the variable's kind, or -1 for a symbol out of range or of a kind that cannot be set
// this way.
int TMacroValues::SetVarValue(int sym, int32_t intValue, double realValue, TSetFlags flags) {
    if (!run_.Symbols.InRange(sym)) return -1;
    TVariable& var = run_.Symbols.Objects(sym);
    int remembered = -1;
    int result = -1;

    if (auto* v = std::get_if<TVarReal>(&var)) {
        // Called before the comparison, so under `SndZuw` an assignment of the same value still
        // requests a send.
        SendOnAssignment(v->ObjIdx, flags);
        if (realValue != v->Value) {
            v->OldValue = v->Value;
            v->Value = realValue;
            NoteVarChange(sym, v->Notify, flags);
            if (v->ObjIdx >= 0) {
                MarkObjectChanged(v->ObjIdx, flags);
                remembered = v->ObjIdx;
                const TPSObj* obj = run_.RunObjectForValue(v->ObjIdx);
                // A changed real value of a room controller marks the thermostat's set temperature
                // as sent.
                if (obj && IsRoomController(obj->ModType)) {
                    if (TTQWData* rec = ThermostatRecord(v->ObjIdx))
                        rec->SetTempState = TQWState::Sent;
                }
            }
        }
        result = VarKind::Real;
    } else if (auto* v = std::get_if<TVarInt>(&var)) {
        // `SetIntVar` writes the history itself, so this returns without the common ending.
        SetIntVar(sym, *v, intValue, flags);
        return VarKind::Integer;
    } else if (auto* v = std::get_if<TVarUser>(&var)) {
        TPSObj* obj = v->ObjIdx >= 0 ? run_.RunObjectForValue(v->ObjIdx) : nullptr;
        int32_t value = intValue;
        // Exactly -10 on a moving object is a stop request and leaves the state alone. Values from
        // -1 to -9 wrap to `MaxState`, and values above `MaxState` wrap to 0: with `MaxState` 3,
        // -1 becomes 3 and 4 becomes 0.
        if (value <= -10) {
            if (obj && obj->ObjTypO == kMovingObjectType && value == -10) {
                obj->Run.StopReq = 1;  // a stop request, not a state
                return VarKind::State;
            }
        } else if (value < 0) {
            value = v->MaxState;
        } else if (value > v->MaxState) {
            value = 0;
        }
        // For a state the object is remembered whether or not the state changed, so the history is
        // written on every assignment.
        if (v->ObjIdx >= 0) {
            remembered = v->ObjIdx;
            SendOnAssignment(v->ObjIdx, flags);
        }
        if (value != v->State) {
            v->OldState = v->State;
            v->State = value;
            // An auto-visualised object reaching state 1 asks for its automatic reset.
            if (obj && obj->AutoVisu && value == 1) obj->Run.AutoResetReq = 1;
            NoteVarChange(sym, v->Notify, flags);
            if (v->ObjIdx >= 0) {
                MarkObjectChanged(v->ObjIdx, flags);
                const TDevice* dev = obj ? obj->DevHandle.Get() : nullptr;
                // A changed state of a moving object or a shutter device restarts its move timer.
                if (dev && (obj->ObjTypO == kMovingObjectType || IsShutterDevice(dev->DID)))
                    obj->Run.MoveTimer = 0;
            }
        }
        result = VarKind::State;
    } else if (auto* v = std::get_if<TVarTime>(&var)) {
        // A time value is stored with no change notes, no send and no history.
        v->Value = realValue;
        return VarKind::Time;
    } else if (auto* v = std::get_if<TVarSpz>(&var)) {
        const TVarSpz spz = *v;  // the record may be reached through the same table
        // Only a pseudo field that really changed makes the history write.
        if (SetPseudo(spz, intValue, realValue) > 0) remembered = spz.ObjIdx;
        result = VarKind::State;
    } else {
        return -1;
    }

    // Reached by the real, state and pseudo paths; `remembered` stays -1 when nothing is to be
    // written.
    if (result >= 0 && remembered >= 0) WriteHistoryIfOpen(remembered);
    return result;
}

// Returns 1 when the record changed.
int TMacroValues::SetPseudo(const TVarSpz& v, int32_t intValue, double realValue) {
    TPSObj* obj = run_.RunObject(v.ObjIdx);
    // Without an object nothing is marked, not even the redraw.
    if (!obj) return 0;
    int changed = 0;
    if (TTQWData* rec = ThermostatRecord(v.ObjIdx)) {
        // The mode and the two set temperatures can be set; the measured values cannot.
        switch (v.Field) {
            case PseudoField::Mode:
                if (rec->Mode != intValue) {
                    rec->Mode = static_cast<int16_t>(intValue);
                    rec->ModeState = TQWState::Changed;
                    changed = 1;
                }
                break;
            case PseudoField::ComfortTemp:
                // The new value is compared as float, the record's precision, so a double
                // differing only beyond it counts as unchanged.
                if (rec->ComfortTemp != static_cast<float>(realValue)) {
                    rec->ComfortTemp = static_cast<float>(realValue);
                    rec->ComfortState = TQWState::Changed;
                    changed = 1;
                }
                break;
            case PseudoField::LoweringTemp:
                if (rec->LoweringTemp != static_cast<float>(realValue)) {
                    rec->LoweringTemp = static_cast<float>(realValue);
                    rec->LoweringState = TQWState::Changed;
                    changed = 1;
                }
                break;
            default:
                break;
        }
        // Only a changed field asks for the thermostat send; the redraw below is requested in
        // every case.
        if (changed) obj->Run.TqwSendReq = 1;
    }
    obj->Run.RedrawReq = 1;
    return changed;
}

void TMacroValues::MarkObjectChanged(int objIndex, TSetFlags flags) {
    if (TPSObj* obj = run_.RunObjectForValue(objIndex)) ObjectChanged(*obj, objIndex, flags, true);
}

void TMacroValues::BoundText(int sym, QString& text, const QString& stored) {
    // Texts up to `kMaxTextLength` pass unchanged.
    if (text.size() <= kMaxTextLength) return;
    text.truncate(kMaxTextLength);
    // When the previous value already sat at the limit, a repeated over-long assignment truncates
    // silently, so the log gets one line per run of such assignments.
    if (stored.size() == kMaxTextLength) return;  // already at the limit: said once
    const QString name =
        run_.Symbols.InRange(sym) ? run_.Symbols.Strings(sym) : QString::number(sym);
    LogStatementError(QStringLiteral("gekürzt ") + name,
                      QStringLiteral("Text von %1 auf %2 Zeichen gekürzt")
                          .arg(name, QString::number(kMaxTextLength)));
}

// Returns -1 for a symbol that is not a text variable, 0 otherwise. A text sets no change marks
// and no notifier note for the variable; only its object is marked changed.
int TMacroValues::SetVarString(int sym, const QString& text, TSetFlags flags) {
    auto* v = run_.Symbols.As<TVarStr>(sym);
    if (!v) return -1;
    // A fast exit on the raw text, before the copy and the replacement.
    if (text == v->Value) return 0;
    QString stored = text;
    // Character 7 is stored as character 13 (carriage return).
    stored.replace(QChar(7), QChar(13));
    BoundText(sym, stored, v->Value);
    // Compared again after replacement and truncation, which can make the text equal to the stored
    // one.
    if (stored == v->Value) return 0;
    v->Value = stored;
    // A text without an object has `ObjIdx` -1, which `RunObjectForValue` rejects, so nothing is
    // marked.
    MarkObjectChanged(v->ObjIdx, flags);
    return 0;
}

// Readers -------------------------------------------------------------------------------------

void TMacroValues::ReadPseudo(const TVarSpz& v, double& realValue, int32_t& intValue,
                              QString* text) {
    // Without a record the reader sees the values of a reset record, so every field still gives a
    // number and a text.
    static const TTQWData kReset = ResetTQWRecord();
    const TTQWData* found = ThermostatRecord(v.ObjIdx);
    const TTQWData& rec = found ? *found : kReset;
    auto temperature = [&](float value) {
        realValue = value;
        // Temperatures as text use 3 significant digits and 1 decimal.
        if (text) *text = FloatToStrF(value, TFloatFormat::Fixed, 3, 1);
    };
    switch (v.Field) {
        case PseudoField::Mode:
            realValue = rec.Mode;
            if (text) {
                switch (rec.Mode) {
                    case 0:
                        *text = QStringLiteral("Automatik");
                        break;
                    case 1:
                        *text = QStringLiteral("Manuell");
                        break;
                    case 2:
                    case 3:
                        *text = QStringLiteral("Abwesenheit");
                        break;
                    default:
                        *text = QStringLiteral("--");
                }
            }
            break;
        case PseudoField::ActualTemp:
            temperature(rec.ActualTemp);
            break;
        case PseudoField::ComfortTemp:
            temperature(rec.ComfortTemp);
            break;
        case PseudoField::LoweringTemp:
            temperature(rec.LoweringTemp);
            break;
        case PseudoField::ValvePos:
            realValue = rec.ValvePos;
            if (text) *text = IntToStr(rec.ValvePos);
            break;
        case PseudoField::WindowOpen: {
            const bool open = (rec.WindowState & kValueWindowBit) != 0;
            // The window bit set means open, which reads as 0; closed reads as 1.
            realValue = open ? 0 : 1;
            if (text) *text = open ? QStringLiteral("geöffnet") : QStringLiteral("geschlossen");
            break;
        }
        case PseudoField::Alarm: {
            const bool alarm = (rec.WindowState & kAlarmBit) != 0;
            realValue = alarm ? 1 : 0;
            if (text) *text = alarm ? QStringLiteral("Alarm") : QStringLiteral("OK");
            break;
        }
        case PseudoField::None:
            realValue = 0;
            if (text) text->clear();
            break;
    }
    // Every field's integer is the rounded real value.
    intValue = RoundToInt32(realValue);
}

bool TMacroValues::SystemValue(int sym, double& realValue, int32_t& intValue) {
    int y, m, d;
    // Time kinds set only `realValue`; `intValue` is left as the caller passed it.
    switch (sym) {
        case SysVal::Zeit:
            realValue = Now();
            return true;
        case SysVal::Datum:
            realValue = Date();
            return true;
        case SysVal::Uhrzeit:
        case SysVal::Uhrzeit5:
            realValue = run_.StepTime;
            return true;
        case SysVal::Tag:
            realValue = DayOfWeek(Now());
            return true;
        default:
            break;
    }
    int32_t v = 0;
    switch (sym) {
        case SysVal::Sec5:
            v = run_.StepSecond;
            break;
        case SysVal::Monat:
            DecodeDate(Now(), y, m, d);
            v = m;
            break;
        case SysVal::ObjFehlAnz:
            v = run_.ObjErrorCount;
            break;
        case SysVal::MonatsTag:
            DecodeDate(Now(), y, m, d);
            v = d;
            break;
        case SysVal::Jahr:
            DecodeDate(Now(), y, m, d);
            // The year is given as its offset from 2000.
            v = y - 2000;
            break;
        case SysVal::PlayerLaenge:
        case SysVal::PlayerPosition:
        case SysVal::PlayerLaut:
            // The player values come from the services; when they give none, the call fails with
            // both outputs untouched.
            if (!run_.Services->PlayerValue(sym, v)) return false;
            break;
        default:
            return false;
    }
    intValue = v;
    realValue = v;
    return true;
}

int TMacroValues::GetVarValue(int sym, double& realValue, int32_t& intValue) {
    // System values are dispatched before the range test and always report `System`, even when
    // `SystemValue` found nothing and left the outputs unchanged.
    if (sym >= kFirstSystemValue) {
        SystemValue(sym, realValue, intValue);
        return VarKind::System;
    }
    if (!run_.Symbols.InRange(sym)) return VarKind::NoSymbol;
    const TVariable& var = run_.Symbols.Objects(sym);
    if (auto* v = std::get_if<TVarReal>(&var)) {
        realValue = v->Value;
        intValue = RoundToInt32(v->Value);
        return VarKind::Real;
    }
    if (auto* v = std::get_if<TVarInt>(&var)) {
        realValue = v->Value;
        intValue = v->Value;
        return VarKind::Integer;
    }
    if (auto* v = std::get_if<TVarUser>(&var)) {
        realValue = v->State;
        intValue = v->State;
        return VarKind::State;
    }
    if (std::holds_alternative<TVarStr>(var)) {
        // A text has no number: both outputs are -1.
        realValue = -1;
        intValue = -1;
        return VarKind::Text;
    }
    if (auto* v = std::get_if<TVarTime>(&var)) {
        realValue = v->Value;
        intValue = RoundToInt32(v->Value);
        return VarKind::Time;
    }
    if (auto* v = std::get_if<TVarSpz>(&var)) {
        ReadPseudo(*v, realValue, intValue, nullptr);
        // A pseudo field reports the text kind, yet its number is filled in.
        return VarKind::Text;
    }
    return VarKind::NoValue;
}

int16_t TMacroValues::GetVarInt(int sym) {
    double r = 0;
    int32_t i = 0;
    // Negative kinds give -1. Other values are cut to 16 bits, so 70000 becomes 4464.
    if (GetVarValue(sym, r, i) < 0) return -1;
    return static_cast<int16_t>(i);
}

QString TMacroValues::SystemText(int sym) {
    const TDateTime now = Now();
    int y, m, d;
    // The date is decoded for every call, whichever value is asked for.
    DecodeDate(now, y, m, d);
    switch (sym) {
        case SysVal::Zeit:
            return DateTimeToStr(now);
        case SysVal::Datum:
            return DateToShortText(Date());
        case SysVal::Uhrzeit:
            return TimeToStr(Frac(now));
        case SysVal::Tag:
            // `DayOfWeek` counts from 1, the name table from 0.
            return WeekdayNames[static_cast<size_t>(DayOfWeek(now) - 1)];
        case SysVal::Uhrzeit5:
            return run_.StepTimeText;
        case SysVal::Sec5:
            // Two characters from position 6 of the step time text, which in a text laid out as
            // hh:mm:ss are the seconds.
            return run_.StepTimeText.mid(6, 2);
        case SysVal::Monat:
            return IntToStr(m);
        case SysVal::ObjFehlAnz:
            return IntToStr(run_.ObjErrorCount);
        case SysVal::FehlerObjekt: {
            const TPSObj* obj =
                run_.ObjErrorCount >= 1 ? run_.RunObject(run_.LastErrorObjIdx) : nullptr;
            return obj ? obj->ObjName : QStringLiteral(" ");
        }
        case SysVal::MonatsTag:
            return IntToStr(d);
        case SysVal::Jahr:
            // The year's offset from 2000, padded to two digits.
            return PadZeroLeft(IntToStr(y - 2000), 2);
        case SysVal::PlayerLaenge:
        case SysVal::PlayerPosition:
        case SysVal::PlayerLaut: {
            int32_t v = 0;
            return run_.Services->PlayerValue(sym, v) ? IntToStr(v) : QString();
        }
        default:
            return QString();
    }
}

QString TMacroValues::GetVarText(int sym) {
    if (sym >= kFirstSystemValue) return SystemText(sym);
    if (!run_.Symbols.InRange(sym)) return QString();
    const TVariable& var = run_.Symbols.Objects(sym);
    // State texts are looked up one-based, hence `State + 1`.
    if (auto* v = std::get_if<TVarUser>(&var)) return TypeStateText(v->TypeName, v->State + 1);
    if (auto* v = std::get_if<TVarInt>(&var)) return IntToStr(v->Value);
    if (auto* v = std::get_if<TVarReal>(&var))
        return FloatToStrF(v->Value, TFloatFormat::Fixed, 8, v->Decimals);
    if (auto* v = std::get_if<TVarStr>(&var)) return v->Value;
    if (auto* v = std::get_if<TVarSpz>(&var)) {
        double r = 0;
        int32_t i = 0;
        QString text;
        ReadPseudo(*v, r, i, &text);
        return text;
    }
    if (auto* v = std::get_if<TVarTime>(&var)) {
        // Only the type names "Zeit", "Uhr" and "Datum" are formatted; any other time type gives
        // an empty text.
        if (v->TypeName == QLatin1String("Zeit")) return DateTimeToStr(v->Value);
        if (v->TypeName == QLatin1String("Uhr")) return TimeToStr(v->Value);
        if (v->TypeName == QLatin1String("Datum")) return DateToShortText(v->Value);
    }
    return QString();
}

TDateTime TMacroValues::SystemTime(int sym) {
    switch (sym) {
        case SysVal::Zeit:
            return Now();
        case SysVal::Datum:
            return Date();
        case SysVal::Uhrzeit:
        case SysVal::Uhrzeit5:
            return run_.StepTime;
        default:
            // Every other system value has no time and reads as 0.
            return 0;
    }
}

TDateTime TMacroValues::GetVarAsTime(int sym) {
    if (sym >= kFirstSystemValue) return SystemTime(sym);
    if (!run_.Symbols.InRange(sym)) return 0;
    const TVariable& var = run_.Symbols.Objects(sym);
    if (auto* v = std::get_if<TVarTime>(&var)) return v->Value;
    if (auto* v = std::get_if<TVarReal>(&var)) return v->Value;
    // An integer is taken as a count of days.
    if (auto* v = std::get_if<TVarInt>(&var)) return v->Value;
    if (auto* v = std::get_if<TVarStr>(&var)) {
        const QString& t = v->Value;
        TDateTime out = 0;
        const bool hasDate = t.contains(FmtSettings.DateSeparator);
        const bool hasTime = t.contains(FmtSettings.TimeSeparator);
        // Which reader runs depends on the separators the text holds: no date separator means a
        // time (with carrying fields), a date separator alone means a date, and both mean a date
        // and time. Any failure gives 0.
        if (!hasDate) {
            if (ReadTimeText(t, out)) return out;
        } else if (!hasTime) {
            if (TryStrToDate(t, out)) return out;
        } else if (TryStrToDateTime(t, out)) {
            return out;
        }
        return 0;
    }
    return 0;
}

TDateTime TMacroValues::SunriseOfVar(int sym) {
    // `Trunc` keeps the whole days only, so just the date of the value chooses the day.
    return run_.Services->SunTime(kSunKindRise, Trunc(GetVarAsTime(sym)));
}

TDateTime TMacroValues::SunsetOfVar(int sym) {
    return run_.Services->SunTime(kSunKindSet, Trunc(GetVarAsTime(sym)));
}

TDateTime TMacroValues::RandomTime(TDateTime span) {
    int h, m, s, ms;
    DecodeTime(span, h, m, s, ms);
    // Only the span's hours and minutes count. A span of 1:30 gives n = 90; a draw of 75 gives 1 h
    // 15 min.
    const int n = h * 60 + m;
    int hours = 0, minutes = 0;
    // A span under one minute gives 0 h 0 min.
    if (n > 0) {
        const int r = static_cast<int>(QRandomGenerator::global()->bounded(n));
        hours = r / 60;
        minutes = r % 60;
    }
    // A draw from 0 to 55, rounded down to a multiple of 5, so the seconds fall on the 5-second
    // grid from 0 to 55.
    const int seconds = static_cast<int>(QRandomGenerator::global()->bounded(56)) / 5 * 5;
    // The milliseconds are taken over from the span unchanged.
    return EncodeTime(hours, minutes, seconds, ms);
}
