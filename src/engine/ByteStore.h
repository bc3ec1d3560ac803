// TByteStore: bytes kept for the length of one job in blocks that never move, so views into them
// stay valid while more is added. The compiler keeps its statement texts and token strings here.
// TTableMemory, TTableAllocator and TJobTable: the memory of large tables, sized once.
#pragma once

#include <QByteArrayView>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Zeroed memory for one job's table. A table of a megabyte or more is mapped on its own and asked
// for in huge pages: in a fresh process every page of new memory costs a fault when it is first
// written, and a compile of thousands of objects would otherwise take one per 4 KiB of its
// tables. Smaller tables come from calloc, whose fresh pages are not written until used.
class TTableMemory {
public:
    TTableMemory() = default;
    explicit TTableMemory(size_t bytes);
    TTableMemory(TTableMemory&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), mapped_(std::exchange(other.mapped_, 0)) {}
    TTableMemory& operator=(TTableMemory&& other) noexcept {
        if (this != &other) {
            Release();
            data_ = std::exchange(other.data_, nullptr);
            mapped_ = std::exchange(other.mapped_, 0);
        }
        return *this;
    }
    ~TTableMemory() { Release(); }

    char* Data() const { return data_; }

private:
    void Release();

    char* data_ = nullptr;
    size_t mapped_ = 0;  // the size of the mapping, 0 for memory from calloc
};

// The memory of a table that may grow large and is reserved once (a std::vector through
// TTableAllocator), taken as TTableMemory takes it: mapped in huge pages from a megabyte on.
void* AllocateTableBytes(size_t bytes);
void FreeTableBytes(void* memory, size_t bytes) noexcept;

template <typename T>
struct TTableAllocator {
    using value_type = T;
    TTableAllocator() = default;
    template <typename U>
    TTableAllocator(const TTableAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(AllocateTableBytes(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { FreeTableBytes(p, n * sizeof(T)); }
    friend bool operator==(const TTableAllocator&, const TTableAllocator&) { return true; }
};

// A table of records whose zero bytes are their empty value, allocated once for the job.
template <typename T>
class TJobTable {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    // `count` empty records; what the table held before is gone.
    void Assign(size_t count) {
        memory_ = TTableMemory(std::max<size_t>(count, 1) * sizeof(T));
        size_ = count;
    }
    void Clear() {
        memory_ = TTableMemory();
        size_ = 0;
    }
    size_t size() const { return size_; }
    T& operator[](size_t i) { return reinterpret_cast<T*>(memory_.Data())[i]; }
    const T& operator[](size_t i) const { return reinterpret_cast<const T*>(memory_.Data())[i]; }
    T* data() { return reinterpret_cast<T*>(memory_.Data()); }
    const T* data() const { return reinterpret_cast<const T*>(memory_.Data()); }

private:
    TTableMemory memory_;
    size_t size_ = 0;
};

class TByteStore {
public:
    // A copy of the bytes followed by a NUL (not part of the view), for code that reads a
    // QByteArray's data up to its terminator.
    QByteArrayView Add(QByteArrayView bytes) {
        const qsizetype n = bytes.size();
        if (left_ < n + 1) NewBlock(std::max<qsizetype>(kBlock, n + 1));
        char* const copy = at_;
        if (n > 0) std::memcpy(copy, bytes.data(), static_cast<size_t>(n));
        copy[n] = '\0';
        at_ += n + 1;
        left_ -= n + 1;
        return {copy, n};
    }
    // Room for that many bytes (the NULs included) without another block: a job that knows
    // how much it keeps takes it at once.
    void Reserve(qsizetype bytes) {
        if (left_ < bytes) NewBlock(bytes);
    }
    void Clear() {
        blocks_.clear();
        at_ = nullptr;
        left_ = 0;
    }

private:
    static constexpr qsizetype kBlock = 64 * 1024;
    void NewBlock(qsizetype size) {
        blocks_.emplace_back(static_cast<size_t>(size));
        at_ = blocks_.back().Data();
        left_ = size;
    }
    std::vector<TTableMemory> blocks_;
    char* at_ = nullptr;
    qsizetype left_ = 0;
};
