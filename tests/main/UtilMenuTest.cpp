/*
 * Drives the utilities of the main window the way a user does, by triggering menu actions and
 * clicking buttons over a scratch copy of the demo project. Answers to the dialogs are queued in
 * the recorder before the command starts, in the order in which the dialogs will ask; afterwards
 * the tests read what was asked, the files on disk and the shared project state. MenuFixture sets
 * up and tears down the window and its folder. The archive test uses MainFixture instead, because
 * it must change the project before it is loaded. Some tests also act while a command is running,
 * through a timer or a posted key event.
 */
#include "UtilTestSupport.h"
#include "support/DesktopRecorder.h"
#include "app/ZipArchive.h"
#include "domain/SPSFileData.h"
#include "gui/LogViewForm.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "main/MainForm.h"
#include "main/MainTestSupport.h"
#include "main/UtilFileWatch.h"
#include "database/ui/SPSEditForm.h"
#include "tests/database/DatabaseTestSupport.h"
#include "project/OpenProjectState.h"
#include "project/Settings.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The main window over a scratch copy of the demo, its questions answered by the test.
struct MenuFixture {
    // Members are destroyed in reverse order, so the folder and the recorder declared here outlive
    // the window that uses them.
    TestSupport::TempDir dir;
    Gui::ScopedModalRecorder recorder;
    fs::path demo = dir.Path() / "demo";
    std::unique_ptr<TMain> main;
    TestSupport::DesktopRecorder desktop;
    // A reference into desktop, so it has to be declared after it.
    std::vector<std::string>& opened = desktop.opened;

    MenuFixture() {
        // Set before the window is built, so that the default settings file already lies in the
        // scratch folder when the window starts.
        Settings::SetDefaultFilePath(dir.File("Velmor.ini"));
        const fs::path source = TestSupport::FixturesDir().parent_path().parent_path() / "examples/demo";
        // Also creates the demo folder itself, which the copy of the project file on the next line
        // needs.
        fs::create_directories(demo / "SPS");
        fs::copy_file(source / "Demo.prj", demo / "Demo.prj");
        for (const char* name : {"Demo.s01", "Demo.r01", "Demo.x01"}) fs::copy_file(source / "SPS" / name, demo / "SPS" / name);
        main = std::make_unique<TMain>();
        // Empties the session store before the project starts, so nothing kept there from earlier
        // carries over into this test.
        main->Session().ClearStore();
        main->StartProject({(demo / "Demo.prj").string()}, demo.string());
    }
    // The window goes first, while the scratch settings file and the recorder are still in place;
    // only then is the default path reset for the next test.
    ~MenuFixture() {
        main.reset();
        Settings::SetDefaultFilePath(std::string());
    }
    // Searches all descendants of the window and gives the first log view with this exact title,
    // or null if there is none, so callers check the pointer before they use it.
    TLogView* View(const char* title) const {
        for (TLogView* view : main->findChildren<TLogView*>())
            if (view->windowTitle() == QString::fromUtf8(title)) return view;
        return nullptr;
    }
};

TEST(UtilMenu, TheMenuListsItsCommandsInOrder) {
    MenuFixture f;
    std::vector<std::string> shown;
    // Hidden entries are left out and separators become "-", so one list checks wording, order and
    // grouping together.
    for (QAction* action : f.main->UtilitiesMenu->actions())
        if (action->isVisible()) shown.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    EXPECT_EQ(shown, (std::vector<std::string>{"Attach Header", "Remove Headers", "-", "Export to Shape File",
                                               "SPS to P1/90", "P1/90 to SPS", "SPS 1.0 to SPS 2.1", "-",
                                               "Split by Line Name", "Split by Point Index", "Split by Point Code", "-",
                                               "Bathymetric Corrections", "-", "Extract Point Range"}));
    EXPECT_TRUE(f.main->UtilitiesMenu->menuAction()->isEnabled());
    // The loaded files are watched.
    ASSERT_NE(f.main->FileWatcher, nullptr);
    EXPECT_TRUE(f.main->FileWatcher->IsLoaded((f.demo / "SPS" / "Demo.s01").string()));
}

TEST(UtilMenu, ExtractPointRangeAsksFilesAndRangeAndReportsTheCounts) {
    MenuFixture f;
    const std::string input = UtilTest::CopyFixture(f.dir, "range.s01");
    // Answers the file dialog with the input path; the next entry answers the range dialog, with
    // the larger bound typed first.
    f.recorder.Queue({1, input, {}});
    f.recorder.Queue({1, {}, {0}, {"1200", "1000"}});
    f.main->ExtractPointRange->trigger();
    // The file dialog, the range dialog and the closing message, which needs no queued answer.
    ASSERT_EQ(f.recorder.Asked().size(), 3u);
    EXPECT_EQ(f.recorder.Asked()[0].Title, "Open SPS File");
    EXPECT_EQ(f.recorder.Asked()[1].Title, "Set Point Range");
    EXPECT_EQ(f.recorder.Last().Text, "Files processed: 1\n\nFiles not processed: 0");
    // The file name keeps the bounds in the order typed, while the content is the same as for 1000
    // to 1200.
    EXPECT_EQ(UtilTest::Bytes(f.dir.Path() / "range_1200.00-1000.00.S01"),
              UtilTest::Bytes(UtilTest::Fixture("range_expected.S01")));
}

