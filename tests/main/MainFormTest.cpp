/*
 * Drives the main window the way a user would, through menu actions, button clicks and direct
 * handler calls, while a recorder plays the user's part in the modal dialogs. Answers are queued
 * in the order the dialogs will come, then the command runs, then the recorded questions, the
 * window's labels, the settings and the bytes on disk are checked. The open project and the
 * settings are reached through App::ProjectState() and Settings(), so the tests see the same state
 * the window changes. Tests build their own MainFixture, and those that need loaded data call
 * StartDemo before anything else.
 */
#include "app/AppInfo.h"
#include "app/PathUtils.h"
#include "app/UserFolders.h"
#include "domain/SPSFileData.h"
#include "gui/MessageBoxes.h"
#include "gui/LogViewForm.h"
#include "gui/ModalResponder.h"
#include "main/MainForm.h"
#include "main/ProjectDialog.h"
#include "project/OpenProjectState.h"
#include "project/ProjectPaths.h"
#include "project/Settings.h"
#include "project/VelmorProjectFile.h"
#include "main/MainTestSupport.h"
#include "support/TestSupport.h"
#include "support/DesktopRecorder.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using MainTest::Label;
using MainTest::MainFixture;
using TestSupport::ReadFileBytes;

TEST(MainForm, StartsWithTheDemoLoadedAndItsCountsShown) {
    MainFixture f;
    f.StartDemo();
    EXPECT_EQ(Label(f.main->ProjectFileName), "Demo");
    // The singular form ends in a space where the plural has its "s", so "1 file " and "0 files"
    // are equally long; the space is part of the expected text.
    EXPECT_EQ(Label(f.main->NoSLines), "3 lines in 1 file ");
    EXPECT_EQ(Label(f.main->NoRLines), "4 lines in 1 file ");
    EXPECT_EQ(Label(f.main->NoXLines), "3 lines in 1 file ");
    EXPECT_EQ(Label(f.main->NoALines), "0 lines in 0 files");
    EXPECT_TRUE(App::ProjectState().DataLoaded);
    // Loading the demo must not raise a dialog: no answer is queued here, so a question would show
    // up in this list.
    EXPECT_TRUE(f.recorder.Asked().empty());
    // The project given on the command line lies in the working folder and stays there.
    EXPECT_TRUE(fs::exists(f.prj));
    EXPECT_EQ(Settings().GetCurrentProject(), f.prj);
    EXPECT_EQ(f.main->RecentProjects().front(), f.prj);
    EXPECT_EQ(f.main->SRecord1->text().left(10).toStdString(), "S   5001.0");
    EXPECT_EQ(Label(f.main->H31), "(none)");
}

// An empty argument list and settings that name no project leave only the default path, which is
// built from the user data folder. The project opens empty, and its count labels then read zero
// rather than blank.
TEST(MainForm, WithoutSettingsOrArgumentTheDefaultProjectOpens) {
    MainFixture f;
    f.main->StartProject({}, f.dir.Path().string());
    EXPECT_EQ(Label(f.main->ProjectFileName), "Default");
    EXPECT_EQ(Settings().GetCurrentProject(), App::DefaultProjectPath(Utils::GetUserDataFolder()));
    EXPECT_EQ(Label(f.main->NoSLines), "0 lines in 0 files");
}

