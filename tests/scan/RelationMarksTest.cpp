#include "scan/RelationMarks.h"

#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "tests/scan/RelationWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

using namespace Scan;
using Domain::SPS::point_struct;
using Domain::SPS::relation_struct;
using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

namespace {

TLineData PointLine(char type, double lineNumber, const std::vector<std::pair<double, int>>& points) {
    TLineData line;
    line.recordType = type;
    line.lineNumber = lineNumber;
    for (const auto& [number, index] : points) {
        point_struct p;
        p.pointNumber = number;
        p.pointIndex = index;
        line.points.push_back(p);
    }
    return line;
}

relation_struct Relation(double shot, int shotIndex, double rcvLine, int rcvIndex, double from, double to) {
    relation_struct r;
    r.srcPointNumber = shot;
    r.srcPointIndex = shotIndex;
    r.rcvLineNumber = rcvLine;
    r.rcvIndex = rcvIndex;
    r.fromReceiver = from;
    r.toReceiver = to;
    return r;
}

// What the point-by-point marks count for every point of `own`, in file, line and point order.
std::vector<int> MarkedCounts(const FileList& own, const FileList& relations, const FileList& other, bool shots) {
    std::vector<int> counts;
    for (TFileData* f : own)
        for (const TLineData& line : f->lines)
            for (const point_struct& point : line.points) {
                ClearRelationMarks(other);
                int count = 0;
                for (TFileData* o : other)
                    count += shots ? MarkRelatedReceivers(line, point, relations, *o)
                                   : MarkRelatedSources(line, point, relations, *o);
                counts.push_back(count);
            }
    return counts;
}

}  // namespace

TEST(RelationMarks, GatherCountsMatchThePointByPointMarks) {
    // Hand-made cases: overlapping and touching spreads of one shot, a reversed spread, a duplicated
    // source point and a duplicated station, a line number shared by two receiver files and by two
    // relation lines, an index that no station has, spreads and a station with a NaN end, a relation
    // line that no source line has.
    TFileData s1, s2, r1, r2, x1, x2;
    s1.lines = {PointLine('S', 1, {{101, 1}, {102, 1}, {102, 1}, {103, 2}}), PointLine('S', 2, {{101, 1}})};
    s2.lines = {PointLine('S', 3, {{101, 1}, {-0.0, 1}})};
    r1.lines = {PointLine('R', 10, {{201, 1}, {202, 1}, {203, 1}, {203, 1}, {204, 1}, {205, 2}})};
    r2.lines = {PointLine('R', 10, {{206, 1}, {NAN, 1}}), PointLine('R', 11, {{201, 1}, {202, 1}, {0.0, 1}})};
    const auto xLine = [](double number, Domain::SPS::RelationList records) {
        TLineData line;
        line.lineNumber = number;
        line.relations = std::move(records);
        return line;
    };
    x1.lines = {xLine(1, {Relation(101, 1, 10, 1, 201, 203), Relation(101, 1, 10, 1, 203, 206),
                          Relation(102, 1, 10, 1, 204, 202), Relation(103, 2, 10, 2, 201, 206),
                          Relation(102, 1, 11, 1, 201, 201)}),
                xLine(2, {Relation(101, 1, 11, 1, 202, 201)}), xLine(1, {Relation(101, 1, 10, 1, 205, 209)})};
    x2.lines = {xLine(3, {Relation(101, 1, 10, 1, 201, 201), Relation(101, 1, 10, 1, 202, NAN),
                          Relation(101, 1, 10, 1, NAN, 204), Relation(0.0, 1, 11, 1, -1, 1)}),
                xLine(9, {Relation(1, 1, 99, 1, 0, 9)})};
    const FileList sources{&s1, &s2}, receivers{&r1, &r2}, relations{&x1, &x2};

    EXPECT_EQ(ShotGatherCounts(sources, relations, receivers), MarkedCounts(sources, relations, receivers, true));
    EXPECT_EQ(ReceiverGatherCounts(receivers, relations, sources), MarkedCounts(receivers, relations, sources, false));
    // The duplicated station counts twice for shot 101 of line 1: 201, 202, 203, 203, 204 and 206.
    EXPECT_EQ(ShotGatherCounts(sources, relations, receivers).front(), 6);

    // Random surveys: short lines, few indexes and spreads in both directions, so that overlaps,
    // duplicates and gaps are common.
    std::mt19937 random(7);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 20; ++round) {
        TFileData s, r, x;
        for (int l = 0; l < 3; ++l) {
            s.lines.push_back(PointLine('S', l, {}));
            r.lines.push_back(PointLine('R', 10 + pick(3), {}));
            for (int p = 0; p < 12; ++p) {
                s.lines.back().points.push_back(PointLine('S', 0, {{pick(8), 1 + pick(2)}}).points.front());
                r.lines.back().points.push_back(PointLine('R', 0, {{pick(10), 1 + pick(2)}}).points.front());
            }
            // Every other round holds the records shot by shot, as files list them; the others in
            // any order, with line numbers that repeat.
            TLineData xl;
            xl.lineNumber = round % 2 == 0 ? l : pick(3);
            for (int k = 0; k < 15; ++k)
                xl.relations.push_back(Relation(pick(8), 1 + pick(2), 10 + pick(3), 1 + pick(2), pick(10), pick(10)));
            if (round % 2 == 0)
                std::stable_sort(xl.relations.begin(), xl.relations.end(),
                                 [](const relation_struct& a, const relation_struct& b) {
                                     return std::tie(a.srcPointIndex, a.srcPointNumber) <
                                            std::tie(b.srcPointIndex, b.srcPointNumber);
                                 });
            x.lines.push_back(xl);
        }
        const FileList ss{&s}, rs{&r}, xs{&x};
        ASSERT_EQ(ShotGatherCounts(ss, xs, rs), MarkedCounts(ss, xs, rs, true)) << "round " << round;
        ASSERT_EQ(ReceiverGatherCounts(rs, xs, ss), MarkedCounts(rs, xs, ss, false)) << "round " << round;
    }
}

