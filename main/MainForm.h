#pragma once
// The application's main window: created first at start-up, owner of the open project's state
// while the program runs, home of the File, Utilities, Tools and Help menus and of the tool
// buttons. Its work on the project lies in project/ (ProjectSession, SPSStoreLoader); this class
// binds it to the menus, labels, message boxes and the progress bar. The handlers are split by
// topic: MainStartup.cpp, MainProject.cpp, MainTools.cpp.
#include "gui/GuiMediators.h"
#include "gui/LogViewForm.h"
#include "project/ProjectEditor.h"
#include "project/ProjectHost.h"
#include "project/ProjectSession.h"

#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace App {
class IUpdateFetcher;
struct ProjectCRS;
struct update_check_result;
}  // namespace App
class IReplayView;
class QAction;
class QTimer;
class TReplay;
class TFileChangeWatcher;
class QLabel;
class TQCSetupPage;
namespace Gui {
class CRSManagerMediator;
class ProjectCRSChoice;
class TCRSSelectionFrame;
}  // namespace Gui
class TMapReplayView;
namespace Domain::SPS {
class IReadProgress;
}
class QMenu;
class QProgressBar;
class UtilRun;
class QToolButton;

class TMain : public QMainWindow,
              public Gui::RecentMenuMediator::Observer,
              public Gui::HelpMenuMediator::Observer,
              public App::IProjectHost,
              public App::IProjectEditor {
    Q_OBJECT
public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    // Start-up: the working folder is tidied, the project chosen (the first argument, else the
    // current project) and opened. Runs once, at the first show, with the program's arguments.
    void FormShow();
    // The buttons of the long-lived windows created after this one go to this window's handlers;
    // each window is bound once, whenever it is made.
    void WireOtherForms();
    void StartProject(const std::vector<std::string>& arguments, const std::string& workingFolder);

    // The open project (empty path: the current-project setting); the label shows its name.
    bool OpenProject(const std::string& path);
    // The warning after OpenProject failed: the file and why, when there was a file.
    std::string OpenProjectFailure() const;
    // The status bar after a project is opened or its CRS chosen: the notice of a project without a
    // CRS, or of a CRS whose method the program does not implement, only while it holds.
    void ShowProjectCRSStatus(int code);
    // The listed background graphics the map would refuse (by their entries' names, with why),
    // told from their ".prj"s; Setup shows them as not drawn.
    std::map<std::string, std::string> ShowRefusedGraphics();
    // Loads the SPS store of the open project and shows the counts; false when a file failed.
    bool LoadDatabase();
    // The four count labels; blank when show is false.
    void UpdateDatabaseCounts(bool show);
    bool SaveProject();
    // The Setup window's Apply: saved, opened again, loaded, the new columns applied, the map and
    // database windows refreshed. Cancel opens the saved project again.
    void SetupOKBtnClick();
    void SetupCancelBtnClick();
    void ApplyColumnParmsToLoadedFiles();
    // After a load: the Setup window's code and index lists from the loaded files, then the
    // switches handed on (MainSetup.cpp).
    void FillSetupStationLists();
    // The Stations page's plot switches into the map's filters and the replay's index flags.
    void ApplyStationSwitches();
    // "Auto Range": the active key spread over the attribute's range in the loaded data.
    void AutoKeyRangeClick();
    // The open project's folders and file lists as the Setup window shows them, applied or not.
    void ShownProject(App::OpenProjectState& shown) const;
    // The format page's records from those lists.
    void ReadShownFileHeaders();
    // After project files changed on disk: the store (when loaded), its counts and the records
    // shown read again (UtilMenu.cpp). editsGivenUp: files the user let the program replace with
    // their unsaved edits, read again without asking about those.
    void ReadChangedProjectFiles(const std::vector<std::string>& editsGivenUp = {});

    // File menu.
    void MainMenuFileNewProjectClick();
    void MainMenuFileOpenProjectClick();
    void MainMenuFileEditProjectClick();
    void MainMenuFileSaveProjectAsClick();
    void MainMenuFileOpenProjectFolderClick();
    void MainMenuFilePrinterSetupClick();
    void MainMenuFileExitClick();
    bool RunProjectDialog(bool isNew);
    bool OpenProjectFile(const std::string& path);
    bool OpenRecentProject(const std::string& path) override;
    // A project file that is gone: named in full, with the recent projects that are there offered
    // instead. False: the missing one is not open (whatever else was opened).
    bool OfferRecentProjects(const std::string& missing);
    // The recent project the user picks instead of a missing one, or "" for none. At start-up the
    // last project is not open yet, so it is offered first: it is what opens when none is picked.
    std::string ChooseRecentInstead(const std::string& missing, bool startingUp);
    // Opening a project: the listed SPS files that are not on disk, named in one message.
    void ReportMissingListedFiles();
    void RecentFilesChanged() override {}

    // Tool buttons and the Tools and Help menus.
    void SetupBtnClick();
    void MapBtnClick();
    void DatabaseBtnClick();
    // The database window changed the store: the counts follow, and a visible map is drawn anew.
    void DatabaseStoreChanged();
    void QCBtnClick();
    void ReplayBtnClick();
    // The replay window's buttons.
    void StartBtnClick();
    void PauseBtnClick();
    void StepBtnClick();
    // The replay's end, whether it finished or was stopped: captions back, the map's buttons restored.
    void ReplayTerminated();
    // Ends a running replay at once; before anything frees or changes the store.
    void StopReplay();
    bool ReplayRunning() const { return replay_ != nullptr; }
    // Running in step mode and waiting at a mark.
    bool ReplayPaused() const;
    // The map that draws the replay; none: the replay walks and selects without drawing.
    void SetReplayView(IReplayView* view) { replayView_ = view; }
    void ScanBtnClick();
    void IntersectBtnClick();
    void CurrentBtnClick();
    // The tools behind Intersection and Current; their buttons are enabled once one is set.
    void SetIntersectionTool(std::function<void()> run);
    void SetCurrentTool(std::function<void()> open);
    // The printer of Printer Setup, kept by name in the settings.
    void RestorePrinter();
    // An installed program has no reference EPSG database until velmor-refdb, installed beside it,
    // builds one; the first start runs it as run.sh does.
    void BuildReferenceDatabaseIfMissing();
    void StorePrinter();
    const std::string& PrinterName() const { return printerName_; }
    void MainMenuToolsOptionsClick();
    void ShowAbout() override;
    void CheckForUpdatesRequested() override;
    // Once after start-up: the check when the frequency says it is due; LastUpdateCheck is written
    // only when a check ran. The on-demand check also says when there is nothing new.
    void RunAutomaticUpdateCheck();
    void CheckForUpdatesNow();
    bool UpdateCheckRunning() const { return updateCheckRunning_; }
    // Tests hand in a fetcher that answers without the network.
    void SetUpdateFetcher(std::unique_ptr<App::IUpdateFetcher> fetcher);
    void OnlineServicesRequested() override {}
    // Asks every other visible window to close; false when one refused.
    bool CloseOtherForms();
    // The open project's CRS as the map converts background shapefiles into it.
    App::ProjectCRS ProjectCRS();

    // Utilities menu, Intersection button and file-change notices (UtilMenu.cpp).
    void BuildUtilitiesMenu();
    void UtilitiesClick(int tag);
    // Operation 0 attaches the given header lines, or asks for a header file when there are none.
    bool ProcessDatabaseFiles(int operation, const std::vector<std::string>* header);
    void MainMenuUtilitiesExporttoShapeFileClick();
    void MainMenuUtilitiesSPStoP190Click();
    void MainMenuUtilitiesP190toSPSClick();
    void SPS10toSPS211Click();
    void SplitbyLineNameClick();
    void SplitbyPointIndexClick();
    void SplitbyPointCodeClick();
    void BathymetricCorrectionsClick();
    void ExtractPointRangeClick();
    // The SPS edit window over the loaded data, without waiting for it.
    void MainMenuUtilitiesEditwithQVXExclusionListClick();
    // Open SPS edit windows list the store's lines anew after it was read again or changed.
    void ListStoreLinesAgain();
    // The Intersection button's tool: computes, reports and draws the crossings of the loaded lines.
    void RunIntersection();
    // The loaded files and the project folders are watched for changes after each load.
    void WatchLoadedFiles();
    // A viewer saved a file under this path.
    void LogViewSaved(const std::string& path);

    // What the project code asks of the user.
    void ShowError(const std::string& message) override;
    void ShowWarning(const std::string& message) override;
    bool AskYesNo(const std::string& question) override;
    void SetStatus(const std::string& text) override;
    void SetProgressTotal(std::int64_t bytes) override;
    bool Progress(std::int64_t bytesRead, std::int64_t totalBytes) override;
    bool LoadStopped() const override;
    bool HoldsWindowEdits(const Domain::SPS::TFileData& file) const override;
    void DropWindowEdits(const Domain::SPS::TFileData& file) override;
    // The Setup window shows and collects the project.
    void ShowProject(const proj_parms_struct& parms) override;
    void CollectProject(proj_parms_struct& parms) override;

    App::ProjectSession& Session() { return *session_; }
    // The viewer of the last scan report, while it is open.
    TLogView* ScanReportView() const { return scanReport_; }
    // Whether the start that follows the first paint has run.
    bool Started() const { return shown_; }
    std::vector<std::string> RecentProjects() const;

    QWidget* ToolBar;
    QToolButton* MapBtn;
    QToolButton* QCBtn;
    QToolButton* DatabaseBtn;
    QToolButton* SetupBtn;
    QToolButton* ReplayBtn;
    QToolButton* ScanBtn;
    QToolButton* IntersectBtn;
    // The QC configuration page placed in the Setup window.
    TQCSetupPage* QCSetupPage = nullptr;
    // The Setup window's geodetic page: the user's CRS choice becomes the project's.
    QPointer<Gui::TCRSSelectionFrame> CRSSelection;
    // Draws the replay on the map window.
    std::unique_ptr<TMapReplayView> mapReplayView_;
    QToolButton* CurrentBtn;
    QWidget* ProjectSummary;
    QLabel* ProjectFileName;
    QLabel* NoSLines;
    QLabel* NoRLines;
    QLabel* NoXLines;
    QLabel* NoALines;
    // The format page's records, shown until the Setup window shows them.
    QLabel* H31;
    QLabel* SRecord1;
    QLabel* RRecord1;
    QLabel* ARecord1;
    QProgressBar* ProgressBar;
    QMenu* MainMenuFileMenu;
    QMenu* MainMenuFileRecentProjects;
    QMenu* UtilitiesMenu;
    QMenu* ToolsMenu;
    QMenu* HelpMenu;
    QAction* MainMenuFileNewProject;
    QAction* MainMenuFileOpenProject;
    QAction* MainMenuFileEditProject;
    QAction* MainMenuFileSaveProjectAs;
    QAction* MainMenuFileOpenProjectFolder;
    QAction* MainMenuFilePrinterSetup;
    QAction* MainMenuFileExit;
    QAction* MainMenuToolsOptions;
    QAction* MainMenuUtilitiesAttachHeader = nullptr;
    QAction* MainMenuUtilitiesRemoveHeaders = nullptr;
    QAction* MainMenuUtilitiesUnixtoDOS = nullptr;
    QAction* MainMenuUtilitiesExporttoShapeFile = nullptr;
    QAction* MainMenuUtilitiesSPStoP190 = nullptr;
    QAction* MainMenuUtilitiesP190toSPS = nullptr;
    QAction* SPS10toSPS211 = nullptr;
    QAction* SplitbyLineName = nullptr;
    QAction* SplitbyPointIndex = nullptr;
    QAction* SplitbyPointCode = nullptr;
    QAction* BathymetricCorrections = nullptr;
    QAction* ExtractPointRange = nullptr;
    QAction* MainMenuUtilitiesEditwithQVXExclusionList = nullptr;
    // Child of the window.
    TFileChangeWatcher* FileWatcher = nullptr;

    bool CanClose = true;
    // The name of the long computation running on the window thread (it pumps events), empty when
    // none: closing then asks first and waits for it to stop before anything is freed.
    const std::string& RunningWork() const { return runningWork_; }
    // The user agreed to stop the running work and exit: it stops without asking again.
    bool ClosePending() const { return closePending_; }
    // Set by Esc; long computations test it.
    bool StopRequested = false;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void ShowProjectName(const std::string& name);
    void ShowHeaders();
    // Loads the data when it is not loaded yet; false when the load failed. A stopped load that
    // `window` asked for says in the status bar that the window was not opened.
    bool EnsureDataLoaded(const char* window = nullptr);
    // What closing does once every other window agreed: the project saved, settings written.
    void FormClose();
    void ShowWindow(QWidget* window);
    void WireMap();
    void WireDatabase();
    void WireReplayControl();
    void WireQC();
    void WireSetup();
    // False when the window was bound before.
    bool FirstWiring(QObject* window);
    std::vector<QPointer<QObject>> wired_;

    std::unique_ptr<App::ProjectSession> session_;
    std::unique_ptr<Gui::CRSManagerMediator> crsManager_;
    std::unique_ptr<Gui::ProjectCRSChoice> crsChoice_;
    std::unique_ptr<Gui::RecentMenuMediator> recentMenu_;
    std::unique_ptr<Gui::HelpMenuMediator> helpMenu_;
    QPointer<TLogView> scanReport_;
    std::function<void()> intersectionTool_;
    std::function<void()> currentTool_;
    std::string printerName_;
    void StartReplay();
    void ReplayTick();
    std::unique_ptr<TReplay> replay_;
    QTimer* replayTimer_ = nullptr;
    bool stepMode_ = false;
    IReplayView* replayView_ = nullptr;
    // Runs work that pumps events (the intersection computation) so that a close meanwhile waits.
    void RunLongWork(const std::string& name, const std::function<void()>& work);
    // A long task of a tool window: its progress shown here, and Esc asking the question (none: at
    // once) before it stops it, as the Utilities are stopped.
    std::unique_ptr<Domain::SPS::IReadProgress> StartToolWork(const std::string& stopQuestion);
    std::string runningWork_;
    bool closePending_ = false;
    void RunUpdateCheck(bool tellWhenNone);
    void ShowUpdateResult(const App::update_check_result& result, bool tellWhenNone);
    std::unique_ptr<App::IUpdateFetcher> updateFetcher_;
    bool updateCheckRunning_ = false;
    void StartAfterFirstPaint();
    bool shown_ = false;
    bool startScheduled_ = false;
    bool startWaiting_ = false;     // the start waits for work under way
    bool closed_ = false;
    // While the survey loads: the run that holds the rest of the program off, the status line the
    // load set last with the share of its file read, and when events were last let through.
    UtilRun* loadRun_ = nullptr;
    // What the last load said of its stop; empty when it was not stopped.
    std::string loadStopNote_;
    // The project CRS notice the status bar was last given; empty when none.
    std::string crsNotice_;
    // For the next load: the files whose unsaved edits the user gave up.
    std::vector<std::string> editsGivenUp_;
    QString loadStatus_;
    int loadPercent_ = -1;
    std::int64_t lastPumpMs_ = 0;
};

extern TMain* MainForm;
