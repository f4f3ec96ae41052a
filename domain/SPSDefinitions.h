#pragma once
// The records of one SPS file in memory: a source or receiver point, a relation, and the parameters
// with which a file is opened. A survey holds millions of points and tens of millions of relations,
// so the records keep their short texts inline and allocate nothing while they are read.
#include "domain/CurrentRecords.h"

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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

// Attribute types 0-5 are stored in a point, 6-10 derived from the previous point, 11-13 the
// comparison values stored in the QC database.
constexpr int AttributeTypeCount = 14;
constexpr int StoredAttributeCount = 6;
bool IsDerivedAttributeType(int type);

// "hh:mm:ss" or "hh:mm:ss.ffffff".
using TimeText = FixedText<15>;

// One source ("S") or receiver ("R") record.
struct point_struct {
    double pointNumber = 0.0;
    double easting = 0.0;
    double northing = 0.0;
    // Seconds since the start of the year.
    double timeOfYear = 0.0;
    double seconds = 0.0;
    // Of the point's line, copied when read.
    double lineNumber = 0.0;
    double gridUnitFactor = 0.0;
    // Intersection points only: the crossing line and its point.
    double otherLineNumber = 0.0;
    double otherPointNumber = 0.0;
    // Static correction, point depth, seismic datum, uphole time, water depth, surface elevation:
    // exactly six once parsed, empty before.
    FixedReals<StoredAttributeCount> attributes;
    // Radial, across, along; empty until loaded from the QC database.
    std::vector<double> compareValues;
    RareValue<Domain::current_data_point_struct> current;

    // Place in file order within the line, from 0.
    std::int32_t posInLine = 0;
    std::int32_t pointIndex = 0;
    std::int32_t dayOfYear = 0;
    // 1-based text line of the file.
    std::int32_t fileLineNumber = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    // Map-canvas position of the last drawing; -1 when not drawn.
    std::int32_t mapX = 0;
    std::int32_t mapY = 0;
    // Non-zero marks the point for removal.
    std::int16_t deleteMark = 0;

    FixedText<2> pointCode;
    // Revision 2.1 only: columns 23-24 as written.
    FixedText<2> indexText;
    TimeText timeText;

    char recordType = 0;
    // Intersection points only: record types of this point's line and of the crossing line.
    char ownType = 0;
    char otherType = 0;
    bool hasTime = false;
    bool drawn = false;
    bool relationMark = false;
    bool replayMark = false;
    bool selected = false;
    bool compareMark = false;
};

// One relation ("X") record: a shot's field record and the spread that recorded it.
struct relation_struct {
    double srcLineNumber = 0.0;
    double srcPointNumber = 0.0;
    double rcvLineNumber = 0.0;
    double fromReceiver = 0.0;
    double toReceiver = 0.0;
    std::int32_t posInLine = 0;
    std::int32_t fieldRecord = 0;
    std::int32_t recordIncrement = 0;
    std::int32_t srcPointIndex = 0;
    std::int32_t fromChannel = 0;
    std::int32_t toChannel = 0;
    std::int32_t channelIncrement = 0;
    std::int32_t rcvIndex = 0;
    std::int32_t deleteMark = 0;
    std::int32_t fileLineNumber = 0;
    FixedText<6> tapeNumber;
    FixedText<16> srcLineName;
    FixedText<16> rcvLineName;
    char instrumentCode = 0;
};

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
