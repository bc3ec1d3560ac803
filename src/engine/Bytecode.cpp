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

// The running type tag of a symbol operand, as a shared text: "R", "I", a state or time type
// ("?" when empty), "Z"/"D" for the time and date system values; null where it has none.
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

bool EmitTokens(QByteArrayView tokens, QByteArray& code, int& writePos, TSymbolTable& symbols,
                TagSeparators separators) {
    return EmitTokensTo<true>(tokens, &code, writePos, &symbols, separators);
}

int EmittedSize(QByteArrayView tokens) {
    int size = 0;
    return EmitTokensTo<false>(tokens, nullptr, size, nullptr, {}) ? size : -1;
}

// --- structural check ---------------------------------------------------------------------------

namespace {

// The check of one object's code: every byte must be one the byte before allows, each statement
// must have the operands its layout names, and the conditional blocks must nest. The targets of
// WENN, SONST, ENDEWENN and GEHEZU are written in as their blocks close. Each step reads the
// byte at `pos_` with its operands and leaves `pos_` on the last byte it read; a step that fails
// leaves the error and `pos_` where the check stopped.
class TStructureCheck {
public:
    TStructureCheck(QByteArray& code, int codeLen, const TLabelTable& labels,
                    std::span<const TLineRow> rows)
        : codeLen_(std::min<int>(codeLen, static_cast<int>(code.size()))),
          // One detach before the reader takes the bytes: the patches go through `d_` and the
          // reader sees them.
          d_(code.data()),
          r_(code, codeLen_),
          labels_(labels),
          rows_(rows) {}

    StructureResult Run() {
        while (pos_ < codeLen_ && step()) ++pos_;
        if (error_ == 0 && depth_ != 0) error_ = CompileError::EndeWennMissing;
        return {error_, pos_};
    }

private:
    bool step() {
        const char c = d_[pos_];
        // A statement inside a condition: DANN is missing. None of the condition's sets admits
        // the statement token, so without this test the more helpful -94 would read as a plain
        // syntax error.
        if (c == Tok::Statement && inCondition_) return dannMissing();
        if (!(*allowed_)[u8(c)] && c != Tok::Sonst && c != Tok::EndeWenn)
            return fail(CompileError::Syntax);
        switch (c) {
            case '%':
                return objectOperand();
            case '&':
                return symbolOperand();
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
                allowed_ = &AfterOperator;
                return true;
            case '|':
                return stateTest();
            case Tok::Expression:
                return expression();
            case Tok::Dann:
                return closeCondition();
            case Tok::Sonst:
                return elsePart();
            case Tok::EndeWenn:
                return closeBlock();
            case Tok::Statement:
                return statement();
            default:
                return true;
        }
    }

