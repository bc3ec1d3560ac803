// The line table of a run: its rows as records, and the five-digit text each row reads as.
// The debugger and the structure error's line read the rows; tests read their texts.
#include "model/LineTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace {
// "00" to "99", two characters each: a row field takes a division and two table reads.
constexpr auto kDigitPairs = [] {
    std::array<char16_t, 200> pairs{};
    for (int v = 0; v < 100; ++v) {
        pairs[2 * v] = static_cast<char16_t>(u'0' + v / 10);
        pairs[2 * v + 1] = static_cast<char16_t>(u'0' + v % 10);
    }
    return pairs;
}();

int RowFieldValue(int value) {
    return std::clamp(value, 0, 99999);
}

void PutRowField(char16_t* out, int value) {
    const int v = RowFieldValue(value);
    const int low = v % 10000;
    out[0] = static_cast<char16_t>(u'0' + v / 10000);
    std::memcpy(out + 1, &kDigitPairs[2 * (low / 100)], 2 * sizeof(char16_t));
    std::memcpy(out + 3, &kDigitPairs[2 * (low % 100)], 2 * sizeof(char16_t));
}
}  // namespace

QString FormatLineRow(const TLineRow& row) {
    // Written straight into the text's own buffer: one allocation per row, no copy.
    QString text(15, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    PutRowField(out, row.object);
    PutRowField(out + 5, row.offset1);
    PutRowField(out + 10, row.line);
    return text;
}

std::optional<TLineRow> ParseLineRow(const QString& text) {
    if (text.size() < 15) return std::nullopt;
    bool ok1 = false, ok2 = false, ok3 = false;
    TLineRow row{text.mid(0, 5).toInt(&ok1), text.mid(5, 5).toInt(&ok2),
                 text.mid(10, 5).toInt(&ok3)};
    if (!ok1 || !ok2 || !ok3) return std::nullopt;
    return row;
}

void TLineTable::Add(const TLineRow& row) {
    rows_.push_back(
        {RowFieldValue(row.object), RowFieldValue(row.offset1), RowFieldValue(row.line)});
}

QStringList TLineTable::Keys() const {
    QStringList out;
    out.reserve(Count());
    for (const TLineRow& row : rows_) out << FormatLineRow(row);
    return out;
}

int TLineTable::checked(int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("list index out of range");
    return index;
}
