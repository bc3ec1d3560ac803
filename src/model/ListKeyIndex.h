// TListKeyIndex: the first row of each key of a string list, found under a folding rule with one
// read of a compact table beside the list's own rows.
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <vector>

// An open table of (hash of the folded key, row) pairs. A lookup folds and hashes the name once,
// reads one slot, and compares the name with the key of the row that slot gives: the row that a
// caller goes on to read anyway, so that a lookup costs one trip to memory beyond the row itself.
// The rows' keys stay with the list; each call that needs them gets `keyOf(row)`, the key of a
// row. `Rule` is that of TFoldedKey (FoldedKey.h): `Fold`, the rule, and `FoldAscii`, what it does
// to each ASCII character.
template <typename Rule>
class TListKeyIndex {
public:
    void Clear() {
        slots_.clear();
        used_ = 0;
    }
    void Reserve(int rows) { grow(rows); }

    // Row `row`, the next one, has key `key`; it is found under this row unless an earlier row has
    // the same key.
    template <typename KeyOf>
    void Append(const QString& key, int row, const KeyOf& keyOf) {
        const TQuery query(key);
        grow(used_ + 1);
        for (size_t at = query.Hash() & mask();; at = (at + 1) & mask()) {
            TSlot& slot = slots_[at];
            if (slot.row < 0) {
                slot = {query.Hash(), static_cast<int32_t>(row)};
                ++used_;
                return;
            }
            if (slot.hash == query.Hash() && query.Matches(keyOf(slot.row))) return;
        }
    }

    // The first row whose key is `key` under the rule, or -1.
    template <typename KeyOf>
    int Find(const QString& key, const KeyOf& keyOf) const {
        if (slots_.empty()) return -1;
        const TQuery query(key);
        for (size_t at = query.Hash() & mask();; at = (at + 1) & mask()) {
            const TSlot& slot = slots_[at];
            if (slot.row < 0) return -1;
            if (slot.hash == query.Hash() && query.Matches(keyOf(slot.row))) return slot.row;
        }
    }

private:
    // A name folded once: an ASCII name by the rule's character fold into a buffer on the stack,
    // any other (or a very long one) through the rule itself.
    class TQuery {
    public:
        explicit TQuery(const QString& key) {
            const qsizetype n = key.size();
            const char16_t* text = reinterpret_cast<const char16_t*>(key.constData());
            if (n <= kShort) {
                char16_t seen = 0;
                for (qsizetype i = 0; i < n; ++i) {
                    seen |= text[i];
                    short_[i] = Rule::FoldAscii(text[i]);
                }
                if (seen < 0x80) {
                    set(short_, n);
                    return;
                }
            }
            long_ = Rule::Fold(key);
            set(reinterpret_cast<const char16_t*>(long_.constData()), long_.size());
        }
        uint32_t Hash() const { return hash_; }

        // Whether `key` folds to this name. A key of ASCII characters is folded as it is read;
        // one beyond ASCII may fold to another length or onto ASCII (the Kelvin sign is a "k"),
        // so it goes through the rule.
        bool Matches(const QString& key) const {
            const char16_t* text = reinterpret_cast<const char16_t*>(key.constData());
            if (key.size() == size_) {
                qsizetype i = 0;
                for (; i < size_ && text[i] < 0x80; ++i)
                    if (Rule::FoldAscii(text[i]) != folded_[i]) return false;
                if (i == size_) return true;
            }
            return QStringView(Rule::Fold(key)) == QStringView(folded_, size_);
        }

    private:
        static constexpr qsizetype kShort = 64;
        // Seeded per process, as Qt's hashes of texts are: the names of a file cannot be chosen
        // to fall on one slot.
        void set(const char16_t* folded, qsizetype size) {
            folded_ = folded;
            size_ = size;
            hash_ =
                static_cast<uint32_t>(qHash(QStringView(folded, size), QHashSeed::globalSeed()));
        }

        const char16_t* folded_ = nullptr;
        qsizetype size_ = 0;
        uint32_t hash_ = 0;
        QString long_;
        char16_t short_[kShort];
    };

    struct TSlot {
        uint32_t hash = 0;
        int32_t row = -1;  // -1: free
    };

    size_t mask() const { return slots_.size() - 1; }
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
    int used_ = 0;
};
