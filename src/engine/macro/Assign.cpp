// Assignments and the expressions they carry: arithmetic after RECHNE, text concatenation, time
// sums and single time operands, speed phrases and the away mode of a room controller.
#include "engine/macro/Assign.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

#include "engine/Decoded.h"
#include "engine/EngineHooks.h"
#include "engine/MailServices.h"
#include "engine/TxBuild.h"
#include "model/Convert.h"
#include "model/ListHelpers.h"
#include "model/ObjTypes.h"
#include "model/ProjectEdits.h"
#include "resources/StringTable.h"

namespace {
constexpr int kDimmerTypeId = 65023;  // "Dimmer"

// The object whose own value a symbol is, or -1 (a declared variable, a text or time).
int OwnObjectIndex(const TVariable& var) {
    if (auto* v = std::get_if<TVarInt>(&var)) return v->ObjIdx;
    if (auto* v = std::get_if<TVarUser>(&var)) return v->ObjIdx;
    if (auto* v = std::get_if<TVarReal>(&var)) return v->ObjIdx;
    return -1;
}

// An integer text: leading blanks, an optional sign, then decimal digits, or hexadecimal digits
// after "$", "x" or "0x" in either case.
bool TextAsInteger(const QString& text, int32_t& out) {
    QString t = text;
    int i = 0;
    while (i < t.size() && t[i] == u' ') ++i;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
    // "x1F" is read like "$1F"; "0x1F" is known to the conversion already.
    if (i < t.size() && (t[i] == u'x' || t[i] == u'X')) t[i] = u'$';
    int v = 0;
    if (!TryStrToInt(t, v)) return false;
    out = v;
    return true;
}

}  // namespace

int TMacroAssign::EvalArithmetic(const TCodeReader& code, int& pos, double& result) {
    // `pos` is the expression token; reading stops at the statement that follows.
    // Each level is reset when it opens; the others are never read.
    std::array<TArithLevel, kMaxArithLevels> levels;
    levels[0].Reset();
    int depth = 0;
    int p = pos + 1;
    int rc = 0;
    while (true) {
        const auto byte = code.Byte(p);
        if (!byte || *byte == static_cast<uint8_t>(Tok::Statement)) break;
        TArithLevel& lv = levels[static_cast<size_t>(depth)];
        if (rc != 0) {
            p += *byte == '&' ? 3 : 1;
            continue;
        }
        switch (*byte) {
            case '&': {
                const auto sym = code.U16(p + 1);
                if (!sym) {
                    p = code.Length();
                    continue;
                }
                double r = 0;
                int32_t i = 0;
                if (GetVarValue(*sym, r, i) > 0) lv.Put(r);
                p += 3;
                continue;
            }
            case '(':
                if (depth + 1 >= kMaxArithLevels) {
                    // Too deep: the rest of the statement is read over, not evaluated.
                    rc = AssignError::ExpressionMissing;
                    break;
                }
                levels[static_cast<size_t>(++depth)].Reset();
                break;
            default:
                ApplyArithToken(levels.data(), depth, *byte);
                break;
        }
        ++p;
    }
    TArithLevel& outer = levels[0];
    outer.AddTerm();
    result = outer.sum;
    pos = p;
    return rc;
}

