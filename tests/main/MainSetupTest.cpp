// The Setup round trip through the main window: Apply, Cancel, Save As, forced revisions, new line columns on loaded files, the lists a load leaves for Setup, the printer.
#include "currents/ui/CurrentUtilsForm.h"
#include "domain/SPSFileData.h"
#include "gui/MessageBoxes.h"
#include "main/MainTestSupport.h"
#include "project/OpenProjectState.h"
#include "project/SPSStoreLoader.h"
#include "project/VelmorProjectFile.h"
#include "project/ui/SetupForm.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

namespace fs = std::filesystem;
using MainTest::Label;
using TestSupport::ReadFileBytes;

// A Setup window the main window is wired to, as at start-up.
struct SetupFixture : MainTest::MainFixture {
    std::unique_ptr<TSetup> setup = std::make_unique<TSetup>();
    SetupFixture() {
        SetupForm = setup.get();
        main->WireOtherForms();
        StartDemo();
    }
    ~SetupFixture() {
        setup.reset();
        SetupForm = nullptr;
    }
    // What the user would see on the Setup pages after changing them.
    void EditInSetup(const std::function<void(proj_parms_struct&)>& edit) {
        proj_parms_struct shown = App::ProjectState().ProjParms;
        edit(shown);
        setup->LoadFromProject(shown);
    }
    proj_parms_struct Stored() const {
        proj_parms_struct p;
        EXPECT_TRUE(VelmorProjectFile(prj).Load(p));
        return p;
    }
};

TEST(MainSetup, ApplySavesReopensAndCancelRestoresTheSavedValues) {
    SetupFixture f;
    // Cancel: the edit is dropped and the pages show the file's value again.
    f.EditInSetup([](proj_parms_struct& p) { p.Report_File = "Reports/Other.txt"; });
    emit f.setup->cancelClicked();
    proj_parms_struct shown;
    f.setup->StoreToProject(shown);
    EXPECT_EQ(shown.Report_File, "Reports/DemoScan.txt");
    EXPECT_EQ(f.Stored().Report_File, "Reports/DemoScan.txt");

    // Apply: written, read back, the data still loaded and not read again.
    Domain::SPS::TFileData& source = App::ProjectState().SFileData[0];
    source.lines[0].points[0].selected = true;
    f.EditInSetup([](proj_parms_struct& p) {
        p.Report_File = "Reports/Other.txt";
        p.Sline_Col = 3;
        p.Sline_Len = 6;
    });
    emit f.setup->applyClicked();
    EXPECT_EQ(f.Stored().Report_File, "Reports/Other.txt");
    EXPECT_EQ(App::ProjectState().ProjParms.Report_File, "Reports/Other.txt");
    EXPECT_TRUE(App::ProjectState().DataLoaded);
    EXPECT_TRUE(source.lines[0].points[0].selected);
    // The loaded source file reads its line names from the new columns.
    EXPECT_EQ(source.parms.slineCol, 3);
    EXPECT_EQ(source.parms.slineLen, 6);
    EXPECT_TRUE(f.Errors().empty());
}

