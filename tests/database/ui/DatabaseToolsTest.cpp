/*
 * Runs the tools of the database window, such as merging, recoding, renumbering, interpolating and
 * importing, on a store with two source files that share a line. A test usually queues what a
 * dialog is to return, calls the click handler and then looks at the store, the last message or
 * the files on disk. The tools change the store and mark the file unsaved. The import and
 * correction tools also keep their settings beside the project once their checks have passed, so
 * the presence of that file tells an accepted run from a refused one.
 */
#include "database/ui/DatabaseForm.h"
#include "database/ui/ExternalProcessForm.h"
#include "database/ui/MergeLinesForm.h"
#include "gui/LogViewForm.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/database/ui/PictureSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The window points into the demo's store, so the demo comes first among the members and is
// destroyed last. The second file is put in before the window is shown, because showing builds the
// tree.
struct ToolWindow {
    DatabaseTest::LoadedDemo demo;
    Gui::ScopedModalRecorder modal;
    TDatabase window{nullptr, &demo.state};
    ToolWindow() {
        // A second source file holding shots 116 to 125 of line 5001, five of them again.
        Domain::SPS::TFileData& second = demo.state.SFileData[1];
        second = demo.Sources();
        second.name = "Second.s01";
        second.fullPath = (demo.sps / "Second.s01").string();
        second.lines.resize(1);
        auto& points = second.lines[0].points;
        // The line starts with shots 101 to 120. Dropping ten leaves 111 to 120, and adding 5
        // makes them 116 to 125, so 116 to 120 are in both files.
        points.erase(points.begin(), points.begin() + 10);
        for (auto& p : points) p.pointNumber += 5;
        // A line holds a pointer to its file, and the lines taken from the first file have to
        // point to this one.
        for (auto& l : second.lines) l.owner = &second;
        // The count says how many entries of the array are in use; without it the second file
        // would not be seen.
        demo.state.LoadedFileCount[0] = 2;
        window.show();
    }
    // Gives the line names of a category as the tree shows them, file after file. It reads the
    // nodes and not the store, so it also proves that the tree was brought up to date.
    std::vector<std::string> Texts(int category) {
        std::vector<std::string> texts;
        QTreeWidgetItem* node = window.CategoryNodes[category];
        for (int f = 0; f < node->childCount(); ++f)
            for (int l = 0; l < node->child(f)->childCount(); ++l)
                texts.push_back(node->child(f)->child(l)->text(0).toStdString());
        return texts;
    }
};

TEST(DatabaseTools, MergeDialogSavesAndSurvivesAReload) {
    ToolWindow w;
    w.window.MergeLinesClick();
    TMergeLines* dialog = w.window.MergeLinesDialog;
    ASSERT_NE(dialog, nullptr);
    dialog->AllSLines->click();
    // 5001 is the one line found in both source files, so it is the one group offered, with a grid
    // column for each file.
    ASSERT_EQ(dialog->LineList->count(), 1);
    EXPECT_EQ(dialog->LineList->itemText(0), "S5001");
    EXPECT_EQ(dialog->Grid->columnCount(), 2);

    // Duplicates first; then the second column's overlap removed and the line saved.
    EXPECT_FALSE(dialog->SaveBtnClick());
    // Shots 116 to 120 are still in both columns, so saving is refused before a file is chosen.
    EXPECT_EQ(w.modal.Last().Text, "Duplicate found");
    for (int r = 0; r < dialog->Grid->rowCount(); ++r)
        if (!dialog->MergeGrid().Cell(r, 0).empty() && dialog->MergeGrid().Cell(r, 0) == dialog->MergeGrid().Cell(r, 1)) {
            // A shot number found in both columns of a row is a duplicate; rows with an empty cell
            // are passed over. The selection is cleared first so that the delete takes this one
            // cell, in the second column, and nothing left from an earlier round.
            dialog->Grid->clearSelection();
            dialog->Grid->setRangeSelected(QTableWidgetSelectionRange(r, 1, r, 1), true);
            dialog->DeleteBtnClick();
        }
    EXPECT_FALSE(dialog->IsSaved());
    const fs::path target = w.demo.sps / "5001_MERGED.S01";
    w.modal.Queue({1, target.string(), {}});
    ASSERT_TRUE(dialog->SaveBtnClick());
    EXPECT_EQ(fs::path(w.modal.Last().FileName).filename(), "5001_MERGED.S01");
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(dialog->IsSaved());

    // Saving again over it asks; No keeps the file.
    const std::string written = TestSupport::ReadFileBytes(target);
    // Two answers are needed, first the same file name and then the No to overwriting. The bytes
    // are compared because a rewritten file would exist just the same.
    w.modal.Queue({1, target.string(), {}});
    w.modal.QueueResult(Gui::IDNO);
    EXPECT_FALSE(dialog->SaveBtnClick());
    EXPECT_NE(w.modal.Last().Text.find("already exists"), std::string::npos);
    EXPECT_EQ(TestSupport::ReadFileBytes(target), written);

    // The store loses the second file: the dialog forms its groups again and offers none.
    w.demo.state.LoadedFileCount[0] = 1;
    // The dialog is still open and its pointer is still used: the refresh reaches it and makes it
    // form its groups again from the smaller store. With one file left no line occurs twice.
    w.window.RefreshContents();
    EXPECT_EQ(dialog->LineList->count(), 0);
    EXPECT_TRUE(dialog->Groups().empty());
    EXPECT_FALSE(dialog->SaveBtnClick());
}

