#pragma once
// The SPS database window: the in-memory store as a tree of categories, files and lines, the
// selected node's header, summary and records, and the commands that edit lines and write files.
// The rules live in database/; this window binds them to the controls. DatabaseForm.cpp builds the
// window and its menus; DatabaseTree.cpp, DatabaseGrid.cpp and DatabaseEdits.cpp hold the tree, the
// pages with their grids, and the edits; DatabaseTools.cpp the repair tools.
#include "database/DatabaseContents.h"
#include "database/DepthInterpolation.h"
#include "database/GridClipboard.h"
#include "database/LineEditing.h"
#include "database/MergeLines.h"
#include "project/ProjectCoordConverter.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TGridSearchDialog;
class TRecordTableModel;
class TExportTableParms;
class TMergeLines;

namespace App {
class OpenProjectState;
}
namespace Domain::SPS {
class IReadProgress;
class TFileData;
class TLineData;
}
namespace Gui {
class TableViewSearchGrid;
}

// Created once at start-up; lives until the application ends.
class TDatabase : public QMainWindow {
    Q_OBJECT
public:
    // The window over the store of the open project, or over the given one.
    explicit TDatabase(QWidget* parent = nullptr, App::OpenProjectState* state = nullptr);
    ~TDatabase() override;

    // Rebuilds the tree; the node at the same place is selected again. With keepLineEdits, grid edits
    // waiting for Save Line stay over their line, which stays selected wherever the store now has
    // its file: after a load that left that file as it was but dropped or ordered others.
    void RefreshContents(bool keepLineEdits = false);
    void ShowHeader();
    void ShowSelection(bool force);
    // Asks about unsaved grid edits, then unsaved files; true when the window (and the program)
    // may close. The main window asks this before it closes.
    bool QueryClose();
    // The file of the line whose grid edits wait for Save Line; null while none wait.
    const Domain::SPS::TFileData* LineEditsFile() const;
    // The grid edits waiting for Save Line are given up, and the grid emptied until the next node is
    // shown: before the store is read again, as they are edits of the lines it held.
    void DropLineEdits();

    // What the window tells the main window (main/MainStartup.cpp sets each): reload the store from
    // disk (Undo All Edits), the store changed (the map and the counts follow), the files of a category
    // were created, renamed, saved elsewhere or given lines (the Setup window's lists follow), the
    // selection changed (the counts follow).
    std::function<bool()> ReloadStore;
    std::function<void()> StoreChanged;
    std::function<void(int category)> FileListsChanged;
    std::function<void()> SelectionChanged;
    // The Edit viewer saved a file under this path (the main window reloads the store or refreshes
    // the Setup window's lists after it).
    std::function<void(const std::string& path)> FileSaved;
    // The project CRS, for files that give latitudes and longitudes; none without the hook.
    std::function<Database::ProjectGrid()> ProjectProjection;
    // The project CRS as the map's background graphics take it, for a shapefile's ".prj" in Import
    // Data; coordinates as they stand without the hook.
    std::function<App::ProjectCRS()> ProjectCoordinateSystem;
    // The progress of a long tool, with the stop: Esc asks the question and the progress answers
    // false from then on. Held for the length of the work; without the hook the tools run to their end.
    std::function<std::unique_ptr<Domain::SPS::IReadProgress>(const std::string& stopQuestion)> StartLongWork;
    // Files whose edits the user chose to leave unwritten earlier in the round of closing that asks
    // every window (the map's question): the close question does not ask about them again. The main
    // window fills it for that round only.
    std::set<const Domain::SPS::TFileData*> AnsweredFiles;

    // Commands, as the menus call them.
    bool SaveLineEdits();
    bool SaveSelectedFile();
    bool SaveSelectedFileAs();
    void SaveAllFiles();
    void NewFileClick(int category);
    void EditFileClick();
    void DeleteLinesClick();
    void DeleteRecordsClick();
    void UndoAllEditsClick();
    void SortLinesClick(Database::SortOrder order);
    void ExportDataClick();
    void CopyCellsClick();
    void PasteCellsClick(Database::CellOperation operation);
    void FunctionClick(Database::CellOperation operation);
    // Copies the selected lines (or the lines of selected files) into the file node; the drop of a
    // drag. Returns the number of lines copied.
    int CopyLinesToFile(QTreeWidgetItem* fileNode);
    // The in-place rename of a file node.
    void ContentsEdited(QTreeWidgetItem* node);

    // The repair tools of the Utilities menu.
    void ImportDataClick();
    void InterpolateDepthsfromBathymetryFileClick();
    void InterpolateReceiverDepthsClick();
    void ExtractBathymetryClick();
    void InterpolateReceiversClick();
    void ShiftReceiversClick();
    void InterpolateKilledPointsClick();
    void InstrumentCodeProcessingClick();
    void AutoIndexSourcePointsClick();
    void RenumberLinesClick();
    void MergeLinesClick();
    // Lines chosen in the tree (own, file or category node selected), relation lines left out.
    std::set<Database::MergeLineKey> SelectedLineKeys() const;
    QPointer<TMergeLines> MergeLinesDialog;

