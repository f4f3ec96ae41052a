#pragma once
// Texts that the project, QC, scan, map and report code share. The position in each array is the
// code that files and records store, so entries are never reordered.
#include "app/Definitions.h"

#include <array>
#include <string>

namespace App {

// Processing status of a file or line: 0 "Not processed", 1 "Processed", 2 "Error".
extern const std::array<std::string, 3>& ProcessingStatusText;

// The attribute order of the colour keys and attribute series: six stored in SPS point records,
// then the quantities derived from consecutive points or from a comparison.
extern const std::array<std::string, 14> AttributeNames;

// Descriptions of the SPS equipment header records, each blank-padded to 28 characters.
inline constexpr std::size_t HEADER_DESCRIPTION_WIDTH = 28;
extern const std::array<std::string, 20> InstrumentHeaderDescriptions;
extern const std::array<std::string, 10> ReceiverHeaderDescriptions;
extern const std::array<std::string, 20> SourceHeaderDescriptions;

// State of the ocean-current data matched to an SPS line.
extern const std::array<std::string, 3> CurrentDataStatusText;

// 28 underscores (one header description wide) and 58.
extern const std::string ReportSeparator28;
extern const std::string ReportSeparator58;

// Column and series names of point data.
extern const std::array<std::string, 17> ShortSeriesNames;

// QC categories by code; the short names prefix the per-category keys of the project file.
inline constexpr int QC_CATEGORY_COUNT = 4;
extern const std::array<std::string, QC_CATEGORY_COUNT> QCCategoryNames;
extern const std::array<std::string, QC_CATEGORY_COUNT> QCCategoryShortNames;

}  // namespace App
