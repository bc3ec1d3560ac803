// The compiled macro code: the emitter that turns a token string into bytes, the line-table rows,
// the structural check that patches jump targets, and the bounds-checked reader that every
// consumer of the code uses. The statement codes and their facts are engine/Statements.h.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/Symbols.h"
#include "engine/Tokens.h"
#include "model/LineTable.h"

// Structure error codes.
namespace CompileError {
constexpr int Literal = -10;
constexpr int UnknownName = -11;
constexpr int Number = -12;
constexpr int TooManyWenn = -93;
constexpr int DannMissing = -94;
constexpr int SonstWithoutDann = -95;
constexpr int SonstWithoutWenn = -96;
constexpr int DannWithoutWenn = -97;
constexpr int EndeWennWithoutWenn = -98;
constexpr int EndeWennMissing = -99;
constexpr int Syntax = -120;
constexpr int General = -911;
}  // namespace CompileError

constexpr int kMaxWennDepth = 19;
constexpr int kMaxCodeSize = 65535;

// Reads operands of compiled code without ever passing `CodeLen`: every read says whether the
// bytes were there. The interpreter and the debugger read through it too.
class TCodeReader {
public:
    TCodeReader(const QByteArray& code, int codeLen)
        : data_(code.constData()), len_(std::min<int>(codeLen, static_cast<int>(code.size()))) {}
    int Length() const { return len_; }
    bool Has(int pos, int count = 1) const { return pos >= 0 && count >= 0 && pos + count <= len_; }
    std::optional<uint8_t> Byte(int pos) const {
        if (!Has(pos)) return std::nullopt;
        return static_cast<uint8_t>(data_[pos]);
    }
    std::optional<uint16_t> U16(int pos) const {  // little-endian
        if (!Has(pos, 2)) return std::nullopt;
        return static_cast<uint16_t>(static_cast<uint8_t>(data_[pos]) |
                                     (static_cast<uint8_t>(data_[pos + 1]) << 8));
    }
    std::optional<uint16_t> U16BigEndian(int pos) const {
        if (!Has(pos, 2)) return std::nullopt;
        return static_cast<uint16_t>((static_cast<uint8_t>(data_[pos]) << 8) |
                                     static_cast<uint8_t>(data_[pos + 1]));
    }
    bool Is(int pos, char c) const { return Has(pos) && data_[pos] == c; }

private:
    const char* data_;
    int len_;
};

// Separators that tell a time text from a date text when a string constant is tagged.
struct TagSeparators {
    char time = ':';
    char date = '.';
};

// Appends the bytes of one token string to `code` at `writePos` (which advances). String
// constants get the line's type tag. False when the tokens do not form code (an unresolved
// GEHEZU label, a SCRIPT statement without numbers): the general error.
bool EmitTokens(QByteArrayView tokens, QByteArray& code, int& writePos, TSymbolTable& symbols,
                TagSeparators separators);
// The number of bytes EmitTokens makes of a token string, or -1 when it would refuse it.
int EmittedSize(QByteArrayView tokens);

struct StructureResult {
    int error = 0;     // 0, or a structure error code
    int position = 0;  // code offset where the check stopped
};

// Validates the statement grammar of one object's code and fills in the targets of WENN, SONST,
// ENDEWENN and GEHEZU. `rows` are the object's line-table rows in order.
StructureResult CheckStructure(QByteArray& code, int codeLen, const TLabelTable& labels,
                               std::span<const TLineRow> rows);
