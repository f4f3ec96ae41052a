#pragma once
// What the relation check's files share: the searches for the source and receiver lines and points
// that the relation records name, and the plan of the parts.
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "scan/RelationCheck.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace Scan {

using Domain::SPS::point_struct;
using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

// Named rather than anonymous: the parts' plan, declared in the header, holds these.
namespace relation_search {

struct hint_struct {
    std::size_t file = 0;
    std::size_t line = 0;
    std::size_t point = 0;
};

// Sorting orders: a NaN, which equals nothing, sorts after every number instead of breaking the sort.
inline bool KeyLess(double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); }
inline bool KeyLess(std::string_view a, std::string_view b) { return a < b; }

// The lines of each file sorted by key (name or line number), so that a search is a binary search
// instead of a walk over the lines.
template <typename Key>
class LineIndex {
public:
    template <typename KeyOf>
    LineIndex(const std::vector<TFileData*>& files, KeyOf keyOf) : keys_(files.size()), sorted_(files.size()) {
        for (std::size_t f = 0; f < files.size(); ++f) {
            if (!files[f]) continue;
            for (std::size_t l = 0; l < files[f]->lines.size(); ++l) {
                keys_[f].push_back(keyOf(files[f]->lines[l]));
                sorted_[f].push_back({keys_[f].back(), l});
            }
            std::sort(sorted_[f].begin(), sorted_[f].end(), Less);
        }
    }
    std::size_t Files() const { return keys_.size(); }
    // The first line at or after `from` in file f with the key.
    bool FirstFrom(std::size_t f, const Key& key, std::size_t from, std::size_t& found) const {
        // The records of a shot mostly name the lines one after the other.
        for (std::size_t l = from; l < keys_[f].size() && l < from + 2; ++l)
            if (keys_[f][l] == key) {
                found = l;
                return true;
            }
        const auto at = std::lower_bound(sorted_[f].begin(), sorted_[f].end(), std::pair<Key, std::size_t>(key, from), Less);
        if (at == sorted_[f].end() || at->first != key) return false;
        found = at->second;
        return true;
    }

private:
    static bool Less(const std::pair<Key, std::size_t>& a, const std::pair<Key, std::size_t>& b) {
        if (KeyLess(a.first, b.first)) return true;
        if (KeyLess(b.first, a.first)) return false;
        return a.second < b.second;
    }
    std::vector<std::vector<Key>> keys_;
    std::vector<std::vector<std::pair<Key, std::size_t>>> sorted_;
};

// Forward from the hint, later files from their first line; then, when that fails, every file up to
// and including the hint file from its first line, so a line anywhere in the list is found.
template <typename Key>
bool FindLine(const LineIndex<Key>& index, hint_struct& hint, const Key& key, bool* inSequence, bool* forward) {
    auto take = [&](std::size_t f, std::size_t l) {
        if (f != hint.file) hint.line = 0;
        if (l != hint.line) hint.point = 0;
        hint.file = f;
        hint.line = l;
    };
    std::size_t l = 0;
    for (std::size_t f = hint.file; f < index.Files(); ++f) {
        if (!index.FirstFrom(f, key, f == hint.file ? hint.line : 0, l)) continue;
        take(f, l);
        *forward = true;
        return true;
    }
    *forward = false;
    for (std::size_t f = 0; f <= hint.file && f < index.Files(); ++f) {
        if (!index.FirstFrom(f, key, 0, l)) continue;
        if (f == hint.file && inSequence) *inSequence = false;
        take(f, l);
        return true;
    }
    return false;
}

