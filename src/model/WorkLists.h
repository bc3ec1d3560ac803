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

// The work lists of a run, by object index (`TPSObjRun::ObjIndex`, the position in the run's
// object list). The run engine owns them in its run-wide state; the flags of `TPSObjRun` and the
// model's edits mark their object on the lists the engine installed; the passes take the objects
// in index order and let go of those that no longer wait.
struct TRunWorkLists {
    TIndexSet ObjectTick;
    TIndexSet SendPass;
    TIndexSet& Of(TWorkList list) { return list == TWorkList::ObjectTick ? ObjectTick : SendPass; }
    void Clear() {
        ObjectTick.Clear();
        SendPass.Clear();
    }
};

namespace work_lists_detail {
inline TRunWorkLists* installed = nullptr;
}

// The lists of the engine that lives, or null while none does. A mark made with no lists goes
// nowhere: the run start lists every object that waits (the engine's `ListWaitingObjects`).
inline TRunWorkLists* InstalledWorkLists() {
    return work_lists_detail::installed;
}
// Installs the lists of an engine (null: none); the engine installs its own while it lives.
inline void InstallWorkLists(TRunWorkLists* lists) {
    work_lists_detail::installed = lists;
}
inline void MarkRunWork(TWorkList list, int index) {
    if (TRunWorkLists* lists = InstalledWorkLists()) lists->Of(list).Mark(index);
}
// An edit of a running object: both passes look at it again.
inline void MarkRunWorkBoth(int index) {
    if (TRunWorkLists* lists = InstalledWorkLists()) {
        lists->ObjectTick.Mark(index);
        lists->SendPass.Mark(index);
    }
}
