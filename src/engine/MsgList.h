// The contents of the message list window's battery and time-out lists, computed without a
// window (the window itself is the view's `TMsgListF`).
#pragma once

#include <QStringList>

#include "model/DateTime.h"

// " Batterie-Warnung von " + module name for each warned device, each line once.
QStringList BatteryWarningLines();
// Module name + ", letzte Meldung " + ": " + last contact, for each device reported as timed
// out whose last contact lies more than 62 whole minutes before `now`.
QStringList TimeoutLines(TDateTime now);
