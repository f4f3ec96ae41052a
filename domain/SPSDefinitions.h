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

// A list of at most N reals kept inside the record, used like a vector; values past N are ignored.
template <std::size_t N>
class FixedReals {
public:
    FixedReals() = default;
    FixedReals(std::initializer_list<double> values) { assign(values.begin(), values.end()); }  // NOLINT
    FixedReals& operator=(std::initializer_list<double> values) {
        assign(values.begin(), values.end());
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    static constexpr std::size_t capacity() { return N; }
    double& operator[](std::size_t i) { return values_[i]; }
    double operator[](std::size_t i) const { return values_[i]; }
    double* begin() { return values_.data(); }
    double* end() { return values_.data() + size_; }
    const double* begin() const { return values_.data(); }
    const double* end() const { return values_.data() + size_; }
    std::vector<double> vector() const { return {begin(), end()}; }
    // Values past the new size are dropped; new ones are 0.
    void resize(std::size_t n) {
        n = std::min(n, N);
        for (std::size_t i = size_; i < n; ++i)
            values_[i] = 0.0;
        size_ = static_cast<std::uint8_t>(n);
    }
    // All N values, none zeroed first.
    void assignAll(const std::array<double, N>& values) {
        values_ = values;
        size_ = static_cast<std::uint8_t>(N);
    }
    void assign(std::size_t n, double value) {
        size_ = static_cast<std::uint8_t>(std::min(n, N));
        std::fill_n(values_.begin(), size_, value);
    }
    template <typename It>
    void assign(It first, It last) {
        size_ = 0;
        for (; first != last; ++first)
            push_back(*first);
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
    friend bool operator==(const FixedReals& a, const std::vector<double>& b) {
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

// Radial, across and along differences of a point, as a comparison QC stored them.
using CompareReals = FixedReals<3>;

// What a few points carry beyond their record columns: the comparison values loaded from the QC
// database, an ocean current (source shots), the crossing of a computed intersection point.
struct point_extras_struct {
    RareValue<Domain::current_data_point_struct> current;
    RareValue<crossing_struct> crossing;
    CompareReals compareValues;
};

// One source ("S") or receiver ("R") record. A survey holds millions of them, so a record keeps only
// what its own record columns say: what the line gives (line number, grid unit factor) is read from
// the line, what few points carry lies in one block of extras that the others do not have, the time
// text is made from the time fields, and the small fields are as narrow as their columns (a day of 3
// digits, an hour of 2). The fields are ordered to leave no padding: the reals, then the small
// fields, the first of which sit in the tail padding of attributes; the pointer to the extras last.
// They are plain values, so that a record is copied or moved as one block and its pointer.
struct point_fields {
    double pointNumber = 0.0;
    double easting = 0.0;
    double northing = 0.0;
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
};

struct point_struct : point_fields {
    // Every field has its initializer. Provided, so that a record made empty (a read makes one for
    // every record) gets those alone, not a zeroing of all its bytes before them as well.
    point_struct() noexcept {}

    // Read through the accessors below, which give empty values where a point has no extras.
    RareValue<point_extras_struct> extras;

    // Empty until loaded from the QC database.
    const CompareReals& compareValues() const { return extras->compareValues; }
    CompareReals& EditCompareValues() { return extras.Edit().compareValues; }
    const RareValue<Domain::current_data_point_struct>& current() const { return extras->current; }
    Domain::current_data_point_struct& EditCurrent() { return extras.Edit().current.Edit(); }
    // Intersection points only.
    const RareValue<crossing_struct>& crossing() const { return extras->crossing; }
    crossing_struct& EditCrossing() { return extras.Edit().crossing.Edit(); }
    // Drops the compare values, and the extras once nothing is left in them.
    void ClearCompareValues();

    // "hh:mm:ss", or "hh:mm:ss.ffffff" with precise seconds, from hour, minute and seconds; empty
    // until the time is set.
    TimeText timeText() const;
    // Hour, minute and seconds from a time text as the columns hold it (2 digits, ':', 2 digits,
    // ':', the seconds), then hasTime with the day.
    void SetTimeText(std::string_view text, bool precise);
    // hasTime from the day, hour, minute and seconds.
    void SettleTime() { hasTime = TimeFieldsSet(); }
    // Seconds since the start of the year, from the same fields; 0 when they hold no time.
    double timeOfYear() const {
        return TimeFieldsSet() ? (dayOfYear - 1) * 86400.0 + hour * 3600.0 + minute * 60.0 + seconds : 0.0;
    }
    // Whether the day and time fields hold a time at all.
    bool TimeFieldsSet() const { return dayOfYear != 0 || hour != 0 || minute != 0 || seconds != 0.0; }
};
// 109 bytes of fields; a change that adds padding or a field shows here.
static_assert(sizeof(point_struct) == 112);
static_assert(std::is_nothrow_move_constructible_v<point_struct> && std::is_nothrow_move_assignable_v<point_struct>);
static_assert(std::is_trivially_copyable_v<point_fields>);

// A channel number, held in 24 bits at their limits (a record's 5 columns need 17).
constexpr long long ChannelLimit = (1LL << 23) - 1;
inline std::int32_t HeldChannel(long long value) {
    return static_cast<std::int32_t>(std::clamp(value, -ChannelLimit - 1, ChannelLimit));
}

// One relation ("X") record: a shot's field record and the spread that recorded it. A survey holds
// tens of millions of them, so a record keeps only what differs within its line: a relation line is
// the records of one source line name, so the source line's name and number are the line's. Its
// texts, which the records of a line repeat, are kept in the pool, the one-digit and two-digit
// fields (increments, indexes) are single bytes, the channels share their words with the
// increments, and a record's place in its line is its place in the line's list (relations are never
// sorted).
struct relation_struct {
    double srcPointNumber = 0.0;
    double rcvLineNumber = 0.0;
    double fromReceiver = 0.0;
    double toReceiver = 0.0;
    std::int32_t fieldRecord = 0;
    std::int32_t fileLineNumber = 0;
    PooledText<6> tapeNumber;
    PooledText<16> rcvLineName;
    // Set through HeldChannel and Held<std::int8_t>.
    std::int32_t fromChannel : 24 = 0;
    std::int32_t recordIncrement : 8 = 0;
    std::int32_t toChannel : 24 = 0;
    std::int32_t channelIncrement : 8 = 0;
    std::int8_t srcPointIndex = 0;
    std::int8_t rcvIndex = 0;
    char instrumentCode = 0;
    bool deleteMark = false;
};
// 60 bytes of fields.
static_assert(sizeof(relation_struct) == 64);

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
