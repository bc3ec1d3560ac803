// The compiled macro code: statement codes with their operand layouts, the emitter that turns a
// token string into bytes, the line-table rows, the structural check that patches jump targets,
// and the bounds-checked reader that every consumer of the code uses.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/Symbols.h"
#include "engine/Tokens.h"

// Operand layouts after the code byte, as the structural check requires them.
enum class Layout : uint8_t {
    None,       // no operands
    Sym,        // ( s )
    SymSym,     // ( s , s )
    Obj,        // ( o )
    ObjSym,     // ( o , s )
    ObjSymSym,  // ( o , s , s )
    Dim,        // ( o ), optionally followed by ( s )
    TextArg,    // ( s ) of a text statement (SENDEMAIL, STARTWIN ...), checked loosely
    Script,     // 01, first and last ScriptList index big-endian
    Player,     // sub-code; 80, 87, 88 followed by ( s )
    Playlist,   // sub-code; 80, 81 followed by ( s )
    Assign,     // s, then a value
    Speed,      // s, s, ( s )
    Wenn,       // E E X X, condition, BF
    Jump,       // 16-bit target
};

struct StatementDef {
    uint8_t code;
    const char* keyword;
    Layout layout;
};

// clang-format off
constexpr StatementDef kStatements[] = {
    // code  keyword              operands
    {0x81, "SENDEMAIL",          Layout::TextArg},
    {0x85, "HOLEMAIL",           Layout::None},
    {0x8C, "PLAYER.",            Layout::Player},
    {0x8D, "PLAYLIST.",          Layout::Playlist},
    {0xA1, "ANSICHT",            Layout::Sym},
    {0xA2, "DISPLAY",            Layout::Sym},
    {0xA3, "SICHERN",            Layout::Sym},
    {0xA4, "LADEN",              Layout::Sym},
    {0xA5, "SCHREIBEDATEI",      Layout::SymSym},
    {0xA6, "SCRIPT",             Layout::Script},
    {0xAA, "NOSEND",             Layout::Obj},
    {0xAB, "LAMELLENSTELLEN",    Layout::ObjSym},
    {0xAC, "STEUERN",            Layout::Obj},
    {0xAF, "speed",              Layout::Speed},
    {0xB0, "RAUFDIMMEN",         Layout::Dim},
    {0xB1, "RUNTERDIMMEN",       Layout::Dim},
    {0xB2, "DIMMEN",             Layout::Obj},
    {0xB4, "assignment",         Layout::Assign},
    {0xBE, "WENN",               Layout::Wenn},
    {0xCE, "STARTUHR",           Layout::Sym},
    {0xCF, "WARTE",              Layout::Sym},
    {0xD0, "EINGABE",            Layout::SymSym},
    {0xD1, "PLAY",               Layout::Sym},
    {0xD2, "LAUT",               Layout::Sym},
    {0xD3, "SICHTBAR",           Layout::Obj},
    {0xD4, "UNSICHTBAR",         Layout::Obj},
    {0xD5, "AKTIVIEREN",         Layout::Obj},
    {0xD6, "DEAKTIVIEREN",       Layout::Obj},
    {0xD7, "EINGABESPERREN",     Layout::Obj},
    {0xD8, "EINGABEFREIGEBEN",   Layout::Obj},
    {0xD9, "STOPPDIMMER",        Layout::Obj},
    {0xDA, "SETZEPOSITION",      Layout::ObjSymSym},
    {0xDB, "HOLEPOSITION",       Layout::ObjSymSym},
    {0xDD, "AUFRUFEN",           Layout::Obj},
    {0xDE, "BALKENFARBE",        Layout::ObjSym},
    {0xDF, "ERLEDIGT",           Layout::Obj},
    {0xE0, "STARTE",             Layout::Obj},
    {0xE1, "ABFRAGE",            Layout::Obj},
    {0xE2, "FEHLERBEHANDLUNG",   Layout::Obj},
    {0xE3, "SENDEWERT",          Layout::Obj},
    {0xE4, "SETZEALTENWERT",     Layout::Obj},
    {0xE5, "SENDEHDWWERT",       Layout::ObjSym},
    {0xE6, "STARTWIN",           Layout::TextArg},
    {0xF2, "VERBINDUNGSAUFBAU",  Layout::TextArg},
    {0xF3, "VERBINDUNGSENDE",    Layout::None},
    {0xF4, "SPRACHAUSGABE",      Layout::TextArg},
    {0xF5, "PHOTO",              Layout::TextArg},
    {0xF6, "FILME",              Layout::TextArg},
    {0xFA, "GEHEZU",             Layout::Jump},
    {0xFB, "ZEITKONTORESET",     Layout::None},
    {0xFC, "VERLASSEN",          Layout::None},
    {0xFD, "PROGRAMMENDE",       Layout::None},
    {0xFE, "ABBRUCH",            Layout::None},
};
// clang-format on

// The row of a statement code, or null for a byte that is no statement.
const StatementDef* FindStatement(uint8_t code);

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

// The running type tag of a symbol operand: "R", "I", a state or time type ("?" when empty),
// "Z"/"D" for the time and date system values, else empty.
QString TypeTag(const TSymbolTable& symbols, int index);

// Appends the bytes of one token string to `code` at `writePos` (which advances). String
// constants get the line's type tag. False when the tokens do not form code (an unresolved
// GEHEZU label, a SCRIPT statement without numbers): the general error.
bool EmitTokens(QByteArrayView tokens, QByteArray& code, int& writePos, TSymbolTable& symbols,
                TagSeparators separators);

// One row of `LineTable`: object index, code offset + 1, source line; five digits each.
struct TLineRow {
    int object = 0;
    int offset1 = 0;  // offset of the line's first code byte plus 1
    int line = 0;
};
QString FormatLineRow(const TLineRow& row);
std::optional<TLineRow> ParseLineRow(const QString& text);

struct StructureResult {
    int error = 0;     // 0, or a structure error code
    int position = 0;  // code offset where the check stopped
};

// Validates the statement grammar of one object's code and fills in the targets of WENN, SONST,
// ENDEWENN and GEHEZU. `rows` are the object's line-table rows in order.
StructureResult CheckStructure(QByteArray& code, int codeLen, const TLabelTable& labels,
                               std::span<const TLineRow> rows);
