// The QC page's pop-up menu at work: items added, edited and removed, the selected series' tests
// added, edited, removed, copied and applied, and every item enabled, disabled, collapsed or expanded.
#include "qc/ui/QCSetupPage.h"

#include <QAction>
#include <QComboBox>
#include <algorithm>
#include <utility>

#include "gui/MessageBoxes.h"
#include "project/ProjectParms.h"

using namespace QC;
using Domain::QCParmList;

namespace {

// Shown when a command that works on a whole item finds none to work on; the text below serves the
// commands that need a series in focus.
const char* const kSelectItem = "Select a level one entity";
const char* const kSelectSeries = "Select a level 2 node";

}  // namespace

// The dialog fills a fresh list of QC_ITEM_PARM_COUNT entries, and Editor is not touched until
// EditItem has returned true, so a cancelled dialog leaves neither an item nor a node behind.
void TQCSetupPage::QCAddItemClick() {
    QCParmList item(QC_ITEM_PARM_COUNT);
    if (!EditItem(QCCategoryList->currentIndex(), StoredReportFolder(), item))
        return;
    // The item is moved into Editor here, so from this point the stored one has to be read through
    // position and not the local variable.
    const std::size_t position = Editor.AddItem(std::move(item));
    // The editor gave the flag already; the node takes it.
    AddQCItemNode(Editor.Items[position], Editor.Tests[position]);
    UpdateHint();
}

// Gives an empty string when there is no project or when QCCategory lies outside the project's
// QCParms, so callers can pass the result on without a check of their own.
std::string TQCSetupPage::StoredReportFolder() const {
    if (!project || QCCategory < 0 || static_cast<std::size_t>(QCCategory) >= project->QCParms.size()) return {};
    return project->QCParms[static_cast<std::size_t>(QCCategory)].Report_Folder;
}

// Works on the current node, not on the selection, and refuses a series node. EditItem gets a
// copy, so the stored item stays as it was unless the dialog is accepted.
void TQCSetupPage::QCEditSelectedItemClick() {
    QTreeWidgetItem* focused = QCTreeView->currentItem();
    if (!focused || focused->parent()) {
        Gui::ShowInformationMessage(kSelectItem);
        return;
    }
    const std::size_t i = static_cast<std::size_t>(QCTreeView->indexOfTopLevelItem(focused));
    QCParmList copy = Editor.Items.at(i);
    if (!EditItem(QCCategoryList->currentIndex(), StoredReportFolder(), copy))
        return;
    Editor.ReplaceItem(i, std::move(copy));
    // FillQCItemNode replaces the child nodes, so the expansion is read before it and put back
    // after it, under filling because the page and not the user makes the change.
    const bool expanded = focused->isExpanded();
    FillQCItemNode(focused, Editor.Items[i], Editor.Tests[i]);
    filling = true;
    focused->setExpanded(expanded);
    filling = false;
}

// The positions are gathered first and handed over in one call, because taking out one item shifts
// those behind it: with 1 and 3 selected, the old 3 would sit at 2 once 1 had gone. Selected
// series nodes are passed over.
void TQCSetupPage::QCRemoveSelectedItemsClick() {
    std::vector<std::size_t> positions;
    for (QTreeWidgetItem* node : SelectedNodes())
        if (!node->parent()) positions.push_back(static_cast<std::size_t>(QCTreeView->indexOfTopLevelItem(node)));
    if (positions.empty()) {
        Gui::ShowInformationMessage(kSelectItem);
    } else {
        Editor.RemoveItems(positions);
        // A full rebuild makes each node's place in the tree equal its item's place in
        // Editor.Items again, on which RefOf and the position look-ups depend.
        RebuildTree();
    }
    UpdateHint();
}

// With three series selected the dialog opens once and three copies of the test are stored. Its
// item type is that of the topmost selected series, and cancelling it ends the walk before
// anything is added.
void TQCSetupPage::QCAddTestForSelectedClick() {
    QCParmList test(QC_TEST_PARM_COUNT);
    bool edited = false;
    ForEachSelectedSeries(false, [&](QTreeWidgetItem* node, std::size_t i, std::size_t j) {
        // One dialog, at the first series, for every selected series.
        if (!edited && !EditTest(ItemTypeOf(Editor.Items.at(i)), test)) return false;
        edited = true;
        // push_back copies the test, so each series owns its own and a later edit in one does not
        // reach the others.
        Editor.SeriesTests(i, j).push_back(test);
        SetQCSeriesTestsText(node, Editor.Tests[i][j]);
        return true;
    });
}

// Visits the selected series in tree order, or in reverse with lastFirst, until visit returns
// false. Item nodes in the selection are skipped. The node pointers are collected beforehand, so
// visit may change a node's text but must not rebuild the tree.
void TQCSetupPage::ForEachSelectedSeries(bool lastFirst,
                                         const std::function<bool(QTreeWidgetItem*, std::size_t, std::size_t)>& visit) {
    std::vector<QTreeWidgetItem*> nodes = SelectedNodes();
    if (lastFirst) std::reverse(nodes.begin(), nodes.end());
    for (QTreeWidgetItem* node : nodes) {
        const QCNodeRef ref = RefOf(node);
        if (ref.IsSeries() && !visit(node, static_cast<std::size_t>(ref.item), static_cast<std::size_t>(ref.series)))
            return;
    }
}

