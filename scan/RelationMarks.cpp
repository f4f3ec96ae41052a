#include "scan/RelationMarks.h"

#include "app/FreshMemory.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Scan {

using Domain::SPS::point_struct;
using Domain::SPS::relation_struct;
using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

namespace {

bool Between(double value, double a, double b) { return value >= std::min(a, b) && value <= std::max(a, b); }

void ClearLineMarks(TLineData& line) {
    // Written only where set: most records then stay as they were, and are not written back.
    for (point_struct& point : line.points)
        if (point.relationMark) point.relationMark = false;
}

// A line the marking reaches: cleared the first time when the caller keeps the reached lines.
void Reach(TLineData& line, std::size_t at, std::vector<char>* reached) {
    if (!reached || at >= reached->size() || (*reached)[at]) return;
    ClearLineMarks(line);
    (*reached)[at] = 1;
}

}  // namespace

void ClearRelationMarks(const FileList& files) {
    for (TFileData* file : files) {
        if (!file) continue;
        for (TLineData& line : file->lines) ClearLineMarks(line);
    }
}

int MarkRelatedReceivers(const TLineData& shotLine, const point_struct& shot, const FileList& relationFiles,
                         TFileData& receiverFile, std::vector<char>* reached) {
    int marked = 0;
    for (const TFileData* x : relationFiles) {
        if (!x) continue;
        for (const TLineData& xLine : x->lines) {
            for (const relation_struct& r : xLine.relations) {
                if (r.srcLineNumber != shotLine.lineNumber || r.srcPointNumber != shot.pointNumber ||
                    r.srcPointIndex != shot.pointIndex)
                    continue;
                for (std::size_t l = 0; l < receiverFile.lines.size(); ++l) {
                    TLineData& line = receiverFile.lines[l];
                    if (line.lineNumber != r.rcvLineNumber) continue;
                    Reach(line, l, reached);
                    for (point_struct& p : line.points) {
                        if (p.relationMark || p.pointIndex != r.rcvIndex ||
                            !Between(p.pointNumber, r.fromReceiver, r.toReceiver))
                            continue;
                        p.relationMark = true;
                        ++marked;
                    }
                }
            }
        }
    }
    return marked;
}

int MarkRelatedSources(const TLineData& receiverLine, const point_struct& receiver, const FileList& relationFiles,
                       TFileData& sourceFile, std::vector<char>* reached) {
    int marked = 0;
    for (const TFileData* x : relationFiles) {
        if (!x) continue;
        for (const TLineData& xLine : x->lines) {
            for (const relation_struct& r : xLine.relations) {
                if (r.rcvLineNumber != receiverLine.lineNumber || r.rcvIndex != receiver.pointIndex ||
                    !Between(receiver.pointNumber, r.fromReceiver, r.toReceiver))
                    continue;
                for (std::size_t l = 0; l < sourceFile.lines.size(); ++l) {
                    TLineData& line = sourceFile.lines[l];
                    if (line.lineNumber != xLine.lineNumber) continue;
                    Reach(line, l, reached);
                    for (point_struct& p : line.points) {
                        if (p.relationMark || p.pointNumber != r.srcPointNumber || p.pointIndex != r.srcPointIndex)
                            continue;
                        p.relationMark = true;
                        ++marked;
                    }
                }
            }
        }
    }
    return marked;
}

namespace {

// Points of one kind by (line number, point index, point number), with their place in the order
// the gather file lists them. A NaN takes part in no comparison that marks, so it is left out.
struct point_key {
    double line;
    std::int32_t index;
    double number;
    std::size_t ordinal;
};

bool PointKeyLess(const point_key& a, const point_key& b) {
    if (a.line != b.line) return a.line < b.line;
    if (a.index != b.index) return a.index < b.index;
    return a.number < b.number;
}

bool Usable(double value) { return !std::isnan(value); }

// Every point of the files, and their number.
std::vector<point_key> SortedPoints(const FileList& files, std::size_t& count) {
    std::vector<point_key> keys;
    count = 0;
    for (const TFileData* file : files)
        if (file)
            for (const TLineData& line : file->lines) count += line.points.size();
    keys.reserve(count);
    Utils::Memory::GatherIntoHugePages(keys.data(), keys.capacity() * sizeof(point_key));
    count = 0;
    for (const TFileData* file : files) {
        if (!file) continue;
        for (const TLineData& line : file->lines)
            for (const point_struct& p : line.points) {
                if (Usable(line.lineNumber) && Usable(p.pointNumber)) keys.push_back({line.lineNumber, p.pointIndex, p.pointNumber, count});
                ++count;
            }
    }
    std::sort(keys.begin(), keys.end(), PointKeyLess);
    return keys;
}

// The receiver range of a relation record as the marks compare it: a station inside both ends.
struct span_struct {
    double low;
    double high;
};

span_struct Span(const relation_struct& r) { return {std::min(r.fromReceiver, r.toReceiver), std::max(r.fromReceiver, r.toReceiver)}; }

// The sorted points of each line number and index as one stretch of them, so that a search for a
// span looks up its line among the few lines and then searches that line's points alone: a search
// over all the points of a survey misses the cache at nearly every step.
class LineStretches {
public:
    explicit LineStretches(const std::vector<point_key>& points) : points_(points) {
        for (std::size_t i = 0; i < points.size(); ++i)
            if (stretches_.empty() || points[i].line != stretches_.back().line || points[i].index != stretches_.back().index)
                stretches_.push_back({points[i].line, points[i].index, i, i + 1});
            else
                stretches_.back().last = i + 1;
    }

