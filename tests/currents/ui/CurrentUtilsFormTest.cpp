/*
 * Drives the current window by its buttons over a copy of the demo survey, and checks the
 * time-series plot's arrays on hand-made lines. The first test is one long run: it processes a CSV
 * file, writes the report, opens a second window that takes the stored copy, shows the plot and
 * lastly makes the report folder unwritable. Its steps share the open project's state, the project
 * file and the database on disk, so they cannot be reordered. Questions go to a responder that
 * records them, so no dialog waits for a user.
 */
#include "currents/ui/CurrentUtilsForm.h"

#include "currents/ui/CurrentPlot.h"
#include "tests/currents/CurrentTestSupport.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "gui/ModalResponder.h"
#include "plot/ui/TMultiplot.h"
#include "project/OpenProjectState.h"
#include "project/ProjectHost.h"
#include "project/SPSStoreLoader.h"
#include "project/VelmorProjectFile.h"
#include "support/TestSupport.h"
#include "support/DesktopRecorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Lets the loader run unattended: progress returns true, messages are dropped and a yes/no
// question gets no.
class QuietHost : public App::IProjectHost {
public:
    bool Progress(std::int64_t, std::int64_t) override { return true; }
    void ShowError(const std::string&) override {}
    void ShowWarning(const std::string&) override {}
    bool AskYesNo(const std::string&) override { return false; }
    void SetStatus(const std::string&) override {}
    void SetProgressTotal(std::int64_t) override {}
};

// The demo survey copied into the folder and loaded into the open project, as the main window does.
bool LoadDemoCopy(const fs::path& folder) {
    // Two levels up from the fixtures and then into examples/demo: /src/tests/fixtures leads to
    // /src/examples/demo. A trailing slash on the macro would use up one of the two steps.
    const fs::path demo = fs::path(VELMOR_FIXTURES_DIR).parent_path().parent_path() / "examples/demo";
    fs::create_directories(folder / "SPS");
    fs::copy_file(demo / "Demo.prj", folder / "Demo.prj");
    for (const char* name : {"Demo.s01", "Demo.r01", "Demo.x01"}) fs::copy_file(demo / "SPS" / name, folder / "SPS" / name);
    App::OpenProjectState& state = App::ProjectState();
    proj_parms_struct parms;
    // Loading into a local first leaves the open project untouched when the file cannot be read.
    if (!VelmorProjectFile((folder / "Demo.prj").string()).Load(parms)) return false;
    state.ProjParms = parms;
    state.ProjectFilePath = (folder / "Demo.prj").string();
    state.NumSFiles = static_cast<std::int32_t>(parms.S_Files.size());
    state.NumRFiles = static_cast<std::int32_t>(parms.R_Files.size());
    state.NumXFiles = static_cast<std::int32_t>(parms.X_Files.size());
    state.NumAFiles = static_cast<std::int32_t>(parms.A_Files.size());
    // The open project's state outlives a single call, so the slots are allocated only if nothing
    // has done so before.
    if (!state.SFileData.IsAllocated()) state.AllocateSlots();
    QuietHost host;
    return App::SPSStoreLoader(state, host).LoadDatabase() && state.LoadedFileCount[0] > 0;
}

// Saves a picture in the build folder for a person to look at. Nothing is asserted on it, and the
// path is returned even if the save fails.
std::string Grab(QWidget& w, const std::string& name) {
    const std::string path = (fs::path(VELMOR_BINARY_DIR) / name).string();
    w.grab().save(QString::fromStdString(path));
    return path;
}

}  // namespace