TEST(UtilMenu, RemoveHeadersRewritesTheProjectFilesAfterTheWarning) {
    MenuFixture f;
    const fs::path s01 = f.demo / "SPS" / "Demo.s01";
    f.recorder.QueueResult(Gui::IDOK);
    f.main->MainMenuUtilitiesRemoveHeaders->trigger();
    EXPECT_EQ(f.recorder.Asked()[0].Text, "Header will be removed from all files (except auxiliary files) in the database");
    // rfind with position 0 can match only at the very start, so a result of 0 means that the text
    // begins with this prefix.
    EXPECT_EQ(f.recorder.Last().Text.rfind("Remove Headers\n\n1 S file \n1 R file \n1 X file \n\nProcessed", 0), 0u);
    // The file now opens with its first source record, so the header lines before it are gone.
    EXPECT_EQ(UtilTest::Bytes(s01).rfind("S   5001.00", 0), 0u);

    // Cancel at the warning touches nothing.
    const std::string before = UtilTest::Bytes(f.demo / "SPS" / "Demo.r01");
    // Another command is used here, so the warning and its Cancel are checked for the conversion
    // too. The bytes to compare are read after the first run, which had already rewritten this
    // file.
    f.recorder.QueueResult(Gui::IDCANCEL);
    f.main->MainMenuUtilitiesUnixtoDOS->trigger();
    EXPECT_EQ(UtilTest::Bytes(f.demo / "SPS" / "Demo.r01"), before);
}

// A project whose receivers are read from a ZIP archive: Attach Header and Remove Headers rewrite
// the other files and leave the archive byte for byte, naming it and why, where a rewrite would put
// the text of its member in place of the archive.
TEST(UtilMenu, TheHeaderOperationsLeaveAnArchiveOfTheProjectAsItIs) {
    MainTest::MainFixture f;
    const fs::path zip = f.demo / "SPS" / "Demo.zip";
    // The archive holds the receivers under their old name. The plain file is removed right after,
    // so the lines loaded below can only come from the archive.
    ASSERT_TRUE(App::WriteZipArchiveOfFile(nullptr, zip.string(), (f.demo / "SPS" / "Demo.r01").string(), "Demo.r01", 0));
    fs::remove(f.demo / "SPS" / "Demo.r01");
    std::string project = TestSupport::ReadFileBytes(f.prj);
    const std::string listed = "0_R_Files_Filename=Demo.r01";
    // Without this check a missing entry would make the replace below throw, as its position would
    // be npos.
    ASSERT_NE(project.find(listed), std::string::npos);
    project.replace(project.find(listed), listed.size(), "0_R_Files_Filename=Demo.zip");
    TestSupport::WriteFileBytes(f.prj, project);
    f.StartDemo();
    // Proves that the receivers were read through the archive before any header operation runs.
    ASSERT_EQ(App::ProjectState().RFileData[0].lines.size(), 4u);
    const std::string archive = UtilTest::Bytes(zip);
    const std::string header = UtilTest::Fixture("header.txt").string();
    struct Case {
        QAction* action;
        const char* name;
    };
    for (const Case& c : {Case{f.main->MainMenuUtilitiesAttachHeader, "Attach Header"},
                          Case{f.main->MainMenuUtilitiesRemoveHeaders, "Remove Headers"}}) {
        SCOPED_TRACE(c.name);
        // The recorder keeps its entries across both passes, so the count from before shows
        // whether this command brought up a dialog of its own.
        const std::size_t before = f.recorder.Asked().size();
        // Attach Header asks for the header file, Remove Headers only for a confirmation, so each
        // needs its own kind of answer.
        if (c.action == f.main->MainMenuUtilitiesAttachHeader) f.recorder.Queue({1, header, {}});
        else f.recorder.QueueResult(Gui::IDOK);
        c.action->trigger();
        EXPECT_EQ(UtilTest::Bytes(zip), archive);
        const std::vector<std::string> errors = f.Errors();
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.back(), "Not processed: " + zip.string() + " is read from a ZIP archive, which " + c.name + " does not rewrite");
        ASSERT_GT(f.recorder.Asked().size(), before);
        const std::string said = f.recorder.Last().Text;
        // The archive is left out of the R count, while the S and X files are still rewritten and
        // counted.
        EXPECT_EQ(said.rfind(std::string(c.name) + "\n\n1 S file \n0 R files\n1 X file \n\n", 0), 0u) << said;
        EXPECT_NE(said.find("Errors encountered"), std::string::npos);
        // The program still reads the archive's receivers.
        EXPECT_EQ(App::ProjectState().RFileData[0].lines.size(), 4u);
    }
    // Remove Headers ran second, so the header attached in the first pass must be gone again.
    EXPECT_EQ(UtilTest::Bytes(f.demo / "SPS" / "Demo.s01").rfind("S   5001.00", 0), 0u);
}

