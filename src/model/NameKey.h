// The identity of object names. Two names name the same object when their keys are equal: a blank
// counts as "_" (the code name a macro writes), and letters compare in upper case, "ß" as "SS".
// This refuses rather more names than the macro compiler could tell apart, never fewer: the
// compiler matches source text through its Windows-1252 byte table (`UpperAnsi`), under which two
// names with different keys here always stay different.
#pragma once

#include <QString>

QString NameKey(const QString& name);
// True when `name` has the key `key` (a NameKey). Plain ASCII names, by far the most, are compared
// in place without building their key: every new object is checked against every other.
bool HasNameKey(const QString& name, const QString& key);
// True when the two names name the same object.
inline bool SameName(const QString& a, const QString& b) {
    return NameKey(a) == NameKey(b);
}

// A name for sets and maps of name keys that need not build the key of every name: a name of
// ASCII characters is keyed on the fly, any other through NameKey. Two of these are equal exactly
// when the NameKeys of their names are, and then their hashes are equal too.
class TKeyedName {
public:
    TKeyedName() : TKeyedName(QString()) {}
    explicit TKeyedName(const QString& name);
    const QString& Name() const { return name_; }
    friend bool operator==(const TKeyedName& a, const TKeyedName& b);
    friend size_t qHash(const TKeyedName& key, size_t seed = 0) { return key.hash_ ^ seed; }

private:
    QString name_;  // as given: it shares the caller's text
    size_t hash_;
    bool ascii_;
};
