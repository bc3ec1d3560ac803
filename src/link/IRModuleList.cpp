// The infrared transceiver modules' list entries: made, split and read from the settings' text,
// and the module a transceiver's first message teaches.
#include "link/IRModuleList.h"

namespace {
// Cap on the address IRModuleAddress returns; longer addresses are cut to this many characters.
constexpr int kAddressChars = 31;
}  // namespace

QString IRModuleEntry(const QString& name, const QString& address) {
    return name + QStringLiteral(" [") + address + u']';
}

void SplitIRModuleEntry(const QString& entry, QString& name, QString& address) {
    const qsizetype open = entry.indexOf(QStringLiteral(" ["));
    name = open < 0 ? entry : entry.left(open);
    const qsizetype bracket = entry.indexOf(u'[');
    const qsizetype close = entry.lastIndexOf(u']');
    address = bracket < 0
                  ? QString()
                  : entry.mid(bracket + 1, (close > bracket ? close : entry.size()) - bracket - 1);
}

QString IRModuleAddress(const QString& entry) {
    const qsizetype open = entry.indexOf(QStringLiteral(" ["));
    if (open < 0) return {};
    QString address = entry.mid(open + 2);
    if (address.endsWith(u']')) address.chop(1);
    return address.left(kAddressChars);
}

QStringList IRModulesFromSetting(const QString& setting) {
    QStringList out;
    for (const QString& field : setting.split(u';')) {
        // The list stops at the first empty field, so the trailing ";" that IRModulesToSetting
        // writes adds no entry, and "a;;b" yields only "a".
        if (field.isEmpty()) break;
        out << field;
    }
    return out;
}

QString IRModulesToSetting(const QStringList& modules) {
    QString out;
    // Every entry, the last included, is followed by ";"; an empty list gives an empty setting.
    for (const QString& m : modules) out += m + u';';
    return out;
}

std::optional<QString> LearnedIRModule(const QString& receiveText) {
    const qsizetype at = receiveText.indexOf(u'@');
    if (at < 0) return std::nullopt;
    const QString rest = receiveText.mid(at + 1);
    const qsizetype comma = rest.indexOf(u',');
    // A comma at position 0 means an empty address, which is refused.
    if (comma <= 0) return std::nullopt;
    const QString address = rest.left(comma);
    QString name = rest.mid(comma + 1);
    const qsizetype end = name.indexOf(u',');
    if (end >= 0) name = name.left(end);
    if (name.endsWith(u';')) name.chop(1);
    if (name.isEmpty() || IRFieldRefused(name) || IRFieldRefused(address)) return std::nullopt;
    return IRModuleEntry(name, address);
}

bool IRFieldRefused(const QString& text) {
    return text.contains(u';') || text.contains(u'[') || text.contains(u']');
}
