// The database window's pages: the header text, the summary and record grids of the chosen node,
// the export of the record grid and its block operations (copy, paste, functions).
#include "database/ui/DatabaseForm.h"

#include "app/DateUtils.h"
#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "database/DepthInterpolation.h"
#include "database/RecordTable.h"
#include "database/TableExport.h"
#include "database/ui/DatabaseFormParts.h"
#include "database/ui/ExportTableForm.h"
#include "database/ui/RecordTableModel.h"
#include "domain/SPSFileData.h"
#include "domain/SPSReadHooks.h"
#include "gui/BusyCursor.h"
#include "gui/DesktopOpen.h"
#include "gui/DialogForm.h"
#include "gui/GridSearchDialogForm.h"
#include "gui/MessageBoxes.h"
#include "gui/ReplaceQuestion.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextBlock>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

using Database::CellOperation;
using Domain::SPS::TFileData;
using Domain::SPS::TLineData;
using namespace DatabaseWindow;

namespace {

// Both caption tables are indexed by category, so their order must follow the category numbers:
// source, receiver, relation, auxiliary. SetCaption picks this one for level 1 and LineCaptions
// for the other levels.
const char* const FileCaptions[Database::CategoryCount] = {"Source File", "Receiver File", "Relational File",
                                                          "Auxiliary File"};
const char* const LineCaptions[Database::CategoryCount] = {"Source Line", "Receiver Line", "Relation Line",
                                                          "Auxiliary Line"};

// Turns a day-based date-time into text such as "Sunday 31 December 1899 - 01:05:00pm". The
// fraction of the day gives the time, and the whole days alone give the weekday.
std::string ModifiedText(double dateTime) {
    static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    Utils::DecodeDateTime(dateTime, year, month, day, hour, minute, second, ms);
    // Day 0 (1899-12-30) was a Saturday.
    const long long whole = static_cast<long long>(std::floor(dateTime));
    // Adding 7 keeps the remainder positive for dates before day 0, and adding 6 puts day 0 on
    // index 6, Saturday. Day 1 gives (1 + 13) % 7 = 0, Sunday; day -1 gives (-1 + 13) % 7 = 5,
    // Friday.
    const int weekday = static_cast<int>(((whole % 7) + 7 + 6) % 7);
    char text[96];
    // Twelve-hour clock: hour 0 shows as 12am, 12 as 12pm and 13 as 01pm. The clamp keeps the
    // month inside the table even if the decoded month is out of range.
    std::snprintf(text, sizeof text, "%s %02d %s %04d - %02d:%02d:%02d%s", days[weekday], day,
                  months[std::clamp(month, 1, 12) - 1], year, hour % 12 == 0 ? 12 : hour % 12, minute, second,
                  hour < 12 ? "am" : "pm");
    return text;
}

}  // namespace

// ---- Pages ----------------------------------------------------------------------------------

void TDatabase::SetCaption(int level, int category) {
    // The "Header" root has category -1, which must not reach the caption tables as an index. The
    // tab then keeps the text it had.
    if (category < 0 || category >= Database::CategoryCount)
        return;
    PageControl->setTabText(0, QString::fromLatin1(level == 1 ? FileCaptions[category] : LineCaptions[category]));
}

// Replaces the whole summary grid. Titles are plain program text, while values go through ShowText
// because names and paths can hold 8-bit characters.
void TDatabase::SetSummaryRows(const std::vector<std::pair<std::string, std::string>>& rows) {
    // With its signals blocked, the grid does not report the filling as changes, so it cannot be
    // taken for the user typing a new line name.
    const QSignalBlocker blocker(Grid);
    Grid->clearContents();
    Grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        auto* title = new QTableWidgetItem(QString::fromStdString(rows[static_cast<std::size_t>(r)].first));
        // Leaving out ItemIsEditable makes both cells read-only. ShowLine opens the one cell that
        // may be edited after this method has run.
        title->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto* value = new QTableWidgetItem(ShowText(rows[static_cast<std::size_t>(r)].second));
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The grid takes ownership of the items, and clearContents above deletes those of the node
        // shown before.
        Grid->setItem(r, 0, title);
        Grid->setItem(r, 1, value);
    }
}

