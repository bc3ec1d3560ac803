// What the module dialogs share: the object-name check, the LAN-index box, the warning about an
// address in use, the status texts of their inputs, and the one way from the module selection
// into the dialog of a module's family.
#pragma once

#include <QString>
#include <cstdint>

#include "model/DevAddr.h"
#include "model/Items.h"
#include "modules/ModulAusw.h"

class QComboBox;
class QStatusBar;
class QWidget;
class TExtInpEdt;

constexpr char kInvalidObjectNameText[] =
    "Der Objektname ist ungültig - Es sind nur Buchstaben (ohne Sonderzeichen), Zahlen und "
    "Leerzeichen erlaubt.\nDas erste Zeichen muss ein Buchstabe sein.";
constexpr char kDuplicateObjectNameText[] = "Es gibt schon ein Objekt mit diesem Namen";
constexpr char kAddressTakenText[] = "Diese Adresse wurde schon an %1 vergeben";
constexpr char kOnlyDigits1To4Text[] = "Nur Ziffern 1- 4 sind erlaubt";
constexpr char kObjectNameCharsText[] =
    "Objektnamen können aus Buchstaben (ohne landesspezifische Sonderzeichen), Zahlen und "
    "Leerzeichen bestehen";
constexpr char kNameTooLongText[] = "maxinmale Anzahl Zeichen erreicht";
constexpr char kTimeCorrectedText[] =
    "Diese Eingabe entspricht keiner gültigen Zeit und wurde automatisch verändert";

// The code name a name field stands for: blanks as "_", trailing blanks cut.
QString CodeNameOfField(const QString& text);
// The object-name check of the module dialogs, run when the name field is left and before a
// channel is stored: a name the field refuses gives its error box and fails; an empty field is
// refilled with `loadedName` and passes; another object's name gives "Es gibt schon ein Objekt
// mit diesem Namen", selects the text and fails.
// `invalidText` is the box of a refused name (the disconnector's dialog words it its own way).
bool CheckObjectName(TExtInpEdt* edit, const TPSObj* current, const QString& loadedName,
                     const QString& invalidText = QString::fromUtf8(kInvalidObjectNameText));

// The LAN-index box: the numbers 0 to the highest interface number offered.
void FillLanIndexBox(QComboBox* box);
// Selects the entry of an interface (`DLtg`): 0 up to 1000, else the unit's number, which is
// added when the box lacks it, so that opening and closing never moves a device.
void SelectLanIndex(QComboBox* box, int32_t interfaceType);
// The chosen unit number (0 the local central unit).
int LanIndexOf(const QComboBox* box);
// The interface of the chosen entry: 4, or 1000 + the number.
int32_t LanInterfaceOf(const QComboBox* box);

// The warning box when another object's device already has `address` (taken as Type 4); the
// address is kept anyway.
void WarnAddressInUse(const TDeviceAddress& address, const PDevice& own);

// The status texts of the inputs' reports (address 2934, time 2935, name 2936): the text for a
// report, or the empty text that clears the bar.
QString InputReportText(int message, int lParam);

// Opens the dialog of a module's family modally with `owner` as its owner and frees it after;
// false when this program has no dialog for that family.
bool OpenModuleDialog(ModuleDialog dialog, QWidget* owner, const PPSModul& module,
                      int32_t typeCode);