    // The node's place: level 0 root (category -1 for "Header"), 1 file, 2 line.
    struct NodeRef {
        int level = -1;
        int category = -1;
        int file = -1;
        int line = -1;
    };
    NodeRef RefOf(const QTreeWidgetItem* node) const;
    QTreeWidgetItem* SelectedNode() const;
    QTreeWidgetItem* CurrentNode = nullptr;
    QTreeWidgetItem* HeaderNode = nullptr;
    QTreeWidgetItem* CategoryNodes[Database::CategoryCount] = {};

    QTreeWidget* Contents;
    QTabWidget* PageControl;
    QWidget* FilePage;
    QWidget* DataPage;
    QWidget* HeaderPanel;
    QPlainTextEdit* Header;
    QLabel* HeaderRow;
    QLabel* HeaderCol;
    QTableWidget* Grid;
    QTableView* DataGrid;
    TRecordTableModel* DataModel;

    QAction* NewSourceFile;
    QAction* NewReceiverFile;
    QAction* NewRelationFile;
    QAction* EditFile;
    QAction* SaveFile;
    QAction* SaveAs;
    QAction* SaveAll;
    QAction* ExitItem;
    QAction* SaveLine;
    QAction* DeleteLines;
    QAction* DeleteRecords;
    QAction* UndoAllEdits;
    QAction* Search;
    QAction* SortDefault;
    QAction* SortTime;
    QAction* SortSequence;
    QAction* SortNumber;
    QAction* ExportData;
    QMenu* DataGridMenu;
    QAction* CopyCellsItem;
    QAction* PasteItems[5];
    QAction* FunctionItems[5];

protected:
    void closeEvent(QCloseEvent* event) override;
    // Shown by the program (not restored by the window system): the tree follows the store.
    void showEvent(QShowEvent* event) override;

private:
    App::OpenProjectState& State() const { return *state_; }
    void BuildMenus();
    void BuildToolMenu(QMenu* utilities);
    void BuildPages();
    // The lines of record type R (or S too) that the tree chooses.
    std::vector<Domain::SPS::TLineData*> ChosenLines(bool sourcesToo) const;
    // After a tool changed the store: tree rebuilt, map told.
    void ToolDone();
    void ContentsSelectionChanged();
    // Before the shown node changes: false when the user cancelled the save question.
    bool ConfirmLeaveLine();
    // The Yes, No, Cancel question of unsaved grid edits; false on Cancel.
    bool AskSaveLine();
    void ShowCategory(int root, const std::string& text);
    void ShowFile(int category, int file);
    void ShowLine(int category, int file, int line);
    void SetCaption(int level, int category);
    void SetSummaryRows(const std::vector<std::pair<std::string, std::string>>& rows);
    void GridItemChanged(int row, int column);
    void ShowHeaderCaret();
    void UpdateImages();
    // Writes the files (category, index in it) in place, in order, under the main window's progress;
    // the failures are shown once the progress is gone. Esc stops it in the file being written, which
    // keeps what it held on disk and its unsaved edits; `stopped` names that file then. How many
    // were written.
    struct WrittenFiles {
        std::size_t written = 0;
        std::string stopped;
    };
    WrittenFiles WriteFiles(const std::vector<std::pair<int, int>>& files);
    bool SaveHeaderToFiles();
    Database::CellRange SelectedCells() const;
    void SelectCells(const Database::CellRange& range);
    std::vector<NodeRef> SelectedLines(bool fileAndCategoryCount) const;
    void ReportFileListsChanged(int category);

    App::OpenProjectState* state_;
    Database::SortOrder order_ = Database::SortOrder::Default;
    bool filesSorted_ = false;
    bool rebuilding_ = false;
    bool headerEdited_ = false;
    // The header records the Header page shows, whose lines keep their bytes while shown as read.
    std::vector<std::string> shownHeader_;
    std::string functionArgument_;
    Database::instrument_code_parms_struct instrumentCodes_;
    // Where the last tide search ended; the next run starts there.
    std::size_t tideSearchStart_ = 0;
    std::unique_ptr<Gui::TableViewSearchGrid> gridAccess_;
    std::unique_ptr<Gui::TableViewSearchGrid> dataGridAccess_;
    TGridSearchDialog* GridSearchDialog = nullptr;
    TGridSearchDialog* DataGridSearchDialog = nullptr;
    TExportTableParms* ExportTableParms = nullptr;
};

extern TDatabase* DatabaseForm;
