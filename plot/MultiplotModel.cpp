/*
 * Keeps the state behind the multiplot window and draws its plots on screen and paper. SetUp comes
 * first: it copies the owner's parameters, fills in arrays left out and points the view at them,
 * but makes no plots. Navigation and sizing calls do that through RebuildVisiblePlots, which
 * discards the plots in plots_ and has CreatePlot make those of the visible rows, so a zoom on one
 * plot lasts until the next rebuild. Changes are announced through PageChanged. DrawPlot and
 * PrintPlots both merge overlay ranges, then call Prepare, then draw the series.
 */
#include "plot/MultiplotModel.h"

#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "app/AppInfo.h"
#include "app/StringUtils.h"
#include "plot/MultiplotExport.h"
#include "plot/MultiplotColours.h"
#include "plot/MultiplotParms.h"
#include "plot/PlotAttributesManager.h"

namespace {

// FreeArrays hands this memory to std::free when the window does not own the data, so it must not
// come from new.
template <typename T>
T* Allocate(std::size_t count) {
    return AllocateMultiplotArray<T>(count);
}

}  // namespace

// The view keeps a pointer back to this object, so the model has to stay at one address while the
// view is used.
MultiplotModel::MultiplotModel() { view_.Host = this; }

// The plots go first because they were given pointers into the arrays freed next.
MultiplotModel::~MultiplotModel() {
    FreeVisiblePlots();
    FreeArrays();
}

// With OwnsData set the whole set of arrays is released together. Otherwise the owner keeps its
// own, and the made flags pick out those SetUp allocated, which nobody else would free.
void MultiplotModel::FreeArrays() {
    if (data_.OwnsData) {
        FreeMultiplotArrays(parms_);
    } else {
        // Arrays set-up made are the window's whatever the owner keeps.
        const auto freeRows = [this](auto*& rows) {
            if (!rows) return;
            for (int r = 0; r < plotCount_; ++r) std::free(rows[r]);
            std::free(rows);
            rows = nullptr;
        };
        if (madeXValues_) freeRows(parms_.XValues);
        if (madeStatuses_) freeRows(parms_.Statuses);
        if (madeXStarts_) std::free(parms_.XStarts);
        if (madePointCapacity_) std::free(parms_.PointCapacity);
    }
    if (parms_.OpenWindowCount) --*parms_.OpenWindowCount;
    // The counter is shared with the owner; dropping the pointer keeps this window from being
    // counted out twice.
    parms_.OpenWindowCount = nullptr;
}