TEST(MainForm, AMissingProjectOnTheCommandLineOffersTheRecentOnes) {
    // One row of the table: the answer to the question, the choice in the list that follows a Yes,
    // and which of the two known projects should end up open.
    struct Case {
        int answer;       // to "Open one of the recent projects instead?"
        int row;          // picked in the list, or -1 for Cancel
        bool lastOpens;   // else the demo, picked from the list
    };
    for (const Case c : {Case{Gui::IDYES, 1, false}, Case{Gui::IDNO, -1, true}, Case{Gui::IDYES, -1, true}}) {
        MainFixture f;
        f.StartDemo();
        // A second project is opened first, so that the recent list holds two entries and the last
        // one used differs from the demo. Without it, falling back to the last project and picking
        // the demo would give the same result.
        const std::string other = (f.demo / "Other.prj").string();
        fs::copy_file(f.prj, other);
        f.recorder.Queue({1, other, {}});
        f.main->MainMenuFileOpenProject->trigger();
        ASSERT_EQ(Settings().GetCurrentProject(), other);
        // The recorder keeps earlier questions, so this count is the index of the first one that
        // StartProject adds.
        const std::size_t before = f.recorder.Asked().size();
        const std::string missing = f.dir.File("Gone.prj");
        f.recorder.QueueResult(c.answer);
        // The list appears only after a Yes, so only then is a second answer queued. Result 1
        // accepts the dialog and 2 cancels it; for row -1 the queued answer is a cancel with row 0
        // as filler.
        if (c.answer == Gui::IDYES) f.recorder.Queue({c.row < 0 ? 2 : 1, {}, {c.row < 0 ? 0 : c.row}});
        f.main->StartProject({missing}, f.dir.Path().string());
        const auto& asked = f.recorder.Asked();
        // Fatal on purpose: indexing asked[before] below would run past the end if no question had
        // come.
        ASSERT_GE(asked.size(), before + 1);
        EXPECT_EQ(asked[before].Text, "Unable to find project file:\n\n    " + missing +
                                          "\n\nOpen one of the recent projects instead?");
        if (c.answer == Gui::IDYES) {
            ASSERT_EQ(asked.size(), before + 2);
            EXPECT_EQ(asked[before + 1].Kind, Gui::ModalKind::List);
            // The last project first: it is the one that opens when none is picked.
            EXPECT_EQ(asked[before + 1].Buttons, (std::vector<std::string>{other, f.prj}));
        }
        // With the list {other, demo}, Yes and row 1 opens the demo. A No, or a Yes followed by
        // Cancel, opens the other project, since it was the current one before the failed start.
        EXPECT_EQ(Settings().GetCurrentProject(), c.lastOpens ? other : f.prj) << c.answer << " " << c.row;
        EXPECT_TRUE(App::ProjectState().DataLoaded);
        // The text after << is evaluated only when the check fails, that is when the list has an
        // entry, so front() is not called on an empty list.
        EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();
    }
}

TEST(MainForm, TheScanButtonWritesTheReportAndShowsIt) {
    MainFixture f;
    f.StartDemo();
    // One No for each of the three side files. The count of exactly three questions is checked
    // further down, so a change in the number of side files must be made in both places.
    for (int i = 0; i < 3; ++i) f.recorder.QueueResult(Gui::IDNO);  // the side files are not opened
    f.main->ScanBtn->click();
    EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();
    const fs::path report = f.demo / "Reports" / "DemoScan.txt";
    ASSERT_TRUE(fs::exists(report));
    const std::string text = ReadFileBytes(report);
    EXPECT_NE(text.find("SCANNING Demo.s01"), std::string::npos);
    EXPECT_NE(text.find("TOTALS"), std::string::npos);
    TLogView* view = f.main->ScanReportView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->windowTitle().toStdString(), "Format Compliance and Record Integrity: " + report.string());
    // The report is shown whole, however many steps its laying out took.
    ASSERT_TRUE(QTest::qWaitFor([view] { return !view->IsLoading(); }, 30000));
    // The file has carriage returns in its line ends, while the text widget gives back plain
    // newlines; they are removed from the copy before the two are compared.
    std::string shown = text;
    std::erase(shown, '\r');
    EXPECT_EQ(view->MainLog->toPlainText().toStdString(), shown);
    // Filling the view with the report must not count as an edit by the user.
    EXPECT_FALSE(view->IsModified());
    ASSERT_EQ(f.recorder.Asked().size(), 3u);
    // rfind with position 0 can match only at the start, so this tests for a prefix; the rest of
    // the text is left open.
    EXPECT_EQ(f.recorder.Asked()[0].Text.rfind("Shot Gather file:\n\n", 0), 0u);
    // The project keeps its folders as stored, so saving it writes what the file held.
    EXPECT_EQ(App::ProjectState().ProjParms.Report_File, "Reports/DemoScan.txt");
    // The scan used the report's full path, but the project still holds the relative one. Saving
    // right after the scan therefore has to reproduce the file byte for byte.
    const std::string before = ReadFileBytes(f.prj);
    ASSERT_TRUE(f.main->SaveProject());
    EXPECT_EQ(ReadFileBytes(f.prj), before);
}

