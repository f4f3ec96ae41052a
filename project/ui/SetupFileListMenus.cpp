// The Setup window's file lists at work: sorting, the lists' pop-up menu (edit, delete, colour,
// visibility, format) and the graphics page's add and remove buttons.
#include "project/ui/SetupForm.h"

#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "app/ZipArchive.h"
#include "gui/ColourDialog.h"
#include "gui/DialogUtils.h"
#include "gui/LogViewForm.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "project/ui/SetupPageParts.h"
#include "project/ui/SetupWidgets.h"

#include <QAction>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryFile>
#include <QTreeWidget>

#include <filesystem>
#include <system_error>

using namespace SetupWidgets;
using SetupPages::COLOUR_COLUMN_DATA;
using SetupPages::COLOUR_COLUMN_GRAPHICS;
using SetupPages::DataOf;
using SetupPages::IsFolder;
using SetupPages::Q;
using SetupPages::S;
using SetupPages::SelectedRows;

// Empties the list, sorts a set of indexes and puts the same items back in that order, so each
// item keeps its own data and check state. An order of 2, 0, 1 puts the third item first. Rows
// that compare equal keep the order they had.
void TSetup::SortList(QTreeWidget* list) {
    const App::FileListSorter& sorter = SorterOf(list);
    std::vector<QTreeWidgetItem*> items;
    while (list->topLevelItemCount() > 0) items.push_back(list->takeTopLevelItem(0));
    std::vector<App::FileListRow> rows;
    for (QTreeWidgetItem* item : items) {
        App::FileListRow row;
        // What the sorter compares is gathered once per item beforehand, so the comparisons do not
        // go back to the widgets. rows[i] must describe items[i], as one index serves both.
        row.Data = DataOf(list, item, false);
        for (int c = 0; c < item->columnCount(); ++c) row.Texts.push_back(S(item->text(c)));
        rows.push_back(std::move(row));
    }
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sorter.Compare(rows[a], rows[b]) < 0; });
    for (std::size_t i : order) list->addTopLevelItem(items[i]);
}

