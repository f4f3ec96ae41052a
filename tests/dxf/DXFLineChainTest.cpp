#include "dxf/DXFLineChain.h"

#include <gtest/gtest.h>

using App::DXFLineChain;
using App::dxfline_struct;

namespace {

// Closed squares of side 10 from (x0, 0), as a polyline gives them: one outline, four segments.
void AddSquare(std::vector<dxfline_struct>& lines, double x0, std::uint32_t entity) {
    const double x[] = {x0, x0 + 10, x0 + 10, x0}, y[] = {0, 0, 10, 10};
    for (int k = 0; k < 4; ++k) lines.push_back({x[k], y[k], x[(k + 1) % 4], y[(k + 1) % 4], entity});
}

TEST(DXFLineChain, KeepsToTheOutlineOfThePickedSegment) {
    struct Case {
        const char* name;
        std::vector<dxfline_struct> lines;
        std::uint32_t picked;
        std::vector<std::uint32_t> chain;
    };
    std::vector<dxfline_struct> squares;
    AddSquare(squares, 0, 0);
    AddSquare(squares, 10, 1);  // shares the side x = 10 with the first, vertices included
    const std::vector<Case> cases = {
        {"NeighbourSharingASide", squares, 4, {4, 5, 6, 7}},
        {"RingFromTheMiddle", squares, 2, {0, 1, 2, 3}},
        // Lone lines: L0 and L1 run on through (10, 0) unless a third segment meets there.
        {"LoneLinesChain", {{0, 0, 10, 0, 0}, {10, 0, 20, 0, 1}, {20, 0, 20, 5, 2}}, 1, {0, 1, 2}},
        {"LoneLinesStopWhereThreeMeet", {{0, 0, 10, 0, 0}, {10, 0, 20, 0, 1}, {10, 0, 10, 10, 2}}, 0, {0}},
        {"ZeroLengthSegmentIsNoBranch", {{0, 0, 10, 0, 0}, {10, 0, 10, 0, 1}, {10, 0, 20, 0, 2}}, 0, {0, 1, 2}},
        // A lone line does not run on into a polyline's outline.
        {"LoneLineBesidePolyline", {{-5, 0, 0, 0, 0}, {0, 0, 1, 0, 1}, {1, 0, 1, 1, 1}}, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DXFLineChain(c.lines, c.picked), c.chain);
    }
}

}  // namespace
