#pragma once
// The multiplot viewer window: a stack of plot rows over a MultiplotModel, paged, zoomed and panned
// with buttons, keys and the wheel, with the series and scale boxes below. An owner shows plots so:
//
//   MultiplotParmsBuilder builder("ROV OR Data Trends", {"Mean", "Min", "Max", "SD"});
//   builder.AddPlot("1 Depth", x, {mean, min, max, sd});
//   parms = builder.Build();  parms.SettingsFile = ...; parms.AttributeFile = ...;
//   TMultiplot::Open(parms);   // modeless; the window frees itself and the arrays
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <vector>

#include "plot/MultiplotExport.h"
#include "plot/MultiplotModel.h"
#include "plot/ui/TPlotLegend.h"
#include "plot/ui/TPlotListWindow.h"

class MultiplotSeriesCheckBox;
class QAction;
class QActionGroup;
class QGroupBox;
class QLabel;
class QMenu;
class QPagedPaintDevice;
class QRubberBand;
class QScrollArea;
class QSpinBox;

namespace Gui {
class HintWindowMediator;
}

class TMultiplot : public QMainWindow, public TPlotListWindowObserver {
    Q_OBJECT
public:
    explicit TMultiplot(QWidget* parent = nullptr);
    ~TMultiplot() override;

    // Set-up, series 0 in lime, shown modeless; the window deletes itself when closed.
    static TMultiplot* Open(const multiplot_parms_struct& parms);

    void SetUp(const multiplot_parms_struct& parms);
    MultiplotModel& Model() { return model_; }
    bool SettingUp() const { return settingUp_; }

    void GoToPlot(int row) { model_.GoToPlot(row); }
    void SetPlotsPerScreen(int n);
    void HandleKey(int key);
    void SeriesCheckBoxClick(MultiplotSeriesCheckBox* box);
    void SyncSeriesCheckBoxes(int row);
    void ApplyScaleBtnClick(bool all);
    void SelectScaleClick();
    void ApplySeriesSelectedBtnClick(bool all);
    void ViewColourClick(int tag);
    void ZoomFactorClick();
    void ROCDeltaBtnClick(QToolButton* sender);

    // The plot list, the data table, overlays and comparison, printing and export.
    void ShowPlotList(bool show);
    TPlotListWindow* PlotList() const { return plotList_; }
    // Without a saved place and without room beside the window, the list stands at the plots' right
    // inside the window, and the plots narrow for it.
    bool PlotListDocked() const { return plotList_ && !plotList_->isWindow(); }
    void OnPlotListSelect(int row) override;
    void OnPlotListClosed() override;
    class TDataTable* ShowDataTable();
    void OverlayBtnClick();
    void DeltaABBtnClick();
    // Print Current: the selected plot on one landscape page.
    bool PrintCurrentToPdf(const std::string& path);
    bool PrintToPdf(const std::string& path, const std::vector<int>& rows, const std::string& title, int rowsPerPage,
                    int columnsPerPage, bool landscape);
    void PrintCurrentClick();
    // "&Print": the print dialog, then the chosen plots to the printer, or to pdfPath when given.
    bool PrintClick(const std::string& pdfPath = std::string());
    void ShowOverlayKey();
    TPlotLegend* OverlayKey() const { return overlayKey_; }
    bool SavePlotsToCsv(const std::string& path, const std::vector<int>& rows);
    void SavePlotsToCsvClick();
    bool LoadPalette(const std::string& path);
    bool SavePalette(const std::string& path);
    // X=Time: the X axis in seconds instead of shot points; owners of trends disable the button.
    void Shot_TimeBtnClick();
    // "Printer &Setup": the printer chosen is kept by name in the window settings.
    void PrinterSetupClick();
    // The kept printer, when it is still installed, becomes the printer's choice.
    void UseKeptPrinter(class QPrinter& printer) const;
    void KeepPrinter(const class QPrinter& printer);
    // The cursor cross follows the mouse over a plot row; -1 when it is not over one.
    int CursorRow() const { return cursorRow_; }
    QPoint CursorPosition() const { return cursorPos_; }
    void PlotMouseLeave();
    // The plot the overlay hint last named: 0 the plot under the mouse, n its overlay n, -1 none.
    int OverlayHint = -1;
    // The hint window that names the plot of an overlay line under the mouse.
    std::unique_ptr<Gui::HintWindowMediator> HintMediator;
    // The info box texts as shown.
    QLabel* PlotLabel = nullptr;
    QLabel* SeriesType = nullptr;
    QLabel* MeanLabel = nullptr;
    QLabel* StdevLabel = nullptr;
    QLabel* NumObsLabel = nullptr;
    QLabel* PointLabel = nullptr;
    QLabel* XValueLabel = nullptr;
    QLabel* YValueLabel = nullptr;
    QLabel* CompareLabel = nullptr;
    QLabel* TimeValueLabel = nullptr;
    QToolButton* ListBtn = nullptr;
    QToolButton* Shot_TimeBtn = nullptr;
    QToolButton* PrintBtn = nullptr;
    // The auxiliary panel sits below the plots (AuxPanelAlign 2) or at their left (3).
    static constexpr int AUX_PANEL_BOTTOM = 2;
    static constexpr int AUX_PANEL_LEFT = 3;
    void ApplyAuxPanelLayout();
    void SplitterMoved();
    QWidget* AuxPanel = nullptr;
    class QSplitter* Splitter = nullptr;
    QAction* MainMenuViewLayoutHorizontal = nullptr;
    QAction* MainMenuViewCursorHorizontal = nullptr;
    QAction* MainMenuViewCursorVertical = nullptr;
    std::string LastExportFolder;