TEST(MainForm, OpenCancelChangesNothingAndSaveAsRenamesTheProject) {
    MainFixture f;
    f.StartDemo();
    // The cancel answers the file dialog itself, so no path goes with it and the loaded demo must
    // stay as it is.
    f.recorder.QueueResult(Gui::IDCANCEL);
    f.main->MainMenuFileOpenProjectClick();
    ASSERT_EQ(f.recorder.Asked().size(), 1u);
    EXPECT_EQ(f.recorder.Last().Kind, Gui::ModalKind::OpenFile);
    EXPECT_EQ(Label(f.main->ProjectFileName), "Demo");
    EXPECT_TRUE(App::ProjectState().DataLoaded);

    // The project takes its name from the file chosen: Survey2.prj gives the label "Survey2" and
    // the same NAME in the file. The new path also becomes the current project and the head of the
    // recent list.
    const std::string survey2 = f.dir.File("Survey2.prj");
    f.recorder.Queue({1, survey2, {}});
    f.main->MainMenuFileSaveProjectAsClick();
    EXPECT_EQ(f.recorder.Last().Kind, Gui::ModalKind::SaveFile);
    EXPECT_EQ(Label(f.main->ProjectFileName), "Survey2");
    EXPECT_EQ(Settings().GetCurrentProject(), survey2);
    EXPECT_EQ(f.main->RecentProjects().front(), survey2);
    // Read back from disk into a new struct, so the check covers what was written and not what the
    // window holds in memory.
    proj_parms_struct saved;
    ASSERT_TRUE(VelmorProjectFile(survey2).Load(saved));
    EXPECT_EQ(saved.NAME, "Survey2");

    // Opening the first file again through the dialog brings the demo back, loaded.
    f.recorder.Queue({1, f.prj, {}});
    f.main->MainMenuFileOpenProjectClick();
    EXPECT_EQ(Label(f.main->ProjectFileName), "Demo");
    EXPECT_EQ(Label(f.main->NoSLines), "3 lines in 1 file ");
    // A recent entry that cannot be read leaves everything as it was.
    EXPECT_FALSE(f.main->OpenRecentProject(f.dir.File("gone.prj")));
    // The label and the setting are checked together: a failed open must not move one of them
    // without the other.
    EXPECT_EQ(Label(f.main->ProjectFileName), "Demo");
    EXPECT_EQ(Settings().GetCurrentProject(), f.prj);
}

// The Scan report's Print, where there is no printer, writes a PDF: a file of that name is replaced
// only after a question naming it, and then whole.
TEST(MainForm, TheScanReportPrintedToPdfAsksBeforeReplacingAFile) {
    // With a printer present the command takes another path, and the answers queued below would
    // not match its dialogs.
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is there: no PDF file is asked for";
    MainFixture f;
    f.StartDemo();
    for (int i = 0; i < 3; ++i) f.recorder.QueueResult(Gui::IDNO);  // the side files are not opened
    f.main->ScanBtn->click();
    TLogView* view = f.main->ScanReportView();
    ASSERT_NE(view, nullptr);
    const fs::path pdf = f.dir.Path() / "scan.pdf";
    // The content is deliberately not a PDF, so that a kept file and a replaced one can be told
    // apart by their bytes.
    TestSupport::WriteFileBytes(pdf.string(), "the user's own scan");
    // The No round leaves the file in place, so the Yes round meets the same question again. Each
    // round queues the file dialog's answer first and the question's answer second, as they are
    // asked in that order.
    for (const int answer : {Gui::IDNO, Gui::IDYES}) {
        f.recorder.Queue({1, pdf.string(), {}});
        f.recorder.QueueResult(answer);
        view->PrintItem->trigger();
        EXPECT_EQ(f.recorder.Last().Text, "File " + pdf.string() + " already exists\n\nReplace it?");
        if (answer == Gui::IDNO) {
            EXPECT_EQ(ReadFileBytes(pdf), "the user's own scan");
        }
    }
    // A PDF file begins with these five bytes, so the user's text has gone and the file starts as
    // a real document.
    EXPECT_EQ(ReadFileBytes(pdf).substr(0, 5), "%PDF-");
    EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();
}

