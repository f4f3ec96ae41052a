/*
 * Builds the main window and stands between the project session and the screen. The constructor
 * makes the session first, then the controls and menus that hook into it, then the helpers that
 * look after the help and recent-project menus. Project data passes both ways: ShowProject spreads
 * a record over the forms that exist, and CollectProject gathers their contents into one. During a
 * read, SetStatus names the file and Progress shows how far it is, keeps the window alive and
 * answers whether to go on.
 */
#include "main/MainForm.h"
#include "epsg/gui/CRSSelectionFrame.h"

#include "gui/canvas/ShownText.h"
#include "main/MapReplayView.h"
#include "qc/ui/QCSetupPage.h"
#include "main/Replay.h"
#include "main/UpdateCheck.h"
#include "main/UtilRun.h"

#include "app/AppInfo.h"
#include "app/PathUtils.h"
#include "app/UserFolders.h"
#include "currents/CurrentStore.h"
#include "currents/ui/CurrentPlot.h"
#include "currents/ui/CurrentUtilsForm.h"
#include "database/ui/DatabaseForm.h"
#include "db/QCDBManager.h"
#include "plot/ui/TMultiplot.h"
#include "map/ui/MapForm.h"
#include "gui/FormUtils.h"
#include "gui/LogViewForm.h"
#include "gui/MessageBoxes.h"
#include "gui/ReplaceQuestion.h"
#include "project/OpenProjectState.h"
#include "project/SPSStoreLoader.h"
#include "project/Settings.h"
#include "project/ui/SetupForm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TMain* MainForm = nullptr;

namespace {

QToolButton* MakeToolButton(QWidget* parent, const char* caption, const char* hint, QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(parent);
    button->setText(QString::fromUtf8(caption));
    button->setToolTip(QString::fromUtf8(hint));
    // Some themes have these glyphs only small; drawn at one size they line up.
    const QPixmap glyph = parent->style()->standardIcon(icon).pixmap(QSize(64, 64));
    button->setIcon(QIcon(glyph.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    button->setIconSize(QSize(40, 40));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // One minimum size keeps the row even although the captions differ in length.
    button->setMinimumSize(76, 76);
    return button;
}

}  // namespace

TMain::TMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QString::fromStdString(Utils::MakeApplicationCaption()));
    Utils::KeepVersionedProgramCopy("Velmor", Utils::GetVersionText());
    // A failure here is only reported on the error stream; start-up goes on.
    for (const std::string& failure : Utils::AdoptFilesOfOlderVersions()) std::fprintf(stderr, "velmor: %s\n", failure.c_str());
    App::OpenProjectState& state = App::ProjectState();
    // The project state is shared by the whole program, so slots that are already there are kept.
    if (!state.SFileData.IsAllocated()) state.AllocateSlots();
    // Must come before BuildControls, which reaches into the session's module data.
    session_ = std::make_unique<App::ProjectSession>(state, *this, Utils::GetUserDataFolder());
    session_->SetEditor(this);
    BuildControls();
    // Must come before the two menu helpers below, which are given the menus made here.
    BuildMenus();
    resize(800, 380);
    Gui::PlaceFormInWorkArea(this, 0, 0);
    Gui::SetMainForm(this);

    Gui::HelpMenuOptions help;
    help.ShowManual = help.ShowCRSManual = help.ShowMultiplotManual = true;
    helpMenu_ = std::make_unique<Gui::HelpMenuMediator>("Velmor", HelpMenu, this, help);
    recentMenu_ = std::make_unique<Gui::RecentMenuMediator>(MainMenuFileRecentProjects, this, 10);
    recentMenu_->SetFiles(Settings().GetRecentProjects());
}

TMain::~TMain() {
    // The frame leaves the working database's observers while the session still holds it.
    delete CRSSelection.data();
}

