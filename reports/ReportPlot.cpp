/*
 * Takes one report plot from its parameters to a drawing or to CSV columns. BuildData has the
 * factory make a data object, fills it and hands it to a new plotter, which Draw then uses; the
 * caller sets data_factory and shot_events before that. The CSV side reads the same data and
 * parms: GetColumnHeader names the selected series, GetValuesRow prints one point and WriteCSV
 * joins both to a file. The number of cells in a row comes from series_count, which
 * BuildSeriesText recounts from the selected series.
 */
#include "reports/ReportPlot.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/AppInfo.h"
#include "app/CsvText.h"
#include "app/StringUtils.h"
#include "app/VectorUtils.h"

namespace App {

namespace {

// Cuts bytes up to 32 (controls and the space) from both ends and leaves those inside the text.
// Without the cast, a UTF-8 byte such as 0xC3 would be negative where char is signed and would be
// cut too. Blank text gives an empty string.
std::string TrimControls(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
    return text.substr(first, last - first);
}

// The pattern must take exactly two %s; a result longer than 511 bytes is cut there.
std::string Printf(const char* pattern, const std::string& a, const std::string& b) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, a.c_str(), b.c_str());
    return buffer;
}

}  // namespace

ReportPlot::ReportPlot(std::int32_t plotKind, const std::string& name, std::int32_t itemIndex) {
    // Must run before the assignments below, because it clears the name and sets the kind and item
    // to -1.
    SetDefaults();
    parms.plot_kind = plotKind;
    parms.item_index = itemIndex;
    parms.name = TrimControls(name);
    switch (plotKind) {
    case PLOT_SINGLE:
    case 6:
    case 7:
        parms.series_count = 1;
        parms.SetSeries(0);
        break;
    case PLOT_SINGLE_ALT:
        parms.series_count = 1;
        // Item 0 selects series 0 and every other item series 1, so item 3 still gives one column,
        // that of series 1.
        parms.SetSeries(itemIndex == 0 ? 0 : 1);
        break;
    default: parms.series_count = 0; break;
    }
    parms.version = Utils::GetVersionNumber();
}

ReportPlot::~ReportPlot() { ReleaseData(); }

void ReportPlot::SetDefaults() {
    parms.note1.clear();
    parms.note2.clear();
    parms.series_text.clear();
    parms.compare_text1.clear();
    parms.name.clear();
    parms.mode_suffix = PlotModeSuffix(parms.plot_mode);
    parms.plot_mode = 0;
    parms.compare_index = parms.plot_kind = parms.item_index = parms.aux_index = -1;
    parms.series_count = 0;
    parms.reserved_flag = parms.show_source_number = false;
    parms.y_scale.mode = 0;
    parms.y_scale.centre = parms.y_scale.offset = 0;
    spare_flag = data_ok = false;
    data.reset();
    // The plot does not own the factory. After a reset it has to be set again, or BuildData
    // returns false.
    data_factory = nullptr;
    plotter = std::make_unique<ReportPlotter>(parms, nullptr);
}

bool ReportPlot::BuildData() {
    ReleaseData();
    data_ok = false;
    if (data_factory) {
        data = data_factory->Create(parms, shot_events);
        data_ok = data && data->Build();
    }
    // Made after Create, which may change parms, and made even when there is no data or Build
    // returned false; Draw passes data_ok on to tell the cases apart.
    plotter = std::make_unique<ReportPlotter>(parms, data.get());
    return data_ok;
}

void ReportPlot::ReleaseData() {
    if (data) data->DeleteChildren();
    // The plotter was given a bare pointer to data, so it goes before the object it points to.
    plotter.reset();
    data.reset();
}

void ReportPlot::Draw(Gui::Canvas& canvas, int fontSize, int width, int height, int left, int top) {
    if (!plotter) plotter = std::make_unique<ReportPlotter>(parms, data.get());
    plotter->Plot(data_ok, canvas, fontSize, width, height, left, top);
}

// Joins the names of the selected series without a separator and counts them. PLOT_SINGLE_ALT with
// item 0 is the exception: it keeps the series_count it has and gets no series name.
void ReportPlot::BuildSeriesText() {
    const bool fixed = parms.plot_kind == PLOT_SINGLE_ALT && parms.item_index == 0;
    parms.series_text.clear();
    if (!fixed) parms.series_count = 0;
    for (int b = 0; b < PlotSeriesCount(parms.plot_kind); ++b) {
        if (!parms.HasSeries(b) || fixed) continue;
        parms.series_text += PlotSeriesName(parms.plot_kind, b);
        ++parms.series_count;
    }
    if (parms.IsDistancePlot()) parms.series_text += " " + DistanceTypeName(parms.distance_type);
}

