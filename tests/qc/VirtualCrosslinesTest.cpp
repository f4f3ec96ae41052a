/*
 * Checks how BuildVirtualCrosslines regroups points: those sharing a point number on different
 * lines become one crossline, where the former line numbers serve as point numbers. CategoryLine
 * makes the input lines with coordinates that follow from the line and point numbers, so results
 * can be worked out by hand. The tests put such lines into files, pass pointers to them and read
 * the target file that the call fills.
 */
#include "qc/VirtualCrosslines.h"

#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace {

using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

TLineData CategoryLine(int category, double number, const std::vector<double>& points, double qcFirst, double qcLast) {
    TLineData line;
    line.fileCategory = category;
    line.lineNumber = number;
    line.revision = 2;
    line.recordType = category == 0 ? 'S' : 'R';
    int index = 1;
    for (double p : points) {
        Domain::SPS::point_struct point;
        point.pointNumber = p;
        point.pointIndex = index++;
        point.pointCode = "G1";
        point.easting = 10.0 * number;
        point.northing = p;
        line.points.push_back(point);
    }
    line.qcFirstPoint = qcFirst;
    line.qcLastPoint = qcLast;
    return line;
}

TEST(VirtualCrosslines, GathersPointsByNumberInFirstOccurrenceOrder) {
    TFileData first;
    first.lines.push_back(CategoryLine(0, 300, {5001, 1001.5}, 1000, 6000));
    // The range is given from 6000 down to 1000 and still admits 5001 and 1001, so its ends may
    // come in either order.
    first.lines.push_back(CategoryLine(0, 100, {5001, 1001, 7000}, 6000, 1000));  // 7000 outside the QC range
    TFileData second;
    second.lines.push_back(CategoryLine(0, 200, {5001, 5001}, 5001, 5001));
    TFileData target;
    // The null entry must be skipped without losing the file after it.
    const std::vector<const TFileData*> files{&first, nullptr, &second};
    QC::BuildVirtualCrosslines(files, target);

    ASSERT_EQ(target.lines.size(), 3u);
    EXPECT_EQ(target.lines[0].name, "SXline-5001");
    EXPECT_EQ(target.lines[1].name, "SXline-1001.5");
    EXPECT_EQ(target.lines[2].name, "SXline-1001");
    const TLineData& line = target.lines[0];
    EXPECT_EQ(line.fileCategory, 2);
    EXPECT_EQ(line.filePath, "Virtual");
    EXPECT_EQ(line.lineNumber, 5001);
    EXPECT_EQ(line.recordType, 'S');
    EXPECT_EQ(line.revision, 2);
    std::vector<std::pair<double, int>> points;
    for (const auto& p : line.points) points.emplace_back(p.pointNumber, p.pointIndex);
    const std::vector<std::pair<double, int>> expected{{100, 1}, {200, 1}, {200, 2}, {300, 1}};
    EXPECT_EQ(points, expected);
    EXPECT_EQ(line.qcFirstPoint, 100);
    EXPECT_EQ(line.qcLastPoint, 300);
    // The per-code reference runs along the crossline: from line 100 east to line 300.
    ASSERT_EQ(line.codeBearings.count('1'), 1u);
    // Easting runs from 1000 to 3000 at a constant northing of 5001, which is 90 degrees measured
    // from north.
    EXPECT_NEAR(line.codeBearings.at('1'), std::numbers::pi / 2, 1e-12);
}

TEST(VirtualCrosslines, AShotTimedBeforeItsNeighbourKeepsEveryStation) {
    TFileData file;
    // Station 103 shot first: the line's range from its first to its last record is 103 to 104.
    file.lines.push_back(CategoryLine(0, 100, {103, 101, 102, 104}, 103, 104));
    TFileData target;
    const std::vector<const TFileData*> files{&file};
    QC::BuildVirtualCrosslines(files, target);
    std::vector<std::string> names;
    for (const TLineData& line : target.lines) names.push_back(line.name);
    // Stations 101 and 102 lie outside 103 to 104 by number, yet they get their crosslines.
    EXPECT_EQ(names, (std::vector<std::string>{"SXline-103", "SXline-101", "SXline-102", "SXline-104"}));
}

TEST(VirtualCrosslines, ReceiverLinesMakeReceiverCrosslines) {
    TFileData file;
    file.lines.push_back(CategoryLine(1, 10, {1}, 1, 1));
    TFileData target;
    const std::vector<const TFileData*> files{&file};
    QC::BuildVirtualCrosslines(files, target);
    ASSERT_EQ(target.lines.size(), 1u);
    EXPECT_EQ(target.lines[0].name, "RXline-1");
    EXPECT_EQ(target.lines[0].fileCategory, 3);
}

}  // namespace
