// Decoding a compiled macro into fixed-width instructions: the statement scan worked out for every
// position, jumps, integer conditions and number assignments decoded; everything else is left to
// the statement's byte executor.
#include "engine/Decoded.h"

#include <optional>

#include "engine/Bytecode.h"
#include "engine/Statements.h"
#include "engine/Symbols.h"
#include "model/Convert.h"
#include "model/Globals.h"
#include "model/ObjTypes.h"
#include "model/Text1252.h"
#include "model/TimeSlots.h"

namespace {
constexpr uint8_t kStatement = static_cast<uint8_t>(Tok::Statement);
// Up to half as many 32-bit operands, whose sum stays below 2^53.
constexpr ptrdiff_t kMaxIntSumTokens = 1 << 20;
constexpr uint16_t kNoTypeName = TDecodedInstr::kNoTypeName;

bool IsComparison(uint8_t b) {
    return b == '<' || b == '=' || b == '>' ||
           (b >= static_cast<uint8_t>(Tok::NotEqual) && b <= static_cast<uint8_t>(Tok::Zwischen));
}

// A plain symbol of one of the classes the decoded forms read directly.
template <typename... Classes>
bool SymbolOf(const TSymbolTable& symbols, int sym) {
    if (sym >= kFirstSystemValue || !symbols.InRange(sym)) return false;
    const TVariable& var = symbols.Objects(sym);
    return (std::holds_alternative<Classes>(var) || ...);
}

class Decoder {
public:
    Decoder(TDecodedMacro& out, const TSymbolTable& symbols)
        : out_(out), symbols_(symbols), code_(out.code, out.codeLen) {}

    void Decode(TDecodedInstr& in) {
        const uint8_t code = code_.Byte(in.pos).value_or(0);
        const StatementDef* def = FindStatement(code);
        if (!def) return;
        switch (def->exec) {
            case Exec::Jump: {
                const auto target = code_.U16(in.pos + 1);
                in.op = DecodedOp::Jump;
                in.next = target ? out_.NextFrom(*target) : -1;
                return;
            }
            case Exec::Condition:
                Condition(in);
                return;
            case Exec::Assignment:
                Assignment(in);
                return;
            case Exec::Call:
                // The operand's layout as the byte executor checks it; anything else stays with it.
                if (const auto called = code_.U16(in.pos + 3);
                    code_.Is(in.pos + 2, '%') && called) {
                    in.op = DecodedOp::Call;
                    in.source = *called;
                }
                return;
            default:
                return;
        }
    }

private:
    // The bytes a condition scan reads, as tokens; none when a term needs more than integers.
    void Condition(TDecodedInstr& in) {
        const auto endOfCond = code_.U16(in.pos + 1);
        const auto elseTarget = code_.U16(in.pos + 3);
        if (!endOfCond || !elseTarget) {  // truncated: the macro ends
            in.op = DecodedOp::Jump;
            in.next = -1;
            return;
        }
        const auto first = static_cast<uint32_t>(out_.tokens.size());
        int count = 0;
        uint16_t first1 = 0;
        uint8_t op = 0;        // the comparison in force, as the scan remembers it
        uint32_t firstAt = 0;  // the token of the term's first operand
        const auto operand = [this](int p) -> std::optional<uint16_t> {
            const auto sym = code_.U16(p + 1);
            if (!code_.Is(p, '&') || !sym) return std::nullopt;
            if (IsDecodedTimeValue(*sym) ||
                SymbolOf<TVarInt, TVarUser, TVarReal, TVarTime, TVarStr>(symbols_, *sym))
                return sym;
            return std::nullopt;
        };
        for (int p = in.pos + 5; p <= *endOfCond;) {
            const auto byte = code_.Byte(p);
            if (!byte || *byte == static_cast<uint8_t>(Tok::Dann)) break;
            const uint8_t b = *byte;
            if (b == '&') {
                const auto sym = operand(p);
                if (!sym) return Undo(first);
                p += 3;
                if (++count == 1) {
                    first1 = *sym;
                    firstAt = static_cast<uint32_t>(out_.tokens.size());
                    out_.tokens.push_back({'&', TermCompare::Integer, *sym, ClassOf(*sym)});
                    continue;
                }
                count = 0;
                const bool text1 = SymbolOf<TVarStr>(symbols_, first1);
                const bool text2 = SymbolOf<TVarStr>(symbols_, *sym);
                if (text1 || text2) {
                    // Texts: two compared as texts, or a constant one as a time.
                    TDecodedToken second{};
                    if (!TextTerm(first1, *sym, op, out_.tokens[firstAt], second))
                        return Undo(first);
                    out_.tokens.push_back(second);
                    continue;
                }
                const TermCompare how = PairCompare(first1, *sym);
                const bool time = how == TermCompare::Time || how == TermCompare::TimeDate;
                if (time && op == static_cast<uint8_t>(Tok::EqualHash))
                    return Undo(first);  // times compared as texts
                out_.tokens.push_back({'&', how, *sym, ClassOf(*sym)});
                if (op == static_cast<uint8_t>(Tok::Zwischen)) {
                    // The upper bound follows the UND after the lower one.
                    const auto upper = operand(p + 1);
                    if (!upper) return Undo(first);
                    out_.tokens.push_back({kUpperBound, how, *upper, ClassOf(*upper)});
                    p += 4;
                }
                continue;
            }
            if (b == '|') return Undo(first);
            if (IsComparison(b)) op = b;
            if (IsComparison(b) || b == static_cast<uint8_t>(Tok::Nicht) ||
                b == static_cast<uint8_t>(Tok::Oder) || b == static_cast<uint8_t>(Tok::Und))
                out_.tokens.push_back({b, TermCompare::Integer, 0});
            ++p;
        }
        in.op = DecodedOp::Condition;
        in.first = first;
        in.count = static_cast<uint32_t>(out_.tokens.size()) - first;
        const TDecodedToken* t = out_.tokens.data() + first;
        if (in.count == 3 && t[0].kind == '&' && t[2].kind == '&' && IsComparison(t[1].kind) &&
            t[1].kind != static_cast<uint8_t>(Tok::Zwischen))
            in.form = DecodedForm::Compare;
        // Texts are compared by the single comparison's path alone.
        if (in.form != DecodedForm::Compare)
            for (uint32_t i = 0; i < in.count; ++i)
                if (t[i].kind == '&' && t[i].compare == TermCompare::Text) {
                    in = TDecodedInstr{.pos = in.pos};
                    return Undo(first);
                }
        in.next = out_.NextFrom(*endOfCond);
        in.alt = out_.NextFrom(*elseTarget);
    }

