/*
 * Gives each distinct short text a permanent id. Intern looks in a table private to the thread and
 * calls Add only on a miss. Add finds or appends the text under the pool's mutex, while View reads
 * the published chunks without it.
 */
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
    // The id is provisional until next is advanced at the end; an existing text keeps its own.
    const auto [it, added] = pool.ids.try_emplace(std::string(text), pool.next);
    if (!added)
        return it->second;
    const std::uint32_t id = pool.next;
    const std::size_t chunk = id >> ChunkBits;
    // Ids stop below 65536 * 4096 = 268435456. Erasing the new key keeps a later call from finding
    // an id that has no entry.
    if (chunk >= MaxChunks) {
        pool.ids.erase(it);
        throw std::length_error("too many distinct line names and tape numbers");
    }
    // Id 0 is never handed out, so the null test creates chunk 0 for id 1; afterwards each
    // multiple of 4096 starts a chunk.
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

// The texts this thread met last, by a hash of their key: the records of a file repeat a few texts
// in turn, so most look-ups end here without the lock.
struct Recent {
    Key key;
    std::uint32_t id = 0;
};
constexpr std::size_t RecentSlots = 256;

std::size_t Slot(const Key& key) {
    const std::uint64_t h = (key.w[0] * 0x9e3779b97f4a7c15ULL) ^ ((key.w[1] + key.size) * 0xc2b2ae3d27d4eb4fULL) ^
                            (key.w[2] * 0x165667b19e3779f9ULL);
    // The shift leaves the top 8 bits, 0 to 255, so more than 256 slots would need a smaller
    // shift.
    return static_cast<std::size_t>((h ^ (h >> 29)) * 0x94d049bb133111ebULL >> 56) % RecentSlots;
}

}  // namespace

std::uint32_t Intern(std::string_view text) {
    if (text.empty())
        return 0;
    if (text.size() > MaxLength)
        text = text.substr(0, MaxLength);
    thread_local Recent recent[RecentSlots];
    const Key key = Key::Of(text);
    Recent& slot = recent[Slot(key)];
    // Id 0 marks an unused slot. Texts sharing a slot replace each other, so the whole key must
    // match.
    if (slot.id != 0 && slot.key == key)
        return slot.id;
    const std::uint32_t id = Add(text);
    slot.id = id;
    slot.key = key;
    return id;
}

}  // namespace Domain::SPS::TextPool