// Esc once the first file is rewritten, and Yes to the question: the run stops there and says so,
// with the files it finished; the files after it are as they were.
TEST(UtilMenu, RemoveHeadersStoppedWithEscSaysHowManyFilesItFinished) {
    MenuFixture f;
    const fs::path s01 = f.demo / "SPS" / "Demo.s01";
    const std::string r01 = UtilTest::Bytes(f.demo / "SPS" / "Demo.r01");
    auto* timer = new QTimer(f.main.get());
    timer->setInterval(0);
    // With interval 0 this runs whenever the command lets events through. While the source file
    // still starts with H it does nothing; once the header is gone it sends Esc. The timer is
    // stopped first, so that it cannot fire again while the question is open and send a second
    // key.
    QObject::connect(timer, &QTimer::timeout, [&] {
        if (UtilTest::Bytes(s01).rfind("H", 0) == 0) return;
        timer->stop();
        QTest::keyClick(f.main.get(), Qt::Key_Escape);
    });
    timer->start();
    // The first answer accepts the warning, the second says Yes to stopping; the closing message
    // is the third dialog counted below.
    f.recorder.QueueResult(Gui::IDOK);
    f.recorder.QueueResult(Gui::IDYES);
    f.main->MainMenuUtilitiesRemoveHeaders->trigger();
    ASSERT_EQ(f.recorder.Asked().size(), 3u);
    EXPECT_EQ(f.recorder.Asked()[1].Text, "Stop Remove Headers?");
    const std::string said = f.recorder.Last().Text;
    EXPECT_EQ(said.rfind("Remove Headers\n\n1 S file \n0 R files\n0 X files\n\nRemove Headers stopped: 1 of 3 files finished", 0), 0u)
        << said;
    EXPECT_EQ(said.find("Processed"), std::string::npos);
    // Receivers come after sources in the run, so this file must not have been touched when the
    // run stopped.
    EXPECT_EQ(UtilTest::Bytes(f.demo / "SPS" / "Demo.r01"), r01);
}

TEST(UtilMenu, SplitOpensTheInputsFolderAndTheIntersectionShowsItsReport) {
    MenuFixture f;
    const std::string input = UtilTest::CopyFixture(f.dir, "split.s01");
    f.recorder.Queue({1, input, {}});
    f.main->SplitbyPointIndex->trigger();
    EXPECT_TRUE(fs::exists(f.dir.Path() / "split_lines" / "split.1.s01"));
    // The folder opened is the one holding the input, not the split_lines folder created inside
    // it.
    EXPECT_EQ(f.opened, std::vector<std::string>{f.dir.Path().string()});

    f.main->IntersectBtn->click();
    TLogView* view = f.View("Intersection report");
    ASSERT_NE(view, nullptr);
    const std::string text = view->MainLog->toPlainText().toStdString();
    // The demo has 3 source lines and 4 receiver lines, 7 together; the files just split do not
    // add to them.
    EXPECT_EQ(text.rfind("Number of lines processed: 7", 0), 0u) << text;
    EXPECT_EQ(App::ProjectState().NumIntersectionFiles, 1);
    EXPECT_TRUE(f.main->IntersectBtn->isEnabled());
}