// A Scan replaces its own report unasked; a file of the project chosen as the report in Setup is
// asked about first, and No keeps the file and runs no Scan.
TEST(MainSetup, AScanAsksBeforeItsReportReplacesAFileOfTheProject) {
    SetupFixture f;
    const fs::path r01 = f.demo / "SPS" / "Demo.r01";
    const std::string receivers = ReadFileBytes(r01);
    f.recorder.Queue(Gui::ModalAnswer{1, r01.string(), {}});
    f.setup->ReportBrowseBtn->click();
    f.setup->ApplyBtn->click();
    const std::size_t before = f.recorder.Asked().size();
    f.recorder.QueueResult(Gui::IDNO);
    f.main->ScanBtn->click();
    ASSERT_EQ(f.recorder.Asked().size(), before + 1);
    EXPECT_EQ(f.recorder.Last().Text, "File " + r01.string() +
                                          " is a file of the open project Demo\n\nReplacing it changes the project's data; "
                                          "the project reads it again\n\nReplace it?");
    EXPECT_EQ(ReadFileBytes(r01), receivers);
    EXPECT_EQ(f.main->ScanReportView(), nullptr);

    // Its own report, there from the last Scan, is replaced without a question.
    f.EditInSetup([](proj_parms_struct& p) { p.Report_File = "Reports/DemoScan.txt"; });
    f.setup->ApplyBtn->click();
    for (int run = 0; run < 2; ++run) {
        const std::size_t asked = f.recorder.Asked().size();
        for (int i = 0; i < 3; ++i) f.recorder.QueueResult(Gui::IDNO);  // the side files are not opened
        f.main->ScanBtn->click();
        ASSERT_EQ(f.recorder.Asked().size(), asked + 3);
        EXPECT_EQ(f.recorder.Asked()[asked].Text.rfind("Shot Gather file:\n\n", 0), 0u);
    }
    EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();

    // A side file that cannot be put in place is named with the reason.
    const fs::path blocked = f.demo / "Reports" / "DemoScan.ShotGather.csv";
    fs::remove(blocked);
    fs::create_directories(blocked / "inside");
    const QString status = f.main->statusBar()->currentMessage();
    f.main->ScanBtn->click();
    ASSERT_EQ(f.Errors().size(), 1u);
    EXPECT_EQ(f.Errors()[0], "Unable to open file:\n    " + blocked.string() + "\n\n" + std::strerror(EISDIR));
    // The Scan that ended there leaves the status as it found it, not on the file it could not write.
    EXPECT_EQ(f.main->statusBar()->currentMessage(), status);
}

TEST(MainSetup, ClosingSavesWhatTheSetupPagesHold) {
    SetupFixture f;
    f.EditInSetup([](proj_parms_struct& p) { p.Killed_Codes = {"K1"}; });
    f.main->show();
    ASSERT_TRUE(f.main->close());
    EXPECT_EQ(f.Stored().Killed_Codes, std::vector<std::string>{"K1"});
}

// Save As elsewhere: the Setup's relative folders are written as absolute ones, so the new file
// names the same data.
TEST(MainSetup, SaveAsElsewhereKeepsTheSetupFolders) {
    SetupFixture f;
    const std::string elsewhere = f.dir.File("other/Moved.prj");
    fs::create_directories(f.dir.Path() / "other");
    ASSERT_TRUE(f.main->Session().SaveProjectAs(elsewhere));
    proj_parms_struct moved;
    ASSERT_TRUE(VelmorProjectFile(elsewhere).Load(moved));
    EXPECT_EQ(moved.S_Folder, (f.demo / "SPS").string());
}

TEST(MainSetup, AForcedRevisionReReadsTheFileAtTheNextLoad) {
    SetupFixture f;
    App::OpenProjectState& state = App::ProjectState();
    Domain::SPS::TFileData& source = state.SFileData[0];
    EXPECT_EQ(source.revision, 2);
    state.FileRevisionMap[App::OpenProjectState::RevisionKey("SPS", "Demo.s01")] = 1;
    ASSERT_TRUE(f.main->LoadDatabase());
    EXPECT_EQ(source.revisionOverride, 1);
    EXPECT_EQ(source.revision, 1);
    // Saved as the project's format list and taken back on opening.
    ASSERT_TRUE(f.main->SaveProject());
    EXPECT_EQ(f.Stored().Format_List, std::vector<std::string>{"SPS\\Demo.s01=1"});
    state.FileRevisionMap.clear();
    ASSERT_TRUE(f.main->LoadDatabase());
    EXPECT_EQ(state.SFileData[0].revision, 2);
}

TEST(MainSetup, ALoadListsThePointIndexesAndCodesForSetup) {
    SetupFixture f;
    const App::OpenProjectState& state = App::ProjectState();
    EXPECT_EQ(state.PointIndexLists[App::KIND_SOURCE], std::vector<std::string>{"1"});
    EXPECT_EQ(state.PointCodeLists[App::KIND_SOURCE], std::vector<std::string>{"E1"});
    EXPECT_TRUE(state.PointIndexLists[App::KIND_RELATION].empty());
    // From 10 on an index carries its character.
    App::ProjectState().SFileData[0].lines[0].points[0].pointIndex = 36;
    const std::vector<std::string> list = App::PointIndexList(state, App::KIND_SOURCE);
    ASSERT_EQ(list.size(), 36u);
    EXPECT_EQ(list[8], "9");
    EXPECT_EQ(list[9], "10 (A)");
    EXPECT_EQ(list[35], "36 (a)");
}

