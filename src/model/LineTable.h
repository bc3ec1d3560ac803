// TLineTable: the compiled-line entries of a run (`LineTable`), one row per program line that has
// code. The rows are kept as records in one array; their text is made when it is asked for.
#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <span>
#include <vector>

// One row of `LineTable`: object index, code offset + 1, source line; five digits each.
struct TLineRow {
    int object = 0;
    int offset1 = 0;  // offset of the line's first code byte plus 1
    int line = 0;
};
// The row's text: each field in five digits, below 0 read as 0 and above 99999 as 99999.
QString FormatLineRow(const TLineRow& row);
std::optional<TLineRow> ParseLineRow(const QString& text);

// A compile of thousands of objects adds a row for every line with code: a record each, in one
// array reserved once, costs no allocation of its own per row, where a text per row would.
class TLineTable {
public:
    int Count() const { return static_cast<int>(rows_.size()); }
    bool IsEmpty() const { return rows_.empty(); }
    // The row as its text reads: fields outside five digits are kept as the text has them.
    void Add(const TLineRow& row);
    const TLineRow& Row(int index) const { return rows_[static_cast<size_t>(checked(index))]; }
    // The row's text, as FormatLineRow writes it.
    QString Strings(int index) const { return FormatLineRow(Row(index)); }
    QStringList Keys() const;
    // The rows from `first` on (none when it is past the end): a compile reads the rows it has
    // just added for one object.
    std::span<const TLineRow> RowsFrom(int first) const {
        const size_t from = std::min(rows_.size(), static_cast<size_t>(std::max(first, 0)));
        return std::span<const TLineRow>(rows_).subspan(from);
    }
    void Clear() { rows_.clear(); }
    // Room for this many rows in all, taken at once by a caller that knows how many come.
    void Reserve(int count) { rows_.reserve(static_cast<size_t>(count > 0 ? count : 0)); }

private:
    int checked(int index) const;
    std::vector<TLineRow> rows_;
};
