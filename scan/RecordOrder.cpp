// The orders a line's points are walked in by the checks, and the record order the lines are left in.
#include "domain/SPSFileData.h"
#include "domain/SPSUtils.h"
#include "scan/Integrity.h"
#include "scan/IntegrityParts.h"

#include <cstdint>
#include <utility>

namespace Scan {

using namespace IntegrityParts;

namespace {

// The points in the order the line held them before it was put in record order.
PointOrder HeldPoints(const TLineData& line, const HeldOrder* held) {
    if (!held || held->empty()) return CurrentOrder(line);
    PointOrder order;
    order.reserve(held->size());
    for (const std::uint32_t position : *held) order.push_back(&line.points[position]);
    return order;
}

}  // namespace

namespace IntegrityParts {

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

PointOrder NumberOrder(const TLineData& line, const HeldOrder* held) {
    PointOrder order = HeldPoints(line, held);
    SortOrder(order, Domain::SPS::ReceiverPointLess);
    return order;
}

}  // namespace IntegrityParts

std::vector<HeldOrder> PutInRecordOrder(TFileData& file, ScanStop* stop) {
    std::vector<HeldOrder> held;
    held.reserve(file.lines.size());
    for (TLineData& line : file.lines) {
        if (stop && stop->Stopped()) break;
        held.push_back(LeaveInRecordOrder(line, CurrentOrder(line)));
    }
    // A line left as it is holds its points in the order the checks read.
    held.resize(file.lines.size());
    return held;
}

}  // namespace Scan
