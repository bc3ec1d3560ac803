// The symbol table of a run: entries in declaration order with a name index and the indexes of
// the constants that macro text produces.
#include "engine/Symbols.h"

#include <cstring>

#include "engine/Tokens.h"
#include "model/Text1252.h"

namespace {
quint64 Bits(double v) {
    quint64 b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
}  // namespace

const PseudoVarDef* FindPseudoVar(const QString& typeName) {
    for (const PseudoVarDef& p : kPseudoVars)
        if (typeName == QLatin1String(p.typeName)) return &p;
    return nullptr;
}

int TSymbolTable::IndexOf(const QString& name) const {
    return IndexOfAnsi(ToAnsi(name));
}

int TSymbolTable::IndexOfAnsi(QByteArrayView name) const {
    return byName_.value(TNameKey{SourceNameKey(name)}, -1);
}

int TSymbolTable::AddObject(const QString& name, TVariable item) {
    const int index = Count();
    rows_.push_back({name, std::move(item)});
    const TNameKey key{StoredNameKey(name)};
    if (!byName_.contains(key)) byName_.insert(key, index);  // the first entry of a name wins
    return index;
}

int TSymbolTable::AddObjectUpper(const QByteArray& upperName, TVariable item) {
    const int index = Count();
    rows_.push_back({FromAnsi(upperName), std::move(item)});
    // The first entry of a name wins: a new slot only, found with one lookup.
    const qsizetype before = byName_.size();
    int& slot = byName_[TNameKey{upperName}];
    if (byName_.size() != before) slot = index;
    return index;
}

void TSymbolTable::Clear() {
    rows_.clear();
    byName_.clear();
    strConsts_.clear();
    intConsts_.clear();
    realConsts_.clear();
    ++generation_;
}

int TSymbolTable::FindStringConst(QByteArrayView literal) const {
    return strConsts_.value(literal.toByteArray(), -1);
}
int TSymbolTable::FindIntConst(int32_t value) const {
    return intConsts_.value(value, -1);
}
int TSymbolTable::FindRealConst(double value) const {
    return realConsts_.value(Bits(value == 0 ? 0.0 : value), -1);
}

int TSymbolTable::AddStringConst(QByteArrayView literal) {
    TVarStr s;
    s.Value = FromAnsi(literal);
    const int index = AddObject(kConstName, s);
    strConsts_.insert(literal.toByteArray(), index);
    return index;
}

int TSymbolTable::AddIntConst(int32_t value) {
    TVarInt v;
    v.Value = value;
    const int index = AddObject(kConstName, v);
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
