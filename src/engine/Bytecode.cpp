// Emitting token strings as code bytes, the line-table row format, and the structural check that
// validates the statement grammar and patches the jump targets.
#include "engine/Bytecode.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

inline uint8_t u8(char c) {
    return static_cast<uint8_t>(c);
}

bool AllDigits(QByteArrayView s) {
    for (char c : s)
        if (!IsDigitChar(c)) return false;
    return !s.isEmpty();
}

void ReserveCode(QByteArray& code, int pos, int more) {
    if (code.size() < pos + more)
        code.resize(std::max<qsizetype>(pos + more + 256, code.size() + code.size() / 2));
}

using ByteSet = std::array<bool, 256>;
// The members, and every byte from `from` to `to`.
constexpr ByteSet Set(std::initializer_list<char> members, char from = 1, char to = 0) {
    ByteSet s{};
    for (char c : members) s[static_cast<uint8_t>(c)] = true;
    for (int c = static_cast<uint8_t>(from); c <= static_cast<uint8_t>(to); ++c) s[c] = true;
    return s;
}

// The comparison operators of conditions: "<", "=", ">", the pair tokens and ZWISCHEN; with
// ODER and UND, which lie in the same run of bytes.
constexpr char kFirstConnective = Tok::Oder;
constexpr char kLastOperator = Tok::Zwischen;
static_assert(Tok::Und == Tok::Oder + 1 && Tok::NotEqual == Tok::Und + 1 &&
              Tok::Zwischen == Tok::EqualPlus + 1);

// Allowed next bytes of the structural check.
constexpr ByteSet StmtStart = Set({Tok::Statement});
constexpr ByteSet CondStart = Set({'&', '|', Tok::Nicht});
constexpr ByteSet ObjArg = Set({'%'});
constexpr ByteSet SymArg = Set({'&'});
constexpr ByteSet AfterObjInCond =
    Set({'<', '=', '>', Tok::Nicht, Tok::Dann}, kFirstConnective, kLastOperator);
constexpr ByteSet AfterAssignOperand = Set(
    {'&', '(', ')', '*', '+', ',', '-', '.', '/', '|', Tok::Statement}, Tok::NextState, Tok::OnFor);
constexpr ByteSet AfterTextArg = Set({')', Tok::Statement});
constexpr ByteSet AfterOperand =
    Set({'&', '(', ')', '<', '=', '>', Tok::Dann}, kFirstConnective, kLastOperator);
constexpr ByteSet AfterFlagTest = Set({Tok::Dann, Tok::Oder, Tok::Und});
constexpr ByteSet AfterObjTest = Set({'%', '&', '(', ')', Tok::Expression});
constexpr ByteSet InExpression = Set({'&', '(', ')', '*', '+', ',', '-', '.', '/', Tok::Statement});
constexpr ByteSet AfterOperator = Set({'&', '(', ')', '|', Tok::Nicht});
static_assert(Tok::NextState + 5 == Tok::OnFor);

// WENN's four target bytes and SONST's three before the structural check fills them in.
constexpr char kUnpatched = '\xFF';

// True when the operand pattern (engine/Statements.h) stands at `pos`; `end` receives the offset
// of its last byte.
bool MatchPattern(const TCodeReader& r, int pos, std::string_view pattern, int& end) {
    for (char p : pattern) {
        if (p == 'o' || p == 's') {
            if (!r.Is(pos, p == 'o' ? '%' : '&') || !r.Has(pos, 3)) return false;
            pos += 3;
        } else if (p == 'n') {
            if (!r.Has(pos)) return false;
            pos += 1;
        } else {
            if (!r.Is(pos, p)) return false;
            pos += 1;
        }
    }
    end = pos - 1;
    return true;
}

}  // namespace

// --- emitting -------------------------------------------------------------------------------

