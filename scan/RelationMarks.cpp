#include "scan/RelationMarks.h"

#include "app/FreshMemory.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "domain/SPSRecordEdits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace Scan {

using Domain::SPS::point_struct;
using Domain::SPS::relation_struct;
using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

namespace {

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

// The receiver range of a relation record as the marks compare it: a station inside both ends.
struct span_struct {
    double low;
    double high;
};

span_struct Span(const relation_struct& r) { return {std::min(r.fromReceiver, r.toReceiver), std::max(r.fromReceiver, r.toReceiver)}; }

bool Usable(double value) { return !std::isnan(value); }

// Whether to give up: asked every so many steps of a pass (a record, a point, a comparison of a
// sort), each time afresh, so that work given a stop ends at the first look after it.
class StopCheck {
public:
    explicit StopCheck(const std::function<bool()>& stopped) : stopped_(stopped) {}
    bool Now() { return stopped_ && stopped_(); }
    bool Step() { return (++steps_ & (StepsPerLook - 1)) == 0 && Now(); }
    // std::sort, given up at a stop seen on the way (the range is then left in some order): false.
    template <typename It, typename Less>
    bool Sort(It first, It last, Less less) {
        const auto count = static_cast<std::size_t>(last - first);
        // A short range (a line's records) takes no time to sort: it counts as a step an element,
        // which spares its comparisons the counting.
        if (!stopped_ || count < StepsPerLook) {
            std::sort(first, last, less);
            const std::size_t before = steps_;
            steps_ += count;
            return before / StepsPerLook == steps_ / StepsPerLook || !Now();
        }
        // The look is kept out of line, so that the sort still inlines the comparison.
        try {
            std::sort(first, last, [this, less](const auto& a, const auto& b) {
                if ((++steps_ & (StepsPerLook - 1)) == 0) [[unlikely]]
                    GiveUpIfStopped();
                return less(a, b);
            });
        } catch (const given_up&) {
            return false;
        }
        return true;
    }

private:
    struct given_up {};
    [[gnu::noinline]] void GiveUpIfStopped() {
        if (Now()) throw given_up{};
    }
    static constexpr std::size_t StepsPerLook = 4096;
    const std::function<bool()>& stopped_;
    std::size_t steps_ = 0;
};

// The same where there may be no stop to look at (the map's marks).
bool Step(StopCheck* stop) { return stop && stop->Step(); }
template <typename It, typename Less>
bool Sort(StopCheck* stop, It first, It last, Less less) {
    if (stop) return stop->Sort(first, last, less);
    std::sort(first, last, less);
    return true;
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t value) { return (h ^ value) * 0x100000001B3ULL + (h >> 29); }
std::uint64_t Mix(std::uint64_t h, const void* p) { return Mix(h, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }
std::uint64_t Mix(std::uint64_t h, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return Mix(h, bits);
}

// What an index of the files was made from: the file (its serial tells a new one at the place of
// one gone), where its lists lie, how long they are, the line numbers and the first and last record
// of each line. An edit of the store that keeps all of that is counted in RecordEdits.
std::uint64_t Fingerprint(const TFileData& file) {
    std::uint64_t h = Mix(Mix(0xCBF29CE484222325ULL, &file), static_cast<std::uint64_t>(file.serial));
    h = Mix(Mix(h, file.lines.data()), std::uint64_t{file.lines.size()});
    for (const TLineData& line : file.lines) {
        h = Mix(Mix(Mix(Mix(Mix(h, line.points.data()), std::uint64_t{line.points.size()}), line.relations.data()),
                    std::uint64_t{line.relations.size()}),
                line.lineNumber);
        if (!line.points.empty())
            for (const point_struct* p : {&line.points.front(), &line.points.back()})
                h = Mix(Mix(h, p->pointNumber), static_cast<std::uint64_t>(p->pointIndex));
        if (!line.relations.empty())
            for (const relation_struct* r : {&line.relations.front(), &line.relations.back()})
                h = Mix(Mix(Mix(Mix(h, r->srcPointNumber), r->rcvLineNumber), r->fromReceiver), r->toReceiver);
    }
    return h;
}

// A record or point by its line (within the index's own list of lines) and its place in that line.
struct record_ref {
    std::uint32_t line;
    std::uint32_t at;
};

// The relation records of a list of files by the shot they belong to (the record's own source line,
// point number and index) and by the receiver line and index they reach, in order of the lower end
// of their range; beside the latter, the highest upper end of every block of records, as a tree, so
// that the records whose range holds a station are found without a walk over those that begin below it.
class RecordIndex {
public:
    explicit RecordIndex(const FileList& files) {
        for (const TFileData* x : files)
            if (x)
                for (const TLineData& line : x->lines) lines_.push_back(&line);
    }

    // Each order is made when it is first needed: a pick of shots alone never sorts by receiver.
    // Given a stop, an order stopped on the way is not kept (false).
    bool NeedShots(StopCheck* stop = nullptr) {
        if (shotsSorted_) return true;
        if (!Sorted(
                [](const TLineData& line, const relation_struct& r, keyed& key) {
                    key = {line.lineNumber, r.srcPointNumber, 0.0, r.srcPointIndex};
                    return Usable(line.lineNumber) && Usable(r.srcPointNumber);
                },
                byShot_, nullptr, stop))
            return false;
        shotsSorted_ = true;
        return true;
    }
    bool NeedReceivers(StopCheck* stop = nullptr) {
        if (receiversSorted_) return true;
        std::vector<double> highs;
        if (!Sorted(
                [](const TLineData&, const relation_struct& r, keyed& key) {
                    const span_struct span = Span(r);
                    key = {r.rcvLineNumber, span.low, span.high, r.rcvIndex};
                    return Usable(r.rcvLineNumber) && Usable(span.low) && Usable(span.high);
                },
                byReceiver_, &highs, stop))
            return false;
        receiversSorted_ = true;
        leaves_ = 1;
        while (leaves_ * BLOCK < byReceiver_.size()) leaves_ *= 2;
        highest_.assign(2 * leaves_, -std::numeric_limits<double>::infinity());
        for (std::size_t i = 0; i < highs.size(); ++i) {
            double& leaf = highest_[leaves_ + i / BLOCK];
            leaf = std::max(leaf, highs[i]);
        }
        for (std::size_t n = leaves_ - 1; n >= 1; --n) highest_[n] = std::max(highest_[2 * n], highest_[2 * n + 1]);
        return true;
    }

    const TLineData& Line(const record_ref& ref) const { return *lines_[ref.line]; }
    const relation_struct& At(const record_ref& ref) const { return lines_[ref.line]->relations[ref.at]; }

    // Calls visit(ref) for every record of the shot.
    template <typename Visit>
    void OfShot(double line, double number, std::int32_t index, Visit visit) const {
        if (!Usable(line) || !Usable(number)) return;
        const auto less = [&](const record_ref& ref, bool upper) {
            const double shotLine = Line(ref).lineNumber;
            if (shotLine != line) return upper ? line < shotLine : shotLine < line;
            const relation_struct& r = At(ref);
            if (r.srcPointIndex != index) return upper ? index < r.srcPointIndex : r.srcPointIndex < index;
            return upper ? number < r.srcPointNumber : r.srcPointNumber < number;
        };
        auto first = std::partition_point(byShot_.begin(), byShot_.end(), [&](const record_ref& ref) { return less(ref, false); });
        const auto last = std::partition_point(first, byShot_.end(), [&](const record_ref& ref) { return !less(ref, true); });
        for (; first != last; ++first) visit(*first);
    }

    // Calls visit(ref) for every record that reaches the station.
    template <typename Visit>
    void Reaching(double line, std::int32_t index, double station, Visit visit) const {
        if (!Usable(line) || !Usable(station)) return;
        // The records of the receiver line and index whose range begins at or below the station.
        const auto before = [&](const record_ref& ref) {
            const relation_struct& r = At(ref);
            return r.rcvLineNumber != line ? r.rcvLineNumber < line : r.rcvIndex < index;
        };
        const auto first = std::partition_point(byReceiver_.begin(), byReceiver_.end(), before);
        const auto last = std::partition_point(first, byReceiver_.end(), [&](const record_ref& ref) {
            const relation_struct& r = At(ref);
            return r.rcvLineNumber == line && r.rcvIndex == index && Span(r).low <= station;
        });
        if (first == last) return;
        const std::size_t from = static_cast<std::size_t>(first - byReceiver_.begin());
        const std::size_t to = static_cast<std::size_t>(last - byReceiver_.begin());
        const auto inBlock = [&](std::size_t block) {
            for (std::size_t i = std::max(from, block * BLOCK); i < std::min(to, (block + 1) * BLOCK); ++i)
                if (station <= Span(At(byReceiver_[i])).high) visit(byReceiver_[i]);
        };
        Blocks(1, 0, leaves_, from / BLOCK, (to - 1) / BLOCK + 1, station, inBlock);
    }

private:
    static constexpr std::size_t BLOCK = 16;

    struct keyed {
        double first, second, third;
        std::int32_t index;
    };
    struct placed {
        double second, third;
        record_ref ref;
    };
    // Calls visit(line, record, ref) for every record; false when stopped on the way.
    template <typename Visit>
    bool EachRecord(Visit visit, StopCheck* stop) const {
        for (std::uint32_t l = 0; l < lines_.size(); ++l)
            for (std::uint32_t i = 0; i < lines_[l]->relations.size(); ++i) {
                if (Step(stop)) return false;
                visit(*lines_[l], lines_[l]->relations[i], record_ref{l, i});
            }
        return true;
    }

    // The records that `key` gives a key, by (first, index, second); the third key of each, in that
    // order, into `thirds`. The records of one (first, index) - a receiver line, a source line - are
    // gathered first and each group sorted alone, in the cache, by `second`: one sort of every record
    // misses the cache at nearly every step. False, with `refs` left empty, when stopped.
    template <typename Key>
    bool Sorted(Key key, std::vector<record_ref>& refs, std::vector<double>* thirds, StopCheck* stop) const {
        refs.clear();
        constexpr std::uint32_t NONE = std::numeric_limits<std::uint32_t>::max();
        struct group {
            double first;
            std::int32_t index;
            std::size_t start = 0, count = 0;
        };
        std::vector<group> groups;
        std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> ids;
        // Records name few groups, mostly those of the records just before: those are looked up
        // here first.
        std::array<std::uint32_t, 256> recent;
        recent.fill(NONE);
        std::vector<std::uint32_t> of;
        std::size_t records = 0;
        for (const TLineData* line : lines_) records += line->relations.size();
        of.reserve(records);
        const bool grouped = EachRecord([&](const TLineData& line, const relation_struct& r, const record_ref&) {
            keyed k;
            if (!key(line, r, k)) {
                of.push_back(NONE);
                return;
            }
            // -0 and 0 are one key.
            const double first = k.first + 0.0;
            const std::uint64_t hash = Mix(Mix(0, first), static_cast<std::uint64_t>(k.index));
            std::uint32_t& slot = recent[hash % recent.size()];
            if (slot == NONE || groups[slot].first != first || groups[slot].index != k.index) {
                std::vector<std::uint32_t>& same = ids[hash];
                const auto found = std::find_if(same.begin(), same.end(), [&](std::uint32_t g) {
                    return groups[g].first == first && groups[g].index == k.index;
                });
                if (found != same.end()) {
                    slot = *found;
                } else {
                    slot = static_cast<std::uint32_t>(groups.size());
                    same.push_back(slot);
                    groups.push_back({first, k.index});
                }
            }
            ++groups[slot].count;
            of.push_back(slot);
        }, stop);
        if (!grouped) return false;
        std::vector<std::uint32_t> order(groups.size());
        for (std::uint32_t g = 0; g < order.size(); ++g) order[g] = g;
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return groups[a].first != groups[b].first ? groups[a].first < groups[b].first : groups[a].index < groups[b].index;
        });
        std::size_t start = 0;
        for (std::uint32_t g : order) {
            groups[g].start = start;
            start += groups[g].count;
        }
        std::vector<placed> entries(start);
        std::vector<std::size_t> next(groups.size());
        for (std::size_t g = 0; g < groups.size(); ++g) next[g] = groups[g].start;
        std::size_t n = 0;
        const bool placedAll = EachRecord([&](const TLineData& line, const relation_struct& r, const record_ref& ref) {
            const std::uint32_t g = of[n++];
            if (g == NONE) return;
            keyed k;
            key(line, r, k);
            entries[next[g]++] = {k.second, k.third, ref};
        }, stop);
        if (!placedAll) return false;
        std::vector<std::uint32_t>().swap(of);
        const auto less = [](const placed& a, const placed& b) { return a.second < b.second; };
        // Files list their records shot by shot: then the shot order needs no sort.
        for (const group& g : groups) {
            const auto first = entries.begin() + static_cast<std::ptrdiff_t>(g.start);
            const auto last = first + static_cast<std::ptrdiff_t>(g.count);
            if (!std::is_sorted(first, last, less) && !Sort(stop, first, last, less)) return false;
        }
        refs.resize(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) refs[i] = entries[i].ref;
        if (thirds) {
            thirds->resize(entries.size());
            for (std::size_t i = 0; i < entries.size(); ++i) (*thirds)[i] = entries[i].third;
        }
        return true;
    }

