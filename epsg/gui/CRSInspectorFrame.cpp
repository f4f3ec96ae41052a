/*
 * Shows one CRS as a tree of component nodes and, beside it, the embedded detail form of the node
 * picked in the tree. A pick goes through SelectNode, which settles unsaved edits before ShowNode
 * takes a form from form_cache, keyed by entity type and code, or creates one. ShowCRS walks the
 * CRS into nodes and gives each tree item its index into that list, so list and tree must be
 * rebuilt together. While rebuilding is set, changes of the current item are not taken as a user's
 * choice. Saves and database notifications come back through ShowCRS, so the tree follows the
 * stored data.
 */
#include "epsg/gui/CRSInspectorFrame.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSplitter>

#include <algorithm>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "epsg/CoordRefSys.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/ProjectionFromCRS.h"
#include "epsg/gui/DBForm.h"
#include "epsg/gui/EPSGImages.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/manager/InspectorTree.h"
#include "gui/BusyCursor.h"

namespace Gui {

using namespace Domain::EPSG;

// Parent, observer and database may each be null. The frame owns neither the observer nor the
// database, it just keeps the pointers.
TCRSInspectorFrame::TCRSInspectorFrame(QWidget* parent, CRSInspectorFrameObserver* frame_observer, EPSG_DB* db)
    : QWidget(parent), observer(frame_observer), database(db) {
    // Paired with ReleaseImages in the destructor.
    TEPSG_ImagesForm::ActivateImages();
    resize(947, 610);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Shown over the tree while the CRS is one the program cannot project.
    MethodNoteLabel = new QLabel(this);
    MethodNoteLabel->setObjectName("MethodNoteLabel");
    MethodNoteLabel->setWordWrap(true);
    MethodNoteLabel->setContentsMargins(6, 4, 6, 4);
    // The Maximum height policy holds the note to the height of its text, so the splitter below
    // gets the remaining space.
    MethodNoteLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    MethodNoteLabel->setStyleSheet(QStringLiteral("background: #fff4ce; border: 1px solid #e0c060;"));
    MethodNoteLabel->hide();
    layout->addWidget(MethodNoteLabel);
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setHandleWidth(8);
    layout->addWidget(Splitter, 1);

    CRSTree = new QTreeWidget(Splitter);
    CRSTree->setObjectName("CRSTree");
    CRSTree->setHeaderHidden(true);
    CRSTree->setColumnCount(1);
    CRSTree->setIndentation(19);
    CRSTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CRSTree->setContextMenuPolicy(Qt::CustomContextMenu);
    CRSTreePopupMenu = new QMenu(this);
    CRSTreePopupMenu->addAction("Expand All", this, [this] { CRSTreePopupMenuExpandAllClick(); });
    CRSTreePopupMenu->addAction("Collapse All", this, [this] { CRSTreePopupMenuCollapseAllClick(); });
    connect(CRSTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { CRSTreePopupMenu->popup(CRSTree->viewport()->mapToGlobal(at)); });
    // Mouse and arrow keys both end in the current item changing.
    connect(CRSTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
        // Clearing the tree or its selection reports a null item, and ShowCRS, SelectNode and Save
        // move the current item themselves. Both cases must stop here, or SelectNode would run in
        // the middle of a rebuild.
        if (item && !rebuilding)
            SelectNode(item->data(0, Qt::UserRole).toInt());
    });

