// The Utilities menu, the Intersection button and the file-change notices of the main window: thin
// handlers over the rules of the Util* units.
#include "main/MainForm.h"

#include "app/PathUtils.h"
#include "app/UseLog.h"
#include "database/ui/ExternalProcessForm.h"
#include "database/ui/SPSEditForm.h"
#include "domain/SPSFileData.h"
#include "domain/SPSUtils.h"
#include "gui/BusyCursor.h"
#include "gui/DesktopOpen.h"
#include "gui/DialogForm.h"
#include "gui/DialogUtils.h"
#include "gui/LogViewForm.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "gui/ReplaceQuestion.h"
#include "gui/SPSFormatDialog.h"
#include "main/UtilBathymetry.h"
#include "main/UtilConvert.h"
#include "main/UtilDialogs.h"
#include "main/UtilFileWatch.h"
#include "main/UtilHeaders.h"
#include "main/UtilIntersection.h"
#include "main/UtilPointRange.h"
#include "main/UtilRun.h"
#include "main/UtilSplit.h"
#include "map/ui/MapForm.h"
#include "project/ModuleData.h"
#include "project/OpenProjectState.h"
#include "project/ui/SetupForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>

#include <filesystem>

namespace {

// Captions and patterns alternate between the bars; semicolons part the patterns of one entry.
constexpr const char* SPS_FILTER =
    "SPS Files (*.s*, *.r*, *.x*)|*.s*;*.r*;*.x*|SPS Files (*.s*)|*.s*|SPS Files (*.r*)|*.r*|SPS Files "
    "(*.x*)|*.x*|Zip Files (*.zip)|*.zip|All Files (*.*)|*.*";
constexpr const char* P190_FILTER = "P1/90 Files (*.p*)|*.p*|All Files (*.*)|*.*";

// The first of the source, receiver and auxiliary folders that exists.
std::string StartFolder() {
    const App::OpenProjectState& state = App::ProjectState();
    for (int kind : {App::KIND_SOURCE, App::KIND_RECEIVER, App::KIND_AUXILIARY}) {
        const std::string folder = state.ResolvedFolder(kind);
        std::error_code error;
        // The overload with an error code gives false for a path that cannot be examined instead
        // of throwing, so the search goes on to the next kind.
        if (!folder.empty() && std::filesystem::is_directory(folder, error)) return folder;
    }
    // With no folder found, PickFiles leaves the dialog's starting folder alone.
    return {};
}

// Several files from the open dialog; a responder answers with the paths separated by line feeds.
bool PickFiles(QWidget* owner, const char* title, const char* filter, std::vector<std::string>& files) {
    QFileDialog dialog(owner, QString::fromUtf8(title));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(Gui::ToNameFilters(filter));
    dialog.setProperty("velmorFilter", QString::fromUtf8(filter));
    const std::string folder = StartFolder();
    if (!folder.empty()) Gui::SetFileDialogFolder(dialog, folder + "/", folder);
    // Cleared before the dialog runs, so a cancelled choice leaves the list empty and not with
    // older paths.
    files.clear();
    if (Gui::HasModalResponder()) {
        std::string chosen;
        if (!Gui::RunFileDialog(dialog, chosen)) return false;
        std::size_t start = 0;
        // Start may equal the size: substr then gives an empty string, which is skipped. "a\n\nb"
        // gives "a" (start 0), nothing (start 2) and "b" (start 3), where the missing line feed
        // ends the loop.
        while (start <= chosen.size()) {
            const std::size_t end = chosen.find('\n', start);
            const std::string path = chosen.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!path.empty()) files.push_back(path);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    } else {
        if (dialog.exec() != QDialog::Accepted) return false;
        for (const QString& f : dialog.selectedFiles()) files.push_back(f.toStdString());
    }
    // True guarantees at least one path; RunSplit relies on this when it takes the first one.
    return !files.empty();
}

// Asks for the SPS revision of one file in the form the Util* units expect: 1, 2, or -1 for any
// other outcome. The variable remembered belongs to the caller and is passed through by reference,
// so what the dialog stores there is still present at the next question of the same run.
int AskRevision(const std::string& name, int& remembered) {
    int revision = -1;
    AskSPSFormatRevision(name, revision, remembered);
    return revision == 1 || revision == 2 ? revision : -1;
}

// The messages of a run, one box for the errors and one for the warnings.
void ShowRunMessages(const MainUtil::RunResult& result) {
    const auto joined = [](const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines) text += (text.empty() ? "" : "\n") + l;
        return text;
    };
    if (!result.Errors.empty()) Gui::ShowErrorMessage(joined(result.Errors));
    if (!result.Warnings.empty()) Gui::ShowWarningMessage(joined(result.Warnings));
}