namespace {

// A survey of one shape: source lines of `shots` shots, receiver lines of `stations` stations in
// two files (the second repeats the first's line numbers), and per shot `spreads` records, each
// over `spread` stations of a receiver line, every other one from its high end.
struct shaped_survey {
    TFileData s, r1, r2, x;
    shaped_survey(int sourceLines, int shots, int receiverLines, int stations, int spreads, int spread) {
        for (int l = 0; l < sourceLines; ++l) {
            s.lines.push_back(PointLine('S', 100 + l, {}));
            for (int p = 0; p < shots; ++p) s.lines.back().points.push_back(PointLine('S', 0, {{1000 + p, 1}}).points[0]);
        }
        // A re-shot point and a shot of another index.
        s.lines[0].points.push_back(s.lines[0].points[0]);
        s.lines.back().points.back().pointIndex = 2;
        for (int l = 0; l < receiverLines; ++l)
            for (TFileData* f : {&r1, &r2}) {
                f->lines.push_back(PointLine('R', 10 + l, {}));
                for (int p = 0; p < stations; ++p)
                    f->lines.back().points.push_back(PointLine('R', 0, {{f == &r1 ? 200 + p : 200 + stations + p, 1}}).points[0]);
            }
        for (int l = 0; l < sourceLines; ++l) {
            TLineData xl;
            xl.lineNumber = 100 + l;
            for (int p = 0; p < shots; ++p)
                for (int k = 0; k < spreads; ++k) {
                    const double first = 200 + (p + 3 * k) % (2 * stations);
                    const double last = first + spread - 1;
                    xl.relations.push_back(Relation(1000 + p, 1, 10 + (l + p + k) % receiverLines, 1,
                                                    k % 2 ? last : first, k % 2 ? first : last));
                }
            x.lines.push_back(xl);
        }
    }
};

}  // namespace

