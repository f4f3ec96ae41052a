/*
 * Gives report code read-only access to constant tables, each an array of plain rows with its row
 * count beside it.
 */
#pragma once
// The built-in tables of the reports, generated from the data files in reports/tables.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace App {

// The fields follow the parameter order of ReportWriter::SetStyle. The names are views, so their
// text must outlive the rows.
struct ReportStyleRow {
    std::string_view name;
    std::string_view font;
    std::int32_t size;
    bool bold;
    bool italic;
    std::uint32_t colour;
    std::int32_t level;
};

// The array is declared without a length, so sizeof cannot give one and loops must rely on the
// count; the two have to change together.
extern const ReportStyleRow REPORT_STYLE_ROWS[];
extern const std::size_t REPORT_STYLE_ROWS_COUNT;

// The span refers to the table itself and copies no rows.
inline std::span<const ReportStyleRow> ReportStyles() { return {REPORT_STYLE_ROWS, REPORT_STYLE_ROWS_COUNT}; }

struct PlotSeriesNameRow {
    std::int32_t kind;
    std::int32_t bit;
    std::string_view name;
};
struct PlotKindRow {
    std::int32_t kind;
    std::int32_t count;
};
struct PlotModeSuffixRow {
    std::int32_t mode;
    std::string_view suffix;
};
struct ColourRow {
    std::int32_t number;
    std::uint32_t colour;
};

extern const PlotSeriesNameRow PLOT_SERIES_NAME_ROWS[];
extern const std::size_t PLOT_SERIES_NAME_ROWS_COUNT;
extern const PlotKindRow PLOT_KIND_ROWS[];
extern const std::size_t PLOT_KIND_ROWS_COUNT;
extern const PlotModeSuffixRow PLOT_MODE_SUFFIX_ROWS[];
extern const std::size_t PLOT_MODE_SUFFIX_ROWS_COUNT;
extern const ColourRow PLOT_SERIES_COLOUR_ROWS[];
extern const std::size_t PLOT_SERIES_COLOUR_ROWS_COUNT;
extern const ColourRow PLOT_HIGHLIGHT_COLOUR_ROWS[];
extern const std::size_t PLOT_HIGHLIGHT_COLOUR_ROWS_COUNT;

}  // namespace App
