// Handles of project items: a separately allocated cell that owns one item. Items refer to one
// another only through handles, so lists can be re-keyed, shortened and copied freely.
#pragma once

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

// The error of reaching through a nil handle or one whose item has been freed.
class StaleHandleError : public std::logic_error {
public:
    StaleHandleError() : std::logic_error("Zugriff auf ein nicht mehr vorhandenes Element") {}
};

// An index kept beside the items of a kind must learn which of them may have changed since it
// last looked. Every way to an item (`Get`, `->`, `*`, `Free`) marks its cell; the first mark
// after the index has looked is handed to the kind's watch, which queues the handle. Kinds
// without an index watch nothing.
template <typename T>
struct THandleWatch {
    static constexpr bool kWatched = false;
    template <typename H>
    static void Reached(const H&) {}
};

// A handle is a copyable reference to a cell. The cell lives until program end; freeing the item
// empties the cell, so every copy of the handle reads as "no item" from then on and never dangles.
// A cell is never reused for another item.
template <typename T>
class THandle {
public:
    THandle() = default;  // nil

    // A new cell that owns the item.
    static THandle Make(std::unique_ptr<T> item) {
        THandle h;
        h.cell_ = newCell();
        h.cell_->item = std::move(item);
        return h;
    }

    // The item, or null for a nil handle or a freed item: the one checked way in.
    T* Get() const {
        if constexpr (THandleWatch<T>::kWatched) mark();
        return cell_ ? cell_->item.get() : nullptr;
    }
    // Dereference for code that holds a live item; a stale handle raises instead of crashing.
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }

    bool IsNil() const { return cell_ == nullptr; }
    // True while the handle leads to an item.
    bool Alive() const { return Get() != nullptr; }

    // Destroys the item and empties the cell; nothing happens for nil or an already freed item.
    void Free() const {
        if (!cell_) return;
        if constexpr (THandleWatch<T>::kWatched) mark();
        // Move out first: the item's destructor must not see a cell still pointing at it.
        std::unique_ptr<T> doomed = std::move(cell_->item);
    }

    // Takes the item out without marking it (for a caller that makes the watch's index forget
    // everything next) and hands it to the caller to destroy: every copy of the handle reads as
    // "no item" at once. Null for nil or freed.
    std::unique_ptr<T> TakeUnwatched() const {
        if (!cell_) return nullptr;
        return std::move(cell_->item);
    }

    bool operator==(const THandle& other) const { return cell_ == other.cell_; }
    // The item without marking it: for the watch itself, which looks without changing anything.
    T* Peek() const { return cell_ ? cell_->item.get() : nullptr; }
    // The cell's identity, for indexes keyed by item.
    const void* Identity() const { return cell_; }
    // The watch has seen the item as it is now: the next way to it marks it again.
    void ClearMark() const {
        if (cell_) cell_->marked.store(false, std::memory_order_relaxed);
    }

private:
    struct Cell {
        std::unique_ptr<T> item;
        std::atomic<bool> marked{false};
    };
    void mark() const {
        if (cell_ && !cell_->marked.load(std::memory_order_relaxed) &&
            !cell_->marked.exchange(true, std::memory_order_relaxed))
            THandleWatch<T>::Reached(*this);
    }
    T* checked() const {
        T* p = Get();
        if (!p) throw StaleHandleError();
        return p;
    }
    // Cells are kept for the whole run of the program; items still alive at exit die with them.
    // They are made in blocks of their own: one allocation each, kept among a project's texts,
    // would stay behind as thousands of islands in the memory of every project emptied since,
    // and the next project's texts would have to be fitted around them.
    static Cell* newCell() {
        static constexpr size_t kPerBlock = 1024;
        static std::vector<std::unique_ptr<Cell[]>> blocks;
        static size_t used = kPerBlock;
        if (used == kPerBlock) {
            blocks.push_back(std::make_unique<Cell[]>(kPerBlock));
            used = 0;
        }
        return &blocks.back()[used++];
    }

    Cell* cell_ = nullptr;
};