QString TypeTag(const TSymbolTable& symbols, int index) {
    if (index >= kFirstSystemValue) {
        const SystemValueDef* v = FindSystemValue(index);
        return v && v->typeTag ? QString(QLatin1Char(v->typeTag)) : QString();
    }
    if (!symbols.InRange(index)) return {};
    const TVariable& v = symbols.Objects(index);
    if (std::holds_alternative<TVarReal>(v)) return QStringLiteral("R");
    if (std::holds_alternative<TVarInt>(v)) return QStringLiteral("I");
    if (const auto* u = std::get_if<TVarUser>(&v))
        return u->TypeName.isEmpty() ? QStringLiteral("?") : u->TypeName;
    if (const auto* t = std::get_if<TVarTime>(&v))
        return t->TypeName.isEmpty() ? QStringLiteral("?") : t->TypeName;
    return {};
}

namespace {
void TagStringConst(TVarStr& constant, const QString& tag, TagSeparators sep) {
    QString t = tag;
    if (t == QLatin1String("?")) {
        const bool time = constant.Value.contains(QLatin1Char(sep.time));
        const bool date = constant.Value.contains(QLatin1Char(sep.date));
        if (time && date)
            t = QStringLiteral("T");
        else if (time)
            t = QStringLiteral("Z");
        else if (date)
            t = QStringLiteral("D");
    }
    constant.TypeName = t;
}

// The value of five digits (checked by AllDigits).
int FiveDigitValue(QByteArrayView digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

// The bytes go to `data` from `pos` on, room taken beforehand. The measuring form only advances
// `pos`: the same decisions, no bytes written and no constants tagged.
template <bool kWrite>
struct TCodeSink {
    char* data;
    int& pos;
    void Put(char c) {
        if constexpr (kWrite) data[pos] = c;
        ++pos;
    }
    void PutU16(int value) {
        Put(static_cast<char>(value & 0xFF));
        Put(static_cast<char>((value >> 8) & 0xFF));
    }
};

// The SCRIPT operands: fields 2, 3 and 4 of the rest of the statement text.
template <bool kWrite>
bool EmitScriptOperands(QByteArrayView rest, TCodeSink<kWrite> out) {
    const QList<QByteArray> fields = rest.toByteArray().split(';');
    if (fields.size() < 4) return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    const int kind = fields[1].trimmed().toInt(&ok1);
    const int first = fields[2].trimmed().toInt(&ok2);
    const int last = fields[3].trimmed().toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || kind < 0 || kind > 255 || first < 0 || first > 0xFFFF || last < 0 ||
        last > 0xFFFF)
        return false;
    out.Put(static_cast<char>(kind));
    out.Put(static_cast<char>(first >> 8));
    out.Put(static_cast<char>(first & 0xFF));
    out.Put(static_cast<char>(last >> 8));
    out.Put(static_cast<char>(last & 0xFF));
    return true;
}

template <bool kWrite>
bool EmitTokensTo(QByteArrayView tokens, TCodeSink<kWrite> out, TSymbolTable* symbols,
                  TagSeparators separators) {
    QString tag;
    bool expression = false;
    const qsizetype n = tokens.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = tokens[i];
        if ((c == '%' || c == '&') && i + 5 < n && AllDigits(tokens.sliced(i + 1, 5))) {
            const int value = FiveDigitValue(tokens.sliced(i + 1, 5));
            if (value > 0xFFFF) return false;
            out.Put(c);
            out.PutU16(value);
            i += 5;
            if constexpr (kWrite) {
                if (c == '&') {
                    TVarStr* constant = symbols->As<TVarStr>(value);
                    if (constant && symbols->Strings(value) == kConstName) {
                        if (!expression && !tag.isEmpty())
                            TagStringConst(*constant, tag, separators);
                    } else {
                        tag = TypeTag(*symbols, value);
                    }
                }
            }
            continue;
        }
        switch (c) {
            case Tok::Wenn:
                out.Put(c);
                for (int k = 0; k < 4; ++k) out.Put(kUnpatched);
                break;
            case Tok::Script:
                out.Put(c);
                return EmitScriptOperands(tokens.sliced(i + 1), out);
            case Tok::GeheZu:
                // Only as a statement code: the line index of the label follows.
                if (i > 0 && tokens[i - 1] == Tok::Statement) {
                    if (i + 5 >= n || !AllDigits(tokens.sliced(i + 1, 5))) return false;
                    const int line = FiveDigitValue(tokens.sliced(i + 1, 5));
                    if (line > 0xFFFF) return false;
                    out.Put(c);
                    out.PutU16(line);
                    i += 5;
                    break;
                }
                out.Put(c);
                break;
            case Tok::Expression:
                expression = true;
                out.Put(c);
                break;
            default:
                out.Put(c);
        }
    }
    return true;
}
}  // namespace