// The order of steps matters: missing arrays are made before the view copies their pointers, and
// window settings and saved attributes are loaded after the defaults they may replace. NumPoints
// and YValues get no default, so the owner must supply them whenever there are plots.
void MultiplotModel::SetUp(const multiplot_parms_struct& owner, int plotBoxWidth, int plotBoxHeight, bool plotNamesShown) {
    parms_ = owner;
    plotCount_ = std::clamp(owner.NumPlots, 0, MULTIPLOT_MAX_PLOTS);
    // At least one series is kept, so that series 0 can be the active and the preselected one
    // below.
    seriesCount_ = std::clamp(owner.NumSeries, 1, MULTIPLOT_MAX_SERIES);
    data_.PlotNames = owner.PlotNames;
    // The name lists are lengthened where needed, so later code can index them by plot or series
    // without a check.
    data_.PlotNames.resize(std::max(data_.PlotNames.size(), static_cast<std::size_t>(plotCount_)));
    for (int r = 0; r < plotCount_; ++r) data_.PlotNames[static_cast<std::size_t>(r)] = Utils::Trim(data_.PlotNames[static_cast<std::size_t>(r)]);
    data_.SeriesNames = owner.SeriesNames;
    data_.SeriesNames.resize(std::max(data_.SeriesNames.size(), static_cast<std::size_t>(seriesCount_)));
    // The first plot's point count stands for all plots wherever one common length is needed
    // below.
    const int firstCount = plotCount_ > 0 && parms_.NumPoints ? parms_.NumPoints[0] : 0;
    // Without shots, one list serves every plot and pairs 1 with 0.0, 2 with 1.0 and so on. That
    // matches the default x values, which are the point indexes.
    if (parms_.ShotSummaries.empty()) {
        parms_.SharedShotSummaries = true;
        std::vector<shot_summary_struct> list;
        for (int i = 0; i < firstCount; ++i) list.emplace_back(i + 1, static_cast<double>(i));
        parms_.ShotSummaries.push_back(std::move(list));
    }
    if (!parms_.XValues) {
        parms_.XValues = Allocate<double*>(static_cast<std::size_t>(plotCount_));
        for (int r = 0; r < plotCount_; ++r) {
            const int n = parms_.NumPoints[r];
            parms_.XValues[r] = Allocate<double>(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) parms_.XValues[r][i] = i;
        }
        // The made flags tell FreeArrays that this array is the window's to free even when the
        // data is the owner's.
        madeXValues_ = true;
    }
    // Comes after the x values, since a start is read from the first of them.
    if (!parms_.XStarts) {
        parms_.XStarts = Allocate<double>(static_cast<std::size_t>(plotCount_));
        // A row without points has no first x to start from.
        for (int r = 0; r < plotCount_; ++r) parms_.XStarts[r] = parms_.NumPoints[r] > 0 ? parms_.XValues[r][0] : 0.0;
        madeXStarts_ = true;
    }
    // Exactly zero counts as not given. With a shared shot list, CreatePlot uses this end as the
    // full x range of each plot.
    if (parms_.XEnd == 0.0) parms_.XEnd = firstCount;
    if (!parms_.Statuses) {
        parms_.Statuses = Allocate<std::int32_t*>(static_cast<std::size_t>(plotCount_));
        for (int r = 0; r < plotCount_; ++r) {
            const int n = parms_.NumPoints[r];
            parms_.Statuses[r] = Allocate<std::int32_t>(static_cast<std::size_t>(n));
            std::fill(parms_.Statuses[r], parms_.Statuses[r] + n, POINT_STATUS_USED);
        }
        madeStatuses_ = true;
    }
    if (!parms_.PointCapacity) {
        parms_.PointCapacity = Allocate<std::int32_t>(static_cast<std::size_t>(plotCount_));
        std::fill(parms_.PointCapacity, parms_.PointCapacity + plotCount_, firstCount);
        madePointCapacity_ = true;
    }
    data_.Plots.assign(static_cast<std::size_t>(plotCount_), single_plot_parms_struct{});
    data_.Overlays.assign(static_cast<std::size_t>(plotCount_), {});
    for (int r = 0; r < plotCount_; ++r) {
        single_plot_parms_struct& p = data_.Plots[static_cast<std::size_t>(r)];
        // The scale choices are numbered after the series: with 3 series, 0 to 2 scale by a
        // series, 3 is "Fit", 4 min/max, 5 mean and 6 nominal. So the default here is "Fit".
        p.Attributes.ScaleBy = seriesCount_;
        p.Attributes.ScaleMin = -1000.0f;
        p.Attributes.ScaleMax = 1000.0f;
        p.Attributes.MeanRange = 100.0f;
        p.Attributes.NominalRange = 100.0f;
        p.Attributes.ShownSeries = {0};
        p.ActiveSeries = 0;
        // Filled with zeros, so unticking the active series before another was ever active falls
        // back to series 0.
        p.ActiveSeriesHistory.assign(static_cast<std::size_t>(seriesCount_), 0);
        if (parms_.Markers.size() > static_cast<std::size_t>(r)) p.Markers = parms_.Markers[static_cast<std::size_t>(r)];
    }
    view_.ComparisonPlot.assign(static_cast<std::size_t>(plotCount_), -1);
    if (parms_.SixDecimalPlot >= 0 && parms_.SixDecimalPlot < plotCount_)
        data_.Plots[static_cast<std::size_t>(parms_.SixDecimalPlot)].SixDecimals = true;
    data_.OwnsData = parms_.OwnsData;

    // Loaded before the number of visible plots and the colour set are read from the parameters,
    // so that stored choices take effect below.
    MultiplotParms::LoadWindowSettings(parms_);
    view_.PolyDeltaOrder = 5;
    topMargin_ = plotNamesShown ? 20 : 9;
    zoomFactor_ = 2.0;
    widthZoomed_ = false;
    firstVisiblePlot_ = 0;
    view_.XIsShotPoint = true;
    // The product is formed in 64 bits because five times a large span can overflow an int. A span
    // of 1000 allows a width of 5000; one of 7000 would give 35000 and is held at 32767.
    const long long span = 5LL * parms_.XSpan;
    maxPlotWidth_ = span >= 32768 ? 32767 : static_cast<int>(span);
    plotBoxWidth_ = plotBoxWidth;
    plotBoxHeight_ = plotBoxHeight;
    unzoomedPlotWidth_ = plotWidth_ = plotBoxWidth - 5;
    visiblePlotCount_ = parms_.NumVizPlots;
    // Asking for 10 with 4 plots gives 4. The floor of 1 comes last and holds even without plots,
    // as the height is divided by this count.
    if (visiblePlotCount_ > plotCount_) visiblePlotCount_ = plotCount_;
    if (visiblePlotCount_ > MULTIPLOT_MAX_VISIBLE) visiblePlotCount_ = MULTIPLOT_MAX_VISIBLE;
    if (visiblePlotCount_ < 1) visiblePlotCount_ = 1;
    plotHeight_ = (plotBoxHeight - 4) / visiblePlotCount_;
    view_.SelectedPlot = 0;

    // Sets the eight default colours whatever the number of series; the element colours written
    // further down replace those that lie beyond the series.
    for (int i = 0; i < MultiplotColours::SERIES_SET_SIZE; ++i)
        view_.SeriesColours[static_cast<std::size_t>(i)] = MultiplotColours::DefaultSeriesColour(i, parms_.AltColours);
    view_.BackgroundColour = MultiplotColours::DefaultElementColour(MultiplotColours::BACKGROUND);
    view_.GridColour = MultiplotColours::DefaultElementColour(MultiplotColours::GRID);
    view_.CursorColour = MultiplotColours::DefaultElementColour(MultiplotColours::CURSOR);
    view_.NominalColour = MultiplotColours::DefaultElementColour(MultiplotColours::NOMINAL);
    view_.InterpolationColour = MultiplotColours::DefaultElementColour(MultiplotColours::INTERPOLATION);
    view_.EditColour = MultiplotColours::DefaultElementColour(MultiplotColours::EDIT);
    colourItems_.clear();
    for (int s = 0; s < seriesCount_; ++s) colourItems_.emplace_back(data_.SeriesNames[static_cast<std::size_t>(s)], s);
    for (int e = 0; e < MultiplotColours::ELEMENT_COUNT; ++e) {
        // Colour tags run through the series and then the elements: with 3 series, tags 3 to 8 are
        // the elements and overwrite series defaults stored there, so this loop must come second.
        // SetSeriesColour decodes the same numbering.
        view_.SeriesColours[static_cast<std::size_t>(seriesCount_ + e)] = MultiplotColours::DefaultElementColour(e);
        colourItems_.emplace_back(MultiplotColours::ElementName(e), seriesCount_ + e);
    }
    seriesSelected_.assign(static_cast<std::size_t>(seriesCount_), parms_.SeriesChecked);
    bool any = false;
    // Listed choices override the common tick for the series they cover; later series keep it. The
    // range test comes before the entry is read, so a longer list does no harm.
    for (std::size_t i = 0; i < parms_.SelectedSeries.size() && i < seriesSelected_.size(); ++i) {
        seriesSelected_[i] = parms_.SelectedSeries[i];
        any = any || parms_.SelectedSeries[i];
    }
    // With nothing ticked either way, the first series is ticked so that one is selected.
    if (!any && !parms_.SeriesChecked) seriesSelected_[0] = true;

    // The owner may name more series than are used. The surplus is cut off because the fixed
    // entries must begin at index seriesCount_, where ApplyScale expects them.
    scaleItems_ = std::vector<std::string>(data_.SeriesNames.begin(), data_.SeriesNames.begin() + seriesCount_);
    scaleItems_.insert(scaleItems_.end(), {"Fit", "Min/max value", "Mean \u00b1 value"});
    if (parms_.Nominals) {
        scaleItems_.push_back("Nominal \u00b1 value");
        nominalEnabled_ = true;
    } else if (!parms_.SpecLimits.empty()) {
        // Limits without nominals add no scale entry, but they are switched on from the start, and
        // DrawPlot draws them while NominalDown is set.
        nominalEnabled_ = true;
        view_.NominalDown = true;
    } else {
        nominalEnabled_ = false;
        view_.NominalDown = false;
    }
    view_.MirrorNominal = parms_.MirrorNominal;
    // The view gets the pointers themselves, so this has to follow the steps that make missing
    // arrays, or it would keep nulls.
    view_.Data = &data_;
    view_.PlotCount = plotCount_;
    view_.NumPoints = parms_.NumPoints;
    view_.XValues = parms_.XValues;
    view_.YValues = parms_.YValues;
    view_.Statuses = parms_.Statuses;
    view_.ExcludedCounts = parms_.ExcludedCounts;

    // Loaded over the defaults set for each plot above, so a plot the file says nothing about
    // still has usable attributes.
    PlotAttributesManager manager(data_);
    attributesApplied_ = manager.LoadAttributes(parms_.AttributeFile, plotCount_, seriesCount_);
    for (const auto& list : data_.Overlays) {
        // A list as long as the number of plots, or longer, is taken as not fitting this data.
        // Then the overlays of every plot are dropped, not just that list.
        if (static_cast<int>(list.size()) >= plotCount_) {
            for (auto& l : data_.Overlays) l.clear();
            break;
        }
    }
    plots_.clear();
    plots_.resize(static_cast<std::size_t>(plotCount_));
}

