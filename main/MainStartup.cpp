// Start-up and shutdown of the main window.
#include "main/MainForm.h"
#include "epsg/gui/CRSSelectionFrame.h"
#include "qc/ui/QCSetupPage.h"
#include "qc/ui/QCForm.h"
#include "plot/ui/TMultiplot.h"
#include "reports/QCRunReports.h"
#include "main/MapReplayView.h"
#include "main/UtilRun.h"
#include "epsg/gui/CRSManagerForm.h"
#include "map/ui/MapForm.h"
#include "database/DatabaseContents.h"
#include "database/ui/DatabaseForm.h"
#include "domain/SPSFileData.h"

#include "app/AppInfo.h"
#include "app/UserFolders.h"
#include "app/PathUtils.h"
#include "app/SystemUtils.h"
#include "epsg/EPSGPaths.h"
#include "epsg/db/ReferenceDBBuilder.h"
#include "epsg/manager/CRSManager.h"
#include "gui/BusyCursor.h"
#include "gui/LogViewForm.h"
#include "gui/ReplaceQuestion.h"
#include "epsg/CoordRefSys.h"
#include "epsg/db/EPSGModuleData.h"
#include "project/ModuleData.h"
#include "project/OpenProjectState.h"
#include "project/ProjectStartup.h"
#include "project/Settings.h"
#include "main/ReplayControlForm.h"
#include "main/Startup.h"
#include "project/ui/SetupForm.h"

#include <QPushButton>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QKeyEvent>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

void TMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_ || startScheduled_) return;
    // After the first paint, so the window is there while the project opens and its survey loads;
    // a window that is never painted (minimised, off screen) starts a moment later all the same.
    startScheduled_ = true;
    if (QWidget* central = centralWidget()) central->installEventFilter(this);
    QTimer::singleShot(1000, this, [this] { StartAfterFirstPaint(); });
}

bool TMain::eventFilter(QObject* watched, QEvent* event) {
    if (!shown_ && event->type() == QEvent::Paint && watched == centralWidget())
        QTimer::singleShot(0, this, [this] { StartAfterFirstPaint(); });
    return QMainWindow::eventFilter(watched, event);
}

void TMain::StartAfterFirstPaint() {
    if (shown_) return;
    // Work under way, such as the survey of a project opened before the first paint being read, ends
    // first: the start makes windows and opens a project, which would free what that work reads.
    if (!runningWork_.empty()) {
        if (!startWaiting_) {
            startWaiting_ = true;
            QTimer::singleShot(50, this, [this] {
                startWaiting_ = false;
                StartAfterFirstPaint();
            });
        }
        return;
    }
    shown_ = true;
    if (QWidget* central = centralWidget()) central->removeEventFilter(this);
    FormShow();
}

bool TMain::FirstWiring(QObject* window) {
    wired_.erase(std::remove_if(wired_.begin(), wired_.end(), [](const QPointer<QObject>& w) { return w.isNull(); }),
                 wired_.end());
    if (std::find(wired_.begin(), wired_.end(), window) != wired_.end()) return false;
    wired_.emplace_back(window);
    return true;
}

void TMain::WireOtherForms() {
    WireMap();
    WireDatabase();
    WireReplayControl();
    WireQC();
    WireSetup();
}

void TMain::WireMap() {
    if (!MapForm || !FirstWiring(MapForm)) return;
    if (!mapReplayView_) {
        mapReplayView_ = std::make_unique<TMapReplayView>(*MapForm);
        SetReplayView(mapReplayView_.get());
    }
    MapForm->SetProjectCRSSource([this] { return ProjectCRS(); });
    MapForm->StartLongWork = [this](const std::string& question) { return StartToolWork(question); };
    // Points moved or killed on the map are points of the store the database window shows.
    MapForm->Controller().SetEditedHandler([this] {
        if (DatabaseForm && DatabaseForm->isVisible()) DatabaseForm->RefreshContents();
    });
}

void TMain::WireDatabase() {
    if (!DatabaseForm || !FirstWiring(DatabaseForm)) return;
    DatabaseForm->FileSaved = [this](const std::string& path) { LogViewSaved(path); };
    // A question before a loaded file is replaced tells of its grid edits waiting for Save Line.
    Gui::SetWindowEditsCheck(
        [](const Domain::SPS::TFileData& file) { return DatabaseForm && DatabaseForm->LineEditsFile() == &file; });
    // Undo All Edits: the files as they are on disk.
    DatabaseForm->ReloadStore = [this] { return LoadDatabase(); };
    DatabaseForm->StoreChanged = [this] { DatabaseStoreChanged(); };
    DatabaseForm->SelectionChanged = [this] { UpdateDatabaseCounts(true); };
    // The database window wrote the project's lists; Setup shows them, so that its Apply keeps them.
    DatabaseForm->FileListsChanged = [](int category) {
        if (SetupForm) SetupForm->ShowProjectFileList(category, App::ProjectState().ProjParms);
    };
    DatabaseForm->ProjectProjection = [this] {
        const Domain::ModuleData& module = session_->GetModuleData();
        const Domain::EPSG::EPSG_ModuleData* epsg = module.GetEPSGModuleData();
        return Database::ProjectGrid{module.GetProjectCRSCode(), epsg ? epsg->GetProjection() : nullptr};
    };
    DatabaseForm->ProjectCoordinateSystem = [this] { return ProjectCRS(); };
    // Its long tools show their progress here, and Esc stops them as it stops the Utilities.
    DatabaseForm->StartLongWork = [this](const std::string& question) { return StartToolWork(question); };
}

