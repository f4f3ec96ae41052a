#pragma once
// The QC point range of a line: the first and last point its QC takes, checked against the line's
// points, kept on the line and stored with the line's record in the project's QC database.
#include <string>

namespace Domain::SPS {
class TLineData;
}

namespace QC {

struct PointRangeEdit {
    // The texts to show for the two ends: as typed (trimmed), or the line's own ends on revert.
    std::string FirstText;
    std::string LastText;
    double First = 0.0;
    double Last = 0.0;
    bool FirstFound = false;
    bool LastFound = false;
};

// The proposed range: with revert the line's first and last point records, else the two texts read
// as numbers (no number reads as 0). Each end is found among the line's point numbers by value.
PointRangeEdit ResolvePointRange(const Domain::SPS::TLineData& line, const std::string& firstText,
                                 const std::string& lastText, bool revert);
// "Line <name>" and a sentence per end that is no point of the line; empty when both are.
std::string PointRangeWarning(const std::string& lineName, const PointRangeEdit& edit);

// Puts the found ends onto the line and stores the line's record with its points (a line never
// stored gets its record). On failure the line's range is put back as it was and false is returned
// with the reason, so memory and database never disagree.
bool ApplyPointRange(const std::string& projectFolder, Domain::SPS::TLineData& line, const PointRangeEdit& edit,
                     std::string& error);

}  // namespace QC