    // Positions [first, last) of the points of one line number and index whose numbers lie in the span.
    std::pair<std::size_t, std::size_t> PointsIn(double line, std::int32_t index, const span_struct& span) {
        const stretch* found = Find(line, index);
        if (!found) return {0, 0};
        const auto begin = points_.begin() + static_cast<std::ptrdiff_t>(found->first);
        const auto end = points_.begin() + static_cast<std::ptrdiff_t>(found->last);
        const auto first = std::lower_bound(begin, end, span.low, [](const point_key& p, double v) { return p.number < v; });
        const auto last = std::upper_bound(first, end, span.high, [](double v, const point_key& p) { return v < p.number; });
        return {static_cast<std::size_t>(first - points_.begin()), static_cast<std::size_t>(last - points_.begin())};
    }

private:
    struct stretch {
        double line;
        std::int32_t index;
        std::size_t first;
        std::size_t last;
    };
    static bool Less(const stretch& s, double line, std::int32_t index) {
        return s.line != line ? s.line < line : s.index < index;
    }
    // Records of one shot or one receiver line come together, so the stretch found last is tried first.
    const stretch* Find(double line, std::int32_t index) {
        if (last_ < stretches_.size() && stretches_[last_].line == line && stretches_[last_].index == index)
            return &stretches_[last_];
        const auto at = std::lower_bound(stretches_.begin(), stretches_.end(), std::pair(line, index),
                                         [](const stretch& s, const std::pair<double, std::int32_t>& key) {
                                             return Less(s, key.first, key.second);
                                         });
        if (at == stretches_.end() || at->line != line || at->index != index) return nullptr;
        last_ = static_cast<std::size_t>(at - stretches_.begin());
        return &*at;
    }

    const std::vector<point_key>& points_;
    std::vector<stretch> stretches_;
    std::size_t last_ = 0;
};

// A relation record reduced to what a gather compares: the shot it belongs to, the receiver line
// and index it reaches and its span.
struct reach_struct {
    point_key shot;
    double rcvLine;
    std::int32_t rcvIndex;
    // Receiver gather: the source points of the shot.
    std::int32_t weight;
    span_struct span;
};

bool ReachLess(const reach_struct& a, const reach_struct& b) {
    if (PointKeyLess(a.shot, b.shot)) return true;
    if (PointKeyLess(b.shot, a.shot)) return false;
    if (a.rcvLine != b.rcvLine) return a.rcvLine < b.rcvLine;
    if (a.rcvIndex != b.rcvIndex) return a.rcvIndex < b.rcvIndex;
    return a.span.low < b.span.low;
}

bool SameShot(const reach_struct& a, const reach_struct& b) { return !PointKeyLess(a.shot, b.shot) && !PointKeyLess(b.shot, a.shot); }
bool SameTarget(const reach_struct& a, const reach_struct& b) { return a.rcvLine == b.rcvLine && a.rcvIndex == b.rcvIndex; }

// The records of the relation files; the shot's line number is the record's own (shot gather) or
// its relation line's (receiver gather), as the marks take it.
std::vector<reach_struct> Reaches(const FileList& relationFiles, bool lineOfRecord) {
    std::vector<reach_struct> reaches;
    std::size_t count = 0;
    for (const TFileData* x : relationFiles)
        if (x)
            for (const TLineData& xLine : x->lines) count += xLine.relations.size();
    reaches.reserve(count);
    Utils::Memory::GatherIntoHugePages(reaches.data(), reaches.capacity() * sizeof(reach_struct));
    for (const TFileData* x : relationFiles) {
        if (!x) continue;
        for (const TLineData& xLine : x->lines)
            for (const relation_struct& r : xLine.relations) {
                const double shotLine = lineOfRecord ? r.srcLineNumber : xLine.lineNumber;
                const span_struct span = Span(r);
                if (!Usable(shotLine) || !Usable(r.srcPointNumber) || !Usable(r.rcvLineNumber) || !Usable(span.low) ||
                    !Usable(span.high))
                    continue;
                reaches.push_back({{shotLine, r.srcPointIndex, r.srcPointNumber, 0}, r.rcvLineNumber, r.rcvIndex, 0, span});
            }
    }
    // Files list the records shot by shot: then only each shot's few records need sorting.
    const auto shotLess = [](const reach_struct& a, const reach_struct& b) { return PointKeyLess(a.shot, b.shot); };
    if (!std::is_sorted(reaches.begin(), reaches.end(), shotLess)) {
        std::sort(reaches.begin(), reaches.end(), ReachLess);
        return reaches;
    }
    for (auto first = reaches.begin(); first != reaches.end();) {
        const auto last = std::upper_bound(first, reaches.end(), *first, shotLess);
        std::sort(first, last, ReachLess);
        first = last;
    }
    return reaches;
}

// Calls `merged(reach, span)` once per run of overlapping spans of the same shot, receiver line and
// index in reaches[from, to), so that a station two records reach is counted once.
template <typename Merged>
void MergeSpans(const std::vector<reach_struct>& reaches, std::size_t from, std::size_t to, Merged merged) {
    for (std::size_t i = from; i < to;) {
        span_struct span = reaches[i].span;
        std::size_t j = i + 1;
        for (; j < to && SameTarget(reaches[i], reaches[j]) && reaches[j].span.low <= span.high; ++j)
            span.high = std::max(span.high, reaches[j].span.high);
        merged(reaches[i], span);
        i = j;
    }
}

}  // namespace

