// The condition of WENN: operands loaded with their kind, the comparison kind of an operand pair,
// the comparisons, state tests and the left-to-right combination with UND and ODER.
#include "engine/macro/Conditions.h"

#include <QtGlobal>
#include <array>
#include <cmath>
#include <utility>

#include "engine/Decoded.h"
#include "engine/EngineHooks.h"
#include "engine/MailServices.h"
#include "model/Convert.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/ObjTypes.h"
#include "model/Text1252.h"
#include "model/TimeSlots.h"

namespace {
// How an operand pair is compared once its kinds are known; False makes the comparison 0 whatever
// the operator.
enum class CompareAs { False, Integer, Real, Text, Time };

// A pair of kinds that no rule names compares as its first operand's kind says.
CompareAs CompareAsByKind(char kind) {
    // clang-format off
    constexpr std::pair<char, CompareAs> kRows[] = {
        // kind  compared as
        {'U',    CompareAs::Integer},
        {'I',    CompareAs::Integer},
        {'R',    CompareAs::Real},
        {'S',    CompareAs::Text},
        {'T',    CompareAs::Time},
    };
    // clang-format on
    for (const auto& [k, how] : kRows)
        if (k == kind) return how;
    // A first operand that loaded nothing (kind ' ') matches no row, so the comparison is false. A
    // second operand that loaded nothing still meets an 'I' or 'R' first operand, and is then
    // compared as its zero fields.
    return CompareAs::False;
}
}  // namespace

bool IsFunctionValue(int sym) {
    return SystemValueRead(sym) == SysRead::Function;
}

// An operand is '&' and a two-byte symbol (3 bytes). A function value adds '(', '&', a two-byte
// argument and one closing byte: 1+2+1+1+2+1 = 8. An unreadable symbol counts as 3.
int OperandSize(const TCodeReader& code, int pos) {
    const auto sym = code.U16(pos + 1);
    if (sym && IsFunctionValue(*sym) && code.Is(pos + 3, '(')) return 8;
    return 3;
}

namespace {

// Fills an operand's value and kind; a time's text is made only when it is asked for (it is
// compared by "=#" alone).
struct OperandFill {
    TOperand& out;
    bool timeText;

    // The real field is filled as well, so a pair compared as reals reads the same number from an
    // integer operand.
    void Int(char kind, int32_t v) const {
        out.kind = kind;
        out.intValue = v;
        out.realValue = v;
    }
    // `text` is only called when `timeText` is set, so the formatting costs nothing for the
    // comparisons that never read it.
    template <class MakeText>
    void Time(TDateTime t, MakeText&& text, const QString& typeName) const {
        out.kind = 'T';
        out.timeValue = t;
        if (timeText) out.text = text();
        out.typeName = typeName;
    }
};

// The operand's type name of a system value, from the table of system values (made once per value).
const QString& SystemValueTypeName(int sym) {
    // Built on the first call, one name per row and in the same order as kSystemValues, so a row's
    // offset indexes it.
    static const auto names = [] {
        std::array<QString, std::size(kSystemValues)> n;
        for (size_t i = 0; i < n.size(); ++i)
            n[i] = QString::fromLatin1(kSystemValues[i].operandType);
        return n;
    }();
    const SystemValueDef* def = FindSystemValue(sym);
    // The found row's offset in kSystemValues picks the name, so this relies on FindSystemValue
    // returning a row of that table.
    return names[static_cast<size_t>(def - kSystemValues)];
}

}  // namespace

// The incoming type name is kept across the reset because the second and third operands are read
// against the first operand's type.
void TMacroConditions::LoadOperand(const TCodeReader& code, int pos, TOperand& out, bool timeText) {
    // Every output starts empty; the type name is an input too (the first operand's).
    const QString typeIn = out.typeName;
    out = TOperand();
    out.typeName = typeIn;
    const auto symRead = code.U16(pos + 1);
    // Anything but an '&' with a readable symbol leaves the operand empty, with kind ' '.
    if (!code.Is(pos, '&') || !symRead) return;
    const int sym = *symRead;
    if (sym >= kFirstSystemValue)
        LoadSystemValueOperand(code, pos, sym, out, timeText);
    else
        LoadVariableOperand(sym, typeIn, out, timeText);
}