    // The blocks in [from, to) under tree node `node` (which covers [low, high)) whose highest upper
    // end reaches the station.
    template <typename Visit>
    void Blocks(std::size_t node, std::size_t low, std::size_t high, std::size_t from, std::size_t to, double station,
                Visit& visit) const {
        if (to <= low || high <= from || highest_[node] < station) return;
        if (high - low == 1) {
            visit(low);
            return;
        }
        const std::size_t middle = (low + high) / 2;
        Blocks(2 * node, low, middle, from, to, station, visit);
        Blocks(2 * node + 1, middle, high, from, to, station, visit);
    }

    std::vector<const TLineData*> lines_;
    bool shotsSorted_ = false, receiversSorted_ = false;
    std::vector<record_ref> byShot_;
    std::vector<record_ref> byReceiver_;
    std::size_t leaves_ = 1;
    std::vector<double> highest_;
};

// The points of a file by line number, point index and point number.
class PointKeys {
public:
    // False, with nothing kept, when stopped.
    bool Build(const TFileData& file, StopCheck* stop = nullptr) {
        struct keyed {
            double line, number;
            std::int32_t index;
            record_ref ref;
        };
        std::vector<keyed> keys;
        for (std::uint32_t l = 0; l < file.lines.size(); ++l) {
            const TLineData& line = file.lines[l];
            if (!Usable(line.lineNumber)) continue;
            for (std::uint32_t i = 0; i < line.points.size(); ++i) {
                if (Step(stop)) return false;
                if (Usable(line.points[i].pointNumber))
                    keys.push_back({line.lineNumber, line.points[i].pointNumber, line.points[i].pointIndex, {l, i}});
            }
        }
        const auto less = [](const keyed& a, const keyed& b) {
            if (a.line != b.line) return a.line < b.line;
            if (a.index != b.index) return a.index < b.index;
            return a.number < b.number;
        };
        if (!std::is_sorted(keys.begin(), keys.end(), less) && !Sort(stop, keys.begin(), keys.end(), less)) return false;
        refs_.resize(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) refs_[i] = keys[i].ref;
        return true;
    }

