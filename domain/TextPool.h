#pragma once
// Short texts that millions of records repeat (line names, tape numbers) kept once per process: a
// record holds a 4-byte id instead of the bytes. Texts are never removed, so an id stays valid for
// the life of the process and the same text always has the same id; a survey has a few thousand of
// them. Safe to use from several reading threads at once.
#include <atomic>
#include <compare>
#include <cstdint>
#include <cstring>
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

// A text of up to MaxLength bytes as three words, loaded so that together they cover every byte
// and where they start depends on the length only: texts of one length have equal keys exactly when
// their bytes are equal. A few loads, with no call and no byte past the text.
struct Key {
    std::uint64_t w[3] = {0, 0, 0};
    std::uint64_t size = 0;

    static Key Of(std::string_view text) {
        static_assert(MaxLength <= 24);
        Key key;
        const char* p = text.data();
        const std::size_t n = text.size();
        key.size = n;
        if (n >= 8) {
            std::memcpy(&key.w[0], p, 8);
            std::memcpy(&key.w[1], p + (n > 16 ? 8 : n - 8), 8);
            if (n > 16)
                std::memcpy(&key.w[2], p + n - 8, 8);
        } else if (n >= 4) {
            std::uint32_t head = 0, tail = 0;
            std::memcpy(&head, p, 4);
            std::memcpy(&tail, p + n - 4, 4);
            key.w[0] = head | std::uint64_t{tail} << 32;
        } else if (n > 0) {
            key.w[0] = static_cast<unsigned char>(p[0]) | static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
                       static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
        }
        return key;
    }
    bool operator==(const Key& other) const {
        return ((w[0] ^ other.w[0]) | (w[1] ^ other.w[1]) | (w[2] ^ other.w[2]) | (size ^ other.size)) == 0;
    }
};

// The id of the text (0 for an empty one), which is added on its first use; texts longer than
// MaxLength are cut.
std::uint32_t Intern(std::string_view text);

// The last text met in one field of a reader's records, which the records of a line mostly repeat:
// the same text costs a key and one comparison.
class LastText {
public:
    std::uint32_t Intern(std::string_view text) {
        if (text.size() > MaxLength)
            text = text.substr(0, MaxLength);
        const Key key = Key::Of(text);
        if (!(key == key_)) {
            // Word by word: the key's words are stored one at a time where it is made, and a copy of
            // two at once would wait for both stores.
            key_.w[0] = key.w[0];
            key_.w[1] = key.w[1];
            key_.w[2] = key.w[2];
            key_.size = key.size;
            id_ = TextPool::Intern(text);
        }
        return id_;
    }

private:
    Key key_;  // the empty text's, whose id is 0
    std::uint32_t id_ = 0;
};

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
    void assign(std::string_view text) { id_ = TextPool::Intern(Cut(text)); }
    // Through the last text of the same field.
    void assign(std::string_view text, TextPool::LastText& last) { id_ = last.Intern(Cut(text)); }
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
    static std::string_view Cut(std::string_view text) { return text.substr(0, std::min(text.size(), N)); }
    std::uint32_t id_ = 0;
};

}  // namespace Domain::SPS