bool MultiplotModel::SaveSettings(std::string* errorText) {
    // The visible count changes in its own member while the window runs, so it is copied back
    // before the parameters are written.
    parms_.NumVizPlots = visiblePlotCount_;
    return MultiplotParms::SaveWindowSettings(parms_, errorText);
}

bool MultiplotModel::SaveAttributes(std::string* errorText) {
    // Having no attribute file is not a failure; there is simply nothing to write.
    if (parms_.AttributeFile.empty()) return true;
    return PlotAttributesManager(data_).SaveAttributes(parms_.AttributeFile, plotCount_, errorText);
}

// ---- navigation ----

void MultiplotModel::FreeVisiblePlots() {
    // The slots stay, so rows keep their indexes, but pointers got from Plot() are dead after
    // this.
    for (auto& p : plots_) p.reset();
}

void MultiplotModel::GoToPlot(int row) {
    if (plotCount_ <= 0) return;
    row = std::clamp(row, 0, plotCount_ - 1);
    const int selected = view_.SelectedPlot;
    // The page moves when the row lies below or above it, or is the selected row already; that
    // last case forces a rebuild. Otherwise the row is on screen and the selection alone changes,
    // which keeps the plots and their zoom.
    const bool change = (row > selected && row - firstVisiblePlot_ >= visiblePlotCount_) || row == selected ||
                        (row < selected && row < firstVisiblePlot_);
    if (change) {
        // Going up puts the row at the top, going down at the bottom: with 3 visible, row 5 gives
        // first row 5 - 3 + 1 = 3, so rows 3 to 5 show. The clamp below keeps the last page full.
        if (row <= selected)
            firstVisiblePlot_ = row;
        else
            firstVisiblePlot_ = row - visiblePlotCount_ < 0 ? 0 : row - visiblePlotCount_ + 1;
        firstVisiblePlot_ = std::clamp(firstVisiblePlot_, 0, std::max(0, plotCount_ - visiblePlotCount_));
        view_.SelectedPlot = row;
        RebuildVisiblePlots();
    } else {
        view_.SelectedPlot = row;
        if (PageChanged) PageChanged();
    }
    if (Selected) Selected(row);
}

void MultiplotModel::PageDown() {
    // Aims at the last row of the next page, because GoToPlot places a row below the page at its
    // bottom: with 3 visible from row 0 it goes to row 5, and rows 3 to 5 show. Short of a full
    // page it goes to the last plot.
    if (firstVisiblePlot_ + 2 * visiblePlotCount_ <= plotCount_)
        GoToPlot(firstVisiblePlot_ + 2 * visiblePlotCount_ - 1);
    else
        GoToPlot(plotCount_ - 1);
}

// Aims at the first row of the page before, which GoToPlot places at the top; from first row 4
// with 3 visible that is row 1.
void MultiplotModel::PageUp() { GoToPlot(std::max(0, firstVisiblePlot_ - visiblePlotCount_)); }

// Returns the count really used, which may be less than asked for, so the caller can correct what
// it shows. An unchanged count returns early and leaves the plots and their zoom alone.
int MultiplotModel::SetPlotsPerScreen(int n) {
    if (n == visiblePlotCount_) return n;
    visiblePlotCount_ = std::min(std::clamp(n, 1, MULTIPLOT_MAX_VISIBLE), std::max(plotCount_, 1));
    while (view_.SelectedPlot >= firstVisiblePlot_ + visiblePlotCount_) ++firstVisiblePlot_;
    // The line above moves the page down until the selected plot fits: going from 5 visible to 2
    // with row 4 selected makes row 3 the first. This one moves it back up if rows past the last
    // plot would show.
    if (firstVisiblePlot_ + visiblePlotCount_ > plotCount_) firstVisiblePlot_ = std::max(0, plotCount_ - visiblePlotCount_);
    plotHeight_ = (plotBoxHeight_ - (widthZoomed_ ? 20 : 4)) / visiblePlotCount_;
    if (view_.SelectedPlot < firstVisiblePlot_ || view_.SelectedPlot >= firstVisiblePlot_ + visiblePlotCount_)
        view_.SelectedPlot = firstVisiblePlot_;
    RebuildVisiblePlots();
    return visiblePlotCount_;
}

