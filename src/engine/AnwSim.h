// The presence-simulation rows as their editor edits them: the devices that can be chosen, the
// actions a device offers, the devices that cannot be switched for a duration, and the list lines
// made from the grid's rows.
#pragma once

#include <QList>
#include <QStringList>

inline const QString kNoDurationDevice =
    QStringLiteral("Dieses Gerät kann nicht für eine Zeitdauer geschaltet werden");

// Code names of the actor objects, except room controllers, in `ObjectList` order.
QStringList PresenceDevices();
// The actions of a device object by its type number: switches, shutters, dimmer steps; none for
// any other object or an unknown name.
QStringList PresenceActions(const QString& deviceName);
// True when the device's module (type code 251 or 252) switches for no duration.
bool PresenceWithoutDuration(const QString& deviceName);
// The `AnwSimList` lines of grid rows (seven cells): rows without day, start, device or action
// are dropped.
QStringList AnwSimLines(const QList<QStringList>& rows);