    // The visible rows as drawn, for the plot box and for tests.
    const QImage& PlotImage(int visibleIndex);
    const QImage& OrdinateImage(int visibleIndex);
    int OrdinateWidth() const { return 56; }

    // Controls owners and tests reach.
    QToolButton* UpBtn = nullptr;
    QToolButton* DownBtn = nullptr;
    QToolButton* PageUpBtn = nullptr;
    QToolButton* PageDownBtn = nullptr;
    QToolButton* ZoomInBtn = nullptr;
    QToolButton* ZoomOutBtn = nullptr;
    QToolButton* ZoomOriginalBtn = nullptr;
    QToolButton* ZoomWindowBtn = nullptr;
    QToolButton* NominalBtn = nullptr;
    QToolButton* PlotPointsBtn = nullptr;
    QToolButton* ROCBtn = nullptr;
    QToolButton* AccBtn = nullptr;
    QToolButton* DeltaBtn = nullptr;
    QToolButton* PolyDeltaBtn = nullptr;
    QSpinBox* DPolyOrderUpDown = nullptr;
    QComboBox* ScaleBy = nullptr;
    QLineEdit* ScaleMin = nullptr;
    QLineEdit* ScaleMax = nullptr;
    QLineEdit* ScaleByValue = nullptr;
    QLabel* ScaleValueLabel = nullptr;
    QPushButton* ScaleSelectBtn = nullptr;
    QPushButton* ScaleAllBtn = nullptr;
    QPushButton* SeriesAllBtn = nullptr;
    QGroupBox* SeriesBox = nullptr;
    QWidget* OrdinatePanel = nullptr;
    QScrollArea* PlotScroll = nullptr;
    QWidget* PlotBox = nullptr;
    QLabel* InfoLabel = nullptr;
    QLabel* XLabel = nullptr;
    QMenu* MainMenuViewColour = nullptr;
    std::vector<QAction*> PlotsPerScreenItems;
    std::vector<QAction*> ColourItems;
    QAction* MainMenuViewGridLines = nullptr;
    QAction* MainMenuViewPlotNames = nullptr;
    QAction* MainMenuViewMarkers = nullptr;
    QAction* MainMenuOptionsMouseWheelPlotUpDown = nullptr;
    QAction* MainMenuOptionsMouseWheelPageUpDown = nullptr;
    std::vector<MultiplotSeriesCheckBox*> SeriesCheckBoxes;

    // The plot-box events, in the plot box's coordinates.
    void PlotMouseDown(Qt::MouseButton button, QPoint p);
    void PlotMouseMove(QPoint p);
    void PlotMouseUp(Qt::MouseButton button, QPoint p);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Writes the window's settings and the plot attributes once; the first failure, or empty.
    std::string StoreSettings();
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The save dialog of both bitmap items, then the image to the file chosen.
    void SaveBitmap(const QImage& image);
    // The save dialog for a PDF, starting in the folder of the last one.
    bool AskPdfPath(std::string& path);
    // Prints, and tells when the device would not start, naming where the pages were to go.
    bool PrintPages(QPagedPaintDevice& device, const std::vector<int>& rows, const std::string& title, int rowsPerPage,
                    int columnsPerPage, const std::string& target);
    static std::string PrinterTarget(const class QPrinter& printer);
    void BuildForm();
    // The plot box (false) or the value strip at its left (true), painting the row images.
    QWidget* MakeRowStrip(bool ordinate);
    void BuildMenus();
    void UpdateNavigationButtons();
    void PageChanged();
    void ShowPlotInfo(int row);
    void UpdateZoomButtons();
    void PlotBoxResized();
    // A new plot list's place: beside the window where the screen has room, else docked.
    void PlacePlotList();
    void DrawRow(std::size_t visibleIndex);
    int RowAt(int y) const;
    int ViewportWidth() const;

    MultiplotModel model_;
    bool settingUp_ = false;
    bool attributesSaved_ = false;
    bool settingsSaved_ = false;
    QTimer clock_;
    std::vector<QImage> images_;
    std::vector<QImage> ordinates_;
    std::vector<bool> imageValid_;
    QRubberBand* rubberBand_ = nullptr;
    TPlotListWindow* plotList_ = nullptr;
    class QHBoxLayout* plotRow_ = nullptr;
    class TPrintPlot* printDialog_ = nullptr;
    QPointer<TPlotLegend> overlayKey_;
    QPoint dragStart_;
    bool dragging_ = false;
    int cursorRow_ = -1;
    QPoint cursorPos_;
    Qt::WindowStates lastState_;
    bool wasMinimised_ = false;
};
