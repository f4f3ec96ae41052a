#include "scan/RelationMarks.h"

#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"

#include <algorithm>

namespace Scan {

using Domain::SPS::point_struct;
using Domain::SPS::relation_struct;
using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

namespace {
bool Between(double value, double a, double b) { return value >= std::min(a, b) && value <= std::max(a, b); }
}  // namespace

void ClearRelationMarks(const FileList& files) {
    for (TFileData* file : files) {
        if (!file) continue;
        for (TLineData& line : file->lines)
            for (point_struct& point : line.points) point.relationMark = false;
    }
}

int MarkRelatedReceivers(const TLineData& shotLine, const point_struct& shot, const FileList& relationFiles,
                         TFileData& receiverFile) {
    int marked = 0;
    for (const TFileData* x : relationFiles) {
        if (!x) continue;
        for (const TLineData& xLine : x->lines) {
            for (const relation_struct& r : xLine.relations) {
                if (r.srcLineNumber != shotLine.lineNumber || r.srcPointNumber != shot.pointNumber ||
                    r.srcPointIndex != shot.pointIndex)
                    continue;
                for (TLineData& line : receiverFile.lines) {
                    if (line.lineNumber != r.rcvLineNumber) continue;
                    for (point_struct& p : line.points) {
                        if (p.relationMark || p.pointIndex != r.rcvIndex ||
                            !Between(p.pointNumber, r.fromReceiver, r.toReceiver))
                            continue;
                        p.relationMark = true;
                        ++marked;
                    }
                }
            }
        }
    }
    return marked;
}

int MarkRelatedSources(const TLineData& receiverLine, const point_struct& receiver, const FileList& relationFiles,
                       TFileData& sourceFile) {
    int marked = 0;
    for (const TFileData* x : relationFiles) {
        if (!x) continue;
        for (const TLineData& xLine : x->lines) {
            for (const relation_struct& r : xLine.relations) {
                if (r.rcvLineNumber != receiverLine.lineNumber || r.rcvIndex != receiver.pointIndex ||
                    !Between(receiver.pointNumber, r.fromReceiver, r.toReceiver))
                    continue;
                for (TLineData& line : sourceFile.lines) {
                    if (line.lineNumber != xLine.lineNumber) continue;
                    for (point_struct& p : line.points) {
                        if (p.relationMark || p.pointNumber != r.srcPointNumber || p.pointIndex != r.srcPointIndex)
                            continue;
                        p.relationMark = true;
                        ++marked;
                    }
                }
            }
        }
    }
    return marked;
}

}  // namespace Scan