TEST(CurrentUtilsForm, RunsACsvFileOverTheDemoSurvey) {
    TestSupport::TempDir dir;
    if (!LoadDemoCopy(dir.Path() / "demo")) GTEST_SKIP() << "the demo survey could not be loaded";
    App::OpenProjectState& state = App::ProjectState();
    // A reference into the open project, so the status that processing sets on a file can be read
    // through it below.
    current_parms_struct& parms = state.ProjParms.Current;
    parms.FileFormat = 1;
    parms.Files = {Domain::current_file_struct(CurrentTest::WriteDemoCurrents(dir.Path()))};
    parms.OutputAll = false;
    std::vector<std::string> asked;
    Gui::ModalResponder previous = Gui::SetModalResponder([&](const Gui::ModalQuestion& q) {
        asked.push_back(q.Text);
        Gui::ModalAnswer a;
        a.Result = 7;  // No
        return a;
    });
    TestSupport::DesktopRecorder desktop;
    const std::vector<std::string>& opened = desktop.opened;

    TCurrentUtilsForm form(nullptr, nullptr);
    form.show();
    {
        // No files listed: the window says so instead of failing.
        const auto files = parms.Files;
        // The list is emptied only for this click and put back afterwards, because the real run
        // below needs it.
        parms.Files.clear();
        form.ProcessBtnClick();
        EXPECT_EQ(asked, std::vector<std::string>{"Select current file(s)"});
        asked.clear();
        parms.Files = files;
    }
    ASSERT_EQ(form.CurrentLineList->topLevelItemCount(), 3);
    EXPECT_EQ(form.CurrentLineList->topLevelItem(0)->text(2).toStdString(), "No data");

    form.ProcessBtnClick();
    EXPECT_TRUE(asked.empty()) << asked.front();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(form.CurrentLineList->topLevelItem(i)->text(2).toStdString(), "Complete");
    EXPECT_EQ(parms.Files[0].status, 1);
    // The CSV has one averaged speed and direction per record, hence a single cell.
    EXPECT_EQ(form.CellList->count(), 1);
    ASSERT_TRUE(fs::exists(dir.Path() / "demo/Database/QC.DB"));
    const std::string log = TestSupport::ReadFileBytes(form.ReportBase() + ".txt");
    EXPECT_NE(log.find("PROCESS"), std::string::npos);
    // With a record every minute, no shot inside the file's span is a full minute away from one,
    // so the hours and minutes stay zero.
    EXPECT_NE(log.find("max time from current data: 00:00:"), std::string::npos) << log;
    // The project file keeps the file as processed, so the next run takes the stored copy.
    proj_parms_struct saved;
    // The test itself saves nothing: the status 1 read back here shows that processing wrote the
    // project file.
    ASSERT_TRUE(VelmorProjectFile(state.ProjectFilePath).Load(saved));
    ASSERT_EQ(saved.Current.Files.size(), 1u);
    EXPECT_EQ(saved.Current.Files[0].status, 1);
    Grab(form, "current_window.png");

    form.OutputAll->setChecked(true);
    EXPECT_FALSE(form.OfflineThreshold->isEnabled());
    form.ReportBtnClick();
    // The recorded answer is No, so the report is written but the desktop recorder must see
    // nothing opened.
    EXPECT_EQ(asked, std::vector<std::string>{"Open report?"});
    EXPECT_TRUE(opened.empty());
    const std::string csv = TestSupport::ReadFileBytes(form.ReportBase() + ".csv");
    ASSERT_EQ(csv.rfind("Line Name,Line Num,SP,E,N,Water Depth,Cur_Spd (kt),Cur_Dir,Cur_XSpd (kt),Comp_dX\r\n", 0), 0u)
        << csv;
    // Every shot of the three lines: 1 m/s east against a northward course is 1.9 kt crossline.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 61);
    // The CSV's directions run from 80 to 99 degrees, at most 10 off east, so the crossline part
    // is at least 0.985 of 1.94 kt, about 1.91, and still prints as 1.9.
    EXPECT_NE(csv.find(",1.9,0.0\r\n"), std::string::npos);
    // Line 5002 holds one shot twice; both keep their current through the store.
    for (const std::string& line : form.LogLines()) EXPECT_EQ(line.find("with no current data"), std::string::npos) << line;
    Grab(form, "current_window_report.png");

    // A second window over the project as read back from its file takes the file from the QC
    // database: the file's date-time went through the project file and the table and still matches.
    ASSERT_TRUE(VelmorProjectFile(state.ProjectFilePath).Load(saved));
    state.ProjParms.Current.Files = saved.Current.Files;
    TCurrentUtilsForm again(nullptr, nullptr);
    EXPECT_EQ(again.CurrentLineList->topLevelItem(2)->text(2).toStdString(), "Complete");
    again.ProcessBtnClick();
    const auto& lines = again.LogLines();
    // The two messages tell the sources apart: one must be present and the other absent, or the
    // CSV was read again.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Read DB for file currents.csv"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "Read file currents.csv"), lines.end());

    EXPECT_EQ(form.TimeSeriesBtnClick(), nullptr) << "no viewer installed";
    // The viewer is shared by all plots, so it is removed right after the click, before the
    // assertion that could end the test.
    CurrentPlot::SetViewer([](const multiplot_parms_struct& p) { return TMultiplot::Open(p); });
    auto* plot = dynamic_cast<TMultiplot*>(form.TimeSeriesBtnClick());
    CurrentPlot::SetViewer({});
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->Model().Parms().NumPlots, 3);
    EXPECT_EQ(plot->windowTitle().toStdString(), "Current Analysis");
    plot->resize(1000, 700);
    // Lets the resize take effect before the picture is taken.
    QApplication::processEvents();
    Grab(*plot, "current_plot.png");
    plot->close();
    QApplication::processEvents();

    // A report that cannot be written offers nothing to open: the file there is not this run's. The
    // log beside it cannot be written either, and says so.
    asked.clear();
    const fs::path reports = fs::path(form.ReportBase()).parent_path();
    // An ordinary file takes the folder's place, so opening anything beneath it fails with "Not a
    // directory".
    fs::remove_all(reports);
    TestSupport::WriteFileBytes(reports, "not a folder");
    form.ReportBtnClick();
    // Comparing the whole list also proves that "Open report?" was not asked.
    EXPECT_EQ(asked, std::vector<std::string>{"The log was not written: cannot write " + form.ReportBase() +
                                              ".txt: Not a directory"});
    EXPECT_NE(form.LogLines().back().find("Current_v_doff_analysis.csv"), std::string::npos) << form.LogLines().back();
    Gui::SetModalResponder(std::move(previous));
}