// Save Project As onto a file that exists asks first, naming the path written (with ".prj" added to
// a bare name) and a file of the project as the project's; No leaves the file and the project as
// they were.
TEST(MainForm, SaveProjectAsAsksBeforeReplacingAFile) {
    MainFixture f;
    f.StartDemo();
    // One of the demo's own data files is the target. Its name has an extension already, so the
    // question must name it unchanged, without ".prj" added.
    const fs::path s01 = f.demo / "SPS" / "Demo.s01";
    // Kept to prove after the No that the source records are untouched.
    const std::string sources = ReadFileBytes(s01);
    f.recorder.Queue({1, s01.string(), {}});
    f.recorder.QueueResult(Gui::IDNO);
    f.main->MainMenuFileSaveProjectAsClick();
    EXPECT_EQ(f.recorder.Last().Text, "File " + s01.string() +
                                          " is a file of the open project Demo\n\nReplacing it changes the project's data; "
                                          "the project reads it again\n\nReplace it?");
    EXPECT_EQ(ReadFileBytes(s01), sources);
    EXPECT_EQ(Label(f.main->ProjectFileName), "Demo");
    EXPECT_EQ(Settings().GetCurrentProject(), f.prj);

    const std::string other = f.dir.File("Other.prj");
    TestSupport::WriteFileBytes(other, "the user's other project");
    for (const int answer : {Gui::IDNO, Gui::IDYES}) {
        // The dialog returns the bare name "Other", yet the question must name Other.prj. Checking
        // for an existing file before adding the extension would look at the wrong path and
        // replace the other project unasked.
        f.recorder.Queue({1, f.dir.File("Other"), {}});
        f.recorder.QueueResult(answer);
        f.main->MainMenuFileSaveProjectAsClick();
        EXPECT_EQ(f.recorder.Last().Text, "File " + other + " already exists\n\nReplace it?");
    }
    EXPECT_EQ(Label(f.main->ProjectFileName), "Other");
    proj_parms_struct saved;
    ASSERT_TRUE(VelmorProjectFile(other).Load(saved));
    EXPECT_EQ(saved.NAME, "Other");
    EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();
}

TEST(MainForm, NewProjectAsksBeforeOverwritingAndStartsEmpty) {
    MainFixture f;
    f.StartDemo();
    // The projects folder is derived from the user data folder and not from the fixture's own
    // folder, so the process id keeps this file apart from those of other runs. It is removed at
    // the end for the same reason.
    const std::string name = "MainFormTest-" + std::to_string(::getpid());
    const std::string projects = App::ProjectsFolder(Utils::GetUserDataFolder());
    const std::string path = App::ProjectFilePath(projects, name);
    fs::create_directories(projects);
    // An existing project under the new name is what brings up the overwrite question.
    TestSupport::WriteFileBytes(path, "[PROJECT]\r\nNAME=old\r\n");
    const std::string folder = f.dir.File("fresh");

    // No to the overwrite question: nothing is written, the demo stays open.
    f.recorder.Queue({1, {}, {}, {name, folder}});
    f.recorder.QueueResult(Gui::IDNO);
    EXPECT_FALSE(f.main->RunProjectDialog(true));
    EXPECT_EQ(f.recorder.Last().Text, "File " + path + " already exists\n\nReplace it?");
    EXPECT_EQ(ReadFileBytes(path), "[PROJECT]\r\nNAME=old\r\n");
    EXPECT_EQ(Label(f.main->ProjectFileName), "Demo");

    // The last list holds the texts typed into the project dialog, here the name and the project
    // folder. The answer to the overwrite question follows as a separate entry.
    f.recorder.Queue({1, {}, {}, {name, folder}});
    f.recorder.QueueResult(Gui::IDYES);
    EXPECT_TRUE(f.main->RunProjectDialog(true));
    EXPECT_EQ(Label(f.main->ProjectFileName), name);
    EXPECT_EQ(Settings().GetCurrentProject(), path);
    // Accepting the dialog also creates the four subfolders below the chosen folder, which did not
    // exist before.
    for (const char* sub : {"Configs", "SPSFiles", "Database", "Reports"}) EXPECT_TRUE(fs::is_directory(fs::path(folder) / sub));
    EXPECT_FALSE(App::ProjectState().DataLoaded);
    EXPECT_EQ(App::ProjectState().NumSFiles, 0);
    // A project just created shows a blank count, unlike an opened project without files, which
    // shows "0 lines in 0 files".
    EXPECT_EQ(Label(f.main->NoSLines), "");
    EXPECT_TRUE(App::ProjectState().ProjParms.S_Files.empty());
    fs::remove(path);
}

