/*
 * Turns the in-memory store into the nodes of a contents tree, without reordering the store
 * itself. BuildContents walks the categories through FileCount and FileAt, sorts positions of
 * lines and, on request, file nodes, using CompareLines and CompareFiles. Both comparisons first
 * replace the Default order by one that depends on the record type. The access functions check
 * each position against the store's present size, so one that has gone out of range yields null.
 */
#include "database/DatabaseContents.h"

#include "app/StringUtils.h"
#include "domain/SPSFileData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace Database {

using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

const char* const CategoryNames[CategoryCount] = {"Source", "Receiver", "Relation", "AuxilIary"};

namespace {

// Compares with < alone, which avoids the overflow that subtracting could bring. Values that
// cannot be ordered, such as a NaN, count as equal.
template <typename T>
int Sign(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Whole days first, the time only on the same day.
int CompareDayTime(int dayA, double timeA, int dayB, double timeB) {
    // Day 5 at time 100 comes before day 6 at time 3, since the times are not looked at when the
    // days differ.
    const int days = Sign(dayA, dayB);
    return days != 0 ? days : Sign(timeA, timeB);
}

// Default means by number for record type 'R' and by time for the others; an explicit order is
// kept.
SortOrder Resolved(SortOrder order, char recordType) {
    if (order != SortOrder::Default)
        return order;
    return recordType == 'R' ? SortOrder::Number : SortOrder::Time;
}

// The smallest key among the file's lines; 0 for a file without lines.
template <typename Key>
auto Smallest(const TFileData& file, Key key) -> decltype(key(file.lines.front())) {
    // The first line's key replaces the initial zero, so keys 12, 7 and 9 give 7 and not 0.
    decltype(key(file.lines.front())) smallest{};
    for (std::size_t i = 0; i < file.lines.size(); ++i)
        smallest = i == 0 ? key(file.lines[i]) : std::min(smallest, key(file.lines[i]));
    return smallest;
}

}  // namespace

// Only the record type of a resolves Default, so lines compared in one sort should share their
// type, or the order could depend on which comes first.
int CompareLines(const TLineData& a, const TLineData& b, SortOrder order) {
    switch (Resolved(order, a.recordType)) {
    case SortOrder::Sequence:
        return Sign(a.sequence, b.sequence);
    case SortOrder::Number:
        return Sign(a.lineNumber, b.lineNumber);
    default:
        return CompareDayTime(a.firstDay, a.firstTime, b.firstDay, b.firstTime);
    }
}

int CompareFiles(const TFileData& a, const TFileData& b, SortOrder order) {
    switch (Resolved(order, a.recType)) {
    case SortOrder::Sequence: {
        const auto sequence = [](const TLineData& l) { return l.sequence; };
        return Sign(Smallest(a, sequence), Smallest(b, sequence));
    }
    case SortOrder::Number: {
        const auto number = [](const TLineData& l) { return l.lineNumber; };
        return Sign(Smallest(a, number), Smallest(b, number));
    }
    // Time uses the file's own first day and time, unlike the other orders, which search its
    // lines.
    default:
        return CompareDayTime(a.firstDay, a.firstTime, b.firstDay, b.firstTime);
    }
}

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3", and 12.50 gives "12.5".
// Very large or small values come out with an exponent, and infinities and NaN as "0".
std::string ShortestNumber(double value) {
    if (!std::isfinite(value))
        return "0";
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

bool HoldsUnsavedFiles(App::OpenProjectState& state) {
    for (int c = 0; c < CategoryCount; ++c)
        for (int f = 0; f < FileCount(state, c); ++f)
            if (const TFileData* file = FileAt(state, c, f); file && file->HoldsUnsavedEdits())
                return true;
    return false;
}

int FileCount(App::OpenProjectState& state, int category) {
    if (category < 0 || category >= CategoryCount)
        return 0;
    const int count = state.LoadedFileCount[static_cast<std::size_t>(category)];
    // The loaded count is limited to the files the list holds: a count of 5 over 3 files gives 3,
    // a negative one 0.
    return std::clamp(count, 0, static_cast<int>(state.Files(category).Size()));
}

TFileData* FileAt(App::OpenProjectState& state, int category, int file) {
    if (file < 0 || file >= FileCount(state, category))
        return nullptr;
    return &state.Files(category)[static_cast<std::size_t>(file)];
}

// The pointer is for immediate use, since a change to the file's line list can invalidate it.
TLineData* LineAt(App::OpenProjectState& state, int category, int file, int line) {
    TFileData* data = FileAt(state, category, file);
    if (!data || line < 0 || line >= static_cast<int>(data->lines.size()))
        return nullptr;
    return &data->lines[static_cast<std::size_t>(line)];
}

std::vector<ContentsCategory> BuildContents(App::OpenProjectState& state, SortOrder order, bool sortFiles) {
    std::vector<ContentsCategory> categories(CategoryCount);
    for (int c = 0; c < CategoryCount; ++c) {
        ContentsCategory& category = categories[static_cast<std::size_t>(c)];
        category.text = CategoryNames[c];
        const int count = FileCount(state, c);
        for (int f = 0; f < count; ++f) {
            // The index stays below FileCount, so FileAt cannot return null here.
            TFileData& file = *FileAt(state, c, f);
            ContentsFile node;
            node.file = f;
            node.text = file.name;
            node.image = file.HoldsUnsavedEdits() ? ImageModified : ImageSaved;
            // Positions are sorted in place of the lines. First times 30, 10 and 20 give the order
            // 1, 2, 0, and the stable sort keeps lines with equal keys in store order.
            std::vector<int> order_(file.lines.size());
            std::iota(order_.begin(), order_.end(), 0);
            std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
                return CompareLines(file.lines[static_cast<std::size_t>(a)], file.lines[static_cast<std::size_t>(b)], order) < 0;
            });
            for (int l : order_)
                node.lines.push_back({l, Utils::Trim(file.lines[static_cast<std::size_t>(l)].name), ImageLine});
            // A single modified file is enough to mark its whole category.
            if (node.image == ImageModified)
                category.image = ImageModified;
            category.files.push_back(std::move(node));
        }
        // The nodes move during this sort, so each is compared through its stored file position
        // and not through its place in the list.
        if (sortFiles)
            std::stable_sort(category.files.begin(), category.files.end(), [&](const ContentsFile& a, const ContentsFile& b) {
                return CompareFiles(*FileAt(state, c, a.file), *FileAt(state, c, b.file), order) < 0;
            });
    }
    return categories;
}

}  // namespace Database
