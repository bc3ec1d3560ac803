// The rows of the fixed macro times as the macro-times editor edits them: which objects can be
// chosen, and the list lines made from the grid's rows.
#pragma once

#include <QList>
#include <QStringList>

inline const QString kSunriseCell = QStringLiteral("Sonnenaufgang");
inline const QString kSunsetCell = QStringLiteral("Sonnenuntergang");
inline const QString kBadTime = QStringLiteral("Ungültige Uhrzeit");

// The display names (blanks for "_") of the objects a macro time may run, in `ObjectList` order:
// not internal, in use and not an actor.
QStringList MakroTimeChoices();
// The `MakroTimeList` lines of grid rows (day, time, macro): rows with an empty cell are dropped.
QStringList MakroTimeLines(const QList<QStringList>& rows);
// A grid's rows with row `row` taken out and the following ones moved up; the count stays, the
// last row empty. Row 0 (the header) is never taken out.
void DeleteGridRow(QList<QStringList>& rows, int row);