TEST(DatabaseTools, InstrumentCodeDialogRefusesBadValues) {
    ToolWindow w;
    w.window.Contents->setCurrentItem(w.window.CategoryNodes[1]);
    // The first text is the code to search for. Left empty it is refused, whatever the new codes
    // are.
    w.modal.Queue({1, {}, {0}, {"", "X1"}});
    w.window.InstrumentCodeProcessingClick();
    EXPECT_EQ(w.modal.Last().Text, "Specify search code");

    // Every receiver point coded G1 becomes X1 and Y1.
    w.modal.Queue({1, {}, {1}, {"", "X1\nY1"}});
    w.modal.QueueResult(Gui::IDOK);
    const std::size_t before = w.demo.Receivers().lines[0].points.size();
    // The two codes, one on each line of the text, make two records of each match. All points of
    // the line match, so their number doubles.
    w.window.InstrumentCodeProcessingClick();
    EXPECT_EQ(w.modal.Last().Text, "4 lines processed");
    EXPECT_EQ(w.demo.Receivers().lines[0].points.size(), 2 * before);
    EXPECT_TRUE(w.demo.Receivers().unsaved);
}

TEST(DatabaseTools, RenumberAllReceiverLines) {
    ToolWindow w;
    w.modal.Queue({1, {}, {2}, {"1000"}});
    w.window.RenumberLinesClick();
    // 1000 is added to the old numbers, so 2001.00 becomes 3001.00. The source lines have to stay
    // as they were.
    EXPECT_EQ(w.Texts(1), (std::vector<std::string>{"3001.00", "3002.00", "3003.00", "3004.00"}));
    EXPECT_EQ(w.Texts(0)[0], "5001.00");
}

TEST(DatabaseTools, InterpolateReceiversOnTheChosenLines) {
    ToolWindow w;
    QTreeWidgetItem* line = w.window.CategoryNodes[1]->child(0)->child(0);
    w.window.Contents->setCurrentItem(line);
    const std::size_t before = w.demo.Receivers().lines[0].points.size();
    w.modal.Queue({1, {}, {}, {"0.5"}});
    w.window.InterpolateReceiversClick();
    EXPECT_EQ(w.demo.Receivers().lines[0].points.size(), before) << "a step below 1 does nothing";
    // The demo's stations are 1 apart: a step of 1 inserts nothing either, and the line stays saved.
    w.modal.Queue({1, {}, {}, {"1"}});
    // The unsaved mark has to stay off as well: a run that inserts nothing must not ask the user
    // to save.
    w.window.InterpolateReceiversClick();
    EXPECT_EQ(w.demo.Receivers().lines[0].points.size(), before);
    EXPECT_FALSE(w.demo.Receivers().unsaved);
}

}  // namespace

