#pragma once
// Relation marks: which receiver points a shot's relation records reach, and which shots reach a
// receiver point. Shared by the scan's gather files and the map's relational highlight.
#include <functional>
#include <vector>

namespace Domain::SPS {
class TFileData;
struct point_struct;
class TLineData;
}  // namespace Domain::SPS

namespace Scan {

using FileList = std::vector<Domain::SPS::TFileData*>;

void ClearRelationMarks(const FileList& files);
// Marks the not yet marked points of `receiverFile` that the relation records of the shot reach;
// returns how many were marked. With `reached` (a flag per line of the file, all clear), a line
// where a point is marked is cleared of its marks before its first is set, and flagged: the caller
// clears the other lines itself, so that a drawing walks each line once.
// The records and points are found through indexes of the relation files and of the point file,
// made on first use and made again once the files changed; a mark then costs the shot's records
// and the points they name, not a walk of the records or of the lines.
int MarkRelatedReceivers(const Domain::SPS::TLineData& shotLine, const Domain::SPS::point_struct& shot,
                         const FileList& relationFiles, Domain::SPS::TFileData& receiverFile,
                         std::vector<char>* reached = nullptr);
// Marks the not yet marked points of `sourceFile` whose relation records reach the receiver point;
// `reached` as above.
int MarkRelatedSources(const Domain::SPS::TLineData& receiverLine, const Domain::SPS::point_struct& receiver,
                       const FileList& relationFiles, Domain::SPS::TFileData& sourceFile,
                       std::vector<char>* reached = nullptr);

// Makes the indexes that the marks over these files use, as the first mark would: a caller that has
// the time beside other work spares the first mark the wait. It looks at `stopped` (when given) as it
// goes and ends at once when it says stop; an index it did not finish is made by the first mark.
void PrepareRelationMarks(const FileList& relationFiles, const FileList& sourceFiles, const FileList& receiverFiles,
                          const std::function<bool()>& stopped = {});

// For every point of `sourceFiles` (files, lines and points in order), what MarkRelatedReceivers
// summed over `receiverFiles` gives for it, computed for all points at once by sorting instead of a
// walk over every relation record per point.
// Both look at `stopped` (when given) as they go, every few thousand steps of each pass (a point, a
// record, a comparison of a sort), and give nothing once it says stop.
std::vector<int> ShotGatherCounts(const FileList& sourceFiles, const FileList& relationFiles,
                                  const FileList& receiverFiles, const std::function<bool()>& stopped = {});
// For every point of `receiverFiles`, what MarkRelatedSources summed over `sourceFiles` gives.
std::vector<int> ReceiverGatherCounts(const FileList& receiverFiles, const FileList& relationFiles,
                                      const FileList& sourceFiles, const std::function<bool()>& stopped = {});

}  // namespace Scan
