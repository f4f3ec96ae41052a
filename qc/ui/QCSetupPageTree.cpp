// The QC page's tree at work: the nodes of the items and their series built from the working copies,
// and an item node dragged to a new place.
#include "qc/ui/QCSetupPage.h"

#include <QDropEvent>
#include <QFont>
#include <QLabel>

#include "qc/QCParms.h"
#include "qc/ui/QCText.h"

using namespace QC;
using Domain::QCParmList;

TQCTreeView::TQCTreeView(TQCSetupPage* page, QWidget* parent) : QTreeWidget(parent), page(page) {}

// The current node stands for the dragged one. Series and an empty focus are turned away here, as
// items alone can change places.
void TQCTreeView::dragMoveEvent(QDragMoveEvent* event) {
    QTreeWidgetItem* dragged = currentItem();
    if (!dragged || dragged->parent()) {
        event->ignore();
        return;
    }
    QTreeWidget::dragMoveEvent(event);
}

void TQCTreeView::dropEvent(QDropEvent* event) {
    // The page rebuilds the tree from its working copies; the view's own move is not wanted.
    event->setDropAction(Qt::IgnoreAction);
    // The base class is not called. With the action set to ignore, the view does not delete the
    // dragged row when the drag ends, by which time the tree has already been rebuilt.
    event->accept();
    DropOn(itemAt(event->position().toPoint()));
}

// A drop on a series counts as one on its item, and a drop on blank space means the last place:
// with five items that is 4. An empty tree gives -1, which QCTreeViewReorderNode refuses.
void TQCTreeView::DropOn(QTreeWidgetItem* target) {
    while (target && target->parent()) target = target->parent();
    const int position = target ? indexOfTopLevelItem(target) : topLevelItemCount() - 1;
    page->QCTreeViewReorderNode(currentItem(), position);
}

void TQCSetupPage::UpdateHint() {
    RightClickHint->setVisible(QCTreeView->topLevelItemCount() == 0);
    RightClickHint->resize(QCTreeView->viewport()->size().expandedTo(QSize(300, 40)));
}

// Items and Tests are read side by side, so they must have matching positions. Clearing deletes
// the nodes, and node pointers taken before this call are dead after it.
void TQCSetupPage::RebuildTree() {
    QCTreeView->clear();
    for (std::size_t i = 0; i < Editor.Items.size(); ++i) AddQCItemNode(Editor.Items[i], Editor.Tests[i]);
    UpdateHint();
}

// The node goes to the end of the tree, so items have to be added in the order of Editor.Items for
// positions to agree.
void TQCSetupPage::AddQCItemNode(const QCParmList& item, const ItemTests& tests) {
    // Setting up a node reports changes of its own: none of them is a user's check.
    filling = true;
    auto* node = new QTreeWidgetItem(QCTreeView);
    node->setFlags((node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
    filling = false;
    FillQCItemNode(node, item, tests);
    const std::size_t position = static_cast<std::size_t>(QCTreeView->indexOfTopLevelItem(node));
    // An item just past the end of the flags gets one and starts expanded; on a rebuild the flag
    // is there already and decides.
    if (position == Editor.Expanded.size()) Editor.Expanded.push_back(true);
    // filling is a plain flag and not a count: FillQCItemNode lowered it on leaving, so it must be
    // raised again for the expansion.
    filling = true;
    node->setExpanded(position < Editor.Expanded.size() && Editor.Expanded[position]);
    filling = false;
}

// Rebuilds a node's caption, check and children from the item. Child j stands for series code j
// and shows tests[j]; a code beyond the end of tests keeps an empty second column.
void TQCSetupPage::FillQCItemNode(QTreeWidgetItem* node, const QCParmList& item, const ItemTests& tests) {
    filling = true;
    SetQCItemNodeText(node, item);
    node->setCheckState(0, Parm(item, ItemEnabled) == "1" ? Qt::Checked : Qt::Unchecked);
    qDeleteAll(node->takeChildren());
    const std::int32_t type = ItemTypeOf(item);
    const bool separate = Parm(item, ItemSeparateCodes) == "1";
    const std::vector<std::int32_t> codes = PageSeriesCodes(Parm(item, ItemSeriesCodes), type);
    for (std::size_t j = 0; j < codes.size(); ++j) {
        auto* child = new QTreeWidgetItem(node);
        child->setFlags(child->flags() & ~(Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable));
        child->setText(0, Q(PageSeriesName(type, codes[j], separate)));
        child->setFont(1, QFont(QStringLiteral("Consolas")));
        child->setTextAlignment(1, Qt::AlignLeft | Qt::AlignTop);
        if (j < tests.size()) SetQCSeriesTestsText(child, tests[j]);
    }
    filling = false;
}

void TQCSetupPage::SetQCItemNodeText(QTreeWidgetItem* node, const QCParmList& item) {
    node->setText(0, Q(QCItemCaption(item)));
}

// The node must already hang under its item, because the item's position leads to the type that
// words the descriptions; without one, type 0 is used. Two tests give two lines with a single
// break between them.
void TQCSetupPage::SetQCSeriesTestsText(QTreeWidgetItem* node, const TestList& tests) {
    std::string text;
    const QTreeWidgetItem* parent = node->parent();
    const int i = parent ? QCTreeView->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(parent)) : -1;
    const std::int32_t type = i >= 0 && static_cast<std::size_t>(i) < Editor.Items.size()
                                  ? ItemTypeOf(Editor.Items[static_cast<std::size_t>(i)])
                                  : 0;
    for (const QCParmList& test : tests) {
        if (!text.empty()) text += "\n";
        text += Domain::QCTestDescription(test, type);
    }
    node->setText(1, Q(text));
}

// The result runs from top to bottom, each item before its own series, whatever order the user
// clicked in.
std::vector<QTreeWidgetItem*> TQCSetupPage::SelectedNodes() const {
    std::vector<QTreeWidgetItem*> nodes;
    for (int i = 0; i < QCTreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = QCTreeView->topLevelItem(i);
        if (item->isSelected()) nodes.push_back(item);
        for (int j = 0; j < item->childCount(); ++j)
            if (item->child(j)->isSelected()) nodes.push_back(item->child(j));
    }
    return nodes;
}

// The second series of the third item gives {2, 1}, the third item itself {2, -1}. The casts are
// there because Qt's index functions take non-const pointers, though they change nothing.
QCNodeRef TQCSetupPage::RefOf(const QTreeWidgetItem* node) const {
    if (!node) return {};
    if (const QTreeWidgetItem* parent = node->parent())
        return {QCTreeView->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(parent)), parent->indexOfChild(const_cast<QTreeWidgetItem*>(node))};
    return {QCTreeView->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node)), -1};
}

void TQCSetupPage::MoveQCItem(int source, int target) {
    // Negative positions are stopped before the casts, which would turn them into huge unsigned
    // ones.
    if (source < 0 || target < 0) return;
    Editor.MoveQCItem(static_cast<std::size_t>(source), static_cast<std::size_t>(target));
}

// Returns true when an item was really moved; a series, an unknown node or its own place changes
// nothing. RebuildTree deletes dragged, so the focus is set again through target, the item's new
// position.
bool TQCSetupPage::QCTreeViewReorderNode(QTreeWidgetItem* dragged, int target) {
    if (!dragged || dragged->parent() || target < 0) return false;
    const int source = QCTreeView->indexOfTopLevelItem(dragged);
    if (source < 0 || source == target) return false;
    MoveQCItem(source, target);
    RebuildTree();
    QCTreeView->setCurrentItem(QCTreeView->topLevelItem(target));
    return true;
}
