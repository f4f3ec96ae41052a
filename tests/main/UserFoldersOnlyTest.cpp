// The program writes only in the user's folders. A copy of this test program stands in for the
// installed executable in a folder of its own; it runs with HOME, the XDG folders and the temporary
// folder pointed into a scratch home, starts, scans, runs QC, plots and saves; then both sides are
// listed. The folder is not made read-only (the tests may run as root, whom permissions do not stop):
// any write there shows in the listing instead.
#include "gui/MessageBoxes.h"
#include "main/MainTestSupport.h"
#include "plot/ui/TMultiplot.h"
#include "project/OpenProjectState.h"
#include "qc/ui/QCForm.h"
#include "qc/ui/TSPSList.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Every file and folder under root with its size and change time.
std::map<std::string, std::string> Listing(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), root).string();
        const bool dir = it->is_directory();
        const auto when = fs::last_write_time(it->path()).time_since_epoch().count();
        files[rel] = dir ? "dir" : std::to_string(fs::file_size(it->path())) + "@" + std::to_string(when);
    }
    return files;
}

std::set<std::string> Names(const std::map<std::string, std::string>& listing) {
    std::set<std::string> names;
    for (const auto& [name, stamp] : listing) names.insert(name);
    return names;
}

void ProcessEvents() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The part that runs in the copy (VELMOR_USER_FOLDERS_RUN set), in the program's own order: only the
// test below runs it, so it is disabled for every other run.
TEST(UserFoldersOnly, DISABLED_Run) {
    const char* survey = std::getenv("VELMOR_USER_FOLDERS_RUN");
    if (!survey) GTEST_SKIP() << "run by UserFoldersOnly.AStartScanQCPlotAndSaveWriteNothingOutside";
    const fs::path demo = survey;
    // As the user starts the program: no XDG folders, only HOME (the test main points them elsewhere).
    const TestSupport::ScopedEnv config("XDG_CONFIG_HOME", nullptr), data("XDG_DATA_HOME", nullptr);
    Gui::ScopedModalRecorder recorder;
    for (int i = 0; i < 20; ++i) recorder.QueueResult(Gui::IDNO);  // no side file is opened
    auto main = std::make_unique<TMain>();
    QCForm = new TQC();
    main->BuildReferenceDatabaseIfMissing();
    main->WireOtherForms();
    // The current project comes from the old settings file beside the executable.
    main->StartProject({}, fs::current_path().string());
    ASSERT_EQ(Settings().GetCurrentProject(), (demo / "Demo.prj").string());

    main->ScanBtn->click();
    ASSERT_TRUE(fs::exists(demo / "Reports" / "DemoScan.txt"));

    App::OpenProjectState& state = App::ProjectState();
    qc_parms_struct& source = state.ProjParms.QCParms[0];
    source.Report_Folder = (demo / "Reports").string();
    source.Report_Prefix = "P1";
    source.Parms = {{"0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", ""}};
    source.Test_Parms = {{{{"0", "5", "", "-100", "100", "", "0"}}}};
    state.ProjParms.Current_Category_QC = 0;
    QCForm->show();
    ASSERT_GT(QCForm->line_list->RowCount(), 0);
    QCForm->RunBtnClick(false);
    QCForm->line_list->SelectAllClick();
    QCForm->PlotBtn->click();
    ProcessEvents();
    bool plotted = false;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* plot = dynamic_cast<TMultiplot*>(window)) {
            plotted = true;
            plot->close();
        }
    ProcessEvents();
    EXPECT_TRUE(plotted);

    EXPECT_TRUE(main->SaveProject());
    main->close();
    ProcessEvents();
    delete QCForm;
    QCForm = nullptr;
    main.reset();
    for (const auto& q : recorder.Asked())
        EXPECT_NE(q.Icon, "Error") << q.Text;
}

TEST(UserFoldersOnly, AStartScanQCPlotAndSaveWriteNothingOutside) {
    if (std::getenv("VELMOR_USER_FOLDERS_RUN")) GTEST_SKIP();
    TestSupport::TempDir dir;
    const fs::path bin = dir.Path() / "bin";
    const fs::path home = dir.Path() / "home";
    const fs::path demo = home / "survey";
    fs::create_directories(bin);
    fs::create_directories(home / "tmp");
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    const std::string program = (bin / "test_main").string();
    fs::copy_file("/proc/self/exe", program);
    fs::permissions(program, fs::perms::owner_all);
    // A stand-in for the reference database tool, which the first start runs.
    TestSupport::WriteFileBytes(bin / "velmor-refdb", "#!/bin/sh\necho \"$@\" >\"$HOME/refdb-arguments\"\n");
    fs::permissions(bin / "velmor-refdb", fs::perms::owner_all);
    // Settings an older version kept beside the executable.
    const std::string oldSettings = "[Files]\r\nCurrentProject=" + (demo / "Demo.prj").string() +
                                    "\r\n[APPLICATION]\r\nDatabasesFolder=" + (home / "Databases").string() + "\r\n";
    TestSupport::WriteFileBytes(bin / "test_main.ini", oldSettings);

    const fs::path source = TestSupport::FixturesDir().parent_path().parent_path() / "examples/demo";
    fs::create_directories(demo / "SPS");
    fs::copy_file(source / "Demo.prj", demo / "Demo.prj");
    for (const char* name : {"Demo.s01", "Demo.r01", "Demo.x01"}) fs::copy_file(source / "SPS" / name, demo / "SPS" / name);

    const auto binBefore = Listing(bin);
    const auto buildBefore = Listing(fs::path(VELMOR_BINARY_DIR) / "tests");
    const std::string command = "cd '" + bin.string() + "' && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME='" +
                                home.string() + "' TMPDIR='" + (home / "tmp").string() + "' XDG_RUNTIME_DIR='" + (home / "run").string() +
                                "' VELMOR_USER_FOLDERS_RUN='" + demo.string() +
                                "' ./test_main --gtest_also_run_disabled_tests --gtest_filter=UserFoldersOnly.DISABLED_Run >'" + (home / "run.log").string() +
                                "' 2>&1; echo $?";
    const std::string status = TestSupport::CommandOutput(command);
    const std::string log = TestSupport::ReadFileBytes(home / "run.log");
    ASSERT_EQ(status, "0\n") << log;
    ASSERT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;

    // Beside the executable: the old settings are gone, nothing else changed.
    auto binExpected = binBefore;
    binExpected.erase("test_main.ini");
    EXPECT_EQ(Listing(bin), binExpected);
    EXPECT_EQ(Names(Listing(fs::path(VELMOR_BINARY_DIR) / "tests")), Names(buildBefore)) << "the build's test folder";

    // In the user's folders: the settings taken over, the usage log, the multiplot settings.
    const fs::path config = home / ".config/velmor/test_main.ini";
    ASSERT_TRUE(fs::exists(config));
    EXPECT_NE(TestSupport::ReadFileBytes(config).find("CurrentProject=" + (demo / "Demo.prj").string()),
              std::string::npos);
    const fs::path data = home / ".local/share/velmor";
    EXPECT_EQ(fs::file_size(data / "uselog.dat"), 88u) << "the Scan";
    EXPECT_TRUE(fs::exists(data / "multiplotwinparms.ini"));
    EXPECT_EQ(TestSupport::ReadFileBytes(home / "refdb-arguments"),
              (home / "Databases/EPSG/epsg.db").string() + " --if-missing\n");
    std::string left;
    for (const auto& [name, stamp] : Listing(home / "tmp")) left += name + " ";
    EXPECT_EQ(left, "") << "no temporary file is left";
}

}  // namespace