void TMacroConditions::LoadSystemValueOperand(const TCodeReader& code, int pos, int sym,
                                              TOperand& out, bool timeText) {
    const OperandFill set{out, timeText};
    const auto argRead = code.U16(pos + 5);
    // The argument counts only when the whole "(&arg" form is present. Otherwise it is -1, and the
    // four timed values below then leave the operand empty.
    const int arg =
        (IsFunctionValue(sym) && code.Is(pos + 3, '(') && code.Is(pos + 4, '&') && argRead)
            ? *argRead
            : -1;
    // The date only for the values that are parts of it: reading the local time is not free.
    auto today = [] {
        int y, m, d;
        DecodeDate(Now(), y, m, d);
        return std::array<int, 3>{y, m, d};
    };
    switch (sym) {
        case SysVal::Zeit: {
            const TDateTime now = Now();
            set.Time(
                now, [now] { return DateTimeToStr(now); }, SystemValueTypeName(sym));
            return;
        }
        case SysVal::Datum:
            set.Time(
                Date(), [] { return DateToShortText(Date()); }, SystemValueTypeName(sym));
            return;
        case SysVal::Uhrzeit:
            set.Time(
                run_.StepTime, [this] { return TimeToStr(run_.StepTime); },
                SystemValueTypeName(sym));
            return;
        case SysVal::Uhrzeit5:
            set.Time(
                run_.StepTime, [this] { return run_.StepTimeText; }, SystemValueTypeName(sym));
            return;
        case SysVal::Tag:
            // The day of the week is kept as an 'S' operand with the number in intValue. "=+" uses
            // that number as a one-based index into the other operand's text.
            set.Int('S', DayOfWeek(Now()));
            out.text = GetVarText(sym);
            return;
        case SysVal::Sec5:
            set.Int('I', run_.StepSecond);
            // The seconds' text is characters 6 and 7 of the step time's text.
            out.text = run_.StepTimeText.mid(6, 2);
            return;
        case SysVal::Monat:
            set.Int('I', today()[1]);
            break;
        case SysVal::MonatsTag:
            set.Int('I', today()[2]);
            break;
        case SysVal::Jahr:
            // The year is kept as its offset from 2000.
            set.Int('I', today()[0] - 2000);
            break;
        case SysVal::ObjFehlAnz:
            set.Int('I', run_.ObjErrorCount);
            break;
        case SysVal::FehlerObjekt:
            set.Int('S', 0);
            out.text = GetVarText(sym);
            return;
        case SysVal::StoppZeit:
        case SysVal::ZufallsZeit:
        case SysVal::Sonnenaufgang:
        case SysVal::Sonnenuntergang: {
            // A timed value written without its argument loads nothing, which makes any comparison
            // with it false.
            if (arg < 0) return;
            TDateTime t = 0;
            if (sym == SysVal::StoppZeit)
                t = Now() - GetVarAsTime(arg);
            else if (sym == SysVal::ZufallsZeit)
                t = RandomTime(GetVarAsTime(arg));
            else if (sym == SysVal::Sonnenaufgang)
                t = SunriseOfVar(arg);
            else
                t = SunsetOfVar(arg);
            set.Time(
                t, [t] { return TimeToStr(t); }, SystemValueTypeName(sym));
            return;
        }
        case SysVal::PlayerLaenge:
        case SysVal::PlayerPosition:
        case SysVal::PlayerLaut: {
            int32_t v = 0;
            // A value the player service does not deliver leaves the operand empty.
            if (run_.Services->PlayerValue(sym, v)) set.Int('I', v);
            break;
        }
        default:
            return;
    }
    // An integer's text is never compared (every pair with an "I" compares numbers or is
    // false), so none is made.
}

