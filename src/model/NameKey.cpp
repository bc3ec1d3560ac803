// The key form of object names, compared wherever the program asks whether two names are one.
#include "model/NameKey.h"

QString NameKey(const QString& name) {
    QString key = name;
    key.replace(u' ', u'_');
    return key.toUpper();
}

bool HasNameKey(const QString& name, const QString& key) {
    if (name.size() == key.size()) {
        qsizetype i = 0;
        for (; i < name.size(); ++i) {
            const char16_t c = name.at(i).unicode();
            if (c >= 128) break;
            if (TNameKeyRule::FoldAscii(c) != key.at(i).unicode()) return false;
        }
        if (i == name.size()) return true;
    } else {
        bool ascii = true;
        for (QChar c : name) ascii = ascii && c.unicode() < 128;
        if (ascii) return false;  // an ASCII name keeps its length in upper case
    }
    return NameKey(name) == key;
}
