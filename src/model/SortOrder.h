// The order of every sorted list the user sees: German dictionary order with letter case ignored,
// umlauts beside their vowels ("ä" as "a", "ß" as "ss"); items with equal keys keep their order.
#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

// The key two texts are compared by: case folded, accents and umlaut dots dropped, "ß" as "ss".
QString GermanSortKey(const QString& text);
// Negative, 0 or positive as `a` sorts before, with or after `b`.
int CompareGerman(const QString& a, const QString& b);
// Sorts the texts in place; equal keys keep their order.
void SortGerman(QStringList& texts);
// Sorts code names in place by the names they are shown under (blanks for their underscores),
// in the order SortGermanBy puts the shown names. A plain ASCII name is compared as it stands,
// without a shown name or a key made for it, which keeps a list of thousands of objects quick to
// put in order.
void SortByShownName(std::vector<QString>& codeNames);

// Sorts `rows` in place by the text `textOf` gives for each, each key made once; equal keys keep
// their order.
template <typename Row, typename TextOf>
void SortGermanBy(std::vector<Row>& rows, TextOf textOf) {
    std::vector<std::pair<QString, size_t>> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) keys.emplace_back(GermanSortKey(textOf(rows[i])), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    for (const auto& k : keys) sorted.push_back(std::move(rows[k.second]));
    rows = std::move(sorted);
}
