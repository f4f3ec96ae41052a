#include "app/FreshMemory.h"

#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace Utils::Memory {

namespace {

std::uintptr_t PageSize() {
    static const std::uintptr_t page = static_cast<std::uintptr_t>(std::max(::sysconf(_SC_PAGESIZE), 4096L));
    return page;
}

// The whole units of `unit` bytes inside [begin, end): their start, and their length (0 for none).
std::uintptr_t WholeUnits(std::uintptr_t begin, std::uintptr_t end, std::uintptr_t unit, std::uintptr_t& first) {
    first = (begin + unit - 1) / unit * unit;
    const std::uintptr_t last = end / unit * unit;
    return last > first ? last - first : 0;
}

// The advice for the whole huge pages inside [data, data + bytes).
[[maybe_unused]] void AdviseWholeHugePages(const void* data, std::size_t bytes, int advice) {
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    std::uintptr_t first = 0;
    if (const std::uintptr_t length = WholeUnits(begin, begin + bytes, HugePage, first))
        ::madvise(reinterpret_cast<void*>(first), length, advice);
}

}  // namespace

void MapInAdvance(const void* data, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    std::uintptr_t first = 0;
    if (const std::uintptr_t length = WholeUnits(begin, begin + bytes, PageSize(), first); length >= 8 * PageSize())
        ::madvise(reinterpret_cast<void*>(first), length, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

void GiveBackPages(const void* data, std::size_t bytes) {
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    std::uintptr_t first = 0;
    if (const std::uintptr_t length = WholeUnits(begin, begin + bytes, PageSize(), first))
        ::madvise(reinterpret_cast<void*>(first), length, MADV_DONTNEED);
}

void AskForHugePages(const void* data, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    AdviseWholeHugePages(data, bytes, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void GatherIntoHugePages(const void* data, std::size_t bytes) {
    AskForHugePages(data, bytes);
#if defined(__linux__)
#if !defined(MADV_COLLAPSE)
    constexpr int MADV_COLLAPSE = 25;
#endif
    AdviseWholeHugePages(data, bytes, MADV_COLLAPSE);
#endif
}

namespace {
std::atomic<int> keepers{0};
}  // namespace

KeepFreedMemory::KeepFreedMemory() {
#if defined(__GLIBC__)
    if (keepers++ == 0) {
        // Blocks up to the allocator's largest threshold come from the heap, whose top is not trimmed.
        ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
        ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
#endif
}

KeepFreedMemory::~KeepFreedMemory() {
#if defined(__GLIBC__)
    if (--keepers == 0) {
        // The allocator's own starting values; then what is kept and free goes back.
        ::mallopt(M_MMAP_THRESHOLD, 128 << 10);
        ::mallopt(M_TRIM_THRESHOLD, 128 << 10);
        GiveBackFreedMemory();
    }
#endif
}

void GiveBackFreedMemory() {
#if defined(__GLIBC__)
    if (keepers == 0) ::malloc_trim(0);
#endif
}

}  // namespace Utils::Memory
