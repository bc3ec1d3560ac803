// The infrared transceiver modules as the settings and the device records list them: entries
// name + " [" + address + "]" in a ";"-list, read and written as plain text.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace IRText {
inline const QString BadChar = QStringLiteral("Ungültiges Zeichen eingegeben");
}  // namespace IRText

// A module of the list: name + " [" + address + "]".
QString IRModuleEntry(const QString& name, const QString& address);
// The name (text before " [") and address (between "[" and the final "]") of a list entry.
void SplitIRModuleEntry(const QString& entry, QString& name, QString& address);
// The address that commands go to: the text after " [" without the closing "]", at most 31
// characters; empty when the entry has none.
QString IRModuleAddress(const QString& entry);
// The entries of "IRTRANSDEVS" up to the first empty field, and the setting made of a list.
QStringList IRModulesFromSetting(const QString& setting);
QString IRModulesToSetting(const QStringList& modules);
// The module a receive text teaches: after the first "@", the address up to the first ",", the
// name up to the next ","; nothing when the text holds no such entry.
std::optional<QString> LearnedIRModule(const QString& receiveText);
// A name or address that would break the ";"-list of modules.
bool IRFieldRefused(const QString& text);
