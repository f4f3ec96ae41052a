/*
 * Turns the points selected on the map into two reports. The listing walks the shown categories
 * and prints a fixed-width row per selected point, with the columns chosen in the project
 * parameters. The comparison marks the selected points, collects the lines that hold any, runs
 * them against each other and turns the results into summary text and a CSV file. Its failures
 * come back as a message in the outcome, and the checks run before any line is marked or file
 * written, except the count of lines, which needs the marking pass.
 */
#include "map/MapCompare.h"

#include <cstdio>
#include <filesystem>

#include "app/CsvText.h"
#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "app/SeriesStats.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "map/MapController.h"
#include "map/PointInfo.h"
#include "project/ProjectParms.h"
#include "qc/CompareProcess.h"

namespace Map {

using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

std::vector<std::string> SelectedPointsReport(const MapController& map) {
    const proj_parms_struct& pp = map.Parms();
    char buf[256];
    std::snprintf(buf, sizeof buf, "%-30s%-14s%12s ", "File", "Line", "Point ID");
    std::string header = buf;
    // The header and the rows below test the same flags in the same order; a column added to one
    // loop must be added to the other, or the headings no longer stand over their values.
    for (int a = 0; a < INFO_ATTRIBUTE_COUNT; ++a) {
        if (!pp.Map_Info_Selected[static_cast<std::size_t>(a)]) continue;
        switch (a) {
            case 0: std::snprintf(buf, sizeof buf, "%-5s", "Code"); break;
            case 1: std::snprintf(buf, sizeof buf, "%-6s", "Index"); break;
            case 2: std::snprintf(buf, sizeof buf, "%-19s", "JD  Time"); break;
            case 3: std::snprintf(buf, sizeof buf, "%10s ", "Easting"); break;
            case 4: std::snprintf(buf, sizeof buf, "%11s ", "Northing"); break;
            default: std::snprintf(buf, sizeof buf, "%14s ", InfoAttributeName(a));
        }
        header += buf;
    }
    std::vector<std::string> lines{header};
    const MapButtons& b = map.Buttons();
    const bool down[CATEGORY_COUNT] = {b.plotS, b.plotR, b.plotA, b.plotI};
    // Attribute code for each column. The first five columns are printed from the point's own
    // fields and never look here, hence -1; the codes are not consecutive, so column 11 asks for
    // code 6 and column 12 for code 9.
    static constexpr int codes[INFO_ATTRIBUTE_COUNT] = {-1, -1, -1, -1, -1, 0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13};
    for (int c = 0; c < CATEGORY_COUNT; ++c) {
        if (!down[c]) continue;
        for (TFileData* f : map.Files().Points(c)) {
            for (TLineData& line : f->lines) {
                for (std::size_t i = 0; i < line.points.size(); ++i) {
                    const auto& p = line.points[i];
                    if (!p.selected) continue;
                    std::snprintf(buf, sizeof buf, "%-30s%-14s", Utils::ExtractFileName(f->fullPath).c_str(), line.name.c_str());
                    std::string row = buf;
                    // Files of revision 1 show whole point numbers, others two decimals: 1001
                    // against 1001.00. Both forms take the same width, so the columns stay
                    // aligned.
                    row += FormatNumber(f->revision == 1 ? "%10.0f " : "%10.2f ", p.pointNumber);
                    for (int a = 0; a < INFO_ATTRIBUTE_COUNT; ++a) {
                        if (!pp.Map_Info_Selected[static_cast<std::size_t>(a)]) continue;
                        switch (a) {
                            case 0: std::snprintf(buf, sizeof buf, "%-5s", p.pointCode.str().c_str()); break;
                            case 1: std::snprintf(buf, sizeof buf, "%5d ", p.pointIndex); break;
                            case 2: std::snprintf(buf, sizeof buf, "%3d %-14s", p.dayOfYear, p.timeText().str().c_str()); break;
                            case 3: std::snprintf(buf, sizeof buf, "%10.1f ", p.easting); break;
                            case 4: std::snprintf(buf, sizeof buf, "%11.1f ", p.northing); break;
                            default: {
                                const double v = line.GetAttribute(i, codes[a]);
                                // A missing value prints 15 blanks, the 14 digits' width plus the
                                // trailing space of a real value, which keeps later columns in
                                // place.
                                if (v == NO_VALUE)
                                    std::snprintf(buf, sizeof buf, "%15s", "");
                                else
                                    std::snprintf(buf, sizeof buf, "%14.1f ", v);
                            }
                        }
                        row += buf;
                    }
                    lines.push_back(row);
                }
            }
        }
    }
    return lines;
}

// Row r of the file is the cells of rows[r] followed by the numbers of values[r], so values needs
// at least as many entries as rows.
bool WriteCompareCsv(const std::string& path, const std::vector<std::string>& seriesNames,
                     const std::vector<std::vector<std::string>>& rows, const std::vector<std::vector<double>>& values,
                     std::string* errorText) {
    std::vector<std::string> header = {"Line", "Point", "Index", "Code"};
    header.insert(header.end(), seriesNames.begin(), seriesNames.end());
    std::string out = Utils::CsvLine(header) + "\r\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out += Utils::CsvLine(rows[r]);
        // The comma goes before each value, which joins it to the cells already written and leaves
        // a missing value as nothing between two commas: 1.5, NO_VALUE, 2 gives ",1.50,,2.00".
        for (double v : values[r]) out += ',' + (v == NO_VALUE ? std::string() : FormatNumber("%.2f", v));
        out += "\r\n";
    }
    // The whole text is built in memory first, so the file is written in a single call.
    return Utils::WriteFileAtomically(path, out, errorText);
}

