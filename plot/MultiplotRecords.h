#pragma once
// The records through which a plot owner hands its series to the multiplot viewer, and the records
// the viewer keeps per plot row. How an owner hands series over:
//
//   multiplot_parms_struct parms;            // or build it with MultiplotParmsBuilder
//   ... names, counts, NumPoints, YValues (C-allocated) ...
//   parms.OwnsData = true;                   // the window frees the arrays
//   TMultiplot::Open(parms);                 // plot/ui: set up, colour series 0 lime, show
//
// Arrays that travel in multiplot_parms_struct are plain blocks from the C allocator (malloc); the
// record itself never frees them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Definitions.h"
#include "domain/SharedRecords.h"

struct PlotMarker {
    double X = 0.0;
    std::string Text;
    // 0 the text ends at the line, 2 it starts there, anything else centres it.
    std::int32_t Alignment = 0;
};

struct PlotSpec {
    double Minimum = 0.0;
    double Maximum = 0.0;
};

struct DerivedModes {
    bool ROC = false;
    bool Acc = false;
    bool Delta = false;
    bool PolyD = false;
    bool RawMinusProcessed = false;
};

// World-to-pixel scale of one plot.
struct plot_scale_struct {
    double xMax = 0.0;
    double xMin = 0.0;
    double xFullMax = 0.0;
    double yMax = 0.0;
    double yMin = 0.0;
    bool yRangeValid = false;
    std::int32_t xOffset = 0;
    std::int32_t yOffset = 0;
    std::int32_t leftMargin = 0;
    std::int32_t rightMargin = 0;
    std::int32_t topMargin = 0;
    std::int32_t bottomMargin = 0;
    double xScale = 1.0;
    double yScale = 1.0;
    double plotWidth = 0.0;
    double plotHeight = 0.0;
};

// The display attributes of one plot that persist in the attribute file.
struct single_plot_attribute_struct {
    static constexpr std::int32_t MAX_SHOWN_SERIES = 10;
    static constexpr std::int32_t MAX_OVERLAYS = 50;

    std::int32_t ScaleBy = 0;
    float ScaleMin = 0.0f;
    float ScaleMax = 0.0f;
    float MeanRange = 0.0f;
    float NominalRange = 0.0f;
    std::uint32_t Reserved1 = 0;
    std::int32_t ShownSeriesCount = 0;
    std::int32_t OverlayCount = 0;
    std::int32_t Reserved2 = -1;
    std::vector<std::int32_t> ShownSeries;
    std::vector<std::int32_t> Overlays;

    void Clear();
    void SyncCounts();
    void ClampCounts();
    std::int32_t GetShownSeriesCount() const { return ShownSeriesCount; }
    std::int32_t GetOverlayCount() const { return OverlayCount; }
};

struct single_plot_attribute_map_struct {
    static constexpr int NAME_SIZE = 64;
    std::array<char, NAME_SIZE> Name{};
    single_plot_attribute_struct Attributes;
    std::int32_t Trailing = 0;
};

struct single_plot_parms_struct {
    single_plot_attribute_struct Attributes;
    // Previously active series, most recent first.
    std::vector<std::int32_t> ActiveSeriesHistory;
    std::int32_t ActiveSeries = 0;
    bool SixDecimals = false;
    std::vector<PlotMarker> Markers;
};

struct MultiplotData {
    bool OwnsData = true;
    std::vector<single_plot_parms_struct> Plots;
    std::vector<std::vector<std::int32_t>> Overlays;
    std::vector<std::string> PlotNames;
    std::vector<std::string> SeriesNames;
};

// Plot types of a row.
inline constexpr std::int32_t PLOT_TYPE_LINE = 0;
inline constexpr std::int32_t PLOT_TYPE_VALUE_BARS = 1;
inline constexpr std::int32_t PLOT_TYPE_PASS_FAIL_BARS = 2;

// Point statuses: 3 a plain used point, above 3 a used point an edit changed, below 3 not used
// (2: no value).
inline constexpr std::int32_t POINT_STATUS_NO_VALUE = 2;
inline constexpr std::int32_t POINT_STATUS_USED = 3;

