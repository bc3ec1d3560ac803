// Emitting token strings as code bytes, the line-table row format, and the structural check that
// validates the statement grammar and patches the jump targets.
#include "engine/Bytecode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <string>
#include <variant>

namespace {

constexpr uint8_t u8(char c) {
    return static_cast<uint8_t>(c);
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

namespace {

// The tags a symbol or a text gives string constants. A tag is shared, never copied per
// operand: the letters are these texts, a state or time type is its symbol's own type name.
const QString kTagReal = QStringLiteral("R");
const QString kTagInt = QStringLiteral("I");
const QString kTagUnknown = QStringLiteral("?");
const QString kTagTime = QStringLiteral("Z");
const QString kTagDate = QStringLiteral("D");
const QString kTagDateTime = QStringLiteral("T");

static_assert(std::all_of(std::begin(kSystemValues), std::end(kSystemValues),
                          [](const SystemValueDef& v) {
                              return v.typeTag == 0 || v.typeTag == 'Z' || v.typeTag == 'D';
                          }),
              "every system value tag needs its shared text in TagOf");

// TypeTag without a text of its own: null where TypeTag is empty.
const QString* TagOf(const TSymbolTable& symbols, int index) {
    if (index >= kFirstSystemValue) {
        const SystemValueDef* v = FindSystemValue(index);
        if (!v || !v->typeTag) return nullptr;
        return v->typeTag == 'Z' ? &kTagTime : &kTagDate;
    }
    const TVariable* v = symbols.Find(index);
    if (!v) return nullptr;
    if (std::holds_alternative<TVarReal>(*v)) return &kTagReal;
    if (std::holds_alternative<TVarInt>(*v)) return &kTagInt;
    if (const auto* u = std::get_if<TVarUser>(v))
        return u->TypeName.isEmpty() ? &kTagUnknown : &u->TypeName;
    if (const auto* t = std::get_if<TVarTime>(v))
        return t->TypeName.isEmpty() ? &kTagUnknown : &t->TypeName;
    return nullptr;
}

void TagStringConst(TVarStr& constant, const QString& tag, TagSeparators sep) {
    const QString* t = &tag;
    if (tag.size() == 1 && tag.front() == u'?') {
        const bool time = constant.Value.contains(QLatin1Char(sep.time));
        const bool date = constant.Value.contains(QLatin1Char(sep.date));
        if (time && date)
            t = &kTagDateTime;
        else if (time)
            t = &kTagTime;
        else if (date)
            t = &kTagDate;
    }
    if (!constant.TypeName.isSharedWith(*t)) constant.TypeName = *t;
}

// The value of the five digits at `p`, or -1 when one of them is no digit. Every operand of
// every line passes here twice: the first four digits are tested and summed as one word.
int FiveDigitValue(const char* p) {
    uint32_t word;
    std::memcpy(&word, p, sizeof word);
    // A byte is a digit when its high half is 3 and adding 6 does not carry out of the low half.
    if (((word & 0xF0F0F0F0u) | (((word + 0x06060606u) & 0xF0F0F0F0u) >> 4)) != 0x33333333u)
        return -1;
    const unsigned last = static_cast<unsigned>(p[4] - '0');
    if (last > 9) return -1;
    // Little-endian: the first digit is the lowest byte. Pairs of digits, then the four.
    uint32_t d = word - 0x30303030u;
    d = (d * 10 + (d >> 8)) & 0x00FF00FFu;
    d = (d * 100 + (d >> 16)) & 0x0000FFFFu;
    return static_cast<int>(d * 10 + last);
}
static_assert(std::endian::native == std::endian::little);

// What the emitter does with a token byte; almost every byte is copied as it is.
enum class ByteRole : uint8_t { Copy, Operand, Wenn, Script, GeheZu, Expression };
constexpr auto kRoles = [] {
    std::array<ByteRole, 256> roles{};
    roles['%'] = ByteRole::Operand;
    roles['&'] = ByteRole::Operand;
    roles[u8(Tok::Wenn)] = ByteRole::Wenn;
    roles[u8(Tok::Script)] = ByteRole::Script;
    roles[u8(Tok::GeheZu)] = ByteRole::GeheZu;
    roles[u8(Tok::Expression)] = ByteRole::Expression;
    return roles;
}();

// The SCRIPT operands from fields 2, 3 and 4 of the rest of the statement text: their five bytes
// at `out` (when writing), or -1.
template <bool kWrite>
int EmitScriptOperands(QByteArrayView rest, char* out) {
    const QList<QByteArray> fields = rest.toByteArray().split(';');
    if (fields.size() < 4) return -1;
    bool ok1 = false, ok2 = false, ok3 = false;
    const int kind = fields[1].trimmed().toInt(&ok1);
    const int first = fields[2].trimmed().toInt(&ok2);
    const int last = fields[3].trimmed().toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || kind < 0 || kind > 255 || first < 0 || first > 0xFFFF || last < 0 ||
        last > 0xFFFF)
        return -1;
    if constexpr (kWrite) {
        out[0] = static_cast<char>(kind);
        out[1] = static_cast<char>(first >> 8);
        out[2] = static_cast<char>(first & 0xFF);
        out[3] = static_cast<char>(last >> 8);
        out[4] = static_cast<char>(last & 0xFF);
    }
    return 5;
}

// The code of a token string at the end of `code` from `pos` on; `pos` advances. The measuring
// form (kWrite false, `code` null) makes the same decisions but writes no byte and tags no
// constant, so the second pass pays for little more than a look at each byte's role.
template <bool kWrite>
bool EmitTokensTo(QByteArrayView tokens, QByteArray* code, int& pos, TSymbolTable* symbols,
                  TagSeparators separators) {
    const char* t = tokens.data();
    const qsizetype n = tokens.size();
    // Every byte makes one code byte at most, except WENN (room taken where it stands).
    char* data = nullptr;
    if constexpr (kWrite) {
        ReserveCode(*code, pos, static_cast<int>(n) + 8);
        data = code->data();
    }
    qsizetype out = pos;  // a local: the stores through `data` cannot alias it
    auto put = [&](char c) {
        if constexpr (kWrite) data[out] = c;
        ++out;
    };
    auto putU16 = [&](int value) {
        put(static_cast<char>(value & 0xFF));
        put(static_cast<char>((value >> 8) & 0xFF));
    };
    const QString* tag = nullptr;
    bool expression = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = t[i];
        const ByteRole role = kRoles[u8(c)];
        if (role == ByteRole::Copy) {
            put(c);
            continue;
        }
        switch (role) {
            case ByteRole::Copy:
                break;
            case ByteRole::Operand: {
                const int value = i + 5 < n ? FiveDigitValue(t + i + 1) : -1;
                if (value < 0) {
                    put(c);
                    break;
                }
                if (value > 0xFFFF) return false;
                put(c);
                putU16(value);
                i += 5;
                if constexpr (kWrite) {
                    if (c == '&') {
                        TSymbolTable::Row* row = symbols->FindRow(value);
                        TVarStr* constant = row ? std::get_if<TVarStr>(&row->item) : nullptr;
                        if (constant && row->key == kConstName) {
                            if (!expression && tag) TagStringConst(*constant, *tag, separators);
                        } else {
                            tag = TagOf(*symbols, value);
                        }
                    }
                }
                break;
            }
            case ByteRole::Wenn:
                if constexpr (kWrite) {
                    // Its four targets, and one byte for each byte after it.
                    ReserveCode(*code, static_cast<int>(out), static_cast<int>(n - i) + 12);
                    data = code->data();
                }
                put(c);
                for (int k = 0; k < 4; ++k) put(kUnpatched);
                break;
            case ByteRole::Script: {
                put(c);
                const int size =
                    EmitScriptOperands<kWrite>(tokens.sliced(i + 1), kWrite ? data + out : nullptr);
                if (size < 0) return false;
                pos = static_cast<int>(out) + size;
                return true;
            }
            case ByteRole::GeheZu:
                // Only as a statement code: the line index of the label follows.
                if (i > 0 && t[i - 1] == Tok::Statement) {
                    const int line = i + 5 < n ? FiveDigitValue(t + i + 1) : -1;
                    if (line < 0 || line > 0xFFFF) return false;
                    put(c);
                    putU16(line);
                    i += 5;
                    break;
                }
                put(c);
                break;
            case ByteRole::Expression:
                expression = true;
                put(c);
                break;
        }
    }
    pos = static_cast<int>(out);
    return true;
}
}  // namespace