TEST(MainForm, ProjectDialogCancelAndFolderFields) {
    MainFixture f;
    f.StartDemo();
    const std::string before = Settings().GetCurrentProject();
    // Only one answer is queued: a cancelled dialog must return false before it gets as far as an
    // overwrite question.
    f.recorder.QueueResult(Gui::IDCANCEL);
    EXPECT_FALSE(f.main->RunProjectDialog(true));
    EXPECT_EQ(Settings().GetCurrentProject(), before);
    EXPECT_EQ(Label(f.main->ProjectFileName), "Demo");

    TProjectDialog dialog(nullptr, f.dir.Path().string());
    // An unset date is the bare mask, two blanks, two blanks and four blanks between the slashes,
    // and not an empty string.
    EXPECT_EQ(dialog.GetProjectParms().StartDate, "  /  /    ");
    // Setting the project folder refills the fields below it: "/survey" gives "/survey/Configs"
    // and "/survey/Reports".
    dialog.ProjectDir->setText(QStringLiteral("/survey"));
    EXPECT_EQ(dialog.ConfigDir->text().toStdString(), "/survey/Configs");
    EXPECT_EQ(dialog.ReportDir->text().toStdString(), "/survey/Reports");

    // A folder that cannot be made keeps the dialog open and names it; the later ones are not tried.
    TestSupport::WriteFileBytes(f.dir.File("plain"), "x");
    dialog.ProjectName->setText(QStringLiteral("X"));
    dialog.ProjectDir->setText(QString::fromStdString(f.dir.File("plain")));
    // The handler is called directly, without running the dialog. "plain" is a regular file, so
    // making Configs beneath it fails with ENOTDIR, and the message shows that Configs is the
    // first folder tried.
    dialog.OkBtnClick();
    EXPECT_FALSE(dialog.CloseAllowed);
    EXPECT_EQ(f.recorder.Last().Text, "Unable to create " + f.dir.File("plain") + "/Configs: " + std::strerror(ENOTDIR));
}

TEST(MainForm, ClosingAsksTheOtherWindowsFirstAndKeepsTheDataWhenOneRefuses) {
    MainFixture f;
    f.StartDemo();
    // A separate top-level window that turns down its close event while refuse is set, as an
    // editor with unsaved work might.
    struct Refusing : QWidget {
        bool refuse = true;
        void closeEvent(QCloseEvent* e) override { refuse ? e->ignore() : e->accept(); }
    } other;
    other.show();
    f.main->show();
    // The main window's close must fail as a whole when the other window refuses. The data has to
    // be still allocated then, because freeing it before asking would leave an open window with
    // nothing behind it.
    EXPECT_FALSE(f.main->close());
    EXPECT_TRUE(App::ProjectState().SFileData.IsAllocated());
    EXPECT_TRUE(App::ProjectState().DataLoaded);
    other.refuse = false;
    EXPECT_TRUE(f.main->close());
    // Once the other window agrees, closing releases the file data, while the recent list in the
    // settings survives.
    EXPECT_FALSE(App::ProjectState().SFileData.IsAllocated());
    EXPECT_EQ(Settings().GetRecentProjects().front(), f.prj);
}

TEST(MainForm, OpenProjectFolderGoesToTheDesktopOpener) {
    MainFixture f;
    f.StartDemo();
    TestSupport::DesktopRecorder desktop;
    // A reference, so it shows the paths opened after this point as well.
    const std::vector<std::string>& opened = desktop.opened;
    f.main->MainMenuFileOpenProjectFolderClick();
    EXPECT_EQ(opened, (std::vector<std::string>{f.demo.string()}));
    // For a folder that does not exist, the opener is not called, so the count stays at one, and
    // the user gets one error instead.
    App::ProjectState().ProjParms.DIR = f.dir.File("missing");
    f.main->MainMenuFileOpenProjectFolderClick();
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(f.Errors().size(), 1u);
}

