// The tool buttons, the Tools menu and the Help menu's answers.
#include "main/MainForm.h"

#include "app/AppInfo.h"
#include "app/PathUtils.h"
#include "app/DateUtils.h"
#include "app/UseLog.h"
#include "app/Autostart.h"
#include "database/ui/DatabaseForm.h"
#include "gui/AboutBox.h"
#include "gui/ApplicationSettingsForm.h"
#include "gui/DesktopOpen.h"
#include "gui/FormUtils.h"
#include "gui/LogViewForm.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "gui/ReplaceQuestion.h"
#include "gui/canvas/ShownText.h"
#include "main/ReplayControlForm.h"
#include "main/Startup.h"
#include "main/UpdateCheck.h"
#include "main/UtilRun.h"
#include "main/WebUpdateForm.h"
#include "map/ui/MapForm.h"
#include "project/OpenProjectState.h"
#include "project/Settings.h"
#include "project/ui/SetupForm.h"
#include "qc/ui/QCForm.h"
#include "scan/ScanRun.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QToolButton>

#include <algorithm>
#include <filesystem>

namespace {

constexpr const char* PRODUCT_CODE = "VELMOR";

// The scan's messages and progress in the main window; while the scan runs the window repaints and a
// stop asked for meanwhile (Esc, closing) ends the scan.
class MainScanHost : public Scan::IScanHost {
public:
    MainScanHost(TMain& main, UtilRun& run) : main_(main), run_(run) {}
    void SetStatus(const std::string& text) override { main_.SetStatus(text); }
    void SetProgressRange(std::int64_t maximum) override {
        maximum_ = maximum;
        done_ = 0;
        main_.ProgressBar->setValue(0);
    }
    void AdvanceProgress(int count) override {
        done_ += count;
        if (maximum_ > 0) main_.ProgressBar->setValue(static_cast<int>(std::min<std::int64_t>(done_ * 1000 / maximum_, 1000)));
    }
    bool Cancelled() override { return !run_.Progress(done_, maximum_); }
    void ShowError(const std::string& message) override { Gui::ShowErrorMessage(message); }
    void ShowWarning(const std::string& message) override { Gui::ShowWarningMessage(message); }

private:
    TMain& main_;
    UtilRun& run_;
    std::int64_t maximum_ = 0;
    std::int64_t done_ = 0;
};

}  // namespace

void TMain::ShowWindow(QWidget* window) {
    if (!window) return;
    window->show();
    if (!window->property("velmorFitted").toBool()) {
        // Once its frame is known: a window placed from the project, or of its designed size on a
        // small screen, is brought wholly inside the screen.
        window->setProperty("velmorFitted", true);
        Gui::PlaceWindow(window, Gui::WindowPlacement(window, win_parms_struct{}));
    }
    window->raise();
    window->activateWindow();
}

bool TMain::EnsureDataLoaded(const char* window) {
    if (App::ProjectState().DataLoaded || LoadDatabase()) return true;
    if (window && !loadStopNote_.empty()) SetStatus(loadStopNote_ + "; the " + window + " was not opened");
    return false;
}

void TMain::SetupBtnClick() {
    App::WriteUseLog(PRODUCT_CODE, "SETUP");
    ShowWindow(SetupForm);
}

void TMain::MapBtnClick() {
    App::WriteUseLog(PRODUCT_CODE, "MAP");
    if (!EnsureDataLoaded("map") || !MapForm) return;
    // The survey and the listed background graphics as they are now (a Setup apply or another
    // project may have changed them since the map was last shown).
    MapForm->ShowSurvey();
    ShowWindow(MapForm);
}

void TMain::DatabaseBtnClick() {
    App::WriteUseLog(PRODUCT_CODE, "DATABASE");
    if (!EnsureDataLoaded("database window")) return;
    if (App::CreateWaitingForm("TDatabase")) WireDatabase();
    ShowWindow(DatabaseForm);
}

void TMain::DatabaseStoreChanged() {
    UpdateDatabaseCounts(true);
    ListStoreLinesAgain();
    if (MapForm && MapForm->isVisible()) MapForm->RedrawMap();
}