// Stacks the toolbar, the project summary and the progress bar in the central widget. Every widget
// gets a parent, which deletes it, so the plain pointers kept in the fields own nothing.
void TMain::BuildControls() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar = new QWidget(central);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    auto* tools = new QHBoxLayout(ToolBar);
    tools->setContentsMargins(6, 6, 6, 6);
    MapBtn = MakeToolButton(ToolBar, "Map", "Display Map", QStyle::SP_ComputerIcon);
    QCBtn = MakeToolButton(ToolBar, "QC", "QC", QStyle::SP_DialogApplyButton);
    DatabaseBtn = MakeToolButton(ToolBar, "Database", "Database", QStyle::SP_FileDialogDetailedView);
    SetupBtn = MakeToolButton(ToolBar, "Setup", "Setup current project parameters", QStyle::SP_FileDialogContentsView);
    ReplayBtn = MakeToolButton(ToolBar, "Replay", "Replay", QStyle::SP_MediaPlay);
    ScanBtn = MakeToolButton(ToolBar, "Scan", "Format & integrity check", QStyle::SP_FileDialogInfoView);
    IntersectBtn = MakeToolButton(ToolBar, "Intersection", "Compute intersections", QStyle::SP_ArrowRight);
    CurrentBtn = MakeToolButton(ToolBar, "Current", "Currents", QStyle::SP_BrowserReload);
    // Enabled once their tools are installed; a button that does nothing would look broken.
    SetIntersectionTool([this] { RunIntersection(); });
    // The reader finds the current store from the path of the database it is handed, so it follows
    // whichever database the caller works on.
    session_->GetModuleData().SetCurrentLinesReader(
        [](DB::QCDBManager& qc, const std::vector<Domain::SPS::TFileData*>& files) {
            return Domain::CurrentStore::AtDatabase(qc.Path()).ReadCurrentLinesData(files);
        });
    // Plots asked for through CurrentPlot open as TMultiplot windows.
    CurrentPlot::SetViewer([](const multiplot_parms_struct& parms) { return TMultiplot::Open(parms); });
    SetCurrentTool([this] {
        // Each click makes a new form; with this window as its parent it cannot outlive the
        // session data it is given.
        auto* form = new TCurrentUtilsForm(this, &session_->GetModuleData());
        // Its long work shows its progress here, and Esc stops it as it stops the Utilities.
        form->StartLongWork = [this](const std::string& question) { return StartToolWork(question); };
        form->show();
    });
    for (QToolButton* b : {MapBtn, QCBtn, DatabaseBtn, SetupBtn, ReplayBtn, ScanBtn, IntersectBtn, CurrentBtn})
        tools->addWidget(b);
    // Takes up the spare width, so the buttons stay together at the left.
    tools->addStretch(1);
    layout->addWidget(ToolBar);

    ProjectSummary = new QWidget(central);
    ProjectSummary->setObjectName(QStringLiteral("ProjectSummary"));
    auto* grid = new QGridLayout(ProjectSummary);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(12);
    auto* projectCaption = new QLabel(QStringLiteral("Project:"), ProjectSummary);
    QFont bold = projectCaption->font();
    bold.setBold(true);
    projectCaption->setFont(bold);
    ProjectFileName = new QLabel(ProjectSummary);
    ProjectFileName->setObjectName(QStringLiteral("ProjectFileName"));
    ProjectFileName->setFont(bold);
    grid->addWidget(projectCaption, 0, 0);
    grid->addWidget(ProjectFileName, 0, 1);
    const char* captions[] = {"Source:", "Receiver:", "Relation:", "Auxiliary:"};
    // Pointers to the fields themselves, so the loop can fill them. The three arrays go by the
    // same index and must keep one order: index 1 joins "Receiver:", NoRLines and its object name,
    // and lands in grid row 2.
    QLabel** counts[] = {&NoSLines, &NoRLines, &NoXLines, &NoALines};
    const char* names[] = {"NoSLines", "NoRLines", "NoXLines", "NoALines"};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), ProjectSummary), i + 1, 0);
        *counts[i] = new QLabel(ProjectSummary);
        (*counts[i])->setObjectName(QString::fromUtf8(names[i]));
        grid->addWidget(*counts[i], i + 1, 1);
    }
    // The records the line-name and sequence columns are found in.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const char* headerCaptions[] = {"Line format (H31):", "First source record:", "First receiver record:",
                                    "First auxiliary record:"};
    QLabel** headers[] = {&H31, &SRecord1, &RRecord1, &ARecord1};
    for (int i = 0; i < 4; ++i) {
        // The counts take rows 1 to 4, so the records start at row 6 and end at row 9; row 5
        // between them stays empty.
        grid->addWidget(new QLabel(QString::fromUtf8(headerCaptions[i]), ProjectSummary), i + 6, 0);
        *headers[i] = new QLabel(ProjectSummary);
        (*headers[i])->setFont(fixed);
        (*headers[i])->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(*headers[i], i + 6, 1);
    }
    // Gives the empty row its height, while row 10, below the last record, takes the spare height
    // and keeps the text at the top. A change in the number of rows above must move both figures.
    grid->setRowMinimumHeight(5, 10);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(10, 1);
    layout->addWidget(ProjectSummary, 1);

    ProgressBar = new QProgressBar(central);
    // The bar counts in thousandths, the scale Progress uses when it sets the value.
    ProgressBar->setRange(0, 1000);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();
    layout->addWidget(ProgressBar);
    setCentralWidget(central);
    // The first call creates the status bar.
    statusBar();

    connect(MapBtn, &QToolButton::clicked, this, [this] { MapBtnClick(); });
    connect(QCBtn, &QToolButton::clicked, this, [this] { QCBtnClick(); });
    connect(DatabaseBtn, &QToolButton::clicked, this, [this] { DatabaseBtnClick(); });
    connect(SetupBtn, &QToolButton::clicked, this, [this] { SetupBtnClick(); });
    connect(ReplayBtn, &QToolButton::clicked, this, [this] { ReplayBtnClick(); });
    connect(ScanBtn, &QToolButton::clicked, this, [this] { ScanBtnClick(); });
    connect(IntersectBtn, &QToolButton::clicked, this, [this] { IntersectBtnClick(); });
    connect(CurrentBtn, &QToolButton::clicked, this, [this] { CurrentBtnClick(); });
}