void TMacroConditions::LoadVariableOperand(int sym, const QString& typeIn, TOperand& out,
                                           bool timeText) {
    const OperandFill set{out, timeText};
    // A symbol outside the table leaves the operand empty.
    if (!run_.Symbols.InRange(sym)) return;
    const TVariable& var = run_.Symbols.Objects(sym);
    if (auto* v = std::get_if<TVarUser>(&var)) {
        set.Int('U', v->State);
        // The state text is looked up with one more than the stored state.
        out.text = TypeStateText(v->TypeName, v->State + 1);
        out.typeName = v->TypeName;
    } else if (auto* v = std::get_if<TVarInt>(&var)) {
        set.Int('I', v->Value);  // no text, as above
        out.typeName.clear();
    } else if (auto* v = std::get_if<TVarReal>(&var)) {
        out.kind = 'R';
        out.realValue = v->Value;
        double r = 0;
        int32_t i = 0;
        // The real keeps its exact value, while intValue takes the integer form GetVarValue gives
        // for it.
        GetVarValue(sym, r, i);
        out.intValue = i;
        out.typeName.clear();
    } else if (auto* v = std::get_if<TVarTime>(&var)) {
        const auto text = [v] {
            return v->TypeName == QLatin1String("Datum") ? DateToShortText(v->Value)
                                                         : TimeToStr(v->Value);
        };
        set.Time(v->Value, text, v->TypeName);
    } else if (auto* v = std::get_if<TVarStr>(&var)) {
        const QString trimmed = TrimTrailingBlanks(v->Value);
        out.text = v->Value;
        // When the first operand has a base type, the text is read as a state of that type and
        // becomes a 'U' operand, so it compares as a state. Otherwise each non-digit becomes '0',
        // so "12a4" reads as 1204.
        if (IsBaseType(typeIn)) {
            set.Int('U', TypeStateIndex(typeIn, trimmed));
        } else {
            QString digits = trimmed;
            for (QChar& c : digits)
                if (c < u'0' || c > u'9') c = u'0';
            set.Int('S', StrToIntZero(digits));
        }
    } else if (auto* v = std::get_if<TVarSpz>(&var)) {
        double r = 0;
        int32_t i = 0;
        GetVarValue(sym, r, i);
        // A type that declares a pseudo variable of no field reads as nothing.
        const PseudoVarDef* pseudo = FindPseudoVar(v->TypeName);
        const bool real = pseudo && pseudo->real;
        const bool integer = pseudo && !pseudo->real;
        if (real) {
            out.kind = 'R';
            out.realValue = r;
            out.intValue = i;
        } else if (integer) {
            set.Int('I', i);
        }
        out.typeName.clear();
    }
}