// Settles which test an edit or a removal is about. No description among the selected series gives
// false, a single one is taken without asking, and with several the user picks.
bool TQCSetupPage::ChooseTestDescription(std::string& chosen) {
    std::vector<std::pair<std::size_t, std::size_t>> series;
    ForEachSelectedSeries(true, [&](QTreeWidgetItem*, std::size_t i, std::size_t j) {
        series.emplace_back(i, j);
        return true;
    });
    const std::vector<std::string> descriptions = Editor.TestDescriptions(series);
    if (descriptions.empty()) return false;
    if (descriptions.size() == 1) {
        chosen = descriptions.front();
        return true;
    }
    return PickText(descriptions, chosen);
}

// The dialog opens anew for each selected series that has the test. Cancelling one stops the walk,
// while series already visited keep their changes.
void TQCSetupPage::QCEditTestForSelectedClick() {
    std::string description;
    if (!ChooseTestDescription(description)) return;
    ForEachSelectedSeries(true, [&](QTreeWidgetItem* node, std::size_t i, std::size_t j) {
        const int k = Editor.FindTest(i, j, description);
        // A series without such a test is no reason to stop: true sends the walk on to the next
        // one.
        if (k < 0) return true;
        QCParmList copy = Editor.Tests[i][j][static_cast<std::size_t>(k)];
        if (!EditTest(ItemTypeOf(Editor.Items[i]), copy)) return false;
        // The old description is passed beside the edited copy, since the copy may describe itself
        // differently after the dialog.
        Editor.ReplaceTests(i, j, description, copy);
        SetQCSeriesTestsText(node, Editor.Tests[i][j]);
        return true;
    });
}

void TQCSetupPage::QCRemoveTestForSelectedClick() {
    std::string description;
    if (!ChooseTestDescription(description)) return;
    ForEachSelectedSeries(true, [&](QTreeWidgetItem* node, std::size_t i, std::size_t j) {
        Editor.RemoveTests(i, j, description);
        // A series may have no test list yet, so HasTestList is asked before Tests is indexed; an
        // empty list then blanks the node's text.
        SetQCSeriesTestsText(node, Editor.HasTestList(i, j) ? Editor.Tests[i][j] : TestList{});
        return true;
    });
}

void TQCSetupPage::QCCopyTestsClick() {
    const QCNodeRef ref = RefOf(QCTreeView->currentItem());
    if (!ref.IsSeries()) {
        Gui::ShowInformationMessage(kSelectSeries);
        return;
    }
    Editor.CopyTests(static_cast<std::size_t>(ref.item), static_cast<std::size_t>(ref.series));
}

// Just the focused series receives the copied tests, even when more are selected. Its text is set
// after the editor has changed, because it is built from the editor's list.
void TQCSetupPage::QCApplyCopiedTestsClick() {
    QTreeWidgetItem* focused = QCTreeView->currentItem();
    const QCNodeRef ref = RefOf(focused);
    if (!ref.IsSeries()) {
        Gui::ShowInformationMessage(kSelectSeries);
        return;
    }
    const std::size_t i = static_cast<std::size_t>(ref.item), j = static_cast<std::size_t>(ref.series);
    Editor.ApplyCopiedTests(i, j);
    SetQCSeriesTestsText(focused, Editor.Tests[i][j]);
}

// Editor changes first and the check boxes follow under filling, which marks their change signals
// as the page's own.
void TQCSetupPage::QCEnableAllClick() {
    Editor.SetAllEnabled(true);
    filling = true;
    for (int i = 0; i < QCTreeView->topLevelItemCount(); ++i) QCTreeView->topLevelItem(i)->setCheckState(0, Qt::Checked);
    filling = false;
}

void TQCSetupPage::QCDisableAllClick() {
    Editor.SetAllEnabled(false);
    filling = true;
    for (int i = 0; i < QCTreeView->topLevelItemCount(); ++i)
        QCTreeView->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    filling = false;
}

void TQCSetupPage::QCCollapseAllClick() {
    filling = true;
    QCTreeView->collapseAll();
    filling = false;
    Editor.SetAllExpanded(false);
}

void TQCSetupPage::QCExpandAllClick() {
    filling = true;
    QCTreeView->expandAll();
    filling = false;
    Editor.SetAllExpanded(true);
}

// Works out afresh from the selection and the focus which commands are possible.
void TQCSetupPage::QCPopupMenuPopup() {
    std::vector<QCNodeRef> selection;
    for (QTreeWidgetItem* node : SelectedNodes()) selection.push_back(RefOf(node));
    const QCNodeRef focused = RefOf(QCTreeView->currentItem());
    // RefOf gives a reference even for no node, so the missing focus is told by a null pointer
    // instead.
    const QCPopupState state = QCPopupStateFor(Editor, selection, QCTreeView->currentItem() ? &focused : nullptr);
    QCAddItem->setEnabled(state.AddItem);
    QCEditSelectedItem->setEnabled(state.EditItem);
    QCRemoveSelectedItems->setEnabled(state.RemoveItems);
    QCAddTestForSelected->setEnabled(state.AddTest);
    QCEditTestForSelected->setEnabled(state.EditTest);
    QCCopyTests->setEnabled(state.CopyTests);
    QCApplyCopiedTests->setEnabled(state.ApplyTests);
    QCRemoveTestForSelected->setEnabled(state.RemoveTest);
    QCEnableAll->setEnabled(state.EnableAll);
    QCDisableAll->setEnabled(state.DisableAll);
    QCCollapseAll->setEnabled(state.CollapseAll);
    QCExpandAll->setEnabled(state.ExpandAll);
}
