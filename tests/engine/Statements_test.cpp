#include <gtest/gtest.h>

#include <QByteArray>
#include <string>

#include "engine/Bytecode.h"
#include "engine/Statements.h"

namespace {

// The bytes of an operand pattern: "o" an object operand, "s" a symbol operand, "n" a byte (1,
// the kind of a PHP block, first).
QByteArray Operands(std::string_view pattern) {
    QByteArray out;
    for (char p : pattern) {
        if (p == 'o')
            out += QByteArray("%\x01\x00", 3);
        else if (p == 's')
            out += QByteArray("&\x02\x00", 3);
        else if (p == 'n')
            out += out.isEmpty() ? '\x01' : '\x00';
        else
            out += p;
    }
    return out;
}

struct Sample {
    std::string what;
    QByteArray code;  // one statement, then the end of the macro
};

// Every statement of fixed operands as the compiler emits it, with each optional part too.
std::vector<Sample> Samples() {
    std::vector<Sample> out;
    const auto add = [&](const std::string& what, uint8_t code, const QByteArray& operands) {
        QByteArray bytes;
        bytes += Tok::Statement;
        bytes += static_cast<char>(code);
        bytes += operands;
        bytes += Tok::Statement;
        bytes += Tok::Verlassen;
        out.push_back({what, bytes});
    };
    for (const StatementDef& s : kStatements) {
        switch (s.layout) {
            case Layout::Assign:
            case Layout::Speed:
            case Layout::Wenn:
            case Layout::Jump:
                break;  // operands of their own, checked by the compiler tests
            case Layout::Player:
                for (const SubCommandDef& c : kSubCommands) {
                    if (c.statement != s.code) continue;
                    QByteArray operands(1, static_cast<char>(c.sub));
                    if (c.withArg) operands += Operands(kArgPattern);
                    add(std::string(s.name) + std::to_string(c.sub), s.code, operands);
                }
                break;
            case Layout::Dim:
                add(s.name, s.code, Operands(PatternOf(s.layout)));
                add(std::string(s.name) + " with speed", s.code,
                    Operands(PatternOf(s.layout)) + Operands(kArgPattern));
                break;
            default:
                add(s.name, s.code, Operands(PatternOf(s.layout)));
        }
    }
    return out;
}

// The structural check accepts every statement as its row describes it, and the interpreter's
// step over it ends on the byte before the next statement: both read the same table.
TEST(StatementTable, CheckAndStepOverAgreeForEveryStatement) {
    const std::vector<Sample> samples = Samples();
    ASSERT_GT(samples.size(), 40u);
    for (const Sample& s : samples) {
        QByteArray code = s.code;
        const TLabelTable labels;
        EXPECT_EQ(CheckStructure(code, static_cast<int>(code.size()), labels, {}).error, 0)
            << s.what << " " << code.toHex(' ').toStdString();
        const TCodeReader reader(code, static_cast<int>(code.size()));
        EXPECT_EQ(LastOperandByte(reader, 1), code.size() - 3) << s.what;
        EXPECT_EQ(FindStatement(static_cast<uint8_t>(code[1]))->code,
                  static_cast<uint8_t>(code[1]));
    }
}

// The step over a statement cut off anywhere never leaves the code, and an unknown sub-command is
// refused by the check.
TEST(StatementTable, CutOffStatementsAreNeverOverrun) {
    for (const Sample& s : Samples()) {
        const QByteArray statement = s.code.left(s.code.size() - 2);
        for (qsizetype cut = 2; cut < statement.size(); ++cut) {
            const QByteArray code = statement.left(cut);
            const TCodeReader reader(code, static_cast<int>(code.size()));
            EXPECT_LE(LastOperandByte(reader, 1), code.size()) << s.what << " cut at " << cut;
        }
    }
    QByteArray unknownSub("\xBD\x8C\x99\xBD\xFC", 5);
    EXPECT_EQ(CheckStructure(unknownSub, 5, TLabelTable(), {}).error, CompileError::Syntax);
}

}  // namespace