TEST(MainForm, EachHelpItemOpensItsShippedDocument) {
    MainFixture f;
    TestSupport::DesktopRecorder desktop;
    std::vector<std::string>& opened = desktop.opened;
    const std::vector<std::pair<QString, std::string>> items = {{"Manual", "Manual/Velmor_Manual.pdf"},
                                                                {"CRS Manual", "Manual/CRS_Manual.pdf"},
                                                                {"Multiplot Manual", "Manual/MultiPlot_Manual.pdf"},
                                                                {"Release Notes", "velmor/Velmor_Release.pdf"}};
    for (const auto& [caption, document] : items) {
        QAction* item = nullptr;
        // The item is looked up by its caption, so a renamed menu entry is reported by the null
        // check below and not by a crash.
        for (QAction* action : f.main->HelpMenu->actions())
            if (action->text() == caption) item = action;
        ASSERT_NE(item, nullptr) << caption.toStdString();
        // Emptied for each item, so that the size of one checked below belongs to this item alone.
        opened.clear();
        item->trigger();
        ASSERT_TRUE(f.Errors().empty()) << f.Errors().front();
        ASSERT_EQ(opened.size(), 1u) << caption.toStdString();
        const fs::path path(opened[0]);
        // Only the last folder and the file name are compared, because the part before them
        // depends on where the resources are found.
        EXPECT_EQ((path.parent_path().filename() / path.filename()).string(), document);
        EXPECT_EQ(TestSupport::ReadFileBytes(path).substr(0, 5), "%PDF-") << path;
    }
}

// Without a desktop opener, or with one that fails, Help > Manual and File > Open Project Folder say
// that they could not open it, naming the file or folder and why.
TEST(MainForm, ADesktopOpenThatFailsSaysWhatAndWhy) {
    MainFixture f;
    f.StartDemo();
    QAction* manual = nullptr;
    for (QAction* action : f.main->HelpMenu->actions())
        if (action->text() == "Manual") manual = action;
    ASSERT_NE(manual, nullptr);
    // The same lookup gives the full path that the error message is expected to name.
    const std::string document = Utils::FindResource("Manual/Velmor_Manual.pdf");
    const struct {
        const char* what;
        std::string body;  // of the xdg-open script; none when empty
        std::string reason;
    } openers[] = {
        {"no xdg-open", "",
         "xdg-open, which opens files with the desktop's programs, was not found: the xdg-utils package is not "
         "installed."},
        {"no program for it", "exit 3", "No program to open it is set up on this desktop (xdg-open status 3)."},
    };
    for (const auto& o : openers) {
        SCOPED_TRACE(o.what);
        // Errors pile up across the rounds: the first starts at 0 and the second at 2, and only
        // the entries from this index on are compared.
        const std::size_t before = f.Errors().size();
        {
            // The opener lives only within this block, around the two commands that use it. With
            // the body "exit 3" the status must reappear in the message as "xdg-open status 3".
            TestSupport::OpenerOnPath opener(o.body);
            manual->trigger();
            f.main->MainMenuFileOpenProjectFolder->trigger();
        }
        const std::vector<std::string> errors = f.Errors();
        // Two errors are expected in the order of the triggers, the manual first and the project
        // folder second, with the same reason.
        EXPECT_EQ(std::vector<std::string>(errors.begin() + static_cast<std::ptrdiff_t>(before), errors.end()),
                  (std::vector<std::string>{"Unable to open:\n\n    " + document + "\n\n" + o.reason,
                                                        "Unable to open:\n\n    " + f.demo.string() + "\n\n" + o.reason}));
    }
}

