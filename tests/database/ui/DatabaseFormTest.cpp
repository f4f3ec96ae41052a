/*
 * Drives the database window through its own widgets and handlers over a loaded demo store, and
 * checks what the window shows, what reaches the store and what reaches the SPS files. An edit
 * travels in two stages: SaveLineEdits moves the record grid into the store, and SaveSelectedFile
 * writes the store to disk. Dialogs are answered from a queue, so a test has to queue its answers,
 * in the order of the questions, before the call that asks. Window and tests share one store
 * through a pointer, and a test that changes it directly calls RefreshContents to bring the tree
 * up to date.
 */
#include "database/ui/DatabaseForm.h"
#include "database/ui/RecordTableModel.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "tests/database/DatabaseTestSupport.h"
#include "tests/database/ui/PictureSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Gui::IDCANCEL;
using Gui::IDNO;
using Gui::IDYES;

// The order of the members matters: the window gets a pointer into the demo's store, so the demo
// has to be built before it and destroyed after it. The recorder sits between them, so it is in
// place for the whole life of the window.
struct DemoWindow {
    DatabaseTest::LoadedDemo demo;
    Gui::ScopedModalRecorder modal;
    TDatabase window{nullptr, &demo.state};
    DemoWindow() { window.show(); }

    // Walks the tree in display order and gives the first node whose text is the line and whose
    // grandparent is the category, as the levels are category, file, line. The result is null when
    // nothing matches.
    QTreeWidgetItem* Node(const char* category, const char* line) {
        for (QTreeWidgetItemIterator it(window.Contents); *it; ++it)
            if ((*it)->text(0) == line && (*it)->parent() && (*it)->parent()->parent() &&
                (*it)->parent()->parent()->text(0) == category)
                return *it;
        return nullptr;
    }
    // The old selection is cleared first, so that a line chosen earlier does not stay selected
    // beside the new one, whatever selection mode the tree uses.
    void Select(QTreeWidgetItem* node) {
        window.Contents->clearSelection();
        window.Contents->setCurrentItem(node);
    }
    // Takes a table column, which ViewColumn turns into a column of the model. The two counts
    // differ: the cell that Edit reaches as table column 1 is read elsewhere as model column 0.
    void Edit(int row, int tableCol, const QString& text) {
        window.DataModel->setData(window.DataModel->index(row, TRecordTableModel::ViewColumn(tableCol)), text, Qt::EditRole);
    }
    // Both corners belong to the block, so rows 1 to 3 are three rows. Selecting through the
    // selection model replaces the old selection but does not move the current cell.
    void SelectCells(int top, int left, int bottom, int right) {
        auto* model = window.DataModel;
        window.DataGrid->selectionModel()->select(
            QItemSelection(model->index(top, TRecordTableModel::ViewColumn(left)),
                           model->index(bottom, TRecordTableModel::ViewColumn(right))),
            QItemSelectionModel::ClearAndSelect);
    }
    // Reads the picture number kept with the node: 1 once an edit is in the store, 2 once the file
    // is written. A node without a number gives 0.
    int Image(QTreeWidgetItem* node) const { return node->data(0, Qt::UserRole + 3).toInt(); }
};

TEST(DatabaseForm, ShowsTheDemoStore) {
    DemoWindow w;
    ASSERT_EQ(w.window.Contents->topLevelItemCount(), 5);
    EXPECT_EQ(w.window.Contents->topLevelItem(0)->text(0), "Header");
    EXPECT_EQ(w.window.Contents->topLevelItem(4)->text(0), "AuxilIary");
    EXPECT_TRUE(w.window.Header->toPlainText().startsWith("H00 SPS format version num."));
    QTreeWidgetItem* line = w.Node("Source", "5001.00");
    ASSERT_NE(line, nullptr);
    w.Select(line);
    EXPECT_EQ(w.window.CurrentNode, line);
    EXPECT_EQ(w.window.PageControl->tabText(0), "Source Line");
    EXPECT_TRUE(w.window.PageControl->isTabVisible(1));
    // The summary has as many rows as the record kind needs: nine for a source line here, seven
    // for a relation line below.
    EXPECT_EQ(w.window.Grid->rowCount(), 9);
    EXPECT_EQ(w.window.Grid->item(4, 0)->text(), "No. shots");
    EXPECT_EQ(w.window.DataModel->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "SP");
    EXPECT_EQ(w.window.DataModel->rowCount(), static_cast<int>(w.demo.Sources().lines[0].points.size()));
    EXPECT_TRUE(w.window.DeleteLines->isEnabled());

    // A category can be exported but not saved as one file, and it has no records page. The header
    // node is the reverse, with saving on and exporting off.
    w.Select(w.window.CategoryNodes[0]);
    EXPECT_FALSE(w.window.SaveFile->isEnabled());
    EXPECT_TRUE(w.window.ExportData->isEnabled());
    EXPECT_FALSE(w.window.PageControl->isTabVisible(1));
    w.Select(w.window.HeaderNode);
    EXPECT_TRUE(w.window.SaveFile->isEnabled());
    EXPECT_FALSE(w.window.ExportData->isEnabled());
    w.Select(w.Node("Relation", "5001.00"));
    EXPECT_EQ(w.window.Grid->rowCount(), 7);
    EXPECT_EQ(w.window.DataModel->columnCount(), 14);
}

