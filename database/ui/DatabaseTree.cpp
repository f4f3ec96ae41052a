// The database window's tree: the store shown as categories, files and lines, the selection that
// picks what the pages show, and the drop of lines onto a file.
#include "database/ui/DatabaseForm.h"

#include "app/EightBitText.h"
#include "database/RecordTable.h"
#include "database/ui/DatabaseFormParts.h"
#include "database/ui/MergeLinesForm.h"
#include "database/ui/RecordTableModel.h"
#include "domain/SPSFileData.h"
#include "gui/GridSearchDialogForm.h"
#include "gui/MessageBoxes.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QSet>
#include <QStringList>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using Domain::SPS::TFileData;
using Domain::SPS::TLineData;
using namespace DatabaseWindow;

// ---- Tree -----------------------------------------------------------------------------------

TDatabase::NodeRef TDatabase::RefOf(const QTreeWidgetItem* node) const {
    // A level counts the parents above a node: 0 for Header and the categories, 1 for a file, 2
    // for a line. A null node gives a NodeRef as it is built by default.
    NodeRef ref;
    if (!node)
        return ref;
    int level = 0;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        ++level;
    ref.level = level;
    ref.category = node->data(0, RoleCategory).toInt();
    // Indexes that a level does not have are set to -1 here, because an unset role reads as 0,
    // which would pass for the first file or line.
    ref.file = level >= 1 ? node->data(0, RoleFile).toInt() : -1;
    ref.line = level >= 2 ? node->data(0, RoleLine).toInt() : -1;
    return ref;
}

