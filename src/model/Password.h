// The user password slots and the protection masks they put in effect: what an entered password
// means, and how a slot is stored. The masks lock parts of the user interface; they are a lock,
// not a protection of the project file.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// The bits of `UserRights`.
namespace Rights {
constexpr uint32_t ModuleWindows = 0x01;
constexpr uint32_t ModuleConfig = 0x02;
constexpr uint32_t SymbolsViews = 0x04;
constexpr uint32_t SettingsWindows = 0x08;
constexpr uint32_t Macros = 0x10;
constexpr uint32_t ObjectSettings = 0x20;
constexpr uint32_t Print = 0x40;
constexpr uint32_t TimeTables = 0x80;
constexpr uint32_t Everything = 0x0FFFFFFF;  // after a wrong password
}  // namespace Rights

// True when the active mask (`UserRights`) locks any of `parts`, one or more `Rights` bits: the
// one check every window makes before it offers a locked part.
bool IsLocked(uint32_t parts);

constexpr int kPasswordLength = 10;
inline const QString kWrongPassword = QStringLiteral("Falsches Kennwort");

// What an entry (already trimmed, not empty) of the password window means.
struct TPasswordCheck {
    bool admin = false;   // it is the master password, or none is set: security dialog next
    bool wrong = false;   // no slot knows it: "Falsches Kennwort"
    uint32_t rights = 0;  // the mask in effect when not `admin`
};
TPasswordCheck CheckPassword(const QString& entry);

// A slot's password as stored: blanks around it removed, at most 10 characters.
QString StoredPassword(const QString& typed);

// The password of a slot whose line the project file no longer holds whole (lost, cut, damaged):
// no entry is ever this text (the edits take no control character), so nobody is let in by it,
// and as the master password it still counts as protection set up.
inline const QString kUnreadablePassword = QStringLiteral("\x01");

// Every slot empty, every mask 0, no lines kept from a load: how a new project and every load
// begin, so that a project carries only its own passwords.
void ClearPasswordSlots();

// The slots as the security window lists them: "Normal" (the master password), "Kennwort 1" ...
inline constexpr int kPasswordSlots = 4;
QString PasswordSlotName(int slot);
// Whether a save writes the slots: while any slot holds a password (a mask without one opens
// nothing). A slot is dropped only when the user clears it, never because the master password
// went missing (a damaged line).
bool PasswordSlotsSaved();
// The slots' values as a save writes them, each slot's password then its mask: none while
// `PasswordSlotsSaved` is false.
QStringList SavedPasswordValues();
// The password lines a save writes as a load read them: those a load kept because some could not
// be read whole, while every slot still holds what they gave; nullptr otherwise.
const QList<QByteArray>* KeptPasswordLines();
