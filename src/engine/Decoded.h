// The pre-decoded form of a compiled macro, which the interpreter runs: fixed-width instructions
// made from the bytecode at the first run, with decoded operands, resolved symbols and the next
// statement of every exit worked out. The bytecode and the line table stay as they are (the
// debugger, the editors and the structural check read them); a statement without a decoded form
// runs through its byte executor, and the byte interpreter stays the reference the tests use.
#pragma once

#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/Statements.h"
#include "engine/Symbols.h"

// 0, for an overflowed term or sum. Out of line on purpose: the test for it stays a branch that
// is predicted, where a conditional move would make every step wait for the one before.
[[gnu::cold, gnu::noinline]] double OverflowedToZero();

// One nesting level of an arithmetic expression: the sum so far, the current term, the operand
// of a pending multiplication or division, and the pending operators. Shared by the byte
// evaluator and the decoded one, so both compute the same doubles in the same order.
struct TArithLevel {
    double sum;
    double term;
    double operand;
    char addOp;
    char mulOp;

    void Reset() {
        sum = term = operand = 0;
        addOp = '+';
        mulOp = 0;
    }
    void ApplyMul() {
        if (mulOp == '*')
            term = term * operand;
        else if (mulOp == '/')
            term = operand == 0 ? 0 : term / operand;
        if (!std::isfinite(term)) [[unlikely]]
            term = OverflowedToZero();  // an overflow gives 0 for the term
        mulOp = 0;
    }
    void AddTerm() {
        ApplyMul();
        sum = addOp == '-' ? sum - term : sum + term;
        if (!std::isfinite(sum)) [[unlikely]]
            sum = OverflowedToZero();
        term = 0;
    }
    void Put(double v) { (mulOp ? operand : term) = v; }
};
constexpr int kMaxArithLevels = 16;

// An operator or a closing parenthesis applied to the levels of an expression, `depth` being the
// open one; anything else changes nothing. Shared by the byte evaluator and the decoded one.
inline void ApplyArithToken(TArithLevel* levels, int& depth, uint8_t token) {
    TArithLevel& lv = levels[depth];
    switch (token) {
        case '*':
        case '/':
            lv.ApplyMul();
            lv.mulOp = static_cast<char>(token);
            return;
        case '+':
        case '-':
            lv.AddTerm();
            lv.addOp = static_cast<char>(token);
            return;
        case ')':
            lv.AddTerm();
            if (depth > 0) {
                const double value = lv.sum;
                --depth;
                levels[depth].Put(value);
            }
            return;
        default:
            return;
    }
}

// A condition's term joined to the result so far by the connective before it (ODER, UND or
// none); `saved` is the result before that connective. Shared by the byte scan and the decoded one.
inline bool JoinTerm(uint8_t connective, bool term, bool saved) {
    if (connective == static_cast<uint8_t>(Tok::Oder)) return term || saved;
    if (connective == static_cast<uint8_t>(Tok::Und)) return term && saved;
    return term;
}

// A comparison byte of a condition applied to two numbers; "=#", "=+" and ZWISCHEN are false
// here (they have their own rules).
template <typename T>
bool CompareOrdered(T a, T b, uint8_t op) {
    switch (op) {
        case '<':
            return a < b;
        case '=':
            return a == b;
        case '>':
            return a > b;
        case static_cast<uint8_t>(Tok::NotEqual):
            return a != b;
        case static_cast<uint8_t>(Tok::LessEqual):
            return !(a > b);
        case static_cast<uint8_t>(Tok::GreaterEqual):
            return !(a < b);
        default:
            return false;
    }
}

// ZWISCHEN: inclusive on both ends; an upper bound below the lower one is a window that wraps
// (over midnight).
template <typename T>
bool CompareBetween(T x, T lower, T upper) {
    if (upper < lower) return x >= lower || x <= upper;
    return lower <= x && x <= upper;
}

enum class DecodedOp : uint8_t {
    Bytes,       // the statement's byte executor at `pos`; the scan goes on from where it stops
    Jump,        // GEHEZU and the jump of SONST: on at `next`
    Condition,   // WENN over number and state comparisons: `next` when true, `alt` when false
    AssignExpr,  // number or state := RECHNE(...): tokens `first` .. `first + count`
    // integer := a sum of integers (an AssignExpr of the form IntSum or IntPair), taken straight
    // to its own path; AssignExpr's arithmetic when a symbol is no longer an integer
    AssignIntSum,
    AssignCopy,  // integer or state := integer or state variable `source`
    // integer, real or state := a value known when decoding (on, off, a state's name): `value`;
    // a state's name holds for a declared state variable of the type `typeNames[source]` only
    AssignConst,
    AssignText,  // text := texts joined: tokens `first` .. `first + count`, each a text symbol
    Call,        // AUFRUFEN of the object with the index `source`
};

// AUFRUFEN: code byte, "(", "%", the object's index, ")": the caller resumes after them.
constexpr int kCallResumeOffset = 6;