int TMacroConditions::CompareOperands(const TCodeReader& code, int pos1, int pos2, int& current,
                                      uint8_t op) {
    TOperand a, b;
    // Only "=#" reads a time's text, so no other operator builds it.
    const bool timeText = op == static_cast<uint8_t>(Tok::EqualHash);
    LoadOperand(code, pos1, a, timeText);
    // The second operand is read against the first operand's type name.
    b.typeName = a.typeName;
    LoadOperand(code, pos2, b, timeText);

    // The pair of kinds as one number: no text is built for it.
    const int pair = (a.kind << 8) | b.kind;
    auto is = [pair](const char(&p)[3]) { return pair == ((p[0] << 8) | p[1]); };

    // ZWISCHEN's upper bound is a third operand after the second one and the UND between them.
    // Either bound may be a function value such as a sun time, so each is skipped by its size.
    TOperand c;
    if (op == static_cast<uint8_t>(Tok::Zwischen)) {
        // The third operand starts after the second operand and one UND byte. A plain second
        // operand at pos2 puts it at pos2 + 4. `current` then moves past the third operand, so the
        // caller's scan resumes behind it.
        const int pos3 = pos2 + OperandSize(code, pos2) + 1;
        c.typeName = a.typeName;
        LoadOperand(code, pos3, c);
        current = pos3 + OperandSize(code, pos3);
        if (c.kind == 'S') {
            // A text upper bound is read as a time of the first operand's type, for a time range.
            c.timeValue = TextAsTypedTime(c.text, a.typeName);
        }
    }

    // Two typed operands of different types are never equal or ordered. The exception is two
    // times, such as a date against a time of day.
    if (!a.typeName.isEmpty() && !b.typeName.isEmpty() && a.typeName != b.typeName && !is("TT"))
        return 0;

    CompareAs how;
    // A state or integer against a time is always false.
    if (is("UT") || is("IT") || is("TU") || is("TI"))
        how = CompareAs::False;
    else if (is("UU") || is("UI") || is("SI") || is("RI"))
        how = CompareAs::Integer;
    else if (is("US"))
        how = CompareAs::Text;
    else if (is("TT"))
        how = CompareAs::Time;
    else if (is("ST")) {
        how = CompareAs::Time;
        // The text is read as a time of the other operand's type.
        a.timeValue = TextAsTypedTime(a.text, b.typeName);
    } else if (is("TS")) {
        // A blank text is never a time to compare with, except through the wildcard "=#".
        if (op != static_cast<uint8_t>(Tok::EqualHash) && b.text.trimmed().isEmpty()) return 0;
        how = CompareAs::Time;
        b.timeValue = TextAsTypedTime(b.text, a.typeName);
    } else if (is("IR") || is("SR") || is("TR") || is("UR") || is("RU") || is("RS") || is("RT"))
        how = CompareAs::Real;
    else
        how = CompareAsByKind(a.kind);

    // Integers and reals compare alike, each in its own field.
    auto compareNumbers = [&](auto field) {
        if (op == static_cast<uint8_t>(Tok::Zwischen))
            return CompareBetween(a.*field, b.*field, c.*field);
        return CompareOrdered(a.*field, b.*field, op);
    };
    bool result = false;
    switch (how) {
        case CompareAs::False:
            return 0;
        case CompareAs::Integer:
            result = compareNumbers(&TOperand::intValue);
            break;
        case CompareAs::Real:
            result = compareNumbers(&TOperand::realValue);
            break;
        case CompareAs::Text:
            if (op == static_cast<uint8_t>(Tok::Zwischen)) {
                // Each of lo and hi holds only the sign of its text comparison.
                const int lo = CompareText(a.text, b.text);  // x against lower
                const int hi = CompareText(a.text, c.text);  // x against upper
                // An upper bound below the lower one is a range across the end: with lower "X" and
                // upper "B", texts at or above "X" and texts at or below "B" are inside.
                const bool wraps = CompareText(c.text, b.text) < 0;
                result = wraps ? (lo >= 0 || hi <= 0) : (lo >= 0 && hi <= 0);
            } else if (op == static_cast<uint8_t>(Tok::EqualHash)) {
                // The wildcard match only holds when the first operand is a text or a time.
                result = (a.kind == 'S' || a.kind == 'T') && WildcardEquals(a.text, b.text);
            } else if (op == static_cast<uint8_t>(Tok::EqualPlus)) {
                // For example, an intValue of 3 with a second text of "0010000" is true, because
                // character 3 is '1'. An intValue outside 1 to 7, or a shorter text, is false.
                result = a.kind == 'S' && a.intValue >= 1 && a.intValue <= 7 &&
                         b.text.size() >= a.intValue && b.text[a.intValue - 1] == u'1';
            } else {
                // CompareText gives a sign, which is then compared with 0 by the operator.
                result = CompareOrdered(CompareText(a.text, b.text), 0, op);
            }
            break;
        case CompareAs::Time:
            if (op == static_cast<uint8_t>(Tok::Zwischen)) {
                result = CompareBetween(a.timeValue, b.timeValue, c.timeValue);
            } else if (op == static_cast<uint8_t>(Tok::EqualHash)) {
                result = WildcardEquals(a.text, b.text);
            } else if (op == '=') {
                // Dates are equal on the same whole day. Other times are equal at the same
                // millisecond of the day, whatever their date parts.
                if (a.typeName == QLatin1String("Datum"))
                    result = Trunc(a.timeValue) == Trunc(b.timeValue);
                else  // the same time of day to the whole millisecond
                    result = MilliSecondsOfDay(a.timeValue) == MilliSecondsOfDay(b.timeValue);
            } else {
                result = CompareOrdered(a.timeValue, b.timeValue, op);
            }
            break;
    }
    return result ? 1 : 0;
}