void MultiplotModel::SetPlotBoxSize(int width, int height) {
    plotBoxWidth_ = width;
    plotBoxHeight_ = height;
    unzoomedPlotWidth_ = width - 5;
    if (plotCount_ > 0 && visiblePlotCount_ > 0) {
        // A width the user has zoomed is kept when the box changes, and the plots follow in height
        // alone; otherwise they fill the new width.
        if (widthZoomed_) {
            plotHeight_ = (height - 20) / visiblePlotCount_;
        } else {
            plotWidth_ = unzoomedPlotWidth_;
            plotHeight_ = (height - 4) / visiblePlotCount_;
        }
    }
    RebuildVisiblePlots();
}

void MultiplotModel::SetPlotNamesShown(bool shown) {
    view_.ViewPlotNames = shown;
    // Plots take their top margin when CreatePlot makes them, so those already made have to be
    // rebuilt to follow.
    topMargin_ = shown ? 20 : 9;
    RebuildVisiblePlots();
}

// ---- zoom and pan ----

double MultiplotModel::LastX(int row) const {
    // Reads the last point as the right end of the data, so x values are expected to rise along a
    // row. A row without points ends at 0.
    const int n = parms_.NumPoints[row];
    return n > 0 ? parms_.XValues[row][n - 1] : 0.0;
}

// Changes one visible plot in steps. A zoom in takes an eighth of the range off both ends, so
// 0..80 becomes 10..70; a zoom out adds a quarter at both, giving -20..100, so the two do not undo
// each other. yFixed and xZoomed mark a range as the user's, until ZoomOutPlot clears them.
void MultiplotModel::ZoomStep(int row, int code) {
    SinglePlot* plot = Plot(row);
    if (!plot || plot->pointCount <= 0) return;
    plot_scale_struct& s = plot->scale;
    const double last = LastX(row);
    switch (code) {
        case ZOOM_IN_Y: {
            const double d = (s.yMax - s.yMin) / 8;
            s.yMax -= d;
            s.yMin += d;
            plot->yFixed = true;
            break;
        }
        case ZOOM_OUT_Y: {
            const double d = (s.yMax - s.yMin) / 4;
            s.yMax += d;
            s.yMin -= d;
            plot->yFixed = true;
            break;
        }
        case ZOOM_IN_X: {
            const double d = (s.xMax - s.xMin) / 8;
            // Once the x range is 8 or less it is not narrowed further, though the plot still
            // counts as zoomed.
            if (d > 1) {
                s.xMax -= d;
                s.xMin += d;
            }
            plot->xZoomed = true;
            break;
        }
        case ZOOM_OUT_X: {
            const double d = (s.xMax - s.xMin) / 4;
            s.xMax += d;
            s.xMin -= d;
            if (s.xMin < 0) s.xMin = 0;
            if (s.xMax > last) s.xMax = last;
            // Comparing for equality works here because the ends were set to exactly these limits
            // when they ran past them.
            plot->xZoomed = !(s.xMin == 0 && s.xMax == last);
            break;
        }
        case PAN_UP:
        case PAN_DOWN: {
            // Both ends move by a fiftieth of the range, so its size stays the same.
            const double d = (s.yMax - s.yMin) / 50 * (code == PAN_UP ? 1 : -1);
            s.yMax += d;
            s.yMin += d;
            plot->yFixed = true;
            break;
        }
        case PAN_LEFT: {
            double d = (s.xMax - s.xMin) / 50;
            // The last step is shortened so that the range stops at 0 without shrinking: 3..103
            // moves by 2 to 1..101, then by 1 to 0..100, and then no more.
            if (s.xMin - d < 0) d = s.xMin;
            if (d > 0) {
                s.xMin -= d;
                s.xMax -= d;
                plot->xZoomed = true;
            }
            break;
        }
        case PAN_RIGHT: {
            double d = (s.xMax - s.xMin) / 50;
            // The same stop at the last point. If the range already reaches or passes it, d is not
            // positive and nothing moves.
            if (s.xMax + d > last) d = last - s.xMax;
            if (d > 0) {
                s.xMin += d;
                s.xMax += d;
                plot->xZoomed = true;
            }
            break;
        }
        // An unknown code leaves without announcing a change.
        default: return;
    }
    if (PageChanged) PageChanged();
}

