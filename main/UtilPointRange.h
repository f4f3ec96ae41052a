#pragma once
// Cutting a point range out of SPS files: the source and receiver records whose point number lies
// in the range, with every other line, go to a new file beside each input, optionally packed into
// a ZIP archive.
#include "main/UtilCommon.h"

#include <string>
#include <vector>

namespace MainUtil {

struct PointRange {
    double First = 0.0;
    double Second = 0.0;  // either order; both ends belong to the range
    bool Zip = false;
};

// D/LINE7.s01 with 1000 and 1200 gives D/LINE7_1000.00-1200.00.S01 (the order as typed).
std::string PointRangeOutputName(const std::string& input, const PointRange& range);
// The point number of a record in the columns of the revision; 0 when it is not a number.
double RecordPointNumber(std::string_view record, int revision);

struct PointRangeRunResult : RunResult {
    std::vector<std::string> Outputs;  // the files left beside the inputs
};

// Extracts from each file in order; the revision is settled per file (a cancelled question counts the
// file as not processed and ends the run). A failed archive step keeps the unpacked output and
// reports the failure; the file then still counts as processed. Files that are there (the archive,
// and the unpacked output it is made from) are replaced only when mayReplace allows.
PointRangeRunResult ExtractPointRange(const std::vector<std::string>& files, const PointRange& range,
                                      const RevisionAsker& ask, const ReplaceAsker& mayReplace,
                                      Domain::SPS::IReadProgress* progress);

}  // namespace MainUtil
