// The memory of large tables: calloc or operator new for small ones, a mapping of its own in
// huge pages for those of a megabyte or more.
#include "engine/ByteStore.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
// From this size on a table is worth a mapping rounded up to whole huge pages.
constexpr size_t kMappedFrom = size_t(1) << 20;

size_t MappedSize(size_t bytes) {
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

// A zeroed mapping of MappedSize(bytes), aligned to a huge page and advised to use them; null
// when nothing can be mapped.
char* MapHuge(size_t bytes) {
    // A huge page must be aligned to its size: map one more, then give back what lies outside
    // the aligned part.
    const size_t size = MappedSize(bytes);
    void* const raw =
        mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t end = start + size + kHugePage;
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    // Only advice: without huge pages the mapping works the same, page by page.
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<char*>(aligned);
}
}  // namespace

TTableMemory::TTableMemory(size_t bytes) {
    if (bytes >= kMappedFrom) {
        data_ = MapHuge(bytes);
        if (data_) {
            mapped_ = MappedSize(bytes);
            return;
        }
    }
    data_ = static_cast<char*>(std::calloc(std::max<size_t>(bytes, 1), 1));
    if (!data_) throw std::bad_alloc();
}

void TTableMemory::Release() {
    if (!data_) return;
    if (mapped_)
        munmap(data_, mapped_);
    else
        std::free(data_);
    data_ = nullptr;
    mapped_ = 0;
}

void* AllocateTableBytes(size_t bytes) {
    if (bytes < kMappedFrom) return ::operator new(bytes);
    char* const memory = MapHuge(bytes);
    if (!memory) throw std::bad_alloc();
    return memory;
}

void FreeTableBytes(void* memory, size_t bytes) noexcept {
    if (bytes < kMappedFrom)
        ::operator delete(memory);
    else
        munmap(memory, MappedSize(bytes));
}