TEST(MainForm, OptionsWriteBothKeysOnOkAndNothingOnCancel) {
    MainFixture f;
    const std::string before = ReadFileBytes(f.dir.File("Velmor.ini"));
    // Result 2 cancels although the fields hold new values: choice 0 for the update check and a
    // databases folder. The setting must still read 3 and the ini file must keep its bytes.
    f.recorder.Queue({2, {}, {0}, {f.dir.Path().string()}});
    f.main->MainMenuToolsOptionsClick();
    EXPECT_EQ(Settings().GetUpdateCheckFrequency(), 3);
    EXPECT_EQ(ReadFileBytes(f.dir.File("Velmor.ini")), before) << "Cancel writes no key";
    // The same values again, now accepted, so the difference in the outcome comes from the button
    // alone.
    f.recorder.Queue({1, {}, {0}, {f.dir.Path().string()}});
    f.main->MainMenuToolsOptionsClick();
    EXPECT_EQ(Settings().GetUpdateCheckFrequency(), 0);
    EXPECT_EQ(Settings().GetDatabasesFolder(), f.dir.Path().string());
}

TEST(MainForm, RunAtStartupWritesAndRemovesTheAutostartEntry) {
    MainFixture f;
    // Points the configuration folder into the fixture's own folder, so the user's real autostart
    // entries are not touched.
    TestSupport::ScopedEnv config("XDG_CONFIG_HOME", f.dir.File("config").c_str());
    const std::string entry = f.dir.File("config/autostart/velmor.desktop");
    // The second number is the run-at-startup box, 1 for ticked and 0 for unticked; the first is
    // the update check choice.
    f.recorder.Queue({1, {}, {0, 1}, {f.dir.Path().string()}});
    f.main->MainMenuToolsOptionsClick();
    ASSERT_TRUE(fs::is_regular_file(entry));
    const std::string text = ReadFileBytes(entry);
    EXPECT_NE(text.find("Exec=\"" + Utils::GetProgramPath() + "\"\n"), std::string::npos) << text;
    // The validator is optional on a system, so it is run only where the shell finds it. No output
    // means it has no complaint about the entry.
    if (!TestSupport::CommandOutput("command -v desktop-file-validate").empty()) {
        EXPECT_EQ(TestSupport::CommandOutput("desktop-file-validate '" + entry + "' 2>&1"), "");
    }

    // The box shows the entry; unticked, the entry goes.
    f.recorder.Queue({1, {}, {0, 0}, {f.dir.Path().string()}});
    f.main->MainMenuToolsOptionsClick();
    EXPECT_FALSE(fs::exists(entry));
    ASSERT_GE(f.recorder.Asked().size(), 2u);
    EXPECT_TRUE(f.Errors().empty());

    // A folder that cannot be written says which file and why.
    TestSupport::WriteFileBytes(f.dir.File("config/autostart.file"), "");
    // The configuration folder is now a regular file, so the autostart folder below it cannot be
    // made. The error list was empty just before, hence exactly one error is expected.
    TestSupport::ScopedEnv blocked("XDG_CONFIG_HOME", f.dir.File("config/autostart.file").c_str());
    f.recorder.Queue({1, {}, {0, 1}, {f.dir.Path().string()}});
    f.main->MainMenuToolsOptionsClick();
    ASSERT_EQ(f.Errors().size(), 1u);
    EXPECT_NE(f.Errors()[0].find(f.dir.File("config/autostart.file/autostart")), std::string::npos) << f.Errors()[0];
    EXPECT_NE(f.Errors()[0].find("Not a directory"), std::string::npos) << f.Errors()[0];
}

