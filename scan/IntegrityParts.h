#pragma once
// What the files of the line checks share: the number forms of a line's report, the orders a line's
// points are walked in, the report parts that source and receiver lines have alike, and the progress
// step of the point loops.
#include "domain/SPSLineData.h"
#include "scan/Integrity.h"
#include "scan/ScanStop.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Scan {

class ReportText;

namespace IntegrityParts {

using Domain::SPS::point_struct;
using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

inline const char* NumberFormat(const TLineData& line) { return line.revision == 1 ? "%.0f" : "%.2f"; }

inline std::string Number(const TLineData& line, double value) {
    char text[64];
    std::snprintf(text, sizeof text, NumberFormat(line), value);
    return text;
}

inline const char* Kind(const TLineData& line) { return line.recordType == 'S' ? "shot" : "station"; }

inline bool InList(const std::vector<std::string>& list, std::string_view code) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

// A pooled name's length for "%.*s": the name is written without a copy of its own.
template <typename Text>
int Size(const Text& text) {
    return static_cast<int>(text.view().size());
}

inline long long Record(std::int32_t posInLine) { return static_cast<long long>(posInLine) + 1; }

// A line's points in one order, as positions into line.points: the checks walk the order without
// moving the records, which are left as the file held them.
using PointOrder = std::vector<const point_struct*>;

inline PointOrder CurrentOrder(const TLineData& line) {
    PointOrder order;
    order.reserve(line.points.size());
    for (const point_struct& point : line.points) order.push_back(&point);
    return order;
}

template <typename Less>
void SortOrder(PointOrder& order, Less less) {
    const auto byPoint = [&](const point_struct* a, const point_struct* b) { return less(*a, *b); };
    if (!std::is_sorted(order.begin(), order.end(), byPoint)) std::stable_sort(order.begin(), order.end(), byPoint);
}

// Record order from the last order the checks used: the points move only when the file did not
// hold them in that order already. Where the points of `order` went, in its order; empty when
// nothing moved.
HeldOrder LeaveInRecordOrder(TLineData& line, PointOrder order);
// The points by number and index, from the order the line held them before it was put in record
// order (or from the order it is in, without held orders).
PointOrder NumberOrder(const TLineData& line, const HeldOrder* held);

// Entries kept in ascending index order, as few as the indexes a line uses.
template <typename T>
T& ByIndex(std::vector<std::pair<std::int32_t, T>>& entries, std::int32_t index) {
    auto at = std::lower_bound(entries.begin(), entries.end(), index,
                               [](const std::pair<std::int32_t, T>& e, std::int32_t i) { return e.first < i; });
    if (at == entries.end() || at->first != index) at = entries.insert(at, {index, T{}});
    return at->second;
}

// The valid and killed counts, index ranges and missing points, as the settings ask for them.
void PointSummaries(const TLineData& line, const PointOrder& order, const integrity_settings& s, double increment,
                    ReportText& report, line_counts& counts, bool& exception);
// A point that the number order puts right after one of the same number and index (for stations
// also the same code: the records of one station group share number and index) is a record twice.
bool Duplicates(const TLineData& line, const PointOrder& order, ReportText& report);

class Progress {
public:
    Progress(IScanProgress* sink, int step, ScanStop* stop = nullptr) : sink_(sink), step_(step), stop_(stop) {}
    // False once the scan is stopped: the loop ends there.
    bool Point() {
        if (sink_ && ++count_ == step_) {
            sink_->Advance(step_);
            count_ = 0;
        }
        return !stop_ || (++points_ & StopEvery) != 0 || !stop_->Stopped();
    }

private:
    static constexpr unsigned StopEvery = 4095;
    IScanProgress* sink_;
    int step_;
    int count_ = 0;
    ScanStop* stop_;
    unsigned points_ = 0;
};

}  // namespace IntegrityParts

}  // namespace Scan