    // Calls visit(ref) for the points of the line number and index whose numbers lie in [low, high].
    template <typename Visit>
    void Between(const TFileData& file, double line, std::int32_t index, double low, double high, Visit visit) const {
        if (!Usable(line) || !Usable(low) || !Usable(high)) return;
        const auto key = [&](const record_ref& ref) -> std::pair<double, const point_struct*> {
            return {file.lines[ref.line].lineNumber, &file.lines[ref.line].points[ref.at]};
        };
        auto first = std::partition_point(refs_.begin(), refs_.end(), [&](const record_ref& ref) {
            const auto [l, p] = key(ref);
            if (l != line) return l < line;
            if (p->pointIndex != index) return p->pointIndex < index;
            return p->pointNumber < low;
        });
        const auto last = std::partition_point(first, refs_.end(), [&](const record_ref& ref) {
            const auto [l, p] = key(ref);
            return l == line && p->pointIndex == index && p->pointNumber <= high;
        });
        for (; first != last; ++first) visit(*first);
    }

private:
    std::vector<record_ref> refs_;
};

// The indexes of the files the marks were last asked about, kept until the files change. A map
// redraw asks for every file of its layers, and the scan's gathers once; both may hold the store.
class MarkIndexes {
public:
    // Never destroyed: an edit of the store may come while statics are destroyed at exit.
    static MarkIndexes& Get() {
        static MarkIndexes* const indexes = [] {
            auto* made = new MarkIndexes;
            Domain::SPS::SetRecordEditListener(&Release);
            return made;
        }();
        return *indexes;
    }
    std::mutex mutex;

