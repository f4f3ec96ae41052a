#pragma once
// Record integrity of SPS lines: per line a report block with point counts, index ranges, missing
// points and one "Exception:" line per record that breaks an expected sequence or is held twice
// (duplicates; for shots also time reversals along the line). Source and receiver
// lines are checked on their own; relation records against the loaded source and receiver data (RelationCheck.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct proj_parms_struct;

namespace Domain::SPS {
class TLineData;
class TFileData;
}  // namespace Domain::SPS

namespace Scan {

class ReportText;
class ScanStop;

// Gaps longer than this are reported as one range instead of value by value.
inline constexpr std::int64_t MISSING_LIST_LIMIT = 10000;

struct integrity_settings {
    bool CheckTimeIncrement = false;
    bool CheckPointIncrement = false;
    bool CheckIndexIncrement = false;
    bool CheckFirstIndex = false;
    bool CheckLineIncrement = false;
    bool CheckInstrumentCodes = false;
    bool CountValidKilledPoints = false;
    bool ListIndexRanges = false;
    bool ListMissingPoints = false;
    int NumComponents = 1;
    std::vector<std::string> KilledCodes;
    std::vector<std::int32_t> KilledIndexes;
    double SourceIncrement = 0.0;   // absolute
    double StationIncrement = 0.0;  // absolute
    double LineIncrement = 0.0;     // signed
    std::vector<std::string> SourceCodes;
    std::vector<std::string> ReceiverCodes;
};
// Everything but the code lists.
integrity_settings IntegritySettings(const proj_parms_struct& parms);
// Distinct point codes of the lines of the given files, in first-seen order.
std::vector<std::string> CollectCodes(const std::vector<Domain::SPS::TFileData*>& files);

// Progress of the passes: called with the number of points or records just done.
class IScanProgress {
public:
    virtual ~IScanProgress() = default;
    virtual void Advance(int count) = 0;
};

struct line_counts {
    std::int64_t records = 0;
    std::int64_t killed = 0;
};

int ReportValidKilledPoints(const Domain::SPS::TLineData& line, const integrity_settings& settings, ReportText& report);
void ReportPointIndexes(const Domain::SPS::TLineData& line, double increment, ReportText& report);
bool ReportMissingPoints(const Domain::SPS::TLineData& line, double increment, ReportText& report);

// Where the points of a line went when it was put in record order: their new positions, in the order
// the line held them; empty when it held them in record order already.
using HeldOrder = std::vector<std::uint32_t>;
// Puts every line of the file in record order at once, so that the relation check can search the
// lines while their own checks run; per line, the order it held its points in, for those checks.
// Stopped, the lines after the one being put in order are left as they are.
std::vector<HeldOrder> PutInRecordOrder(Domain::SPS::TFileData& file, ScanStop* stop = nullptr);

// Each leaves the points of every line in the order the file held them. Given held orders, the lines
// are in record order already (PutInRecordOrder) and are only read: the checks see the points in
// the order the lines held them, as they would have without it. The messages sink gets
// "Error scanning" when a source line's point loop fails, unless `scanFailed` is given to be set
// instead (a check on another thread leaves the showing to the caller). Given a stop, a stopped
// check ends within a few thousand points, its text cut short.
line_counts CheckSourceLine(Domain::SPS::TLineData& line, const integrity_settings& settings, ReportText& report,
                            IScanProgress* progress = nullptr, bool* scanFailed = nullptr,
                            const HeldOrder* held = nullptr, ScanStop* stop = nullptr);
// Lines [from, to) of the file; the line increment and the repeated code carry on from the line
// before `from`, so that runs checked one after the other give the text of the whole file. Runs
// that do not start at the first line need the held orders, or lines the scan has not moved, so that
// several runs can be checked at once.
line_counts CheckReceiverFile(Domain::SPS::TFileData& file, const integrity_settings& settings, ReportText& report,
                              IScanProgress* progress = nullptr, const std::vector<HeldOrder>* held = nullptr,
                              std::size_t from = 0, std::size_t to = static_cast<std::size_t>(-1),
                              ScanStop* stop = nullptr);

}  // namespace Scan
