// The key form of object names, compared wherever the program asks whether two names are one.
#include "model/NameKey.h"

QString NameKey(const QString& name) {
    QString key = name;
    key.replace(u' ', u'_');
    return key.toUpper();
}