    // Before the indexes are asked for, with the mutex held: after an edit counted in RecordEdits
    // every index goes, those of files that are gone too.
    void Forget() {
        const std::uint64_t edits = Domain::SPS::RecordEdits();
        if (edits == edits_) return;
        edits_ = edits;
        records_.reset();
        points_.clear();
    }

    RecordIndex& Records(const FileList& files) {
        std::uint64_t print = 0xCBF29CE484222325ULL;
        for (const TFileData* x : files) print = x ? Mix(print, Fingerprint(*x)) : Mix(print, std::uint64_t{0});
        if (!records_ || recordsPrint_ != print) {
            records_ = std::make_unique<RecordIndex>(files);
            recordsPrint_ = print;
        }
        return *records_;
    }

    // Null only when stopped: the file then has no index.
    const PointKeys* Points(const TFileData& file, StopCheck* stop = nullptr) {
        const std::uint64_t print = Fingerprint(file);
        auto& entry = points_[&file];
        if (!entry.keys || entry.print != print) {
            auto keys = std::make_unique<PointKeys>();
            if (!keys->Build(file, stop)) {
                points_.erase(&file);
                return nullptr;
            }
            entry.keys = std::move(keys);
            entry.print = print;
        }
        return entry.keys.get();
    }

private:
    // An edit of the store: its indexes go at once. No mark or index making edits the store, so the
    // mutex is never held here by the thread that edits.
    static void Release() {
        MarkIndexes& indexes = Get();
        const std::lock_guard<std::mutex> hold(indexes.mutex);
        indexes.Forget();
    }