// The root index is one higher than the category: root 0 is the header text, root 1 is category 0,
// and so on.
void TDatabase::ShowCategory(int root, const std::string& text) {
    // Only a line has records, so for a category the second tab is hidden and the record model
    // emptied. ShowLine brings both back.
    PageControl->setTabVisible(1, false);
    DataModel->Load(nullptr);
    if (root == 0) {
        HeaderPanel->show();
        Grid->hide();
        PageControl->setTabText(0, QStringLiteral("Header"));
        return;
    }
    const int category = root - 1;
    Grid->show();
    HeaderPanel->hide();
    PageControl->setTabText(0, QString::fromStdString(text));
    long long lines = 0;
    const int files = Database::FileCount(State(), category);
    for (int f = 0; f < files; ++f)
        lines += static_cast<long long>(Database::FileAt(State(), category, f)->lines.size());
    SetSummaryRows({{"Folder", State().ResolvedFolder(category)},
                    {"No. Files", std::to_string(files)},
                    {"No. Lines", std::to_string(lines)}});
}

// Shows a file's summary. A file index that no longer leads to a file leaves the page as it is.
void TDatabase::ShowFile(int category, int file) {
    const TFileData* data = Database::FileAt(State(), category, file);
    if (!data)
        return;
    PageControl->setTabVisible(1, false);
    DataModel->Load(nullptr);
    Grid->show();
    HeaderPanel->hide();
    SetCaption(1, category);
    // A file made in memory and not yet written has no size or time to show, so those two rows
    // stay blank. Either a name from the directory search or a file at the path counts as being on
    // disk.
    const bool onDisk = !data->searchRec.FileName.empty() || std::filesystem::exists(data->fullPath);
    const Utils::FileAttr attr = Utils::GetFileAttr(data->fullPath);
    static const char* const revisions[] = {"Unknown", "1", "2.1"};
    // The revision is used as an index into the texts above, so a value outside 0 to 2 must be
    // caught here and shown as "Unknown".
    const bool known = data->revision >= 0 && data->revision <= 2;
    SetSummaryRows({{"Name", data->name},
                    {"Path", data->fullPath},
                    {"Size", onDisk ? std::to_string(attr.Size) : std::string()},
                    {"Modified", onDisk && attr.ModifiedTime != 0.0 ? ModifiedText(attr.ModifiedTime) : std::string()},
                    {"No. Lines", std::to_string(data->lines.size())},
                    {"SPS format revision", known ? revisions[data->revision] : "Unknown"}});
    GridSearchDialog->setWindowTitle(QStringLiteral("Search File Data"));
    SaveLine->setEnabled(false);
}

