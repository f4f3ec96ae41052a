#pragma once
// The records of one SPS file in memory: a source or receiver point, a relation, and the parameters
// with which a file is opened. A survey holds millions of points and tens of millions of relations,
// so the records keep their short texts inline and allocate nothing while they are read.
#include "app/CarvedMemory.h"
#include "domain/CurrentRecords.h"
#include "domain/TextPool.h"

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Domain::SPS {

class IReadProgress;

// A text of at most N bytes kept inside the record; longer texts are cut to N.
template <std::size_t N>
class FixedText {
public:
    FixedText() = default;
    FixedText(std::string_view text) { assign(text); }  // NOLINT: used like a string
    void assign(std::string_view text) {
        size_ = static_cast<std::uint8_t>(std::min(text.size(), N));
        // A text that fills the field, as a record's code does, is copied as a block of known size,
        // without a call.
        if (size_ == N)
            std::memcpy(data_.data(), text.data(), N);
        else
            std::copy_n(text.data(), size_, data_.data());
    }
    FixedText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    std::string_view view() const { return {data_.data(), size_}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }  // NOLINT
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    char operator[](std::size_t i) const { return data_[i]; }
    void clear() { size_ = 0; }
    static constexpr std::size_t capacity() { return N; }

    friend bool operator==(const FixedText& a, const FixedText& b) { return a.view() == b.view(); }
    friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }
    // Ordinal (byte) order.
    friend std::strong_ordering operator<=>(const FixedText& a, const FixedText& b) {
        return a.view().compare(b.view()) <=> 0;
    }

private:
    std::array<char, N> data_{};
    std::uint8_t size_ = 0;
};