void TMacroAssign::EvalStringExpr(const TCodeReader& code, int& pos, QString& text) {
    text.clear();
    int p = pos;
    if (code.Is(p, '|') && code.Byte(p + 1) == static_cast<uint8_t>(Tok::Expression)) p += 3;
    while (true) {
        const auto byte = code.Byte(p);
        if (!byte) break;
        if (*byte == '(' || *byte == ')' || *byte == '+') {
            ++p;
            continue;
        }
        if (*byte != '&') break;
        const auto sym = code.U16(p + 1);
        if (!sym) {
            p = code.Length();
            break;
        }
        const int size = OperandSize(code, p);
        const int arg = size == 8 ? code.U16(p + 5).value_or(0xFFFF) : -1;
        if (*sym < kFirstSystemValue) {
            text += GetVarText(*sym);
        } else if (*sym == SysVal::StoppZeit && arg >= 0) {
            text += TimeToStr(Now() - GetVarAsTime(arg));
        } else if (*sym == SysVal::ZufallsZeit && arg >= 0) {
            text += TimeToStr(RandomTime(GetVarAsTime(arg)));
        } else if (*sym == SysVal::Sonnenaufgang && arg >= 0) {
            text += TimeToStr(SunriseOfVar(arg));
        } else if (*sym == SysVal::Sonnenuntergang && arg >= 0) {
            text += TimeToStr(SunsetOfVar(arg));
        } else if (const SysRead read = SystemValueRead(*sym);
                   read != SysRead::Nothing && read != SysRead::Player) {
            text += GetVarText(*sym);  // a function value without its argument adds nothing
        }
        p += size;  // unsupported values add nothing and skip their own size
        // A sum longer than any variable may hold is cut at once, one byte beyond the limit so
        // that the setter still sees the cut; a doubling text never grows past it.
        if (text.size() > kMaxTextLength) text.truncate(kMaxTextLength + 1);
    }
    pos = p;
}

TDateTime TMacroAssign::FunctionTime(int sym, int arg, bool& replaces) {
    replaces = false;
    switch (sym) {
        case SysVal::StoppZeit:
            return Now() - GetVarAsTime(arg);
        case SysVal::ZufallsZeit:
            return RandomTime(GetVarAsTime(arg));
        case SysVal::Sonnenaufgang:
            replaces = true;
            return SunriseOfVar(arg);
        case SysVal::Sonnenuntergang:
            replaces = true;
            return SunsetOfVar(arg);
        default:
            return 0;
    }
}

TDateTime TMacroAssign::EvalTimeExpr(const TCodeReader& code, int& pos) {
    int p = pos + 3;  // "|", the expression token, "("
    double sum = 0;
    double sign = 1;
    while (true) {
        const auto byte = code.Byte(p);
        if (!byte) break;
        if (*byte == '(' || *byte == ')') {
            ++p;
            continue;
        }
        if (*byte == '+' || *byte == '-') {
            sign = *byte == '-' ? -1 : 1;
            ++p;
            continue;
        }
        if (*byte != '&') break;
        const auto sym = code.U16(p + 1);
        if (!sym) {
            // A damaged expression ends with 0 at the end of the code.
            pos = code.Length();
            return 0;
        }
        const int size = OperandSize(code, p);
        const int s = *sym;
        if (s < kFirstSystemValue) {
            sum += sign * GetVarAsTime(s);
        } else if (SystemValueRead(s) == SysRead::Time) {
            sum += sign * SystemTime(s);
        } else if (size == 8) {
            bool replaces = false;
            const TDateTime t = FunctionTime(s, code.U16(p + 5).value_or(0xFFFF), replaces);
            sum = replaces ? t : sum + sign * t;
        }
        // TAG and SEC5 add 0; unsupported values add nothing.
        sign = 1;
        p += size;
    }
    pos = p;
    return sum;
}

TDateTime TMacroAssign::EvalTimeOperand(const TCodeReader& code, int& pos) {
    const int p = pos;
    const auto sym = code.U16(p + 1);
    if (!code.Is(p, '&') || !sym) return 0;
    const int size = OperandSize(code, p);
    pos = p + size;
    const int s = *sym;
    if (s < kFirstSystemValue) return GetVarAsTime(s);
    if (size != 8) return SystemTime(s);
    const int arg = code.U16(p + 5).value_or(0xFFFF);
    if (s == SysVal::ZufallsZeit) {
        TDateTime span = 0;
        if (!ReadTimeText(GetVarText(arg).trimmed(), span)) span = 0;
        return RandomTime(span);
    }
    bool replaces = false;
    return FunctionTime(s, arg, replaces);
}

void TMacroAssign::AssignNumberFrom(int target, int source) {
    // A text is read as a number (a text would otherwise read as -1); one that is no number
    // changes nothing.
    if (auto* text = run_.Symbols.As<TVarStr>(source)) {
        double r = 0;
        if (TryStrToFloat(text->Value.trimmed(), r))
            SetVarValue(target, RoundToInt32(r), r, kQueueAndSend);
        return;
    }
    double r = 0;
    int32_t i = 0;
    if (GetVarValue(source, r, i) > 0) SetVarValue(target, i, r, kQueueAndSend);
}

