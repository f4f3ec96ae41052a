#pragma once
// The map window: tool bar, information panel with the colour key, the map image and the status
// bar over the map logic of Map::MapController. The main window loads the survey and calls the
// entry points below; the window does the rest itself.
// MapForm.cpp holds the layout, the entry points and the close; MapFormActions.cpp the tool bar and
// the menus; MapFormInfoPanel.cpp the information panel and colour key; MapFormPrinting.cpp printing
// and saving the picture; MapFormSelection.cpp the selected points' info and comparison.
#include <QMainWindow>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "map/MapController.h"
#include "project/ProjectCoordConverter.h"
#include "map/QCLineLoader.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;
class QTimer;
class TMapImage;

class TMap : public QMainWindow {
    Q_OBJECT
public:
    explicit TMap(QWidget* parent = nullptr);
    ~TMap() override;

    // --- Entry points for the main window ---
    // Takes the loaded survey and the listed background graphics of the open project, shows the
    // window and draws the map (the Map button, after the data are loaded).
    void ShowSurvey();
    // Draws the map again from the data as they are (after an edit elsewhere or a reload).
    void RedrawMap();
    // The replay's current shot (source file, line and point index of the loaded source files),
    // drawn large and shown in the information panel; ClearReplayShot ends the replay's marking.
    void MarkReplayShot(int file, int line, int point);
    void ClearReplayShot();
    // Forgets the survey and the background graphics (another project is opened).
    void ClearSurvey();
    // Where the window learns the open project's CRS, into which background shapefiles are
    // converted; without it they are drawn as read.
    void SetProjectCRSSource(std::function<App::ProjectCRS()> source) { projectCRS_ = std::move(source); }
    // The reading of the background graphics shows its progress through what this starts, and
    // stops when it says so (the question asked first); without it the files are read to their end.
    std::function<std::unique_ptr<Domain::SPS::IReadProgress>(const std::string& stopQuestion)> StartLongWork;
    // Asks about unsaved point edits (save / discard / cancel); false when the close must stop.
    // The main window calls it from its own close.
    bool QueryUnsavedEdits();
    // Saves the map image (the whole prepared picture) as a PNG or BMP.
    bool SaveImage(const std::string& path, std::string* error = nullptr);
    // Prints the map to a PDF file.
    bool PrintToPdf(const std::string& path, const std::string& title, std::string* error = nullptr);
    // Prints the map on a printer of the system (CUPS); false when there is no such printer or the
    // job could not be made.
    bool PrintToPrinter(const std::string& printerName, const std::string& title);

    // The project's map button states: the first eleven of the stored flags are, in order, PlotSBtn,
    // PlotRBtn, PlotABtn, PlotSLabelsBtn, PlotRLabelsBtn, PlotALabelsBtn, DXFBtn, SHPBtn, HintBtn,
    // ConnectPointsBtn and TidalReductionBtn; the rest are kept as they are.
    void RestoreButtonStates(const std::array<bool, 17>& down);
    void StoreButtonStates(std::array<bool, 17>& down) const;

    Map::MapController& Controller() { return map_; }
    QToolButton* Button(const char* name) const;
    QLabel* StatusPanel(int i) const { return status_[static_cast<std::size_t>(i)]; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Resized();
    // Tool bar and menus
    QToolButton* AddButton(const char* name, const QString& caption, const QString& hint, bool checkable, bool down);
    void BuildToolBar();
    void BuildMenus();
    void ReadButtons();
    void ToolClicked(QToolButton* button);
    void ShowPopup(QPoint global);
    // Information panel
    void BuildInfoPanel();
    void UpdateKeyPanel();
    void UpdateInfoPanelLabels();
    void ShowPointInfo(int x, int y);
    // Printing and saving
    void PrintBtnClick();
    void SaveBtnClick();
    // Selected points
    void CompareBtnClick();
    void InfoBtnClick();
    void ShowLog(const char* title, const std::vector<std::string>& lines);

    Map::MapController map_;
    std::unique_ptr<Map::QCLineLoader> loader_;
    TMapImage* image_ = nullptr;
    std::map<std::string, QToolButton*> buttons_;
    std::array<QLabel*, 7> status_{};
    QWidget* infoPanel_ = nullptr;  // the three point panels, the relation panel and the colour key
    std::array<std::array<QLabel*, 4>, 3> nameLabels_{};
    std::array<std::array<QLabel*, 4>, 3> valueLabels_{};
    // File, line, count, active count and station ID of each panel (the auxiliary panel has no
    // active count row: its label is kept hidden).
    std::array<std::array<QLabel*, 5>, 3> fixedLabels_{};
    std::array<QLabel*, 3> activeCaptions_{};
    std::array<QLabel*, 4> relationNames_{};
    std::array<QLabel*, 4> relationValues_{};
    QWidget* relationPanel_ = nullptr;
    QWidget* keyPanel_ = nullptr;
    QLabel* keyTitle_ = nullptr;
    std::array<QLabel*, 20> keyItems_{};
    QActionGroup* selectionModes_ = nullptr;
    QMenu* popup_ = nullptr;
    QPoint popupPoint_;
    QTimer* resizeTimer_ = nullptr;
    std::string printTitle_;
    std::function<App::ProjectCRS()> projectCRS_;
};

extern TMap* MapForm;