void TMain::WireReplayControl() {
    if (!ReplayControl || !FirstWiring(ReplayControl)) return;
    ReplayControl->move(geometry().topLeft() + QPoint(10, 80));
    connect(ReplayControl->StartBtn, &QPushButton::clicked, this, [this] { StartBtnClick(); });
    connect(ReplayControl->PauseBtn, &QPushButton::clicked, this, [this] { PauseBtnClick(); });
    connect(ReplayControl->StepBtn, &QPushButton::clicked, this, [this] { StepBtnClick(); });
}

void TMain::WireQC() {
    if (!QCForm || !FirstWiring(QCForm)) return;
    // The QC window writes its reports and opens its plots through what the program hands it.
    QCForm->SetReportsFactory([this]() -> std::unique_ptr<QC::IQCRunReports> {
        return std::make_unique<App::QCRunReports>(std::filesystem::path(Settings().GetCurrentProject()).stem().string());
    });
    QCForm->SetPlotOpener([](const multiplot_parms_struct& parms) { TMultiplot::Open(parms); });
}

void TMain::WireSetup() {
    if (!SetupForm || !FirstWiring(SetupForm)) return;
    connect(SetupForm, &TSetup::applyClicked, this, [this] { SetupOKBtnClick(); });
    connect(SetupForm, &TSetup::okClicked, this, [this] {
        SetupOKBtnClick();
        if (SetupForm) SetupForm->hide();
    });
    connect(SetupForm, &TSetup::cancelClicked, this, [this] { SetupCancelBtnClick(); });
    connect(SetupForm, &TSetup::headersRequested, this, [this] { ReadShownFileHeaders(); });
    SetupForm->FileSaved = [this](const std::string& path) { LogViewSaved(path); };
    connect(SetupForm, &TSetup::stationSwitchesChanged, this, [this] { ApplyStationSwitches(); });
    SetupForm->SetAutoRangeHandler([this] { AutoKeyRangeClick(); });
    if (!QCSetupPage) {
        QCSetupPage = new TQCSetupPage(SetupForm);
        SetupForm->SetPageContent(QStringLiteral("QC"), QCSetupPage);
        QCSetupPage->SetProject(&App::ProjectState().ProjParms);
        QCSetupPage->ShowQCParms(App::ProjectState().ProjParms.Current_Category);
    }
    if (!CRSSelection) {
        crsManager_ = std::make_unique<Gui::CRSManagerMediator>(SetupForm);
        Gui::InstallCRSManagerWindow(*crsManager_);
        // The open project's CRS is not deleted from under it.
        if (Domain::EPSG::CRSManager* manager = crsManager_->GetCRSManager().GetManager()) manager->SetHolders(session_.get());
        crsChoice_ = std::make_unique<Gui::ProjectCRSChoice>();
        crsChoice_->SetOnChosen([this](int code) { ShowProjectCRSStatus(code); });
        CRSSelection = new Gui::TCRSSelectionFrame(nullptr, Settings().GetDatabasesFolder(), crsManager_.get(),
                                                   crsChoice_.get());
        crsChoice_->Attach(CRSSelection);
        SetupForm->SetPageContent(QStringLiteral("Geodetic"), CRSSelection);
        if (session_->GetModuleData().IsOpen()) crsChoice_->Bind(session_->GetModuleData());
    }
}

void TMain::FormShow() {
    // The windows the project's open fills (the Setup pages, the map's placement and filters) are
    // made now, after the first paint; the others when their buttons are first clicked.
    App::CreateWaitingForm("TMap");
    App::CreateWaitingForm("TSetup");
    BuildReferenceDatabaseIfMissing();
    WireOtherForms();
    RestorePrinter();
    std::vector<std::string> arguments;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i) arguments.push_back(all[i].toStdString());
    std::error_code error;
    StartProject(arguments, std::filesystem::current_path(error).string());
    // Once the window is up and the project open.
    QTimer::singleShot(1, this, [this] { RunAutomaticUpdateCheck(); });
}

void TMain::BuildReferenceDatabaseIfMissing() {
    const std::string tool = Utils::CombinePath(Utils::GetProgramFolder(), Domain::EPSG::REFERENCE_DB_TOOL);
    if (::access(tool.c_str(), X_OK) != 0) return;
    const std::string target = Domain::EPSG::GetReferenceDBPath(Settings().GetDatabasesFolder());
    std::error_code error;
    if (std::filesystem::exists(target, error)) return;
    Gui::BusyCursor busy;
    statusBar()->showMessage(QStringLiteral("Building the reference EPSG database ") + QString::fromStdString(target));
    // A failure is told where the database is first needed, with the command to run.
    Utils::RunProgram({tool, target, "--if-missing"});
    statusBar()->clearMessage();
}