    struct point_entry {
        std::uint64_t print = 0;
        std::unique_ptr<PointKeys> keys;
    };
    std::uint64_t edits_ = ~std::uint64_t{0};
    std::uint64_t recordsPrint_ = 0;
    std::unique_ptr<RecordIndex> records_;
    std::map<const TFileData*, point_entry> points_;
};

// The point a reference names, marked when it is not yet; true when it was marked here.
bool Mark(TFileData& file, const record_ref& ref, std::vector<char>* reached) {
    if (ref.line >= file.lines.size() || ref.at >= file.lines[ref.line].points.size()) return false;
    TLineData& line = file.lines[ref.line];
    Reach(line, ref.line, reached);
    point_struct& p = line.points[ref.at];
    if (p.relationMark) return false;
    p.relationMark = true;
    return true;
}

}  // namespace

void ClearRelationMarks(const FileList& files) {
    for (TFileData* file : files) {
        if (!file) continue;
        for (TLineData& line : file->lines) ClearLineMarks(line);
    }
}

void PrepareRelationMarks(const FileList& relationFiles, const FileList& sourceFiles, const FileList& receiverFiles,
                          const std::function<bool()>& stopped) {
    StopCheck stop(stopped);
    MarkIndexes& indexes = MarkIndexes::Get();
    const std::lock_guard<std::mutex> hold(indexes.mutex);
    indexes.Forget();
    RecordIndex& records = indexes.Records(relationFiles);
    if (!records.NeedShots(&stop) || !records.NeedReceivers(&stop)) return;
    for (const FileList* files : {&sourceFiles, &receiverFiles})
        for (const TFileData* file : *files)
            if (file && !indexes.Points(*file, &stop)) return;
}

