/*
 * Transposes lines into crosslines: point P of line L becomes point L of crossline P, provided P
 * lies in the QC range of L. A first pass copies the points, grouped by number across all files. A
 * second pass sorts each new line and derives its range, times and bearings, which needs all its
 * points in place.
 */
#include "qc/VirtualCrosslines.h"

#include "qc/SPSListRows.h"

#include "app/MathUtils.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "qc/QCProcess.h"

#include <map>
#include <string>

namespace QC {

namespace {

// The first line that brings a point number supplies the record type, revision and other header
// values for the whole crossline. Category 0 becomes 2 and anything else becomes 3. The owner is
// target's address, so target must not move while its lines are in use.
Domain::SPS::TLineData MakeCrossline(const Domain::SPS::TLineData& source, double pointNumber,
                                     Domain::SPS::TFileData& target) {
    Domain::SPS::TLineData line;
    const bool sourceLine = source.fileCategory == 0;
    line.owner = &target;
    line.fileCategory = sourceLine ? 2 : 3;
    line.name = (sourceLine ? "SXline-" : "RXline-") + GeneralNumberText(pointNumber);
    line.filePath = "Virtual";
    line.lineNumber = pointNumber;
    line.qcStatus = 0;
    line.recordType = source.recordType;
    line.revision = source.revision;
    line.fileType = source.fileType;
    line.preciseSeconds = source.preciseSeconds;
    return line;
}

}  // namespace

void BuildVirtualCrosslines(std::span<const Domain::SPS::TFileData* const> files, Domain::SPS::TFileData& target) {
    // Holds positions and not pointers, because push_back may move the lines.
    std::map<double, std::size_t> index;
    // Lines already in target are neither merged into nor processed again.
    const std::size_t firstNew = target.lines.size();
    for (const Domain::SPS::TFileData* file : files) {
        if (!file) continue;
        for (const Domain::SPS::TLineData& line : file->lines) {
            const auto [first, last] = QCRangeOf(line);
            for (const Domain::SPS::point_struct& point : line.points) {
                if (!Utils::IsBetween(point.pointNumber, first, last)) continue;
                Domain::SPS::point_struct copy = point;
                copy.pointNumber = line.lineNumber;
                const auto found = index.find(point.pointNumber);
                if (found == index.end()) {
                    index.emplace(point.pointNumber, target.lines.size());
                    target.lines.push_back(MakeCrossline(line, point.pointNumber, target));
                    target.lines.back().points.push_back(std::move(copy));
                } else {
                    target.lines[found->second].points.push_back(std::move(copy));
                }
            }
        }
    }
    // Each new line was created together with a point, so front and back exist. They give the
    // range only after the sort.
    for (std::size_t i = firstNew; i < target.lines.size(); ++i) {
        Domain::SPS::TLineData& line = target.lines[i];
        line.SortPointsAs('R');
        line.qcFirstPoint = line.points.front().pointNumber;
        line.qcLastPoint = line.points.back().pointNumber;
        line.UpdateTimeRange();
        line.ComputeCodeBearings();
    }
}

}  // namespace QC
