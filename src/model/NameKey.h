// The identity of object names. Two names name the same object when their keys are equal: a blank
// counts as "_" (the code name a macro writes), and letters compare in upper case, "ß" as "SS".
// This refuses rather more names than the macro compiler could tell apart, never fewer: the
// compiler matches source text through its Windows-1252 byte table (`UpperAnsi`), under which two
// names with different keys here always stay different.
#pragma once

#include <QString>

#include "model/FoldedKey.h"

QString NameKey(const QString& name);
// True when the two names name the same object.
inline bool SameName(const QString& a, const QString& b) {
    return NameKey(a) == NameKey(b);
}

// The object index's key of a name: equal exactly when the NameKeys are (see FoldedKey.h).
struct TNameKeyRule {
    static QString Fold(const QString& name) { return NameKey(name); }
    static char16_t FoldAscii(char16_t c) {
        if (c == u' ') return u'_';
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
    }
};
using TKeyedName = TFoldedKey<TNameKeyRule>;