// New Project and Edit Project write the projects folder's file of the name given: another file
// there, a project of another name or one of the open project's name while the open project was read
// from elsewhere, is replaced only after the replace question names it. The open project's own file
// is written again unasked.
TEST(MainForm, NewAndEditProjectAskBeforeTheyReplaceAnotherProjectFile) {
    // isNew picks the menu command, and name is typed into the dialog and decides which file in
    // the projects folder is at stake.
    struct Case {
        const char* what;
        bool isNew;
        const char* name;
    };
    for (const Case& c : {Case{"New Project over another project", true, "Other"},
                          Case{"Edit Project renamed as another project", false, "Other"},
                          Case{"Edit Project of a project read from elsewhere", false, "Demo"}}) {
        SCOPED_TRACE(c.what);
        // A data folder of its own for each case, set before the fixture starts, so the projects
        // folder and the file planted in it begin fresh.
        TestSupport::TempDir home;
        TestSupport::ScopedEnv data("XDG_DATA_HOME", home.File("data").c_str());
        MainFixture f;
        f.StartDemo();
        const std::string projects = App::ProjectsFolder(Utils::GetUserDataFolder());
        // Stops the test before it writes if the projects folder does not lie under the temporary
        // home, which protects the user's real projects.
        ASSERT_EQ(projects.rfind(home.Path().string(), 0), 0u);
        const std::string path = App::ProjectFilePath(projects, c.name);
        fs::create_directories(projects);
        const std::string other = "[PROJECT]\r\nNAME=the user's other project\r\n";
        TestSupport::WriteFileBytes(path, other);
        QAction* command = c.isNew ? f.main->MainMenuFileNewProject : f.main->MainMenuFileEditProject;
        for (const int answer : {Gui::IDNO, Gui::IDYES}) {
            const std::size_t asked = f.recorder.Asked().size();
            f.recorder.Queue({1, {}, {}, {c.name, f.demo.string()}});
            f.recorder.QueueResult(answer);
            command->trigger();
            // Two dialogs per round: the project dialog and then the replace question.
            ASSERT_EQ(f.recorder.Asked().size(), asked + 2);
            EXPECT_EQ(f.recorder.Last().Text, "File " + path + " already exists\n\nReplace it?");
            if (answer == Gui::IDNO) {
                EXPECT_EQ(ReadFileBytes(path), other);
                EXPECT_EQ(Label(f.main->ProjectFileName), "Demo");
            }
        }
        proj_parms_struct written;
        ASSERT_TRUE(VelmorProjectFile(path).Load(written));
        EXPECT_EQ(written.NAME, c.name);
        // A new project starts without source files, while an edited one carries over the demo's
        // single file.
        EXPECT_EQ(written.S_Files.size(), c.isNew ? 0u : 1u);
        // New Project makes its file the current project; Edit Project writes the projects
        // folder's file but leaves the setting on the file the demo was read from.
        EXPECT_EQ(Settings().GetCurrentProject(), c.isNew ? path : f.prj);
        if (c.isNew) {
            // The new project is the open one: Edit Project writes its file again without a question.
            const std::size_t asked = f.recorder.Asked().size();
            // The third text is the start date. It is changed so that the file read back proves a
            // second write, and only the dialog itself may add to the count of questions.
            f.recorder.Queue({1, {}, {}, {c.name, f.demo.string(), "02/03/2027"}});
            f.main->MainMenuFileEditProject->trigger();
            EXPECT_EQ(f.recorder.Asked().size(), asked + 1);
            ASSERT_TRUE(VelmorProjectFile(path).Load(written));
            EXPECT_EQ(written.StartDate, "02/03/2027");
        }
        EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();
    }
}

TEST(MainForm, EditProjectWritesUnderTheNewNameAndKeepsTheCurrentProject) {
    MainFixture f;
    f.StartDemo();
    // The name must be new to the projects folder, since an existing file would bring up a replace
    // question for which no answer is queued.
    const std::string name = "MainFormEdit-" + std::to_string(::getpid());
    const std::string path = App::ProjectFilePath(App::ProjectsFolder(Utils::GetUserDataFolder()), name);
    f.recorder.Queue({1, {}, {}, {name, f.demo.string(), "02/03/2027"}});
    f.main->MainMenuFileEditProjectClick();
    EXPECT_EQ(Label(f.main->ProjectFileName), name);
    EXPECT_EQ(Settings().GetCurrentProject(), f.prj);
    proj_parms_struct written;
    ASSERT_TRUE(VelmorProjectFile(path).Load(written));
    EXPECT_EQ(written.NAME, name);
    EXPECT_EQ(written.StartDate, "02/03/2027");
    // The edit changes the name and the date only: the source file list is written along with
    // them, and the loaded data stays in memory.
    EXPECT_EQ(written.S_Files.size(), 1u);
    EXPECT_TRUE(App::ProjectState().DataLoaded);
    fs::remove(path);
}

}  // namespace
