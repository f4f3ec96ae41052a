#include "reports/ReportPlot.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/AppInfo.h"

namespace App {

namespace {

std::string TrimControls(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
    return text.substr(first, last - first);
}

}  // namespace

ReportPlot::ReportPlot(std::int32_t plotKind, const std::string& name, std::int32_t itemIndex) {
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
    plotter = std::make_unique<ReportPlotter>(parms, data.get());
    return data_ok;
}

void ReportPlot::ReleaseData() {
    if (data) data->DeleteChildren();
    plotter.reset();
    data.reset();
}

void ReportPlot::Draw(Gui::Canvas& canvas, int fontSize, int width, int height, int left, int top) {
    if (!plotter) plotter = std::make_unique<ReportPlotter>(parms, data.get());
    plotter->Plot(data_ok, canvas, fontSize, width, height, left, top);
}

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

}  // namespace App
