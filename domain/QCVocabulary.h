#pragma once
// The words of the QC: names of item types, series, units, test parameters and outcomes, the texts
// built from them, the empty result and series of a configured item, and the tests that decide
// whether a line or a point concerns an item. A configured item or test is a list of texts.
#include "domain/QCRecords.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Domain {

// One configured QC item or test, as the QC configuration holds it.
using QCParmList = std::vector<std::string>;
// A category's tests: per item, per series, per test, its parameter list.
using QCTestParms = std::vector<std::vector<std::vector<QCParmList>>>;

inline constexpr std::array<const char*, 5> QCItemTypeNames = {"Attribute", "Comparison", "Source Separation",
                                                               "Killed Stations", "Missed Stations"};
inline constexpr std::array<const char*, 10> QCCompareSeriesNames = {
    "Radial", "Crossline", "Inline", "Bearing", "Static Corr", "Point Depth", "Seismic Dat", "Uphole Time",
    "Water Depth", "Surface Elev"};
inline constexpr std::array<const char*, 3> QCSourceSeparationSeriesNames = {"Radial", "Crossline", "Inline"};
// Two labels per test type.
inline constexpr std::array<const char*, 16> QCTestParmLabels = {
    "Maximum No.", "",           "Maximum %", "",   "Maximum No.",           "",
    "Maximum No.", "No. Points", "Maximum No.", "Distance (grid units)", "No. Points", "",
    "Distance (grid units)", "", "", ""};
// By the result code of a test.
inline constexpr std::array<const char*, 5> QCTestOutcomeWords = {"FAIL", "PASS", "INVALID", "WIN > N SAMPLES",
                                                                  "DIST > LINE LEN"};

std::string QCItemName(const QCParmList& item);
std::string QCSeriesName(std::int32_t itemType, std::int32_t seriesType, bool separateCodes);
std::string QCResultSeriesName(const qc_results_struct& result, std::int32_t seriesType);
// "name (unit)", or the name alone without a unit.
std::string QCSeriesLabel(const qc_series_struct& series);
std::string QCLineItemTitle(const qc_results_struct& result, const qc_line_struct& line);
std::string QCSeriesPlotTitle(const qc_results_struct& result, const qc_line_struct& line,
                              const qc_series_struct& series);

std::string QCTestDescription(const QCParmList& test, std::int32_t itemType);
// The test's line of the text report.
std::string QCTestResultText(const qc_test_result_struct& test);

qc_results_struct MakeQCResults(const QCParmList& item);
// slot: position in the item's series codes; metricFactor: the line's factor to metres.
qc_series_struct MakeQCSeries(const QCParmList& item, std::int32_t slot, double metricFactor);

// A line concerns an item when at least two of its points carry its codes or indexes. With two codes
// ("V1,V2") the first one missing replaces codes, for the caller's message.
bool LineHasInstrumentCodes(std::string& codes, const std::vector<sps_qc_point_struct>& points);
// indexes: comma-separated point indexes, compared as whole numbers.
bool LineHasIndexes(const std::string& indexes, const std::vector<sps_qc_point_struct>& points);
// A blank list admits everything.
bool CodeInList(const std::string& code, const std::string& list);
bool PointCodeCharInList(const std::string& pointCode, const std::string& list);
// Elements that are not numbers match no index.
bool IndexInList(std::int32_t index, const std::string& list);
bool FailCodesInUse(const QCTestParms& tests);

// Seconds since the start of a year: moves the reference a year (and a leap day) on when t lies more
// than a day past it, so that times on both sides of a year end keep their order.
void ShiftTimeAcrossYearEnd(double t, double& reference);

}  // namespace Domain
