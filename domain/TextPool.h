#pragma once
// Short texts that millions of records repeat (line names, tape numbers) kept once per process: a
// record holds a 4-byte id instead of the bytes. Texts are never removed, so an id stays valid for
// the life of the process and the same text always has the same id; a survey has a few thousand of
// them. Safe to use from several reading threads at once.
#include <atomic>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace Domain::SPS {

namespace TextPool {

inline constexpr std::size_t MaxLength = 23;

struct Entry {
    std::uint8_t size = 0;
    char text[MaxLength] = {};
};

inline constexpr unsigned ChunkBits = 12;
inline constexpr std::uint32_t ChunkSize = std::uint32_t{1} << ChunkBits;
inline constexpr std::size_t MaxChunks = std::size_t{1} << 16;

// Chunks of entries, each published once and never moved; entry 0 of chunk 0 is the empty text.
extern std::atomic<const Entry*> chunks[MaxChunks];

// The id of the text (0 for an empty one), which is added on its first use; texts longer than
// MaxLength are cut.
std::uint32_t Intern(std::string_view text);

inline std::string_view View(std::uint32_t id) {
    if (id == 0)
        return {};
    const Entry& entry = chunks[id >> ChunkBits].load(std::memory_order_acquire)[id & (ChunkSize - 1)];
    return {entry.text, entry.size};
}

}  // namespace TextPool

// A text of at most N bytes, used like FixedText<N> (longer texts are cut to N), kept in the pool.
// Equal texts have equal ids, so equality costs one comparison.
template <std::size_t N>
class PooledText {
    static_assert(N <= TextPool::MaxLength);

public:
    PooledText() = default;
    PooledText(std::string_view text) { assign(text); }  // NOLINT: used like a string
    void assign(std::string_view text) { id_ = TextPool::Intern(text.substr(0, std::min(text.size(), N))); }
    PooledText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    std::string_view view() const { return TextPool::View(id_); }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }  // NOLINT
    std::size_t size() const { return view().size(); }
    bool empty() const { return id_ == 0; }
    char operator[](std::size_t i) const { return view()[i]; }
    void clear() { id_ = 0; }
    static constexpr std::size_t capacity() { return N; }

    friend bool operator==(const PooledText& a, const PooledText& b) { return a.id_ == b.id_; }
    friend bool operator==(const PooledText& a, std::string_view b) { return a.view() == b; }
    // Ordinal (byte) order.
    friend std::strong_ordering operator<=>(const PooledText& a, const PooledText& b) {
        return a.view().compare(b.view()) <=> 0;
    }

private:
    std::uint32_t id_ = 0;
};

}  // namespace Domain::SPS