    // The comparison rules of two loaded operands, for the classes the decoded form reads: two
    // states of different named types never compare; a real second operand, or a real first one
    // against a state, compares reals; everything else integers (a real first operand against an
    // integer is rounded).
    TermCompare PairCompare(int sym1, int sym2) const {
        // Times: two compare as times (a "Datum" first by the day); against a real as reals (a
        // time has none); against anything else never.
        const bool ta = IsTime(sym1), tb = IsTime(sym2);
        if (ta || tb) {
            if (ta && tb)
                return TypeNameOf(sym1) == u"Datum" ? TermCompare::TimeDate : TermCompare::Time;
            const int other = ta ? sym2 : sym1;
            return std::holds_alternative<TVarReal>(symbols_.Objects(other)) ? TermCompare::Real
                                                                             : TermCompare::False;
        }
        const TVariable& a = symbols_.Objects(sym1);
        const TVariable& b = symbols_.Objects(sym2);
        const auto* ua = std::get_if<TVarUser>(&a);
        const auto* ub = std::get_if<TVarUser>(&b);
        if (ua && ub && !ua->TypeName.isEmpty() && !ub->TypeName.isEmpty() &&
            ua->TypeName != ub->TypeName)
            return TermCompare::False;
        const bool ra = std::holds_alternative<TVarReal>(a);
        const bool rb = std::holds_alternative<TVarReal>(b);
        if (rb || (ra && ub)) return TermCompare::Real;
        return TermCompare::Integer;
    }

