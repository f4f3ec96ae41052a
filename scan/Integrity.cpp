#include "scan/Integrity.h"

#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "domain/SPSReadHooks.h"
#include "domain/SPSUtils.h"
#include "project/ProjectParms.h"
#include "scan/ReportText.h"

#include <strings.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>

namespace Scan {

namespace {

using Domain::SPS::point_struct;
using Domain::SPS::relation_struct;
using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

constexpr double NoPoint = -999999999.9;

// The value as it reads back from its text form.
double RoundTrip(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return std::strtod(text, nullptr);
}

const char* NumberFormat(const TLineData& line) { return line.revision == 1 ? "%.0f" : "%.2f"; }

std::string Number(const TLineData& line, double value) {
    char text[64];
    std::snprintf(text, sizeof text, NumberFormat(line), value);
    return text;
}

const char* Kind(const TLineData& line) { return line.recordType == 'S' ? "shot" : "station"; }

bool InList(const std::vector<std::string>& list, std::string_view code) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

// A pooled name's length for "%.*s": the name is written without a copy of its own.
template <typename Text>
int Size(const Text& text) {
    return static_cast<int>(text.view().size());
}

long long Record(std::int32_t posInLine) { return static_cast<long long>(posInLine) + 1; }

// A line's points in one order, as positions into line.points: the checks walk the order without
// moving the records, which are left as the file held them.
using PointOrder = std::vector<const point_struct*>;

PointOrder CurrentOrder(const TLineData& line) {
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
HeldOrder LeaveInRecordOrder(TLineData& line, PointOrder order) {
    bool inOrder = true;
    for (std::size_t i = 1; inOrder && i < line.points.size(); ++i)
        inOrder = line.points[i - 1].posInLine < line.points[i].posInLine;
    if (inOrder) return {};
    // A range that spans the line from end to end still does after the move: QC reads a range whose
    // ends are not the line's first and last point as one narrowed by hand.
    const bool wholeLine = !line.points.empty() && line.qcFirstPoint == line.points.front().pointNumber &&
                           line.qcLastPoint == line.points.back().pointNumber;
    const auto positionOf = [&](const point_struct* point) {
        return static_cast<std::uint32_t>(point - line.points.data());
    };
    HeldOrder held(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) held[i] = positionOf(order[i]);
    SortOrder(order, Domain::SPS::ReadOrderLess);
    std::vector<std::uint32_t> moved(line.points.size());
    Domain::SPS::PointList points;
    points.reserve(order.size());
    for (const point_struct* point : order) {
        moved[positionOf(point)] = static_cast<std::uint32_t>(points.size());
        points.push_back(std::move(line.points[positionOf(point)]));
    }
    line.points = std::move(points);
    if (wholeLine) line.ResetQCRange();
    for (std::uint32_t& position : held) position = moved[position];
    return held;
}

// The points in the order the line held them before it was put in record order.
PointOrder HeldPoints(const TLineData& line, const HeldOrder* held) {
    if (!held || held->empty()) return CurrentOrder(line);
    PointOrder order;
    order.reserve(held->size());
    for (const std::uint32_t position : *held) order.push_back(&line.points[position]);
    return order;
}

PointOrder NumberOrder(const TLineData& line, const HeldOrder* held) {
    PointOrder order = HeldPoints(line, held);
    SortOrder(order, Domain::SPS::ReceiverPointLess);
    return order;
}

int KilledPoints(const TLineData& line, const PointOrder& order, const integrity_settings& s, ReportText& report);
void PointIndexes(const TLineData& line, const PointOrder& order, double increment, ReportText& report);
bool MissingPoints(const TLineData& line, const PointOrder& order, double increment, ReportText& report);

void PointSummaries(const TLineData& line, const PointOrder& order, const integrity_settings& s, double increment,
                    ReportText& report, line_counts& counts, bool& exception) {
    if (s.CountValidKilledPoints) counts.killed = KilledPoints(line, order, s, report);
    if (s.ListIndexRanges) PointIndexes(line, order, increment, report);
    if (s.ListMissingPoints && MissingPoints(line, order, increment, report)) exception = true;
}

class Progress {
public:
    Progress(IScanProgress* sink, int step) : sink_(sink), step_(step) {}
    void Point() {
        if (sink_ && ++count_ == step_) {
            sink_->Advance(step_);
            count_ = 0;
        }
    }

private:
    IScanProgress* sink_;
    int step_;
    int count_ = 0;
};

}  // namespace

integrity_settings IntegritySettings(const proj_parms_struct& p) {
    integrity_settings s;
    s.CheckTimeIncrement = p.Check_Time_Increment;
    s.CheckPointIncrement = p.Check_Point_Increment;
    s.CheckIndexIncrement = p.Check_Index_Increment;
    s.CheckFirstIndex = p.Check_First_Index;
    s.CheckLineIncrement = p.Check_Line_Increment;
    s.CheckInstrumentCodes = p.Check_Instrument_Codes;
    s.CountValidKilledPoints = p.Count_Valid_Killed_Points;
    s.ListIndexRanges = p.List_Index_Ranges;
    s.ListMissingPoints = p.List_Missing_Points;
    s.NumComponents = p.Num_Components;
    s.KilledCodes = p.Killed_Codes;
    s.KilledIndexes = p.Killed_Indexes;
    s.SourceIncrement = std::fabs(RoundTrip(p.Sp_Inc));
    s.StationIncrement = std::fabs(RoundTrip(p.Rx_Inc));
    s.LineIncrement = RoundTrip(p.Rline_Inc);
    return s;
}

std::vector<std::string> CollectCodes(const std::vector<TFileData*>& files) {
    std::vector<std::string> codes;
    // Neighbouring points mostly share their code: only a change of code needs a look at the list.
    std::string_view previous;
    for (const TFileData* file : files) {
        if (!file) continue;
        for (const TLineData& line : file->lines)
            for (const point_struct& point : line.points) {
                const std::string_view code = point.pointCode.view();
                if (!codes.empty() && code == previous) continue;
                if (!InList(codes, code)) codes.push_back(point.pointCode.str());
                previous = code;
            }
    }
    return codes;
}

std::vector<HeldOrder> PutInRecordOrder(TFileData& file) {
    std::vector<HeldOrder> held;
    held.reserve(file.lines.size());
    for (TLineData& line : file.lines) held.push_back(LeaveInRecordOrder(line, CurrentOrder(line)));
    return held;
}

int ReportValidKilledPoints(const TLineData& line, const integrity_settings& s, ReportText& report) {
    return KilledPoints(line, CurrentOrder(line), s, report);
}

void ReportPointIndexes(const TLineData& line, double increment, ReportText& report) {
    PointIndexes(line, CurrentOrder(line), increment, report);
}

bool ReportMissingPoints(const TLineData& line, double increment, ReportText& report) {
    return MissingPoints(line, CurrentOrder(line), increment, report);
}

namespace {

int KilledPoints(const TLineData& line, const PointOrder& order, const integrity_settings& s, ReportText& report) {
    std::vector<const point_struct*> killed;
    if (!s.KilledCodes.empty() || !s.KilledIndexes.empty())
        for (const point_struct* point : order)
            if (Domain::SPS::IsKilledPoint(s.KilledCodes, s.KilledIndexes, *point)) killed.push_back(point);
    const char* kind = Kind(line);
    const int count = static_cast<int>(killed.size());
    report.Format("Number of valid %ss:  %d\n", kind, line.RecordCount() - count);
    report.Format("Number of killed %ss: %d\n", kind, count);
    if (count > 0) {
        report.Format("Killed %ss:\n", kind);
        for (const point_struct* point : killed)
            report.Format("%s-%c\n", Number(line, point->pointNumber).c_str(),
                          Domain::SPS::PointIndexCharOrBlank(point->pointIndex));
    }
    return count;
}

// Entries kept in ascending index order, as few as the indexes a line uses.
template <typename T>
T& ByIndex(std::vector<std::pair<std::int32_t, T>>& entries, std::int32_t index) {
    auto at = std::lower_bound(entries.begin(), entries.end(), index,
                               [](const std::pair<std::int32_t, T>& e, std::int32_t i) { return e.first < i; });
    if (at == entries.end() || at->first != index) at = entries.insert(at, {index, T{}});
    return at->second;
}

void PointIndexes(const TLineData& line, const PointOrder& order, double increment, ReportText& report) {
    const char* kind = Kind(line);
    // Keyed by index so that any index the data holds has its entry.
    std::vector<std::pair<std::int32_t, std::int64_t>> counts;
    std::int32_t lastIndex = 0;
    std::int64_t* lastCount = nullptr;
    for (const point_struct* point : order) {
        if (!lastCount || point->pointIndex != lastIndex) {
            lastIndex = point->pointIndex;
            lastCount = &ByIndex(counts, lastIndex);
        }
        ++*lastCount;
    }
    for (const auto& [index, count] : counts)
        if (index >= 1)
            report.Format("Number of %ss with index %c: %lld\n", kind, Domain::SPS::PointIndexCharOrBlank(index),
                          static_cast<long long>(count));

    struct run_struct {
        double last = NoPoint;
        double start = NoPoint;
    };
    std::vector<std::pair<std::int32_t, run_struct>> runs;
    std::vector<std::string> ranges;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const point_struct& point = *order[i];
        run_struct& own = ByIndex(runs, point.pointIndex);
        own.last = point.pointNumber;
        if (own.start == NoPoint) own.start = point.pointNumber;
        const bool lastPoint = i + 1 == order.size();
        for (auto& [index, run] : runs) {
            if (run.start == NoPoint) continue;
            if (std::fabs(point.pointNumber - run.last) > increment || lastPoint) {
                ranges.push_back(std::string("Index ") + Domain::SPS::PointIndexCharOrBlank(index) + ": " + kind + " " +
                                 Number(line, run.start) + " - " + Number(line, run.last));
                run.start = NoPoint;
            }
        }
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    ranges.erase(std::unique(ranges.begin(), ranges.end(),
                             [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }),
                 ranges.end());
    for (const std::string& entry : ranges) report.Format("%s\n", entry.c_str());
}

bool MissingPoints(const TLineData& line, const PointOrder& order, double increment, ReportText& report) {
    bool result = false;
    if (order.empty()) return false;
    const std::string value = std::string(NumberFormat(line)) + "\n";
    const std::string range = std::string(NumberFormat(line)) + " - " + NumberFormat(line) + ", %lld values\n";
    bool listed = false;
    const auto list = [&] {
        if (!listed) report.Format("Missing %ss:\n", Kind(line));
        listed = true;
    };
    double previous = order.front()->pointNumber - increment;
    for (const point_struct* point : order) {
        if (std::fabs(previous + increment - point->pointNumber) > 1e-6) {
            result = true;
            if (increment > 0.0 && point->pointNumber > previous + increment) {
                const double first = previous + increment;
                const auto count = static_cast<std::int64_t>(std::ceil((point->pointNumber - first) / increment - 1e-9));
                list();
                if (count > MISSING_LIST_LIMIT) {
                    // One corrupt point number must not produce a report of millions of lines.
                    const double last = first + static_cast<double>(count - 1) * increment;
                    report.Format(range.c_str(), first, last, static_cast<long long>(count));
                } else {
                    for (double missing = first; missing < point->pointNumber; missing += increment)
                        report.Format(value.c_str(), missing);
                }
            }
        }
        previous = point->pointNumber;
    }
    return result;
}

// A point that the number order puts right after one of the same number and index (for stations
// also the same code: the records of one station group share number and index) is a record twice.
bool Duplicates(const TLineData& line, const PointOrder& order, ReportText& report) {
    const bool shots = line.recordType == 'S';
    bool found = false;
    for (std::size_t i = 1; i < order.size(); ++i) {
        const point_struct& p = *order[i];
        const point_struct& before = *order[i - 1];
        if (p.pointNumber != before.pointNumber || p.pointIndex != before.pointIndex ||
            (!shots && p.pointCode != before.pointCode))
            continue;
        report.Format(
            shots
                ? "Exception: duplicate shot, database record %lld, file rec %d, source line %s, shot %.2f, index %d\n"
                : "Exception: duplicate station, database record %lld, file rec %d, receiver line %s, station %.2f, "
                  "index %d\n",
            Record(p.posInLine), p.fileLineNumber, line.name.c_str(), p.pointNumber, p.pointIndex);
        found = true;
    }
    return found;
}

// Shots of a line are timed in the order of their numbers, up or down the line. Each shot is compared
// with the shot of the same index before it in number order; the direction most of these steps take
// is the line's, and a shot timed against it is a time reversal.
bool TimeReversals(const TLineData& line, const PointOrder& order, ReportText& report) {
    const auto steps = [&](auto onStep) {
        std::vector<std::pair<std::int32_t, const point_struct*>> previous;
        for (const point_struct* p : order) {
            if (!p->hasTime) continue;
            const point_struct*& before = ByIndex(previous, p->pointIndex);
            if (before && before->pointNumber == p->pointNumber) continue;
            if (before && p->timeOfYear != before->timeOfYear) onStep(*before, *p);
            before = p;
        }
    };
    std::int64_t up = 0, down = 0;
    steps([&](const point_struct& before, const point_struct& p) { ++(p.timeOfYear > before.timeOfYear ? up : down); });
    const bool upwards = up >= down;
    bool found = false;
    steps([&](const point_struct& before, const point_struct& p) {
        if ((p.timeOfYear > before.timeOfYear) == upwards) return;
        report.Format(
            "Exception: time reversal, database record %lld, file rec %d, source line %s, shot %.2f, index %d, "
            "previous shot %.2f\n",
            Record(p.posInLine), p.fileLineNumber, line.name.c_str(), p.pointNumber, p.pointIndex, before.pointNumber);
        found = true;
    });
    return found;
}

}  // namespace

line_counts CheckSourceLine(TLineData& line, const integrity_settings& s, ReportText& report, IScanProgress* progress,
                            bool* scanFailed, const HeldOrder* held) {
    bool exception = false;
    line_counts counts;
    counts.records = line.RecordCount();
    PointOrder order = NumberOrder(line, held);
    report.Format(
        (std::string("\nSource line %s\nSP ") + NumberFormat(line) + " to " + NumberFormat(line) + "\n").c_str(),
        line.name.c_str(), line.firstPoint, line.lastPoint);
    report.Format("Total number of shots:  %d\n", line.RecordCount());
    PointSummaries(line, order, s, s.SourceIncrement, report, counts, exception);
    if (Duplicates(line, order, report)) exception = true;
    if (s.CheckTimeIncrement && TimeReversals(line, order, report)) exception = true;

    SortOrder(order, [](const point_struct& a, const point_struct& b) { return a.timeOfYear < b.timeOfYear; });
    double previous = 0.0;
    Progress step(progress, 10);
    try {
        for (const point_struct* point : order) {
            step.Point();
            if (s.CheckTimeIncrement && previous > point->timeOfYear) {
                report.Format(
                    "Exception: time increment, database record %lld, file rec %d, source line %s, shot %.2f, "
                    "index %d\n",
                    Record(point->posInLine), point->fileLineNumber, line.name.c_str(), point->pointNumber,
                    point->pointIndex);
                exception = true;
            }
            previous = std::trunc(point->timeOfYear);
            if (s.CheckInstrumentCodes && !InList(s.SourceCodes, point->pointCode.view())) {
                report.Format(
                    "Exception: code not in header, database record %lld, file rec %d, source line %s, shot %.2f, "
                    "code %s\n",
                    Record(point->posInLine), point->fileLineNumber, line.name.c_str(), point->pointNumber,
                    point->pointCode.str().c_str());
                exception = true;
            }
        }
    } catch (const std::exception&) {
        if (scanFailed) *scanFailed = true;
        else Domain::SPS::GetMessageSink().ShowError("Error scanning");
    }
    if (!held) LeaveInRecordOrder(line, std::move(order));
    if (!exception) report.Append("No exceptions found\n");
    return counts;
}

line_counts CheckReceiverFile(TFileData& file, const integrity_settings& s, ReportText& report, IScanProgress* progress,
                              const std::vector<HeldOrder>* held, std::size_t from, std::size_t to) {
    line_counts total;
    const double inc = s.StationIncrement;
    const int components = std::max(1, s.NumComponents);
    to = std::min(to, file.lines.size());
    double previousLine = file.lines.empty() ? 0.0 : file.lines.front().lineNumber - s.LineIncrement;
    std::string previousCode;
    if (from > 0 && from < to) {
        previousLine = file.lines[from - 1].lineNumber;
        // The code of the last station, in number order, of the last line before with stations.
        for (std::size_t l = from; l-- > 0;) {
            if (file.lines[l].points.empty()) continue;
            previousCode = NumberOrder(file.lines[l], held ? &(*held)[l] : nullptr).back()->pointCode.str();
            break;
        }
    }
    for (std::size_t l = from; l < to; ++l) {
        TLineData& line = file.lines[l];
        bool exception = false;
        line_counts counts;
        counts.records = line.RecordCount();
        PointOrder order = NumberOrder(line, held ? &(*held)[l] : nullptr);
        const double first = order.empty() ? 0.0 : order.front()->pointNumber;
        const double last = order.empty() ? 0.0 : order.back()->pointNumber;
        report.Format(
            (std::string("\nReceiver line %s\nStation ") + NumberFormat(line) + " to " + NumberFormat(line) + "\n")
                .c_str(),
            line.name.c_str(), first, last);
        report.Format("Total number of stations:  %d\n", line.RecordCount());
        PointSummaries(line, order, s, inc, report, counts, exception);
        if (s.CheckLineIncrement && previousLine + s.LineIncrement != line.lineNumber) {
            report.Format("Exception: line number increment, receiver line %s\n", line.name.c_str());
            exception = true;
        }
        previousLine = line.lineNumber;
        if (Duplicates(line, order, report)) exception = true;

        double previousStation = first - inc;
        std::int32_t previousIndex = 0;
        int group = 0;
        Progress step(progress, 10);
        const char* name = line.name.c_str();
        for (const point_struct* point : order) {
            const point_struct& p = *point;
            step.Point();
            const long long record = Record(p.posInLine);
            auto indexException = [&] {
                report.Format(
                    "Exception: receiver index increment, database record %lld, file rec %d, receiver line %s, "
                    "station %.2f, index %d\n",
                    record, p.fileLineNumber, name, p.pointNumber, p.pointIndex);
                exception = true;
            };
            auto numberException = [&] {
                report.Format(
                    "Exception: receiver number increment, database record %lld, file rec %d, receiver line %s, "
                    "station %.2f\n",
                    record, p.fileLineNumber, name, p.pointNumber);
                exception = true;
            };
            const std::string_view code = p.pointCode.view();
            if (group == 0) {
                if (previousStation + inc == p.pointNumber) {
                    if (p.pointIndex != 1 && s.CheckFirstIndex) indexException();
                } else if (previousStation == p.pointNumber) {
                    if (previousIndex + 1 != p.pointIndex && s.CheckIndexIncrement) indexException();
                } else if (s.CheckPointIncrement) {
                    numberException();
                }
            } else {
                if (p.pointNumber != previousStation && s.CheckPointIncrement) numberException();
                if (p.pointIndex != previousIndex && s.CheckIndexIncrement) indexException();
                // Codes shorter than two characters are compared as they stand; two empty codes say nothing.
                if (!code.empty() && code.substr(0, 2) == std::string_view(previousCode).substr(0, 2)) {
                    report.Format(
                        "Exception: receiver instrument code repeated, database record %lld, file rec %d, "
                        "receiver line %s, station %.2f, code %s\n",
                        record, p.fileLineNumber, name, p.pointNumber, std::string(code).c_str());
                    exception = true;
                }
            }
            previousStation = p.pointNumber;
            previousIndex = p.pointIndex;
            previousCode.assign(code);
            if (++group == components) group = 0;
            if (s.CheckInstrumentCodes && !InList(s.ReceiverCodes, code)) {
                report.Format(
                    "Exception: code not in header, database record %lld, file rec %d, receiver line %s, station "
                    "%.2f, code %s\n",
                    record, p.fileLineNumber, name, p.pointNumber, std::string(code).c_str());
                exception = true;
            }
        }
        if (!exception) report.Append("No exceptions found\n");
        if (!held) LeaveInRecordOrder(line, std::move(order));
        total.records += counts.records;
        total.killed += counts.killed;
    }
    return total;
}

// Named rather than anonymous: the parts' plan, declared in the header, holds these.
namespace relation_search {

struct hint_struct {
    std::size_t file = 0;
    std::size_t line = 0;
    std::size_t point = 0;
};

// Sorting orders: a NaN, which equals nothing, sorts after every number instead of breaking the sort.
bool KeyLess(double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); }
bool KeyLess(std::string_view a, std::string_view b) { return a < b; }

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
    void Check(std::size_t part, ReportText& report, IScanProgress* progress) const;

