#pragma once
// One plot of the multiplot viewer: its statistics, scale, value formats, derived and comparison
// series, and its drawing onto a canvas (screen image, printer page or PDF). The window-wide state
// it reads is a MultiplotViewState that the window owns.
#include <QPoint>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Definitions.h"
#include "domain/SharedRecords.h"
#include "plot/AxisTicks.h"
#include "gui/canvas/Canvas.h"
#include "plot/MultiplotRecords.h"

class SinglePlot;

// What a plot asks of the window when it becomes the selected plot.
class SinglePlotHost {
public:
    virtual ~SinglePlotHost() = default;
    virtual void UnhighlightPlot(int row) { (void)row; }
    // After the frames are drawn: the window loads the row's scale and series into its boxes.
    virtual void PlotSelected(int row) { (void)row; }
};

inline constexpr int MULTIPLOT_COLOUR_SLOTS = 16;
inline constexpr int MULTIPLOT_NO_SERIES = 10;

struct MultiplotViewState {
    std::array<Gui::Colour, MULTIPLOT_COLOUR_SLOTS> SeriesColours{};
    Gui::Colour BackgroundColour = 0x000000;
    Gui::Colour GridColour = 0x808080;
    Gui::Colour CursorColour = 0x808080;
    Gui::Colour NominalColour = 0x0000FF;
    Gui::Colour InterpolationColour = 0x0000FF;
    Gui::Colour EditColour = 0xFFFFFF;
    int SelectedPlot = 0;
    bool ViewGridLines = false;
    bool ViewPlotNames = true;
    bool ViewMarkers = true;
    bool ViewCursorHorizontal = true;
    bool ViewCursorVertical = true;
    bool NominalDown = false;
    bool PlotPointsDown = false;
    bool XIsShotPoint = true;
    bool MirrorNominal = false;
    bool OverlayKeyShowing = false;
    int PolyDeltaOrder = 5;
    std::vector<std::int32_t> ComparisonPlot;
    const MultiplotData* Data = nullptr;
    // The rows' arrays, for comparisons and the excluded counts.
    int PlotCount = 0;
    const std::int32_t* NumPoints = nullptr;
    double* const* XValues = nullptr;
    double** const* YValues = nullptr;
    std::int32_t* const* Statuses = nullptr;
    std::int32_t* ExcludedCounts = nullptr;
    SinglePlotHost* Host = nullptr;
};

// Overlays, their key and the mouse hint all colour overlay k of n by this one rule; k = 0 is the
// plot's own series.
Gui::Colour OverlayColour(int overlayNumber, int overlayCount);

// printf with one double, without a fixed buffer.
std::string FormatValue(const std::string& format, double value);

class SinglePlot {
public:
    SinglePlot(MultiplotViewState& view, single_plot_parms_struct* parms);
    ~SinglePlot();
    SinglePlot(const SinglePlot&) = delete;
    SinglePlot& operator=(const SinglePlot&) = delete;

    // Where the plot draws: the image of the control (or a page when printing) and the strip of y
    // labels beside it on screen (none: no screen labels). Width and height are the control's.
    void SetCanvas(Gui::Canvas* canvas) { canvas_ = canvas; }
    void SetOrdinateCanvas(Gui::Canvas* canvas, int width) {
        ordinateCanvas_ = canvas;
        ordinateWidth_ = width;
    }
    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    Gui::Canvas* DrawingCanvas() const { return canvas_; }

    // The drawn arrays start as the row's own.
    void SetData(double* x, double** values, std::int32_t* status, int pointCount);

    void ResizeSeriesStats(int n);
    void Prepare();
    void ComputeAllRangeStats();
    void ComputeVisibleStats(int series);
    void ComputeRangeStats(int series);
    int IndexNearX(double x) const;

    void MoveToWorld(Gui::Canvas& canvas, double x, double y) const;
    void LineToWorld(Gui::Canvas& canvas, double x, double y) const;
    QPoint WorldToPixel(double x, double y) const;
    double PixelToWorldX(double px) const;
    bool IsOutsidePlotArea(int px, int py) const;
    int BarHalfWidth() const;
    void ComputeScale();
    void ChooseValueFormats();