int MarkRelatedReceivers(const TLineData& shotLine, const point_struct& shot, const FileList& relationFiles,
                         TFileData& receiverFile, std::vector<char>* reached) {
    MarkIndexes& indexes = MarkIndexes::Get();
    const std::lock_guard<std::mutex> hold(indexes.mutex);
    indexes.Forget();
    RecordIndex& records = indexes.Records(relationFiles);
    records.NeedShots();
    const PointKeys& receivers = *indexes.Points(receiverFile);
    int marked = 0;
    records.OfShot(shotLine.lineNumber, shot.pointNumber, shot.pointIndex, [&](const record_ref& ref) {
        const relation_struct& r = records.At(ref);
        const span_struct span = Span(r);
        receivers.Between(receiverFile, r.rcvLineNumber, r.rcvIndex, span.low, span.high, [&](const record_ref& point) {
            if (Mark(receiverFile, point, reached)) ++marked;
        });
    });
    return marked;
}

int MarkRelatedSources(const TLineData& receiverLine, const point_struct& receiver, const FileList& relationFiles,
                       TFileData& sourceFile, std::vector<char>* reached) {
    MarkIndexes& indexes = MarkIndexes::Get();
    const std::lock_guard<std::mutex> hold(indexes.mutex);
    indexes.Forget();
    RecordIndex& records = indexes.Records(relationFiles);
    records.NeedReceivers();
    const PointKeys& sources = *indexes.Points(sourceFile);
    int marked = 0;
    records.Reaching(receiverLine.lineNumber, receiver.pointIndex, receiver.pointNumber, [&](const record_ref& ref) {
        const relation_struct& r = records.At(ref);
        sources.Between(sourceFile, records.Line(ref).lineNumber, r.srcPointIndex, r.srcPointNumber, r.srcPointNumber,
                        [&](const record_ref& point) {
                            if (Mark(sourceFile, point, reached)) ++marked;
                        });
    });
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

// Inlined also into the sorts that look at the stop between comparisons.
[[gnu::always_inline]] inline bool PointKeyLess(const point_key& a, const point_key& b) {
    if (a.line != b.line) return a.line < b.line;
    if (a.index != b.index) return a.index < b.index;
    return a.number < b.number;
}

// Every point of the files, and their number; false when stopped.
bool SortedPoints(const FileList& files, std::size_t& count, std::vector<point_key>& keys, StopCheck& stop) {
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
                if (stop.Step()) return false;
                if (Usable(line.lineNumber) && Usable(p.pointNumber)) keys.push_back({line.lineNumber, p.pointIndex, p.pointNumber, count});
                ++count;
            }
    }
    // Through a lambda, which the sort inlines, as it does not a pointer to the function.
    return stop.Sort(keys.begin(), keys.end(), [](const point_key& a, const point_key& b) { return PointKeyLess(a, b); });
}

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

[[gnu::always_inline]] inline bool ReachLess(const reach_struct& a, const reach_struct& b) {
    if (PointKeyLess(a.shot, b.shot)) return true;
    if (PointKeyLess(b.shot, a.shot)) return false;
    if (a.rcvLine != b.rcvLine) return a.rcvLine < b.rcvLine;
    if (a.rcvIndex != b.rcvIndex) return a.rcvIndex < b.rcvIndex;
    return a.span.low < b.span.low;
}

bool SameShot(const reach_struct& a, const reach_struct& b) { return !PointKeyLess(a.shot, b.shot) && !PointKeyLess(b.shot, a.shot); }
bool SameTarget(const reach_struct& a, const reach_struct& b) { return a.rcvLine == b.rcvLine && a.rcvIndex == b.rcvIndex; }