// Refuses a second start of a command while it runs.
class RunGuard {
public:
    // refused_ takes the old value of the flag before the body sets it; this is how the destructor
    // later tells a guard that took the flag from one that found it taken. The constructor cannot
    // end the command itself, so the caller must ask Refused() and return.
    explicit RunGuard(bool& flag) : flag_(flag), refused_(flag) {
        if (refused_)
            Gui::ShowInformationMessage("Process is already running");
        else
            flag_ = true;
    }
    // A refused guard leaves the flag alone, since it belongs to the run still under way; clearing
    // it here would let a third start through. Otherwise the flag is released on every way out of
    // the command, early returns included.
    ~RunGuard() {
        if (!refused_) flag_ = false;
    }
    bool Refused() const { return refused_; }

private:
    // A reference, so the flag must outlive the guard. The flags used below are variables of the
    // file and do.
    bool& flag_;
    bool refused_;
};

// The question before an output replaces a file; remembers whether a file of the open project was
// replaced, which the program must then read again, and which loaded files gave up their unsaved
// edits at the question.
class ReplaceQuestions {
public:
    // The returned function holds a pointer to this object, which must therefore stay alive and in
    // place until the run has asked its last question. The callers declare it outside the block of
    // the run and call Settle after that block.
    MainUtil::ReplaceAsker Asker() {
        return [this](const std::string& path, const std::string& lost) {
            const App::OpenProjectState& state = App::ProjectState();
            const bool project = state.HoldsFile(path);
            // Read before the question is put, because a yes gives up the edits and they could no
            // longer be found afterwards.
            const bool edited = Gui::HoldsUnsavedEdits(path);
            const bool yes = Gui::MayReplaceFile(path, lost);
            // Once true it stays true: replacing a project file and then a file outside the
            // project still calls for a reload.
            projectFileReplaced_ = projectFileReplaced_ || (yes && project);
            if (yes && edited) editsGivenUp_.push_back(path);
            return yes;
        };
    }
    // After the run: the store, counts and records shown follow the new files.
    void Settle(TMain& main) const {
        // A run that replaced no file of the project costs no reload, and its list of given-up
        // edits is then not passed on.
        if (projectFileReplaced_) main.ReadChangedProjectFiles(editsGivenUp_);
    }

private:
    bool projectFileReplaced_ = false;
    std::vector<std::string> editsGivenUp_;
};

// One flag for each split mode, indexed by the mode itself in RunSplit, so different modes do not
// shut each other out. The mode constants have to stay within 0 to 2.
bool SplitRunning[3] = {false, false, false};
bool BathymetryRunning = false;

}  // namespace

