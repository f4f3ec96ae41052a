// The database window's edits: saving lines and files, the close question, new, renamed and
// deleted files and lines, undo and sorting.
#include "database/ui/DatabaseForm.h"

#include "app/AtomicFileWriter.h"
#include "app/DataSource.h"
#include "app/EightBitText.h"
#include "app/FileUtils.h"
#include "app/StringUtils.h"
#include "app/ZipArchive.h"
#include "database/DatabaseFiles.h"
#include "database/RecordTable.h"
#include "database/ui/DatabaseFormParts.h"
#include "database/ui/FileViewer.h"
#include "database/ui/RecordTableModel.h"
#include "domain/SPSFileData.h"
#include "domain/SPSReadHooks.h"
#include "gui/BusyCursor.h"
#include "gui/DialogForm.h"
#include "gui/DialogUtils.h"
#include "gui/GridSearchDialogForm.h"
#include "gui/MessageBoxes.h"
#include "gui/ReplaceQuestion.h"

#include <QAction>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>
#include <filesystem>

using Domain::SPS::TFileData;
using Domain::SPS::TLineData;
using namespace DatabaseWindow;

// ---- Editing and saving ---------------------------------------------------------------------

bool TDatabase::SaveLineEdits() {
    const NodeRef ref = RefOf(CurrentNode);
    // Levels count down the tree: 0 is the header or a category, 1 a file, 2 a line. With any
    // other node than a line, or a reference the store has no line for, the action is switched off
    // and nothing is stored.
    TLineData* line = Database::LineAt(State(), ref.category, ref.file, ref.line);
    if (ref.level != 2 || !line) {
        SaveLine->setEnabled(false);
        return false;
    }
    Database::LineHeaderEdit header;
    // The name as typed; the bytes it was read with while it stays as shown.
    const QString name = Grid->item(0, 1)->text();
    // The comparison is made in shown form, because line->name holds 8-bit bytes and the cell
    // holds their converted text. An untouched name therefore leaves header.name unset.
    if (name != ShowText(line->name))
        header.name = name.toStdString();
    std::string refused;
    // Records and header fields go into the line in one call. On a refusal Save Line stays
    // enabled, so the edits still count as pending and QueryClose, which sees the false, keeps the
    // window open.
    if (!DataModel->Table().StoreInto(*line, header, &refused)) {
        const std::string kept = "Line " + Utils::EightBitToUtf8(Utils::Trim(line->name)) +
                                 " is left as it was; its edits are still in the grid.";
        Gui::ShowErrorMessage(refused.empty() ? "Error saving line data\n\n" + kept
                                              : "Line data not stored\n\n" + refused + "\n\n" + kept);
        return false;
    }
    SaveLine->setEnabled(false);
    {
        // setText emits itemChanged just as typing in the tree does, so the tree is muted while
        // the caption follows the stored name.
        const QSignalBlocker blocker(Contents);
        CurrentNode->setText(0, ShowText(Utils::Trim(line->name)));
    }
    UpdateImages();
    ShowSelection(true);
    // The callback may be unset. It comes last, so a listener finds the store, the icons and the
    // caption already in step.
    if (StoreChanged)
        StoreChanged();
    return true;
}

// Saves the files at the given (category, index) places and returns how many were written, plus
// the path of the one at which the user stopped. Callers compare the count with the length of
// their list to learn whether everything was saved. The pairs are positions in the store, so its
// lists must not be reordered between collecting them and this call.
TDatabase::WrittenFiles TDatabase::WriteFiles(const std::vector<std::pair<int, int>>& files) {
    WrittenFiles result;
    if (files.empty())
        return result;
    std::vector<std::string> failures;
    {
        // One progress object serves the whole batch, so a stop ends the batch and not just the
        // current file. Without StartLongWork the pointer is null and SaveFile is given null.
        const std::unique_ptr<Domain::SPS::IReadProgress> progress = StartLongWork ? StartLongWork("Stop the save?") : nullptr;
        Gui::BusyCursor busy;
        for (const auto& [category, index] : files) {
            TFileData* data = Database::FileAt(State(), category, index);
            if (!data)
                continue;
            // The empty path stands for no new name, unlike in Save As, which passes the path the
            // user chose.
            const Database::FileOutcome outcome = Database::SaveFile(*data, std::string(), progress.get());
            if (outcome.stopped) {
                result.stopped = data->fullPath;
                break;
            }
            // A failure without a message is not shown, yet it is missing from the count: with 3
            // files and one such failure, written is 2 and the caller still sees that the save is
            // incomplete.
            if (outcome.ok)
                ++result.written;
            else if (!outcome.message.empty())
                failures.push_back(outcome.message);
        }
    }
    // Shown after the inner scope has ended, so the progress object and the busy cursor are gone
    // before a message box waits for the user.
    for (const std::string& failure : failures)
        Gui::ShowErrorMessage(failure);
    UpdateImages();
    return result;
}