    // As the second child of the splitter this is index 1, which the stretch factor and the size
    // calculations below rely on.
    DetailsScrollBox = new QScrollArea(Splitter);
    DetailsScrollBox->setWidgetResizable(true);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    auto* details = new QWidget;
    auto* details_layout = new QVBoxLayout(details);
    details_layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QWidget(details);
    header->setFixedHeight(60);
    auto* header_layout = new QHBoxLayout(header);
    header_layout->setContentsMargins(15, 2, 10, 2);
    auto* names = new QVBoxLayout;
    EntityTypeLabel = new QLabel(header);
    EntityNameLabel = new QLabel(header);
    QFont bold = EntityTypeLabel->font();
    bold.setBold(true);
    EntityTypeLabel->setFont(bold);
    bold.setPointSize(15);
    EntityNameLabel->setFont(bold);
    for (QLabel* label : {EntityTypeLabel, EntityNameLabel}) {
        label->setMinimumWidth(10);
        // With an Ignored width a long entity name is cut off instead of forcing the details side
        // wider.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    names->addWidget(EntityTypeLabel);
    names->addWidget(EntityNameLabel);
    header_layout->addLayout(names, 1);
    SaveButton = new QPushButton("Save", header);
    SaveButton->setEnabled(false);
    header_layout->addWidget(SaveButton, 0, Qt::AlignVCenter);
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
    details_layout->addWidget(header);
    DetailsPanel = new QWidget(details);
    DetailsPanel->setObjectName("DetailsPanel");
    auto* panel_layout = new QVBoxLayout(DetailsPanel);
    panel_layout->setContentsMargins(10, 10, 10, 10);
    // Shares the panel with the embedded edit panels. ShowNode shows it for a heading node and
    // hides it for an entity node.
    DetailsText = new QPlainTextEdit(DetailsPanel);
    DetailsText->setReadOnly(true);
    DetailsText->hide();
    panel_layout->addWidget(DetailsText);
    details_layout->addWidget(DetailsPanel, 1);
    DetailsScrollBox->setWidget(details);
    Splitter->setStretchFactor(1, 1);
    // The tree keeps its share of the width as the frame grows, until the user moves the divider.
    connect(Splitter, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = Splitter->sizes();
        const int whole = sizes.value(0) + sizes.value(1);
        // The bounds match what SetTreeWidthPercent accepts. Sizes of 50 and 950 give 5 percent,
        // which is stored as 11; a stored 5 would be refused there.
        if (whole > 0)
            tree_width_percent = std::clamp(sizes.value(0) * 100 / whole, 11, 89);
        // From now on resizeEvent leaves the sizes to the splitter. Qt does not emit splitterMoved
        // for setSizes, so the frame's own resizing does not set this.
        divider_moved = true;
    });

    if (parent) {
        // A parent without a layout gets one with no margins, so that the frame fills it and grows
        // with it.
        if (!parent->layout()) {
            auto* host = new QVBoxLayout(parent);
            host->setContentsMargins(0, 0, 0, 0);
        }
        parent->layout()->addWidget(this);
    }
    if (database)
        database->AddObserver(this);
}

TCRSInspectorFrame::~TCRSInspectorFrame() {
    // Unregister before the forms go, so that no notification reaches a half-destroyed frame. The
    // pointer is already null if the database closed first.
    if (database)
        database->RemoveObserver(this);
    current_form = nullptr;
    for (auto& [key, entry] : form_cache) {
        // Deleted at once, the panel before its form as in FreeForm. A QPointer whose object is
        // already gone gives null, and deleting null does nothing.
        delete entry.panel.data();
        delete entry.form.data();
    }
    form_cache.clear();
    nodes.clear();
    TEPSG_ImagesForm::ReleaseImages();
}

// Lets go of one form and its panel and empties the entry, but leaves its key in form_cache.
// Callers erase the key themselves. deleteLater keeps the objects alive until control is back in
// the event loop, so code of the form still on the call stack can finish.
void TCRSInspectorFrame::FreeForm(CachedForm& entry) {
    if (entry.form && entry.form == current_form)
        current_form = nullptr;
    // The panel first: its controls belong to the form's logic.
    if (entry.panel) {
        entry.panel->hide();
        entry.panel->deleteLater();
    }
    // A form that has released itself is not scheduled for deletion a second time.
    if (entry.form && !entry.form->IsReleased())
        entry.form->deleteLater();
    entry = CachedForm();
}

int TCRSInspectorFrame::GetCachedFormCount() const {
    int count = 0;
    for (const auto& [key, entry] : form_cache)
        if (entry.form)
            ++count;
    return count;
}

// Searches the tree for the item that carries this index. An index of -1, the initial shown_node,
// matches no item and gives null.
QTreeWidgetItem* TCRSInspectorFrame::GetItem(int index) const {
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidgetItemIterator it(CRSTree); *it && !found; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == index)
            found = *it;
    return found;
}

// Removes cached forms that are gone or whose entity no longer exists in the database. ShowCRS
// calls it first, so a rebuilt tree does not meet a form for a deleted entity.
void TCRSInspectorFrame::DropStaleForms() {
    for (auto& [key, entry] : form_cache) {
        // A form that released itself (its entity went) leaves its panel behind.
        if (!entry.form || entry.form->IsReleased()) {
            FreeForm(entry);
            continue;
        }
        // Existence is checked for these entity types; a form of another type stays cached.
        switch (key.first) {
            case EntityType::Area:
            case EntityType::CoordOp:
            case EntityType::CoordRefSys:
            case EntityType::Datum:
            case EntityType::Ellipsoid:
            case EntityType::Extent:
            case EntityType::PrimeMeridian: break;
            default: continue;
        }
        EPSG_DAO* dao = database ? database->GetDAO(key.first) : nullptr;
        if (dao && !dao->CodeExists(key.second))
            FreeForm(entry);
    }
    // FreeForm has just emptied the entries. Erasing inside the loop above would invalidate its
    // iterator, so the empty ones are removed here.
    std::erase_if(form_cache, [](const auto& item) { return !item.second.form; });
}