// The records of the relation files, each with its shot's line number: its relation line's; false
// when stopped.
bool Reaches(const FileList& relationFiles, std::vector<reach_struct>& reaches, StopCheck& stop) {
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
                if (stop.Step()) return false;
                const double shotLine = xLine.lineNumber;
                const span_struct span = Span(r);
                if (!Usable(shotLine) || !Usable(r.srcPointNumber) || !Usable(r.rcvLineNumber) || !Usable(span.low) ||
                    !Usable(span.high))
                    continue;
                reaches.push_back({{shotLine, r.srcPointIndex, r.srcPointNumber, 0}, r.rcvLineNumber, r.rcvIndex, 0, span});
            }
    }
    // Files list the records shot by shot: then only each shot's few records need sorting.
    const auto shotLess = [](const reach_struct& a, const reach_struct& b) { return PointKeyLess(a.shot, b.shot); };
    const auto reachLess = [](const reach_struct& a, const reach_struct& b) { return ReachLess(a, b); };
    if (!std::is_sorted(reaches.begin(), reaches.end(), shotLess)) return stop.Sort(reaches.begin(), reaches.end(), reachLess);
    for (auto first = reaches.begin(); first != reaches.end();) {
        const auto last = std::upper_bound(first, reaches.end(), *first, shotLess);
        if (!stop.Sort(first, last, reachLess)) return false;
        first = last;
    }
    return true;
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
                                  const FileList& receiverFiles, const std::function<bool()>& stopped) {
    StopCheck stop(stopped);
    std::size_t receiverCount = 0, shotCount = 0;
    std::vector<point_key> receivers, shots;
    std::vector<reach_struct> reaches;
    if (!SortedPoints(receiverFiles, receiverCount, receivers, stop) || !SortedPoints(sourceFiles, shotCount, shots, stop) ||
        !Reaches(relationFiles, reaches, stop))
        return {};
    LineStretches receiverLines(receivers);
    std::vector<int> counts(shotCount, 0);
    std::size_t s = 0;
    for (std::size_t i = 0; i < reaches.size();) {
        if (stop.Step()) return {};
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
                                      const FileList& sourceFiles, const std::function<bool()>& stopped) {
    StopCheck stop(stopped);
    std::size_t receiverCount = 0, shotCount = 0;
    std::vector<point_key> receivers, shots;
    std::vector<reach_struct> reaches;
    if (!SortedPoints(receiverFiles, receiverCount, receivers, stop) || !SortedPoints(sourceFiles, shotCount, shots, stop) ||
        !Reaches(relationFiles, reaches, stop))
        return {};
    LineStretches receiverLines(receivers);
    // Each record's weight, the source points of its shot, found in one walk along both lists in
    // shot order instead of a search per record.
    for (std::size_t i = 0, s = 0; i < reaches.size(); ++i) {
        if (stop.Step()) return {};
        while (s < shots.size() && PointKeyLess(shots[s], reaches[i].shot)) ++s;
        std::size_t end = s;
        while (end < shots.size() && !PointKeyLess(reaches[i].shot, shots[end])) ++end;
        reaches[i].weight = static_cast<std::int32_t>(end - s);
    }
    // Ordered by receiver line and index first, each shot's spans together within them.
    if (!stop.Sort(reaches.begin(), reaches.end(), [](const reach_struct& a, const reach_struct& b) {
            if (a.rcvLine != b.rcvLine) return a.rcvLine < b.rcvLine;
            if (a.rcvIndex != b.rcvIndex) return a.rcvIndex < b.rcvIndex;
            return ReachLess(a, b);
        }))
        return {};
    // Each source point a record names is one shot more for every station its merged spans reach:
    // added at the first such station and taken off after the last, then summed along the stations.
    std::vector<long long> steps(receivers.size() + 1, 0);
    for (std::size_t i = 0; i < reaches.size();) {
        if (stop.Step()) return {};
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
