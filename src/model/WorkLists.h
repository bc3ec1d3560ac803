// The run's two work lists: the objects that wait for the object tick (a change or redraw, a reply
// wait, a movement, WARTE, a timed switch, an automatic reset) and those that wait for the send
// pass (a send request), so that neither pass walks the whole project on every tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A set of object indexes taken in ascending order, as a walk over the object list meets them. A
// mark is a test and two stores; finding the next marked index passes 64 empty words at a time.
class TIndexSet {
public:
    void Mark(int index) {
        if (index < 0) return;
        const size_t word = static_cast<size_t>(index) >> 6;
        if (word >= words_.size()) grow(word);
        words_[word] |= uint64_t{1} << (index & 63);
        summary_[word >> 6] |= uint64_t{1} << (word & 63);
    }
    void Unmark(int index);
    bool Contains(int index) const;
    // The least marked index not below `from`; -1 when there is none.
    int NextFrom(int from) const;
    bool Empty() const;
    void Clear();

private:
    void grow(size_t word);
    std::vector<uint64_t> words_;    // bit i of word w: index 64 w + i is marked
    std::vector<uint64_t> summary_;  // bit j of summary s: word 64 s + j is not empty
};

// Which pass a flag of run work asks for.
enum class TWorkList : uint8_t { ObjectTick, SendPass };

// The work lists of the run, by object index (`TPSObjRun::ObjIndex`, the position in the run's
// object list). The flags of `TPSObjRun` mark their object when they are set; the passes take the
// objects in index order and let go of those that no longer wait. Program-wide, as the run is: a
// mark made between runs is harmless, and the run start lists everything that waits.
extern TIndexSet ObjectTickWork;
extern TIndexSet SendPassWork;

inline TIndexSet& WorkListOf(TWorkList list) {
    return list == TWorkList::ObjectTick ? ObjectTickWork : SendPassWork;
}