int TMacroConditions::EvalCondition(const TCodeReader& code, int pos) {
    // After the WENN byte come two two-byte targets: the end of the condition (where a true result
    // continues) and the else position. The terms start at pos + 5.
    const auto endOfCond = code.U16(pos + 1);
    const auto elseTarget = code.U16(pos + 3);
    // A condition whose header is cut short ends the macro.
    if (!endOfCond || !elseTarget) return code.Length();  // truncated: the macro ends

    bool result = true;
    bool nicht = false;
    uint8_t connective = 0;  // 0 none, Oder or Und
    bool saved = true;
    int count = 0;
    int op1 = -1, op2 = -1;
    uint8_t op = 0;

    int p = pos + 5;
    // The scan stops at the condition's end, at DANN, or at an unreadable byte.
    while (p <= *endOfCond) {
        const auto byte = code.Byte(p);
        if (!byte || *byte == static_cast<uint8_t>(Tok::Dann)) break;
        const uint8_t b = *byte;
        if (b == '&') {
            ++count;
            (count == 1 ? op1 : op2) = p;
            p += OperandSize(code, p);
            if (count == 2) {
                // `p` is passed as `current`, so ZWISCHEN moves the scan past its upper bound.
                bool term = CompareOperands(code, op1, op2, p, op) == 1;
                if (nicht) {
                    term = !term;
                    nicht = false;
                }
                // Each term is joined to what came before, strictly left to right, through the
                // last connective and the result saved at it.
                result = JoinTerm(connective, term, saved);
                count = 0;
            }
            continue;
        }
        // The single-byte operators and the token range from NotEqual to Zwischen are all taken as
        // the operator of the next pair.
        if (b == '<' || b == '=' || b == '>' ||
            (b >= static_cast<uint8_t>(Tok::NotEqual) &&
             b <= static_cast<uint8_t>(Tok::Zwischen))) {
            op = b;
        } else if (b == static_cast<uint8_t>(Tok::Nicht)) {
            nicht = true;
        } else if (b == static_cast<uint8_t>(Tok::Oder)) {
            saved = result;
            connective = b;
            // ODER after a true result decides the whole condition, so nothing after it is read.
            if (result) break;
        } else if (b == static_cast<uint8_t>(Tok::Und)) {
            saved = result;
            connective = b;
        } else if (b == '|') {
            // A state test is '|' and a state byte. The object's two-byte index sits at p + 4, and
            // the test spans 7 bytes. The connection test and the two stand-alone tests are 2
            // bytes long.
            const uint8_t state = code.Byte(p + 1).value_or(0);
            if (state == StateTest::VerbindungOk) {
                result = JoinTerm(connective, run_.Mail->DialUpConnected(), saved);
                count = 0;
                p += 2;
                continue;
            }
            if (state == StateTest::PcAktiv ||
                state == StateTest::SmsFehler) {  // stand alone, no meaning here
                p += 2;
                continue;
            }
            const auto objRead = code.U16(p + 4);
            // An index that names no run object leaves `obj` null, which makes the object tests
            // false.
            const TPSObj* obj = objRead ? run_.RunObject(*objRead) : nullptr;
            std::optional<bool> term;
            switch (state) {
                case StateTest::Geschaltet:
                    term = obj && obj->Run.Switched != 0;
                    break;
                case StateTest::Aktiviert:
                    term = obj && obj->Run.RunActiv != 0;
                    break;
                case StateTest::CError:
                    term = obj && obj->Run.CError != 0;
                    break;
                case StateTest::CheckTimeout:
                case StateTest::CheckBat: {
                    // An object without a bound device has no such flag: the term is false.
                    const TDevice* dev = obj ? obj->DevHandle.Get() : nullptr;
                    term =
                        dev && (state == StateTest::CheckTimeout ? dev->DTimeout : dev->DBattery);
                    break;
                }
                default:
                    break;  // no meaning in a condition: result and NICHT stay
            }
            // An unknown state gives no term: the result and a pending NICHT carry over to the
            // next term.
            if (term) {
                bool t = *term;
                if (nicht) {
                    t = !t;
                    nicht = false;
                }
                result = JoinTerm(connective, t, saved);
                count = 0;
            }
            p += 7;
            continue;
        }
        ++p;
    }
    // True continues at the condition's end; false continues at the else target.
    return result ? *endOfCond : *elseTarget;
}
