/*
 * Gathers plot rows as vectors and turns them into the C-allocated arrays of a multiplot record,
 * which it can also free. AddPlot and SetSpecLimits collect the input, and Build then lays it out
 * in tables indexed by plot and series. The builder's blocks come from one calloc wrapper, which
 * is why FreeMultiplotArrays releases them with std::free. That function walks the tables by
 * NumPlots and NumSeries, so both must still hold the values the arrays were made with.
 */
#include "plot/MultiplotRecords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

// Resets only the scale fields: the shown series, the overlays, their counts and Reserved2 keep
// their values.
void single_plot_attribute_struct::Clear() {
    ScaleBy = 0;
    ScaleMin = ScaleMax = MeanRange = NominalRange = 0.0f;
    Reserved1 = 0;
}

// The counts are stored beside the lists and don't follow them, so this has to run after a list
// changes and before a count is relied on.
void single_plot_attribute_struct::SyncCounts() {
    ShownSeriesCount = static_cast<std::int32_t>(ShownSeries.size());
    OverlayCount = static_cast<std::int32_t>(Overlays.size());
}

// Caps the upper end only: a negative count passes through, and the lists are not shortened.
void single_plot_attribute_struct::ClampCounts() {
    ShownSeriesCount = std::min(ShownSeriesCount, MAX_SHOWN_SERIES);
    OverlayCount = std::min(OverlayCount, MAX_OVERLAYS);
}

std::string multiplot_parms_struct::HotKeysText() const {
    // Without a null character the search ends at the array's end, so all 25 characters can be in
    // use.
    const auto end = std::find(HotKeys.begin(), HotKeys.end(), '\0');
    return std::string(HotKeys.begin(), end);
}

void* AllocateMultiplotBlock(std::size_t count, std::size_t size) {
    // A count of zero still asks for one element, so a null result can only mean failure. The zero
    // fill also makes pointer tables start out as null pointers.
    void* block = std::calloc(count == 0 ? 1 : count, size);
    if (!block) throw std::bad_alloc();
    return block;
}

namespace {

template <typename T>
T* AllocateArray(std::size_t count) {
    return AllocateMultiplotArray<T>(count);
}

template <typename T>
T* CopyToArray(const std::vector<T>& values) {
    T* block = AllocateArray<T>(values.size());
    // data() of an empty vector may be null, which memcpy must not be given even for zero bytes.
    if (!values.empty()) std::memcpy(block, values.data(), values.size() * sizeof(T));
    return block;
}

}  // namespace

MultiplotParmsBuilder::MultiplotParmsBuilder(std::string title, std::vector<std::string> seriesNames) {
    parms_.Title = std::move(title);
    parms_.SeriesNames = std::move(seriesNames);
    parms_.NumSeries = static_cast<std::int32_t>(parms_.SeriesNames.size());
    parms_.OwnsData = true;
    parms_.MirrorNominal = true;
    parms_.NumVizPlots = 4;
}

MultiplotParmsBuilder::~MultiplotParmsBuilder() = default;

void MultiplotParmsBuilder::AddPlot(const std::string& name, const std::vector<double>& x,
                                    const std::vector<std::vector<double>>& values,
                                    const std::vector<std::int32_t>& statuses, std::int32_t plotType) {
    Row row;
    row.name = name;
    row.x = x;
    row.values = values;
    // Build writes one pointer per entry into a table of NumSeries slots, so the row is forced to
    // that size. With two series and five x values, a single vector of three values becomes that
    // vector plus two zeros, and a second series of five zeros.
    row.values.resize(static_cast<std::size_t>(parms_.NumSeries));
    for (auto& series : row.values) series.resize(x.size(), 0.0);
    row.statuses = statuses;
    // An empty list stays empty, since Build reads that as every point used; a short one is filled
    // up with points without a value.
    if (!row.statuses.empty()) row.statuses.resize(x.size(), POINT_STATUS_NO_VALUE);
    row.plotType = plotType;
    rows_.push_back(std::move(row));
}

