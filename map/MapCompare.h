#pragma once
// The map's reports on selected points: the "Point Info" listing, and the comparison of the
// selected points of lines that share a line number, with its summary and CSV file.
#include <string>
#include <vector>

namespace Map {

class MapController;

// A header line, then one line per selected point of the shown categories.
std::vector<std::string> SelectedPointsReport(const MapController& map);

struct CompareOutcome {
    // When set, the command ended with this message (an error when failed is set).
    std::string message;
    bool failed = false;
    std::vector<std::string> summary;
    std::string csvPath;
};

// Compares the selected points of the shown source, receiver and auxiliary lines; writes
// "compare_summary.selection_<kinds>.csv" under the project's Reports/Map_Compare_Reports.
CompareOutcome RunMapCompare(MapController& map, const std::string& projectFolder);

// The compare CSV; a value without a value is an empty cell. False, with the file and the system's
// reason in errorText, when it cannot be written.
bool WriteCompareCsv(const std::string& path, const std::vector<std::string>& seriesNames,
                     const std::vector<std::vector<std::string>>& rows, const std::vector<std::vector<double>>& values,
                     std::string* errorText = nullptr);

}  // namespace Map