// Fills the summary and the record grid for one line. The order matters: the summary rows are set
// first, then the name cell is opened for editing, then the records are loaded, and Save Line is
// switched off at the end.
void TDatabase::ShowLine(int category, int file, int line) {
    const TFileData* owner = Database::FileAt(State(), category, file);
    const TLineData* data = Database::LineAt(State(), category, file, line);
    if (!data || !owner)
        return;
    Gui::BusyCursor busy;
    PageControl->setTabVisible(1, true);
    Grid->show();
    HeaderPanel->hide();
    SetCaption(2, category);
    // The kind indexes the two word tables below. Kind 2 is a relation line, whose numbers come
    // from `relations` instead of `points`.
    const int kind = Database::RecordKind(*data);
    static const char* const singular[] = {"shot", "station", "shot"};
    static const char* const plural[] = {"shots", "stations", "shots"};
    const bool relations = kind == 2;
    // Both lambdas give empty text for a line without records, since front() and back() may not be
    // called on an empty container.
    const auto first = [&] {
        if (relations)
            return data->relations.empty() ? std::string() : Database::ShortestNumber(data->relations.front().srcPointNumber);
        return data->points.empty() ? std::string() : Database::ShortestNumber(data->points.front().pointNumber);
    };
    const auto last = [&] {
        if (relations)
            return data->relations.empty() ? std::string() : Database::ShortestNumber(data->relations.back().srcPointNumber);
        return data->points.empty() ? std::string() : Database::ShortestNumber(data->points.back().pointNumber);
    };
    char number[48];
    std::snprintf(number, sizeof number, "%.2f", data->lineNumber);
    std::vector<std::pair<std::string, std::string>> rows = {
        {"Name", data->name},
        {"Sequence", std::to_string(data->sequence)},
        {"Number", number},
        {"File", owner->name},
        {std::string("No. ") + plural[kind], std::to_string(data->RecordCount())},
        {std::string("First ") + singular[kind], first()},
        {std::string("Last ") + singular[kind], last()},
    };
    // These two rows are added for point lines only; a relation line's summary ends with its last
    // shot.
    if (!relations) {
        rows.push_back({std::string("Day-time of first ") + singular[kind], data->FirstTimeText()});
        rows.push_back({std::string("Day-time of last ") + singular[kind], data->LastTimeText()});
    }
    SetSummaryRows(rows);
    {
        // Changing an item's flags also makes the grid report a change, so the signals are blocked
        // here as well.
        const QSignalBlocker blocker(Grid);
        // Row 0 holds the name, as it comes first in `rows`. GridItemChanged relies on the same
        // place, so moving the name row means changing both.
        Grid->item(0, 1)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    }
    DataModel->Load(data);
    DataGrid->scrollToTop();
    GridSearchDialog->setWindowTitle(QStringLiteral("Search Line Data"));
    DataGridSearchDialog->setWindowTitle(relations ? QStringLiteral("Search Relation Data")
                                                   : QStringLiteral("Search Point Data"));
    // The enabled state of Save Line doubles as the mark for waiting grid edits: Export and Import
    // ask about saving when it is on. A line just loaded has none, so it must be off.
    SaveLine->setEnabled(false);
}

// Reacts only to the name cell of a shown line. Changes made while the tree is rebuilt are
// ignored, as the current node may not match the grid then.
void TDatabase::GridItemChanged(int row, int column) {
    if (rebuilding_ || row != 0 || column != 1 || RefOf(CurrentNode).level != 2)
        return;
    const NodeRef ref = RefOf(CurrentNode);
    const TLineData* line = Database::LineAt(State(), ref.category, ref.file, ref.line);
    // The stored name is compared in its shown form, because the cell holds the converted text.
    // This only switches Save Line on: cell edits in the record grid use the same mark, so typing
    // the old name back must not clear it.
    if (line && Grid->item(0, 1)->text() != ShowText(line->name))
        SaveLine->setEnabled(true);
}

// Row and column are counted from 1 and belong to the start of a selection, not to its moving end.
// In "ab", newline, "cd", position 4 lies in the block that starts at 3, giving row 2, column 2.
void TDatabase::ShowHeaderCaret() {
    const QTextCursor cursor = Header->textCursor();
    const int position = cursor.selectionStart();
    const QTextBlock block = Header->document()->findBlock(position);
    HeaderRow->setNum(block.blockNumber() + 1);
    HeaderCol->setNum(position - block.position() + 1);
}

// Sets each file's image from its unsaved state and the category's image from its files together:
// one modified file marks the category, and a category without files shows as saved.
void TDatabase::UpdateImages() {
    for (int c = 0; c < Database::CategoryCount; ++c) {
        QTreeWidgetItem* category = CategoryNodes[c];
        if (!category)
            continue;
        bool allSaved = true;
        for (int i = 0; i < category->childCount(); ++i) {
            QTreeWidgetItem* node = category->child(i);
            // The file index is read from the node's own place, not from its position among the
            // children. A node whose file is not found counts as saved.
            const TFileData* file = Database::FileAt(State(), c, RefOf(node).file);
            const bool saved = !file || !file->HoldsUnsavedEdits();
            SetImage(node, saved ? Database::ImageSaved : Database::ImageModified);
            allSaved = allSaved && saved;
        }
        SetImage(category, allSaved ? Database::ImageSaved : Database::ImageModified);
    }
}


// ---- Export ---------------------------------------------------------------------------------