    bool fail(int code) {
        error_ = code;
        return false;
    }
    // The error belongs to the WENN line, not the one after.
    bool dannMissing() {
        pos_ = conditionStart_;
        return fail(CompileError::DannMissing);
    }
    void write16(int at, int value) {
        if (at < 0 || at + 1 >= codeLen_) return;
        d_[at] = static_cast<char>(value & 0xFF);
        d_[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    }
    // The end of a block: the next byte starts a statement, with no statement's operands read.
    bool statementEnds() {
        allowed_ = &StmtStart;
        last_ = nullptr;
        return true;
    }

    // Operands and condition terms -------------------------------------------------------------

    bool objectOperand() {
        if (!r_.Has(pos_, 3) || !r_.Is(pos_ + 3, ')')) return fail(CompileError::Syntax);
        pos_ += 3;
        allowed_ = inCondition_ ? &AfterObjInCond : &StmtStart;
        return true;
    }
    // After a symbol, what may follow depends on the statement whose operands are being read.
    bool symbolOperand() {
        if (!r_.Has(pos_, 3)) return fail(CompileError::Syntax);
        pos_ += 2;
        if (last_ && (last_->layout == Layout::Assign || last_->layout == Layout::Speed))
            allowed_ = &AfterAssignOperand;
        else if (last_ && last_->layout == Layout::TextArg)
            allowed_ = &AfterTextArg;
        else
            allowed_ = &AfterOperand;
        return true;
    }
    bool stateTest() {
        const auto next = r_.Byte(pos_ + 1);
        const StateTestDef* test = next ? FindStateTest(*next) : nullptr;
        if (test && !test->objectArg) {
            pos_ += 1;
            allowed_ = &AfterFlagTest;
            return true;
        }
        if (((test && test->objectArg) || r_.Is(pos_ + 1, Tok::Expression)) &&
            r_.Is(pos_ + 2, '(')) {
            pos_ += 2;
            allowed_ = &AfterObjTest;
            return true;
        }
        return fail(CompileError::Syntax);
    }
    bool expression() {
        if (!r_.Is(pos_ + 1, '(')) return fail(CompileError::Syntax);
        pos_ += 2;
        allowed_ = &InExpression;
        return true;
    }

    // The conditional blocks ---------------------------------------------------------------------

    bool closeCondition() {
        if (!inCondition_) return fail(CompileError::DannWithoutWenn);
        write16(wennOperand_[depth_], pos_ + 1);
        inCondition_ = false;
        return statementEnds();
    }
    // SONST becomes a jump over the ELSE part.
    bool elsePart() {
        if (depth_ < 1) return fail(CompileError::SonstWithoutWenn);
        // A second SONST would leave the first one's jump without a target, and the THEN part
        // would end the macro instead of continuing after the block.
        if (sonstOperand_[depth_] >= 0) return fail(CompileError::SonstWithoutDann);
        if (!r_.Has(pos_, 4) || d_[pos_ + 1] != kUnpatched || d_[pos_ + 2] != kUnpatched ||
            d_[pos_ + 3] != kUnpatched)
            return fail(CompileError::Syntax);
        d_[pos_] = Tok::Statement;
        d_[pos_ + 1] = Tok::GeheZu;
        sonstOperand_[depth_] = pos_ + 2;
        write16(wennOperand_[depth_] + 2, pos_ + 4);
        pos_ += 3;
        return statementEnds();
    }
    bool closeBlock() {
        if (depth_ < 1) return fail(CompileError::EndeWennWithoutWenn);
        const int target = pos_ + 1;
        if (sonstOperand_[depth_] >= 0)
            write16(sonstOperand_[depth_], target);
        else
            write16(wennOperand_[depth_] + 2, target);
        --depth_;
        return statementEnds();
    }

    // Statements ---------------------------------------------------------------------------------

    bool statement() {
        last_ = nullptr;
        const int statementStart = pos_;
        ++pos_;
        const auto k = r_.Byte(pos_);
        const StatementDef* def = k ? FindStatement(*k) : nullptr;
        if (!def) return fail(CompileError::Syntax);
        switch (def->layout) {
            case Layout::Wenn:
                return openCondition(*def, statementStart);
            case Layout::Jump:
                return jump();
            case Layout::Sym:
            case Layout::SymSym:
            case Layout::ObjSym:
            case Layout::ObjSymSym:
                return fixedOperands(*def);
            case Layout::Script:
                // The first operand byte is always 1 (the kind of a PHP block).
                if (r_.Has(pos_ + 1) && u8(d_[pos_ + 1]) != 1) return fail(CompileError::Syntax);
                return fixedOperands(*def);
            case Layout::Obj:
                return bracketOperands(ObjArg, nullptr);
            case Layout::Dim:
                return dim(*def);
            case Layout::Assign:
            case Layout::Speed:
                allowed_ = &SymArg;
                last_ = def;
                return true;
            case Layout::TextArg:
                return bracketOperands(SymArg, def);
            case Layout::Player:
                return playerCommand(*def);
            case Layout::None:
                return true;
        }
        return true;
    }
    bool openCondition(const StatementDef& def, int statementStart) {
        if (depth_ >= kMaxWennDepth) return fail(CompileError::TooManyWenn);
        if (!r_.Has(pos_ + 1, 4)) return fail(CompileError::Syntax);
        ++depth_;
        wennOperand_[depth_] = pos_ + 1;
        sonstOperand_[depth_] = -1;
        for (int b = 1; b <= 4; ++b) d_[pos_ + b] = kUnpatched;
        pos_ += 4;
        inCondition_ = true;
        conditionStart_ = statementStart;
        allowed_ = &CondStart;
        last_ = &def;
        return true;
    }
    // GEHEZU: the label's line becomes the code offset of the first row not below it.
    bool jump() {
        const auto line = r_.U16(pos_ + 1);
        if (!line || !labels_.HasLine(*line)) return fail(CompileError::Syntax);
        // The object's rows come in line order: the first not below the label's line is found
        // by halving.
        const auto found =
            std::lower_bound(rows_.begin(), rows_.end(), int{*line},
                             [](const TLineRow& row, int l) { return row.line < l; });
        if (found != rows_.end())
            write16(pos_ + 1, found->offset1 - 1);
        else
            d_[pos_] = Tok::Verlassen;  // label after the last code: end
        pos_ += 2;
        allowed_ = &StmtStart;
        return true;
    }
    // Operands in brackets, read byte by byte: `next` starts them, `reading` (when a statement)
    // decides what may follow its symbols.
    bool bracketOperands(const ByteSet& next, const StatementDef* reading) {
        if (!r_.Is(pos_ + 1, '(')) return fail(CompileError::Syntax);
        last_ = reading;
        pos_ += 1;
        allowed_ = &next;
        return true;
    }
    bool fixedOperands(const StatementDef& def) {
        int end = pos_;
        if (!MatchPattern(r_, pos_ + 1, PatternOf(def.layout), end))
            return fail(CompileError::Syntax);
        pos_ = end;
        allowed_ = &StmtStart;
        return true;
    }
    // DIMMEN(object) alone, or with its arguments in a second pair of brackets.
    bool dim(const StatementDef& def) {
        if (!r_.Is(pos_ + 1, '(')) return fail(CompileError::Syntax);
        pos_ += 1;
        if (!r_.Is(pos_ + PatternBytes(PatternOf(def.layout)), '(')) {
            allowed_ = &ObjArg;
            return true;
        }
        int end = pos_;
        if (!MatchPattern(r_, pos_, std::string(PatternOf(def.layout)) + std::string(kArgPattern),
                          end))
            return fail(CompileError::Syntax);
        pos_ = end;
        allowed_ = &StmtStart;
        return true;
    }
    bool playerCommand(const StatementDef& def) {
        ++pos_;
        const auto sub = r_.Byte(pos_);
        const SubCommandDef* command = sub ? FindSubCommand(def.code, *sub) : nullptr;
        if (!command) return fail(CompileError::Syntax);
        allowed_ = &StmtStart;
        if (!command->withArg) return true;
        int end = pos_;
        if (!MatchPattern(r_, pos_ + 1, kArgPattern, end)) return fail(CompileError::Syntax);
        pos_ = end;
        return true;
    }

    const int codeLen_;
    char* const d_;
    const TCodeReader r_;
    const TLabelTable& labels_;
    const std::span<const TLineRow> rows_;
    std::array<int, kMaxWennDepth + 2> wennOperand_{};
    std::array<int, kMaxWennDepth + 2> sonstOperand_{};
    int pos_ = 0;
    int depth_ = 0;
    int error_ = 0;
    bool inCondition_ = false;
    int conditionStart_ = 0;  // the WENN statement whose condition is being read
    const ByteSet* allowed_ = &StmtStart;
    // The statement whose operands are being read: the allowed bytes after a symbol depend on it.
    const StatementDef* last_ = nullptr;
};

}  // namespace

StructureResult CheckStructure(QByteArray& code, int codeLen, const TLabelTable& labels,
                               std::span<const TLineRow> rows) {
    return TStructureCheck(code, codeLen, labels, rows).Run();
}