bool EmitTokens(QByteArrayView tokens, QByteArray& code, int& writePos, TSymbolTable& symbols,
                TagSeparators separators) {
    // A token byte makes five code bytes at most (WENN and its four targets), the operands of
    // SCRIPT five after one: room for all of them at once.
    ReserveCode(code, writePos, static_cast<int>(5 * tokens.size()) + 8);
    return EmitTokensTo(tokens, TCodeSink<true>{code.data(), writePos}, &symbols, separators);
}

int EmittedSize(QByteArrayView tokens) {
    int size = 0;
    return EmitTokensTo(tokens, TCodeSink<false>{nullptr, size}, nullptr, {}) ? size : -1;
}

// --- line table ---------------------------------------------------------------------------------

QString FormatLineRow(const TLineRow& row) {
    char16_t text[15];
    const int values[3] = {row.object, row.offset1, row.line};
    for (int k = 0; k < 3; ++k) {
        int v = std::clamp(values[k], 0, 99999);
        for (int d = 4; d >= 0; --d, v /= 10)
            text[k * 5 + d] = static_cast<char16_t>(u'0' + v % 10);
    }
    return QString(reinterpret_cast<const QChar*>(text), 15);
}

std::optional<TLineRow> ParseLineRow(const QString& text) {
    if (text.size() < 15) return std::nullopt;
    bool ok1 = false, ok2 = false, ok3 = false;
    TLineRow row{text.mid(0, 5).toInt(&ok1), text.mid(5, 5).toInt(&ok2),
                 text.mid(10, 5).toInt(&ok3)};
    if (!ok1 || !ok2 || !ok3) return std::nullopt;
    return row;
}

// --- structural check ---------------------------------------------------------------------------