// Zooms around the mouse, with bx its place across the plot from the left and by from the top,
// both as fractions from 0 to 1. The value under the mouse stays put: 0..100 with bx 0.25 becomes
// 6.25..81.25, a quarter of which is still 25. Zooming out adds a third of the smaller range,
// which is the quarter taken before, so it leads back to 0..100.
void MultiplotModel::WheelZoom(int row, double bx, double by, int code) {
    SinglePlot* plot = Plot(row);
    if (!plot) return;
    plot_scale_struct& s = plot->scale;
    const double sx = s.xMax - s.xMin;
    const double sy = s.yMax - s.yMin;
    const bool zoomOut = code == ZOOM_OUT_X || code == WHEEL_OUT;
    // With x at its full range, an outward wheel step is ignored for y as well.
    if (zoomOut && !plot->xZoomed) return;
    if (code == ZOOM_IN_X || code == WHEEL_IN) {
        s.xMin += sx / 4 * bx;
        s.xMax -= sx / 4 * (1 - bx);
        plot->xZoomed = true;
    } else if (zoomOut) {
        s.xMin -= sx / 3 * bx;
        s.xMax += sx / 3 * (1 - bx);
        plot->xZoomed = true;
        // The range is cut to the full one, and reaching both of its ends again ends the zoomed
        // state, which makes further outward steps stop above.
        if (s.xMin < 0) s.xMin = 0;
        if (s.xMax > s.xFullMax) s.xMax = s.xFullMax;
        if (s.xMin == 0 && s.xMax == s.xFullMax) plot->xZoomed = false;
    }
    if (code == ZOOM_IN_Y || code == WHEEL_IN) {
        s.yMin += sy / 4 * (1 - by);
        s.yMax -= sy / 4 * by;
        plot->yFixed = true;
    } else if (code == ZOOM_OUT_Y || code == WHEEL_OUT) {
        s.yMin -= sy / 3 * (1 - by);
        s.yMax += sy / 3 * by;
        plot->yFixed = true;
    }
    if (PageChanged) PageChanged();
}

bool MultiplotModel::SetZoomFactor(double factor) {
    // Cuts the factor to one decimal: 1.25 becomes 1.2, while 1.05 becomes 1.0 and is refused,
    // leaving the old factor. A factor of 1 would make the page zoom do nothing, and the negated
    // test refuses NaN too.
    const double f = std::floor(factor * 10.0) / 10.0;
    if (!(f > 1.0)) return false;
    zoomFactor_ = f;
    return true;
}

void MultiplotModel::ZoomInPage() {
    plotWidth_ = static_cast<int>(plotWidth_ * zoomFactor_);
    if (!widthZoomed_) plotHeight_ = (plotBoxHeight_ - 20) / visiblePlotCount_;
    // The limit gives way to the box: with a box width of 800 and a limit of 1000, doubling gives
    // 1000, but with a limit of 500 the plots stay at 800 and do not count as zoomed.
    if (plotWidth_ > maxPlotWidth_) plotWidth_ = std::max(maxPlotWidth_, unzoomedPlotWidth_);
    widthZoomed_ = plotWidth_ > unzoomedPlotWidth_;
    RebuildVisiblePlots();
}

void MultiplotModel::ZoomOutPage() {
    plotWidth_ = static_cast<int>(plotWidth_ / zoomFactor_);
    // Anything at or below the box width goes back to it exactly, together with the unzoomed
    // height: 1000 halved is 500, so a box width of 800 is restored.
    if (unzoomedPlotWidth_ >= plotWidth_) ZoomOriginal();
    else RebuildVisiblePlots();
}

void MultiplotModel::ZoomOriginal() {
    plotWidth_ = unzoomedPlotWidth_;
    plotHeight_ = (plotBoxHeight_ - 4) / visiblePlotCount_;
    widthZoomed_ = false;
    RebuildVisiblePlots();
}

void MultiplotModel::ZoomOutPlot(int row) {
    SinglePlot* plot = Plot(row);
    if (!plot) return;
    // The flags are cleared before the statistics are computed, since a range still marked as
    // fixed would be kept.
    plot->xZoomed = false;
    plot->yFixed = false;
    plot->ComputeAllRangeStats();
    if (PageChanged) PageChanged();
}

void MultiplotModel::ResetPlot(int row) {
    SinglePlot* plot = Plot(row);
    if (!plot) return;
    // The view's comparison list is passed along because CreatePlot reads each row's comparison
    // from it at the next rebuild.
    plot->ClearComparison(&data_, &view_.ComparisonPlot);
    if (PageChanged) PageChanged();
}

// ---- scale and series ----

std::pair<float, float> MultiplotModel::ApplyScale(int item, double minimum, double maximum, double value, bool all) {
    if (plotCount_ <= 0) return {0.0f, 0.0f};
    // Works on a copy of the selected plot's record, so the values belonging to the other scale
    // choices are kept as they were.
    single_plot_attribute_struct record = data_.Plots[static_cast<std::size_t>(view_.SelectedPlot)].Attributes;
    record.ScaleBy = item;
    if (item == seriesCount_ + 1) {
        // Limits given the wrong way round are swapped, so 50 and -50 are stored as -50 and 50.
        // The returned pair lets the caller show what was stored.
        if (minimum > maximum) std::swap(minimum, maximum);
        record.ScaleMin = static_cast<float>(minimum);
        record.ScaleMax = static_cast<float>(maximum);
    } else if (item == seriesCount_ + 2) {
        record.MeanRange = static_cast<float>(value);
    } else if (item == seriesCount_ + 3) {
        record.NominalRange = static_cast<float>(value);
    }
    // Copies the scale fields alone; applying a scale to all plots must not overwrite their shown
    // series.
    const auto store = [&record](single_plot_attribute_struct& a) {
        a.ScaleBy = record.ScaleBy;
        a.ScaleMin = record.ScaleMin;
        a.ScaleMax = record.ScaleMax;
        a.MeanRange = record.MeanRange;
        a.NominalRange = record.NominalRange;
        a.Reserved1 = record.Reserved1;
    };
    if (all)
        for (auto& p : data_.Plots) store(p.Attributes);
    else
        store(data_.Plots[static_cast<std::size_t>(view_.SelectedPlot)].Attributes);
    // A y range fixed by zooming would hide the new scale, so the mark is taken off each plot that
    // exists.
    for (auto& plot : plots_)
        if (plot) plot->yFixed = false;
    if (PageChanged) PageChanged();
    return {record.ScaleMin, record.ScaleMax};
}

