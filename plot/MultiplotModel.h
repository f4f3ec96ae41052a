#pragma once
// The state of a multiplot window without the window: the owner's arrays (and the ones set-up
// made), the plot records, the page of visible rows, zoom and pan, the scale and series choices,
// and the building and drawing of one row's SinglePlot. TMultiplot binds mouse, wheel and keys to it.
#include <QSize>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/canvas/Canvas.h"

class QPagedPaintDevice;
class QPainter;
class QRect;
#include "plot/MultiplotRecords.h"
#include "plot/SinglePlot.h"

class MultiplotModel : public SinglePlotHost {
public:
    // Zoom and pan codes of the eight buttons; the wheel adds 8 (in X and Y) and 9 (out).
    enum ZoomCode { ZOOM_IN_Y = 0, ZOOM_OUT_Y, ZOOM_IN_X, ZOOM_OUT_X, PAN_UP, PAN_DOWN, PAN_LEFT, PAN_RIGHT, WHEEL_IN, WHEEL_OUT };

    MultiplotModel();
    ~MultiplotModel() override;
    MultiplotModel(const MultiplotModel&) = delete;
    MultiplotModel& operator=(const MultiplotModel&) = delete;

    // Copies the owner's record, takes over its arrays, fills defaults and reads both files.
    // plotBoxWidth and plotBoxHeight are the size of the area the plots stack in.
    void SetUp(const multiplot_parms_struct& owner, int plotBoxWidth, int plotBoxHeight, bool plotNamesShown = true);
    // Writes the window's settings (the caller has put the placement into Parms().Window).
    // False when the file could not be written, with errorText naming it and the reason.
    bool SaveSettings(std::string* errorText = nullptr);
    bool SaveAttributes(std::string* errorText = nullptr);

    multiplot_parms_struct& Parms() { return parms_; }
    const multiplot_parms_struct& Parms() const { return parms_; }
    MultiplotData& Data() { return data_; }
    MultiplotViewState& View() { return view_; }
    const MultiplotViewState& View() const { return view_; }

    int PlotCount() const { return plotCount_; }
    QSize PlotBoxSize() const { return {plotBoxWidth_, plotBoxHeight_}; }
    int SeriesCount() const { return seriesCount_; }
    int VisiblePlotCount() const { return visiblePlotCount_; }
    int FirstVisiblePlot() const { return firstVisiblePlot_; }
    int SelectedPlot() const { return view_.SelectedPlot; }
    int PlotWidth() const { return plotWidth_; }
    int PlotHeight() const { return plotHeight_; }
    int MaxPlotWidth() const { return maxPlotWidth_; }
    int UnzoomedPlotWidth() const { return unzoomedPlotWidth_; }
    double XStart(int row) const { return parms_.XStarts[row]; }
    bool AttributesApplied() const { return attributesApplied_; }
    const std::vector<std::string>& ScaleItems() const { return scaleItems_; }
    // Captions and tags of the colour menu: one per series, then the six elements.
    const std::vector<std::pair<std::string, int>>& ColourItems() const { return colourItems_; }
    const std::vector<bool>& SeriesSelected() const { return seriesSelected_; }
    bool NominalButtonEnabled() const { return nominalEnabled_; }

    // ---- navigation ----
    void GoToPlot(int row);
    void NextPlot() { GoToPlot(view_.SelectedPlot + 1); }
    void PreviousPlot() { GoToPlot(view_.SelectedPlot - 1); }
    void PageUp();
    void PageDown();
    // Returns the count actually shown.
    int SetPlotsPerScreen(int n);
    void SetPlotBoxSize(int width, int height);
    // Plot names take a top margin of 20 pixels, without them 9; the page is rebuilt.
    void SetPlotNamesShown(bool shown);
    bool CanGoUp() const { return view_.SelectedPlot > 0; }
    bool CanGoDown() const { return view_.SelectedPlot < plotCount_ - 1; }
    bool CanPage() const { return plotCount_ != visiblePlotCount_; }

