// The fixed macro times' rows: the objects a row may run and the lines the editor's grid gives.
#include "engine/MakroTimes.h"

#include "model/Globals.h"

QStringList MakroTimeChoices() {
    QStringList r;
    for (const auto& row : ObjectList) {
        const TPSObj* o = row.item.Get();
        if (!o || o->InternObj != 0 || !o->Used || o->HdwTyp == 1) continue;
        r << UnderscoresToBlanks(o->ObjName);
    }
    return r;
}

QStringList MakroTimeLines(const QList<QStringList>& rows) {
    QStringList lines;
    for (const QStringList& cells : rows) {
        if (cells.size() < 3) continue;
        if (cells.at(0).isEmpty() || cells.at(1).isEmpty() || cells.at(2).isEmpty()) continue;
        // Only the first three cells are joined, so extra columns are dropped: cells "Mo",
        // "07:00", "M1", "x" give "Mo;07:00;M1".
        lines << cells.mid(0, 3).join(u';');
    }
    return lines;
}

void DeleteGridRow(QList<QStringList>& rows, int row) {
    // Row 0 (the header) and rows outside the list leave the grid unchanged.
    if (row <= 0 || row >= rows.size()) return;
    const qsizetype columns = rows.at(row).size();
    rows.removeAt(row);
    QStringList empty;
    // The appended row has as many empty cells as the removed row, so the row count stays the
    // same.
    for (qsizetype i = 0; i < columns; ++i) empty << QString();
    rows.append(empty);
}