// The whole road of an edit: grid, Save Line, Save, and the file read back by the SPS reader.
TEST(DatabaseForm, EditSaveLineSaveAndReadBack) {
    DemoWindow w;
    QTreeWidgetItem* line = w.Node("Source", "5002.00");
    w.Select(line);
    // Rows count from 0, so row 2 is points[2], and table column 12 ends up in attributes[4],
    // which is where the value is looked for after reading back.
    w.Edit(2, 12, "17.5");  // water depth of the third shot
    EXPECT_TRUE(w.window.SaveLine->isEnabled());
    // First stage: the grid goes into the store. The button goes off again, and the file node and
    // its category both get picture 1, because the file on disk is now behind the store.
    ASSERT_TRUE(w.window.SaveLineEdits());
    EXPECT_FALSE(w.window.SaveLine->isEnabled());
    EXPECT_EQ(w.Image(line->parent()), 1);
    EXPECT_EQ(w.Image(w.window.CategoryNodes[0]), 1);

    // Saving asks before it overwrites the file, so the Yes has to be waiting before the call.
    w.modal.QueueResult(IDYES);
    ASSERT_TRUE(w.window.SaveSelectedFile());
    EXPECT_NE(w.modal.Last().Text.find("will be overwritten"), std::string::npos);
    EXPECT_EQ(w.Image(line->parent()), 2);
    EXPECT_EQ(w.Image(w.window.CategoryNodes[0]), 2);

    Domain::SPS::TFileData back;
    ASSERT_TRUE(DatabaseTest::ReadSPS('S', w.demo.sps / "Demo.s01", back));
    const Domain::SPS::TLineData* read = nullptr;
    for (const auto& l : back.lines)
        if (l.name.find("5002") != std::string::npos) read = &l;
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->points[2].attributes[4], 17.5);
    // An unchanged count shows that the save changed a record without dropping or doubling others.
    EXPECT_EQ(read->points.size(), 21u);
}

// The main window only shows the window: the tree is built from the store then, and closing the
// main window (which closes this one) asks about unsaved edits.
TEST(DatabaseForm, PlainShowBuildsTheTreeAndCloseAsks) {
    // The members are built by hand here because DemoWindow shows its window at once, and this
    // test needs to see the tree still empty before the show.
    DatabaseTest::LoadedDemo demo;
    Gui::ScopedModalRecorder modal;
    TDatabase window(nullptr, &demo.state);
    EXPECT_EQ(window.Contents->topLevelItemCount(), 0);
    window.show();
    ASSERT_EQ(window.Contents->topLevelItemCount(), 5);
    EXPECT_EQ(window.CategoryNodes[0]->childCount(), 1);
    window.Contents->setCurrentItem(window.CategoryNodes[0]->child(0)->child(0));
    // This column is the model's own number and does not go through ViewColumn as in Edit.
    window.DataModel->setData(window.DataModel->index(0, 1), "Q1", Qt::EditRole);
    // Cancel has to stop the closing itself: close() gives false and the window stays on the
    // screen with the edit still in it.
    modal.QueueResult(IDCANCEL);
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(modal.Last().Text, "Save changes to database?");
    modal.QueueResult(IDNO);
    EXPECT_TRUE(window.close());
}

TEST(DatabaseForm, TypingTheOldTextBackEnablesNothing) {
    DemoWindow w;
    w.Select(w.Node("Receiver", "2001.00"));
    // The text is taken as the grid displays it, so writing it back compares equal and does not
    // count as an edit.
    const QString old = w.window.DataModel->data(w.window.DataModel->index(0, 0), Qt::DisplayRole).toString();
    w.Edit(0, 1, old);
    EXPECT_FALSE(w.window.SaveLine->isEnabled());
}