    // A term with a text operand, as the condition loads it: two texts compare as texts; a
    // constant text against a time is that time, read now. Makes the second operand's token and
    // changes the first one's; false for what the byte executor must do.
    bool TextTerm(int sym1, int sym2, uint8_t op, TDecodedToken& first, TDecodedToken& second) {
        const bool ordered = op == '<' || op == '=' || op == '>' ||
                             op == static_cast<uint8_t>(Tok::NotEqual) ||
                             op == static_cast<uint8_t>(Tok::LessEqual) ||
                             op == static_cast<uint8_t>(Tok::GreaterEqual);
        if (!ordered) return false;
        const bool text1 = SymbolOf<TVarStr>(symbols_, sym1);
        const bool text2 = SymbolOf<TVarStr>(symbols_, sym2);
        if (text1 && text2) {
            second = {'&', TermCompare::Text, static_cast<uint16_t>(sym2), ClassOf(sym2)};
            return true;
        }
        const int textSym = text1 ? sym1 : sym2;
        const int timeSym = text1 ? sym2 : sym1;
        if (!IsTime(timeSym) || symbols_.Strings(textSym) != kConstName) return false;
        const QString& text = std::get<TVarStr>(symbols_.Objects(textSym)).Value;
        const QString type = TypeNameOf(timeSym);
        TermCompare how = TermCompare::Time;
        TDateTime value = 0;
        if (text2) {
            // The text second reads with the time's type: as a state of a descriptor's type
            // (never equal to a time), empty as nothing, else as that type's time or date.
            if (IsBaseType(type) || text.trimmed().isEmpty())
                how = TermCompare::False;
            else if (type == u"Datum")
                how = TermCompare::TimeDate;
            value = TextAsTypedTime(text, type);
        } else {
            value = TextAsTypedTime(text, type);  // "=" then compares times of day
        }
        const auto at = static_cast<uint16_t>(out_.times.size());
        out_.times.push_back(value);
        if (text2) {
            second = {'&', how, at, TDecodedToken::kConstTime};
        } else {
            first = {'&', TermCompare::Integer, at, TDecodedToken::kConstTime};
            second = {'&', how, static_cast<uint16_t>(sym2), ClassOf(sym2)};
        }
        return true;
    }

    uint8_t ClassOf(int sym) const {
        return sym >= kFirstSystemValue ? TDecodedToken::kAnyClass
                                        : static_cast<uint8_t>(symbols_.Objects(sym).index());
    }

    bool IsTime(int sym) const {
        return IsDecodedTimeValue(sym) || SymbolOf<TVarTime>(symbols_, sym);
    }
    // The type name a time operand loads with.
    QString TypeNameOf(int sym) const {
        if (sym >= kFirstSystemValue) return QString::fromLatin1(FindSystemValue(sym)->operandType);
        return std::get<TVarTime>(symbols_.Objects(sym)).TypeName;
    }

    void Assignment(TDecodedInstr& in) {
        const auto target = code_.U16(in.pos + 2);
        if (!code_.Is(in.pos + 1, '&') || !target) return;
        const int src = in.pos + 4;
        in.target = *target;
        if (SymbolOf<TVarStr>(symbols_, *target)) return TextAssignment(in, src);
        if (!SymbolOf<TVarInt, TVarReal, TVarUser>(symbols_, *target)) return;
        if (code_.Is(src, '|')) return Expression(in, src);
        const uint8_t srcByte = code_.Byte(src).value_or(0);
        if (srcByte == static_cast<uint8_t>(Tok::Off) || srcByte == static_cast<uint8_t>(Tok::On)) {
            in.op = DecodedOp::AssignConst;
            in.value = srcByte == static_cast<uint8_t>(Tok::On) ? 1 : 0;
            in.source = kNoTypeName;
            in.next = out_.NextFrom(StepToStatement(src + 1));
            return;
        }
        if (!code_.Is(src, '&')) return;
        if (const auto source = code_.U16(src + 1); source && StateName(*target, *source)) {
            // A state's name: its number, looked up now, for a declared state variable of the
            // type it was looked up in (an object's state takes its names from the object).
            const auto& state = std::get<TVarUser>(symbols_.Objects(*target));
            in.op = DecodedOp::AssignConst;
            in.value =
                TypeStateIndex(state.TypeName, std::get<TVarStr>(symbols_.Objects(*source)).Value);
            in.source = static_cast<uint16_t>(out_.typeNames.size());
            out_.typeNames.push_back(state.TypeName);
            in.next = out_.NextFrom(StepToStatement(src + 3));
            return;
        }
        // A copy between integers and states, not followed by a speed.
        const auto source = code_.U16(src + 1);
        if (!source || !SymbolOf<TVarInt, TVarUser>(symbols_, *source) ||
            std::holds_alternative<TVarReal>(symbols_.Objects(*target)))
            return;
        int p = src + 3;
        if (code_.Is(p, '(') && code_.Is(p + 1, '&')) return;
        // What follows is stepped over operand by operand up to the next statement.
        while (true) {
            const auto byte = code_.Byte(p);
            if (!byte || *byte == kStatement) break;
            p += *byte == '&' || *byte == '%' ? 3 : 1;
        }
        in.op = DecodedOp::AssignCopy;
        in.source = *source;
        in.next = out_.NextFrom(p);
    }