void TMain::QCBtnClick() {
    App::WriteUseLog(PRODUCT_CODE, "QC");
    if (!EnsureDataLoaded("QC window")) return;
    if (App::CreateWaitingForm("TQC")) WireQC();
    ShowWindow(QCForm);
}

void TMain::ReplayBtnClick() {
    App::WriteUseLog(PRODUCT_CODE, "REPLAY");
    if (App::CreateWaitingForm("TReplayControl")) WireReplayControl();
    ShowWindow(ReplayControl);
}

namespace {

void EnableTool(QToolButton* button, bool available, const char* hint) {
    button->setEnabled(available);
    button->setToolTip(QString::fromUtf8(hint) + (available ? QString() : QStringLiteral(" (not available yet)")));
}

}  // namespace

void TMain::SetIntersectionTool(std::function<void()> run) {
    intersectionTool_ = std::move(run);
    EnableTool(IntersectBtn, static_cast<bool>(intersectionTool_), "Compute intersections");
}

void TMain::SetCurrentTool(std::function<void()> open) {
    currentTool_ = std::move(open);
    EnableTool(CurrentBtn, static_cast<bool>(currentTool_), "Currents");
}

void TMain::IntersectBtnClick() {
    App::WriteUseLog(PRODUCT_CODE, "INTERSECTION");
    if (intersectionTool_ && EnsureDataLoaded()) RunLongWork("Intersection computation", intersectionTool_);
}

void TMain::CurrentBtnClick() {
    App::WriteUseLog(PRODUCT_CODE, "CURRENT");
    if (currentTool_ && EnsureDataLoaded()) currentTool_();
}

void TMain::ScanBtnClick() {
    App::WriteUseLog(PRODUCT_CODE, "SCAN");
    if (!EnsureDataLoaded()) return;
    Scan::scan_result result;
    RunLongWork("Scan", [&] {
        UtilRun run(*this, std::string());
        session_->ReadFileHeaders();
        ShowHeaders();
        App::OpenProjectState& state = App::ProjectState();
        MainScanHost host(*this, run);
        App::ResolvedProjectPaths paths(state);
        // A report named inside a folder the project has not made yet gets its folder.
        const std::string folder = Utils::ExtractDirectory(state.ProjParms.Report_File);
        if (!state.ProjParms.Report_File.empty() && !folder.empty()) Utils::ForceDirectory(folder);
        // The Scan replaces its last report unasked; a file of the project named as the report
        // (Setup's browser picks existing files) is asked about, and No runs no Scan.
        if (state.HoldsFile(state.ProjParms.Report_File) && !Gui::MayReplaceFile(state.ProjParms.Report_File)) return;
        result = Scan::RunScan(state, host);
    });
    if (!result.completed && !result.stopped) return;
    SetStatus("Loading report file");
    // A large report is laid out in steps while the window goes on: it does not hold the Scan's end.
    auto* view = new TLogView(this, result.reportPath, false, false, true);
    view->show();
    view->LoadFileInSteps();
    view->setWindowTitle(Gui::ShownText("Format Compliance and Record Integrity: " + result.reportPath));
    scanReport_ = view;
    // A stopped scan's report holds what was checked and ends with where it stopped.
    SetStatus(result.stopped ? result.stopNote : std::string());
    const char* const offers[] = {"Shot Gather file:\n\n", "Receiver Gather file:\n\n", "Relation Summary result file:\n\n"};
    for (const std::string& file : result.sideFiles) {
        std::error_code error;
        if (!std::filesystem::exists(file, error)) continue;
        const std::string ending = Utils::ExtractFileName(file);
        const char* offer = ending.ends_with(".ShotGather.csv")   ? offers[0]
                            : ending.ends_with(".RcvrGather.csv") ? offers[1]
                                                                  : offers[2];
        if (Gui::ShowInformationMessage(offer + file + "\n\nOpen file?", Gui::MB_YESNO) != Gui::IDYES) continue;
        Gui::OpenWithDesktop(file);
    }
}

