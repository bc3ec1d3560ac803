// TStrList: the string list with an item per row that every program-wide list is built on.
// Keys compare without regard to case, like the lists users' projects were written against.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "model/FoldedKey.h"
#include "model/ListKeyIndex.h"

// The list's rule for keys: equal without regard to case (each character case-folded).
inline bool SameListKey(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
// The hash form of that rule: two keys are the same list key exactly when these are equal.
inline QString ListKey(const QString& key) {
    return key.toCaseFolded();
}

// The key of sets and maps beside the lists: equal exactly when the ListKeys are (see
// FoldedKey.h).
struct TListKeyRule {
    static QString Fold(const QString& key) { return ListKey(key); }
    static char16_t FoldAscii(char16_t c) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
    }
};
using TListKey = TFoldedKey<TListKeyRule>;

template <typename T>
class TStrList {
public:
    struct Row {
        QString key;
        T item{};
    };

    int Count() const { return static_cast<int>(rows_.size()); }
    bool IsEmpty() const { return rows_.empty(); }

    int Add(const QString& key) { return AddObject(key, T{}); }
    int AddObject(const QString& key, T item) {
        ++version_;
        if (sorted_) {
            int at = insertionPoint(key);
            rows_.insert(rows_.begin() + at, Row{key, std::move(item)});
            keysMoved();
            return at;
        }
        rows_.push_back(Row{key, std::move(item)});
        // An appended row keeps a current index current: it names its key unless an earlier row
        // already does.
        if (indexed_) index_.Append(key, Count() - 1, keyOf());
        return Count() - 1;
    }
    // Inserting at Count() appends; any other position outside the list is ignored.
    void Insert(int index, const QString& key, T item = T{}) {
        if (index < 0 || index > Count()) return;
        ++version_;
        rows_.insert(rows_.begin() + index, Row{key, std::move(item)});
        keysMoved();
    }
    void Delete(int index) {
        if (index < 0 || index >= Count()) return;
        ++version_;
        rows_.erase(rows_.begin() + index);
        keysMoved();
    }
    // The rows first .. first + count - 1, as far as they exist, at once.
    void DeleteRange(int first, int count) {
        first = std::max(first, 0);
        count = std::min(count, Count() - first);
        if (count <= 0) return;
        ++version_;
        rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
        keysMoved();
    }
    void Clear() {
        ++version_;
        rows_.clear();
        keysMoved();
    }
    // Room for this many rows in all, taken at once by a caller that knows how many come.
    void Reserve(int count) { rows_.reserve(static_cast<size_t>(std::max(count, 0))); }
    // Empties the list and hands its rows to the caller, who decides when their keys go.
    std::vector<Row> TakeRows() {
        ++version_;
        std::vector<Row> rows;
        rows.swap(rows_);
        keysMoved();
        return rows;
    }

    // First row whose key equals `key` in any letter case, or -1. A list that is looked up more
    // than it changes answers from an index of its keys; one that changes between lookups is
    // scanned, until the scans have cost as much as building the index would.
    int IndexOf(const QString& key) const {
        if (indexed_) return index_.Find(key, keyOf());
        int i = 0;
        for (; i < Count(); ++i)
            if (SameListKey(rows_[i].key, key)) break;
        scanned_ += i + 1;
        if (scanned_ >= kIndexFrom && scanned_ >= Count()) buildIndex();
        return i < Count() ? i : -1;
    }
    // First row that holds exactly this item, or -1: removal by identity, never by a shared key.
    int IndexOfObject(const T& item) const {
        for (int i = 0; i < Count(); ++i)
            if (rows_[i].item == item) return i;
        return -1;
    }

    const QString& Strings(int index) const { return rows_.at(checked(index)).key; }
    void SetString(int index, const QString& key) {
        ++version_;
        rows_.at(checked(index)).key = key;
        keysMoved();
    }
    T& Objects(int index) {
        ++version_;
        return rows_.at(checked(index)).item;
    }
    const T& Objects(int index) const { return rows_.at(checked(index)).item; }
    void SetObject(int index, T item) {
        ++version_;
        rows_.at(checked(index)).item = std::move(item);
    }
    bool InRange(int index) const { return index >= 0 && index < Count(); }

    // Sorts by key without case; stable, so rows with equal keys keep their order.
    void Sort() {
        ++version_;
        keysMoved();
        std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
            return a.key.compare(b.key, Qt::CaseInsensitive) < 0;
        });
    }
    // A sorted list keeps new rows in key order, as the VCL list with Sorted set does.
    void SetSorted(bool sorted) {
        sorted_ = sorted;
        if (sorted_) Sort();
    }
    bool Sorted() const { return sorted_; }
    // Changes whenever a row may have been added, removed, re-keyed or given another item: an
    // index kept beside the list is current while this stays as it was.
    uint64_t Version() const { return version_; }

    QStringList Keys() const {
        QStringList out;
        out.reserve(Count());
        for (const Row& r : rows_) out << r.key;
        return out;
    }

    // Rows reached for writing may get another key or item.
    auto begin() {
        ++version_;
        keysMoved();
        return rows_.begin();
    }
    auto end() {
        ++version_;
        keysMoved();
        return rows_.end();
    }
    auto begin() const { return rows_.begin(); }
    auto end() const { return rows_.end(); }

private:
    int checked(int index) const {
        if (index < 0 || index >= Count()) throw std::out_of_range("list index out of range");
        return index;
    }
    int insertionPoint(const QString& key) const {
        auto it =
            std::upper_bound(rows_.begin(), rows_.end(), key, [](const QString& k, const Row& r) {
                return k.compare(r.key, Qt::CaseInsensitive) < 0;
            });
        return static_cast<int>(it - rows_.begin());
    }

    // Keys were changed, inserted or removed: row numbers in the index may be wrong.
    void keysMoved() {
        if (indexed_) {
            index_.Clear();
            indexed_ = false;
        }
        scanned_ = 0;
    }
    void buildIndex() const {
        index_.Clear();
        index_.Reserve(Count());
        for (int i = 0; i < Count(); ++i) index_.Append(rows_[i].key, i, keyOf());
        indexed_ = true;
    }
    // What the index reads to tell two keys with one hash apart: the rows' own keys.
    auto keyOf() const {
        return [this](int row) -> const QString& { return rows_[static_cast<size_t>(row)].key; };
    }
    // Short lists are scanned: their index would cost more than it saves.
    static constexpr int64_t kIndexFrom = 64;

    std::vector<Row> rows_;
    bool sorted_ = false;
    uint64_t version_ = 0;
    // The first row of each key, valid while `indexed_`; `scanned_` counts the rows compared
    // since the keys last changed.
    mutable TListKeyIndex<TListKeyRule> index_;
    mutable bool indexed_ = false;
    mutable int64_t scanned_ = 0;
};

// A list of plain text lines (program lines, notes, time tables).
using TStrings = TStrList<int>;