TEST(RelationMarks, MarkWhatTheWalkOverEveryRecordMarksOnEveryShape) {
    struct shape {
        const char* name;
        int sourceLines, shots, receiverLines, stations, spreads, spread;
    };
    const shape shapes[] = {{"few long source lines over a small spread", 2, 300, 3, 12, 3, 12},
                            {"many short lines", 60, 3, 60, 3, 2, 3},
                            {"many receivers per shot", 2, 4, 6, 40, 25, 30}};
    for (const shape& sh : shapes) {
        SCOPED_TRACE(sh.name);
        shaped_survey v(sh.sourceLines, sh.shots, sh.receiverLines, sh.stations, sh.spreads, sh.spread);
        const FileList relations{&v.x}, receivers{&v.r1, &v.r2}, sources{&v.s};
        for (const TLineData& line : v.s.lines)
            for (const point_struct& shot : line.points)
                for (TFileData* r : receivers) {
                    ClearRelationMarks({r});
                    const int marked = MarkRelatedReceivers(line, shot, relations, *r);
                    const RelationWalk::Places walked = RelationWalk::Receivers(line, shot, relations, *r);
                    ASSERT_EQ(RelationWalk::Marked(*r), walked) << shot.pointNumber;
                    ASSERT_EQ(marked, static_cast<int>(walked.size()));
                }
        for (TFileData* r : receivers)
            for (const TLineData& line : r->lines)
                for (const point_struct& receiver : line.points) {
                    ClearRelationMarks(sources);
                    const int marked = MarkRelatedSources(line, receiver, relations, v.s);
                    const RelationWalk::Places walked = RelationWalk::Sources(line, receiver, relations, v.s);
                    ASSERT_EQ(RelationWalk::Marked(v.s), walked) << receiver.pointNumber;
                    ASSERT_EQ(marked, static_cast<int>(walked.size()));
                }
        // As a drawing marks: over the marks of an earlier pick, the lines it reaches are cleared
        // first and flagged, the caller clears the others.
        const TLineData& line = v.r1.lines.back();
        MarkRelatedSources(line, line.points.front(), relations, v.s);
        std::vector<char> reached(v.s.lines.size(), 0);
        const int marked = MarkRelatedSources(line, line.points.back(), relations, v.s, &reached);
        for (std::size_t l = 0; l < v.s.lines.size(); ++l)
            if (!reached[l])
                for (point_struct& p : v.s.lines[l].points) p.relationMark = false;
        const RelationWalk::Places walked = RelationWalk::Sources(line, line.points.back(), relations, v.s);
        EXPECT_EQ(RelationWalk::Marked(v.s), walked);
        EXPECT_EQ(marked, static_cast<int>(walked.size()));
    }
}

// Edits that may leave a line's list where it was, as long as it was and with the same first and
// last point: a sort in place, and a deletion followed by a code replacement that adds a point (the
// line's list and its edit list swap memory, so the second may hand the list back its first place). The marks after each are those of the line as it is then.
TEST(RelationMarks, FollowEditsThatKeepALineInPlace) {
    const auto receiverLine = [](const std::vector<std::pair<double, const char*>>& stations) {
        TLineData line = PointLine('R', 10, {});
        for (const auto& [number, code] : stations) {
            line.points.push_back(PointLine('R', 0, {{number, 1}}).points[0]);
            line.points.back().pointCode.assign(std::string_view(code));
        }
        return line;
    };
    TFileData s, x, sorted, edited;
    s.lines = {PointLine('S', 1, {{101, 1}})};
    TLineData xl;
    xl.lineNumber = 1;
    xl.relations = {Relation(101, 1, 10, 1, 3, 3)};
    x.lines = {xl};
    const FileList relations{&x};
    const auto expectWalk = [&](TFileData& r, const char* after) {
        SCOPED_TRACE(after);
        ClearRelationMarks({&r});
        const int marked = MarkRelatedReceivers(s.lines[0], s.lines[0].points[0], relations, r);
        const RelationWalk::Places walked = RelationWalk::Receivers(s.lines[0], s.lines[0].points[0], relations, r);
        EXPECT_EQ(RelationWalk::Marked(r), walked);
        EXPECT_EQ(marked, static_cast<int>(walked.size()));
    };

    sorted.lines = {receiverLine({{1, "G1"}, {3, "G1"}, {2, "G1"}, {4, "G1"}})};
    expectWalk(sorted, "as read");
    sorted.lines[0].SortPointsAs('R');
    expectWalk(sorted, "sorted in place");

    edited.lines = {receiverLine({{1, "G1"}, {2, "G2"}, {3, "G4"}, {4, "G1"}})};
    expectWalk(edited, "as read");
    ASSERT_TRUE(edited.lines[0].DeleteByCode("G4"));
    ASSERT_TRUE(edited.lines[0].ReplaceCode("G2", {{{'G', '2'}, {'G', '3'}}}));
    ASSERT_EQ(edited.lines[0].points.size(), 4u);
    expectWalk(edited, "a point taken and another added");
}