StructureResult CheckStructure(QByteArray& code, int codeLen, const TLabelTable& labels,
                               std::span<const TLineRow> rows) {
    codeLen = std::min<int>(codeLen, static_cast<int>(code.size()));
    const TCodeReader r(code, codeLen);
    std::array<int, kMaxWennDepth + 2> wennOperand{};
    std::array<int, kMaxWennDepth + 2> sonstOperand{};
    int pos = 0;
    int depth = 0;
    int error = 0;
    bool inCondition = false;
    int conditionStart = 0;  // the WENN statement whose condition is being read
    const ByteSet* allowed = &StmtStart;

    auto write16 = [&](int at, int value) {
        if (at < 0 || at + 1 >= codeLen) return;
        code[at] = static_cast<char>(value & 0xFF);
        code[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    };
    auto fail = [&](int code_) { error = code_; };

    // The statement whose operands are being read: the allowed bytes after a symbol depend on it.
    const StatementDef* last = nullptr;
    while (pos < codeLen && error == 0) {
        const char c = code[pos];
        // A statement inside a condition: DANN is missing. None of the condition's sets admits
        // the statement token, so without this test the more helpful -94 would read as a plain
        // syntax error.
        if (c == Tok::Statement && inCondition) {
            depth = 0;
            pos = conditionStart;  // the error belongs to the WENN line, not the one after
            fail(CompileError::DannMissing);
            break;
        }
        if (!(*allowed)[u8(c)] && c != Tok::Sonst && c != Tok::EndeWenn) {
            fail(CompileError::Syntax);
            break;
        }
        switch (c) {
            case '%':
                if (!r.Has(pos, 3) || !r.Is(pos + 3, ')')) {
                    fail(CompileError::Syntax);
                    continue;
                }
                pos += 3;
                allowed = inCondition ? &AfterObjInCond : &StmtStart;
                break;
            case '&':
                if (!r.Has(pos, 3)) {
                    fail(CompileError::Syntax);
                    continue;
                }
                pos += 2;
                if (last && (last->layout == Layout::Assign || last->layout == Layout::Speed))
                    allowed = &AfterAssignOperand;
                else if (last && last->layout == Layout::TextArg)
                    allowed = &AfterTextArg;
                else
                    allowed = &AfterOperand;
                break;
            case '<':
            case '=':
            case '>':
            case Tok::Oder:
            case Tok::Und:
            case Tok::NotEqual:
            case Tok::LessEqual:
            case Tok::GreaterEqual:
            case Tok::EqualHash:
            case Tok::EqualPlus:
            case Tok::Zwischen:
                allowed = &AfterOperator;
                break;
            case '|': {
                const auto next = r.Byte(pos + 1);
                const StateTestDef* test = next ? FindStateTest(*next) : nullptr;
                if (test && !test->objectArg) {
                    pos += 1;
                    allowed = &AfterFlagTest;
                } else if (((test && test->objectArg) || r.Is(pos + 1, Tok::Expression)) &&
                           r.Is(pos + 2, '(')) {
                    pos += 2;
                    allowed = &AfterObjTest;
                } else {
                    fail(CompileError::Syntax);
                    continue;
                }
                break;
            }
            case Tok::Expression:
                if (!r.Is(pos + 1, '(')) {
                    fail(CompileError::Syntax);
                    continue;
                }
                pos += 2;
                allowed = &InExpression;
                break;
            case Tok::Dann:
                if (!inCondition) {
                    depth = 0;
                    fail(CompileError::DannWithoutWenn);
                    continue;
                } else {
                    write16(wennOperand[depth], pos + 1);
                    inCondition = false;
                }
                allowed = &StmtStart;
                last = nullptr;
                break;
            case Tok::Sonst:  // becomes a jump over the ELSE part
                if (depth < 1) {
                    depth = 0;
                    fail(CompileError::SonstWithoutWenn);
                    continue;
                } else if (sonstOperand[depth] >= 0) {
                    // A second SONST would leave the first one's jump without a target, and the
                    // THEN part would end the macro instead of continuing after the block.
                    fail(CompileError::SonstWithoutDann);
                    continue;
                } else if (!r.Has(pos, 4) || code[pos + 1] != kUnpatched ||
                           code[pos + 2] != kUnpatched || code[pos + 3] != kUnpatched) {
                    fail(CompileError::Syntax);
                    continue;
                } else {
                    code[pos] = Tok::Statement;
                    code[pos + 1] = Tok::GeheZu;
                    sonstOperand[depth] = pos + 2;
                    write16(wennOperand[depth] + 2, pos + 4);
                    pos += 3;
                }
                allowed = &StmtStart;
                last = nullptr;
                break;
            case Tok::EndeWenn:
                if (depth < 1) {
                    depth = 0;
                    fail(CompileError::EndeWennWithoutWenn);
                    continue;
                } else {
                    const int target = pos + 1;
                    if (sonstOperand[depth] >= 0)
                        write16(sonstOperand[depth], target);
                    else
                        write16(wennOperand[depth] + 2, target);
                    --depth;
                }
                allowed = &StmtStart;
                last = nullptr;
                break;
            case Tok::Statement: {
                last = nullptr;
                const int statementStart = pos;
                ++pos;
                if (inCondition) {
                    depth = 0;
                    pos = conditionStart;
                    fail(CompileError::DannMissing);
                    continue;
                }
                const auto k = r.Byte(pos);
                const StatementDef* def = k ? FindStatement(*k) : nullptr;
                if (!def) {
                    fail(CompileError::Syntax);
                    continue;
                }
                int end = pos;
                switch (def->layout) {
                    case Layout::Wenn:
                        if (depth >= kMaxWennDepth) {
                            fail(CompileError::TooManyWenn);
                            continue;
                        }
                        if (!r.Has(pos + 1, 4)) {
                            fail(CompileError::Syntax);
                            continue;
                        }
                        ++depth;
                        wennOperand[depth] = pos + 1;
                        sonstOperand[depth] = -1;
                        for (int b = 1; b <= 4; ++b) code[pos + b] = kUnpatched;
                        pos += 4;
                        inCondition = true;
                        conditionStart = statementStart;
                        allowed = &CondStart;
                        last = def;
                        break;
                    case Layout::Jump: {
                        const auto line = r.U16(pos + 1);
                        if (!line || !labels.HasLine(*line)) {
                            fail(CompileError::Syntax);
                            continue;
                        }
                        // The object's rows come in line order: the first not below the label's
                        // line is found by halving.
                        const auto found = std::lower_bound(
                            rows.begin(), rows.end(), int{*line},
                            [](const TLineRow& row, int l) { return row.line < l; });
                        const TLineRow* target = found == rows.end() ? nullptr : &*found;
                        if (target)
                            write16(pos + 1, target->offset1 - 1);
                        else
                            code[pos] = Tok::Verlassen;  // label after the last code: end
                        pos += 2;
                        allowed = &StmtStart;
                        break;
                    }
                    case Layout::Sym:
                    case Layout::SymSym:
                    case Layout::ObjSym:
                    case Layout::ObjSymSym:
                        if (!MatchPattern(r, pos + 1, PatternOf(def->layout), end)) {
                            fail(CompileError::Syntax);
                            continue;
                        }
                        pos = end;
                        allowed = &StmtStart;
                        break;
                    case Layout::Script:
                        // The first operand byte is always 1 (the kind of a PHP block).
                        if (!MatchPattern(r, pos + 1, PatternOf(def->layout), end) ||
                            u8(code[pos + 1]) != 1) {
                            fail(CompileError::Syntax);
                            continue;
                        }
                        pos = end;
                        allowed = &StmtStart;
                        break;
                    case Layout::Obj:
                        if (!r.Is(pos + 1, '(')) {
                            fail(CompileError::Syntax);
                            continue;
                        }
                        pos += 1;
                        allowed = &ObjArg;
                        break;
                    case Layout::Dim:
                        if (!r.Is(pos + 1, '(')) {
                            fail(CompileError::Syntax);
                            continue;
                        }
                        pos += 1;
                        if (r.Is(pos + PatternBytes(PatternOf(def->layout)), '(')) {
                            if (!MatchPattern(
                                    r, pos,
                                    std::string(PatternOf(def->layout)) + std::string(kArgPattern),
                                    end)) {
                                fail(CompileError::Syntax);
                                continue;
                            }
                            pos = end;
                            allowed = &StmtStart;
                        } else {
                            allowed = &ObjArg;
                        }
                        break;
                    case Layout::Assign:
                    case Layout::Speed:
                        allowed = &SymArg;
                        last = def;
                        break;
                    case Layout::TextArg:
                        if (!r.Is(pos + 1, '(')) {
                            fail(CompileError::Syntax);
                            continue;
                        }
                        last = def;
                        pos += 1;
                        allowed = &SymArg;
                        break;
                    case Layout::Player: {
                        ++pos;
                        const auto sub = r.Byte(pos);
                        const SubCommandDef* command =
                            sub ? FindSubCommand(def->code, *sub) : nullptr;
                        if (!command) {
                            fail(CompileError::Syntax);
                            continue;
                        }
                        allowed = &StmtStart;
                        if (command->withArg) {
                            if (!MatchPattern(r, pos + 1, kArgPattern, end)) {
                                fail(CompileError::Syntax);
                                continue;
                            }
                            pos = end;
                        }
                        break;
                    }
                    case Layout::None:
                        break;
                }
                break;
            }
            default:
                break;
        }
        ++pos;
    }
    if (error == 0 && depth != 0) error = CompileError::EndeWennMissing;
    return {error, pos};
}