TEST(MainSetup, APrinterThatIsGoneGivesWayToTheDefaultAndIsKeptByName) {
    MainTest::MainFixture f;
    Settings().SetDefaultPrinterName("No Such Printer");
    f.main->RestorePrinter();
    EXPECT_EQ(f.main->PrinterName(), "");
    f.recorder.QueueResult(0);  // Printer Setup cancelled
    f.main->MainMenuFilePrinterSetupClick();
    EXPECT_EQ(f.main->PrinterName(), "");
    f.main->StorePrinter();
    EXPECT_EQ(Settings().GetDefaultPrinterName(), "");
}

TEST(MainSetup, IntersectionAndCurrentRunTheirToolsOnLoadedData) {
    MainTest::MainFixture f;
    EXPECT_TRUE(f.main->IntersectBtn->isEnabled()) << "the intersection computation is built in";
    f.main->SetIntersectionTool({});
    EXPECT_FALSE(f.main->IntersectBtn->isEnabled());
    EXPECT_TRUE(f.main->CurrentBtn->isEnabled()) << "the current window is built in";
    f.main->StartProject({f.prj}, f.demo.string());
    f.main->Session().ClearStore();
    int runs = 0;
    f.main->SetIntersectionTool([&] {
        ++runs;
        EXPECT_TRUE(App::ProjectState().DataLoaded);
    });
    ASSERT_TRUE(f.main->IntersectBtn->isEnabled());
    f.main->IntersectBtn->click();
    EXPECT_EQ(runs, 1);
    f.main->CurrentBtn->click();
    EXPECT_EQ(f.main->findChildren<TCurrentUtilsForm*>().size(), 1);
}

TEST(MainSetup, ACurrentRunWithoutDataNamesTheFileAndWhy) {
    MainTest::MainFixture f;
    f.DropDemoCRS();
    f.StartDemo();
    current_parms_struct& parms = App::ProjectState().ProjParms.Current;
    parms.FileFormat = 1;
    const std::string missing = (f.dir.Path() / "gone" / "currents.csv").string();
    parms.Files = {Domain::current_file_struct(missing)};
    f.main->CurrentBtn->click();
    const auto forms = f.main->findChildren<TCurrentUtilsForm*>();
    ASSERT_EQ(forms.size(), 1);
    forms[0]->ProcessBtn->click();
    EXPECT_EQ(f.Errors(), std::vector<std::string>{"Failed to get current data:\n" + missing + ": No such file or directory"});
    const auto& log = forms[0]->LogLines();
    EXPECT_NE(std::find(log.begin(), log.end(), missing + ": No such file or directory"), log.end());
}

TEST(MainSetup, ClosingWhileTheIntersectionRunsAsksAndFreesNothingUnderIt) {
    MainTest::MainFixture f;
    f.StartDemo();
    f.main->show();
    struct Seen {
        bool closed = true;
        bool allocated = false;
        bool stopAsked = false;
    };
    for (int answer : {Gui::IDNO, Gui::IDYES}) {
        Seen seen;
        f.recorder.QueueResult(answer);
        f.main->SetIntersectionTool([&] {
            // The user closes the program while the computation pumps events.
            seen.closed = f.main->close();
            seen.allocated = App::ProjectState().SFileData.IsAllocated();
            seen.stopAsked = f.main->StopRequested;
        });
        f.main->IntersectBtn->click();
        EXPECT_FALSE(seen.closed);
        EXPECT_TRUE(seen.allocated);
        EXPECT_EQ(f.recorder.Last().Text, "Intersection computation is running.\n\nStop it and exit?");
        EXPECT_EQ(seen.stopAsked, answer == Gui::IDYES);
        QCoreApplication::processEvents();
        // No: the program stays; Yes: it closes once the computation has returned.
        EXPECT_EQ(App::ProjectState().SFileData.IsAllocated(), answer == Gui::IDNO);
        EXPECT_EQ(f.main->isVisible(), answer == Gui::IDNO);
    }
}

}  // namespace
