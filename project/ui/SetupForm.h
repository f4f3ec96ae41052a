#pragma once
// The project editor: thirteen pages above a row of buttons. Its controls are the working copy of
// the open project between opening and saving; the main window fills them (LoadFromProject) and
// reads them back (StoreToProject). The window never reads or writes the project file itself.
// SetupForm.cpp holds the window and its event filter, SetupProjectRoundTrip.cpp the project round trip
// (LoadFromProject, StoreToProject); the pages are built in SetupFilePages.cpp (the five file pages, their
// lists at work in SetupFileListMenus.cpp), SetupMapPages.cpp (map, stations), SetupColourKeysPage.cpp
// (colour keys and the swatches' menu), SetupScanPages.cpp (scan, format) and SetupCurrentPage.cpp.
#include "project/FileHeaders.h"
#include "project/ProjectParms.h"
#include "project/ProjectPaths.h"
#include "project/SetupRules.h"

#include <QMainWindow>
#include <QRect>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TColourKey;
class TColourSwatch;

namespace Domain::SPS {
class TLineData;
}

class TSetup : public QMainWindow {
    Q_OBJECT
public:
    explicit TSetup(QWidget* parent = nullptr);
    ~TSetup() override;

    // --- what the main window calls ---
    // Fills every page from the project and places the window as the project's Setup_Window says
    // (clamped to the screen; projects from before 6.58 keep the window where it is). Relative folders
    // are taken from the folder of the open project's file.
    void LoadFromProject(const proj_parms_struct& parms);
    // Writes every page back into the project. Members the window only shows (or opens adjusted, such
    // as a clamped count) keep their stored value while their control is left as it was opened.
    void StoreToProject(proj_parms_struct& parms) const;
    // Installs content into the page of that caption ("QC", "Geodetic"), replacing what it held.
    void SetPageContent(const QString& caption, QWidget* content);
    // The format page's H31 and first-record boxes; runs the column previews.
    void ShowFileHeaders(const App::file_headers& headers);

    QWidget* Page(const QString& caption) const;

    // --- file pages ---
    // Rebuilds the folder list of a data-file page. With keep false the project list is left alone
    // (a typed folder never empties it); with keep true entries whose file is gone leave it.
    void FillFolderFileList(int kind, bool keep);
    void UpdateFileButtons(int kind);
    void RemoveSelectedItems(QTreeWidget* list);
    // The project list of a kind as the open project holds it now (the database window made or
    // renamed a file), and the folder list after it; what was changed here and not applied goes.
    void ShowProjectFileList(int kind, const proj_parms_struct& parms);
    // The folder of a data-file page as a path of this system.
    std::string ResolvedFolder(int kind) const;
    const App::FileRevisionMapType& RevisionMap() const { return revisionMap_; }
    void IncludeBtnClick(int kind);
    void IncAllBtnClick(int kind);
    void ExcludeBtnClick(int kind);
    void ExcAllBtnClick(int kind);
    void BrowseBtnClick(int kind);
    void ExplorerBtnClick(int kind);
    void ListColumnClick(QTreeWidget* list, int column);
    void FileListPopupMenuEditClick(QTreeWidget* list);
    // Handed to the "Edit" viewer: told each path it saves under.
    std::function<void(const std::string& path)> FileSaved;
    void FileListPopupMenuDeleteClick(QTreeWidget* list);
    void FileListPopupMenuSetColourClick(QTreeWidget* list);
    void FileListPopupMenuVisibleClick(QTreeWidget* list, bool visible);
    void FileListPopupMenuSetFormatClick(QTreeWidget* list, int code);
    void AddGraphicsBtnClick();
    void RemoveGraphicsBtnClick();
    // Shows the listed graphics files that the map refuses (by their entries' names, with why) as
    // not drawn: greyed, the reason under the mouse; the others as they are.
    void ShowGraphicsNotDrawn(const std::map<std::string, std::string>& refused);

    // --- map, stations, colour keys ---
    void ActiveKeyClick();
    void SetMapType(int type);
    void ShowMapInfoClick(int box);
    // Data load: empties the code lists (switches stay with their codes), collects codes line by
    // line and fills the station lists. A kind's 101st code is reported once per load.
    void ClearStationCodes();
    void CollectCodes(int kind, const Domain::SPS::TLineData& line);
    void FillStationLists(const std::array<int, 3>& maxIndexes);
    const App::StationCodeList& StationCodes(int station) const { return stationCodes_[static_cast<std::size_t>(station)]; }
    // Station 0 source, 1 receiver, 2 auxiliary; index from 1.
    bool IndexSwitch(int station, int index) const;
    void PlotBtnClick(bool plot);
    void StationListPressed(int list);
    void InterpolateKeyValues(int first, int last, double startValue, double endValue);
    // "Auto Range" belongs to the map, which ranges the keys over the loaded data; the button is
    // enabled once a handler is set.
    void SetAutoRangeHandler(std::function<void()> handler);
    void AutoFillValuesClick();
    void AutoFillColoursClick();
    void NumColourKeysChange();
    void IndexColourClick(int row);
    void SwatchEdit(TColourSwatch* swatch);