void TSetup::ListColumnClick(QTreeWidget* list, int column) {
    App::FileListSorter& sorter = SorterOf(list);
    // Ignores clicks on columns that the list's sorter does not handle.
    if (column < 0 || column >= sorter.ColumnCount()) return;
    // The click changes the sorter's state, which SortList then uses, so it must come first. A
    // result of 1 is shown as descending, any other as ascending.
    const int mark = sorter.ClickColumn(column);
    list->header()->setSortIndicatorShown(true);
    list->header()->setSortIndicator(column, mark == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    SortList(list);
}

// One menu serves all the lists, so it is adjusted to the list before it opens, and the chosen
// item is compared afterwards and passed on together with that list.
void TSetup::ShowPopup(QTreeWidget* list, const QPoint& at) {
    // Only "Set Colour" depends on the list; "Visible" is always offered.
    const bool colourable = list == GDstList || (IsProjectList(list) && KindOfList(list) != App::KIND_RELATION);
    PopupSetColour->setVisible(colourable);
    const std::vector<int> selected = SelectedRows(list);
    // The first selected row stands for the whole selection. Without a selection, or in a list
    // that takes no colour, the item keeps the check mark it had.
    if (colourable && !selected.empty())
        PopupVisible->setChecked(list->topLevelItem(selected.front())->checkState(0) == Qt::Checked);
    QAction* chosen = nullptr;
    if (Gui::HasModalResponder()) {
        // Tests pick a shown item by name instead of a real pop-up loop.
        std::vector<QAction*> shown;
        Gui::ModalQuestion question;
        question.Kind = Gui::ModalKind::List;
        question.Title = "File list";
        // Separators, hidden items and submenu headings are left out of both lists together, so
        // the answer's number indexes shown correctly. Items inside a submenu are not offered
        // here.
        for (QAction* action : FileListPopupMenu->actions())
            if (action->isVisible() && !action->isSeparator() && !action->menu()) {
                shown.push_back(action);
                question.Buttons.push_back(S(action->text()));
            }
        const Gui::ModalAnswer answer = Gui::AskModalResponder(question);
        if (answer.Result == 1 && !answer.Values.empty() && answer.Values[0] >= 0 &&
            answer.Values[0] < static_cast<int>(shown.size()))
            chosen = shown[static_cast<std::size_t>(answer.Values[0])];
        // A real pop-up toggles a checkable item when it is clicked; here nothing is clicked, so
        // the mark is changed by hand before its new state is read below.
        if (chosen == PopupVisible) PopupVisible->setChecked(!PopupVisible->isChecked());
    } else {
        chosen = FileListPopupMenu->exec(at);
    }
    // A menu closed without a choice leaves chosen null, and no branch runs.
    if (chosen == PopupEdit) FileListPopupMenuEditClick(list);
    else if (chosen == PopupDelete) FileListPopupMenuDeleteClick(list);
    else if (chosen == PopupRefresh) FillFolderFileList(KindOfList(list), true);
    else if (chosen == PopupSetColour) FileListPopupMenuSetColourClick(list);
    else if (chosen == PopupVisible) FileListPopupMenuVisibleClick(list, PopupVisible->isChecked());
    else if (chosen == PopupSPS1) FileListPopupMenuSetFormatClick(list, 1);
    else if (chosen == PopupSPS2) FileListPopupMenuSetFormatClick(list, 2);
}

void TSetup::FileListPopupMenuEditClick(QTreeWidget* list) {
    QTreeWidgetItem* item = list->currentItem();
    if (!item) return;
    const int kind = KindOfList(list);
    const bool graphics = list == GDstList;
    if (!graphics && kind < 0) return;
    // Graphics rows show the full path of the file; the other lists show only a name, which
    // belongs to the folder of their kind. That is why a list without a kind is refused above.
    const std::string path = graphics ? S(item->text(0)) : ResolvedFolder(kind) + "/" + S(item->text(0));
    // A member cannot be saved into its archive: it is shown read-only, from a private copy removed
    // once the viewer has read it, and Save As can write it to a file of its own.
    QTemporaryFile copy;
    std::string member;
    // Lower case first, so that ".ZIP" counts as an archive too.
    const bool archive = Utils::LowerAscii(std::filesystem::path(path).extension().string()) == ".zip";
    if (archive) {
        std::string problem;
        if (!copy.open()) {
            Gui::ShowErrorMessage("Unable to open temporary file\n\n" + S(copy.errorString()));
            return;
        }
        // Opening gave the copy its name on disk; closing it lets the archive code write to that
        // name. The file stays until the object goes out of scope at the end of this method.
        copy.close();
        if (!App::CopyFirstArchiveMember(path, S(copy.fileName()), problem, &member)) {
            Gui::ShowErrorMessage("Unable to open the archive's file\n\n" + problem);
            return;
        }
    }
    // Owned by this window's parent where there is one, so the viewer does not disappear when the
    // Setup window is destroyed.
    auto* view = new TLogView(parentWidget() ? parentWidget() : this, archive ? S(copy.fileName()) : path, true,
                              !archive, true);
    view->setWindowTitle(Q(path));
    if (archive) {
        view->SetReadOnly(true);
        // Replaces the name of the temporary copy with one beside the archive: member
        // "x/line1.sps" of "/data/a.zip" becomes "/data/line1.sps".
        view->SetFileName(Utils::CombinePath(Utils::ExtractDirectory(path), Utils::ExtractFileName(member)));
        view->setWindowTitle(Q(App::MakeArchiveMemberSpec(path, member) + " (read-only)"));
        view->HeaderLog->setText(QStringLiteral("A file in an archive cannot be saved into it: it is shown read-only. "
                                                "Save As writes it to a file of its own."));
        view->HeaderPanel->show();
    }
    // Save As writes the name chosen, as plain text: one of the viewer's typed file types (text, log,
    // rich text) would give a survey file another extension, and rich text at that.
    view->SaveDialog.FilterIndex = static_cast<int>(TLogView::ReadSaveExtensions(TLogView::SAVE_FILTER).size()) + 1;
    view->SaveDialog.DefaultExt.clear();
    view->OnSavePath = FileSaved;
    view->show();
}

// Deletes the files from disk, not just their rows, once the user has agreed.
void TSetup::FileListPopupMenuDeleteClick(QTreeWidget* list) {
    QTreeWidgetItem* current = list->currentItem();
    if (!current) return;
    const int kind = KindOfList(list);
    const bool graphics = list == GDstList;
    if (!graphics && kind < 0) return;
    const std::vector<int> selected = SelectedRows(list);
    // Without a selection the current row is the one deleted, so the prompt counts one file.
    const int count = selected.empty() ? 1 : static_cast<int>(selected.size());
    if (Gui::ShowWarningMessage(App::DeletePromptText(count, S(current->text(0))), Gui::MB_OKCANCEL) == Gui::IDCANCEL) return;
    std::vector<int> rows = selected.empty() ? std::vector<int>{list->indexOfTopLevelItem(current)} : selected;
    std::string failures;
    // Goes through the rows from the back, so that with rows in ascending order, removing row 5
    // leaves row 2 where it was.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        QTreeWidgetItem* item = list->topLevelItem(*it);
        const std::string path = graphics ? S(item->text(0)) : ResolvedFolder(kind) + "/" + S(item->text(0));
        std::error_code ec;
        // For a file that is already gone, remove returns false without setting an error, so both
        // results are tested and that case gets its own message.
        if (!std::filesystem::remove(path, ec) || ec) {
            // A file still on disk stays listed, so the list keeps telling the truth.
            failures += "\n" + path + ": " + (ec ? ec.message() : std::string("No such file"));
            continue;
        }
        delete list->takeTopLevelItem(*it);
    }
    if (!failures.empty()) Gui::ShowErrorMessage("Unable to delete:" + failures);
    // The graphics list belongs to no kind and has no buttons of a kind to update.
    if (kind >= 0) UpdateFileButtons(kind);
    // Sent even when some deletions failed, as others may have succeeded.
    if (IsProjectList(list)) emit applyClicked();
}