std::string ReportPlot::GetColumnHeader() const {
    if (!parms.caption.empty()) return Utils::CsvField(parms.caption);
    std::string prefix = parms.name;
    if (parms.HasCompare()) prefix += "-" + parms.compare_name;
    std::string header;
    // Counts selected series only, as data->series is indexed by position and not by series bit:
    // with bits 0 and 2 selected, bit 2 takes its name from data->series[1]. A data source
    // therefore has to add its series in bit order.
    int n = 0;
    for (int b = 0; b < PLOT_MAX_SERIES; ++b) {
        if (!parms.HasSeries(b)) continue;
        const std::string kindName = PlotSeriesName(parms.plot_kind, b);
        const std::string seriesName =
            data && n < data->SeriesCount() ? data->series[static_cast<std::size_t>(n)].name : std::string();
        std::string label;
        if (parms.plot_mode == MODE_ROC) label = Printf("%s %s/sec", kindName, seriesName);
        else if (parms.plot_mode == MODE_ACC) label = Printf("%s %s/sec\xC2\xB2", kindName, seriesName);
        else if (parms.IsAcrossOffsetPlot() && parms.y_scale.offset != 0) {
            char offset[64];
            std::snprintf(offset, sizeof offset, "%.3f", parms.y_scale.offset);
            label = kindName + " OFFSET " + offset + " " + seriesName;
        } else
            label = Printf("%s %s", kindName, seriesName);
        if (parms.show_source_number && data) label += " Src " + std::to_string(data->source_number);
        if (parms.IsDistancePlot()) label += " " + DistanceTypeName(parms.distance_type);
        if (!header.empty()) header += ",";
        Utils::AppendCsvField(header, prefix + label);
        ++n;
    }
    return header;
}

// Gives series_count cells whatever the point holds, so that later columns stay aligned: a point
// with status 0 or 2, or one outside the data, gives ",," for three series. A negative point
// becomes a huge index and ends up empty as well.
std::string ReportPlot::GetValuesRow(std::int32_t point) const {
    std::string row;
    const std::size_t i = static_cast<std::size_t>(point);
    const bool empty = !data || i >= data->point_status.size() || data->point_status[i] == 0 ||
                       data->point_status[i] == 2;
    for (std::int32_t j = 0; j < parms.series_count; ++j) {
        if (j > 0) row += ",";
        if (empty || !data || static_cast<std::size_t>(j) >= data->y_values.size() ||
            i >= data->y_values[static_cast<std::size_t>(j)].size())
            continue;
        char cell[64];
        std::snprintf(cell, sizeof cell, "%.6f", data->y_values[static_cast<std::size_t>(j)][i]);
        row += cell;
    }
    return row;
}

bool ReportPlot::WriteCSV(const std::string& path, bool lineNameColumn, const std::string& lineName,
                          std::string* errorText) {
    const std::int32_t n = data ? data->PointCount() : 0;
    const std::string prefix = lineNameColumn ? Utils::CsvField(lineName) + "," : std::string();
    std::vector<std::string> lines;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        lines.push_back(std::string(lineNameColumn ? "Line Name," : "") + "SP," + GetColumnHeader());
        for (std::int32_t i = 0; i < n; ++i)
            lines.push_back(prefix + shot_events.GetShot(i).ShotNumberText(0) + "," + GetValuesRow(i));
        return Utils::WriteLinesToFile(path, lines, false, errorText);
    }
    if (!Utils::ReadLinesFromFile(path, lines)) {
        if (errorText) *errorText = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (lines.empty()) lines.emplace_back();
    auto extend = [](std::string& line, const std::string& cells) {
        if (!line.empty()) line += ",";
        line += cells;
    };
    // The columns earlier plots wrote, which rows for further points leave empty.
    const std::size_t fixedColumns = lineNameColumn ? 2 : 1;
    std::vector<std::string> header;
    Utils::ReadCsvRecord(lines[0], 0, header);
    const std::size_t headerFields = std::max<std::size_t>(header.size(), 1);
    // Value columns already in the file. A header "SP,A,B" has 3 fields, 1 of them fixed, which
    // leaves 2.
    const std::size_t earlier = headerFields > fixedColumns ? headerFields - fixedColumns : 0;
    extend(lines[0], GetColumnHeader());
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::size_t at = static_cast<std::size_t>(k);
        if (at < lines.size()) {
            extend(lines[at], GetValuesRow(k - 1));
        } else {
            // One comma for each earlier column, then the one before the new values: with 2
            // earlier columns, shot 105 gives "105,,,1.500000", which puts the value in the fourth
            // column.
            lines.push_back(prefix + shot_events.GetShot(k - 1).ShotNumberText(0) + std::string(earlier, ',') + "," +
                            GetValuesRow(k - 1));
        }
    }
    return Utils::WriteLinesToFile(path, lines, false, errorText);
}

}  // namespace App