// Menus appear on the bar in the order they are added here. The recent-projects and help menus are
// left empty for the constructor to hand to their helpers, so both must exist when this returns.
void TMain::BuildMenus() {
    MainMenuFileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    // Adds an entry that calls a method of this window, and returns the action so that it can be
    // kept in a field.
    auto add = [this](QMenu* menu, const char* caption, void (TMain::*handler)()) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return action;
    };
    MainMenuFileNewProject = add(MainMenuFileMenu, "New Project", &TMain::MainMenuFileNewProjectClick);
    MainMenuFileOpenProject = add(MainMenuFileMenu, "Open Project", &TMain::MainMenuFileOpenProjectClick);
    MainMenuFileEditProject = add(MainMenuFileMenu, "Edit Project", &TMain::MainMenuFileEditProjectClick);
    MainMenuFileSaveProjectAs = add(MainMenuFileMenu, "Save Project As", &TMain::MainMenuFileSaveProjectAsClick);
    MainMenuFileRecentProjects = MainMenuFileMenu->addMenu(QStringLiteral("Recent Projects"));
    MainMenuFileMenu->addSeparator();
    MainMenuFileOpenProjectFolder =
        add(MainMenuFileMenu, "Open Project Folder", &TMain::MainMenuFileOpenProjectFolderClick);
    MainMenuFileMenu->addSeparator();
    MainMenuFilePrinterSetup = add(MainMenuFileMenu, "Printer Setup", &TMain::MainMenuFilePrinterSetupClick);
    MainMenuFileMenu->addSeparator();
    MainMenuFileExit = add(MainMenuFileMenu, "Exit", &TMain::MainMenuFileExitClick);
    UtilitiesMenu = menuBar()->addMenu(QStringLiteral("&Utilities"));
    BuildUtilitiesMenu();
    ToolsMenu = menuBar()->addMenu(QStringLiteral("&Tools"));
    MainMenuToolsOptions = add(ToolsMenu, "Options", &TMain::MainMenuToolsOptionsClick);
    HelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
}