// The dialog starts from the colour of the first selected row, and its result goes to all selected
// rows. Cancelling changes none of them. The graphics list keeps its colour in another column than
// the data lists.
void TSetup::FileListPopupMenuSetColourClick(QTreeWidget* list) {
    const std::vector<int> selected = SelectedRows(list);
    if (selected.empty()) return;
    const int column = list == GDstList ? COLOUR_COLUMN_GRAPHICS : COLOUR_COLUMN_DATA;
    std::uint32_t colour = list->topLevelItem(selected.front())->data(column, ColourRole).toUInt();
    if (!Gui::ExecuteColourDialog(colour)) return;
    for (int row : selected) list->topLevelItem(row)->setData(column, ColourRole, colour);
}

// The check box in the first column holds a file's visibility, so setting it is all that is
// needed.
void TSetup::FileListPopupMenuVisibleClick(QTreeWidget* list, bool visible) {
    for (int row : SelectedRows(list)) list->topLevelItem(row)->setCheckState(0, visible ? Qt::Checked : Qt::Unchecked);
}

void TSetup::FileListPopupMenuSetFormatClick(QTreeWidget* list, int code) {
    if (!list->currentItem()) return;
    const int kind = KindOfList(list);
    const bool graphics = list == GDstList;
    if (!graphics && kind < 0) return;
    // The key uses the folder as it stands in the page's edit, not the resolved path that opening
    // and deleting use.
    const std::string folder = graphics ? std::string() : S(FilePages[static_cast<std::size_t>(kind)].Folder->text());
    for (int row : SelectedRows(list)) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        // Replaces any format noted before under the same key. Other lists note the format too,
        // but only project lists show its name in a column.
        revisionMap_[App::ListItemRevisionKey(folder, S(item->text(0)), graphics)] = code;
        if (IsProjectList(list)) item->setText(3, Q(App::RevisionName(code)));
    }
    if (IsProjectList(list)) emit applyClicked();
}

void TSetup::AddGraphicsBtnClick() {
    QFileDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Add Graphics Files"));
    const char* filter = "Graphics formats (*.dxf, *.shp)|*.dxf;*.shp|DXF files|*.dxf|Shape files|*.shp|All files|*.*";
    dialog.setNameFilters(Gui::ToNameFilters(filter));
    dialog.setProperty("filterText", QString::fromLatin1(filter));
    const std::string sourceFolder = ResolvedFolder(App::KIND_SOURCE);
    // The project's folder takes the place of a source folder that does not exist.
    Gui::SetFileDialogFolder(dialog, graphicsFile_, IsFolder(sourceFolder) ? sourceFolder : projectDir_);
    std::vector<std::string> chosen;
    if (!ChooseFiles(dialog, chosen)) return;
    for (const std::string& path : chosen) {
        // The "All files" filter lets any file be picked, so unsupported ones are passed over here
        // without a message while the rest are added.
        if (!App::GraphicsFileAttributes(path, true, 0, 0).IsSupported()) continue;
        const Utils::FileAttr disk = Utils::GetFileAttr(path);
        file_data_struct data;
        // The full path is the name, as opening and deleting from this list use the row's text as
        // the path.
        data.FileName = path;
        data.FileDate = disk.ModifiedTime;
        data.FileSize = disk.Size;
        data.Colour = 0x00FFFFFF;
        data.Visible = true;
        // Kind -1 says that the file belongs to no survey kind.
        AddProjectItem(-1, GDstList, data, false);
        // Only files that were added are remembered, the last of them being handed to the dialog
        // when files are next added.
        graphicsFile_ = path;
    }
}

void TSetup::RemoveGraphicsBtnClick() { RemoveSelectedItems(GDstList); }
