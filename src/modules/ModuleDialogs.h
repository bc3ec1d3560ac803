// What the actor and sender dialogs share beyond ModuleDialogParts: the warning about an address
// in use and the status texts of all their inputs.
#pragma once

#include <QString>
#include <cstdint>

#include "model/DevAddr.h"
#include "model/Items.h"
#include "modules/ModuleDialogParts.h"

constexpr char kAddressTakenText[] = "Diese Adresse wurde schon an %1 vergeben";
constexpr char kOnlyDigits1To4Text[] = "Nur Ziffern 1- 4 sind erlaubt";
constexpr char kTimeCorrectedText[] =
    "Diese Eingabe entspricht keiner gültigen Zeit und wurde automatisch verändert";

// The warning box when another object's device already has `address` (taken as Type 4); the
// address is kept anyway. True when it warned.
bool WarnAddressInUse(const TDeviceAddress& address, const PDevice& own);

// The status texts of the dialogs' inputs (address 2934, time 2935, name 2936): the text for a
// report, or the empty text that clears the bar.
QString ControlReportText(int message, int lParam);