// Rebuilds nodes and tree for the given code. The detail side is left as it is, so a caller that
// wants a node shown calls ShowNode afterwards.
void TCRSInspectorFrame::ShowCRS(int code, bool keep_expanded) {
    if (!database)
        return;
    BusyCursor busy;
    DropStaleForms();
    std::vector<bool> expanded;
    // The open state is read in iteration order before clear() destroys the items.
    if (keep_expanded)
        for (QTreeWidgetItemIterator it(CRSTree); *it; ++it) expanded.push_back((*it)->isExpanded());
    rebuilding = true;
    nodes.clear();
    CRSTree->clear();
    const CoordRefSysPtr crs = code != 0 ? database->GetCoordRefSysDAO()->Get(code) : nullptr;
    const std::string method_note = crs ? MethodNotImplementedText(*crs) : std::string();
    MethodNoteLabel->setText(QString::fromStdString(method_note));
    MethodNoteLabel->setVisible(!method_note.empty());
    // The old tree is already cleared here. This early way out must reset rebuilding too, or later
    // clicks in the tree would be ignored.
    if (!crs) {
        rebuilding = false;
        return;
    }
    shown_code = code;
    CoordRefSysTreeWalker(crs.get(), crs->GetName(), database).Walk(nodes, 0);
    const std::vector<InspectorTreeItem> items = BuildInspectorTree(nodes);
    TEPSG_ImagesForm* images = TEPSG_ImagesForm::Instance();
    std::vector<QTreeWidgetItem*> made;
    made.reserve(items.size());
    for (size_t k = 0; k < items.size(); ++k) {
        const InspectorTreeItem& row = items[k];
        // row.parent is an index into the items made so far, so a parent has to come before its
        // children. A negative value makes a top-level item.
        QTreeWidgetItem* item = row.parent < 0 ? new QTreeWidgetItem(CRSTree)
                                               : new QTreeWidgetItem(made[static_cast<size_t>(row.parent)]);
        item->setText(0, ToQString(row.text));
        // ShowNode uses this number as an index into nodes, so the rows must be in the same order
        // as nodes.
        item->setData(0, Qt::UserRole, static_cast<int>(k));
        if (images)
            item->setIcon(0, images->GetIcon(EPSGImageList::IntegrityStatus16, row.image));
        made.push_back(item);
    }
    if (!made.empty()) {
        made.front()->setExpanded(true);
        CRSTree->scrollToItem(made.front());
    }
    // With no current item, the next click on any row counts as a change, the first row included.
    CRSTree->setCurrentItem(nullptr);
    CRSTree->clearSelection();
    // The flags are matched by position, which makes sense just for an equal number of rows. With
    // 12 rows before and 13 now, the tree keeps its root open and the rest as built.
    if (keep_expanded && expanded.size() == made.size()) {
        size_t i = 0;
        for (QTreeWidgetItemIterator it(CRSTree); *it; ++it) (*it)->setExpanded(expanded[i++]);
    }
    rebuilding = false;
}

void TCRSInspectorFrame::HideCurrentForm() {
    if (current_form && current_form->GetEditPanel())
        current_form->GetEditPanel()->hide();
}

// Shows the details of one node without asking about unsaved edits; SelectNode does that first.
void TCRSInspectorFrame::ShowNode(int index) {
    if (nodes.empty())
        return;
    BusyCursor busy;
    // Out-of-range indexes are moved to the nearest node: with 10 nodes, 25 becomes 9 and -1
    // becomes 0.
    index = std::clamp(index, 0, static_cast<int>(nodes.size()) - 1);
    shown_node = index;
    HideCurrentForm();
    const TreeNode& node = nodes[static_cast<size_t>(index)];
    if (node.isHeading) {
        current_form = nullptr;
        DetailsText->show();
        // Clears both labels and disables Save, since there is no current form. It must run before
        // ShowTransformationList, which writes its own title into the same label.
        UpdateHeader();
        ShowTransformationList(index);
        return;
    }
    DetailsText->hide();
    // Indexing the map creates an empty entry for a new key. It is filled below, or erased again
    // if no usable form results.
    CachedForm& entry = form_cache[{node.type, node.code}];
    if (entry.form && entry.form->IsReleased())
        FreeForm(entry);
    if (!entry.form) {
        entry.form = DBFormFactory::CreateEmbeddedForm(node.type, this, DetailsPanel, node.code, database);
        entry.panel = entry.form ? entry.form->GetEditPanel() : nullptr;
    }
    if (entry.form && entry.form->HasEntity() && !entry.form->IsReleased()) {
        current_form = entry.form;
        UpdateHeader();
        current_form->HideDetailButtons();
        if (entry.panel)
            entry.panel->show();
        // A form from the cache may have been filled earlier, so it is loaded again each time it
        // is shown.
        current_form->ReloadEntity();
    } else {
        FreeForm(entry);
        // entry refers into the map and must not be used after this erase.
        form_cache.erase({node.type, node.code});
        current_form = nullptr;
        UpdateHeader();
    }
}

