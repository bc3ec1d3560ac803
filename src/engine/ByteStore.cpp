// The memory of a job's large tables: calloc for small ones, a mapping of its own in huge pages
// for those of a megabyte or more.
#include "engine/ByteStore.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
// From this size on a table is worth a mapping rounded up to whole huge pages.
constexpr size_t kMappedFrom = size_t(1) << 20;
}  // namespace

TJobMemory::TJobMemory(size_t bytes) {
    if (bytes >= kMappedFrom) {
        // A huge page must be aligned to its size: map one more, then give back what lies
        // outside the aligned part.
        const size_t size = (bytes + kHugePage - 1) & ~(kHugePage - 1);
        void* const raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw != MAP_FAILED) {
            const auto start = reinterpret_cast<uintptr_t>(raw);
            const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
            if (aligned > start) munmap(raw, aligned - start);
            const uintptr_t end = start + size + kHugePage;
            if (end > aligned + size)
                munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
            // Only advice: without huge pages the mapping works the same, page by page.
            madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
            data_ = reinterpret_cast<char*>(aligned);
            mapped_ = size;
            return;
        }
    }
    data_ = static_cast<char*>(std::calloc(std::max<size_t>(bytes, 1), 1));
    if (!data_) throw std::bad_alloc();
}

void TJobMemory::Release() {
    if (!data_) return;
    if (mapped_)
        munmap(data_, mapped_);
    else
        std::free(data_);
    data_ = nullptr;
    mapped_ = 0;
}
