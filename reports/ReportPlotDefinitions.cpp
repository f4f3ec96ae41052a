/*
 * Looks up names, counts, suffixes and colours in the fixed report tables and puts plot titles
 * together from them. An unknown key gives an empty string or 0 instead of an error, so callers
 * need no check of their own.
 */
#include "reports/ReportPlotDefinitions.h"

#include "reports/ReportTables.h"

namespace App {

namespace {

// The first row the key accepts wins; the pointer leads into the table itself and is null when no
// row fits.
template <class Row, class Key>
const Row* Find(const Row* rows, std::size_t count, Key key) {
    for (std::size_t i = 0; i < count; ++i)
        if (key(rows[i])) return &rows[i];
    return nullptr;
}

// Numbers past the end start over, so with 8 rows number 10 takes row 2. Negative numbers take the
// first row, and the check for an empty table keeps the modulo from dividing by zero.
std::uint32_t ColourOf(const ColourRow* rows, std::size_t count, std::int32_t number) {
    if (count == 0) return 0;
    const std::size_t at = number < 0 ? 0 : static_cast<std::size_t>(number) % count;
    return rows[at].colour;
}

}  // namespace

std::string PlotSeriesName(std::int32_t kind, std::int32_t bit) {
    const auto* row = Find(PLOT_SERIES_NAME_ROWS, PLOT_SERIES_NAME_ROWS_COUNT,
                           [&](const PlotSeriesNameRow& r) { return r.kind == kind && r.bit == bit; });
    return row ? std::string(row->name) : std::string();
}

std::int32_t PlotSeriesCount(std::int32_t kind) {
    const auto* row = Find(PLOT_KIND_ROWS, PLOT_KIND_ROWS_COUNT, [&](const PlotKindRow& r) { return r.kind == kind; });
    return row ? row->count : 0;
}

std::string PlotModeSuffix(std::int32_t mode) {
    const auto* row = Find(PLOT_MODE_SUFFIX_ROWS, PLOT_MODE_SUFFIX_ROWS_COUNT,
                           [&](const PlotModeSuffixRow& r) { return r.mode == mode; });
    return row ? std::string(row->suffix) : std::string();
}

std::uint32_t PlotSeriesColour(std::int32_t seriesNumber) {
    return ColourOf(PLOT_SERIES_COLOUR_ROWS, PLOT_SERIES_COLOUR_ROWS_COUNT, seriesNumber);
}

std::uint32_t PlotHighlightColour(std::int32_t index) {
    return ColourOf(PLOT_HIGHLIGHT_COLOUR_ROWS, PLOT_HIGHLIGHT_COLOUR_ROWS_COUNT, index);
}

// Every type other than 1 counts as Ellipsoid.
std::string DistanceTypeName(std::int32_t type) { return type == 1 ? "Grid" : "Ellipsoid"; }

std::string PlotReportParms::GetTitle() const {
    const std::string compareText = HasCompare() ? "- " + compare_name : std::string();
    std::string title;
    // Plots of the same kind share one series text after both names; otherwise each name is
    // followed by its own.
    if (!HasCompare() || compare_kind == plot_kind)
        title = name + " " + compareText + " " + series_text + " " + mode_suffix;
    else
        title = name + " " + series_text + " " + compareText + " " + compare_series_text + " " + mode_suffix;
    // Adds the mode word only where the title lacks it, so a ROC plot named "ROC check" does not
    // get it twice. The search is case-sensitive and also finds the word inside a longer one.
    auto append = [&title](const char* word) {
        if (title.find(word) == std::string::npos) title += std::string(" ") + word;
    };
    switch (plot_mode) {
    case MODE_ROC: append("ROC"); break;
    case MODE_ACC: append("ACC"); break;
    case MODE_DELTA: append("Delta"); break;
    case MODE_POLYD: append("PolyD"); break;
    default: break;
    }
    return title;
}

}  // namespace App