    // ---- zoom and pan ----
    void ZoomStep(int row, int code);
    // (bx, by) the mouse position as fractions of the plot area.
    void WheelZoom(int row, double bx, double by, int code);
    // Factors below 1 (negative ones included) would narrow or invert the page: refused, false.
    bool SetZoomFactor(double factor);
    double ZoomFactor() const { return zoomFactor_; }
    void ZoomInPage();
    void ZoomOutPage();
    void ZoomOriginal();
    bool WidthZoomed() const { return widthZoomed_; }
    void ZoomOutPlot(int row);
    // Drops the row's comparison and overlays and returns it to its own series.
    void ResetPlot(int row);

    // ---- scale and series ----
    // Applies the chosen scale item; min and max are swapped when given the wrong way round (the
    // returned pair is what the edits then show). all: every plot, else the selected one.
    std::pair<float, float> ApplyScale(int item, double minimum, double maximum, double value, bool all);
    // A series box was ticked or unticked: the active series and its history follow, then the
    // selected plot (or all) takes the ticked series.
    void SeriesChecked(int series, bool checked);
    void ApplySeriesSelection(bool all);
    void SetActiveSeries(int series);
    void SetSeriesColour(int tag, Gui::Colour colour);

    // ---- plots ----
    SinglePlot* Plot(int row) const;
    std::unique_ptr<SinglePlot> CreatePlot(int row, bool detached, bool noComparison);
    // Builds the visible rows anew (the plots are kept until the next rebuild or page change).
    void RebuildVisiblePlots();
    // Draws one row: background, frame, overlays, axes, the shown series with the active one last,
    // the overlays, the spec limits. The ordinate canvas may be null.
    void DrawPlot(int row, Gui::Canvas& canvas, Gui::Canvas* ordinate, int ordinateWidth);
    DerivedModes GetDerivedModes() const { return derivedModes_; }
    void SetDerivedModes(const DerivedModes& modes);

    // Prints the rows, rowsPerPage × columnsPerPage to a page, each page with the title, the page
    // text and the maker's line; a row on the page prints with its screen zoom. The device's page
    // orientation is the caller's. False when the device would not start.
    bool PrintPlots(QPagedPaintDevice& device, const std::vector<int>& rows, const std::string& title, int rowsPerPage,
                    int columnsPerPage);

    // Called when the visible page changed (the window repaints) and when a plot was selected.
    std::function<void()> PageChanged;
    std::function<void(int row)> Selected;

    void UnhighlightPlot(int row) override;
    void PlotSelected(int row) override;

    static constexpr int LEFT_MARGIN = 15;
    static constexpr int RIGHT_MARGIN = 20;
    static constexpr int BOTTOM_MARGIN = 18;

private:
    void FreeArrays();
    std::vector<std::unique_ptr<SinglePlot>> BuildOverlayPlots(SinglePlot& plot);
    // The row's shown series with the active one last, then the same for each overlay.
    void DrawShownSeries(SinglePlot& plot, int row, const std::vector<std::unique_ptr<SinglePlot>>& overlayPlots,
                         QPainter& painter, const QRect& area);
    void FreeVisiblePlots();
    double LastX(int row) const;

    multiplot_parms_struct parms_;
    MultiplotData data_;
    MultiplotViewState view_;
    int plotCount_ = 0;
    int seriesCount_ = 0;
    int visiblePlotCount_ = 1;
    int firstVisiblePlot_ = 0;
    int plotBoxWidth_ = 0;
    int plotBoxHeight_ = 0;
    int plotWidth_ = 0;
    int unzoomedPlotWidth_ = 0;
    int plotHeight_ = 0;
    int maxPlotWidth_ = 0;
    int topMargin_ = 20;
    double zoomFactor_ = 2.0;
    bool widthZoomed_ = false;
    bool attributesApplied_ = false;
    bool nominalEnabled_ = false;
    DerivedModes derivedModes_;
    std::vector<std::string> scaleItems_;
    std::vector<std::pair<std::string, int>> colourItems_;
    std::vector<bool> seriesSelected_;
    std::vector<std::unique_ptr<SinglePlot>> plots_;  // one slot per row; only the visible page is built
    // Arrays set-up made for absent ones: the window's whatever the owner's OwnsData says.
    bool madeXValues_ = false;
    bool madeStatuses_ = false;
    bool madeXStarts_ = false;
    bool madePointCapacity_ = false;
};