int TMacroAssign::AssignThermostatMode(int target, const TVarSpz& spz, int source) {
    const TVariable& src = run_.Symbols.Objects(source);
    bool isDate = false;
    TDateTime value = 0;
    if (auto* t = std::get_if<TVarStr>(&src)) {
        QString text = t->Value.trimmed();
        if (text.contains(FmtSettings.TimeSeparator)) {
            if (!TryStrToTime(text.left(5) + FmtSettings.TimeSeparator + QStringLiteral("00"),
                              value))
                return 0;
        } else {
            // A two-digit year at the end gets the century; "31.12" has no year to complete.
            const int sep = text.lastIndexOf(FmtSettings.DateSeparator);
            if (text.count(FmtSettings.DateSeparator) >= 2 && text.size() - sep - 1 == 2)
                text.insert(sep + 1, QStringLiteral("20"));
            if (!TryStrToDate(text, value)) return 0;
            isDate = true;
        }
    } else if (auto* t = std::get_if<TVarTime>(&src)) {
        const double away = std::fabs(t->Value - Now());
        if (away > 365 || away < 1) {
            value = Frac(t->Value);
        } else {
            value = t->Value;
            isDate = true;
        }
    } else {
        double r = 0;
        int32_t i = 0;
        GetVarValue(source, r, i);
        SetVarValue(target, i, r, kQueueAndSend);
        return 0;
    }

    TPSObj* obj = run_.RunObject(spz.ObjIdx);
    if (!obj) return 0;
    TTQWData* rec = ThermostatRecord(spz.ObjIdx);
    if (!rec) {  // no record to write: only the display is refreshed
        obj->Run.RedrawReq = 1;
        return 0;
    }
    int16_t mode;
    uint8_t end1, end2;
    if (isDate) {
        int y, m, d;
        DecodeDate(value, y, m, d);
        mode = 2;
        end1 = static_cast<uint8_t>(d);
        end2 = static_cast<uint8_t>(m);
    } else {
        int h, mi, s, ms;
        DecodeTime(value, h, mi, s, ms);
        const TDateTime now = Now();
        const TDateTime day = Frac(now) > Frac(value) ? Date() + 1 : Date();
        int y, m, d;
        DecodeDate(day, y, m, d);
        mode = 3;
        end1 = static_cast<uint8_t>((h * 60 + mi) / 10);
        end2 = static_cast<uint8_t>(d);
    }
    if (rec->Mode == mode && rec->AbsentEnd1 == end1 && rec->AbsentEnd2 == end2) return 0;
    rec->Mode = mode;
    rec->AbsentEnd1 = end1;
    rec->AbsentEnd2 = end2;
    rec->ModeState = TQWState::Changed;
    obj->Run.RedrawReq = 1;
    obj->Run.TqwSendReq = 1;
    return 0;
}

int TMacroAssign::ExecAssignment(const TCodeReader& code, int& pos, uint8_t statementCode) {
    const int rc = AssignStatement(code, pos, statementCode);
    // What the evaluators left unread (a text expression stops at "-", a time sum at "*") is
    // stepped over operand by operand: a symbol index can look like a token byte, and the
    // search for the next statement reads byte by byte.
    while (true) {
        const auto byte = code.Byte(pos);
        if (!byte || *byte == static_cast<uint8_t>(Tok::Statement)) break;
        pos += *byte == '&' || *byte == '%' ? 3 : 1;
    }
    pos = std::min(pos, code.Length());
    return rc;
}