namespace {

// "after 1 of 3 files: <file> not written", for a stopped save of several files.
std::string SaveStoppedAfter(std::size_t written, std::size_t files, const std::string& stopped) {
    return "after " + std::to_string(written) + " of " + Utils::CountText(static_cast<int>(files), "file", "files") +
           ": " + stopped + " not written";
}

}  // namespace

// Puts the one header text shown in the window into the files on disk, file by file. True means
// that no file failed or was skipped; after a false, files already handled keep the new header, as
// nothing is rolled back.
bool TDatabase::SaveHeaderToFiles() {
    if (Gui::ShowWarningMessage("Header will be replaced in all files in project\n\nContinue?", Gui::MB_YESNO) != Gui::IDYES)
        return false;
    std::vector<std::string> headers;
    // The text is turned into records once, before any file is touched, so a header that is
    // refused leaves every file as it was. The returned string is the reason, and empty means
    // accepted.
    if (const std::string refused = Database::HeaderRecordsOf(Header->toPlainText().toStdString(), shownHeader_, headers);
        !refused.empty()) {
        Gui::ShowErrorMessage("The header was not replaced\n\n" + refused);
        return false;
    }
    std::string failures;
    Gui::BusyCursor busy;
    // The bound leaves out KIND_AUXILIARY and any category after it.
    for (int c = 0; c < App::KIND_AUXILIARY; ++c)
        for (int f = 0; f < Database::FileCount(State(), c); ++f) {
            TFileData& file = *Database::FileAt(State(), c, f);
            // A file inside an archive is reported and passed over, and the loop goes on with the
            // others.
            if (Database::IsArchiveMemberFile(file)) {
                failures += "\n" + file.fullPath + ": read from a ZIP archive, not changed";
                continue;
            }
            const Database::FileOutcome outcome = Database::ReplaceHeaderRecords(file.fullPath, headers);
            if (!outcome.ok) {
                failures += "\n" + outcome.message;
                continue;
            }
            // The copy in memory takes the new header only after the disk has it. The attributes
            // are read again because the rewrite has just changed the file.
            file.SetHeaderLines(headers);
            file.searchRec = Utils::GetFileAttr(file.fullPath);
        }
    // Returning here leaves the header marked as modified, so it is still shown as unsaved and can
    // be saved again.
    if (!failures.empty()) {
        Gui::ShowErrorMessage("The header was not replaced in every file:" + failures);
        return false;
    }
    // Clearing the document's flag also lets the next keystroke emit modificationChanged again,
    // which is what turns the header's icon back to modified.
    Header->document()->setModified(false);
    SetImage(HeaderNode, Database::ImageSaved);
    return true;
}

// What is saved depends on the selected node: the header goes to SaveHeaderToFiles, a file or any
// of its lines saves that whole file, and a category node saves nothing.
bool TDatabase::SaveSelectedFile() {
    const NodeRef ref = RefOf(SelectedNode());
    if (ref.level == 0 && ref.category < 0)
        return SaveHeaderToFiles();
    const TFileData* file = Database::FileAt(State(), ref.category, ref.file);
    if (ref.level < 1 || !file)
        return false;
    if (Gui::ShowWarningMessage("SPS file:\n\n" + file->fullPath + "\n\n will be overwritten\n\nContinue?", Gui::MB_YESNO) ==
        Gui::IDNO)
        return false;
    // A list of one file goes through the same path as Save All, so progress, error messages and
    // icons are handled in one place.
    const WrittenFiles result = WriteFiles({{ref.category, ref.file}});
    if (!result.stopped.empty()) {
        Gui::ShowInformationMessage("Save stopped: " + result.stopped + " not written");
        return false;
    }
    return result.written == 1;
}

