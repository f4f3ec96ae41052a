#include "scan/RelationMarks.h"

#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"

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

relation_struct Relation(double srcLine, double shot, int shotIndex, double rcvLine, int rcvIndex, double from, double to) {
    relation_struct r;
    r.srcLineNumber = srcLine;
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
    // source point and a duplicated station, a line number shared by two receiver files, an index
    // that no station has, spreads and a station with a NaN end, a relation line whose number differs from its records' source line.
    TFileData s1, s2, r1, r2, x1, x2;
    s1.lines = {PointLine('S', 1, {{101, 1}, {102, 1}, {102, 1}, {103, 2}}), PointLine('S', 2, {{101, 1}})};
    s2.lines = {PointLine('S', 3, {{101, 1}, {-0.0, 1}})};
    r1.lines = {PointLine('R', 10, {{201, 1}, {202, 1}, {203, 1}, {203, 1}, {204, 1}, {205, 2}})};
    r2.lines = {PointLine('R', 10, {{206, 1}, {NAN, 1}}), PointLine('R', 11, {{201, 1}, {202, 1}, {0.0, 1}})};
    TLineData x1a;
    x1a.lineNumber = 1;
    x1a.relations = {Relation(1, 101, 1, 10, 1, 201, 203), Relation(1, 101, 1, 10, 1, 203, 206),
                     Relation(1, 102, 1, 10, 1, 204, 202), Relation(1, 103, 2, 10, 2, 201, 206),
                     Relation(1, 102, 1, 11, 1, 201, 201)};
    TLineData x1b;
    x1b.lineNumber = 2;
    x1b.relations = {Relation(2, 101, 1, 11, 1, 202, 201), Relation(1, 101, 1, 10, 1, 205, 209)};
    x1.lines = {x1a, x1b};
    TLineData x2a;
    x2a.lineNumber = 3;
    x2a.relations = {Relation(3, 101, 1, 10, 1, 201, 201), Relation(3, 101, 1, 10, 1, 202, NAN),
                     Relation(3, 101, 1, 10, 1, NAN, 204), Relation(3, 0.0, 1, 11, 1, -1, 1), Relation(9, 1, 1, 99, 1, 0, 9)};
    x2.lines = {x2a};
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
            TLineData xl;
            xl.lineNumber = pick(3);
            for (int k = 0; k < 15; ++k)
                xl.relations.push_back(Relation(pick(3), pick(8), 1 + pick(2), 10 + pick(3), 1 + pick(2), pick(10), pick(10)));
            x.lines.push_back(xl);
        }
        // Every other round holds the records in one line shot by shot, as files list them.
        if (round % 2 == 0) {
            for (std::size_t l = 1; l < x.lines.size(); ++l)
                x.lines[0].relations.insert(x.lines[0].relations.end(), x.lines[l].relations.begin(),
                                            x.lines[l].relations.end());
            x.lines.resize(1);
            std::stable_sort(x.lines[0].relations.begin(), x.lines[0].relations.end(),
                             [](const relation_struct& a, const relation_struct& b) {
                                 return std::tie(a.srcLineNumber, a.srcPointIndex, a.srcPointNumber) <
                                        std::tie(b.srcLineNumber, b.srcPointIndex, b.srcPointNumber);
                             });
        }
        const FileList ss{&s}, rs{&r}, xs{&x};
        ASSERT_EQ(ShotGatherCounts(ss, xs, rs), MarkedCounts(ss, xs, rs, true)) << "round " << round;
        ASSERT_EQ(ReceiverGatherCounts(rs, xs, ss), MarkedCounts(rs, xs, ss, false)) << "round " << round;
    }
}