std::vector<int> ShotGatherCounts(const FileList& sourceFiles, const FileList& relationFiles,
                                  const FileList& receiverFiles) {
    std::size_t receiverCount = 0, shotCount = 0;
    const std::vector<point_key> receivers = SortedPoints(receiverFiles, receiverCount);
    const std::vector<point_key> shots = SortedPoints(sourceFiles, shotCount);
    const std::vector<reach_struct> reaches = Reaches(relationFiles, true);
    LineStretches receiverLines(receivers);
    std::vector<int> counts(shotCount, 0);
    std::size_t s = 0;
    for (std::size_t i = 0; i < reaches.size();) {
        std::size_t end = i + 1;
        while (end < reaches.size() && SameShot(reaches[i], reaches[end])) ++end;
        long long reached = 0;
        MergeSpans(reaches, i, end, [&](const reach_struct& reach, const span_struct& span) {
            const auto [first, last] = receiverLines.PointsIn(reach.rcvLine, reach.rcvIndex, span);
            reached += static_cast<long long>(last - first);
        });
        // Every source point of this shot, duplicates too, gets the count.
        while (s < shots.size() && PointKeyLess(shots[s], reaches[i].shot)) ++s;
        for (; s < shots.size() && !PointKeyLess(reaches[i].shot, shots[s]); ++s)
            counts[shots[s].ordinal] = static_cast<int>(reached);
        i = end;
    }
    return counts;
}

std::vector<int> ReceiverGatherCounts(const FileList& receiverFiles, const FileList& relationFiles,
                                      const FileList& sourceFiles) {
    std::size_t receiverCount = 0, shotCount = 0;
    const std::vector<point_key> receivers = SortedPoints(receiverFiles, receiverCount);
    const std::vector<point_key> shots = SortedPoints(sourceFiles, shotCount);
    std::vector<reach_struct> reaches = Reaches(relationFiles, false);
    LineStretches receiverLines(receivers);
    // Each record's weight, the source points of its shot, found in one walk along both lists in
    // shot order instead of a search per record.
    for (std::size_t i = 0, s = 0; i < reaches.size(); ++i) {
        while (s < shots.size() && PointKeyLess(shots[s], reaches[i].shot)) ++s;
        std::size_t end = s;
        while (end < shots.size() && !PointKeyLess(reaches[i].shot, shots[end])) ++end;
        reaches[i].weight = static_cast<std::int32_t>(end - s);
    }
    // Ordered by receiver line and index first, each shot's spans together within them.
    std::sort(reaches.begin(), reaches.end(), [](const reach_struct& a, const reach_struct& b) {
        if (a.rcvLine != b.rcvLine) return a.rcvLine < b.rcvLine;
        if (a.rcvIndex != b.rcvIndex) return a.rcvIndex < b.rcvIndex;
        return ReachLess(a, b);
    });
    // Each source point a record names is one shot more for every station its merged spans reach:
    // added at the first such station and taken off after the last, then summed along the stations.
    std::vector<long long> steps(receivers.size() + 1, 0);
    for (std::size_t i = 0; i < reaches.size();) {
        std::size_t end = i + 1;
        while (end < reaches.size() && SameShot(reaches[i], reaches[end]) && SameTarget(reaches[i], reaches[end])) ++end;
        const long long weight = reaches[i].weight;
        if (weight > 0)
            MergeSpans(reaches, i, end, [&](const reach_struct& reach, const span_struct& span) {
                const auto [first, last] = receiverLines.PointsIn(reach.rcvLine, reach.rcvIndex, span);
                if (first == last) return;
                steps[first] += weight;
                steps[last] -= weight;
            });
        i = end;
    }
    std::vector<int> counts(receiverCount, 0);
    long long running = 0;
    for (std::size_t i = 0; i < receivers.size(); ++i) {
        running += steps[i];
        counts[receivers[i].ordinal] = static_cast<int>(running);
    }
    return counts;
}

}  // namespace Scan