// Takes the map as non-const because the selection is copied into the compare marks of the survey
// lines themselves.
CompareOutcome RunMapCompare(MapController& map, const std::string& projectFolder) {
    CompareOutcome out;
    const proj_parms_struct& pp = map.Parms();
    bool anySeries = false;
    for (bool f : pp.Map_Compare_Series) anySeries = anySeries || f;
    if (!anySeries) {
        // Here and at the folder check failed stays false: the caller gets a message to show, not
        // an error.
        out.message = "Select at least one series to compare";
        return out;
    }
    const std::filesystem::path folder = std::filesystem::path(projectFolder) / "Reports" / "Map_Compare_Reports";
    std::error_code ec;
    // With the error code, a file-system failure does not throw here. The test that follows
    // decides, so a folder that exists already is fine.
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder)) {
        out.message = "Specify a valid compare report folder";
        return out;
    }
    std::string name = "compare_summary.selection_";
    const MapButtons& b = map.Buttons();
    const bool down[3] = {b.plotS, b.plotR, b.plotA};
    const char* shortNames[3] = {"Src", "Rcvr", "Aux"};
    std::vector<const TLineData*> lines;
    for (int c = 0; c < 3; ++c) {
        if (!down[c]) continue;
        // Each shown category adds its short name and a dash, whether or not it holds selected
        // points: sources and receivers give "compare_summary.selection_Src-Rcvr-.csv".
        name += std::string(shortNames[c]) + "-";
        for (TFileData* f : map.Files().Points(c)) {
            for (TLineData& line : f->lines) {
                line.lineMark = true;
                bool any = false;
                for (auto& p : line.points) {
                    // Assigned rather than only set, so marks left by an earlier comparison go
                    // away in the shown categories. Hidden categories are not visited and keep
                    // theirs.
                    p.compareMark = p.selected;
                    any = any || p.selected;
                }
                // These pointers lead into the files' own line vectors, so no line may be added or
                // removed until the comparison is done.
                if (any) lines.push_back(&line);
            }
        }
    }
    // A comparison needs a pair of lines: one selected line compares with nothing.
    if (lines.size() < 2) {
        out.message = "Select at least two lines with matching line numbers using one of the selection methods";
        out.failed = true;
        return out;
    }
    // Set before the comparison runs, so a path in the outcome does not prove that the file was
    // written; message and failed tell that.
    out.csvPath = (folder / (name + ".csv")).string();
    QC::CompareResults results;
    results.seriesFlags.assign(pp.Map_Compare_Series.begin(), pp.Map_Compare_Series.end());
    QC::CompareProcess compare("", "", results, 0.0, false);
    // The same list goes in on both sides, so the selected lines are compared among themselves.
    if (!compare.Run(lines, lines)) {
        out.message = "Compare failed";
        for (const auto& m : results.compareMessages) out.message += "\n" + m;
        out.failed = true;
        return out;
    }
    char buf[256];
    std::snprintf(buf, sizeof buf, "%10s %10s %10s %10s %10s %10s", "Line", "Series", "Mean", "Max", "Min", "SD");
    out.summary.push_back(buf);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::vector<double>> values;
    for (std::size_t pair = 0; pair < results.pairLineNumbers.size(); ++pair) {
        const auto& series = results.matchSeriesValues[pair];
        // Limited by both the value lists and the names, so a series without a name gets no
        // summary row.
        for (std::size_t s = 0; s < series.size() && s < results.selectedSeriesNames.size(); ++s) {
            Utils::SeriesStats stats;
            for (double v : series[s]) stats.Add(v);
            std::snprintf(buf, sizeof buf, "%10.2f %10s %10.1f %10.1f %10.1f %10.1f", results.pairLineNumbers[pair],
                          results.selectedSeriesNames[s].c_str(), stats.GetMean(), stats.GetMax(), stats.GetMin(),
                          stats.ComputeStdDev(false));
            out.summary.push_back(buf);
        }
        for (std::size_t i = 0; i < results.matchPointNumbers[pair].size(); ++i) {
            // The index and code lists may be shorter than the point list; the gaps become 0 and
            // an empty code, and the row is still written.
            const int index = i < results.matchProjectIndexes[pair].size() ? results.matchProjectIndexes[pair][i] : 0;
            const std::string code = i < results.matchProjectCodes[pair].size() ? results.matchProjectCodes[pair][i] : "";
            rows.push_back({FormatNumber("%.2f", results.pairLineNumbers[pair]), FormatNumber("%.2f", results.matchPointNumbers[pair][i]),
                            std::to_string(index), code});
            std::vector<double> v;
            // Turns the values from one list per series into one list per point: point i takes
            // entry i of each series. A series too short for i gives NO_VALUE, which ends up as an
            // empty cell, so later series stay in their columns.
            for (const auto& s : series) v.push_back(i < s.size() ? s[i] : NO_VALUE);
            values.push_back(std::move(v));
        }
    }
    std::string why;
    // When writing fails, the summary already built stays in the outcome next to the error.
    if (!WriteCompareCsv(out.csvPath, results.selectedSeriesNames, rows, values, &why)) {
        out.message = "Cannot write the compare file " + out.csvPath + (why.empty() ? "" : "\n\n" + why);
        out.failed = true;
    }
    return out;
}

}  // namespace Map