// Writes the header to a text file of its own, or the selected file, also when one of its lines is
// selected, to a path the user picks. Each early return of false means cancelled, stopped or
// failed.
bool TDatabase::SaveSelectedFileAs() {
    const NodeRef ref = RefOf(SelectedNode());
    Gui::FileDialogParms parms;
    if (ref.level == 0 && ref.category < 0) {
        parms.Title = "Save Header File As";
        parms.DefaultFolder = State().ResolvedFolder(App::KIND_SOURCE);
        parms.Filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|";
        std::string path;
        if (!Gui::ExecuteSaveDialog(parms, path))
            return false;
        // The ending is added before the replace question, so the question is about the name
        // really written: "survey" becomes "survey.txt" and that file is looked for.
        if (std::filesystem::path(path).extension().empty())
            path += ".txt";
        if (!Gui::MayReplaceFile(path))
            return false;
        std::vector<std::string> lines;
        if (const std::string refused = Database::HeaderRecordsOf(Header->toPlainText().toStdString(), shownHeader_, lines);
            !refused.empty()) {
            Gui::ShowErrorMessage(path + " not written\n\n" + refused);
            return false;
        }
        // Each record gets its own line end, the last one too: records A and B give "A\nB\n".
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        App::AtomicFileWriter writer(path);
        std::FILE* out = writer.Create() ? writer.Stream() : nullptr;
        // The order of the tests matters: Commit runs only when the stream exists and every byte
        // was accepted, so a short write is never committed.
        if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || !writer.Commit()) {
            Gui::ShowErrorMessage(Utils::FileAccessErrorText(path));
            return false;
        }
        return true;
    }
    TFileData* file = Database::FileAt(State(), ref.category, ref.file);
    if (ref.level < 1 || !file)
        return false;
    parms.Title = "Save File As";
    parms.ProposeFileName = true;
    // A member of an archive has no path of its own to offer, so its name is proposed beside the
    // archive: for /data/job.zip and a file named a.s01 the dialog starts with /data/a.s01.
    std::string path = Database::IsArchiveMemberFile(*file)
                           ? (std::filesystem::path(App::GetArchiveName(file->fullPath)).parent_path() / file->name).string()
                           : file->fullPath;
    if (!Gui::ExecuteSaveDialog(parms, path))
        return false;
    // The file's own name is its Save, which asks nothing.
    if (!Utils::IsSameFile(path, file->fullPath) && !Gui::MayReplaceFile(path))
        return false;
    // Declared outside the block so that it outlives the progress object and the busy cursor,
    // which must be gone before the messages below.
    Database::FileOutcome outcome;
    {
        const std::unique_ptr<Domain::SPS::IReadProgress> progress = StartLongWork ? StartLongWork("Stop the save?") : nullptr;
        Gui::BusyCursor busy;
        outcome = Database::SaveFile(*file, path, progress.get());
    }
    UpdateImages();
    if (outcome.stopped) {
        Gui::ShowInformationMessage("Save As stopped: " + path + " not written");
        return false;
    }
    if (!outcome.ok) {
        if (!outcome.message.empty())
            Gui::ShowErrorMessage(outcome.message);
        return false;
    }
    // Reached only after a complete write; a stopped or failed one leaves the project's file lists
    // unsaved and its listeners uncalled.
    ReportFileListsChanged(ref.category);
    return true;
}