    void DrawAxes();
    void DrawLineAxes();
    void DrawBarAxes();
    void DrawNominalLines();
    void DrawSpecLimits();
    void DrawMarkers();
    void Highlight(bool active);
    void DrawCursor(int px, int py);
    // The x ticks of a line plot with at most nx intervals, each at the value its label names.
    std::vector<AxisTick> XTicks(int nx) const;
    // value printed with format, and the value the text names.
    static AxisTick LabelledTick(const std::string& format, double value);

    void DrawSeries(int series);
    void DrawLineSeries(int series);
    void DrawBars(int series, bool passFail);
    void DrawPointMarker(Gui::Canvas& canvas, Gui::Colour colour, int px, int py);
    // Under a printed plot: its title, then its series' statistics or the overlay key, from
    // PrintTextTop on; PrintTextBelow is the height they and the axis labels take under the slot.
    void DrawPrintStatistics();
    void DrawPrintOverlayKey();
    static int PrintTextBelow(int textHeight);
    int PrintTextTop(int textHeight) const;
    // The left margin a printed plot needs for its value labels.
    int PrintedLabelRoom() const;
    Gui::Colour SeriesColour(int series) const;
    // "name ROC", "name Vs. other" or the name, as printed under the plot.
    std::string PrintTitle() const;

    void ApplyDerivedModes(bool reset);
    void UseBaseArrays();
    void EnsureDerivedArrays();
    void FreeDerivedArrays();
    void FreeComparisonArrays();
    void ComputeRateOfChange();
    void ComputeAcceleration();
    void ComputeDelta();
    // False when the points cannot carry the order, or a fit failed for some series.
    bool ComputePolynomialDelta();
    void BuildComparison();
    void ClearComparison(MultiplotData* data, std::vector<std::int32_t>* comparisonPlot);

    // Window-filled members.
    MultiplotViewState& view;
    single_plot_parms_struct* parms = nullptr;
    int plotType = PLOT_TYPE_LINE;
    int plotIndex = 0;
    int seriesCount = 0;
    int pointCount = 0;
    double nominal = 0.0;
    double shotLookupOffset = 0.0;
    int allPointsSeries = MULTIPLOT_NO_SERIES;
    int editSeries = 0;
    bool printing = false;
    std::vector<PlotSpec> specLimits;
    DerivedModes derivedModes;
    bool frameOnly = false;
    std::vector<shot_summary_struct> shotSummaries;
    double* xOriginal = nullptr;
    double** valuesOriginal = nullptr;
    std::int32_t* statusOriginal = nullptr;
    double* x = nullptr;
    double* const* values = nullptr;
    std::int32_t* status = nullptr;
    std::vector<std::int32_t> overlays;
    int overlayNumber = 0;
    int comparePlot = -1;
    std::vector<SeriesStatValues> seriesStats;
    plot_scale_struct scale;
    int excludedCount = 0;
    int xDirection = 1;
    std::string yLabelFormat = "%.1lf";
    std::string valueFormat = "%.1lf";
    bool xZoomed = false;
    bool yFixed = false;
    // Interaction state of the window's mouse handling.
    QPoint mouseDownPoint;
    QPoint mouseLastPoint;
    bool mouseDragging = false;
    bool cursorDrawn = false;
    // The ticks the axes last drew, each label once; a label left out because it would touch the
    // one before is empty (its tick is drawn).
    std::vector<AxisTick> xTicksDrawn;
    std::vector<AxisTick> yTicksDrawn;

    // Derived and comparison arrays.
    std::vector<std::vector<double>> derivedValues;
    std::vector<double*> derivedPointers;
    std::vector<std::int32_t> derivedStatus;
    bool derivedAllocated = false;
    std::vector<std::vector<double>> compareValues;
    std::vector<double*> comparePointers;
    std::vector<std::int32_t> compareStatus;
    bool compareAllocated = false;

private:
    double* const* BaseValues() const;
    std::int32_t* BaseStatus() const;
    std::pair<int, int> StatsRange(bool derivedShift) const;
    // Statuses and values of points first .. pointCount - 1 from the base arrays.
    template <typename PointRule>
    void ComputeDerivedSeries(int first, PointRule rule);
    void DrawTitle(Gui::Canvas& canvas);
    void DrawYTicks(Gui::Canvas& canvas, int ny, int g);
    void LineAcross(Gui::Canvas& canvas, double y);
    const std::string& PlotName(int row) const;

    Gui::Canvas* canvas_ = nullptr;
    Gui::Canvas* ordinateCanvas_ = nullptr;
    int ordinateWidth_ = 0;
    int width_ = 0;
    int height_ = 0;
};
