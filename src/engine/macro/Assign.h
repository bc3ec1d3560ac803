// The assignments part of the macro machine: the assignment statements and the expressions they
// carry (arithmetic, texts joined, time sums, single time operands).
#pragma once

#include <cstdint>

#include "engine/macro/Conditions.h"

// Result codes of an assignment.
namespace AssignError {
constexpr int ExpressionMissing = -12;
constexpr int NoValidSource = -13;
constexpr int TargetBeyondTable = -99;
}  // namespace AssignError

class TMacroAssign : public TMacroConditions {
public:
    // `pos` is the statement's code byte; on return it is the first byte not read.
    int ExecAssignment(const TCodeReader& code, int& pos, uint8_t statementCode);
    // From the expression token 0xEF; 0, or -12 beyond 16 nesting levels.
    int EvalArithmetic(const TCodeReader& code, int& pos, double& result);
    void EvalStringExpr(const TCodeReader& code, int& pos, QString& text);
    TDateTime EvalTimeExpr(const TCodeReader& code, int& pos);
    TDateTime EvalTimeOperand(const TCodeReader& code, int& pos);

protected:
    using TMacroConditions::TMacroConditions;
    ~TMacroAssign() = default;
    // The assignment itself; `ExecAssignment` then steps over what it left unread.
    int AssignStatement(const TCodeReader& code, int& pos, uint8_t statementCode);
    int AssignFromOperand(int target, const TCodeReader& code, int& pos);
    int AssignThermostatMode(int target, const TVarSpz& spz, int source);
    // A real or thermostat-value target set from a number or a text read as a number.
    void AssignNumberFrom(int target, int source);
    TDateTime FunctionTime(int sym, int arg, bool& replaces);
};
