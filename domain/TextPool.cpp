#include "domain/TextPool.h"

#include <cstring>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace Domain::SPS::TextPool {

std::atomic<const Entry*> chunks[MaxChunks];

namespace {

struct Pool {
    std::mutex mutex;
    std::unordered_map<std::string, std::uint32_t> ids;
    Entry* last = nullptr;
    std::uint32_t next = 1;
};

Pool& ThePool() {
    static Pool* pool = new Pool;  // never destroyed: records may outlive static destruction
    return *pool;
}

std::uint32_t Add(std::string_view text) {
    Pool& pool = ThePool();
    const std::lock_guard<std::mutex> lock(pool.mutex);
    const auto [it, added] = pool.ids.try_emplace(std::string(text), pool.next);
    if (!added)
        return it->second;
    const std::uint32_t id = pool.next;
    const std::size_t chunk = id >> ChunkBits;
    if (chunk >= MaxChunks) {
        pool.ids.erase(it);
        throw std::length_error("too many distinct line names and tape numbers");
    }
    if ((id & (ChunkSize - 1)) == 0 || !pool.last) {
        pool.last = new Entry[ChunkSize];
        chunks[chunk].store(pool.last, std::memory_order_release);
    }
    Entry& entry = pool.last[id & (ChunkSize - 1)];
    entry.size = static_cast<std::uint8_t>(text.size());
    std::memcpy(entry.text, text.data(), text.size());
    ++pool.next;
    return id;
}

// The texts this thread met last, by a hash of their bytes: the records of a file repeat a few texts
// in turn, so most look-ups end here without the lock. A text is held as three words, zero-padded,
// so that finding it costs three comparisons and no call.
struct Words {
    std::uint64_t w[3] = {0, 0, 0};
    std::size_t size = 0;
    explicit Words(std::string_view text) : size(text.size()) {
        static_assert(sizeof(w) > MaxLength);
        std::memcpy(w, text.data(), text.size());
    }
    Words() = default;
    bool operator==(const Words& other) const {
        return ((w[0] ^ other.w[0]) | (w[1] ^ other.w[1]) | (w[2] ^ other.w[2]) | (size ^ other.size)) == 0;
    }
};
struct Recent {
    Words text;
    std::uint32_t id = 0;
};
constexpr std::size_t RecentSlots = 256;

std::size_t Slot(const Words& text) {
    const std::uint64_t h = (text.w[0] * 0x9e3779b97f4a7c15ULL) ^ ((text.w[1] + text.size) * 0xc2b2ae3d27d4eb4fULL) ^
                            (text.w[2] * 0x165667b19e3779f9ULL);
    return static_cast<std::size_t>((h ^ (h >> 29)) * 0x94d049bb133111ebULL >> 56) % RecentSlots;
}

}  // namespace

std::uint32_t Intern(std::string_view text) {
    if (text.empty())
        return 0;
    if (text.size() > MaxLength)
        text = text.substr(0, MaxLength);
    thread_local Recent recent[RecentSlots];
    const Words words(text);
    Recent& slot = recent[Slot(words)];
    if (slot.id != 0 && slot.text == words)
        return slot.id;
    const std::uint32_t id = Add(text);
    slot.id = id;
    slot.text = words;
    return id;
}

}  // namespace Domain::SPS::TextPool