namespace {

TEST(DatabaseTools, ImportBySpIntoTheSelectedLine) {
    ToolWindow w;
    const fs::path data = w.demo.dir.Path() / "statics.txt";
    // Shot 999 is not in the line, so its record has nowhere to go and must not disturb the other
    // two.
    TestSupport::WriteFileBytes(data, "101  1.5\n102  2.5\n999  9.9\n");
    QTreeWidgetItem* line = nullptr;
    for (QTreeWidgetItemIterator it(w.window.Contents); *it; ++it)
        if ((*it)->text(0) == "5001.00" && (*it)->parent()->text(0) == "Demo.s01") line = *it;
    ASSERT_NE(line, nullptr);
    w.window.Contents->setCurrentItem(line);
    // The format is laid over the record: p stands over columns 1 to 4 with the shot number, x
    // over columns 6 to 9 with the value. The record for 101 thus gives 1.5.
    w.modal.Queue({1, {}, {0, 1, 1, 0, 0}, {data.string(), "pppp xxxx"}});
    w.window.ImportDataClick();
    const auto& points = w.demo.Sources().lines[0].points;
    EXPECT_EQ(points[0].attributes[0], 1.5);
    EXPECT_EQ(points[1].attributes[0], 2.5);
    EXPECT_TRUE(w.demo.Sources().unsaved);
    EXPECT_TRUE(fs::exists(w.demo.dir.Path() / "demo" / "Demo.epa")) << "the settings are kept beside the project";
}

// Finds a shot by number in the file's first line and gives its first attribute. The -1 for a
// missing shot keeps it apart from 0, the value of a shot that got no data.
double Static(const Domain::SPS::TFileData& file, double sp) {
    for (const auto& p : file.lines[0].points)
        if (p.pointNumber == sp) return p.attributes[0];
    return -1.0;
}

// One data file over two selected lines: each line searches from the first record, and within a
// line from the record last found, so that a file in the other order than the line gives a shot
// whose record lies before the last one found nothing.
TEST(DatabaseTools, ImportBySpIntoTwoSelectedLines) {
    ToolWindow w;
    const fs::path data = w.demo.dir.Path() / "statics.txt";
    // In the first file shot 101 is found in the third record, so 116 and 117, which lie before
    // it, get nothing. The second file starts at 116 and searches from the top again: it finds 116
    // in the second record, and 117 lies before that. The log therefore has 116 once and 117
    // twice.
    TestSupport::WriteFileBytes(data, "117  7.5\n116  6.0\n101  1.5\n");
    for (QTreeWidgetItemIterator it(w.window.Contents); *it; ++it)
        if ((*it)->text(0) == "5001.00") (*it)->setSelected(true);
    w.modal.Queue({1, {}, {0, 1, 1, 0, 0}, {data.string(), "pppp xxxx"}});
    w.window.ImportDataClick();
    const Domain::SPS::TFileData& first = w.demo.state.SFileData[0];
    const Domain::SPS::TFileData& second = w.demo.state.SFileData[1];
    EXPECT_EQ(Static(first, 101), 1.5);
    EXPECT_EQ(Static(first, 116), 0);
    EXPECT_EQ(Static(first, 117), 0);
    EXPECT_EQ(Static(second, 116), 6.0);
    EXPECT_EQ(Static(second, 117), 0);
    TLogView* log = nullptr;
    // The log is a window of its own, so it is looked up by its title among the application's top
    // level windows.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowTitle() == "External data error log") log = dynamic_cast<TLogView*>(top);
    ASSERT_NE(log, nullptr);
    const QString text = log->MainLog->toPlainText();
    EXPECT_EQ(text.count("point 116.00 no data"), 1) << text.toStdString();
    EXPECT_EQ(text.count("point 117.00 no data"), 2) << text.toStdString();
}

TEST(DatabaseTools, ImportWithABadFormatIsRefusedInTheWindow) {
    ToolWindow w;
    // Both the path and the format are bad here, and the message speaks of the file, so the file
    // is checked first. With a real file the same format is then refused for its missing x.
    w.modal.Queue({1, {}, {0, 1, 1, 0, 0}, {"/nonexistent/x.txt", "pppp"}});
    w.window.ImportDataClick();
    EXPECT_EQ(w.modal.Last().Text, "Data file does not exist:\n\n/nonexistent/x.txt");
    const fs::path data = w.demo.dir.Path() / "statics.txt";
    TestSupport::WriteFileBytes(data, "101  1.5\n");
    w.modal.Queue({1, {}, {0, 1, 1, 0, 0}, {data.string(), "pppp"}});
    w.window.ImportDataClick();
    EXPECT_EQ(w.modal.Last().Text, "Format must contain data value <x>.");
    EXPECT_FALSE(fs::exists(w.demo.dir.Path() / "demo" / "Demo.epa")) << "nothing is written when refused";
}

TEST(DatabaseTools, BathymetryFileDepthsForReceivers) {
    ToolWindow w;
    std::string text;
    // A depth of 42 is written at the position of each receiver, so the result has to be 42
    // whatever points the interpolation takes and however it weighs them.
    for (const auto& line : w.demo.Receivers().lines)
        for (const auto& p : line.points) text += std::to_string(p.easting) + " " + std::to_string(p.northing) + " 42.0\n";
    const fs::path data = w.demo.dir.Path() / "bathy.txt";
    TestSupport::WriteFileBytes(data, text);
    w.modal.Queue({1, {}, {1, 1, 30, 0, 1, 0, 0}, {data.string(), "XYZ", " "}});
    w.window.InterpolateDepthsfromBathymetryFileClick();
    EXPECT_EQ(w.modal.Last().Text, "All points interpolated\n\nSelect File | Save All from menu to save all changes to file");
    // The small tolerance allows for rounding in the interpolation. The depth goes into
    // attributes[4].
    for (const auto& line : w.demo.Receivers().lines)
        for (const auto& p : line.points) EXPECT_NEAR(p.attributes[4], 42.0, 1e-9);
    EXPECT_TRUE(w.demo.Receivers().unsaved);
    EXPECT_FALSE(w.demo.Sources().unsaved) << "sources were not asked for";
}

}  // namespace