void TDatabase::SaveAllFiles() {
    if (Gui::ShowInformationMessage("All unsaved files will be overwritten with the latest database changes",
                                    Gui::MB_OKCANCEL) != Gui::IDOK)
        return;
    std::vector<std::pair<int, int>> files;
    // Walks the tree and not the store, so files are written in the order shown. A category
    // without a node is skipped.
    for (int c = 0; c < Database::CategoryCount; ++c)
        for (int i = 0; CategoryNodes[c] && i < CategoryNodes[c]->childCount(); ++i) {
            // The place in the store comes from the node's reference, never from its row i,
            // because the tree may be sorted differently.
            const NodeRef ref = RefOf(CategoryNodes[c]->child(i));
            const TFileData* file = Database::FileAt(State(), ref.category, ref.file);
            if (file && file->HoldsUnsavedEdits())
                files.emplace_back(ref.category, ref.file);
        }
    const WrittenFiles result = WriteFiles(files);
    if (!result.stopped.empty())
        Gui::ShowInformationMessage("Save All stopped " + SaveStoppedAfter(result.written, files.size(), result.stopped));
}

// Settles unsaved work in two steps and returns true when the window may close. Grid edits come
// first, since storing them can give their file unsaved edits that the second step must then ask
// about.
bool TDatabase::QueryClose() {
    if (SaveLine->isEnabled()) {
        const int answer = Gui::ShowInformationMessage("Save changes to database?", Gui::MB_YESNOCANCEL);
        if (answer == Gui::IDCANCEL)
            return false;
        if (answer == Gui::IDYES && !SaveLineEdits())
            return false;
        // After a No this gives the grid edits up as pending work, so they are not asked about
        // again.
        SaveLine->setEnabled(false);
    }
    std::vector<std::pair<int, int>> files;
    for (int c = 0; c < Database::CategoryCount; ++c)
        for (int f = 0; f < Database::FileCount(State(), c); ++f) {
            const TFileData* file = Database::FileAt(State(), c, f);
            // Files in AnsweredFiles are left out of the question. The set is keyed by the file's
            // address, not by its name or place.
            if (file->HoldsUnsavedEdits() && AnsweredFiles.count(file) == 0)
                files.emplace_back(c, f);
        }
    if (files.empty())
        return true;
    const int answer = Gui::ShowInformationMessage(
        "Save changes to files?\n\nWarning: SPS files will be overwritten corresponding to database changes",
        Gui::MB_YESNOCANCEL);
    // No lets the window close without writing; the files in the store keep their unsaved edits.
    if (answer == Gui::IDNO)
        return true;
    if (answer == Gui::IDCANCEL)
        return false;
    // A stopped save keeps the window, and the program, open with the edits.
    const WrittenFiles result = WriteFiles(files);
    if (!result.stopped.empty()) {
        Gui::ShowInformationMessage("Save stopped " + SaveStoppedAfter(result.written, files.size(), result.stopped));
        return false;
    }
    // A failed file keeps the window open just as a stop does: 2 written out of 3 gives false.
    return result.written == files.size();
}

void TDatabase::closeEvent(QCloseEvent* event) {
    if (!QueryClose()) {
        event->ignore();
        return;
    }
    // The search dialogs are closed only once the answer is certain, so a cancelled close leaves
    // them as they were.
    GridSearchDialog->close();
    DataGridSearchDialog->close();
    event->accept();
}

// A spontaneous show comes from the window system, as when a minimized window is restored. Those
// do not rebuild the tree; a show made by the program does.
void TDatabase::showEvent(QShowEvent* event) {
    // Never while grid edits wait for Save Line: a rebuild would drop them.
    if (!event->spontaneous() && !SaveLine->isEnabled())
        RefreshContents();
    QMainWindow::showEvent(event);
}

// Saves the project's file lists first and tells the listener afterwards. A failed save is shown
// but does not hold the callback back, because the lists in memory have changed either way.
void TDatabase::ReportFileListsChanged(int category) {
    const Database::FileOutcome saved = Database::SaveProjectFileLists(State());
    if (!saved.ok)
        Gui::ShowErrorMessage(saved.message);
    if (FileListsChanged)
        FileListsChanged(category);
}