    // A constant text assigned to a declared state variable.
    bool StateName(int target, int source) const {
        const auto* state = std::get_if<TVarUser>(&symbols_.Objects(target));
        return state && state->ObjIdx < 0 && SymbolOf<TVarStr>(symbols_, source) &&
               symbols_.Strings(source) == kConstName;
    }

    // Where the statement scan goes on after an assignment that stopped at `p`: what is left is
    // stepped over operand by operand up to the next statement.
    int StepToStatement(int p) const {
        while (true) {
            const auto byte = code_.Byte(p);
            if (!byte || *byte == kStatement) return p;
            p += *byte == '&' || *byte == '%' ? 3 : 1;
        }
    }

    // Texts joined with "+" (parentheses read over), each a text symbol: what the text
    // expression reads up to the first byte it stops at.
    void TextAssignment(TDecodedInstr& in, int src) {
        const auto first = static_cast<uint32_t>(out_.tokens.size());
        int p = src;
        if (code_.Is(p, '|') && code_.Byte(p + 1) == static_cast<uint8_t>(Tok::Expression)) p += 3;
        while (true) {
            const auto byte = code_.Byte(p);
            if (!byte) break;
            if (*byte == '(' || *byte == ')' || *byte == '+') {
                ++p;
                continue;
            }
            if (*byte != '&') break;
            const auto sym = code_.U16(p + 1);
            if (!sym || !SymbolOf<TVarStr>(symbols_, *sym)) return Undo(first);
            out_.tokens.push_back({'&', TermCompare::Text, *sym, ClassOf(*sym)});
            p += 3;
        }
        if (out_.tokens.size() == first) return;
        in.op = DecodedOp::AssignText;
        in.first = first;
        in.count = static_cast<uint32_t>(out_.tokens.size()) - first;
        in.next = out_.NextFrom(StepToStatement(p));
    }

    // "|" EF "(" ... ")" up to the next statement: every byte that the arithmetic reads.
    void Expression(TDecodedInstr& in, int src) {
        if (code_.Byte(src + 1) != static_cast<uint8_t>(Tok::Expression)) return;
        const auto first = static_cast<uint32_t>(out_.tokens.size());
        int depth = 0;
        int p = src + 2;
        while (true) {
            const auto byte = code_.Byte(p);
            if (!byte || *byte == kStatement) break;
            const uint8_t b = *byte;
            if (b == '&') {
                const auto sym = code_.U16(p + 1);
                if (!sym) return Undo(first);
                out_.tokens.push_back({'&', TermCompare::Integer, *sym});
                p += 3;
                continue;
            }
            if (b == '(') {
                if (depth + 1 >= kMaxArithLevels) return Undo(first);  // too deep: an error
                ++depth;
            } else if (b == ')') {
                if (depth > 0) --depth;
            } else if (b != '*' && b != '/' && b != '+' && b != '-') {
                ++p;
                continue;
            }
            out_.tokens.push_back({b, TermCompare::Integer, 0});
            ++p;
        }
        in.op = DecodedOp::AssignExpr;
        in.first = first;
        in.count = static_cast<uint32_t>(out_.tokens.size()) - first;
        const TDecodedToken* t = out_.tokens.data() + first;
        if (IsFlat(t, in.count))
            in.form = DecodedForm::Flat;
        else if (in.count >= 3 && t[0].kind == '(' && t[in.count - 1].kind == ')' &&
                 IsFlat(t + 1, in.count - 2))
            in.form = DecodedForm::FlatInParens;
        if (in.form != DecodedForm::General && IsIntSum(in.target, t, in.count)) {
            in.op = DecodedOp::AssignIntSum;
            in.form = DecodedForm::IntSum;
            const TDecodedToken* x = t[0].kind == '(' ? t + 1 : t;
            if (in.count == (x == t ? 3u : 5u)) {
                in.form = DecodedForm::IntPair;
                in.operand = x[0].sym;
                in.source = x[2].sym;
                in.value = x[1].kind == '-' ? -1 : 1;
            }
        }
        in.next = out_.NextFrom(p);
    }

    // An integer target and a flat expression of integer operands joined by "+" and "-" only.
    // The count is bounded so that no sum can leave the range that doubles hold exactly.
    bool IsIntSum(int target, const TDecodedToken* t, uint32_t count) const {
        if (!SymbolOf<TVarInt>(symbols_, target)) return false;
        const bool parens = t[0].kind == '(';
        const TDecodedToken* end = t + count - (parens ? 1 : 0);
        if (end - t > kMaxIntSumTokens) return false;
        for (const TDecodedToken* x = t + (parens ? 1 : 0); x != end; ++x) {
            if (x->kind == '&' ? !SymbolOf<TVarInt>(symbols_, x->sym)
                               : x->kind != '+' && x->kind != '-')
                return false;
        }
        return true;
    }