    // --- scan, format ---
    void ReportFileBrowseClick();
    void ViewReportClick();
    void RunPreviews();

    // --- current ---
    void FillCurrentFileList();
    void CurrentFilesBtnClick();
    void CurrentFileViewClick();
    void CurrentFileRemoveSelectedClick();
    void CurrentFileRemoveAllClick();

    // --- controls ---
    QTabWidget* PageControl;
    QPushButton* OKBtn;
    QPushButton* ApplyBtn;
    QPushButton* CancelBtn;
    QPushButton* CloseBtn;

    struct FilePage {
        QWidget* Page = nullptr;
        QLineEdit* Folder = nullptr;
        QPushButton* BrowseBtn = nullptr;
        QPushButton* ExplorerBtn = nullptr;
        QTreeWidget* SrcList = nullptr;
        QTreeWidget* DstList = nullptr;
        QToolButton* IncludeBtn = nullptr;
        QToolButton* IncAllBtn = nullptr;
        QToolButton* ExcludeBtn = nullptr;
        QToolButton* ExcAllBtn = nullptr;
    };
    std::array<FilePage, App::SPS_FILE_KIND_COUNT> FilePages;
    QTreeWidget* GDstList;
    QPushButton* AddGraphicsBtn;
    QPushButton* RemoveGraphicsBtn;
    QMenu* FileListPopupMenu;
    QAction* PopupEdit;
    QAction* PopupDelete;
    QAction* PopupRefresh;
    QAction* PopupSetColour;
    QAction* PopupVisible;
    QAction* PopupSPS1;
    QAction* PopupSPS2;

    // Map
    QButtonGroup* MapType;
    QComboBox* MapAttribute;
    std::array<QCheckBox*, NUM_MAP_INFO_ITEMS> MapInfoBoxes{};
    QListWidget* CompareList;
    std::array<QCheckBox*, NUM_MAP_SHOW_ATTRIBUTES> ShowAttributes{};

    // Stations: swatches in the order of StationColourMembers.
    std::array<TColourSwatch*, 10> StationSwatches{};
    QCheckBox* UseIndexColours;
    QTreeWidget* IndexColourList;
    QPlainTextEdit* KilledInstrumentCodes;
    QPlainTextEdit* KilledIndexes;
    // SCodeList, RCodeList, ACodeList, SIndexList, RIndexList, AIndexList.
    std::array<QListWidget*, 6> StationLists{};
    QPushButton* PlotBtn;
    QPushButton* DontPlotBtn;

    // Colour Keys
    QComboBox* ActiveKey;
    QLineEdit* NumColourKeys;
    QCheckBox* AttributePlotExceptions;
    QPushButton* InterpolateValuesBtn;
    QPushButton* InterpolateColoursBtn;
    QPushButton* AutoRangeBtn;
    std::array<QCheckBox*, 4> AutoRangeKinds{};
    std::array<QWidget*, NUM_COLOUR_KEYS> KeyPanels{};
    std::array<std::array<TColourKey*, NUM_COLOUR_KEY_ENTRIES>, NUM_COLOUR_KEYS> Keys{};

    // Scan: the 20 flags in project order.
    std::array<QCheckBox*, 20> ScanFlags{};
    QListWidget* ScanList;
    QCheckBox* CountShotGathers;
    QCheckBox* CountRcvrGathers;
    QCheckBox* RelationalStats;
    QLineEdit* ReportFile;
    QPushButton* ViewReportBtn;
    QPushButton* ReportBrowseBtn;
    QWidget* ScanIntegrityPanel;
    QWidget* ScanFormatPanel;
    QWidget* RelationPanel;

    // Format
    QLineEdit* H31;
    QLineEdit* SRecord1;
    QLineEdit* RRecord1;
    QLineEdit* ARecord1;
    QLabel* SCol;
    QLabel* RCol;
    QLabel* ACol;
    QLabel* SLineLabel;
    QLabel* SeqLabel;
    QLabel* RLineLabel;
    QLabel* ALineLabel;
    QLineEdit* SLineCol;
    QLineEdit* SLineLen;
    QLineEdit* SeqCol;
    QLineEdit* SeqLen;
    QLineEdit* RLineCol;
    QLineEdit* RLineLen;
    QLineEdit* ALineCol;
    QLineEdit* ALineLen;
    QLineEdit* SPInc;
    QLineEdit* RLineInc;
    QLineEdit* RxInc;
    QLineEdit* NumComponents;
    QCheckBox* OverrideV2Cols;
    QCheckBox* TwoDigitPointIndex;
    QCheckBox* KeepLineName;