// A list of at most N reals kept inside the record, used like a vector.
template <std::size_t N>
class FixedReals {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    static constexpr std::size_t capacity() { return N; }
    double& operator[](std::size_t i) { return values_[i]; }
    double operator[](std::size_t i) const { return values_[i]; }
    const double* begin() const { return values_.data(); }
    const double* end() const { return values_.data() + size_; }
    // Values past the new size are dropped; new ones are 0.
    void resize(std::size_t n) {
        n = std::min(n, N);
        for (std::size_t i = size_; i < n; ++i)
            values_[i] = 0.0;
        size_ = static_cast<std::uint8_t>(n);
    }
    void clear() { size_ = 0; }
    // Ignored when full.
    void push_back(double value) {
        if (size_ < N)
            values_[size_++] = value;
    }
    friend bool operator==(const FixedReals& a, const FixedReals& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::array<double, N> values_{};
    std::uint8_t size_ = 0;
};

// A value that most records never set: stored only once it is written, copied with the record.
// Reading an unset value gives a default-constructed one.
template <typename T>
class RareValue {
public:
    RareValue() = default;
    RareValue(const RareValue& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    RareValue(RareValue&&) noexcept = default;
    RareValue& operator=(const RareValue& other) {
        if (this != &other)
            value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    RareValue& operator=(RareValue&&) noexcept = default;
    RareValue& operator=(const T& value) {
        Edit() = value;
        return *this;
    }

    bool IsSet() const { return value_ != nullptr; }
    const T& Get() const { return value_ ? *value_ : Empty(); }
    const T* operator->() const { return &Get(); }
    T& Edit() {
        if (!value_)
            value_ = std::make_unique<T>();
        return *value_;
    }
    void Reset() { value_.reset(); }

private:
    static const T& Empty() {
        static const T empty{};
        return empty;
    }
    std::unique_ptr<T> value_;
};

// A list of reals that most records never set, used like a vector: one pointer inside the record,
// the values in one block of their own once set. Copied with the record; clear() gives the block back.
class RareReals {
public:
    using value_type = double;
    using iterator = double*;
    using const_iterator = const double*;

    RareReals() noexcept = default;
    RareReals(std::initializer_list<double> values) { assign(values.begin(), values.end()); }  // NOLINT
    explicit RareReals(const std::vector<double>& values) { assign(values.begin(), values.end()); }
    RareReals(const RareReals& other) { assign(other.begin(), other.end()); }
    RareReals(RareReals&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    RareReals& operator=(const RareReals& other) {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    RareReals& operator=(RareReals&& other) noexcept {
        if (this != &other) {
            Free(block_);
            block_ = std::exchange(other.block_, nullptr);
        }
        return *this;
    }
    RareReals& operator=(std::initializer_list<double> values) {
        assign(values.begin(), values.end());
        return *this;
    }
    RareReals& operator=(const std::vector<double>& values) {
        assign(values.begin(), values.end());
        return *this;
    }
    ~RareReals() { Free(block_); }

    std::size_t size() const { return block_ ? block_->size : 0; }
    bool empty() const { return size() == 0; }
    double& operator[](std::size_t i) { return Values(block_)[i]; }
    double operator[](std::size_t i) const { return Values(block_)[i]; }
    double* begin() { return block_ ? Values(block_) : nullptr; }
    double* end() { return begin() + size(); }
    const double* begin() const { return block_ ? Values(block_) : nullptr; }
    const double* end() const { return begin() + size(); }
    std::vector<double> vector() const { return {begin(), end()}; }

    void assign(std::size_t n, double value) {
        Reserve(n, false);
        std::fill_n(begin(), n, value);
        SetSize(n);
    }
    template <typename It>
    void assign(It first, It last) {
        const auto n = static_cast<std::size_t>(std::distance(first, last));
        Reserve(n, false);
        std::copy(first, last, begin());
        SetSize(n);
    }
    // New values are 0.
    void resize(std::size_t n) {
        const std::size_t old = size();
        Reserve(n, true);
        if (n > old)
            std::fill(begin() + old, begin() + n, 0.0);
        SetSize(n);
    }
    void push_back(double value) {
        const std::size_t n = size();
        Reserve(n + 1, true);
        Values(block_)[n] = value;
        block_->size = static_cast<std::uint32_t>(n + 1);
    }
    void clear() noexcept {
        Free(block_);
        block_ = nullptr;
    }

    friend bool operator==(const RareReals& a, const RareReals& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const RareReals& a, const std::vector<double>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // The values follow the header in the same allocation.
    struct Block {
        std::uint32_t size;
        std::uint32_t capacity;
    };
    static_assert(sizeof(Block) % alignof(double) == 0);
    static double* Values(Block* block) { return reinterpret_cast<double*>(block + 1); }
    static void Free(Block* block) noexcept {
        if (block)
            ::operator delete(block);
    }
    // Room for n values, keeping the present ones when asked; an empty list holds no block.
    void Reserve(std::size_t n, bool keep) {
        if (n == 0 && !block_)
            return;
        if (block_ && block_->capacity >= n)
            return;
        const std::size_t capacity = std::max(n, 2 * size());
        auto* block = static_cast<Block*>(::operator new(sizeof(Block) + capacity * sizeof(double)));
        block->size = 0;
        block->capacity = static_cast<std::uint32_t>(capacity);
        if (keep && block_)
            std::copy_n(Values(block_), block_->size, Values(block));
        Free(block_);
        block_ = block;
    }
    void SetSize(std::size_t n) {
        if (n == 0)
            clear();
        else
            block_->size = static_cast<std::uint32_t>(n);
    }
    Block* block_ = nullptr;
};

// Attribute types 0-5 are stored in a point, 6-10 derived from the previous point, 11-13 the
// comparison values stored in the QC database.
constexpr int AttributeTypeCount = 14;
constexpr int StoredAttributeCount = 6;
bool IsDerivedAttributeType(int type);

// "hh:mm:ss" or "hh:mm:ss.ffffff".
using TimeText = FixedText<15>;

// What only a computed intersection point carries: its own line and the crossing line with their
// record types, the crossing point, and the seventh difference, which has no place among the six
// stored attributes.
struct crossing_struct {
    double lineNumber = 0.0;
    double otherLineNumber = 0.0;
    double otherPointNumber = 0.0;
    // Reduced water depth (water depth less surface elevation), line 1 less line 2.
    double reducedWaterDepth = 0.0;
    char ownType = 0;
    char otherType = 0;
};

// A value held at the limits of a narrow field: an edit may give any number, and a number too wide
// for its record columns stays too wide instead of wrapping into one that fits.
template <typename Narrow>
Narrow Held(long long value) {
    return static_cast<Narrow>(
        std::clamp<long long>(value, std::numeric_limits<Narrow>::min(), std::numeric_limits<Narrow>::max()));
}

// One source ("S") or receiver ("R") record. A survey holds millions of them, so a record keeps only
// what its own record columns say: what the line gives (line number, grid unit factor) is read from
// the line, what only an intersection carries lies in `crossing`, the time text is made from the time
// fields, and the small fields are as narrow as their columns (a day of 3 digits, an hour of 2).
// The members are ordered to leave no padding: the three pointers first (destroying a record reads
// only them), then the reals, then the small fields, the first of which sit in the tail padding of
// attributes.
struct point_struct {
    // Every member has its initializer. Provided, so that a record made empty (a read makes one for
    // every record) gets those alone, not a zeroing of all its bytes before them as well.
    point_struct() noexcept {}

    // Radial, across, along; empty until loaded from the QC database.
    RareReals compareValues;
    RareValue<Domain::current_data_point_struct> current;
    // Intersection points only.
    RareValue<crossing_struct> crossing;

    double pointNumber = 0.0;
    double easting = 0.0;
    double northing = 0.0;
    // Seconds since the start of the year.
    double timeOfYear = 0.0;
    double seconds = 0.0;
    // Static correction, point depth, seismic datum, uphole time, water depth, surface elevation:
    // exactly six once parsed, empty before.
    [[no_unique_address]] FixedReals<StoredAttributeCount> attributes;

    char recordType = 0;
    bool hasTime : 1 = false;
    bool drawn : 1 = false;
    bool relationMark : 1 = false;
    bool replayMark : 1 = false;
    bool selected : 1 = false;
    bool compareMark : 1 = false;
    // Marks the point for removal.
    bool deleteMark : 1 = false;
    // The time text has been set (by reading or SetTimeText); a point made otherwise has none.
    bool timed : 1 = false;
    // Seconds with six decimals in the time text.
    bool preciseTime : 1 = false;
    FixedText<2> pointCode;
    // Revision 2.1 only: columns 23-24 as written.
    FixedText<2> indexText;
    std::int16_t dayOfYear = 0;
    std::int8_t hour = 0;
    std::int8_t minute = 0;
    std::int16_t pointIndex = 0;

    // Place in file order within the line, from 0.
    std::int32_t posInLine = 0;
    // 1-based text line of the file.
    std::int32_t fileLineNumber = 0;

    // "hh:mm:ss", or "hh:mm:ss.ffffff" with precise seconds, from hour, minute and seconds; empty
    // until the time is set.
    TimeText timeText() const;
    // Hour, minute and seconds from a time text as the columns hold it (2 digits, ':', 2 digits,
    // ':', the seconds), then hasTime and timeOfYear with the day.
    void SetTimeText(std::string_view text, bool precise);
    // hasTime and timeOfYear from the day, hour, minute and seconds.
    void SettleTime();
};
// 135 bytes of fields; a change that adds padding or a field shows here.
static_assert(sizeof(point_struct) == 136);
static_assert(std::is_nothrow_move_constructible_v<point_struct> && std::is_nothrow_move_assignable_v<point_struct>);

// One relation ("X") record: a shot's field record and the spread that recorded it. A survey holds
// tens of millions of them, so its texts, which the records of a line repeat, are kept in the pool,
// and the one-digit and two-digit fields (increments, indexes) are single bytes.
struct relation_struct {
    double srcLineNumber = 0.0;
    double srcPointNumber = 0.0;
    double rcvLineNumber = 0.0;
    double fromReceiver = 0.0;
    double toReceiver = 0.0;
    std::int32_t posInLine = 0;
    std::int32_t fieldRecord = 0;
    std::int32_t fromChannel = 0;
    std::int32_t toChannel = 0;
    std::int32_t fileLineNumber = 0;
    PooledText<6> tapeNumber;
    PooledText<16> srcLineName;
    PooledText<16> rcvLineName;
    std::int8_t recordIncrement = 0;
    std::int8_t srcPointIndex = 0;
    std::int8_t channelIncrement = 0;
    std::int8_t rcvIndex = 0;
    char instrumentCode = 0;
    bool deleteMark = false;
};
// 78 bytes of fields.
static_assert(sizeof(relation_struct) == 80);

// The records of a line. A read carves the lists of all a file's lines from one block
// (app/CarvedMemory.h); any other list takes its memory from the heap.
using PointList = std::vector<point_struct, Utils::Memory::CarvedAllocator<point_struct>>;
using RelationList = std::vector<relation_struct, Utils::Memory::CarvedAllocator<relation_struct>>;

// How a file is opened. Column values are 1-based record columns, clamped when a file takes them
// over (TFileData::UpdateColumns).
struct SPSFileData_parms_struct {
    // 'S', 'R' or 'X'; anything else makes Open find the type from the file.
    char recordType = 0;
    std::string folder;
    // Name within the folder, or a full path when the folder is empty; "archive.zip > member" names
    // a member of an archive.
    std::string fileName;
    // Observer, not owned; null for none.
    IReadProgress* progress = nullptr;
    // 1 read the file, 2 create a new empty file.
    std::int32_t openMode = 0;
    // 0 a file of the project's lists, 1 and 2 files opened on their own.
    std::int32_t fileKind = 0;
    // 0 source, 1 receiver, 2 relation, 3 auxiliary, -1 none.
    std::int32_t category = 0;
    bool shown = false;
    // 0x00BBGGRR.
    std::int32_t colour = 0;
    // Create mode: replace an existing file instead of choosing a new name.
    bool overwrite = false;
    bool twoDigitPointIndex = false;
    std::int32_t kind1LineCol = 0, kind1LineLen = 0;
    std::int32_t kind2LineCol = 0, kind2LineLen = 0;
    std::int32_t alineCol = 0, alineLen = 0;
    std::int32_t seqCol = 0, seqLen = 0;
    std::int32_t slineCol = 0, slineLen = 0;
    std::int32_t rlineCol = 0, rlineLen = 0;
    // Revision 2.1 files use the configured columns instead of their fixed ones.
    bool overrideV2Cols = false;
    // The writer keeps each line's name as read.
    bool keepLinename = false;
};

}  // namespace Domain::SPS