int TMacroAssign::AssignStatement(const TCodeReader& code, int& pos, uint8_t statementCode) {
    const auto targetRead = code.U16(pos + 2);
    if (!code.Is(pos + 1, '&') || !targetRead) {
        pos = code.Length();
        return AssignError::NoValidSource;
    }
    const int target = *targetRead;
    if (!run_.Symbols.InRange(target)) {
        pos += 4;
        return AssignError::TargetBeyondTable;
    }
    int p = pos + 4;  // the source
    TVariable& var = run_.Symbols.Objects(target);
    const uint8_t src = code.Byte(p).value_or(0);

    // Texts and times take their own expressions.
    if (std::holds_alternative<TVarStr>(var)) {
        QString text;
        EvalStringExpr(code, p, text);
        pos = p;
        text.replace(QChar(7), QChar(13));
        auto* again = run_.Symbols.As<TVarStr>(target);
        if (again) BoundText(target, text, again->Value);
        if (again && text != again->Value) {
            again->Value = text;
            MarkObjectChanged(again->ObjIdx, kQueueAndSend);
        }
        return 0;
    }
    if (std::holds_alternative<TVarTime>(var)) {
        TDateTime t;
        if (src == '|') {
            t = EvalTimeExpr(code, p);
            if (t < 0) t = 1 - std::fabs(t);  // counted back from midnight
        } else {
            t = EvalTimeOperand(code, p);
        }
        pos = p;
        if (auto* again = run_.Symbols.As<TVarTime>(target)) again->Value = t;
        return 0;
    }

    int rc = 0;
    switch (src) {
        case '|': {
            if (code.Byte(p + 1) != static_cast<uint8_t>(Tok::Expression)) {
                pos = p + 1;
                return AssignError::ExpressionMissing;
            }
            double r = 0;
            ++p;
            if (EvalArithmetic(code, p, r) != 0) {
                pos = p;
                return AssignError::ExpressionMissing;  // too deeply nested: target unchanged
            }
            if (std::holds_alternative<TVarReal>(var) || std::holds_alternative<TVarSpz>(var))
                SetVarValue(target, RoundToInt32(r), r, kQueueAndSend);
            else
                SetVarValue(target, RoundToInt32(r), RoundToInt32(r), kQueueAndSend);
            pos = p;
            return 0;
        }
        case '&':
            rc = AssignFromOperand(target, code, p);
            break;
        case static_cast<uint8_t>(Tok::NextState):
        case static_cast<uint8_t>(Tok::PrevState): {
            const bool next = src == static_cast<uint8_t>(Tok::NextState);
            if (auto* v = std::get_if<TVarInt>(&var)) {
                // The 32-bit field wraps around, as the stored integer does.
                const auto u = static_cast<uint32_t>(v->Value);
                const auto n = static_cast<int32_t>(next ? u + 1 : u - 1);
                SetVarValue(target, n, n, kQueueAndSend);
            } else if (auto* v = std::get_if<TVarUser>(&var)) {
                int32_t n = next ? v->State + 1 : v->State - 1;
                if (n > v->MaxState) n = 0;
                if (n < 0) n = v->MaxState;
                SetVarValue(target, n, n, kQueueAndSend);
            }
            p += 1;
            break;
        }
        case static_cast<uint8_t>(Tok::Off):
        case static_cast<uint8_t>(Tok::On): {
            const int32_t n = src == static_cast<uint8_t>(Tok::On) ? 1 : 0;
            SetVarValue(target, n, n, kQueueAndSend);
            p += 1;
            break;
        }
        case static_cast<uint8_t>(Tok::OffFor):
        case static_cast<uint8_t>(Tok::OnFor): {
            const int32_t n = src == static_cast<uint8_t>(Tok::OnFor) ? 1 : 0;
            int durPos = p + 1;
            const TDateTime duration = EvalTimeOperand(code, durPos);
            SetVarValue(target, n, n, kQueueAndSend);
            const auto* st = run_.Symbols.As<TVarUser>(target);
            if (TPSObj* obj = st && st->ObjIdx >= 0 ? run_.RunObject(st->ObjIdx) : nullptr) {
                obj->Run.ForValue = static_cast<int16_t>(1 - n);  // the value to return to
                obj->Run.ForUntil = Now() + duration;
                obj->Run.ForActive = 1;
            }
            p = durPos;
            break;
        }
        default:
            pos = p;
            return AssignError::NoValidSource;
    }

    // A speed phrase: "( & seconds )" after the source sets the speed or travel time of the
    // target's object. The compiler marks it with its own code; a dimmer's own value counts as
    // one in any case.
    if (src == '&' && code.Is(p, '(') && code.Is(p + 1, '&')) {
        const int objIdx = OwnObjectIndex(var);
        TPSObj* obj = objIdx >= 0 ? run_.RunObject(objIdx) : nullptr;
        const bool dimmer =
            obj && std::holds_alternative<TVarInt>(var) && obj->Typ == LoadStr(kDimmerTypeId);
        if (obj && (statementCode == Stmt::Speed || dimmer)) {
            double r = 0;
            int32_t seconds = 0;
            GetVarValue(code.U16(p + 2).value_or(0xFFFF), r, seconds);
            SetDimSpeed(*obj, static_cast<int16_t>(SecondsToTimeCode(seconds)));
            obj->Run.DimReq = 1;
        }
        p += code.Is(p + 4, ')') ? 5 : 4;
    }
    pos = p;
    return rc;
}

