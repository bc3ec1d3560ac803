// The symbols of a run: the six variable classes the compiler creates, the symbol table with its
// name and constant indexes, and the numbers of the system values.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/ByteStore.h"
#include "model/DateTime.h"

// The hash of a short byte string (a name, a label, a statement text) for the compiler's tables.
uint32_t ByteKeyHash(QByteArrayView key);

// Byte strings (names, literal texts) to the index of a symbol: open addressing over one array
// of slots, the bytes of every key kept in one buffer. A lookup takes a view and allocates
// nothing; filling the table for a large compile makes no node and no key copy per entry. A slot
// holds the key's hash, place and value, so a lookup reads one slot and the key's bytes.
class TNameIndex {
public:
    // The value stored for the key, or -1.
    int Find(QByteArrayView key) const {
        if (slots_.empty()) return -1;
        const uint32_t hash = Hash(key);
        for (size_t s = hash & mask_;; s = (s + 1) & mask_) {
            const Slot& slot = slots_[s];
            if (slot.hash == 0) return -1;
            if (slot.hash == hash && Equal(slot, key)) return slot.value;
        }
    }
    // The value stored for the key; a new key is added with the value -1. The reference holds
    // until the next key is added.
    int& Value(QByteArrayView key);
    int Count() const { return count_; }
    // Room for that many keys of about `keyBytes` bytes each.
    void Reserve(int count, int keyBytes = 16);
    void Clear();

private:
    struct Slot {
        uint32_t hash = 0;  // 0: free; a key's hash is never 0
        uint32_t size = 0;
        uint32_t offset = 0;  // of the key's bytes in `bytes_`
        int value = -1;
    };
    static uint32_t Hash(QByteArrayView key) { return ByteKeyHash(key) | 1u; }
    bool Equal(const Slot& slot, QByteArrayView key) const {
        return slot.size == static_cast<size_t>(key.size()) &&
               (slot.size == 0 ||
                std::memcmp(bytes_.data() + slot.offset, key.data(), slot.size) == 0);
    }
    void Rehash(size_t slotCount);

    std::vector<Slot, TTableAllocator<Slot>> slots_;  // a power of two in size, at most half full
    size_t mask_ = 0;
    int count_ = 0;
    std::vector<char> bytes_;
};

// Fields the compiler does not set are 0 (a constant made from macro text has only its value).
struct TVarInt {
    int32_t Value = 0;
    int32_t OldValue = 0;
    int16_t ObjIdx = 0;    // object whose own value this is; -1 for a declared variable
    int16_t OwnerIdx = 0;  // declaring object
    uint8_t Notify = 0;    // change mode
};

struct TVarReal {
    double Value = 0;
    double OldValue = 0;
    int32_t Decimals = 0;
    int16_t ObjIdx = 0;
    int16_t OwnerIdx = 0;
    uint8_t Notify = 0;
};

struct TVarTime {
    QString TypeName;  // "Zeit", "Uhr" or "Datum"
    TDateTime Value = 0;
    int16_t OwnerIdx = 0;
    uint8_t Notify = 0;
};

struct TVarStr {
    QString TypeName;  // a string constant's type tag ("Z", "D", "T", "I", "R" or a state type)
    QString Value;
    int16_t ObjIdx = 0;
    int16_t OwnerIdx = 0;
    uint8_t Notify = 0;
};

struct TVarUser {
    QString TypeName;  // the state type
    int32_t MaxState = 0;
    int32_t State = 0;
    int32_t OldState = 0;
    int16_t ObjIdx = 0;
    int16_t OwnerIdx = 0;
    uint8_t Notify = 0;
};

// The fields of a room controller's record that thermostat pseudo variables stand for.
enum class PseudoField : uint8_t {
    None,  // a type that declares a pseudo variable of no field (SollTemp, Stellrad)
    Mode,
    ActualTemp,
    WindowOpen,
    Alarm,
    ValvePos,
    ComfortTemp,
    LoweringTemp,
};

