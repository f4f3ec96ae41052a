/*
 * Fills a plot's series from one QC result. The constructor writes the kind, caption, limits and
 * scale into the caller's plot parameters, and Build then reads the selection from those same
 * parameters and copies the values. Both go through SeriesAt, which turns a bad index into null.
 */
#include "reports/VelmorReportPlotData.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "domain/QCVocabulary.h"

namespace App {

VelmorReportPlotData::VelmorReportPlotData(const qc_results_struct* results, const qc_line_struct& line,
                                           PlotReportParms* parameters, const Domain::ShotEventsUsed& shots)
    : ReportPlotData(shots), results(results), line(line), parameters(parameters) {
    if (!results || !parameters) return;
    // Types 0 to 4 map to consecutive plot kinds, so type 3 gives PLOT_QC_ATTRIBUTE + 3; another
    // type leaves the caller's kind in place.
    if (results->qc_type >= 0 && results->qc_type <= 4) parameters->plot_kind = PLOT_QC_ATTRIBUTE + results->qc_type;
    // Null when item_index is -1, which selects all series; the caption then names the line's item
    // instead of one series.
    const qc_series_struct* series = SeriesAt(parameters->item_index);
    // A scatter plot keeps the limits its builder gave it (the radial limits of a comparison).
    if (parameters->plot_mode != MODE_SCATTER) parameters->spec_limits = series ? series->specs : std::vector<sps_qc_spec_struct>{};
    // Mode 0 makes SeriesRangeOf use the smallest and largest data values.
    parameters->y_scale.mode = 0;
    parameters->compare_index = -1;
    if (!series || series->type == -1) {
        parameters->caption = Domain::QCLineItemTitle(*results, line);
    } else {
        parameters->caption = Domain::QCResultSeriesName(*results, series->type);
        if (!series->unit_name.empty()) parameters->caption += " (" + series->unit_name + ")";
        if (series->type >= 0 && series->type <= 11) parameters->SetSeries(series->type);
    }
    parameters->y_scale.offset = 0.0;
    parameters->show_source_number = false;
}

VelmorReportPlotData::~VelmorReportPlotData() = default;

const qc_series_struct* VelmorReportPlotData::SeriesAt(std::int32_t index) const {
    // The sign is tested before the cast, as a negative index would turn into a huge unsigned one.
    if (!results || index < 0 || static_cast<std::size_t>(index) >= results->series.size()) return nullptr;
    return &results->series[static_cast<std::size_t>(index)];
}

bool VelmorReportPlotData::Build() {
    if (!results || !parameters) return false;
    try {
        const std::int32_t n = shot_events.Count();
        // Plot series i takes its values from the result's series sources[i].
        std::vector<std::int32_t> sources;
        // Clearing first keeps a repeated Build from adding the series twice.
        series.clear();
        if (parameters->plot_mode == MODE_SCATTER) {
            parameters->series_count = 2;
            const qc_series_struct* first = SeriesAt(0);
            const qc_series_struct* second = SeriesAt(1);
            AddSeries(1, first ? first->unit_name : std::string(), false);
            AddSeries(2, second ? second->unit_name : std::string(), false);
            sources = {parameters->item_index, parameters->scatter_index};
        } else {
            const bool all = parameters->item_index == -1;
            parameters->series_count = all ? static_cast<std::int32_t>(results->series.size()) : 1;
            for (std::int32_t i = 0; i < parameters->series_count; ++i) {
                const std::int32_t k = all ? i : parameters->item_index;
                const qc_series_struct* source = SeriesAt(k);
                AddSeries(k, source ? source->unit_name : std::string(), false);
                sources.push_back(k);
            }
        }
        // The value arrays are sized here, so this has to come before the copying below.
        Allocate(static_cast<std::int32_t>(sources.size()), n, false);
        bool complete = true;
        for (std::size_t i = 0; i < sources.size() && i < y_values.size(); ++i) {
            const qc_series_struct* source = SeriesAt(sources[i]);
            // A bad index makes the final result false, but the remaining series are still filled.
            if (!source) {
                complete = false;
                continue;
            }
            // The shorter length wins: 100 values for 120 points fill the first 100 and leave the
            // last 20 as Allocate set them.
            const std::size_t count = std::min(source->values.size(), y_values[i].size());
            std::copy_n(source->values.begin(), count, y_values[i].begin());
        }
        for (std::int32_t i = 0; i < n; ++i) {
            x_values[static_cast<std::size_t>(i)] = i;
            // Every position counts as usable, even one for which a series had no value to copy.
            point_status[static_cast<std::size_t>(i)] = STATUS_USABLE;
        }
        return complete;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace App