void TDatabase::NewFileClick(int category) {
    Contents->setFocus();
    std::string message;
    // A slot below zero means that no file was made and message holds the reason; otherwise it is
    // the new file's index in its category.
    const int slot = Database::NewFile(State(), category, message);
    if (slot < 0) {
        Gui::ShowErrorMessage(message);
        return;
    }
    RefreshContents();
    ReportFileListsChanged(category);
    QTreeWidgetItem* categoryNode = CategoryNodes[category];
    for (int i = 0; categoryNode && i < categoryNode->childCount(); ++i) {
        QTreeWidgetItem* node = categoryNode->child(i);
        // The tree may be sorted, so the new file's node is found by its store index and not taken
        // from the end.
        if (RefOf(node).file != slot)
            continue;
        categoryNode->setExpanded(true);
        Contents->clearSelection();
        Contents->setCurrentItem(node);
        ShowSelection(false);
        // Opens the caption for typing at once. When the user finishes, itemChanged leads to
        // ContentsEdited, which does the renaming.
        Contents->editItem(node);
        break;
    }
}

void TDatabase::ContentsEdited(QTreeWidgetItem* node) {
    const NodeRef ref = RefOf(node);
    TFileData* file = Database::FileAt(State(), ref.category, ref.file);
    if (!file)
        return;
    // File names are the system's UTF-8; one shown as it is stays as it is.
    if (node->text(0) == ShowText(file->name))
        return;
    const std::string typed = node->text(0).toStdString();
    const Database::FileOutcome outcome = Database::RenameFile(State(), ref.category, *file, typed);
    if (!outcome.ok) {
        {
            // Putting the old name back would emit itemChanged as well, so the tree is muted to
            // keep it from being taken for another rename.
            const QSignalBlocker blocker(Contents);
            node->setText(0, ShowText(file->name));
        }
        Gui::ShowErrorMessage(outcome.message);
        return;
    }
    if (node == CurrentNode)
        ShowSelection(true);
    ReportFileListsChanged(ref.category);
}

void TDatabase::EditFileClick() {
    const NodeRef ref = RefOf(SelectedNode());
    const TFileData* file = Database::FileAt(State(), ref.category, ref.file);
    if (ref.level < 1 || !file)
        return;
    std::string path = file->fullPath;
    // The directory and the copy in it are removed when this method returns, so the path is good
    // only until then.
    QTemporaryDir temporary;
    if (Database::IsArchiveMemberFile(*file)) {
        const std::string copy = temporary.filePath(QString::fromStdString(file->name)).toStdString();
        std::unique_ptr<App::TDataSource> source = App::OpenDataSourceFromText(file->fullPath, 0);
        if (!temporary.isValid() || !source || !source->CopyToTextFile(copy)) {
            Gui::ShowErrorMessage("Unable to open temporary file:\n\n" +
                                  (temporary.isValid() ? copy : temporary.errorString().toStdString()) +
                                  "\n\nfor " + file->fullPath);
            return;
        }
        path = copy;
    }
    // The viewer gets the file's own path as its caption, also when it opens a temporary copy.
    OpenFileViewer(this, path, ShowText(file->fullPath), FileSaved);
}

// Returns the chosen lines in tree order. With the flag set, a line also counts when its file or
// category is selected: a selected file with three unselected lines gives three references with it
// and none without.
std::vector<TDatabase::NodeRef> TDatabase::SelectedLines(bool fileAndCategoryCount) const {
    std::vector<NodeRef> lines;
    for (QTreeWidgetItemIterator it(Contents); *it; ++it) {
        const NodeRef ref = RefOf(*it);
        if (ref.level != 2)
            continue;
        const QTreeWidgetItem* fileNode = (*it)->parent();
        // Both parents exist here, because a node of level 2 lies under a file and a category.
        const bool chosen = (*it)->isSelected() ||
                            (fileAndCategoryCount && (fileNode->isSelected() || fileNode->parent()->isSelected()));
        if (chosen)
            lines.push_back(ref);
    }
    return lines;
}