// The thermostat pseudo variables a room controller declares, in declaration order.
struct PseudoVarDef {
    PseudoField field;
    const char* typeName;
    int nameId;           // string-table id of the variable's name
    const char* initial;  // start value of the declaration
    bool real;            // reads as a real (a temperature); else as an integer
};

// clang-format off
inline constexpr PseudoVarDef kPseudoVars[] = {
    // field                      type          name   start   real
    {PseudoField::Mode,         "TQWModus",   64846, "-1",   false},  // Modus
    {PseudoField::ActualTemp,   "TQWTemp",    64847, "-999", true},   // Temperatur
    {PseudoField::WindowOpen,   "TQWWinStat", 64805, "0",    false},  // Fenster
    {PseudoField::Alarm,        "TQWAlarm",   64804, "0",    false},  // Alarm
    {PseudoField::ValvePos,     "TQWVPos",    64962, "0",    false},  // Ventilpos
    {PseudoField::ComfortTemp,  "TQWKomfT",   64991, "0",    true},   // KomfortTemperatur
    {PseudoField::LoweringTemp, "TQWAbsT",    64960, "0",    true},   // AbsenkTemperatur
};
// clang-format on

// The row of a pseudo variable's type name, or null.
const PseudoVarDef* FindPseudoVar(const QString& typeName);

// A thermostat pseudo variable: no value of its own, it stands for a field of the room
// controller's record.
struct TVarSpz {
    QString TypeName;  // "TQWModus", "TQWTemp", ...
    int16_t ObjIdx = 0;
    PseudoField Field = PseudoField::None;  // from the type name
};

using TVariable = std::variant<TVarInt, TVarReal, TVarTime, TVarStr, TVarUser, TVarSpz>;

// Indexes 0 to 16384 address entries; from 16385 on they name system values.
constexpr int kMaxSymbols = 16385;
constexpr int kFirstSystemValue = 16385;

// The system values that the lexer turns into references; their facts are in kSystemValues.
namespace SysVal {
constexpr int Zeit = 16395;
constexpr int Datum = 16396;
constexpr int Uhrzeit = 16397;
constexpr int Tag = 16398;
constexpr int Uhrzeit5 = 16399;
constexpr int Sec5 = 16400;
constexpr int Rechne = 16401;
constexpr int StoppZeit = 16402;
constexpr int Monat = 16403;
constexpr int ZufallsZeit = 16404;
constexpr int ObjFehlAnz = 16405;
constexpr int FehlerObjekt = 16406;
constexpr int Sonnenaufgang = 16407;
constexpr int Sonnenuntergang = 16408;
constexpr int MonatsTag = 16409;
constexpr int Jahr = 16410;
constexpr int PlayerLaenge = 16420;
constexpr int PlayerPosition = 16421;
constexpr int PlayerLaut = 16422;
}  // namespace SysVal

// How a system value reads.
enum class SysRead : uint8_t {
    Time,      // a point in time (the operand type says which kind)
    Weekday,   // the weekday, a number with its name as text
    Integer,   // a number
    Text,      // a text only
    Function,  // a time computed from an argument in parentheses
    Player,    // a number of the audio player, when there is one
    Nothing,   // no value (RECHNE only marks arithmetic)
};

struct SystemValueDef {
    int index;
    int keyword;  // string-table id of its name in macro text
    SysRead read;
    const char* operandType;  // type name of the operand a condition reads ("Uhr" ...)
    char typeTag;             // running type tag of the compiler: 'Z' a time, 'D' a date
    char token[7];            // "&" and the index in five digits, as in token strings

    constexpr SystemValueDef(int i, int k, SysRead r, const char* type, char tag)
        : index(i),
          keyword(k),
          read(r),
          operandType(type),
          typeTag(tag),
          token{'&',
                static_cast<char>('0' + i / 10000 % 10),
                static_cast<char>('0' + i / 1000 % 10),
                static_cast<char>('0' + i / 100 % 10),
                static_cast<char>('0' + i / 10 % 10),
                static_cast<char>('0' + i % 10),
                '\0'} {}
    constexpr std::string_view Token() const { return {token, 6}; }
};