// The header records are refreshed along with the name, so the summary does not mix two projects.
void TMain::ShowProjectName(const std::string& name) {
    ProjectFileName->setText(QString::fromStdString(name));
    ShowHeaders();
}

// Shows the first records of the files in the summary, with "(none)" for an empty one, and passes
// the same headers to the setup form if it exists. The records are survey bytes that need not be
// UTF-8, hence ShownText.
void TMain::ShowHeaders() {
    const App::file_headers& h = session_->GetHeaders();
    const std::pair<QLabel*, const std::string*> fields[] = {
        {H31, &h.H31}, {SRecord1, &h.SRecord1}, {RRecord1, &h.RRecord1}, {ARecord1, &h.ARecord1}};
    for (const auto& [label, record] : fields)
        label->setText(record->empty() ? QStringLiteral("(none)")
                                       : Gui::ShownText(*record));
    if (SetupForm) SetupForm->ShowFileHeaders(h);
}

std::vector<std::string> TMain::RecentProjects() const { return recentMenu_->GetFiles(); }

void TMain::UpdateDatabaseCounts(bool show) {
    // In the order of the texts the loader returns: source, receiver, relation, auxiliary. With
    // show false the labels are blanked.
    QLabel* labels[] = {NoSLines, NoRLines, NoXLines, NoALines};
    const auto texts = App::SPSStoreLoader(App::ProjectState(), *this).DatabaseCounts();
    for (int i = 0; i < 4; ++i)
        labels[i]->setText(show ? QString::fromStdString(texts[static_cast<std::size_t>(i)]) : QString());
}

namespace {

// Projects written by versions up to this one hold no usable map placement.
constexpr double MAP_PLACEMENT_VERSION = 6.29;

}  // namespace

// Forms that have not been made are skipped, so this can run at any stage of start-up.
void TMain::ShowProject(const proj_parms_struct& parms) {
    if (SetupForm) SetupForm->LoadFromProject(parms);
    // The comparison is strict: a project of version 6.29 keeps neither its map placement nor its
    // map buttons, while one of 6.30 keeps both.
    if (MapForm && parms.Version > MAP_PLACEMENT_VERSION) {
        const win_parms_struct& place = parms.Map_Window_Parms.Window;
        // An open map stays where the user put it.
        if (!MapForm->isVisible() && place.Width > 0 && place.Height > 0) Gui::PlaceWindow(MapForm, place);
        // Unlike the placement, the buttons are set on an open map too.
        MapForm->RestoreButtonStates(parms.Map_Window_Parms.ButtonDown);
    }
    if (CRSSelection) crsChoice_->Bind(session_->GetModuleData());
    if (QCSetupPage) {
        // The page edits the open project's parameters (its option boxes write to them at once).
        QCSetupPage->SetProject(&App::ProjectState().ProjParms);
        QCSetupPage->ShowQCParms(parms.Current_Category);
    }
    ShowRefusedGraphics();
}

