#include "app/FreshMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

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