    const TFileData& file;
    const std::vector<TFileData*>& sources;
    const std::vector<TFileData*>& receivers;
    const double stationIncrement;
    const relation_search::PointIndex sourcePoints, receiverPoints;
    const relation_search::LineIndex<std::string_view> sourceIndex;
    const relation_search::LineIndex<double> receiverIndex;
    std::vector<part> starts;
};

namespace {

// Whether no two receiver lines share a number: a receiver line is then found wherever its search
// starts. (A NaN is never found, so it shares with nothing.)
bool UniqueLineNumbers(const std::vector<TFileData*>& files) {
    std::vector<double> numbers;
    for (const TFileData* f : files)
        if (f)
            for (const TLineData& l : f->lines)
                if (!std::isnan(l.lineNumber)) numbers.push_back(l.lineNumber);
    std::sort(numbers.begin(), numbers.end());
    return std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end();
}

}  // namespace

// The check keeps two search states from record to record. The source hint moves only at the first
// record of a line, as every record of a line names the same shot line, and it forgets its point
// when it moves to another shot line: a part may start at such a line, with the hint as the lines
// before leave it. The receiver hint moves at every record; when receiver line numbers are unique it
// finds the same line from anywhere, otherwise the record walk is repeated here to know it.
void RelationCheck::plan::Plan(std::size_t parts, std::size_t minRecords) {
    using relation_search::FindLine;
    using relation_search::hint_struct;
    std::size_t records = 0;
    for (const TLineData& line : file.lines) records += line.relations.size();
    parts = std::max<std::size_t>(1, std::min(parts, records / std::max<std::size_t>(minRecords, 1)));
    starts.push_back({});
    if (parts == 1) return;
    const bool walkReceivers = !UniqueLineNumbers(receivers);
    hint_struct sourceHint, receiverHint;
    std::size_t done = 0;
    for (std::size_t l = 0; l < file.lines.size(); ++l) {
        const TLineData& line = file.lines[l];
        if (line.relations.empty()) continue;
        const hint_struct before = sourceHint;
        bool inSequence = true, forward = false;
        const bool found = FindLine(sourceIndex, sourceHint, std::string_view(line.name), &inSequence, &forward);
        const bool forgetsPoint =
            found && (sourceHint.file != before.file ? sourceHint.line != 0 : sourceHint.line != before.line);
        if (forgetsPoint && done >= records / parts * starts.size() && starts.size() < parts)
            starts.push_back({l, before, receiverHint});
        done += line.relations.size();
        if (!found || !walkReceivers) continue;
        for (const relation_struct& r : line.relations)
            FindLine(receiverIndex, receiverHint, r.rcvLineNumber, nullptr, &forward);
    }
}

RelationCheck::RelationCheck(const TFileData& file, const std::vector<TFileData*>& sources,
                             const std::vector<TFileData*>& receivers, double stationIncrement, std::size_t parts,
                             std::size_t minRecords)
    : plan_(std::make_unique<plan>(file, sources, receivers, stationIncrement)) {
    plan_->Plan(parts, minRecords);
}

RelationCheck::~RelationCheck() = default;

std::size_t RelationCheck::Parts() const { return plan_->starts.size(); }

void RelationCheck::CheckPart(std::size_t part, ReportText& report, IScanProgress* progress) const {
    plan_->Check(part, report, progress);
}

void RelationCheck::plan::Check(std::size_t part, ReportText& report, IScanProgress* progress) const {
    using relation_search::FindLine;
    using relation_search::hint_struct;
    hint_struct sourceHint = starts[part].sourceHint, receiverHint = starts[part].receiverHint;
    const std::size_t to = part + 1 < starts.size() ? starts[part + 1].from : file.lines.size();
    // Each record of a shot usually names another receiver line, so a single hint would start every
    // station search afresh: each receiver line keeps where its last first and last stations were
    // found instead. Only whether a station is there matters, not where the search starts.
    std::vector<std::vector<std::array<std::size_t, 2>>> stationHints(receivers.size());
    for (std::size_t f = 0; f < receivers.size(); ++f)
        if (receivers[f]) stationHints[f].assign(receivers[f]->lines.size(), {0, 0});
    for (std::size_t l = starts[part].from; l < to; ++l) {
        const TLineData& line = file.lines[l];
        bool exception = false;
        bool countsCompared = false;
        const char* name = line.name.c_str();
        const double firstShot = line.relations.empty() ? 0.0 : line.relations.front().srcPointNumber;
        const double lastShot = line.relations.empty() ? 0.0 : line.relations.back().srcPointNumber;
        report.Format(
            (std::string("\nRelation line %s SP ") + NumberFormat(line) + " to " + NumberFormat(line) + "\n").c_str(),
            name, firstShot, lastShot);
        Progress step(progress, 20);
        for (const relation_struct& r : line.relations) {
            step.Point();
            const long long record = Record(r.posInLine);
            bool lineInSequence = true;
            bool shotInSequence = true;
            if (r.channelIncrement == 0) {
                report.Format(
                    "Exception: Database record %lld, file rec %d, line %s, shot %.2f, channel increment is zero\n",
                    record, r.fileLineNumber, name, r.srcPointNumber);
                exception = true;
            } else if (stationIncrement != 0.0) {
                const int channels = std::abs(r.toChannel - r.fromChannel) / r.channelIncrement + 1;
                const auto stations =
                    static_cast<long long>(std::trunc(std::fabs(r.toReceiver - r.fromReceiver) / stationIncrement + 1));
                if (channels != stations) {
                    report.Format(
                        "Exception: Database record %lld, file rec %d, line %s, shot %.2f, number of channels: %d, "
                        "does not match number of receivers: %lld\n",
                        record, r.fileLineNumber, name, r.srcPointNumber, channels, stations);
                    exception = true;
                }
            }

            bool forward = false;
            const bool shotLine =
                FindLine(sourceIndex, sourceHint, std::string_view(line.name), &lineInSequence, &forward);
            if (!shotLine) {
                report.Format("Exception: shot line not found, database record %lld, file rec %d, source line %.*s\n",
                              record, r.fileLineNumber, Size(r.srcLineName), r.srcLineName.view().data());
                exception = true;
                continue;
            }
            const TLineData& source = sources[sourceHint.file]->lines[sourceHint.line];
            if (forward) {
                if (!countsCompared && source.RecordCount() != line.shotCount) {
                    report.Format(
                        "Exception: relation line %s has %d unique shot number records, shot line %s has %lld "
                        "records\n",
                        name, line.shotCount, source.name.c_str(), static_cast<long long>(source.RecordCount()));
                    exception = true;
                }
                countsCompared = true;
            }
            const long shot = sourcePoints.Find(source, sourceHint.file, sourceHint.line, sourceHint.point,
                                                r.srcPointNumber, r.srcPointIndex, &shotInSequence);
            if (shot >= 0) sourceHint.point = static_cast<std::size_t>(shot);
            if (!lineInSequence) {
                report.Format(
                    "Exception: line sequence mismatch, database record %lld, file rec %d, source line %.*s\n", record,
                    r.fileLineNumber, Size(r.srcLineName), r.srcLineName.view().data());
                exception = true;
            }
            if (shot < 0 || !shotInSequence) {
                report.Format(
                    shot < 0 ? "Exception: shot record not found, database record %lld, file rec %d, source line "
                               "%.*s, shotpoint %.2f, index %d\n"
                             : "Exception: SP sequence mismatch, database record %lld, file rec %d, source line %.*s, "
                               "shotpoint %.2f, index %d\n",
                    record, r.fileLineNumber, Size(r.srcLineName), r.srcLineName.view().data(), r.srcPointNumber,
                    r.srcPointIndex);
                exception = true;
            }

            const bool rcvLine = FindLine(receiverIndex, receiverHint, r.rcvLineNumber, nullptr, &forward);
            if (!rcvLine) {
                report.Format(
                    "Exception: receiver line not found, database record %lld, file rec %d, receiver line %.*s\n",
                    record, r.fileLineNumber, Size(r.rcvLineName), r.rcvLineName.view().data());
                exception = true;
                continue;
            }
            const TLineData& receiver = receivers[receiverHint.file]->lines[receiverHint.line];
            std::array<std::size_t, 2>& hints = stationHints[receiverHint.file][receiverHint.line];
            const std::pair<const char*, double> ends[2] = {{"From", r.fromReceiver}, {"To", r.toReceiver}};
            for (std::size_t end = 0; end < 2; ++end) {
                const auto& [which, station] = ends[end];
                const long found = receiverPoints.Find(receiver, receiverHint.file, receiverHint.line, hints[end],
                                                       station, r.rcvIndex, nullptr);
                if (found >= 0) {
                    hints[end] = static_cast<std::size_t>(found);
                    continue;
                }
                report.Format(
                    "Exception: station not found, database record %lld, file rec %d, %s receiver line %.*s, station "
                    "%.2f, index %d\n",
                    record, r.fileLineNumber, which, Size(r.rcvLineName), r.rcvLineName.view().data(), station,
                    r.rcvIndex);
                exception = true;
            }
        }
        if (!exception) report.Append("No exceptions found\n");
    }
}

}  // namespace Scan