// The counterpart of ShowProject: writes what the forms hold into parms, which may be another
// record than the open project's. Parts whose form does not exist keep the values parms came with.
void TMain::CollectProject(proj_parms_struct& parms) {
    if (SetupForm) SetupForm->StoreToProject(parms);
    if (MapForm) {
        // A map never shown (it has no native window yet) keeps the stored placement.
        if (MapForm->windowHandle())
            parms.Map_Window_Parms.Window = Gui::WindowPlacement(MapForm, parms.Map_Window_Parms.Window);
        // Stored for a map that was never shown as well, unlike its placement.
        MapForm->StoreButtonStates(parms.Map_Window_Parms.ButtonDown);
    }
    if (QCSetupPage) {
        // The page stores into whichever record it points at, so it is aimed at parms for the
        // store and back at the open project right after. Without the way back its option boxes
        // would go on writing to parms, which may be gone once the caller returns.
        QCSetupPage->SetProject(&parms);
        QCSetupPage->StoreQCParms();
        QCSetupPage->SetProject(&App::ProjectState().ProjParms);
    }
}

void TMain::ShowError(const std::string& message) { Gui::ShowErrorMessage(message); }

void TMain::ShowWarning(const std::string& message) { Gui::ShowWarningMessage(message); }

// Anything other than a plain yes counts as no.
bool TMain::AskYesNo(const std::string& question) { return Gui::ShowWarningMessage(question, Gui::MB_YESNO) == Gui::IDYES; }

// Starts the report on a new file. The text is kept because Progress shows it again with the
// percentage behind it.
void TMain::SetStatus(const std::string& text) {
    loadStatus_ = Gui::ShownText(text);
    // No real percentage equals -1, so the first report is shown even when it is 0.
    loadPercent_ = -1;
    // The next file of a read: its first report shows its name and looks for Esc.
    lastPumpMs_ = 0;
    statusBar()->showMessage(loadStatus_);
}

// The total is not needed here, since Progress is given it with each report; only the bar goes
// back to the start.
void TMain::SetProgressTotal(std::int64_t) { ProgressBar->setValue(0); }

bool TMain::HoldsWindowEdits(const Domain::SPS::TFileData& file) const { return Gui::HoldsWindowEdits(file); }

void TMain::DropWindowEdits(const Domain::SPS::TFileData& file) {
    // Without this test, reading one file would throw away edits that belong to another.
    if (HoldsWindowEdits(file)) DatabaseForm->DropLineEdits();
}

// True only while a load is running: a pending close with no load does not count as a stopped one.
bool TMain::LoadStopped() const { return loadRun_ && (loadRun_->Stopped() || ClosePending()); }

// Works in two ways. With no load running it only moves the bar and returns true. During a load it
// writes the percentage to the status bar and handles events from time to time, and a false result
// tells the reader to stop.
bool TMain::Progress(std::int64_t bytesRead, std::int64_t totalBytes) {
    if (!loadRun_) {
        // A total of 0 is passed over, as it would divide by zero. 250 of 2000 bytes set the bar
        // to 125 of its 1000. The product is taken in 64 bits, so large files do not overflow it.
        if (totalBytes > 0) ProgressBar->setValue(static_cast<int>(bytesRead * 1000 / totalBytes));
        return true;
    }
    if (totalBytes > 0) {
        // Clamped, so that a count beyond the total still shows 100.
        const int percent = static_cast<int>(std::clamp<std::int64_t>(bytesRead * 100 / totalBytes, 0, 100));
        // Reports come far more often than the whole percentage changes, so the text is rewritten
        // only when it does.
        if (percent != loadPercent_) {
            loadPercent_ = percent;
            statusBar()->showMessage(QStringLiteral("%1  %2 %").arg(loadStatus_).arg(percent));
        }
    }
    // Events every 50 ms are enough to repaint; more would slow the read.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch()).count();
    // Between two rounds of events the stop and close flags are still read, so a stop already
    // noted takes effect at the next report. With the last round at 1000 ms, a report at 1030 ends
    // here and one at 1060 goes on. The steady clock keeps this right when the system time is
    // changed.
    if (now - lastPumpMs_ < 50) return !ClosePending() && !loadRun_->Stopped();
    // The moment of this report, taken before the events are handled, so the time they use counts
    // towards the next 50 ms.
    lastPumpMs_ = now;
    return loadRun_->Progress(bytesRead, totalBytes);
}
