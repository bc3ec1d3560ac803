// The string grids edited in place by overlay controls (the macro-times and presence editors):
// the grid's rows as texts, a row taken out, the overlay laid over a cell.
#pragma once

#include <QList>
#include <QStringList>
#include <QTableWidget>

// A grid of `columns` text cells under a fixed header, `rows` rows at start.
QTableWidget* MakeCellGrid(QWidget* parent, const QStringList& headers, const QList<int>& widths,
                           int rows);
// The cells, row by row (grid row 1 is index 0).
QList<QStringList> GridTexts(const QTableWidget* grid);
void SetCellText(QTableWidget* grid, int row, int column, const QString& text);
QString CellText(const QTableWidget* grid, int row, int column);
// The rows after `row` move up by one; the row count stays and the last row is empty.
void DeleteGridRowAt(QTableWidget* grid, int row);
// An overlay control (made a child of the grid's viewport) laid over the cell and shown.
void PlaceOverCell(QTableWidget* grid, QWidget* editor, int row, int column);
// Fills the grid from ";" lines of `fields` fields, with one empty row after them at least.
void FillGridFromLines(QTableWidget* grid, const QStringList& lines, int fields);
