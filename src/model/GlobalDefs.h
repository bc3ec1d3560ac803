// The global-definitions file (base name + ".GLD"): the user's object types with their pictures
// and the LAN central units, which belong to the installation rather than to one project.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class TSimpleClient;

// Writes the file into the data folder (owner-only permissions: it holds the LAN passwords).
// A file that cannot be written is left as it was, without a message.
void SaveGlobalDefs();
// Reads the file into TypDefList, TypDefBList and WLIFList without emptying them first.
void LoadGlobalDefs();

// The list key of a LAN unit: index ":" name " [ " address " ]," type.
QString LanUnitKey(const TSimpleClient& unit);
// A " WLIF=" value (key "&" password) taken apart; no value when it is not one.
struct LanUnitEntry {
    int16_t Index = 0;
    QString Name;
    QString IPAddress;
    QString Info;
    QString Password;
    QString Key;
};
std::optional<LanUnitEntry> ParseLanUnit(const QString& value);

// The character shift of the scrambled form, both ways, on every byte.
void ShiftGlobalDefsLine(QByteArray& line, int direction);