    // Current
    QTreeWidget* CurrentFileList;
    QPushButton* CurrentFilesBtn;
    QComboBox* CurrentArrowScale;
    QLineEdit* CurrentArrowInterval;
    QButtonGroup* CurrentFileFormatGroup;
    QLineEdit* CurrentFileColLat;
    QLineEdit* CurrentFileColLon;
    QLineEdit* CurrentFileColVel;
    QLineEdit* CurrentFileColDir;
    QLineEdit* CurrentFileFirstRecord;

signals:
    void okClicked();
    void applyClicked();
    void cancelClicked();
    // The Stations or Format page became current: the listed files' headers are wanted
    // (ShowFileHeaders) so the format page shows the files as they are now.
    void headersRequested();
    // "Plot" or "Don't Plot" changed a station switch: what the map and the replay draw changes.
    void stationSwitchesChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildFilePages();
    void BuildMapPage();
    void BuildStationsPage();
    void BuildColourKeysPage();
    void BuildScanPage();
    void BuildFormatPage();
    void BuildCurrentPage();
    QWidget* AddPage(const QString& caption);

    void LoadFilePages(const proj_parms_struct& parms);
    void StoreFilePages(proj_parms_struct& parms) const;
    int KindOfList(const QTreeWidget* list) const;
    bool IsProjectList(const QTreeWidget* list) const;
    void MoveSelected(int kind, QTreeWidget* from, QTreeWidget* to);
    void MoveSelectedAndReselect(int kind, QTreeWidget* from, QTreeWidget* to);
    void MoveAll(int kind, QTreeWidget* from, QTreeWidget* to);
    void SortList(QTreeWidget* list);
    App::FileListSorter& SorterOf(QTreeWidget* list);
    void AddProjectItem(int kind, QTreeWidget* list, const file_data_struct& data, bool withSpan);
    void ShowPopup(QTreeWidget* list, const QPoint& at);
    void ColourPopup(TColourSwatch* swatch, const QPoint& at);
    void ShowKeyEntries();
    void RepaintStationList(int list);
    void Record1Caret(QLineEdit* record, QLabel* column);
    // The bytes of a first record the format page shows, which its columns are counted in.
    const std::string& RecordBytes(const QLineEdit* record) const;

    // The records the format page shows, as the files hold them.
    App::file_headers shownHeaders_;
    std::string projectFilePath_;
    std::string graphicsFile_;
    std::string projectDir_;
    App::FileRevisionMapType revisionMap_;
    std::vector<Domain::current_file_struct> currentFiles_;
    std::array<App::StationCodeList, 3> stationCodes_;
    std::array<std::array<bool, App::MAX_STATION_INDEXES>, 3> indexSwitches_{};
    int lastPressedList_ = -1;
    std::array<std::uint32_t, App::SHOWN_INDEX_COLOURS> indexColours_{};
    std::array<std::int32_t, NUM_COLOUR_KEYS> keyCounts_{};
    int activeKey_ = 0;
    std::vector<App::FileListSorter> sorters_;
    std::vector<QTreeWidget*> sortedLists_;
    TColourSwatch* lastSwatch_ = nullptr;
    std::uint32_t lastSwatchColour_ = 0;
    TColourSwatch* popupSwatch_ = nullptr;
    std::function<void()> autoRange_;
    // Once shown and moved since the project was opened, the placement the window has is stored.
    bool shown_ = false;
    QRect openedAt_;

    // What LoadFromProject showed for the members that open adjusted; a control still showing it
    // stores the member's original value, so Open then OK changes nothing.
    struct Opened {
        proj_parms_struct Parms;
        std::array<std::uint32_t, App::SHOWN_INDEX_COLOURS> IndexColours{};
        std::array<std::int32_t, NUM_COLOUR_KEYS> KeyCounts{};
        std::array<std::array<std::string, NUM_COLOUR_KEY_ENTRIES>, NUM_COLOUR_KEYS> KeyTexts{};
        std::string SPInc, RLineInc, RxInc, NumComponents, KilledIndexes, KilledCodes;
        App::FileRevisionMapType RevisionMap;
        std::array<std::string, 4> Folders;
    };
    std::unique_ptr<Opened> opened_;
};

extern TSetup* SetupForm;