void TMain::MainMenuToolsOptionsClick() {
    App::ApplicationSettings options;
    options.DatabasesPanelVisible = true;
    // Starting with the desktop session is the autostart entry itself, not a stored setting.
    options.LaunchOnStartupPanelVisible = true;
    options.RunApplicationAtWindowsStartup = Utils::RunsAtStartup();
    {
        Settings settings;
        options.UpdateCheckFrequency = settings.GetUpdateCheckFrequency();
        options.DatabasesFolder = settings.GetDatabasesFolder();
    }
    Gui::TApplicationSettingsForm form(nullptr, options);
    if (!form.Execute()) return;
    const App::ApplicationSettings chosen = form.GetSettings();
    Settings settings;
    settings.SetUpdateCheckFrequency(chosen.UpdateCheckFrequency);
    settings.SetDatabasesFolder(chosen.DatabasesFolder);
    std::string error;
    if (chosen.RunApplicationAtWindowsStartup != options.RunApplicationAtWindowsStartup &&
        !Utils::SetRunAtStartup(chosen.RunApplicationAtWindowsStartup, &error))
        ShowError(error);
}

void TMain::RestorePrinter() {
    // A printer that is gone since it was chosen gives way to the system's default.
    const std::string stored = Settings().GetDefaultPrinterName();
    printerName_ = QPrinterInfo::availablePrinterNames().contains(QString::fromStdString(stored)) ? stored : std::string();
}

void TMain::StorePrinter() { Settings().SetDefaultPrinterName(printerName_); }

void TMain::MainMenuFilePrinterSetupClick() {
    QPrinter printer;
    if (!printerName_.empty()) printer.setPrinterName(QString::fromStdString(printerName_));
    QPrintDialog dialog(&printer, this);
    Gui::ModalQuestion question;
    question.Kind = Gui::ModalKind::Options;
    question.Title = "Printer Setup";
    if (Gui::RunModalDialog(dialog, question, nullptr) != 1) return;
    printerName_ = printer.printerName().toStdString();
}

void TMain::MainMenuFileExitClick() { close(); }

void TMain::ShowAbout() {
    App::AboutInfo info;
    info.Title = Utils::GetProductName() + " " + Utils::GetVersionText();
    Gui::ShowAboutBox(windowTitle().toStdString(), info);
}

void TMain::CheckForUpdatesRequested() { CheckForUpdatesNow(); }

void TMain::SetUpdateFetcher(std::unique_ptr<App::IUpdateFetcher> fetcher) { updateFetcher_ = std::move(fetcher); }

void TMain::RunAutomaticUpdateCheck() {
    Settings settings;
    if (App::IsUpdateCheckDue(settings.GetUpdateCheckFrequency(), settings.GetLastUpdateCheck(), Utils::LocalNow()))
        RunUpdateCheck(false);
}

void TMain::CheckForUpdatesNow() { RunUpdateCheck(true); }

void TMain::RunUpdateCheck(bool tellWhenNone) {
    if (updateCheckRunning_) return;
    if (!updateFetcher_) updateFetcher_ = std::make_unique<App::NetworkUpdateFetcher>();
    updateCheckRunning_ = true;
    if (tellWhenNone) SetStatus("Checking for updates");
    // The answer comes later; the window goes on meanwhile.
    App::CheckForUpdate(*updateFetcher_, Settings().GetUpdateCheckAddress(), Utils::GetVersionText(),
                        [this, tellWhenNone](const App::update_check_result& result) {
                            updateCheckRunning_ = false;
                            Settings().SetLastUpdateCheck(Utils::LocalNow());
                            ShowUpdateResult(result, tellWhenNone);
                        });
}

void TMain::ShowUpdateResult(const App::update_check_result& result, bool tellWhenNone) {
    if (tellWhenNone) SetStatus(result.Checked ? std::string() : "Update check failed: " + result.Error);
    if (result.NewVersion) {
        if (Gui::ShowInformationMessage("There is a new version available, would you like to see what's new?",
                                        Gui::MB_YESNO) != Gui::IDYES)
            return;
        TWebUpdateForm form(this, Utils::GetProductName());
        form.ShowVersionStatus(result);
        form.Execute();
    } else if (tellWhenNone) {
        Gui::ShowInformationMessage("There are no updates available at the moment.");
    }
}