TEST(DatabaseForm, RebuildSelectsTheSamePlace) {
    DemoWindow w;
    QTreeWidgetItem* line = w.Node("Receiver", "2003.00");
    w.Select(line);
    // The place is kept as a position in the tree walk, since a rebuild may replace the items and
    // leave the old pointer useless. The start values -1 and -2 differ, so two failed searches
    // cannot pass as equal.
    int index = 0, at = -1;
    for (QTreeWidgetItemIterator it(w.window.Contents); *it; ++it, ++index)
        if (*it == line) at = index;
    w.window.RefreshContents();
    index = 0;
    int now = -2;
    for (QTreeWidgetItemIterator it(w.window.Contents); *it; ++it, ++index)
        if (*it == w.window.Contents->currentItem()) now = index;
    EXPECT_EQ(now, at);
    EXPECT_EQ(w.window.Contents->currentItem()->text(0), "2003.00");
    EXPECT_EQ(w.window.CurrentNode, w.window.Contents->currentItem());

    // A store that shrank below the place leaves nothing selected.
    w.demo.state.LoadedFileCount = {0, 0, 0, 0};
    // The file data are still in the store, but the counts say that no file is loaded, so the tree
    // is now too short for the old position.
    w.window.RefreshContents();
    EXPECT_TRUE(w.window.Contents->selectedItems().isEmpty());
}

TEST(DatabaseForm, DeleteRecordsShiftsRowsAndCounts) {
    DemoWindow w;
    w.Select(w.Node("Source", "5001.00"));
    const int rows = w.window.DataModel->rowCount();
    // Row 4 is remembered because deleting rows 1 to 3 has to move it up to row 1.
    const QString fifth = w.window.DataModel->data(w.window.DataModel->index(4, 0), Qt::DisplayRole).toString();
    w.window.PageControl->setCurrentWidget(w.window.DataPage);
    w.SelectCells(1, 1, 3, 3);
    w.window.DeleteRecordsClick();
    EXPECT_EQ(w.window.DataModel->rowCount(), rows - 3);
    EXPECT_EQ(w.window.DataModel->data(w.window.DataModel->index(1, 0), Qt::DisplayRole).toString(), fifth);
    // The row numbers are counted afresh from 1: row 1 shows 2, not the 5 that its record had
    // before.
    EXPECT_EQ(w.window.DataModel->headerData(1, Qt::Vertical, Qt::DisplayRole).toInt(), 2);
    EXPECT_EQ(w.window.Grid->item(4, 1)->text().toInt(), rows - 3);
    // The current cell goes to the first row after the gap, which now has the number of the first
    // deleted row.
    EXPECT_EQ(w.window.DataGrid->currentIndex().row(), 1);
    EXPECT_TRUE(w.window.SaveLine->isEnabled());
    // Deleting works on the grid, with the summary's count following at once. The store's line is
    // checked after this call has taken the change over.
    ASSERT_TRUE(w.window.SaveLineEdits());
    EXPECT_EQ(static_cast<int>(w.demo.Sources().lines[0].points.size()), rows - 3);
}

TEST(DatabaseForm, CopyPasteAndFunctionThroughTheGrid) {
    DemoWindow w;
    w.Select(w.Node("Source", "5001.00"));
    w.Edit(0, 2, "A B");
    w.Edit(0, 3, "1,5");
    w.SelectCells(0, 2, 0, 3);
    w.window.CopyCellsClick();
    // Cells are joined by tabs and a row ends with CR LF. Neither the space nor the comma makes a
    // cell need quotes.
    EXPECT_EQ(QApplication::clipboard()->text(), "A B\t1,5\r\n");
    // One selected cell serves as the top left corner: the copied block is two cells wide, so the
    // paste runs on into column 3, outside the selection.
    w.SelectCells(4, 2, 4, 2);
    w.window.PasteCellsClick(Database::CellOperation::Replace);
    auto cell = [&](int row, int col) {
        return w.window.DataModel->data(w.window.DataModel->index(row, TRecordTableModel::ViewColumn(col)), Qt::DisplayRole)
            .toString();
    };
    EXPECT_EQ(cell(4, 2), "A B");
    EXPECT_EQ(cell(4, 3), "1,5");
    // A spreadsheet's cells holding a tab, quotes and a line end.
    QApplication::clipboard()->setText(QStringLiteral("\"a\tb\"\t\"say \"\"hi\"\"\"\r\n\"two\r\nlines\"\tz\r\n"));
    // Between quotes a tab or line end belongs to the cell, and a doubled quote stands for one.
    // The text therefore has three line ends but two rows, which land in rows 5 and 6.
    w.SelectCells(5, 2, 5, 2);
    w.window.PasteCellsClick(Database::CellOperation::Replace);
    EXPECT_EQ(cell(5, 2), "a\tb");
    EXPECT_EQ(cell(5, 3), "say \"hi\"");
    EXPECT_EQ(cell(6, 2), "two\r\nlines");
    EXPECT_EQ(cell(6, 3), "z");

    w.SelectCells(0, 12, 1, 12);
    // The first number is the dialog's result and the last list holds the typed texts. Adding -1.5
    // gives -1.5 below, so the cell counted as 0 before.
    w.modal.Queue({1, {}, {}, {"-1.5"}});
    w.window.FunctionClick(Database::CellOperation::Add);
    EXPECT_EQ(cell(0, 12), "-1.5");
    // An exponent does not pass as a number here: 1e3 is refused with a message and the cells keep
    // their values.
    w.modal.Queue({1, {}, {}, {"1e3"}});
    w.window.FunctionClick(Database::CellOperation::Multiply);
    EXPECT_EQ(w.modal.Last().Text, "Numeric argument required");
    EXPECT_EQ(cell(0, 12), "-1.5");
}