void MultiplotParmsBuilder::SetSpecLimits(std::int32_t row, std::vector<PlotSpec> limits) {
    if (row < 0) return;
    // Grows on demand, so limits can be set before their plot is added.
    if (parms_.SpecLimits.size() <= static_cast<std::size_t>(row)) parms_.SpecLimits.resize(static_cast<std::size_t>(row) + 1);
    parms_.SpecLimits[static_cast<std::size_t>(row)] = std::move(limits);
}

multiplot_parms_struct MultiplotParmsBuilder::Build() {
    multiplot_parms_struct parms = parms_;
    const std::size_t plots = rows_.size();
    parms.NumPlots = static_cast<std::int32_t>(plots);
    parms.PlotNames.clear();
    // An empty list stays empty, but a partial one gets an empty entry for each remaining plot so
    // that it can be indexed by row.
    if (!parms.SpecLimits.empty() && parms.SpecLimits.size() < plots) parms.SpecLimits.resize(plots);
    parms.NumPoints = AllocateArray<std::int32_t>(plots);
    parms.PlotTypes = AllocateArray<std::int32_t>(plots);
    parms.XValues = AllocateArray<double*>(plots);
    parms.YValues = AllocateArray<double**>(plots);
    // One row with statuses is enough to need the table, and rows without them then get a list
    // marking each point as used.
    const bool anyStatuses = std::any_of(rows_.begin(), rows_.end(), [](const Row& r) { return !r.statuses.empty(); });
    if (anyStatuses) parms.Statuses = AllocateArray<std::int32_t*>(plots);
    for (std::size_t r = 0; r < plots; ++r) {
        const Row& row = rows_[r];
        parms.PlotNames.push_back(row.name);
        parms.NumPoints[r] = static_cast<std::int32_t>(row.x.size());
        parms.PlotTypes[r] = row.plotType;
        parms.XValues[r] = CopyToArray(row.x);
        parms.YValues[r] = AllocateArray<double*>(static_cast<std::size_t>(parms.NumSeries));
        for (std::size_t s = 0; s < row.values.size(); ++s) parms.YValues[r][s] = CopyToArray(row.values[s]);
        if (anyStatuses) {
            std::vector<std::int32_t> statuses = row.statuses;
            if (statuses.empty()) statuses.assign(row.x.size(), POINT_STATUS_USED);
            parms.Statuses[r] = CopyToArray(statuses);
        }
        // Keeps the widest row's span, rounded to a whole number: x from 0 to 9.6 gives 10.1, cut
        // to 10. It takes last minus first, so x has to ascend.
        if (!row.x.empty()) parms.XSpan = std::max(parms.XSpan, static_cast<std::int32_t>(row.x.back() - row.x.front() + 0.5));
    }
    parms.PointCapacity = AllocateArray<std::int32_t>(plots);
    for (std::size_t r = 0; r < plots; ++r) parms.PointCapacity[r] = parms.NumPoints[r];
    // A second Build without new rows returns a record with no plots.
    rows_.clear();
    return parms;
}

void FreeMultiplotArrays(multiplot_parms_struct& parms) {
    // The inner blocks go first, because their addresses are held only in the outer tables.
    for (std::int32_t r = 0; r < parms.NumPlots; ++r) {
        if (parms.YValues && parms.YValues[r]) {
            for (std::int32_t s = 0; s < parms.NumSeries; ++s) std::free(parms.YValues[r][s]);
            std::free(parms.YValues[r]);
        }
        if (parms.Statuses) std::free(parms.Statuses[r]);
        if (parms.XValues) std::free(parms.XValues[r]);
    }
    std::free(parms.Statuses);
    std::free(parms.XValues);
    std::free(parms.YValues);
    std::free(parms.XStarts);
    std::free(parms.NumPoints);
    std::free(parms.PointCapacity);
    std::free(parms.Nominals);
    std::free(parms.ExcludedCounts);
    std::free(parms.PlotTypes);
    std::free(parms.FrameOnly);
    // With the pointers cleared, a second call on the same record frees nothing twice.
    parms.Statuses = nullptr;
    parms.XValues = nullptr;
    parms.YValues = nullptr;
    parms.XStarts = nullptr;
    parms.NumPoints = nullptr;
    parms.PointCapacity = nullptr;
    parms.Nominals = nullptr;
    parms.ExcludedCounts = nullptr;
    parms.PlotTypes = nullptr;
    parms.FrameOnly = nullptr;
}