    // Operands at the even places, the four operators at the odd ones, an operand last.
    static bool IsFlat(const TDecodedToken* t, uint32_t count) {
        if (count % 2 == 0) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t k = t[i].kind;
            const bool operand = k == '&';
            const bool op = k == '*' || k == '/' || k == '+' || k == '-';
            if (i % 2 == 0 ? !operand : !op) return false;
        }
        return true;
    }

    void Undo(uint32_t first) { out_.tokens.resize(first); }

    TDecodedMacro& out_;
    const TSymbolTable& symbols_;
    TCodeReader code_;
};
}  // namespace

double OverflowedToZero() {
    return 0;
}

TDateTime TextAsTypedTime(const QString& text, const QString& typeName) {
    if (typeName == QLatin1String("Uhr") || typeName == QLatin1String("Uhrzeit5")) {
        TDateTime t = 0;
        return TryStrToTime(text.trimmed(), t) ? t : 0;
    }
    if (typeName == QLatin1String("Datum")) return ParseDate2000(text.trimmed());
    return 0;
}

bool IsBaseType(const QString& typeName) {
    return !typeName.isEmpty() && BaseTypeList.IndexOf(typeName) >= 0;
}

int CompareText(const QString& a, const QString& b) {
    // Up to the first character beyond ASCII a character is its own byte, so the texts compare
    // as they stand; from there on they are converted.
    const qsizetype n = std::min(a.size(), b.size());
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t cx = x[i].unicode(), cy = y[i].unicode();
        if (cx >= 0x80 || cy >= 0x80) break;
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    // One text runs out first: every character left becomes at least one byte.
    if (i == n) return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    const QByteArray ax = ToAnsi(a), by = ToAnsi(b);
    const auto m = static_cast<qsizetype>(std::min(ax.size(), by.size()));
    for (qsizetype k = 0; k < m; ++k) {
        const auto cx = static_cast<uint8_t>(ax[k]), cy = static_cast<uint8_t>(by[k]);
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    return ax.size() == by.size() ? 0 : (ax.size() < by.size() ? -1 : 1);
}

TDecodedMacro DecodeMacro(const QByteArray& code, int codeLen, const TSymbolTable& symbols) {
    TDecodedMacro out;
    out.code = code;
    out.codeLen = std::min<int>(codeLen, static_cast<int>(code.size()));
    out.symbolCount = symbols.Count();
    out.symbolGeneration = symbols.Generation();
    const int len = out.codeLen;
    // Read through the const array: a write access would detach the shared copy.
    const char* bytes = out.code.constData();
    const auto byteAt = [bytes](int p) { return static_cast<uint8_t>(bytes[p]); };

    // An instruction for every code byte the scan can stop at: after any 0xBD that is not the
    // end marker, even one inside an operand, since a jump may land anywhere.
    std::vector<int32_t> instrAt(static_cast<size_t>(len), -1);
    for (int p = 0; p + 1 < len; ++p) {
        if (byteAt(p) != kStatement || byteAt(p + 1) == Stmt::Verlassen) continue;
        instrAt[static_cast<size_t>(p + 1)] = static_cast<int32_t>(out.instrs.size());
        TDecodedInstr in;
        in.pos = p + 1;
        out.instrs.push_back(in);
    }
    // The statement scan from every position, worked out from the end: a statement marker finds
    // the code byte after it (the end marker and a missing code byte end the macro), a SONST
    // token ends it, any other byte passes the scan on.
    out.scanFrom.assign(static_cast<size_t>(len), -1);
    for (int p = len - 1; p >= 0; --p) {
        const uint8_t b = byteAt(p);
        int32_t found;
        if (b == kStatement)
            found = p + 1 < len ? instrAt[static_cast<size_t>(p + 1)] : -1;
        else if (b == static_cast<uint8_t>(Tok::Sonst))
            found = -1;
        else
            found = p + 1 < len ? out.scanFrom[static_cast<size_t>(p + 1)] : -1;
        out.scanFrom[static_cast<size_t>(p)] = found;
    }
    Decoder decoder(out, symbols);
    for (TDecodedInstr& in : out.instrs) decoder.Decode(in);
    return out;
}
