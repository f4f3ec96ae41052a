#include "app/FreshMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The requests only change how pages are mapped: whatever a buffer holds, written or not yet, stays,
// for buffers of every alignment and size, huge-page stretches and partial pages alike.
TEST(FreshMemory, RequestsLeaveTheBufferAsItWas) {
    for (const std::size_t words : {std::size_t{0}, std::size_t{100}, std::size_t{3} << 20}) {
        std::vector<std::uint32_t> buffer;
        buffer.reserve(words + 17);
        buffer.resize(words / 2);
        std::iota(buffer.begin(), buffer.end(), 7u);
        for (const std::size_t offset : {std::size_t{0}, std::size_t{5}}) {
            const std::uint32_t* data = buffer.data() + offset;
            const std::size_t bytes = (buffer.capacity() - offset) * sizeof(std::uint32_t);
            Utils::Memory::GatherIntoHugePages(data, bytes);
            Utils::Memory::AskForHugePages(data, bytes);
            Utils::Memory::MapInAdvance(data, bytes);
        }
        for (std::size_t i = 0; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 7u + i) << words << " words, at " << i;
        // The rest of the reserve is still writable.
        buffer.resize(buffer.capacity(), 1u);
        EXPECT_EQ(buffer.back(), 1u);
    }
}

}  // namespace

#if defined(__GLIBC__)
TEST(FreshMemory, FreedMemoryIsKeptWhileAKeeperLivesAndGoesBackAfter) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its own memory";
#endif
    constexpr std::size_t bytes = 8u << 20;
    const auto freeInHeap = [] { return mallinfo2().fordblks; };
    {
        Utils::Memory::KeepFreedMemory keep;
        {
            Utils::Memory::KeepFreedMemory inner;  // nested keepers: the outer one still keeps
        }
        auto* block = static_cast<volatile char*>(std::malloc(bytes));
        ASSERT_NE(block, nullptr);
        for (std::size_t i = 0; i < bytes; i += 4096) block[i] = 1;
        std::free(const_cast<char*>(block));
        EXPECT_GE(freeInHeap(), bytes) << "the block stays in the heap for its next use";
    }
    EXPECT_LT(freeInHeap(), bytes) << "and goes back to the system with the last keeper";
}
#endif
