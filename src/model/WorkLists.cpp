// The run's work lists: the index set behind them (marks, the ascending walk over the marks).
#include "model/WorkLists.h"

#include <bit>

// Grows both vectors to hold `word`, new words zeroed; Mark calls it only when `word` is past the
// end, so nothing ever shrinks. Example: word 130 gives 131 words and (130 >> 6) + 1 = 3 summary
// words.
void TIndexSet::grow(size_t word) {
    words_.resize(word + 1, 0);
    summary_.resize((word >> 6) + 1, 0);
}

// The summary bit is cleared only once the whole word is empty, which keeps the rule that a
// summary bit is set exactly when its word is not empty. An index beyond the vectors was never
// marked, so it is ignored.
void TIndexSet::Unmark(int index) {
    if (index < 0) return;
    const size_t word = static_cast<size_t>(index) >> 6;
    if (word >= words_.size()) return;
    words_[word] &= ~(uint64_t{1} << (index & 63));
    if (words_[word] == 0) summary_[word >> 6] &= ~(uint64_t{1} << (word & 63));
}

bool TIndexSet::Contains(int index) const {
    if (index < 0) return false;
    const size_t word = static_cast<size_t>(index) >> 6;
    return word < words_.size() && (words_[word] >> (index & 63) & 1) != 0;
}

int TIndexSet::NextFrom(int from) const {
    if (from < 0) from = 0;
    size_t word = static_cast<size_t>(from) >> 6;
    if (word >= words_.size()) return -1;
    // The rest of the first word.
    if (const uint64_t bits = words_[word] & (~uint64_t{0} << (from & 63)); bits != 0)
        return static_cast<int>(word * 64 + static_cast<size_t>(std::countr_zero(bits)));
    // The next word that is not empty, from the summary.
    ++word;
    size_t s = word >> 6;
    if (s >= summary_.size()) return -1;
    // The mask drops the summary bits of words before `word`. Example: from 70 with nothing left
    // in word 1 gives word 2, and bits 0 and 1 of summary 0 are masked off.
    uint64_t pending = (word & 63) == 0 ? summary_[s] : summary_[s] & (~uint64_t{0} << (word & 63));
    while (pending == 0) {
        if (++s >= summary_.size()) return -1;
        pending = summary_[s];
    }
    word = s * 64 + static_cast<size_t>(std::countr_zero(pending));
    // By the summary rule the chosen word is not empty, so countr_zero finds a marked bit in it.
    return static_cast<int>(word * 64 + static_cast<size_t>(std::countr_zero(words_[word])));
}

// Reads only the summary, which is enough because of the rule Unmark keeps.
bool TIndexSet::Empty() const {
    for (uint64_t s : summary_)
        if (s != 0) return false;
    return true;
}

// Drops the storage; the next Mark grows it again.
void TIndexSet::Clear() {
    words_.clear();
    summary_.clear();
}
