// The meaning of an entered user password for the protection mask, and the stored form of a
// slot's password.
#include "model/Password.h"

#include "model/Globals.h"
#include "model/Settings.h"

bool IsLocked(uint32_t parts) {
    return (UserRights & parts) != 0;
}

// An empty master password, or a match with it, grants admin without looking at slots 1 to 3, and
// rights stays 0.
TPasswordCheck CheckPassword(const QString& entry) {
    TPasswordCheck r;
    const QString& master = EinstData.UserPassword[0];
    if (master.isEmpty() || entry == master) {
        r.admin = true;
        return r;
    }
    // Starts with every bit set, so an entry that no slot knows locks every part.
    r.rights = Rights::Everything;
    bool matched = false;
    // The last matching slot wins.
    for (int slot = 1; slot < 4; ++slot)
        if (!EinstData.UserPassword[slot].isEmpty() && EinstData.UserPassword[slot] == entry) {
            r.rights = static_cast<uint32_t>(EinstData.UserMask[slot]);
            matched = true;
        }
    r.wrong = !matched;
    return r;
}

// Example: "  geheimwort123 " is trimmed to 13 characters and cut to "geheimwort".
QString StoredPassword(const QString& typed) {
    return typed.trimmed().left(kPasswordLength);
}

void ClearPasswordSlots() {
    for (int slot = 0; slot < kPasswordSlots; ++slot) {
        EinstData.UserPassword[slot].clear();
        EinstData.UserMask[slot] = 0;
    }
    EinstData.UserPasswordLines.clear();
    EinstData.UserPasswordLinesGave.clear();
}

QString PasswordSlotName(int slot) {
    return slot == 0 ? QStringLiteral("Normal") : QStringLiteral("Kennwort %1").arg(slot);
}

bool PasswordSlotsSaved() {
    for (int slot = 0; slot < kPasswordSlots; ++slot)
        if (!EinstData.UserPassword[slot].isEmpty()) return true;
    return false;
}

QStringList SavedPasswordValues() {
    QStringList values;
    if (!PasswordSlotsSaved()) return values;
    // All four slots are written once any one holds a password, empty slots included.
    for (int slot = 0; slot < kPasswordSlots; ++slot)
        values << EinstData.UserPassword[slot].left(kPasswordLength)
               << QString::number(EinstData.UserMask[slot]);
    return values;
}

// The kept lines are returned only while the values a save would write equal what the load gave.
// Any edit of a slot or mask breaks that equality, and the save then writes the current slots.
const QList<QByteArray>* KeptPasswordLines() {
    if (EinstData.UserPasswordLines.isEmpty()) return nullptr;
    if (SavedPasswordValues() != EinstData.UserPasswordLinesGave) return nullptr;
    return &EinstData.UserPasswordLines;
}
