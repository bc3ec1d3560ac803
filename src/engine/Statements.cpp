// Finding a statement's row by its byte, and stepping over a statement's operands by its layout.
#include "engine/Statements.h"

#include <array>

#include "engine/Bytecode.h"

namespace {
// Row index + 1 of every byte that is a statement code, 0 for the others.
constexpr std::array<uint8_t, 256> kRowOfCode = [] {
    std::array<uint8_t, 256> rows{};
    for (size_t i = 0; i < std::size(kStatements); ++i)
        rows[kStatements[i].code] = static_cast<uint8_t>(i + 1);
    return rows;
}();
static_assert(std::size(kStatements) < 255);
}  // namespace

const StatementDef* FindStatement(uint8_t code) {
    const uint8_t row = kRowOfCode[code];
    return row ? &kStatements[row - 1] : nullptr;
}

int LastOperandByte(const TCodeReader& code, int pos) {
    const StatementDef* def = FindStatement(code.Byte(pos).value_or(0));
    if (!def) return pos;
    int size = PatternBytes(PatternOf(def->layout));
    if (def->layout == Layout::Dim && code.Is(pos + 1 + size, '('))
        size += PatternBytes(kArgPattern);
    if (def->layout == Layout::Player) {
        const SubCommandDef* sub = FindSubCommand(def->code, code.Byte(pos + 1).value_or(0));
        size = 1 + (sub && sub->withArg ? PatternBytes(kArgPattern) : 0);
    }
    return std::min(pos + size, code.Length());
}