inline constexpr std::int32_t MULTIPLOT_MAX_PLOTS = 50000;
inline constexpr std::int32_t MULTIPLOT_MAX_SERIES = 10;
inline constexpr std::int32_t MULTIPLOT_MAX_VISIBLE = 10;

struct multiplot_parms_struct {
    std::string Title;
    std::int32_t NumPlots = 0;
    std::int32_t NumSeries = 0;
    std::int32_t* NumPoints = nullptr;
    std::int32_t* PointCapacity = nullptr;
    std::int32_t XSpan = 0;
    std::int32_t* ExcludedCounts = nullptr;
    std::int32_t* PlotTypes = nullptr;
    bool* FrameOnly = nullptr;
    std::vector<std::string> PlotNames;
    std::vector<std::string> SeriesNames;
    std::vector<std::vector<PlotMarker>> Markers;
    double** XValues = nullptr;
    double*** YValues = nullptr;
    std::int32_t** Statuses = nullptr;
    double* Nominals = nullptr;
    std::vector<std::vector<PlotSpec>> SpecLimits;
    std::vector<std::vector<shot_summary_struct>> ShotSummaries;
    double* XStarts = nullptr;
    double XEnd = 0.0;
    bool ShowShotDescription = false;
    bool ShowShotText = false;
    std::string XReadoutLabel;
    bool EditMode = false;
    bool OwnsData = false;
    bool SharedShotSummaries = false;
    std::int32_t* OpenWindowCount = nullptr;
    std::int32_t NumVizPlots = 0;
    std::array<char, 25> HotKeys{};
    win_parms_struct Window;
    win_parms_struct PlotListWindow;
    std::string SettingsFile;
    std::string PaletteFile;
    std::int32_t DPolyOrder = 0;
    bool ListShowing = false;
    std::string AttributeFile;
    std::int32_t SixDecimalPlot = -1;
    bool MirrorNominal = false;
    std::vector<bool> SelectedSeries;
    bool ShowTime = false;
    std::int32_t AuxPanelAlign = 2;
    std::int32_t AuxPanelHeight = 200;
    std::int32_t AuxPanelWidth = 200;
    bool SeriesChecked = false;
    bool AltColours = false;
    // Where exports are proposed when the user has not exported yet (the project folder).
    std::string ExportFolder;
    // The printer last chosen, kept by name between sessions; empty for the system's default.
    std::string PrinterName;
    // The folder of the user's last export from a multiplot window, kept between sessions.
    std::string LastExportFolder;

    std::string HotKeysText() const;
};

// Builds a multiplot_parms_struct from vectors: allocates the C arrays the window takes over
// (OwnsData is set). Absent optional arrays stay absent and the window fills their defaults.
class MultiplotParmsBuilder {
public:
    MultiplotParmsBuilder(std::string title, std::vector<std::string> seriesNames);
    ~MultiplotParmsBuilder();
    MultiplotParmsBuilder(const MultiplotParmsBuilder&) = delete;
    MultiplotParmsBuilder& operator=(const MultiplotParmsBuilder&) = delete;

    // values holds one vector per series, each as long as x; statuses may be empty (all used).
    void AddPlot(const std::string& name, const std::vector<double>& x, const std::vector<std::vector<double>>& values,
                 const std::vector<std::int32_t>& statuses = {}, std::int32_t plotType = PLOT_TYPE_LINE);
    void SetSpecLimits(std::int32_t row, std::vector<PlotSpec> limits);

    // The record to hand to the window; the builder gives up the arrays.
    multiplot_parms_struct Build();

private:
    struct Row {
        std::string name;
        std::vector<double> x;
        std::vector<std::vector<double>> values;
        std::vector<std::int32_t> statuses;
        std::int32_t plotType = PLOT_TYPE_LINE;
    };
    multiplot_parms_struct parms_;
    std::vector<Row> rows_;
};

// Frees the arrays of a record as a window that owns them does. Absent arrays are skipped.
void FreeMultiplotArrays(multiplot_parms_struct& parms);

// A zero-filled block from the C allocator, as the record's arrays are; throws std::bad_alloc.
void* AllocateMultiplotBlock(std::size_t count, std::size_t size);
template <typename T>
T* AllocateMultiplotArray(std::size_t count) {
    return static_cast<T*>(AllocateMultiplotBlock(count, sizeof(T)));
}