namespace {

// The merge-lines dialog and the bathymetry window as they open.
TEST(DatabaseTools, GrabPictures) {
    ToolWindow w;
    w.window.MergeLinesClick();
    // Forms the group first, so that the picture shows a filled grid.
    w.window.MergeLinesDialog->AllSLines->click();
    w.window.MergeLinesDialog->show();
    QApplication::processEvents();
    DatabaseTest::ExpectDrawnWindow(*w.window.MergeLinesDialog, "-merge");
    // Mode 1 opens the same form for bathymetry; the mode decides which of its panels are shown.
    TExternalProcessForm form(&w.window, w.demo.prj, 1);
    form.show();
    QApplication::processEvents();
    DatabaseTest::ExpectDrawnWindow(form, "-bathy");
}

}  // namespace

namespace {

// The corrections of mode 2 refuse a velocity of 0 before anything is written.
TEST(DatabaseTools, TideCorrectionWindowRefusesAZeroVelocity) {
    ToolWindow w;
    TExternalProcessForm form(&w.window, w.demo.prj, Domain::TideCorrectionMode);
    const std::string tide = (w.demo.dir.Path() / "tide.txt").string();
    TestSupport::WriteFileBytes(tide, "2001 306 06 24 09 1.25\n");
    // Everything but the first velocity is good, so the 0 alone causes the refusal. Execute then
    // gives false and no settings are written.
    w.modal.Queue({1, {}, {0, 1, 1, 1, 0}, {tide, "yyyy ddd hh mm ss xxxx", ",", "0", "1500", "0", "0"}});
    EXPECT_FALSE(form.Execute());
    EXPECT_EQ(w.modal.Last().Text, "Velocities must be greater than 0");
    EXPECT_FALSE(fs::exists(w.demo.dir.Path() / "demo" / "Demo.ept"));
    // The same form is run again with 1480 in place of the 0, which shows that a refusal leaves it
    // usable.
    w.modal.Queue({1, {}, {0, 1, 1, 1, 0}, {tide, "yyyy ddd hh mm ss xxxx", ",", "1480", "1500", "0", "0"}});
    ASSERT_TRUE(form.Execute());
    EXPECT_EQ(form.GetParms().ExistingVelocity, 1480);
    EXPECT_TRUE(form.GetParms().ApplyVelocityCorrection);
    EXPECT_TRUE(fs::exists(w.demo.dir.Path() / "demo" / "Demo.ept"));
}

}  // namespace
