#pragma once
// Compares project lines with the lines of a comparison data set that carry the same line number:
// matches their points and gives, per matched pair of points, the selected compare series (position
// differences across and along the comparison line, their bearing, attribute differences).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Domain::SPS {
class TLineData;
struct point_struct;
}  // namespace Domain::SPS

namespace QC {

inline constexpr int CompareSeriesCount = 10;

// What the comparison asks of the user: boxes, the Setup window's compare series and the busy
// cursor. Without a host nothing is shown.
class ICompareHost {
public:
    virtual ~ICompareHost() = default;
    virtual void ShowInformation(const std::string& message) = 0;
    virtual void ShowError(const std::string& message) = 0;
    // The Setup window, turned to the page that holds the compare-series list.
    virtual void ShowCompareSeriesSetup() = 0;
    virtual void SetBusy(bool busy) = 0;
};

// The caller's lists; per line pair, one entry of each per-pair list in pair order. Give a fresh
// record to every run.
struct CompareResults {
    std::vector<double> pairLineNumbers;
    std::int32_t selectedSeriesCount = 0;
    // Ten flags in series order; empty takes the open project's compare series.
    std::vector<bool> seriesFlags;
    std::vector<std::string> selectedSeriesNames;
    std::vector<std::int32_t> matchCounts;
    std::vector<std::vector<double>> matchPointNumbers;
    // Per pair, per selected series, one value per matched point.
    std::vector<std::vector<std::vector<double>>> matchSeriesValues;
    std::vector<std::vector<std::int32_t>> matchStatuses;
    std::vector<std::vector<std::int32_t>> matchProjectIndexes;
    std::vector<std::vector<std::int32_t>> matchCompareIndexes;
    std::vector<std::vector<std::string>> matchProjectCodes;
    std::vector<std::string> compareMessages;
};

class CompareProcess {
public:
    CompareProcess(std::string codeFilter, std::string indexFilter, CompareResults& results,
                   double crosslineOffset, bool matchNearest, ICompareHost* host = nullptr);
    CompareProcess(const CompareProcess&) = delete;
    CompareProcess& operator=(const CompareProcess&) = delete;

    // True when at least one line pair was compared; the lines are only read.
    bool Run(const std::vector<const Domain::SPS::TLineData*>& projectLines,
             const std::vector<const Domain::SPS::TLineData*>& compareLines);
    bool RunPair(const Domain::SPS::TLineData& projectLine, const Domain::SPS::TLineData& compareLine);
    bool CompareLinePair(std::size_t pairIndex, const Domain::SPS::TLineData& projectLine,
                         const Domain::SPS::TLineData& compareLine);
    void AddPointDifferences(std::size_t pairIndex, double lineBearing, double& previousBearing,
                             const Domain::SPS::point_struct& projectPoint,
                             const Domain::SPS::point_struct& partner);

    std::string codeFilter;
    std::string indexFilter;
    double crosslineOffset = 0.0;
    bool matchNearest = false;

private:
    bool SeriesSelected(int series) const;

    CompareResults& results_;
    ICompareHost* host_ = nullptr;
};

// A blank filter admits every code; else the code must equal one of its comma- or blank-separated
// codes as a whole.
bool PointHasCode(std::string_view code, std::string_view filter);
// A blank filter admits every index; else one of its comma-separated whole numbers must equal it.
bool PointHasIndex(std::int32_t index, std::string_view filter);

}  // namespace QC