// The gather counts and the making of the marks' indexes look at the stop as they go, in every pass
// (the points, the records, the sorts): stopped at any look, each ends there, with no look after it
// and no counts, and the marks made afterwards are the survey's, not those of an index left half made.
TEST(RelationMarks, AStopAtAnyLookEndsTheCountsAndTheIndexesThere) {
    // Enough points and records that every pass looks at least once; the source line's re-shot
    // point and a station read twice, out of order, make the points of both kinds be sorted; the
    // last receiver file's long line makes work that went on after a stop in the files before it
    // look again. Each run has a copy of its own, so that no index of an earlier run is there.
    shaped_survey model(2, 2050, 4, 300, 2, 40);
    model.r1.lines[0].points.push_back(model.r1.lines[0].points[0]);
    model.r2.lines.push_back(PointLine('R', 20, {}));
    for (int p = 0; p < 4100; ++p) model.r2.lines.back().points.push_back(PointLine('R', 0, {{200 + p, 1}}).points[0]);
    const auto survey = [&model] { return std::make_unique<shaped_survey>(model); };
    struct work_case {
        const char* name;
        // Runs the work with `stopped`; false when it gave counts.
        std::function<bool(shaped_survey&, const std::function<bool()>&)> run;
        bool marks;  // whether marks made afterwards are to be looked at
    };
    const work_case works[] = {
        {"shot gathers",
         [](shaped_survey& v, const std::function<bool()>& stopped) {
             return ShotGatherCounts({&v.s}, {&v.x}, {&v.r1, &v.r2}, stopped).empty();
         },
         false},
        {"receiver gathers",
         [](shaped_survey& v, const std::function<bool()>& stopped) {
             return ReceiverGatherCounts({&v.r1, &v.r2}, {&v.x}, {&v.s}, stopped).empty();
         },
         false},
        {"indexes of the marks",
         [](shaped_survey& v, const std::function<bool()>& stopped) {
             PrepareRelationMarks({&v.x}, {&v.s}, {&v.r1, &v.r2}, stopped);
             return true;
         },
         true},
    };
    for (const work_case& w : works) {
        SCOPED_TRACE(w.name);
        int looks = 0;
        {
            auto v = survey();
            w.run(*v, [&] { return ++looks < 0; });
        }
        ASSERT_GT(looks, 10);
        for (int at = 1; at <= looks; ++at) {
            auto v = survey();
            int asked = 0;
            EXPECT_TRUE(w.run(*v, [&] { return ++asked >= at; })) << "stopped at look " << at;
            ASSERT_EQ(asked, at) << "looked again after the stop";
            if (!w.marks) continue;
            const FileList relations{&v->x}, receivers{&v->r1, &v->r2}, sources{&v->s};
            const TLineData& line = v->s.lines.back();
            ClearRelationMarks({&v->r1});
            MarkRelatedReceivers(line, line.points.front(), relations, v->r1);
            const RelationWalk::Places reached = RelationWalk::Receivers(line, line.points.front(), relations, v->r1);
            ASSERT_FALSE(reached.empty());
            ASSERT_EQ(RelationWalk::Marked(v->r1), reached) << at;
            const TLineData& rLine = v->r2.lines.front();
            ClearRelationMarks(sources);
            MarkRelatedSources(rLine, rLine.points.back(), relations, v->s);
            const RelationWalk::Places reaching = RelationWalk::Sources(rLine, rLine.points.back(), relations, v->s);
            ASSERT_FALSE(reaching.empty());
            ASSERT_EQ(RelationWalk::Marked(v->s), reaching) << at;
        }
    }
}