void TDatabase::ExportDataClick() {
    // Waiting grid edits are not in the store yet, and the export reads the store. The user
    // therefore decides on them first, and Cancel ends the export.
    if (SaveLine->isEnabled() && !AskSaveLine())
        return;
    QTreeWidgetItem* node = SelectedNode();
    const NodeRef ref = RefOf(node);
    // Finds one line whose columns stand for the whole export: the chosen line, the first line of
    // a chosen file, or for a category the last line of the last file that has any. With three
    // files and the third empty, that is the last line of the second.
    NodeRef columns;
    if (ref.level == 2)
        columns = ref;
    else if (ref.level == 1 && node->childCount() > 0)
        columns = RefOf(node->child(0));
    else if (ref.level == 0 && ref.category >= 0)
        for (int f = 0; f < node->childCount(); ++f)
            if (QTreeWidgetItem* file = node->child(f); file->childCount() > 0)
                columns = RefOf(file->child(file->childCount() - 1));
    const TLineData* shape = Database::LineAt(State(), columns.category, columns.file, columns.line);
    if (!shape)
        return;
    // Loaded here only for the field names the dialog offers. The same table is loaded again for
    // each line when the rows are written.
    Database::RecordTable table;
    table.Load(*shape);
    ExportTableParms->SetFields(Database::ExportFieldNames(table));
    if (!ExportTableParms->Execute())
        return;
    const bool csv = ExportTableParms->CSVFile->isChecked();
    // A bare name goes where the dialog last was, else beside the project, never in the working folder.
    std::string folder = ExportTableParms->Folder;
    if (folder.empty())
        folder = State().ResolvedProjectFolder();
    if (folder.empty())
        folder = Utils::ExtractDirectory(State().ProjectFilePath);
    const std::string path = Database::ExportPath(ExportTableParms->FileName->text().toStdString(), csv, folder);
    // The full path goes back into the dialog, so that the user sees where a bare name ended up.
    ExportTableParms->FileName->setText(QString::fromStdString(path));
    if (!Gui::MayReplaceFile(path))
        return;
    Database::TableExportWriter writer(path, csv);
    if (!writer.Open()) {
        Gui::ShowErrorMessage(writer.Problem());
        return;
    }
    const std::vector<bool> ticked = ExportTableParms->Ticked();
    const bool titleRow = ExportTableParms->HeaderRow->isChecked();
    std::vector<const TLineData*> lines;
    std::int64_t records = 0;
    // A file or category node stands for its lines here. The records are summed up front because
    // the progress needs its total before the first line is written.
    for (const NodeRef& line : SelectedLines(true)) {
        lines.push_back(Database::LineAt(State(), line.category, line.file, line.line));
        records += lines.back()->RecordCount();
    }
    std::unique_ptr<Domain::SPS::IReadProgress> progress = StartLongWork ? StartLongWork("Stop the export?") : nullptr;
    // The progress pointer is null when the main window set no hook; the export then runs without
    // a stop question.
    Database::LineProgress done(progress.get(), records);
    {
        Gui::BusyCursor busy;
        for (const TLineData* data : lines) {
            // The stop is asked for between lines, so a line's records are written together or not
            // at all.
            if (!done.Next(static_cast<std::size_t>(data->RecordCount())))
                break;
            table.Load(*data);
            writer.WriteLine(data->name, table, ticked, titleRow);
        }
    }
    // The progress is ended before a message box can open, whichever way the export went.
    progress.reset();
    // The file is only put in place whole: a stopped export leaves what stood under its name.
    if (done.Stopped()) {
        Gui::ShowInformationMessage("Export Data stopped after " + std::to_string(done.Lines()) + " of " +
                                    std::to_string(lines.size()) + " lines: " + path + " not written");
        return;
    }
    // The export only counts as done once the file is closed, so the success message and the
    // remembered folder wait for this result.
    if (!writer.Close()) {
        Gui::ShowErrorMessage(writer.Problem());
        return;
    }
    // Remembered only after a successful export; the next bare file name goes into this folder.
    ExportTableParms->Folder = Utils::ExtractDirectory(path);
    ShowSelection(true);
    if (Gui::ShowInformationMessage("Table written to " + path + "\n\nOpen file?", Gui::MB_YESNO) == Gui::IDYES)
        Gui::OpenWithDesktop(path);
}