void MultiplotModel::SeriesChecked(int series, bool checked) {
    if (series < 0 || series >= seriesCount_ || plotCount_ <= 0) return;
    seriesSelected_[static_cast<std::size_t>(series)] = checked;
    single_plot_parms_struct& p = data_.Plots[static_cast<std::size_t>(view_.SelectedPlot)];
    if (checked) {
        if (!p.ActiveSeriesHistory.empty()) {
            // Turning the history by one place brings its oldest entry to the front, where the
            // series active until now replaces it. Ticking 2 and then 1 from active 0 leaves 2 at
            // the front, so unticking 1 makes 2 active again.
            std::rotate(p.ActiveSeriesHistory.rbegin(), p.ActiveSeriesHistory.rbegin() + 1, p.ActiveSeriesHistory.rend());
            p.ActiveSeriesHistory.front() = p.ActiveSeries;
        }
        p.ActiveSeries = series;
    } else if (p.ActiveSeries == series && !p.ActiveSeriesHistory.empty()) {
        p.ActiveSeries = p.ActiveSeriesHistory.front();
    }
    ApplySeriesSelection(false);
}

// Stores the ticks as a rising list of series numbers, which drawing reads afresh, so no rebuild
// is needed. For all plots, the active series is copied along with the list.
void MultiplotModel::ApplySeriesSelection(bool all) {
    if (plotCount_ <= 0) return;
    std::vector<std::int32_t> shown;
    for (int s = 0; s < seriesCount_; ++s)
        if (seriesSelected_[static_cast<std::size_t>(s)]) shown.push_back(s);
    const int active = data_.Plots[static_cast<std::size_t>(view_.SelectedPlot)].ActiveSeries;
    if (all) {
        for (auto& p : data_.Plots) {
            p.Attributes.ShownSeries = shown;
            p.ActiveSeries = active;
        }
    } else {
        data_.Plots[static_cast<std::size_t>(view_.SelectedPlot)].Attributes.ShownSeries = shown;
    }
    if (PageChanged) PageChanged();
}

void MultiplotModel::SetActiveSeries(int series) {
    // A series must be ticked before it can be active. The range is tested first because the tick
    // list is indexed right after.
    if (series < 0 || series >= seriesCount_ || !seriesSelected_[static_cast<std::size_t>(series)] || plotCount_ <= 0) return;
    data_.Plots[static_cast<std::size_t>(view_.SelectedPlot)].ActiveSeries = series;
    if (PageChanged) PageChanged();
}

void MultiplotModel::SetSeriesColour(int tag, Gui::Colour colour) {
    if (tag < 0 || tag >= seriesCount_ + MultiplotColours::ELEMENT_COUNT) return;
    if (tag < seriesCount_) {
        view_.SeriesColours[static_cast<std::size_t>(tag)] = colour;
    } else {
        view_.SeriesColours[static_cast<std::size_t>(tag)] = colour;
        // Element colours live both in the tagged list and in fields of their own, and both must
        // change together. The order here has to match the Element enum: with 3 series, tag 4 is
        // number 1, the grid.
        Gui::Colour* elements[] = {&view_.BackgroundColour, &view_.GridColour, &view_.CursorColour,
                                   &view_.NominalColour, &view_.InterpolationColour, &view_.EditColour};
        *elements[tag - seriesCount_] = colour;
    }
    if (PageChanged) PageChanged();
}

// ---- plots ----

SinglePlot* MultiplotModel::Plot(int row) const {
    // A null result is normal for a row that is not on screen, so callers have to test for it.
    if (row < 0 || static_cast<std::size_t>(row) >= plots_.size()) return nullptr;
    return plots_[static_cast<std::size_t>(row)].get();
}

void MultiplotModel::SetDerivedModes(const DerivedModes& modes) {
    // Kept for plots made later; CreatePlot hands these modes on, so scrolling does not lose them.
    derivedModes_ = modes;
    for (auto& plot : plots_) {
        if (!plot) continue;
        // The range statistics follow the new series; a y range the user fixed stays fixed.
        const bool fixed = plot->yFixed;
        plot->derivedModes = modes;
        plot->ApplyDerivedModes(true);
        plot->yFixed = false;
        plot->ComputeAllRangeStats();
        plot->yFixed = fixed;
    }
    if (PageChanged) PageChanged();
}

// Makes a complete plot for a row, on screen or not. The row must be within range, as it is used
// on the arrays unchecked. The plot points at the row's entry in data_.Plots, so changes made
// there reach it without a rebuild.
std::unique_ptr<SinglePlot> MultiplotModel::CreatePlot(int row, bool detached, bool noComparison) {
    auto plot = std::make_unique<SinglePlot>(view_, &data_.Plots[static_cast<std::size_t>(row)]);
    plot->plotType = parms_.PlotTypes ? parms_.PlotTypes[row] : PLOT_TYPE_LINE;
    plot->frameOnly = parms_.FrameOnly ? parms_.FrameOnly[row] : false;
    plot->SetData(parms_.XValues[row], parms_.YValues[row], parms_.Statuses[row], parms_.NumPoints[row]);
    // With a shared shot list, every row takes its offset from the first row and its full range
    // from XEnd; otherwise a row goes by its own start and last point.
    if (parms_.SharedShotSummaries) {
        plot->shotSummaries = parms_.ShotSummaries.front();
        plot->shotLookupOffset = parms_.XStarts[0];
        plot->scale.xFullMax = parms_.XEnd;
    } else {
        if (static_cast<std::size_t>(row) < parms_.ShotSummaries.size()) plot->shotSummaries = parms_.ShotSummaries[static_cast<std::size_t>(row)];
        plot->shotLookupOffset = parms_.XStarts[row];
        plot->scale.xFullMax = LastX(row);
    }
    plot->scale.xMax = plot->scale.xFullMax;
    if (parms_.Nominals) plot->nominal = parms_.Nominals[row];
    if (static_cast<std::size_t>(row) < parms_.SpecLimits.size()) plot->specLimits = parms_.SpecLimits[static_cast<std::size_t>(row)];
    plot->plotIndex = row;
    plot->scale.leftMargin = LEFT_MARGIN;
    plot->scale.rightMargin = RIGHT_MARGIN;
    plot->scale.topMargin = topMargin_;
    plot->scale.bottomMargin = BOTTOM_MARGIN;
    plot->seriesCount = seriesCount_;
    plot->overlays = data_.Overlays[static_cast<std::size_t>(row)];
    plot->comparePlot = noComparison ? -1 : view_.ComparisonPlot[static_cast<std::size_t>(row)];
    // From here the order counts: the statistics get their size, the comparison is built, the
    // derived modes are applied, and the ranges are computed last so that they describe the
    // resulting series.
    plot->ResizeSeriesStats(seriesCount_);
    plot->derivedModes = derivedModes_;
    if (plot->comparePlot != -1) plot->BuildComparison();
    plot->ApplyDerivedModes(false);
    plot->ComputeAllRangeStats();
    plot->SetSize(plotWidth_, plotHeight_);
    (void)detached;
    return plot;
}

