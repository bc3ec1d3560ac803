// The kinds of name the program asks the user for, as its messages name them, and the refusals
// every name input shares: a message always says which kind of name it refuses.
#pragma once

#include <QString>

inline const QString kObjectNameKind = QStringLiteral("Objektname");
inline const QString kMacroNameKind = QStringLiteral("Makroname");
inline const QString kModuleNameKind = QStringLiteral("Modulname");
inline const QString kViewNameKind = QStringLiteral("Ansichtsname");

// A typed character the name's rule does not take ("Ungültiges Zeichen für Modulname").
inline QString InvalidNameCharText(const QString& kind) {
    return QStringLiteral("Ungültiges Zeichen für ") + kind;
}
// OK with an empty name ("Kein Objektname eingegeben").
inline QString NoNameText(const QString& kind) {
    return QStringLiteral("Kein ") + kind + QStringLiteral(" eingegeben");
}