QString TypeTag(const TSymbolTable& symbols, int index) {
    const QString* tag = TagOf(symbols, index);
    return tag ? *tag : QString();
}

bool EmitTokens(QByteArrayView tokens, QByteArray& code, int& writePos, TSymbolTable& symbols,
                TagSeparators separators) {
    return EmitTokensTo<true>(tokens, &code, writePos, &symbols, separators);
}

int EmittedSize(QByteArrayView tokens) {
    int size = 0;
    return EmitTokensTo<false>(tokens, nullptr, size, nullptr, {}) ? size : -1;
}

// --- structural check ---------------------------------------------------------------------------

StructureResult CheckStructure(QByteArray& code, int codeLen, const TLabelTable& labels,
                               std::span<const TLineRow> rows) {
    codeLen = std::min<int>(codeLen, static_cast<int>(code.size()));
    // One detach before the reader takes the bytes: the patches below go through `d` and the
    // reader sees them.
    char* const d = code.data();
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
        d[at] = static_cast<char>(value & 0xFF);
        d[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    };
    auto fail = [&](int code_) { error = code_; };

    // The statement whose operands are being read: the allowed bytes after a symbol depend on it.
    const StatementDef* last = nullptr;
    while (pos < codeLen && error == 0) {
        const char c = d[pos];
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
                } else if (!r.Has(pos, 4) || d[pos + 1] != kUnpatched || d[pos + 2] != kUnpatched ||
                           d[pos + 3] != kUnpatched) {
                    fail(CompileError::Syntax);
                    continue;
                } else {
                    d[pos] = Tok::Statement;
                    d[pos + 1] = Tok::GeheZu;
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
                        for (int b = 1; b <= 4; ++b) d[pos + b] = kUnpatched;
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
                            d[pos] = Tok::Verlassen;  // label after the last code: end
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
                            u8(d[pos + 1]) != 1) {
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