void MultiplotModel::RebuildVisiblePlots() {
    // Discards plots that stay visible too, and with them their zoom. The new ones pick up the
    // current size, margin, comparison and modes.
    FreeVisiblePlots();
    for (int i = 0; i < visiblePlotCount_; ++i) {
        const int row = firstVisiblePlot_ + i;
        // There may be fewer plots than places, as one place is kept even when there are no plots.
        if (row >= plotCount_) break;
        plots_[static_cast<std::size_t>(row)] = CreatePlot(row, false, false);
    }
    if (PageChanged) PageChanged();
}

void MultiplotModel::DrawPlot(int row, Gui::Canvas& canvas, Gui::Canvas* ordinate, int ordinateWidth) {
    SinglePlot* plot = Plot(row);
    if (!plot) return;
    QPainter& painter = canvas.Painter();
    // A clip left on the painter would keep the background from covering the whole plot.
    painter.setClipping(false);
    painter.fillRect(0, 0, plot->Width(), plot->Height(), Gui::ToQColor(view_.BackgroundColour));
    QFont font("Liberation Sans");
    font.setPixelSize(13);
    canvas.SetFont(font);
    if (ordinate) {
        ordinate->Painter().fillRect(0, 0, ordinateWidth, plot->Height(), Gui::ToQColor(MultiplotColours::BUTTON_FACE));
        ordinate->SetFont(font);
    }
    plot->SetCanvas(&canvas);
    plot->SetOrdinateCanvas(ordinate, ordinateWidth);
    const bool selected = row == view_.SelectedPlot;
    if (selected) plot->Highlight(true);
    // Built before Prepare, so that the ranges it works with already take in the overlays.
    const std::vector<std::unique_ptr<SinglePlot>> overlayPlots = BuildOverlayPlots(*plot);
    plot->Prepare();
    // The added 1 makes the clip area include the pixel column and row at the right and bottom
    // margins.
    const QRect area(LEFT_MARGIN, topMargin_, plot->Width() - RIGHT_MARGIN + 1 - LEFT_MARGIN,
                     plot->Height() - BOTTOM_MARGIN + 1 - topMargin_);
    DrawShownSeries(*plot, row, overlayPlots, painter, area);
    if (view_.NominalDown) plot->DrawSpecLimits();
    painter.setClipping(false);
    if (!selected) plot->Highlight(false);
    // The canvases belong to the caller and may be gone after this call, so the plot must not keep
    // them. The repaint has also covered whatever cursor was there.
    plot->SetCanvas(nullptr);
    plot->SetOrdinateCanvas(nullptr, 0);
    plot->cursorDrawn = false;
}

std::vector<std::unique_ptr<SinglePlot>> MultiplotModel::BuildOverlayPlots(SinglePlot& plot) {
    std::vector<std::unique_ptr<SinglePlot>> overlayPlots;
    for (std::int32_t o : plot.overlays) {
        // Rows that do not exist are passed over, as saved overlays may name them. The numbers
        // given when drawing count the overlays made, not the places in the list.
        if (o < 0 || o >= plotCount_ || overlayPlots.size() >= static_cast<std::size_t>(single_plot_attribute_struct::MAX_OVERLAYS)) continue;
        // Made without its comparison, so an overlay shows the row's own data.
        overlayPlots.push_back(CreatePlot(o, true, true));
        // The row's ranges cover every overlay.
        for (int s = 0; s < seriesCount_; ++s)
            plot.seriesStats[static_cast<std::size_t>(s)].MergeMinMax(overlayPlots.back()->seriesStats[static_cast<std::size_t>(s)]);
    }
    return overlayPlots;
}

// Draws the active series last so that it lies on top, and leaves it out if it is not shown. The
// clip set here stays on the painter, so callers must switch it off before drawing outside the
// area.
void MultiplotModel::DrawShownSeries(SinglePlot& plot, int row, const std::vector<std::unique_ptr<SinglePlot>>& overlayPlots,
                                     QPainter& painter, const QRect& area) {
    const auto& shown = data_.Plots[static_cast<std::size_t>(row)].Attributes.ShownSeries;
    const int active = data_.Plots[static_cast<std::size_t>(row)].ActiveSeries;
    const auto drawShown = [&] {
        painter.setClipRect(area);
        for (std::int32_t s : shown)
            if (s != active) plot.DrawSeries(s);
        if (std::find(shown.begin(), shown.end(), active) != shown.end()) plot.DrawSeries(active);
    };
    drawShown();
    if (overlayPlots.empty()) return;
    // The plot stands in for each overlay in turn, so the overlays take its scale.
    double* x = plot.x;
    double* const* values = plot.values;
    std::int32_t* status = plot.status;
    const int count = plot.pointCount;
    for (std::size_t k = 0; k < overlayPlots.size(); ++k) {
        // Number 0 is the plot itself and overlays count from 1, the numbering OverlayAtPixel uses
        // to tell colours apart.
        plot.overlayNumber = static_cast<int>(k) + 1;
        plot.x = overlayPlots[k]->x;
        plot.values = overlayPlots[k]->values;
        plot.status = overlayPlots[k]->status;
        plot.pointCount = overlayPlots[k]->pointCount;
        drawShown();
    }
    // The plot must get its own arrays back, because the overlays are destroyed by the caller soon
    // after and it would be left with their data.
    plot.x = x;
    plot.values = values;
    plot.status = status;
    plot.pointCount = count;
    plot.overlayNumber = 0;
}