TEST(CurrentPlot, NoLinesNoWindowAndOneShotLines) {
    EXPECT_EQ(CurrentPlot({}).Show(), nullptr);
    Domain::SPS::TFileData file;
    Domain::SPS::TLineData& line = file.lines.emplace_back();
    line.name = "L1";
    line.points.resize(3);
    const double deg = 3.14159265358979323846 / 180;
    const double dirs[] = {350, 10, 20};
    for (int k = 0; k < 3; ++k) {
        line.points[static_cast<std::size_t>(k)].pointNumber = 101 + k;
        line.points[static_cast<std::size_t>(k)].EditCurrent().a_dir = dirs[k] * deg;
        // The middle shot has a direction but no data, which lets the statuses below tell it from
        // its neighbours.
        line.points[static_cast<std::size_t>(k)].EditCurrent().has_data = k != 1;
    }
    // Adding a line may move the earlier ones in memory, so the reference line is not used from
    // here on.
    Domain::SPS::TLineData& single = file.lines.emplace_back();
    single.name = "L2";
    single.points.resize(1);
    multiplot_parms_struct parms = CurrentPlot({&file}).BuildParms();
    ASSERT_EQ(parms.NumPlots, 2);
    EXPECT_EQ(parms.NumPoints[1], 1);
    // Shots 101 to 103 span 2; the one-shot line adds nothing to the width.
    EXPECT_EQ(parms.XSpan, 2);
    EXPECT_NEAR(parms.YValues[0][0][0], 350, 1e-9);
    // Directions are unwrapped so that the curve does not jump at north: from 350 to 10 is a turn
    // of 20, drawn as 370, and the following 20 becomes 380. The shot without data is unwrapped as
    // well and differs by its status, 2 instead of 3.
    EXPECT_NEAR(parms.YValues[0][0][1], 370, 1e-9);
    EXPECT_NEAR(parms.YValues[0][0][2], 380, 1e-9);
    EXPECT_EQ(parms.Statuses[0][1], 2);
    EXPECT_EQ(parms.Statuses[0][2], 3);
    EXPECT_EQ(parms.ShotSummaries[0][2].shot, 103);
    // The arrays in parms belong to the caller of BuildParms here, as no plot window takes them
    // over.
    FreeMultiplotArrays(parms);
}
