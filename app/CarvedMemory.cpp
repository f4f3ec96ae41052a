#include "app/CarvedMemory.h"

#include "app/FreshMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>

// Under the address sanitizer a piece's header and a piece let go are poisoned, so that a list
// written past its end or used after it was freed is caught as it would be on the heap.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMOR_CARVED_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELMOR_CARVED_ASAN 1
#endif
#if defined(VELMOR_CARVED_ASAN)
#include <sanitizer/asan_interface.h>
#define VELMOR_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define VELMOR_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define VELMOR_POISON(p, n) ((void)(p), (void)(n))
#define VELMOR_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Utils::Memory {

namespace {

// Before every allocation: the block it was carved from, none for the heap.
struct alignas(16) Header {
    CarvedBlock* block;
};
constexpr std::size_t HeaderBytes = sizeof(Header);
static_assert(HeaderBytes == 16);

std::size_t Round16(std::size_t n) { return (n + 15) / 16 * 16; }

std::uintptr_t PageBytes() {
    static const std::uintptr_t page = static_cast<std::uintptr_t>(std::max(::sysconf(_SC_PAGESIZE), 4096L));
    return page;
}

thread_local Carving* innermost = nullptr;

}  // namespace

// The bookkeeping lies at the start of the mapping, the pieces follow it. A block that spans huge
// pages counts what lives in each huge-page stretch: a stretch in which nothing lives any more (its
// lines deleted, grown past their room, shrunk) goes back to the system at once, whole, and the
// rest of the block stays.
class CarvedBlock {
public:
    // A block with room for pieces of `room` bytes in all; nullptr when the system gives none.
    static CarvedBlock* Map(std::size_t room) {
        const std::uintptr_t page = PageBytes();
        const std::size_t head = Round16(sizeof(CarvedBlock));
        const std::size_t length = (head + room + page - 1) / page * page;
        void* at = nullptr;
        if (length >= HugePage) {
            // Huge pages come in aligned stretches: the block starts on one.
            const std::size_t span = length + HugePage;
            void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (raw == MAP_FAILED)
                return nullptr;
            const auto begin = reinterpret_cast<std::uintptr_t>(raw);
            const std::uintptr_t aligned = (begin + HugePage - 1) / HugePage * HugePage;
            if (aligned > begin)
                ::munmap(raw, aligned - begin);
            if (const std::uintptr_t tail = begin + span - (aligned + length); tail > 0)
                ::munmap(reinterpret_cast<void*>(aligned + length), tail);
            at = reinterpret_cast<void*>(aligned);
            AskForHugePages(at, length);
        } else {
            at = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (at == MAP_FAILED)
                return nullptr;
        }
        const std::size_t stretches = length >= HugePage ? (length + HugePage - 1) / HugePage : 0;
        std::unique_ptr<std::atomic<std::size_t>[]> live;
        if (stretches > 0) {
            live.reset(new (std::nothrow) std::atomic<std::size_t>[stretches]);
            if (!live) {
                ::munmap(at, length);
                return nullptr;
            }
            for (std::size_t i = 0; i < stretches; ++i)
                live[i].store(0, std::memory_order_relaxed);
        }
        char* base = static_cast<char*>(at);
        return new (at) CarvedBlock(length, base + head, std::move(live), stretches);
    }

    std::size_t Room() const { return static_cast<std::size_t>(end_ - first_); }
    std::size_t Left() const { return static_cast<std::size_t>(end_ - next_); }

    // No more pieces: the whole pages after the last go back to the system.
    void Trim() noexcept {
        const auto base = reinterpret_cast<std::uintptr_t>(this);
        const std::uintptr_t page = PageBytes();
        const std::uintptr_t keep = (reinterpret_cast<std::uintptr_t>(next_) + page - 1) / page * page;
        const std::size_t length = length_.load(std::memory_order_relaxed);
        if (keep >= base + length)
            return;
        // Shortened first: a piece let go on another thread gives back no page past the new end.
        length_.store(keep - base, std::memory_order_relaxed);
        end_ = next_;
        ::munmap(reinterpret_cast<void*>(keep), base + length - keep);
    }

    // A piece of `bytes`, header included; nullptr when they no longer fit.
    Header* Carve(std::size_t bytes) {
        if (bytes > static_cast<std::size_t>(end_ - next_))
            return nullptr;
        auto* piece = reinterpret_cast<Header*>(next_);
        next_ += bytes;
        pieces_.fetch_add(1, std::memory_order_relaxed);
        ForEachStretch(piece, bytes, [this](std::size_t i, std::size_t overlap) {
            live_[i].fetch_add(overlap, std::memory_order_relaxed);
        });
        piece->block = this;
        return piece;
    }