void TMain::StartProject(const std::vector<std::string>& arguments, const std::string& workingFolder) {
    std::string keep;
    std::error_code error;
    if (!arguments.empty() && std::filesystem::is_regular_file(arguments.front(), error))
        keep = std::filesystem::absolute(arguments.front(), error).string();
    const std::vector<std::string> moved = App::TidyWorkingFolder(workingFolder, keep);
    if (!moved.empty()) {
        auto* log = new TLogView(this);
        log->setWindowTitle(QStringLiteral("Project file move"));
        log->AddLines(moved);
        log->MoveCaretToStart();
        log->setWindowFlag(Qt::WindowStaysOnTopHint);
        log->show();
    }
    std::string path = App::ChooseStartupProject(Utils::GetUserDataFolder(), arguments, *this);
    // A project named on the command line that is gone: a recent one picked instead, else the last.
    if (path.empty() && !arguments.empty()) path = ChooseRecentInstead(arguments.front(), true);
    if (!OpenProject(path)) {
        ShowWarning(OpenProjectFailure());
        ProjectFileName->setText(QStringLiteral("<No Project>"));
        return;
    }
    recentMenu_->AddFile(Settings().GetCurrentProject());
    ReportMissingListedFiles();
    LoadDatabase();
}

App::ProjectCRS TMain::ProjectCRS() { return App::ProjectCRSOf(session_->GetModuleData()); }

namespace {

// A map or database window closed with "No" to its save question is hidden with its edits kept:
// it is asked again, or those edits would go without a word.
bool HoldsEdits(const QWidget* window) {
    if (MapForm && window == MapForm) return MapForm->Controller().HasUnsavedEdits();
    // Grid edits waiting for Save Line were settled by the window's own question before it hid.
    return DatabaseForm && window == DatabaseForm && Database::HoldsUnsavedFiles(App::ProjectState());
}

}  // namespace

bool TMain::CloseOtherForms() {
    // The map asks first: the files whose point edits the user answered No for there are not asked
    // about again by the database window in this round.
    QWidgetList windows = QApplication::topLevelWidgets();
    std::stable_partition(windows.begin(), windows.end(), [](const QWidget* w) { return MapForm && w == MapForm; });
    const auto ask = [&] {
        for (QWidget* window : windows) {
            if (window == this) continue;
            // The first window that refuses ends the round: a Cancel is not followed by more questions.
            if (window->isVisible()) {
                if (!window->close()) return false;
            } else if (HoldsEdits(window)) {
                // A closed window has no native window left to take close(): it is asked directly.
                QCloseEvent question;
                QCoreApplication::sendEvent(window, &question);
                if (!question.isAccepted()) return false;
            }
            if (window == MapForm && DatabaseForm)
                for (const Domain::SPS::TFileData* file : MapForm->Controller().UnsavedEditedFiles())
                    DatabaseForm->AnsweredFiles.insert(file);
        }
        return true;
    };
    const bool closed = ask();
    if (DatabaseForm) DatabaseForm->AnsweredFiles.clear();
    return closed;
}

std::unique_ptr<Domain::SPS::IReadProgress> TMain::StartToolWork(const std::string& stopQuestion) {
    return std::make_unique<UtilRun>(*this, stopQuestion);
}

void TMain::RunLongWork(const std::string& name, const std::function<void()>& work) {
    if (!runningWork_.empty()) return;
    runningWork_ = name;
    StopRequested = false;
    work();
    runningWork_.clear();
    if (closePending_) {
        closePending_ = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void TMain::closeEvent(QCloseEvent* event) {
    if (!closed_ && !runningWork_.empty()) {
        // The running work still reads the data: it is asked to stop, and the window closes after it.
        event->ignore();
        if (!closePending_ && AskYesNo(runningWork_ + " is running.\n\nStop it and exit?")) {
            closePending_ = true;
            StopRequested = true;
        }
        return;
    }
    if (!closed_) {
        // A window that holds unsaved edits or runs work on the data decides first: the data is
        // freed only when every window agreed.
        if (!CanClose || !CloseOtherForms()) {
            event->ignore();
            return;
        }
        FormClose();
    }
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) QApplication::quit();
}

void TMain::FormClose() {
    Gui::BusyCursor busy;
    if (!Settings().GetCurrentProject().empty() && !ProjectFileName->text().startsWith(QLatin1Char('<'))) SaveProject();
    StorePrinter();
    Settings().SetRecentProjects(recentMenu_->GetFiles());
    // The replay reads the source slots: it ends before they go.
    StopReplay();
    App::ProjectState().FreeSlots();
    session_->GetModuleData().Release();
    closed_ = true;
}

void TMain::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) StopRequested = true;
    QMainWindow::keyPressEvent(event);
}