void TDatabase::DeleteLinesClick() {
    const std::vector<NodeRef> lines = SelectedLines(false);
    if (lines.empty())
        return;
    char text[64];
    std::snprintf(text, sizeof text, "%d line%c will be deleted", static_cast<int>(lines.size()), lines.size() == 1 ? ' ' : 's');
    if (Gui::ShowWarningMessage(text, Gui::MB_OKCANCEL) != Gui::IDOK)
        return;
    // The table is emptied before lines are removed, so the grid does not stay tied to a line that
    // is about to go.
    DataModel->Load(nullptr);
    std::vector<std::pair<int, int>> files;
    for (const NodeRef& ref : lines) {
        Database::LineAt(State(), ref.category, ref.file, ref.line)->deleteMark = true;
        if (std::find(files.begin(), files.end(), std::make_pair(ref.category, ref.file)) == files.end())
            files.emplace_back(ref.category, ref.file);
    }
    for (const auto& [c, f] : files)
        Database::FileAt(State(), c, f)->DeleteMarkedLines();
    SaveLine->setEnabled(false);
    RefreshContents();
    // The flag is up while code changes the selection, and down again before the single
    // ShowSelection that brings the pages up to date.
    rebuilding_ = true;
    Contents->clearSelection();
    // The tree was built again, so the files are looked up by store index. Each one is opened, and
    // the last one found stays current.
    for (const auto& [c, f] : files)
        for (int i = 0; CategoryNodes[c] && i < CategoryNodes[c]->childCount(); ++i)
            if (RefOf(CategoryNodes[c]->child(i)).file == f) {
                CategoryNodes[c]->setExpanded(true);
                CategoryNodes[c]->child(i)->setExpanded(true);
                Contents->setCurrentItem(CategoryNodes[c]->child(i));
            }
    rebuilding_ = false;
    ShowSelection(true);
    if (StoreChanged)
        StoreChanged();
}

void TDatabase::DeleteRecordsClick() {
    const Database::CellRange range = SelectedCells();
    if (range.IsEmpty() || DataModel->Table().RowCount() == 0)
        return;
    // Both ends belong to the range: rows 3 to 5 are 3 records.
    const int count = range.bottom - range.top + 1;
    DataModel->DeleteRows(range.top, count);
    if (Grid->rowCount() > 4)
        Grid->item(4, 1)->setText(QString::number(DataModel->Table().RowCount()));
    // Selects the row that moved up into the gap. If the end was deleted it is the new last row:
    // with 8 rows left and top at 8 this gives 7. An empty table gives -1 and nothing is selected.
    const int row = std::min(range.top, DataModel->rowCount() - 1);
    if (row >= 0)
        DataGrid->setCurrentIndex(DataModel->index(row, 0));
    // The records are gone from the grid's table only; the line in the store changes when Save
    // Line stores the table.
    SaveLine->setEnabled(true);
}

// Names the file that unsaved grid edits belong to, or null when no edits are pending or no line
// is loaded.
const TFileData* TDatabase::LineEditsFile() const {
    // The file the grid's own line belongs to: a load that dropped or ordered files moves them to
    // other places than the tree's nodes say until the tree is built again.
    const TLineData* line = DataModel->Table().Source();
    return SaveLine->isEnabled() && line ? line->owner : nullptr;
}

void TDatabase::DropLineEdits() {
    DataModel->Load(nullptr);
    SaveLine->setEnabled(false);
}

void TDatabase::UndoAllEditsClick() {
    // The grid lets go of its line before the store is reloaded, since a reload may replace the
    // lines it refers to.
    DropLineEdits();
    if (ReloadStore)
        ReloadStore();
    RefreshContents();
    Contents->setFocus();
    if (StoreChanged)
        StoreChanged();
}

void TDatabase::SortLinesClick(Database::SortOrder order) {
    // Kept as numbers and not as a node, because RefreshContents builds the tree again and the old
    // node cannot be used after it.
    const NodeRef before = RefOf(SelectedNode());
    order_ = order;
    filesSorted_ = true;
    if (SaveLine->isEnabled() && !AskSaveLine())
        return;
    RefreshContents();
    rebuilding_ = true;
    for (QTreeWidgetItemIterator it(Contents); *it; ++it) {
        const NodeRef ref = RefOf(*it);
        // All four parts must match, so a category or file node can be found again as well as a
        // line. If nothing matches, the selection stays as the rebuild left it.
        if (ref.level == before.level && ref.category == before.category && ref.file == before.file && ref.line == before.line) {
            Contents->clearSelection();
            Contents->setCurrentItem(*it);
            break;
        }
    }
    rebuilding_ = false;
    ShowSelection(true);
}
