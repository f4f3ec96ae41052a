#pragma once
// What one plot of a printed report shows (its kind, series, mode, scaling, page layout and spec
// limits), the settings of one run of printing plots, and the series names and colours by kind.
#include <cstdint>
#include <string>
#include <vector>

#include "app/Definitions.h"

namespace App {

inline constexpr int PLOT_KIND_COUNT = 15;
inline constexpr int PLOT_MAX_SERIES = 11;
// Plot kinds with rules of their own.
enum PlotKind : std::int32_t { PLOT_EVENTS = 0, PLOT_SINGLE = 1, PLOT_DISTANCE = 3, PLOT_SINGLE_ALT = 5,
                               PLOT_PAGE_LAYOUT = 9, PLOT_QC_ATTRIBUTE = 10 };
enum PlotMode : std::int32_t { MODE_VALUES = 0, MODE_ROC = 1, MODE_DELTA = 2, MODE_POLYD = 3, MODE_ACC = 5,
                               MODE_SCATTER = 6, MODE_BARS = 100, MODE_BARS_UNIT = 101 };

struct plot_y_scale_struct {
    // 0 from the data, 1 fixed minimum and maximum, 2 data mean +- half range, 3 centre +- half range.
    std::int32_t mode = 0;
    double minimum = 0, maximum = 0, half_range = 0, centre = 0, offset = 0;
};

struct plot_page_layout_struct {
    std::int32_t orientation = 1;  // 1 landscape
    std::int32_t plots_across = 1;
    std::int32_t plots_down = 1;
    bool outline = true;
};

struct PlotOverlay {
    std::int32_t value1 = 0, value2 = 0;
    std::string text1, legend_text, text3;
    std::uint32_t word1 = 0, word2 = 0, word3 = 0;
};

// Series n of the plot kind is shown when bit n is set.
using SeriesSet = std::uint16_t;

struct PlotReportParms {
    double version = 0;
    std::int32_t plot_kind = -1;
    std::int32_t item_index = 0;  // -1: every series of the data source
    std::int32_t aux_index = -1;
    std::string name, caption, note1, note2;
    SeriesSet series_set = 0;
    std::string series_text;
    std::int32_t plot_mode = 0;
    std::string mode_suffix;
    std::int32_t series_count = 0;
    plot_y_scale_struct y_scale;
    std::int32_t reserved_int1 = 0;
    bool reserved_flag = false;
    bool hide_y_values = false;
    std::int32_t reserved_int2 = 0, reserved_int3 = 0;
    std::int32_t scatter_index = 0;
    plot_page_layout_struct page_layout;
    std::string section_title;
    std::int32_t compare_kind = -1, compare_int1 = 0, compare_index = 0, compare_int2 = 0, compare_int3 = -1;
    std::string compare_text1, compare_name, compare_text2;
    std::int32_t compare_int4 = 0;
    std::string compare_series_text;
    std::int32_t compare_int5 = 0;
    std::vector<PlotOverlay> overlays;
    bool reserved_flag2 = false, reserved_flag3 = false;
    bool show_source_number = false;
    std::int32_t distance_type = 0;  // 0 ellipsoidal, 1 grid
    std::vector<sps_qc_spec_struct> spec_limits;
    std::string no_data_message;

    bool HasSeries(int bit) const { return bit >= 0 && bit < 16 && (series_set >> bit) & 1U; }
    void SetSeries(int bit) { series_set = static_cast<SeriesSet>(series_set | (1U << bit)); }
    bool HasCompare() const { return compare_index != -1 && !compare_name.empty(); }
    bool HasOverlays() const { return !overlays.empty(); }
    bool IsDistancePlot() const { return plot_kind == PLOT_DISTANCE && (HasSeries(0) || HasSeries(1)); }
    bool IsAcrossOffsetPlot() const { return plot_kind == PLOT_DISTANCE && plot_mode == MODE_VALUES && HasSeries(0); }
    std::string GetTitle() const;
};

struct MultiplotReportParms {
    std::int32_t continue_document = 0;
    bool set_up_document = false;
    bool write_csv = false;
    std::string csv_file;
    bool csv_line_name = false;
    std::string line_name;
    bool ask_on_error = true;
    std::string header_text1, header_text2, header_text3;
    std::string header_style = "HeaderLarge";
    std::string outline_title;
    // Writer pixels that the caller writes below the last plot of the list: kept free on that page
    // when its plots still get at least their share of the page, else it follows on the next page.
    std::int32_t room_after_plots = 0;
};

// The tables of the plot kinds; out-of-range arguments give empty names, a count of 0.
std::string PlotSeriesName(std::int32_t kind, std::int32_t bit);
std::int32_t PlotSeriesCount(std::int32_t kind);
std::string PlotModeSuffix(std::int32_t mode);
// Every series number has a colour: numbers past the table wrap round it.
std::uint32_t PlotSeriesColour(std::int32_t seriesNumber);
std::uint32_t PlotHighlightColour(std::int32_t index);
// "Ellipsoid" or "Grid".
std::string DistanceTypeName(std::int32_t type);

}  // namespace App
