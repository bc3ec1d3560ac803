// What several module dialogs share: their messages and limits, defined once so that the same
// message reads the same in every dialog, and the module handle as a list item's data.
#pragma once

#include <QMetaType>

#include "editing/StatementText.h"
#include "model/Items.h"

inline constexpr char kNothingSelected[] = "Kein Eintrag ausgewählt";
// A module name refused: the messages name the kind of name, since a module dialog shows the
// module's name beside its object's.
inline constexpr char kModuleNameExists[] = "Dieser Modulname existiert schon";
inline constexpr char kInvalidModuleNameText[] =
    "Der Modulname ist ungültig - Es sind nur Buchstaben (ohne Sonderzeichen), Zahlen und "
    "Leerzeichen erlaubt.\nDas erste Zeichen muss ein Buchstabe sein.";
inline constexpr char kNoObject[] = "Fehler bei Objekterstellung";
inline constexpr char kTooManyWeatherSensors[] =
    "Mehr als zwei MTX90-Wettersensoren sind nicht zulässig";
// The name input for a new module.
inline constexpr char kNamePrompt[] = "Bezeichnung für das Modul";
inline constexpr char kInputCaption[] = "Eingabe";
inline constexpr int kModuleNameInputKind = 2;
inline constexpr int kModuleNameLength = 32;
// The character mode of a module name, as of an object name: a letter first, then letters
// without national characters, digits and blanks.
inline constexpr unsigned char kModuleNameMode = 1;
// Longest name of a module's object.
inline constexpr int kNameLength = 32;
// The highest number tried when a free name is proposed.
inline constexpr int kMaxProposal = 1000;

// Module handles ride in list and combo items.
Q_DECLARE_METATYPE(PPSModul)
