#pragma once
// The relation marks as a walk over every relation record and every point of each line they name:
// what the indexed marks must give, for any survey. The points are only read; the walk returns the
// places (line, point) of the points it would mark in one file.
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace RelationWalk {

using Places = std::set<std::pair<std::size_t, std::size_t>>;

inline bool Between(double value, double a, double b) { return value >= std::min(a, b) && value <= std::max(a, b); }

// The receivers of `file` that the shot's records reach.
inline Places Receivers(const Domain::SPS::TLineData& shotLine, const Domain::SPS::point_struct& shot,
                        const std::vector<Domain::SPS::TFileData*>& relations, const Domain::SPS::TFileData& file) {
    Places places;
    for (const Domain::SPS::TFileData* x : relations)
        for (const Domain::SPS::TLineData& xLine : x->lines)
            for (const Domain::SPS::relation_struct& r : xLine.relations) {
                if (xLine.lineNumber != shotLine.lineNumber || r.srcPointNumber != shot.pointNumber ||
                    r.srcPointIndex != shot.pointIndex)
                    continue;
                for (std::size_t l = 0; l < file.lines.size(); ++l) {
                    if (file.lines[l].lineNumber != r.rcvLineNumber) continue;
                    for (std::size_t i = 0; i < file.lines[l].points.size(); ++i) {
                        const Domain::SPS::point_struct& p = file.lines[l].points[i];
                        if (p.pointIndex == r.rcvIndex && Between(p.pointNumber, r.fromReceiver, r.toReceiver))
                            places.insert({l, i});
                    }
                }
            }
    return places;
}

// The shots of `file` whose records reach the receiver.
inline Places Sources(const Domain::SPS::TLineData& receiverLine, const Domain::SPS::point_struct& receiver,
                      const std::vector<Domain::SPS::TFileData*>& relations, const Domain::SPS::TFileData& file) {
    Places places;
    for (const Domain::SPS::TFileData* x : relations)
        for (const Domain::SPS::TLineData& xLine : x->lines)
            for (const Domain::SPS::relation_struct& r : xLine.relations) {
                if (r.rcvLineNumber != receiverLine.lineNumber || r.rcvIndex != receiver.pointIndex ||
                    !Between(receiver.pointNumber, r.fromReceiver, r.toReceiver))
                    continue;
                for (std::size_t l = 0; l < file.lines.size(); ++l) {
                    if (file.lines[l].lineNumber != xLine.lineNumber) continue;
                    for (std::size_t i = 0; i < file.lines[l].points.size(); ++i) {
                        const Domain::SPS::point_struct& p = file.lines[l].points[i];
                        if (p.pointNumber == r.srcPointNumber && p.pointIndex == r.srcPointIndex) places.insert({l, i});
                    }
                }
            }
    return places;
}

// The places of the marked points of a file.
inline Places Marked(const Domain::SPS::TFileData& file) {
    Places places;
    for (std::size_t l = 0; l < file.lines.size(); ++l)
        for (std::size_t i = 0; i < file.lines[l].points.size(); ++i)
            if (file.lines[l].points[i].relationMark) places.insert({l, i});
    return places;
}

}  // namespace RelationWalk
