#pragma once
// The lists that one read fills, side by side in one block. A survey file gives thousands of lines
// of records: each line's list alone would be a mapping of its own, rounded up to whole pages and
// written page by page; carved from one block they take one mapping, whose huge pages are asked for
// before anything is written (see app/FreshMemory.h). A list keeps its piece until it lets it go
// (grows past it, shrinks, is destroyed); the block goes back to the system with its last piece.
// Outside a carving the allocator takes its memory from the heap, as std::allocator does.
#include <cstddef>
#include <new>

namespace Utils::Memory {

class CarvedBlock;

namespace Detail {
void* Allocate(std::size_t bytes);
void Release(void* data, std::size_t bytes) noexcept;
}  // namespace Detail

// While one lives, what CarvedAllocator allocates on this thread is carved from its block, as long
// as it fits. Only a living carving carves: when it goes, the room its block has left goes back to
// the system, so a block may be sized for more than it will hold.
class Carving {
public:
    // A block for pieces of these many bytes in all, as PieceBytes counts them; none for 0.
    explicit Carving(std::size_t bytes);
    ~Carving();
    Carving(const Carving&) = delete;
    Carving& operator=(const Carving&) = delete;

    // The room a piece of `bytes` takes in a block.
    static std::size_t PieceBytes(std::size_t bytes);
    // The block's whole room for pieces; 0 when there is no block.
    std::size_t Room() const;
    // A list of `bytes` would still be carved from the block.
    bool Fits(std::size_t bytes) const;

private:
    friend void* Detail::Allocate(std::size_t bytes);
    CarvedBlock* block_ = nullptr;
    Carving* outer_ = nullptr;
};

template <class T>
class CarvedAllocator {
public:
    static_assert(alignof(T) <= 16, "a piece is aligned to 16 bytes");
    using value_type = T;

    CarvedAllocator() noexcept = default;
    template <class U>
    CarvedAllocator(const CarvedAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / 2 / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(Detail::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { Detail::Release(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const CarvedAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace Utils::Memory