// Point positions of a line by number and index. Records that follow their points' order are found
// next to the hint. A line held by number and index is searched as it stands; for any other line
// the sorted positions are built when a search first needs them. Both are kept by the line's place
// in the file list, and built once for all the threads that search.
class PointIndex {
public:
    explicit PointIndex(const std::vector<TFileData*>& files) : lines_(files.size()) {
        for (std::size_t f = 0; f < files.size(); ++f)
            if (files[f]) lines_[f] = std::make_unique<positions[]>(files[f]->lines.size());
    }
    // Line l of file f, from the hint to the end, then from the start up to the hint; -1 when absent.
    // Whether a point is found does not depend on the hint, only where and whether in sequence.
    long Find(const TLineData& line, std::size_t f, std::size_t l, std::size_t hint, double number, std::int32_t index,
              bool* inSequence) const {
        constexpr std::size_t Near = 4;
        const auto& points = line.points;
        for (std::size_t i = hint; i < points.size() && i < hint + Near; ++i)
            if (points[i].pointNumber == number && points[i].pointIndex == index) return static_cast<long>(i);
        const positions& at = Positions(line, lines_[f][l]);
        std::size_t first = 0;
        if (at.inOrder) {
            // The point's records lie together: the first from the hint on is the first of them or the hint.
            const auto from = std::lower_bound(points.begin(), points.end(), 0, [&](const point_struct& p, int) {
                return Less(p.pointNumber, p.pointIndex, number, index);
            });
            if (from == points.end() || from->pointNumber != number || from->pointIndex != index) return -1;
            first = static_cast<std::size_t>(from - points.begin());
            if (hint <= first) return static_cast<long>(first);
            const auto to = std::upper_bound(from, points.end(), 0, [&](int, const point_struct& p) {
                return Less(number, index, p.pointNumber, p.pointIndex);
            });
            if (hint < static_cast<std::size_t>(to - points.begin())) return static_cast<long>(hint);
        } else {
            const auto& sorted = at.sorted;
            const auto found = std::lower_bound(sorted.begin(), sorted.end(), entry{number, index, hint});
            if (found != sorted.end() && found->number == number && found->index == index)
                return static_cast<long>(found->position);
            // Any before the hint are right before `found`; without one the point is not on the line.
            if (found == sorted.begin() || std::prev(found)->number != number || std::prev(found)->index != index)
                return -1;
            first = std::lower_bound(sorted.begin(), found, entry{number, index, 0})->position;
        }
        if (inSequence) *inSequence = false;
        return static_cast<long>(first);
    }

private:
    struct entry {
        double number;
        std::int32_t index;
        std::size_t position;
        bool operator<(const entry& o) const {
            if (KeyLess(number, o.number)) return true;
            if (KeyLess(o.number, number)) return false;
            if (index != o.index) return index < o.index;
            return position < o.position;
        }
    };
    struct positions {
        std::once_flag known;
        bool inOrder = false;  // the line is held by number and index
        std::vector<entry> sorted;
    };
    static bool Less(double aNumber, std::int32_t aIndex, double bNumber, std::int32_t bIndex) {
        if (KeyLess(aNumber, bNumber)) return true;
        if (KeyLess(bNumber, aNumber)) return false;
        return aIndex < bIndex;
    }
    static const positions& Positions(const TLineData& line, positions& at) {
        std::call_once(at.known, [&] {
            const auto& points = line.points;
            at.inOrder = std::is_sorted(points.begin(), points.end(), [](const point_struct& a, const point_struct& b) {
                return Less(a.pointNumber, a.pointIndex, b.pointNumber, b.pointIndex);
            });
            if (!at.inOrder) {
                at.sorted.reserve(points.size());
                for (std::size_t i = 0; i < points.size(); ++i)
                    at.sorted.push_back({points[i].pointNumber, points[i].pointIndex, i});
                std::sort(at.sorted.begin(), at.sorted.end());
            }
        });
        return at;
    }
    std::vector<std::unique_ptr<positions[]>> lines_;
};

}  // namespace relation_search

struct RelationCheck::plan {
    plan(const TFileData& f, const std::vector<TFileData*>& s, const std::vector<TFileData*>& r, double increment)
        : file(f), sources(s), receivers(r), stationIncrement(increment), sourcePoints(s), receiverPoints(r),
          sourceIndex(s, [](const TLineData& l) { return std::string_view(l.name); }),
          receiverIndex(r, [](const TLineData& l) { return l.lineNumber; }) {}

    // Where a part starts, and the search state the lines before it leave.
    struct part {
        std::size_t from = 0;
        relation_search::hint_struct sourceHint;
        relation_search::hint_struct receiverHint;
    };
    void Plan(std::size_t parts, std::size_t minRecords);
    void Check(std::size_t part, ReportText& report, IScanProgress* progress, ScanStop* stop) const;

    const TFileData& file;
    const std::vector<TFileData*>& sources;
    const std::vector<TFileData*>& receivers;
    const double stationIncrement;
    const relation_search::PointIndex sourcePoints, receiverPoints;
    const relation_search::LineIndex<std::string_view> sourceIndex;
    const relation_search::LineIndex<double> receiverIndex;
    std::vector<part> starts;
};

}  // namespace Scan