// ---- Grid block operations ------------------------------------------------------------------

Database::CellRange TDatabase::SelectedCells() const {
    Database::CellRange range;
    const QItemSelection selection = DataGrid->selectionModel() ? DataGrid->selectionModel()->selection() : QItemSelection();
    bool any = false;
    for (const QItemSelectionRange& r : selection) {
        if (!r.isValid())
            continue;
        const int left = TRecordTableModel::TableColumn(r.left());
        const int right = TRecordTableModel::TableColumn(r.right());
        range.left = any ? std::min(range.left, left) : left;
        range.right = any ? std::max(range.right, right) : right;
        range.top = any ? std::min(range.top, r.top()) : r.top();
        range.bottom = any ? std::max(range.bottom, r.bottom()) : r.bottom();
        any = true;
    }
    // Without a selection the current cell stands for one. If there is no current cell either, the
    // range stays as constructed, which is why callers test IsEmpty().
    if (!any && DataGrid->currentIndex().isValid()) {
        const QModelIndex current = DataGrid->currentIndex();
        range.left = range.right = TRecordTableModel::TableColumn(current.column());
        range.top = range.bottom = current.row();
    }
    return range;
}

// The reverse of SelectedCells: table columns are turned back into view columns, and the new
// rectangle replaces the selection.
void TDatabase::SelectCells(const Database::CellRange& range) {
    if (range.IsEmpty())
        return;
    const QModelIndex topLeft = DataModel->index(range.top, TRecordTableModel::ViewColumn(range.left));
    const QModelIndex bottomRight = DataModel->index(range.bottom, TRecordTableModel::ViewColumn(range.right));
    DataGrid->selectionModel()->select(QItemSelection(topLeft, bottomRight), QItemSelectionModel::ClearAndSelect);
}

void TDatabase::CopyCellsClick() {
    const std::string text = Database::CopyCells(DataModel->Table(), SelectedCells());
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void TDatabase::PasteCellsClick(CellOperation operation) {
    const QString clip = QGuiApplication::clipboard()->text();
    if (clip.isEmpty() || DataModel->Table().RowCount() == 0)
        return;
    Database::CellRange at = SelectedCells();
    // With nothing selected the paste begins at a fixed place instead of being refused.
    if (at.IsEmpty())
        at = {1, 0, 1, 0};
    // PasteCells writes straight into the model's table and returns the area it covered. An empty
    // area leaves the view, the selection and Save Line as they were.
    const Database::CellRange covered = Database::PasteCells(DataModel->Table(), at, clip.toStdString(), operation);
    if (covered.IsEmpty())
        return;
    // The table was changed without the model's own editing, so the model has to be told which
    // cells to show again.
    DataModel->CellsChanged(covered.top, TRecordTableModel::ViewColumn(covered.left), covered.bottom,
                            TRecordTableModel::ViewColumn(covered.right));
    SelectCells(covered);
    SaveLine->setEnabled(true);
}

void TDatabase::FunctionClick(CellOperation operation) {
    // Indexed by the operation's number, so the order must match the CellOperation values.
    static const char* const prompts[5] = {"Replace With:", "Add:", "Subtract:", "Multiply By:", "Divide By:"};
    const Database::CellRange range = SelectedCells();
    const DialogResult result = TDialog::InputString(this, "Function", prompts[static_cast<int>(operation)], functionArgument_);
    if (!result.Ok || result.Text1.empty())
        return;
    // Text beyond 255 bytes is dropped before it is used or remembered.
    const std::string argument = result.Text1.substr(0, 255);
    // A refused argument ends the command here, so the remembered argument stays the last one that
    // worked and is offered again next time.
    if (!Database::ApplyFunction(DataModel->Table(), range, argument, operation)) {
        Gui::ShowInformationMessage("Numeric argument required");
        return;
    }
    functionArgument_ = argument;
    if (!range.IsEmpty())
        DataModel->CellsChanged(range.top, TRecordTableModel::ViewColumn(std::max(range.left, 1)), range.bottom,
                                TRecordTableModel::ViewColumn(range.right));
    SaveLine->setEnabled(true);
}
