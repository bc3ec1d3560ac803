// The key form of object names, compared wherever the program asks whether two names are one.
#include "model/NameKey.h"

#include <QHash>
#include <QVarLengthArray>

QString NameKey(const QString& name) {
    QString key = name;
    key.replace(u' ', u'_');
    return key.toUpper();
}

bool HasNameKey(const QString& name, const QString& key) {
    if (name.size() == key.size()) {
        qsizetype i = 0;
        for (; i < name.size(); ++i) {
            char16_t c = name.at(i).unicode();
            if (c >= 128) break;
            if (c == u' ')
                c = u'_';
            else if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - (u'a' - u'A'));
            if (c != key.at(i).unicode()) return false;
        }
        if (i == name.size()) return true;
    } else {
        bool ascii = true;
        for (QChar c : name) ascii = ascii && c.unicode() < 128;
        if (ascii) return false;  // an ASCII name keeps its length in upper case
    }
    return NameKey(name) == key;
}

namespace {
bool isAscii(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

// An ASCII character as NameKey keys it.
char16_t keyedAscii(char16_t c) {
    if (c == u' ') return u'_';
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}
}  // namespace

// The hash is that of the key in either case: a name outside ASCII may have an ASCII key
// ("Straße" has "STRASSE"). It is seeded per process, as Qt's own hashes of texts are, so that
// the names in a file cannot be chosen to collide.
TKeyedName::TKeyedName(const QString& name) : name_(name), ascii_(isAscii(name)) {
    if (!ascii_) {
        hash_ = qHash(NameKey(name), QHashSeed::globalSeed());
        return;
    }
    QVarLengthArray<char16_t, 64> key(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) key[i] = keyedAscii(name.at(i).unicode());
    hash_ = qHash(QStringView(key.data(), key.size()), QHashSeed::globalSeed());
}

bool operator==(const TKeyedName& a, const TKeyedName& b) {
    if (a.hash_ != b.hash_) return false;
    if (!a.ascii_ || !b.ascii_) return NameKey(a.name_) == NameKey(b.name_);
    if (a.name_.size() != b.name_.size()) return false;
    for (qsizetype i = 0; i < a.name_.size(); ++i)
        if (keyedAscii(a.name_.at(i).unicode()) != keyedAscii(b.name_.at(i).unicode()))
            return false;
    return true;
}