TEST(UtilMenu, EscDuringTheIntersectionAsksAndYesKeepsWhatWasFound) {
    MenuFixture f;
    // Reaches the window at the first report, when its messages are processed.
    QCoreApplication::postEvent(f.main.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    f.recorder.QueueResult(Gui::IDYES);
    f.main->IntersectBtn->click();
    ASSERT_FALSE(f.recorder.Asked().empty());
    EXPECT_EQ(f.recorder.Asked()[0].Text, "Abort intersection computation?");
    TLogView* view = f.View("Intersection report");
    ASSERT_NE(view, nullptr);
    // The stop comes before any crossing is found, yet the report still opens, with all 7 lines
    // counted and no tables after the two counts.
    EXPECT_EQ(view->MainLog->toPlainText().toStdString(),
              "Number of lines processed: 7\nNumber of intersections found: 0");
    // The menu must be usable again after a stopped run.
    EXPECT_TRUE(f.main->menuBar()->isEnabled());
}

// The hidden entry "Edit with QVX Exclusion List" shows the SPS edit window over the loaded data
// without waiting for it. An edit list applied to the loaded sources kills the listed shot in the
// store and its file. The file then gains a line in another editor: the store is read again, the
// window lists the lines anew, and a second list deletes a shot of the new line.
TEST(UtilMenu, TheHiddenQVXEntryShowsTheSPSEditWindowThatAppliesEditLists) {
    MenuFixture f;
    QAction* entry = f.main->MainMenuUtilitiesEditwithQVXExclusionList;
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isVisible());
    entry->trigger();
    TSPSEdit* window = nullptr;
    // Looks through the direct children of the main window, where the entry is expected to have
    // put the edit window.
    for (QObject* child : f.main->children())
        if (auto* edit = dynamic_cast<TSPSEdit*>(child)) window = edit;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    window->LinesFromCombo->setCurrentIndex(1);
    // Qt emits activated only when a user picks an item, not for setCurrentIndex, so the signal is
    // sent by hand to make the window list its lines.
    emit window->LinesFromCombo->activated(1);
    ASSERT_EQ(window->SPSList->topLevelItemCount(), 3);
    const fs::path s01 = f.demo / "SPS" / "Demo.s01";
    // Runs one edit list from start to end: writes it, clears the scripts of the previous run,
    // adds it through the file dialog and processes it. An ASSERT in here leaves only the lambda,
    // not the test, so the checks after each call have to catch a failure.
    const auto apply = [&](const char* name, const std::string& line, double point) {
        const std::string list = f.dir.File(name);
        char missing[64];
        // Pads the line number to nine columns and puts the point number right behind it without
        // decimals, so 5001 is followed by five spaces.
        std::snprintf(missing, sizeof missing, "  - Missing      %-9s%.0f\n", line.c_str(), point);
        TestSupport::WriteFileBytes(list, std::string("Navigation file Demo.p190\n") + missing);
        window->ScriptList->clear();
        f.recorder.Queue({1, list, {}});
        window->AddScriptBtn->click();
        ASSERT_EQ(window->ScriptList->topLevelItemCount(), 1);
        window->ProcessBtn->click();
    };
    // A reference, not a copy, so the checks below see the store as it is after each edit and
    // after the file is read again.
    const auto& sources = App::ProjectState().SFileData[0];
    const double killed = sources.lines.at(0).points.at(2).pointNumber;
    window->Action->button(1)->click();  // Kill
    apply("kill.txt", "5001", killed);
    EXPECT_EQ(sources.lines[0].points[2].pointCode.view(), "KL");
    EXPECT_NE(TestSupport::ReadFileBytes(s01).find("KL"), std::string::npos);

    // Another editor copies line 5003 as 5004; the change is noticed and the file read again.
    std::string text = TestSupport::ReadFileBytes(s01);
    std::string added;
    // The search text is 12 characters long, the line end before the record included, so at + 12
    // is the first character after the line number. The length runs up to and including the next
    // line end, which gives complete records with only the line number changed.
    for (std::size_t at = text.find("\nS   5003.00"); at != std::string::npos; at = text.find("\nS   5003.00", at + 1))
        added += "S   5004.00" + text.substr(at + 12, text.find('\n', at + 1) - at - 11);
    ASSERT_FALSE(added.empty());
    TestSupport::WriteFileBytes(s01, text + added);
    QTimer& reload = f.main->FileWatcher->ReadDataDelay;
    // Waits for the delay timer to start, which shows that the change was noticed, and then for it
    // to finish. Waiting only for the second would succeed at once, before anything had happened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reload.isActive(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reload.isActive(); }, 5000));
    ASSERT_EQ(sources.lines.size(), 4u);
    ASSERT_EQ(window->SPSList->topLevelItemCount(), 4);
    const std::size_t points = sources.lines[3].points.size();
    // Copied before the edit, because the point it comes from will no longer be at this index
    // afterwards.
    const double deleted = sources.lines[3].points.at(4).pointNumber;
    window->Action->button(0)->click();  // Delete
    apply("delete.txt", "5004", deleted);
    ASSERT_EQ(sources.lines[3].points.size(), points - 1);
    for (const auto& p : sources.lines[3].points) EXPECT_NE(p.pointNumber, deleted);
    // Reads the file into a separate object, so the deletion is checked on disk and not only in
    // the store. The kill made before the reload must still be there as well.
    Domain::SPS::TFileData back;
    ASSERT_TRUE(DatabaseTest::ReadSPS('S', s01, back));
    ASSERT_EQ(back.lines.size(), 4u);
    EXPECT_EQ(back.lines[3].points.size(), points - 1);
    EXPECT_EQ(back.lines[0].points[2].pointCode.view(), "KL");
    window->close();
}

}  // namespace