    void Release(Header* piece, std::size_t bytes) noexcept {
        VELMOR_POISON(piece, bytes);
        // The last piece takes the whole block with it.
        if (pieces_.load(std::memory_order_acquire) > 1)
            ForEachStretch(piece, bytes, [this](std::size_t i, std::size_t overlap) {
                if (live_[i].fetch_sub(overlap, std::memory_order_acq_rel) == overlap)
                    GiveBack(i);
            });
        Drop();
    }

    // One piece or the carving less; the last takes the block with it.
    void Drop() noexcept {
        if (pieces_.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        const std::size_t length = length_.load(std::memory_order_relaxed);
        void* at = this;
        VELMOR_UNPOISON(at, length);
        this->~CarvedBlock();
        ::munmap(at, length);
    }

private:
    CarvedBlock(std::size_t length, char* first, std::unique_ptr<std::atomic<std::size_t>[]> live,
                std::size_t stretches)
        : length_(length), first_(first), next_(first), end_(reinterpret_cast<char*>(this) + length),
          live_(std::move(live)), stretches_(stretches) {}

    // Calls f(stretch, bytes of the piece inside it) for every huge-page stretch the piece touches.
    template <class F>
    void ForEachStretch(const void* piece, std::size_t bytes, F&& f) {
        if (stretches_ == 0)
            return;
        const auto base = reinterpret_cast<std::uintptr_t>(this);
        const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(piece) - base;
        const std::uintptr_t end = begin + bytes;
        for (std::uintptr_t at = begin; at < end;) {
            const std::uintptr_t next = std::min<std::uintptr_t>((at / HugePage + 1) * HugePage, end);
            f(static_cast<std::size_t>(at / HugePage), static_cast<std::size_t>(next - at));
            at = next;
        }
    }

    // The pages of stretch i, all but those of the bookkeeping.
    void GiveBack(std::size_t i) noexcept {
        const auto base = reinterpret_cast<std::uintptr_t>(this);
        const std::uintptr_t page = PageBytes();
        const std::uintptr_t keep = (base + Round16(sizeof(CarvedBlock)) + page - 1) / page * page;
        const std::uintptr_t begin = std::max(base + i * HugePage, keep);
        const std::uintptr_t end = std::min(base + (i + 1) * HugePage, base + length_.load(std::memory_order_relaxed));
        if (end > begin)
            ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    }

    // The live pieces, and the carving while it lasts.
    std::atomic<std::size_t> pieces_{1};
    std::atomic<std::size_t> length_;
    char* first_;
    char* next_;
    char* end_;
    // Bytes of live pieces in each huge-page stretch; none for a block smaller than one.
    std::unique_ptr<std::atomic<std::size_t>[]> live_;
    std::size_t stretches_;
};

Carving::Carving(std::size_t bytes) : outer_(innermost) {
    if (bytes > 0)
        block_ = CarvedBlock::Map(bytes);
    innermost = this;
}

Carving::~Carving() {
    innermost = outer_;
    if (block_) {
        block_->Trim();
        block_->Drop();
    }
}

std::size_t Carving::PieceBytes(std::size_t bytes) { return HeaderBytes + Round16(bytes); }

std::size_t Carving::Room() const { return block_ ? block_->Room() : 0; }

bool Carving::Fits(std::size_t bytes) const { return block_ && block_->Left() >= PieceBytes(bytes); }

namespace Detail {

void* Allocate(std::size_t bytes) {
    if (const Carving* carving = innermost; carving && carving->block_)
        if (Header* piece = carving->block_->Carve(Carving::PieceBytes(bytes))) {
            VELMOR_POISON(piece, HeaderBytes);
            return piece + 1;
        }
    auto* header = static_cast<Header*>(::operator new(HeaderBytes + bytes));
    header->block = nullptr;
    VELMOR_POISON(header, HeaderBytes);
    return header + 1;
}

void Release(void* data, std::size_t bytes) noexcept {
    Header* header = static_cast<Header*>(data) - 1;
    VELMOR_UNPOISON(header, HeaderBytes);
    if (CarvedBlock* block = header->block)
        block->Release(header, Carving::PieceBytes(bytes));
    else
        ::operator delete(header, HeaderBytes + bytes);
}

}  // namespace Detail

}  // namespace Utils::Memory