// Source "&" x for number, state and thermostat targets.
int TMacroAssign::AssignFromOperand(int target, const TCodeReader& code, int& pos) {
    const auto srcRead = code.U16(pos + 1);
    if (!srcRead) {
        pos = code.Length();
        return AssignError::NoValidSource;
    }
    const int source = *srcRead;
    pos += OperandSize(code, pos);
    TVariable& var = run_.Symbols.Objects(target);

    if (auto* spz = std::get_if<TVarSpz>(&var)) {
        if (!run_.Symbols.InRange(source) && source < kFirstSystemValue) return 0;
        if (spz->Field == PseudoField::Mode && run_.Symbols.InRange(source))
            return AssignThermostatMode(target, TVarSpz(*spz), source);
        AssignNumberFrom(target, source);
        return 0;
    }
    if (std::holds_alternative<TVarReal>(var)) {
        if (source >= kFirstSystemValue) return 0;  // system values cannot be assigned to a real
        AssignNumberFrom(target, source);
        return 0;
    }

    const bool isInt = std::holds_alternative<TVarInt>(var);
    const auto* state = std::get_if<TVarUser>(&var);
    if (!isInt && !state) return 0;

    std::optional<int32_t> value;
    if (source >= kFirstSystemValue) {
        // The numbers among the system values; times, texts and functions assign nothing.
        const SysRead read = SystemValueRead(source);
        if (read == SysRead::Weekday || read == SysRead::Integer || read == SysRead::Player) {
            double r = 0;
            int32_t i = 0;
            GetVarValue(source, r, i);
            if (read == SysRead::Weekday) i = RoundToInt32(r);  // the weekday comes as a real
            const bool noPlayer = read == SysRead::Player && !run_.Services->PlayerValue(source, i);
            if (!noPlayer) value = i;
        }
    } else if (run_.Symbols.InRange(source)) {
        const TVariable& src = run_.Symbols.Objects(source);
        if (auto* t = std::get_if<TVarStr>(&src)) {
            if (state && state->ObjIdx < 0) {
                value = TypeStateIndex(state->TypeName, t->Value);
            } else if (state) {
                const TPSObj* obj = run_.RunObject(state->ObjIdx);
                int32_t found = 0;
                if (obj) {
                    for (int n = 1; n <= FieldCount(obj->OTypInfo); ++n) {
                        const QString key = IntToStr(n) + QStringLiteral("Z:");
                        if (!obj->OTypInfo.contains(key)) break;
                        if (GetKeyValue(key, obj->OTypInfo) == t->Value) {
                            found = n - 1;
                            break;
                        }
                    }
                }
                value = found;
            } else {
                int32_t n = 0;
                if (TextAsInteger(t->Value, n)) value = n;
            }
        } else if (auto* u = std::get_if<TVarUser>(&src)) {
            value = u->State;
        } else if (auto* n = std::get_if<TVarInt>(&src)) {
            value = n->Value;
        } else if (isInt && std::holds_alternative<TVarReal>(src)) {
            value = RoundToInt32(std::get<TVarReal>(src).Value);
        } else if (isInt && std::holds_alternative<TVarSpz>(src)) {
            double r = 0;
            int32_t i = 0;
            GetVarValue(source, r, i);
            value = i;
        }
    }
    if (value) SetVarValue(target, *value, *value, kQueueAndSend);
    return 0;
}
