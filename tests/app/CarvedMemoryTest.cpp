#include "app/CarvedMemory.h"
#include "app/FreshMemory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

namespace {

using Utils::Memory::CarvedAllocator;
using Utils::Memory::Carving;
using List = std::vector<std::int64_t, CarvedAllocator<std::int64_t>>;

std::vector<List> CarvedLists(const std::vector<std::size_t>& sizes) {
    std::size_t bytes = 0;
    for (const std::size_t n : sizes)
        bytes += Carving::PieceBytes(n * sizeof(std::int64_t));
    std::vector<List> lists(sizes.size());
    const Carving carving(bytes);
    EXPECT_GE(carving.Room(), bytes);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        lists[i].reserve(sizes[i]);
        lists[i].resize(sizes[i]);
        std::iota(lists[i].begin(), lists[i].end(), static_cast<std::int64_t>(1000 * i));
    }
    return lists;
}

bool Holds(const List& list, std::size_t i, std::size_t n) {
    if (list.size() != n)
        return false;
    for (std::size_t k = 0; k < n; ++k)
        if (list[k] != static_cast<std::int64_t>(1000 * i + k))
            return false;
    return true;
}

// The lists of one carving lie one after the other in its block and keep their values whatever is
// done to them afterwards: grown past their room, copied, moved, shrunk, freed in any order and
// on other threads. The block outlives the carving in its pieces; the sanitizer sees every use of
// a freed piece or of a block given back.
TEST(CarvedMemory, ListsShareOneBlockAndLiveOnTheirOwn) {
    const std::vector<std::size_t> sizes{3, 5000, 1, 70000, 2, 40000};
    std::vector<List> lists = CarvedLists(sizes);
    for (std::size_t i = 1; i < lists.size(); ++i) {
        const auto end = reinterpret_cast<std::uintptr_t>(lists[i - 1].data() + lists[i - 1].capacity());
        const auto next = reinterpret_cast<std::uintptr_t>(lists[i].data());
        EXPECT_LE(end, next);
        EXPECT_LE(next - end, 32u) << "list " << i << " lies apart from the list before";
    }
    // Grown past its room: the values move to the heap.
    lists[0].push_back(3);
    lists[0].pop_back();
    EXPECT_TRUE(Holds(lists[0], 0, 3));
    // A copy is a list of its own; the original goes first.
    List copy = lists[3];
    lists[3] = List();
    EXPECT_TRUE(Holds(copy, 3, 70000));
    // Moved, swapped and shrunk.
    List moved = std::move(lists[1]);
    EXPECT_TRUE(Holds(moved, 1, 5000));
    moved.swap(lists[5]);
    EXPECT_TRUE(Holds(lists[5], 1, 5000));
    EXPECT_TRUE(Holds(moved, 5, 40000));
    moved.resize(10);
    moved.shrink_to_fit();
    EXPECT_EQ(moved[9], 5009);
    // The rest freed on other threads, the block with the last of them.
    std::thread first([&] { lists[2] = List(); });
    std::thread second([&] {
        lists[4].clear();
        lists[4].shrink_to_fit();
    });
    first.join();
    second.join();
    EXPECT_TRUE(Holds(lists[5], 1, 5000));
    lists.clear();
    EXPECT_EQ(moved.size(), 10u);
}

// A huge-page stretch of a block in which nothing lives any more goes back to the system at once,
// while the pieces around it stay.
TEST(CarvedMemory, AStretchLeftEmptyGoesBack) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t stretch = Utils::Memory::HugePage;
    std::vector<List> lists = CarvedLists({10, 5 * stretch / sizeof(std::int64_t), 10});
    const auto begin = (reinterpret_cast<std::uintptr_t>(lists[1].data()) + stretch - 1) / stretch * stretch;
    auto resident = [&] {
        unsigned char in[2] = {0, 0};
        EXPECT_EQ(::mincore(reinterpret_cast<void*>(begin), 2 * page, in), 0);
        return (in[0] & 1) + (in[1] & 1);
    };
    EXPECT_EQ(resident(), 2);
    lists[1] = List();
    EXPECT_EQ(resident(), 0);
    EXPECT_TRUE(Holds(lists[0], 0, 10));
    EXPECT_TRUE(Holds(lists[2], 2, 10));
}

// Outside a carving, and for what does not fit in it, the memory comes from the heap; an inner
// carving takes over and hands back to the outer one.
TEST(CarvedMemory, OnlyWhatFitsInTheInnermostCarvingIsCarved) {
    List before(4, 1);
    const Carving outer(Carving::PieceBytes(2 * sizeof(std::int64_t)));
    List a;
    a.reserve(2);
    List tooLarge;
    tooLarge.reserve(1 << 16);
    {
        const Carving inner(Carving::PieceBytes(8 * sizeof(std::int64_t)));
        List b;
        b.reserve(8);
        const auto gap = reinterpret_cast<std::uintptr_t>(b.data()) - reinterpret_cast<std::uintptr_t>(a.data());
        EXPECT_NE(gap, Carving::PieceBytes(2 * sizeof(std::int64_t))) << "carved from the outer block";
    }
    List c;
    c.reserve(1);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c.data()) - reinterpret_cast<std::uintptr_t>(a.data()),
              Carving::PieceBytes(2 * sizeof(std::int64_t)));
    a.assign(2, 7);
    tooLarge.assign(1 << 16, 8);
    c.assign(1, 9);
    EXPECT_EQ(a[1] + tooLarge.back() + c[0] + before[3], 25);
}

}  // namespace