// How the two operands of a condition term compare, worked out from their classes when the second
// one is decoded (integers, states and reals only).
enum class TermCompare : uint8_t {
    Integer,   // "II", "UU", "UI", "IU", and "RI" with the real rounded first
    Real,      // "IR", "UR", "RU", "RR", "TR", "RT" (a time has no real: 0)
    Time,      // "TT": "=" the same time of day to the millisecond
    TimeDate,  // "TT" with a first operand of type "Datum": "=" the same day
    False,     // two states of different types; a time against an integer or a state
    Text,      // "SS": two texts, byte by byte in the program's code page (a lone comparison)
};

// The system values that decoded conditions read: the points in time without an argument.
inline bool IsDecodedTimeValue(int sym) {
    return sym == SysVal::Zeit || sym == SysVal::Datum || sym == SysVal::Uhrzeit ||
           sym == SysVal::Uhrzeit5;
}

// One token of a decoded expression or condition.
struct TDecodedToken {
    uint8_t kind;  // '&' a symbol; '*', '/', '+', '-', '(', ')'; in conditions also a comparison
                   // byte, NICHT, ODER, UND, and kUpperBound before the third operand of ZWISCHEN
    TermCompare compare;  // the second operand of a condition term: how the pair compares
    uint16_t sym;
    // A condition operand: the class (`TVariable` index) its comparison was decoded for; a
    // symbol that holds another class now sends the statement to its byte executor.
    uint8_t cls = kAnyClass;

    static constexpr uint8_t kAnyClass = 0xFF;  // a system value, and what is no operand
    // A time written as text (`WENN UHRZEIT>"08:00:00"`), read once when decoding: `sym` is its
    // place in `TDecodedMacro::times`.
    static constexpr uint8_t kConstTime = 0xFE;
};

constexpr uint8_t kUpperBound = 1;

// The shapes of decoded expressions and conditions that have a path of their own.
enum class DecodedForm : uint8_t {
    General,
    // AssignExpr: operand, then operator and operand pairs, without parentheses ("a", "a+b*2"):
    // one arithmetic level, evaluated without the level stack and the switch per token.
    Flat,
    // AssignExpr: the same in one pair of parentheses, as the compiler writes every expression.
    FlatInParens,
    // AssignExpr: a Flat or FlatInParens sum or difference of integer variables into an integer
    // variable ("n:=n+1"), added up in 64 bits: every double the arithmetic makes on the way is
    // a whole number far below 2^53, so both ways give the same result.
    IntSum,
    // AssignExpr: an IntSum of two operands ("n:=n+1", "n:=a-b"), the counter users write most:
    // the operands are in the instruction (`operand`, `source`), `value` is +1 for a sum and -1
    // for a difference.
    IntPair,
    // Condition: a single comparison of two operands ("n>a"), no NICHT, UND, ODER or ZWISCHEN.
    Compare,
};

struct TDecodedInstr {
    DecodedOp op = DecodedOp::Bytes;
    DecodedForm form = DecodedForm::General;
    uint16_t target = 0;
    uint16_t source = 0;
    uint16_t operand = 0;  // IntPair: the first operand
    uint32_t first = 0;  // tokens of an expression or condition
    uint32_t count = 0;
    int32_t pos = 0;    // the statement's code byte
    int32_t next = -1;  // instruction to go on with; -1 the macro ends
    int32_t alt = -1;   // Condition: when false
    int32_t value = 0;  // AssignConst

    static constexpr uint16_t kNoTypeName = 0xFFFF;  // AssignConst: a value for any target
};

// Made for one object's code and one symbol table; `Matches` says whether it still is.
struct TDecodedMacro {
    QByteArray code;  // a shared copy: the object's own array, kept alive so it is not reused
    int codeLen = 0;
    int symbolCount = 0;
    uint64_t symbolGeneration = 0;
    std::vector<TDecodedInstr> instrs;
    std::vector<TDecodedToken> tokens;
    // For every code position, the instruction that the statement scan from there finds (-1:
    // the macro ends). Any exit of a statement becomes an instruction through it.
    std::vector<int32_t> scanFrom;
    std::vector<TDateTime> times;    // the times written as text in conditions
    std::vector<QString> typeNames;  // the state types that AssignConst values hold for

    int32_t NextFrom(int pos) const {
        return pos >= 0 && pos < codeLen ? scanFrom[static_cast<size_t>(pos)] : -1;
    }
    // Still made for this code and these symbols.
    bool Matches(const QByteArray& objCode, int objCodeLen, const TSymbolTable& symbols) const {
        return objCode.constData() == code.constData() && objCodeLen == codeLen &&
               symbols.Count() == symbolCount && symbols.Generation() == symbolGeneration;
    }
};

// A text read as the time or date that the other operand's type name says; 0 when it does not
// convert or the type name names neither.
TDateTime TextAsTypedTime(const QString& text, const QString& typeName);
// A type name of the built-in descriptors, whose states a text operand is read as.
bool IsBaseType(const QString& typeName);
// Texts compare byte by byte in the program's 8-bit code page: <0, 0 or >0.
int CompareText(const QString& a, const QString& b);

class TSymbolTable;
// Decodes one object's code; `codeLen` is the object's, bounded by the array.
TDecodedMacro DecodeMacro(const QByteArray& code, int codeLen, const TSymbolTable& symbols);