// The current item can be unselected, for example after it is toggled off in a multiple selection.
// The first selected node then stands in for it, and null means that nothing is selected.
QTreeWidgetItem* TDatabase::SelectedNode() const {
    QTreeWidgetItem* current = Contents->currentItem();
    if (current && current->isSelected())
        return current;
    const QList<QTreeWidgetItem*> selected = Contents->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

namespace {

// A node by the texts from its top-level node down: the same node after a rebuild of the tree.
QStringList PathOf(const QTreeWidgetItem* node) {
    // Nodes with equal texts under the same parent share a path, so a path finds a node by what it
    // shows, not by its place in the store.
    QStringList path;
    for (; node; node = node->parent())
        path.prepend(node->text(0));
    return path;
}

}  // namespace

// Rebuilds the tree in three steps: note what is open and selected, clear and refill from State(),
// then find those nodes again. While rebuilding_ is set, ContentsSelectionChanged returns at once,
// so the selection changes made here neither ask about edits nor load pages.
void TDatabase::RefreshContents(bool keepLineEdits) {
    rebuilding_ = true;
    const int editedCategory = RefOf(CurrentNode).category;
    // The line in the grid is kept by its address, which is compared with the lines of the store
    // after the rebuild. It is null unless the caller wants edits kept, there are unsaved edits
    // and the current node lies in a real category, which Header with its -1 does not.
    const TLineData* editedLine = keepLineEdits && SaveLine->isEnabled() && editedCategory >= 0 &&
                                          editedCategory < Database::CategoryCount
                                      ? DataModel->Table().Source()
                                      : nullptr;
    // The grid may show a line the store is about to lose.
    if (!editedLine)
        DataModel->Load(nullptr);
    // The rebuilt tree opens where it was open and keeps its selection, where those nodes remain;
    // a selected node that went gives its place in the tree to the node now there.
    int remembered = 0;
    QStringList selectedPath;
    QSet<QStringList> expanded;
    // A reload runs with the window disabled, which takes the keyboard from it: the tree takes it
    // back then, as it does when it had it.
    const bool focused = Contents->hasFocus() || focusWidget() == Contents || !focusWidget();
    QTreeWidgetItem* selected = SelectedNode();
    int index = 0;
    // The index counts nodes from the top down, children before the next sibling: Header is 0, the
    // first category 1, and that category's first file 2. The walk after the rebuild counts the
    // same way, so the two indexes can be compared.
    for (QTreeWidgetItemIterator it(Contents); *it; ++it, ++index) {
        if (*it == selected) {
            remembered = index;
            selectedPath = PathOf(*it);
        }
        if ((*it)->isExpanded())
            expanded.insert(PathOf(*it));
    }
    // Clearing deletes the items, so CurrentNode must let go of its item first. Being null, it
    // also makes ShowSelection(false) below load the pages for the chosen node instead of taking
    // it as already shown.
    CurrentNode = nullptr;
    Contents->clear();
    HeaderNode = new QTreeWidgetItem(Contents, {QStringLiteral("Header")});
    // The category -1 tells Header from the real categories, which sit at the same level and start
    // at 0.
    HeaderNode->setData(0, RoleCategory, -1);
    HeaderNode->setFlags(HeaderNode->flags() & ~Qt::ItemIsDragEnabled);
    SetImage(HeaderNode, Database::ImageSaved);
    const auto contents = Database::BuildContents(State(), order_, filesSorted_);
    for (int c = 0; c < Database::CategoryCount; ++c) {
        const Database::ContentsCategory& category = contents[static_cast<std::size_t>(c)];
        auto* categoryNode = new QTreeWidgetItem(Contents, {QString::fromStdString(category.text)});
        categoryNode->setData(0, RoleCategory, c);
        categoryNode->setFlags(categoryNode->flags() & ~Qt::ItemIsDragEnabled);
        SetImage(categoryNode, category.image);
        CategoryNodes[c] = categoryNode;
        for (const Database::ContentsFile& file : category.files) {
            auto* fileNode = new QTreeWidgetItem(categoryNode, {ShowText(file.text)});
            fileNode->setData(0, RoleCategory, c);
            // The node keeps the file's index in the store, since order_ and filesSorted_ go into
            // building the contents and the position among the siblings need not match it. Go from
            // a node to the store through RefOf, not through the child index.
            fileNode->setData(0, RoleFile, file.file);
            fileNode->setFlags(fileNode->flags() | Qt::ItemIsEditable | Qt::ItemIsDropEnabled);
            SetImage(fileNode, file.image);
            for (const Database::ContentsLine& line : file.lines) {
                auto* lineNode = new QTreeWidgetItem(fileNode, {ShowText(line.text)});
                lineNode->setData(0, RoleCategory, c);
                lineNode->setData(0, RoleFile, file.file);
                lineNode->setData(0, RoleLine, line.line);
                lineNode->setFlags(lineNode->flags() & ~Qt::ItemIsDropEnabled);
                SetImage(lineNode, line.image);
            }
        }
    }
    ShowHeader();
    QTreeWidgetItem* again = nullptr;
    QTreeWidgetItem* atPlace = nullptr;
    index = 0;
    // If the node at index 5 was selected and its path is gone, the node now at index 5 is taken.
    // With nothing selected before, remembered is still 0 and Header is taken. If the tree became
    // too short for the index, atPlace stays null.
    for (QTreeWidgetItemIterator it(Contents); *it; ++it, ++index) {
        const QStringList path = PathOf(*it);
        if (expanded.contains(path))
            (*it)->setExpanded(true);
        if (!again && !selectedPath.isEmpty() && path == selectedPath)
            again = *it;
        if (index == remembered)
            atPlace = *it;
    }
    // The node of the edited line by the line itself: its file's place in the store may have moved.
    QTreeWidgetItem* edited = nullptr;
    const QTreeWidgetItem* category = editedLine ? CategoryNodes[editedCategory] : nullptr;
    for (int i = 0; category && i < category->childCount() && !edited; ++i)
        for (int l = 0; l < category->child(i)->childCount() && !edited; ++l) {
            QTreeWidgetItem* lineNode = category->child(i)->child(l);
            const NodeRef ref = RefOf(lineNode);
            if (Database::LineAt(State(), ref.category, ref.file, ref.line) == editedLine)
                edited = lineNode;
        }
    // The edited line is no longer in the store, so the grid must let go of it before anything
    // reads it.
    if (editedLine && !edited)
        DataModel->Load(nullptr);
    // The edited line comes first, then the node with the same path, then the one at the same
    // place.
    if (QTreeWidgetItem* chosen = edited ? edited : again ? again : atPlace) {
        for (QTreeWidgetItem* p = chosen->parent(); p; p = p->parent())
            p->setExpanded(true);
        Contents->setCurrentItem(chosen);
        Contents->scrollToItem(chosen);
    }
    if (focused)
        Contents->setFocus();
    // The grid and its summary stay as they were over the edited line.
    if (edited)
        CurrentNode = edited;
    // With CurrentNode already set to the edited line this returns early, which is what keeps the
    // unsaved cells in the grid. Otherwise it loads the pages for the chosen node.
    ShowSelection(false);
    GridSearchDialog->close();
    DataGridSearchDialog->close();
    SaveLine->setEnabled(edited != nullptr);
    rebuilding_ = false;
    // The merge dialog's groups name lines of the store as it was.
    if (MergeLinesDialog)
        MergeLinesDialog->StoreChanged();
}

// Shows the header of the first file that has header lines, going through the categories below
// KIND_AUXILIARY in store order. If there is none, the text and shownHeader_ stay as they are. In
// both cases the header then counts as unedited.
void TDatabase::ShowHeader() {
    // The earlier value is put back at the end rather than false, because RefreshContents calls
    // this in the middle of its own rebuild.
    const bool wasRebuilding = rebuilding_;
    rebuilding_ = true;
    for (int c = 0; c < App::KIND_AUXILIARY; ++c) {
        bool shown = false;
        for (int f = 0; f < Database::FileCount(State(), c) && !shown; ++f) {
            const TFileData* file = Database::FileAt(State(), c, f);
            if (file->headerLines.empty())
                continue;
            std::string text;
            for (const std::string& line : file->headerLines)
                text += Utils::EightBitToUtf8(line) + "\n";
            Header->setPlainText(QString::fromStdString(text));
            // The lines are kept in their stored eight-bit form, while the editor gets them as
            // UTF-8.
            shownHeader_ = file->headerLines;
            shown = true;
        }
        if (shown)
            break;
    }
    Header->document()->setModified(false);
    headerEdited_ = false;
    if (HeaderNode)
        SetImage(HeaderNode, Database::ImageSaved);
    rebuilding_ = wasRebuilding;
}

void TDatabase::ContentsSelectionChanged() {
    if (rebuilding_)
        return;
    QTreeWidgetItem* selected = SelectedNode();
    // The question comes up only when the selection really leaves the current node and the grid
    // has unsaved edits. On Cancel or a failed save the selection goes back to CurrentNode, with
    // rebuilding_ set so that this does not start the handler again.
    if (selected != CurrentNode && SaveLine->isEnabled() && !ConfirmLeaveLine()) {
        rebuilding_ = true;
        Contents->clearSelection();
        if (CurrentNode)
            Contents->setCurrentItem(CurrentNode);
        rebuilding_ = false;
        return;
    }
    ShowSelection(false);
    if (SelectionChanged)
        SelectionChanged();
    if (MergeLinesDialog && MergeLinesDialog->SelectedLines->isChecked())
        MergeLinesDialog->BuildLineList();
}

// Returns whether the caller may go on: false on Cancel or when saving fails.
bool TDatabase::AskSaveLine() {
    const int answer = Gui::ShowInformationMessage("Save changes to database?", Gui::MB_YESNOCANCEL);
    if (answer == Gui::IDCANCEL)
        return false;
    if (answer == Gui::IDYES)
        return SaveLineEdits();
    SaveLine->setEnabled(false);
    // The selection has not changed, so the reload must be forced for the stored line to replace
    // the dropped edits.
    ShowSelection(true);
    return true;
}

// Unlike AskSaveLine, this runs when the selection has already moved. The answer No therefore
// needs no reload: the caller goes on to ShowSelection, which loads the new node.
bool TDatabase::ConfirmLeaveLine() {
    const int answer = Gui::ShowInformationMessage("Save changes to database?", Gui::MB_YESNOCANCEL);
    if (answer == Gui::IDCANCEL)
        return false;
    if (answer == Gui::IDYES) {
        QTreeWidgetItem* target = SelectedNode();
        const bool saved = SaveLineEdits();
        rebuilding_ = true;
        if (target)
            Contents->setCurrentItem(target);
        rebuilding_ = false;
        return saved;
    }
    SaveLine->setEnabled(false);
    return true;
}

// Loads the pages for the selected node and sets the actions that fit it. Nothing happens without
// a selection, or when the node is already shown and force is false.
void TDatabase::ShowSelection(bool force) {
    QTreeWidgetItem* node = SelectedNode();
    if (!node || (node == CurrentNode && !force))
        return;
    const bool wasRebuilding = rebuilding_;
    rebuilding_ = true;
    CurrentNode = node;
    for (QAction* action : {SaveFile, SaveAs, Search, ExportData})
        action->setEnabled(true);
    // The page in front is noted before the Show methods run and brought back afterwards if its
    // tab is still visible, so that moving through the tree keeps the user on the same page.
    QWidget* page = PageControl->currentWidget();
    const NodeRef ref = RefOf(node);
    if (ref.level == 1) {
        ShowFile(ref.category, ref.file);
        EditFile->setEnabled(true);
        DeleteLines->setEnabled(false);
    } else if (ref.level == 2) {
        ShowLine(ref.category, ref.file, ref.line);
        EditFile->setEnabled(true);
        DeleteLines->setEnabled(true);
    } else {
        // Header passes 0 and the categories pass 1 and up, as Header's own category is -1.
        ShowCategory(ref.category + 1, node->text(0).toStdString());
        EditFile->setEnabled(false);
        DeleteLines->setEnabled(false);
        if (ref.category < 0) {
            Search->setEnabled(false);
            ExportData->setEnabled(false);
        } else {
            SaveFile->setEnabled(false);
            SaveAs->setEnabled(false);
        }
    }
    if (page && PageControl->isTabVisible(PageControl->indexOf(page)))
        PageControl->setCurrentWidget(page);
    // This has to follow the return to the earlier page, as it depends on the page that is finally
    // in front.
    DeleteRecords->setEnabled(PageControl->currentWidget() == DataPage);
    rebuilding_ = wasRebuilding;
}


int TDatabase::CopyLinesToFile(QTreeWidgetItem* fileNode) {
    // The target is held as indexes because RefreshContents deletes fileNode. The return value is
    // the number of lines copied, 0 when the drop is refused or nothing fits.
    const NodeRef target = RefOf(fileNode);
    TFileData* targetFile = Database::FileAt(State(), target.category, target.file);
    if (target.level != 1 || !targetFile)
        return 0;
    // The grid is emptied below, which would lose unsaved edits, so the copy is refused first.
    if (SaveLine->isEnabled()) {
        Gui::ShowInformationMessage("Line data not saved\n\nSave before copying data");
        return 0;
    }
    std::vector<NodeRef> sources;
    for (QTreeWidgetItem* node : Contents->selectedItems()) {
        const NodeRef ref = RefOf(node);
        // A selected file stands for all its lines.
        if (ref.level == 1)
            for (int i = 0; i < node->childCount(); ++i)
                sources.push_back(RefOf(node->child(i)));
        else if (ref.level == 2)
            sources.push_back(ref);
    }
    // The grid lets go of its line before the store changes. Each way out from here on calls
    // ShowSelection(true) to fill it again, as the node itself may be unchanged.
    DataModel->Load(nullptr);
    std::string lastName;
    std::vector<const TLineData*> copies;
    for (const NodeRef& ref : sources) {
        // A line goes only to another file of its own category.
        if (ref.category != target.category || ref.file == target.file)
            continue;
        const TLineData* line = Database::LineAt(State(), ref.category, ref.file, ref.line);
        if (!line)
            continue;
        copies.push_back(line);
        lastName = line->name;
    }
    const int copied = static_cast<int>(copies.size());
    if (copied == 0) {
        ShowSelection(true);
        return 0;
    }
    // The lines come from other files: taking them in does not move them.
    targetFile->AddLines(copies);
    targetFile->unsaved = true;
    RefreshContents();
    QTreeWidgetItem* newFileNode = nullptr;
    // The file is looked up again by its store index, since the rebuild made new nodes.
    for (int i = 0; CategoryNodes[target.category] && i < CategoryNodes[target.category]->childCount(); ++i)
        if (RefOf(CategoryNodes[target.category]->child(i)).file == target.file)
            newFileNode = CategoryNodes[target.category]->child(i);
    if (newFileNode) {
        CategoryNodes[target.category]->setExpanded(true);
        newFileNode->setExpanded(true);
        for (int i = 0; i < newFileNode->childCount(); ++i) {
            const NodeRef ref = RefOf(newFileNode->child(i));
            // The loop runs on after a match, so among lines of the same name the lowest in the
            // tree ends up selected.
            if (targetFile->lines[static_cast<std::size_t>(ref.line)].name == lastName) {
                Contents->clearSelection();
                Contents->setCurrentItem(newFileNode->child(i));
            }
        }
    }
    ShowSelection(true);
    ReportFileListsChanged(target.category);
    if (StoreChanged)
        StoreChanged();
    return copied;
}