void TCRSInspectorFrame::ShowTransformationList(int header) {
    EntityTypeLabel->setText("Transformations");
    EntityNameLabel->clear();
    DetailsText->clear();
    for (const std::string& line : InspectorTransformationLines(nodes, header))
        DetailsText->appendPlainText(ToQString(line));
}

bool TCRSInspectorFrame::CanSave() const { return database && database->IsEditable(); }

// Reads current_form, so callers set or clear that first.
void TCRSInspectorFrame::UpdateHeader() {
    if (current_form && current_form->HasEntity()) {
        Entity* entity = current_form->GetEntity();
        EntityTypeLabel->setText(ToQString(entity->GetEntityTypeName() + ":"));
        EntityNameLabel->setText(ToQString(entity->GetName()));
        SaveButton->setEnabled(CanSave());
    } else {
        EntityTypeLabel->clear();
        EntityNameLabel->clear();
        SaveButton->setEnabled(false);
    }
}

void TCRSInspectorFrame::SelectNode(int index) {
    if (!current_form || current_form->IsUnchanged()) {
        ShowNode(index);
        return;
    }
    if (!current_form->CanClose()) {
        // Editing goes on: the tree points at the node still shown.
        rebuilding = true;
        // Moving the current item would call SelectNode again and ask the user a second time,
        // hence the flag around it.
        CRSTree->setCurrentItem(GetItem(shown_node));
        rebuilding = false;
        return;
    }
    // Saved or discarded: the form goes, and the node gets a fresh one.
    ShowCRS(shown_code, true);
    // ShowCRS has just replaced nodes, so the entry is found by its form and not through
    // shown_node.
    for (auto& [key, entry] : form_cache)
        if (entry.form == current_form)
            FreeForm(entry);
    std::erase_if(form_cache, [](const auto& item) { return !item.second.form; });
    current_form = nullptr;
    rebuilding = true;
    if (QTreeWidgetItem* item = GetItem(index))
        CRSTree->setCurrentItem(item);
    rebuilding = false;
    ShowNode(index);
}

void TCRSInspectorFrame::Save() {
    if (!current_form)
        return;
    if (!current_form->Save())
        return;
    UpdateHeader();
    QTreeWidgetItem* selected = CRSTree->currentItem();
    // Read before ShowCRS destroys the item that selected points to; -1 stands for no current
    // item.
    const int remembered = selected ? selected->data(0, Qt::UserRole).toInt() : -1;
    ShowCRS(shown_code, true);
    if (remembered > 0) {
        rebuilding = true;
        if (QTreeWidgetItem* item = GetItem(remembered))
            CRSTree->setCurrentItem(item);
        rebuilding = false;
        ShowNode(remembered);
    }
    // Told last, when tree and details already show the saved state.
    if (observer)
        observer->OnInspectorChanged();
}

DBForm* TCRSInspectorFrame::GetCurrentForm() const { return current_form.data(); }

bool TCRSInspectorFrame::CanClose() { return !current_form || current_form->CanClose(); }

void TCRSInspectorFrame::SetTreeWidthPercent(int percent) {
    if (percent <= 10 || percent >= 90)
        return;
    const int whole = Splitter->width() > 0 ? Splitter->width() : width();
    // The second size is the remainder, so rounding loses no pixel: 947 at 30 percent gives 284
    // and 663.
    Splitter->setSizes({whole * percent / 100, whole - whole * percent / 100});
    tree_width_percent = percent;
}

void TCRSInspectorFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!divider_moved)
        SetTreeWidthPercent(tree_width_percent);
}

void TCRSInspectorFrame::CRSTreePopupMenuExpandAllClick() { CRSTree->expandAll(); }
void TCRSInspectorFrame::CRSTreePopupMenuCollapseAllClick() { CRSTree->collapseAll(); }

void TCRSInspectorFrame::OnEntityTypeChanged(EntityType) {
    if (database)
        ShowCRS(shown_code, true);
}

void TCRSInspectorFrame::OnDatabaseChanged() {
    if (database)
        ShowCRS(shown_code, true);
}

// A null database makes ShowCRS return at once, turns CanSave false and keeps the destructor from
// unregistering.
void TCRSInspectorFrame::OnDatabaseClosed() { database = nullptr; }

}  // namespace Gui
