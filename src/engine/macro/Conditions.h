// The conditions part of the macro machine: the condition of WENN with its operands, comparisons
// and the left-to-right combination with UND and ODER.
#pragma once

#include <QString>
#include <cstdint>

#include "engine/Bytecode.h"
#include "engine/macro/Values.h"

// A condition operand as `LoadOperand` delivers it.
struct TOperand {
    char kind = ' ';  // 'I' integer, 'R' real, 'T' time, 'S' text, 'U' state, ' ' nothing
    int32_t intValue = 0;
    double realValue = 0;
    TDateTime timeValue = 0;
    QString text;
    QString typeName;
};

// True for the system values that take an argument in parentheses.
bool IsFunctionValue(int sym);
// Bytes that an "&" operand at `pos` occupies: 8 for a function value followed by "(", else 3.
int OperandSize(const TCodeReader& code, int pos);

class TMacroConditions : public TMacroValues {
public:
    // `pos` is the WENN code byte; the result is where execution continues.
    int EvalCondition(const TCodeReader& code, int pos);
    // 1 true, 0 false. ZWISCHEN reads its third operand at `current` and advances it.
    int CompareOperands(const TCodeReader& code, int pos1, int pos2, int& current, uint8_t op);
    // `timeText`: a time operand's text is made too (only "=#" compares it).
    void LoadOperand(const TCodeReader& code, int pos, TOperand& out, bool timeText = true);

protected:
    using TMacroValues::TMacroValues;
    ~TMacroConditions() = default;

private:
    // The two kinds of "&" operand: a system value (its argument read after `pos`) and a variable
    // (`typeIn`: the type name handed in, the first operand's).
    void LoadSystemValueOperand(const TCodeReader& code, int pos, int sym, TOperand& out,
                                bool timeText);
    void LoadVariableOperand(int sym, const QString& typeIn, TOperand& out, bool timeText);
};