TEST(DatabaseForm, ClosingWithUnsavedEditsAsks) {
    DemoWindow w;
    const std::string original = TestSupport::ReadFileBytes(w.demo.sps / "Demo.s01");
    w.Select(w.Node("Source", "5001.00"));
    w.Edit(0, 6, "450000.0");
    w.modal.QueueResult(IDCANCEL);
    // QueryClose is called directly, so the questions can be tested again and again on a window
    // that stays open.
    EXPECT_FALSE(w.window.QueryClose());
    EXPECT_TRUE(w.window.SaveLine->isEnabled());

    // Yes stores the grid, then No to the files closes without writing.
    w.modal.QueueResult(IDYES);
    // The questions come in this order, first for the grid and then for the files, and the answers
    // have to be queued the same way.
    w.modal.QueueResult(IDNO);
    EXPECT_TRUE(w.window.QueryClose());
    EXPECT_EQ(w.demo.Sources().lines[0].points[0].easting, 450000.0);
    EXPECT_EQ(TestSupport::ReadFileBytes(w.demo.sps / "Demo.s01"), original);
    // Three in all: the one that was cancelled, then the grid and the files in the second round.
    ASSERT_EQ(w.modal.Asked().size(), 3u);
    EXPECT_NE(w.modal.Asked()[2].Text.find("Save changes to files?"), std::string::npos);

    // Yes writes them.
    w.modal.QueueResult(IDYES);
    // One answer is enough now: the grid went into the store in the round before, while the No
    // left the file unsaved.
    EXPECT_TRUE(w.window.QueryClose());
    EXPECT_NE(TestSupport::ReadFileBytes(w.demo.sps / "Demo.s01"), original);
}

TEST(DatabaseForm, ExportOfAFileWritesEachOfItsLines) {
    DemoWindow w;
    // The parent of a line is its file, so the export has to cover the file's lines and not just
    // 5001.
    w.Select(w.Node("Source", "5001.00")->parent());
    const std::string path = w.demo.dir.File("export.csv");
    w.modal.Queue({1, path, {1, 1}});
    w.modal.QueueResult(IDNO);
    w.window.ExportDataClick();
    const std::string text = TestSupport::ReadFileBytes(path);
    std::size_t rows = 0;
    for (char c : text) rows += c == '\n';
    std::size_t points = 0;
    for (const auto& l : w.demo.Sources().lines) points += l.points.size();
    // One row for each point of each line, plus the row of column titles.
    EXPECT_EQ(rows, points + 1);
    EXPECT_EQ(text.rfind("Line Name,No.,SP,Code", 0), 0u);
}

TEST(DatabaseForm, NewFileAndRename) {
    DemoWindow w;
    // The argument is the category: 0 puts the new file under the sources.
    w.window.NewFileClick(0);
    ASSERT_EQ(w.window.CategoryNodes[0]->childCount(), 2);
    QTreeWidgetItem* node = w.window.CategoryNodes[0]->child(1);
    EXPECT_EQ(node->text(0), "New File");
    // Changing the node's text is what renames: the window follows it with the file on disk and
    // the name in the store. A name already in use is refused below, and the node gets its former
    // text back.
    node->setText(0, "Second.s01");
    EXPECT_TRUE(std::filesystem::exists(w.demo.sps / "Second.s01"));
    EXPECT_EQ(w.demo.state.SFileData[1].name, "Second.s01");
    node->setText(0, "Demo.s01");
    EXPECT_EQ(w.modal.Last().Text, "A file of this name already exists");
    EXPECT_EQ(node->text(0), "Second.s01");
}

// The window over the demo, on its records page and on its summary page.
TEST(DatabaseForm, GrabPicture) {
    DemoWindow w;
    w.window.resize(1100, 650);
    QTreeWidgetItem* line = w.Node("Source", "5002.00");
    w.Select(line);
    w.window.PageControl->setCurrentWidget(w.window.DataPage);
    // Lets the change of page be laid out and painted before the picture is taken.
    QApplication::processEvents();
    DatabaseTest::ExpectDrawnWindow(w.window, "");
    w.window.PageControl->setCurrentWidget(w.window.FilePage);
    QApplication::processEvents();
    DatabaseTest::ExpectDrawnWindow(w.window, "-summary");
}

}  // namespace