// clang-format off
inline constexpr SystemValueDef kSystemValues[] = {
    // index                   keyword  reads as            operand type  tag
    {SysVal::Zeit,             65088,   SysRead::Time,      "Zeit",       'Z'},
    {SysVal::Datum,            65089,   SysRead::Time,      "Datum",      'D'},
    {SysVal::Uhrzeit,          65090,   SysRead::Time,      "Uhr",        'Z'},
    {SysVal::Tag,              65091,   SysRead::Weekday,   "",           0},
    {SysVal::Uhrzeit5,         65092,   SysRead::Time,      "Uhrzeit5",   'Z'},
    {SysVal::Sec5,             65093,   SysRead::Integer,   "",           0},
    {SysVal::Rechne,           65094,   SysRead::Nothing,   "",           0},
    {SysVal::StoppZeit,        65095,   SysRead::Function,  "Uhr",        0},
    {SysVal::Monat,            65096,   SysRead::Integer,   "",           0},
    {SysVal::ZufallsZeit,      65099,   SysRead::Function,  "Uhr",        0},
    {SysVal::ObjFehlAnz,       65100,   SysRead::Integer,   "",           0},
    {SysVal::FehlerObjekt,     65101,   SysRead::Text,      "",           0},
    {SysVal::Sonnenaufgang,    65078,   SysRead::Function,  "Uhr",        'Z'},
    {SysVal::Sonnenuntergang,  65079,   SysRead::Function,  "Uhr",        'Z'},
    {SysVal::MonatsTag,        65097,   SysRead::Integer,   "",           0},
    {SysVal::Jahr,             65098,   SysRead::Integer,   "",           0},
    {SysVal::PlayerLaenge,     65081,   SysRead::Player,    "",           0},
    {SysVal::PlayerPosition,   65082,   SysRead::Player,    "",           0},
    {SysVal::PlayerLaut,       65083,   SysRead::Player,    "",           0},
};
// clang-format on

// The rows of kSystemValues by index from SysVal::Zeit on (-1: none), so that asking about an
// operand, which is mostly no system value, costs one comparison.
inline constexpr int kFirstSystemValueIndex = SysVal::Zeit;
inline constexpr int kLastSystemValueIndex = SysVal::PlayerLaut;
inline constexpr auto kSystemValueRows = [] {
    std::array<int8_t, kLastSystemValueIndex - kFirstSystemValueIndex + 1> rows{};
    rows.fill(-1);
    for (size_t i = 0; i < std::size(kSystemValues); ++i)
        rows[static_cast<size_t>(kSystemValues[i].index - kFirstSystemValueIndex)] =
            static_cast<int8_t>(i);
    return rows;
}();

// The row of a system value, or null for an index that is none.
constexpr const SystemValueDef* FindSystemValue(int index) {
    if (index < kFirstSystemValueIndex || index > kLastSystemValueIndex) return nullptr;
    const int8_t row = kSystemValueRows[static_cast<size_t>(index - kFirstSystemValueIndex)];
    return row < 0 ? nullptr : &kSystemValues[static_cast<size_t>(row)];
}
// How the index reads; Nothing for an index that is no system value.
constexpr SysRead SystemValueRead(int index) {
    const SystemValueDef* v = FindSystemValue(index);
    return v ? v->read : SysRead::Nothing;
}

// The name of constants made from macro text; many entries share it.
inline const QString kConstName = QStringLiteral("#c");

// `SymbolTable`: name and variable per entry, the index being the position. Lookup by name is
// without case, the first entry of a name wins, as with the program's other lists; indexes on
// the side keep a compile of thousands of objects fast. The table is read and written on the
// program's thread only.
class TSymbolTable {
public:
    struct Row {
        // The name. One declared as Windows-1252 bytes stays in the table's name bytes until it
        // is first read (Strings): a compile declares thousands of names, and a text of its own
        // for each would take a heap block per name. Constants always carry theirs here.
        mutable QString key;
        TVariable item;
        mutable QByteArrayView ansiName;  // the bytes of a name not made yet, else empty
    };