void MultiplotModel::UnhighlightPlot(int row) { (void)row; }

void MultiplotModel::PlotSelected(int row) { (void)row; }

// Prints the rows in the order given, one slot for each, and returns false only if painting cannot
// begin. The plots are made afresh for the paper, so those on screen keep their size and state.
bool MultiplotModel::PrintPlots(QPagedPaintDevice& device, const std::vector<int>& rows, const std::string& title,
                                int rowsPerPage, int columnsPerPage) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    Gui::Canvas canvas(painter);
    const int W = device.width();
    const int H = device.height();
    QFont font("Liberation Sans");
    font.setPointSize(12);
    canvas.SetFont(font);
    canvas.SetFontColour(Gui::COLOUR_BLACK);
    const int mh = W / 20;
    const int mv = H / 20;
    const int hx = 2 * mh / 3;
    const int hy = mv / 4;
    const int fontHeight = canvas.TextHeight("X");
    // The header box is one and a half text heights tall with the text centred: a height of 20
    // gives a box of 30 and starts the text 5 below its top.
    const int hh = static_cast<int>(1.5 * fontHeight);
    const int textY = hy + (hh - fontHeight) / 2;
    const int pages = MultiplotExport::PrintPageCount(static_cast<int>(rows.size()), rowsPerPage, columnsPerPage);
    QFont small = font;
    small.setPointSize(8);
    // The footer is measured in the small font it is printed in; the normal one is then put back
    // for the header and plots.
    canvas.SetFont(small);
    const int footerTop = H - canvas.TextHeight("X");
    canvas.SetFont(font);
    // The plots and the text under each keep clear of the header box and the footer line.
    MultiplotExport::PrintArea area;
    area.Width = W;
    area.Top = std::max(mv, hy + hh + fontHeight);
    area.Bottom = footerTop - fontHeight / 2;
    area.TextBelow = SinglePlot::PrintTextBelow(fontHeight);
    // The layout has an entry for each row in the list, unusable ones included, so that slot k
    // belongs to rows[k].
    const auto layout = MultiplotExport::PrintLayout(static_cast<int>(rows.size()), rowsPerPage, columnsPerPage, area);
    int page = -1;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const MultiplotExport::PrintSlot& slot = layout[k];
        if (slot.Page != page) {
            // The device starts on its first page, so a new one is asked for only between pages;
            // doing it for the first would leave a blank sheet.
            if (page >= 0) device.newPage();
            page = slot.Page;
            // The plot before may have left its clip, font and pen behind, so they are set again
            // or the header could be cut off or drawn in the wrong style.
            painter.setClipping(false);
            canvas.SetFont(font);
            canvas.SetFontColour(Gui::COLOUR_BLACK);
            canvas.SetBrushStyle(Gui::BrushStyle::Clear);
            canvas.SetPenColour(Gui::COLOUR_BLACK);
            canvas.SetPenStyle(Gui::PenStyle::Solid);
            canvas.Rectangle(hx, hy, W - hx, hy + hh);
            const std::string pageText = MultiplotExport::PrintPageText(page, pages);
            canvas.TextOut(hx + hh + 15, textY, Utils::GetProductAndVersion());
            canvas.TextOut((W - canvas.TextWidth(title)) / 2, textY, title);
            canvas.TextOut(W - hx - canvas.TextWidth(pageText) - 15, textY, pageText);
            canvas.SetFont(small);
            canvas.TextOut(hx, footerTop, COMPANY_WEB_LINE);
            canvas.SetFont(font);
        }
        const int row = rows[k];
        // A row that does not exist leaves its slot empty, but comes after the page change, so the
        // page still has its header.
        if (row < 0 || row >= plotCount_) continue;
        std::unique_ptr<SinglePlot> plot = CreatePlot(row, true, false);
        plot->printing = true;
        plot->SetSize(slot.Width, slot.Height);
        plot->scale.xOffset = slot.X;
        plot->scale.yOffset = slot.Y;
        // A plot on screen lends the print its zoom, so the paper shows the same ranges; rows off
        // screen have none to lend and print as CreatePlot made them.
        if (const SinglePlot* screen = Plot(row)) {
            plot->xZoomed = screen->xZoomed;
            plot->yFixed = screen->yFixed;
            plot->scale.xMin = screen->scale.xMin;
            plot->scale.xMax = screen->scale.xMax;
            plot->scale.yMin = screen->scale.yMin;
            plot->scale.yMax = screen->scale.yMax;
        }
        const std::vector<std::unique_ptr<SinglePlot>> overlayPlots = BuildOverlayPlots(*plot);
        plot->SetCanvas(&canvas);
        painter.setClipping(false);
        canvas.SetFont(font);
        plot->Prepare();
        // The room under a plot holds either its statistics or, with overlays, the key to them.
        if (plot->overlays.empty())
            plot->DrawPrintStatistics();
        else
            plot->DrawPrintOverlayKey();
        // The clip area moves with the slot, and its left edge comes from the plot's own margin
        // rather than the screen constant.
        DrawShownSeries(*plot, row, overlayPlots, painter,
                        QRect(slot.X + plot->scale.leftMargin, slot.Y + topMargin_, slot.Width - RIGHT_MARGIN - 1 - plot->scale.leftMargin,
                              slot.Height - BOTTOM_MARGIN - topMargin_));
        plot->SetCanvas(nullptr);
    }
    painter.end();
    return true;
}
