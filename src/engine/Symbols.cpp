// The symbol table of a run: entries in declaration order with a name index and the indexes of
// the constants that macro text produces.
#include "engine/Symbols.h"

#include <algorithm>
#include <cstring>

#include "engine/Tokens.h"
#include "model/Text1252.h"

namespace {
// Returns the raw bit pattern of a double; the real-constant index uses it as its key, with
// callers turning -0.0 into 0.0 first.
quint64 Bits(double v) {
    quint64 b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
}  // namespace

uint32_t ByteKeyHash(QByteArrayView key) {
    // Eight bytes at a time: names are short, and a byte-wise hash would cost more than the
    // probe it serves.
    const char* p = key.data();
    size_t n = static_cast<size_t>(key.size());
    // The length is mixed into the seed because the short-key paths below can read the same bytes
    // for different keys. For example, "AB" and "ABB" both sample A, B, B and differ only by n.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    auto mix = [&h](uint64_t w) {
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    };
    uint64_t w = 0;
    if (n >= 8) {
        for (; n > 8; p += 8, n -= 8) {
            std::memcpy(&w, p, 8);
            mix(w);
        }
        std::memcpy(&w, p + n - 8, 8);  // the last eight, overlapping the ones before
        mix(w);
    } else if (n >= 4) {
        // Two 4-byte reads cover keys of 4 to 7 bytes and overlap when shorter than 8. For n = 5
        // they read bytes 0 to 3 and 1 to 4.
        uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        mix((uint64_t{a} << 32) | b);
    } else if (n > 0) {
        mix((uint64_t{static_cast<uint8_t>(p[0])} << 16) |
            (uint64_t{static_cast<uint8_t>(p[n / 2])} << 8) | static_cast<uint8_t>(p[n - 1]));
    }
    h *= 0xC4CEB9FE1A85EC53ull;
    return static_cast<uint32_t>(h >> 32);
}

// `slotCount` must be a power of two so that `mask_` selects a slot. Entries are re-placed by
// linear probing, and their offsets into `bytes_` stay valid, so no key bytes are copied.
void TNameIndex::Rehash(size_t slotCount) {
    std::vector<Slot, TTableAllocator<Slot>> old(slotCount);
    old.swap(slots_);
    mask_ = slotCount - 1;
    for (const Slot& slot : old) {
        if (slot.hash == 0) continue;
        size_t s = slot.hash & mask_;
        while (slots_[s].hash != 0) s = (s + 1) & mask_;
        slots_[s] = slot;
    }
}

int& TNameIndex::Value(QByteArrayView key) {
    // Grows before probing so the table stays at most half full and the probe always meets a free
    // slot. With 16 slots, adding the 8th key gives 8 * 2 = 16, which does not grow; adding the
    // 9th gives 18 > 16 and rehashes to 32. This growth is why a returned reference dies on the
    // next add.
    if ((static_cast<size_t>(count_) + 1) * 2 > slots_.size())
        Rehash(std::max<size_t>(16, 2 * slots_.size()));
    const uint32_t hash = Hash(key);
    size_t s = hash & mask_;
    for (; slots_[s].hash != 0; s = (s + 1) & mask_) {
        Slot& slot = slots_[s];
        if (slot.hash == hash && Equal(slot, key)) return slot.value;
    }
    // A new key's bytes are appended at the end of `bytes_`, and its offset is recorded before the
    // append.
    slots_[s] = {hash, static_cast<uint32_t>(key.size()), static_cast<uint32_t>(bytes_.size()), -1};
    bytes_.insert(bytes_.end(), key.begin(), key.end());
    ++count_;
    return slots_[s].value;
}

void TNameIndex::Reserve(int count, int keyBytes) {
    if (count <= 0) return;
    size_t slots = 16;
    while (slots < 2 * static_cast<size_t>(count)) slots *= 2;
    if (slots > slots_.size()) Rehash(slots);
    bytes_.reserve(static_cast<size_t>(count) * static_cast<size_t>(std::max(keyBytes, 0)));
}

void TNameIndex::Clear() {
    // Keeps the slot array's size so `mask_` stays consistent with it.
    std::fill(slots_.begin(), slots_.end(), Slot{});
    count_ = 0;
    bytes_.clear();
}

const PseudoVarDef* FindPseudoVar(const QString& typeName) {
    for (const PseudoVarDef& p : kPseudoVars)
        if (typeName == QLatin1String(p.typeName)) return &p;
    return nullptr;
}

int TSymbolTable::IndexOf(const QString& name) const {
    return IndexOfAnsi(ToAnsi(name));
}

int TSymbolTable::IndexOfAnsi(QByteArrayView name) const {
    return byName_.Find(SourceNameKey(name));
}

int TSymbolTable::AddObject(const QString& name, TVariable item) {
    const int index = Count();
    rows_.push_back({name, std::move(item), {}});
    int& first = byName_.Value(StoredNameKey(name));
    // Later rows of the same name are still appended and keep their own index.
    if (first < 0) first = index;  // the first entry of a name wins
    return index;
}

int TSymbolTable::AddObjectUpper(QByteArrayView upperName, TVariable item) {
    const int index = Count();
    rows_.push_back({QString(), std::move(item), names_.Add(upperName)});
    int& first = byName_.Value(upperName);
    if (first < 0) first = index;  // the first entry of a name wins
    return index;
}

void TSymbolTable::MakeName(const Row& row) {
    // Clearing the view makes Strings' null-data test false afterwards, so the conversion runs
    // once per row.
    row.key = FromAnsi(row.ansiName);
    row.ansiName = {};
}

void TSymbolTable::Clear() {
    rows_.clear();
    names_.Clear();
    byName_.Clear();
    strConsts_.Clear();
    intConsts_.clear();
    realConsts_.clear();
    // Tells callers of Known that indexes from before the clear are stale.
    ++generation_;
}

int TSymbolTable::FindStringConst(QByteArrayView literal) const {
    return strConsts_.Find(literal);
}
int TSymbolTable::FindIntConst(int32_t value) const {
    return intConsts_.value(value, -1);
}
int TSymbolTable::FindRealConst(double value) const {
    // 0.0 and -0.0 compare equal but have different bits; mapping both to 0.0 lets either one find
    // the same constant.
    return realConsts_.value(Bits(value == 0 ? 0.0 : value), -1);
}

int TSymbolTable::AddStringConst(QByteArrayView literal) {
    TVarStr s;
    s.Value = FromAnsi(literal);
    const int index = AddObject(kConstName, s);
    strConsts_.Value(literal) = index;  // a literal added again is found at its latest entry
    return index;
}

int TSymbolTable::AddIntConst(int32_t value) {
    TVarInt v;
    v.Value = value;
    const int index = AddObject(kConstName, v);
    // QHash::insert replaces an existing value, so a value added again is found at its latest
    // entry, as with strings.
    intConsts_.insert(value, index);
    return index;
}

int TSymbolTable::AddRealConst(double value) {
    TVarReal v;
    v.Value = value;
    const int index = AddObject(kConstName, v);
    realConsts_.insert(Bits(value == 0 ? 0.0 : value), index);
    return index;
}