// Fills the menu in the order shown, keeping the actions in members, and then creates the file
// watcher with its two handlers. Until this has run there is no watcher, which is why
// WatchLoadedFiles and LogViewSaved test for it.
void TMain::BuildUtilitiesMenu() {
    UtilitiesMenu->menuAction()->setEnabled(true);
    auto add = [this](const char* caption, auto handler) {
        QAction* action = UtilitiesMenu->addAction(QString::fromUtf8(caption));
        // The window is the context of the connection, so Qt ends the connection when the window
        // is destroyed and no handler runs with a dead this.
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    MainMenuUtilitiesAttachHeader = add("Attach Header", [this] { UtilitiesClick(MainUtil::ATTACH_HEADER); });
    MainMenuUtilitiesAttachHeader->setToolTip(QStringLiteral("Attach header to all database files"));
    MainMenuUtilitiesRemoveHeaders = add("Remove Headers", [this] { UtilitiesClick(MainUtil::REMOVE_HEADERS); });
    MainMenuUtilitiesRemoveHeaders->setToolTip(QStringLiteral("Remove header from all database files"));
    MainMenuUtilitiesUnixtoDOS = add("Unix to DOS", [this] { UtilitiesClick(MainUtil::UNIX_TO_DOS); });
    // Created but hidden: the member still points to a valid action, and the command can be shown
    // without further wiring.
    MainMenuUtilitiesUnixtoDOS->setVisible(false);
    UtilitiesMenu->addSeparator();
    MainMenuUtilitiesExporttoShapeFile =
        add("Export to Shape File", [this] { MainMenuUtilitiesExporttoShapeFileClick(); });
    MainMenuUtilitiesSPStoP190 = add("SPS to P1/90", [this] { MainMenuUtilitiesSPStoP190Click(); });
    MainMenuUtilitiesP190toSPS = add("P1/90 to SPS", [this] { MainMenuUtilitiesP190toSPSClick(); });
    SPS10toSPS211 = add("SPS 1.0 to SPS 2.1", [this] { SPS10toSPS211Click(); });
    UtilitiesMenu->addSeparator();
    SplitbyLineName = add("Split by Line Name", [this] { SplitbyLineNameClick(); });
    SplitbyPointIndex = add("Split by Point Index", [this] { SplitbyPointIndexClick(); });
    SplitbyPointCode = add("Split by Point Code", [this] { SplitbyPointCodeClick(); });
    UtilitiesMenu->addSeparator();
    BathymetricCorrections = add("Bathymetric Corrections", [this] { BathymetricCorrectionsClick(); });
    UtilitiesMenu->addSeparator();
    ExtractPointRange = add("Extract Point Range", [this] { ExtractPointRangeClick(); });
    // This separator is hidden along with the entry that follows it, so the menu does not end in a
    // stray line.
    UtilitiesMenu->addSeparator()->setVisible(false);
    MainMenuUtilitiesEditwithQVXExclusionList =
        add("Edit with QVX Exclusion List", [this] { MainMenuUtilitiesEditwithQVXExclusionListClick(); });
    MainMenuUtilitiesEditwithQVXExclusionList->setVisible(false);
    // A QMenu does not show the tool tips of its actions unless this is set; without it the texts
    // given above would not appear.
    UtilitiesMenu->setToolTipsVisible(true);


    FileWatcher = new TFileChangeWatcher(this);
    FileWatcher->SetReloadHandler([this] { ReadChangedProjectFiles(); });
    // Only the pages' folder lists: the project lists keep what the user chose.
    FileWatcher->SetRefreshHandler([] {
        // The handler runs from a timer, at a moment when the Setup window need not exist.
        if (!SetupForm) return;
        // The auxiliary kind is absent here just as its folder is absent from the watch in
        // WatchLoadedFiles; the two places must agree.
        for (int kind : {App::KIND_SOURCE, App::KIND_RECEIVER, App::KIND_RELATION}) SetupForm->FillFolderFileList(kind, true);
    });
}

void TMain::MainMenuUtilitiesEditwithQVXExclusionListClick() {
    if (!EnsureDataLoaded()) return;
    // Each click opens a window of its own. The main window must be its parent, because
    // ListStoreLinesAgain finds these windows among the main window's children; the
    // delete-on-close attribute frees each one when it is closed.
    auto* window = new TSPSEdit(this, App::ProjectState());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

void TMain::ListStoreLinesAgain() {
    // children() gives direct children only, so an edit window placed under another parent would
    // miss the notice and keep showing old lines.
    for (QObject* child : children())
        if (auto* window = dynamic_cast<TSPSEdit*>(child)) window->StoreChanged();
}

// Reads the project again after its files changed on disk. The list of given-up edits is held in a
// member just for the length of the load and emptied afterwards, so that a later load does not act
// on it. The shown file headers are read again even when no data is loaded.
void TMain::ReadChangedProjectFiles(const std::vector<std::string>& editsGivenUp) {
    editsGivenUp_ = editsGivenUp;
    if (App::ProjectState().DataLoaded) LoadDatabase();
    editsGivenUp_.clear();
    ReadShownFileHeaders();
}

// The result of the run is not asked for: a run that was stopped or met errors may still have
// replaced some files, so loaded data is read again in any case.
void TMain::UtilitiesClick(int tag) {
    ProcessDatabaseFiles(tag, nullptr);
    if (App::ProjectState().DataLoaded) LoadDatabase();
}

// Runs one header operation over the files shown in the Setup window. A header text passed in
// replaces the file dialog and matters for attaching only; the other operations ask for
// confirmation first. True means that the whole list was gone through without an error; a
// cancelled question, an unreadable header file, a stop or a single failed file gives false.
bool TMain::ProcessDatabaseFiles(int operation, const std::vector<std::string>* headerText) {
    std::vector<std::string> header;
    if (operation == MainUtil::ATTACH_HEADER) {
        if (headerText) {
            header = *headerText;
        } else {
            QFileDialog dialog(this, QStringLiteral("Select Header File"));
            dialog.setFileMode(QFileDialog::ExistingFile);
            const char* filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
            dialog.setNameFilters(Gui::ToNameFilters(filter));
            dialog.setProperty("velmorFilter", QString::fromUtf8(filter));
            const std::string folder = App::ProjectState().ResolvedFolder(App::KIND_SOURCE);
            Gui::SetFileDialogFolder(dialog, folder + "/", folder);
            std::string chosen, error;
            if (!Gui::RunFileDialog(dialog, chosen)) return false;
            // The header is read before the first project file is touched, so an unreadable one
            // ends the command with nothing rewritten.
            if (!MainUtil::ReadHeaderFile(chosen, header, error)) {
                Gui::ShowErrorMessage(error);
                return false;
            }
        }
    } else if (Gui::ShowWarningMessage(MainUtil::HeaderOperationWarning(operation), Gui::MB_OKCANCEL) != Gui::IDOK) {
        return false;
    }
    // The files the Setup window lists, applied or not.
    App::OpenProjectState shown;
    // A local state takes the Setup window's lists, so the open project's own state is not
    // altered. Names and folders below are both taken from it, so that a file name is not joined
    // to the folder of other settings.
    ShownProject(shown);
    std::vector<MainUtil::ProjectDataFile> files;
    for (int kind : {App::KIND_SOURCE, App::KIND_RECEIVER, App::KIND_RELATION})
        for (const file_data_struct& f : shown.KindFiles(kind))
            files.push_back({kind, Utils::CombinePath(shown.ResolvedFolder(kind), f.FileName)});
    MainUtil::HeaderRunResult result;
    {
        // The block ends the run before the messages and the reading of headers below. The same
        // object serves as the progress through which the rewriting learns of a stop.
        UtilRun run(*this, std::string("Stop ") + MainUtil::HeaderOperationName(operation) + "?");
        result = MainUtil::ProcessDatabaseFiles(operation, header, files, &run);
    }
    ShowRunMessages(result);
    // The conversion changes line ends and leaves the header records as they were, so the shown
    // headers are still right.
    if (operation != MainUtil::UNIX_TO_DOS) ReadShownFileHeaders();
    Gui::ShowInformationMessage(MainUtil::HeaderRunMessage(operation, result));
    return result.Errors.empty() && !result.Cancelled;
}

namespace {

// The common course of the three conversions. All questions that can end the command come before
// the run, so leaving at one of them writes nothing. After the run the project is brought up to
// date first, and only then are messages shown.
void RunConversion(TMain& main, int kind) {
    std::vector<std::string> files;
    const bool p190 = kind == MainUtil::CONVERT_P190_TO_SPS;
    if (!PickFiles(&main, p190 ? "Open P1/90 File" : "Open SPS File", p190 ? P190_FILTER : SPS_FILTER, files)) return;
    std::string codes;
    if (p190) {
        const DialogResult answer =
            TDialog::InputString(&main, "P1 Records", "Enter P1 records to be included in the conversion:", "VSCETZG");
        // An empty list of record types is treated like a cancel.
        if (!answer.Ok || answer.Text1.empty()) return;
        // Keeps at most 255 characters; a shorter answer passes unchanged.
        codes = answer.Text1.substr(0, 255);
    }
    // The points are in the project's CRS: their shapefiles say so in a ".prj".
    Domain::ProjectionSummary projection;
    // The project's projection is looked up only for shapefiles. When the lookup fails,
    // ConvertFiles gets a null pointer and the closing text is told that there is no CRS.
    const bool hasCRS = kind == MainUtil::CONVERT_TO_SHAPEFILE && main.Session().GetModuleData().ProjectPrjSummary(projection);
    MainUtil::RunResult result;
    ReplaceQuestions replace;
    {
        UtilRun run(main, "Stop the conversion?");
        result = MainUtil::ConvertFiles(kind, files, codes, AskRevision, replace.Asker(), &run,
                                        hasCRS ? &projection : nullptr);
    }
    // Comes before the message boxes, so the program already holds the new files while a box waits
    // for its answer.
    replace.Settle(main);
    // Warnings alone, in a run that went to its end, open no box here; they are shown together
    // with errors or after a stop.
    if (!result.Errors.empty() || result.Cancelled) ShowRunMessages(result);
    // A stopped run is reported as stopped even if it also had errors; the general warning is for
    // runs that reached their end.
    if (result.Cancelled) Gui::ShowInformationMessage(MainUtil::StoppedText("The conversion", result));
    else if (!result.Errors.empty()) Gui::ShowWarningMessage(MainUtil::ConversionWarning(kind));
    // Tested apart from the outcome above: an export that was stopped or failed in part still
    // names the shapefiles it did write.
    if (kind == MainUtil::CONVERT_TO_SHAPEFILE && !result.Written.empty())
        Gui::ShowInformationMessage(MainUtil::ShapefilesWrittenText(result.Written, hasCRS));
}

}  // namespace

void TMain::MainMenuUtilitiesExporttoShapeFileClick() { RunConversion(*this, MainUtil::CONVERT_TO_SHAPEFILE); }
void TMain::MainMenuUtilitiesSPStoP190Click() { RunConversion(*this, MainUtil::CONVERT_SPS_TO_P190); }
void TMain::MainMenuUtilitiesP190toSPSClick() { RunConversion(*this, MainUtil::CONVERT_P190_TO_SPS); }

// Converts the chosen files and puts the outcome into a report window instead of message boxes.
// The revisions are settled first, because the settled list decides which line number positions
// must be asked for.
void TMain::SPS10toSPS211Click() {
    std::vector<std::string> paths;
    if (!PickFiles(this, "Open SPS File", SPS_FILTER, paths)) return;
    std::vector<MainUtil::Rev2File> files;
    if (!MainUtil::SettleRev2Files(paths, AskRevision, files)) return;
    bool needSource = false, needReceiver = false;
    MainUtil::NeededPositions(files, needSource, needReceiver);
    MainUtil::Rev2Positions positions;
    // Repeats the question until the answer can be parsed; "1,10" stands for start 1 and length
    // 10. A cancel or an empty answer gives false, which ends the whole command before anything is
    // converted.
    const auto ask = [this](const char* caption, int& start, int& length) {
        for (;;) {
            const DialogResult answer =
                TDialog::InputString(this, caption, "Enter start character number and length, comma separated:", "1,10");
            if (!answer.Ok || answer.Text1.empty()) return false;
            if (MainUtil::ParseLineNumberPosition(answer.Text1, start, length)) return true;
            Gui::ShowErrorMessage("Enter start character number and length separated by a comma");
        }
    };
    // Asked only when the chosen files need it, so a batch without source files goes straight to
    // the receiver question or the run.
    if (needSource && !ask("Source line number position in name", positions.SourceStart, positions.SourceLength)) return;
    if (needReceiver &&
        !ask("Receiver line number position in name", positions.ReceiverStart, positions.ReceiverLength))
        return;
    std::vector<std::string> report;
    MainUtil::RunResult result;
    ReplaceQuestions replace;
    {
        UtilRun run(*this, "Stop the conversion?");
        result = MainUtil::ConvertSPS10Batch(files, positions, report, replace.Asker(), &run);
    }
    replace.Settle(*this);
    // Added last, so the report of the files already converted stands before the note on the stop.
    if (result.Cancelled) report.push_back(MainUtil::StoppedText("The conversion", result));
    auto* view = new TLogView(this);
    view->setWindowTitle(QStringLiteral("File format conversion report"));
    view->AddLines(report);
    view->MoveCaretToStart();
    view->show();
}

namespace {

void RunSplit(TMain& main, int mode) {
    // Taken before the file dialog opens, so a second start of the same mode is refused during the
    // choice of files as well as during the run.
    RunGuard guard(SplitRunning[mode]);
    if (guard.Refused()) return;
    std::vector<std::string> files;
    if (!PickFiles(&main, "Open SPS File", SPS_FILTER, files)) return;
    MainUtil::SplitRunResult result;
    ReplaceQuestions replace;
    {
        UtilRun run(main, "Stop splitting?");
        result = MainUtil::SplitSPSFiles(mode, files, AskRevision, replace.Asker(), &run);
    }
    replace.Settle(main);
    ShowRunMessages(result);
    if (result.Cancelled) Gui::ShowInformationMessage(MainUtil::StoppedText("Splitting", result));
    // The folder of the first input, where the piece folders are.
    const std::string folder = Utils::ExtractDirectory(files.front());
    // The folder opens even after a stop or errors, since finished pieces may be there. A bare
    // file name has no folder part and opens nothing.
    if (!folder.empty()) Gui::OpenWithDesktop(folder);
}

}  // namespace

void TMain::SplitbyLineNameClick() { RunSplit(*this, MainUtil::SPLIT_BY_LINE_NAME); }
void TMain::SplitbyPointIndexClick() { RunSplit(*this, MainUtil::SPLIT_BY_POINT_INDEX); }
void TMain::SplitbyPointCodeClick() { RunSplit(*this, MainUtil::SPLIT_BY_POINT_CODE); }

// Collects files, parameters and tides, in that order, before the first file is corrected; each
// step can end the command, and the guard then frees the flag.
void TMain::BathymetricCorrectionsClick() {
    RunGuard guard(BathymetryRunning);
    if (guard.Refused()) return;
    std::vector<std::string> files;
    if (!PickFiles(this, "Open SPS File", SPS_FILTER, files)) return;
    // The window of the database's external processes, so a tide file in any of its formats is read.
    TExternalProcessForm form(this, App::ProjectState().ProjectFilePath, Domain::TideCorrectionMode);
    if (!form.Execute()) return;
    const Domain::ExprocParms chosen = form.GetParms();
    // The parameters are kept in two forms: the converted ones are checked and drive the
    // correction, while ReadTides takes the dialog's own.
    const MainUtil::BathyParms parms = MainUtil::BathyParmsFrom(chosen);
    // An empty text means that no problem was found.
    const std::string problem = MainUtil::CheckBathyParms(parms);
    if (!problem.empty()) {
        Gui::ShowErrorMessage(problem);
        return;
    }
    std::vector<MainUtil::TideRecord> tides;
    // Without a tide correction no tide file is read, and CorrectSPSFiles receives an empty list.
    if (parms.ApplyTide) {
        std::vector<std::string> errors;
        const bool read = MainUtil::ReadTides(chosen, tides, errors);
        // Errors and success are judged apart: tides that were read in spite of some errors are
        // reported and still used, and only a false result ends the command.
        if (!errors.empty()) {
            // A result made just to carry the errors, so that ShowRunMessages joins them into one
            // box.
            MainUtil::RunResult shown;
            shown.Errors = errors;
            ShowRunMessages(shown);
        }
        if (!read) return;
    }
    MainUtil::BathyRunResult result;
    ReplaceQuestions replace;
    {
        UtilRun run(*this, "Stop the corrections?");
        result = MainUtil::CorrectSPSFiles(files, parms, tides, AskRevision, replace.Asker(), &run);
    }
    replace.Settle(*this);
    ShowRunMessages(result);
    // Set by BathyRunMessage through the reference; it decides which kind of box shows the text.
    bool warning = false;
    const std::string message = MainUtil::BathyRunMessage(result, warning);
    warning ? Gui::ShowWarningMessage(message) : Gui::ShowInformationMessage(message);
}

// Asks for the files and then for the range, and a cancel at either leaves everything as it was.
void TMain::ExtractPointRangeClick() {
    std::vector<std::string> files;
    if (!PickFiles(this, "Open SPS File", SPS_FILTER, files)) return;
    TPointRange dialog(this);
    if (!dialog.Execute()) return;
    const MainUtil::PointRange range = dialog.GetRange();
    MainUtil::PointRangeRunResult result;
    ReplaceQuestions replace;
    {
        UtilRun run(*this, "Stop the extraction?");
        result = MainUtil::ExtractPointRange(files, range, AskRevision, replace.Asker(), &run);
    }
    replace.Settle(*this);
    ShowRunMessages(result);
    // The two counts are given only for a run that reached its end; a stopped one gets the text on
    // the stop instead.
    Gui::ShowInformationMessage(result.Cancelled ? MainUtil::StoppedText("The extraction", result)
                                                 : "Files processed: " + std::to_string(result.Processed) +
                                                       "\n\nFiles not processed: " + std::to_string(result.NotProcessed));
}

void TMain::RunIntersection() {
    // The button has logged the use and loaded the data.
    IntersectBtn->setEnabled(false);
    App::OpenProjectState& state = App::ProjectState();
    MainUtil::IntersectionResult result;
    {
        UtilRun run(*this, "Abort intersection computation?");
        // The work list holds pointers into the lines of the loaded files, so the store must not
        // be reloaded or changed until the computation returns.
        result = MainUtil::ComputeIntersections(MainUtil::IntersectionWorkList(state), &run);
    }
    // Also done after a stop: the crossings found up to then replace those of the previous run, so
    // the store and the report below show the same set.
    MainUtil::FillIntersectionStore(state, result);
    // One message however many pairs failed; the crossings of the other pairs are still stored and
    // reported.
    if (result.FailedPairs > 0) Gui::ShowErrorMessage("Error computing intersections");
    auto* view = new TLogView(this);
    view->setWindowTitle(QStringLiteral("Intersection report"));
    view->AddLines(MainUtil::IntersectionReport(result));
    view->MoveCaretToStart();
    view->show();
    // The map draws the crossings.
    if (MapForm && MapForm->isVisible()) MapBtnClick();
    IntersectBtn->setEnabled(true);
}

// Hands the watcher the present files and folders. SetWatched replaces its whole list, so this has
// to be called again whenever the loaded files or the project's folders change.
void TMain::WatchLoadedFiles() {
    if (!FileWatcher) return;
    App::OpenProjectState& state = App::ProjectState();
    std::vector<std::string> loaded, folders;
    for (int kind = 0; kind < App::SPS_FILE_KIND_COUNT; ++kind) {
        const auto& kindSlots = state.Files(kind);
        // The count bounds the slots to look at, but a slot may be empty or its file not loaded;
        // such slots are passed over.
        for (int i = 0; i < state.LoadedFileCount[static_cast<std::size_t>(kind)]; ++i)
            if (const Domain::SPS::TFileData* file = kindSlots.Find(static_cast<std::size_t>(i)); file && file->loaded)
                loaded.push_back(file->fullPath);
        // The folders of the other kinds are watched even when none of their files is loaded, so
        // that new files there refresh the Setup lists.
        if (kind != App::KIND_AUXILIARY) folders.push_back(state.ResolvedFolder(kind));
    }
    FileWatcher->SetWatched(loaded, folders);
}

// The path is compared with the full paths given in WatchLoadedFiles. A loaded file spelled in
// another way counts here as not loaded and starts the refresh, not the reload.
void TMain::LogViewSaved(const std::string& path) {
    if (FileWatcher) FileWatcher->NotifySaved(path);
}