    int Count() const { return static_cast<int>(rows_.size()); }
    bool InRange(int index) const { return index >= 0 && index < Count(); }
    const QString& Strings(int index) const {
        const Row& row = rows_.at(index);
        if (row.ansiName.data()) MakeName(row);
        return row.key;
    }
    TVariable& Objects(int index) { return rows_.at(index).item; }
    const TVariable& Objects(int index) const { return rows_.at(index).item; }
    // The entry, or null for an index outside the table: one bounds test for the hot paths.
    TVariable* Find(int index) {
        return HasRow(index) ? &rows_[static_cast<size_t>(index)].item : nullptr;
    }
    const TVariable* Find(int index) const {
        return HasRow(index) ? &rows_[static_cast<size_t>(index)].item : nullptr;
    }
    // The entry of an index that was in the table at the generation the caller checked: rows are
    // only added until the table is cleared, which starts a new generation. For the decoded
    // macros, which check the generation before every statement.
    TVariable& Known(int index) { return rows_[static_cast<size_t>(index)].item; }
    // The name and entry together, or null for an index outside the table.
    Row* FindRow(int index) { return HasRow(index) ? &rows_[static_cast<size_t>(index)] : nullptr; }
    // The entry as that class, or null (also for an index outside the table).
    template <typename T>
    T* As(int index) {
        return InRange(index) ? std::get_if<T>(&rows_[index].item) : nullptr;
    }
    template <typename T>
    const T* As(int index) const {
        return InRange(index) ? std::get_if<T>(&rows_[index].item) : nullptr;
    }

    int IndexOf(const QString& name) const;
    // Lookup by Windows-1252 bytes, compared through the compiler's upper-case table.
    int IndexOfAnsi(QByteArrayView name) const;

    // `upperName` must be the upper-case Windows-1252 form of the name, already known to the
    // compiler; it spares converting every declared name twice.
    int IndexOfUpper(QByteArrayView upperName) const { return byName_.Find(upperName); }
    int AddObject(const QString& name, TVariable item);
    int AddObjectUpper(QByteArrayView upperName, TVariable item);
    void Clear();
    // Room for that many entries, `names` of them named (the others constants), for a table
    // about to be filled.
    void Reserve(int count, int names) {
        rows_.reserve(static_cast<size_t>(std::max(count, 0)));
        byName_.Reserve(names);
        // A page at least: a longer name than guessed would otherwise start a block of its own.
        names_.Reserve(std::max<qsizetype>(static_cast<qsizetype>(std::max(names, 0)) * 16, 4096));
    }
    void Reserve(int count) { Reserve(count, count); }
    // Counts the clearings: entries at the same index before and after one are unrelated.
    uint64_t Generation() const { return generation_; }

    // Constants made from macro text, found by class and value.
    int FindStringConst(QByteArrayView literal) const;
    int FindIntConst(int32_t value) const;
    int FindRealConst(double value) const;
    int AddStringConst(QByteArrayView literal);
    int AddIntConst(int32_t value);
    int AddRealConst(double value);

    auto begin() const { return rows_.begin(); }
    auto end() const { return rows_.end(); }

private:
    static void MakeName(const Row& row);

    std::vector<Row, TTableAllocator<Row>> rows_;
    // The bounds test of Find, in bytes: the number of rows would take a division by the size of
    // a row, which every change of an object's time stamp paid. A negative index wraps to an
    // offset far beyond any table. The offset has 64 bits also where size_t has 32: there a
    // negative index times the size of a row could wrap back into the table (INT_MIN to 0).
    bool HasRow(int index) const {
        const uint64_t offset = static_cast<uint64_t>(static_cast<int64_t>(index)) * sizeof(Row);
        return offset <
               static_cast<uint64_t>(reinterpret_cast<const char*>(rows_.data() + rows_.size()) -
                                     reinterpret_cast<const char*>(rows_.data()));
    }
    TByteStore names_;      // the bytes of names declared upper case, until they are read
    TNameIndex byName_;     // upper-case Windows-1252 name -> first index
    TNameIndex strConsts_;  // literal bytes -> index
    QHash<int32_t, int> intConsts_;
    QHash<quint64, int> realConsts_;  // by the bits of the value
    uint64_t generation_ = 0;
};
