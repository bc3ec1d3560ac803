// TListKeyIndex: the first row of each key of a string list, found under the lists' letter case
// rule by reading two compact arrays instead of the rows' scattered texts.
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <algorithm>
#include <cstdint>
#include <vector>

// The keys are kept folded (as ListKey folds them) in one block of text, beside an open table of
// their hashes: a lookup folds and hashes the name once, then compares it with a folded key in
// the same block, so that neither the table nor the keys cost a trip to the rows' own texts.
class TListKeyIndex {
public:
    void Clear() {
        slots_.clear();
        keys_.clear();
        text_.clear();
        used_ = 0;
    }
    void Reserve(int rows) {
        keys_.reserve(static_cast<size_t>(rows));
        grow(rows);
    }

    // The next row's key; it is found under this row unless an earlier row has the same key.
    void Append(const QString& key) {
        const TFolded folded(key);
        const auto row = static_cast<int32_t>(keys_.size());
        keys_.push_back(
            {static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(folded.size())});
        text_.insert(text_.end(), folded.begin(), folded.end());
        grow(used_ + 1);
        const uint32_t hash = folded.Hash();
        for (size_t at = hash & mask();; at = (at + 1) & mask()) {
            TSlot& slot = slots_[at];
            if (slot.row < 0) {
                slot = {hash, row};
                ++used_;
                return;
            }
            if (slot.hash == hash && sameKey(slot.row, folded)) return;
        }
    }

    // The first row whose key is `key` in any letter case, or -1.
    int Find(const QString& key) const {
        if (slots_.empty()) return -1;
        const TFolded folded(key);
        const uint32_t hash = folded.Hash();
        for (size_t at = hash & mask();; at = (at + 1) & mask()) {
            const TSlot& slot = slots_[at];
            if (slot.row < 0) return -1;
            if (slot.hash == hash && sameKey(slot.row, folded)) return slot.row;
        }
    }

private:
    // A key folded as ListKey folds it; an ASCII key without building a string.
    class TFolded {
    public:
        explicit TFolded(const QString& key) {
            for (const QChar c : key) {
                const char16_t u = c.unicode();
                if (u >= 0x80) {
                    const QString folded = key.toCaseFolded();
                    chars_.clear();
                    chars_.append(reinterpret_cast<const char16_t*>(folded.utf16()), folded.size());
                    return;
                }
                chars_.append(u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + (u'a' - u'A'))
                                                     : u);
            }
        }
        qsizetype size() const { return chars_.size(); }
        const char16_t* begin() const { return chars_.data(); }
        const char16_t* end() const { return chars_.data() + chars_.size(); }
        // Seeded per process, as Qt's hashes of texts are: the names of a file cannot be chosen
        // to fall on one slot.
        uint32_t Hash() const {
            return static_cast<uint32_t>(
                qHash(QStringView(chars_.data(), chars_.size()), QHashSeed::globalSeed()));
        }

    private:
        QVarLengthArray<char16_t, 64> chars_;
    };

    struct TSlot {
        uint32_t hash = 0;
        int32_t row = -1;  // -1: free
    };
    struct TKeyText {
        uint32_t at;
        uint32_t length;
    };

    size_t mask() const { return slots_.size() - 1; }
    bool sameKey(int32_t row, const TFolded& folded) const {
        const TKeyText& k = keys_[static_cast<size_t>(row)];
        return k.length == static_cast<uint32_t>(folded.size()) &&
               std::equal(folded.begin(), folded.end(), text_.begin() + k.at);
    }
    // At most half the slots taken, so that a search for an absent key ends soon.
    void grow(int keys) {
        size_t size = slots_.empty() ? 16 : slots_.size();
        while (size < static_cast<size_t>(keys) * 2) size *= 2;
        if (size == slots_.size()) return;
        std::vector<TSlot> old(size);
        old.swap(slots_);
        for (const TSlot& slot : old) {
            if (slot.row < 0) continue;
            size_t at = slot.hash & mask();
            while (slots_[at].row >= 0) at = (at + 1) & mask();
            slots_[at] = slot;
        }
    }

    std::vector<TSlot> slots_;
    std::vector<TKeyText> keys_;  // per row: its folded key in `text_`
    std::vector<char16_t> text_;
    int used_ = 0;
};
