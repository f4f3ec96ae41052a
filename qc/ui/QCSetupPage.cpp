#include "qc/ui/QCSetupPage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "app/StringUtils.h"
#include "gui/DialogForm.h"
#include "gui/DialogUtils.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "project/ProjectParms.h"
#include "qc/QCParms.h"
#include "qc/ui/QCParmsForm.h"
#include "qc/ui/QCTestParmsForm.h"
#include "qc/ui/QCText.h"

using namespace QC;
using Domain::QCParmList;

namespace {

const char* const kSelectItem = "Select a level one entity";
const char* const kSelectSeries = "Select a level 2 node";

QLineEdit* LabelledEdit(QGridLayout* grid, int row, const char* label, QWidget* parent, QPushButton** browse = nullptr) {
    grid->addWidget(new QLabel(QString::fromLatin1(label), parent), row, 0);
    auto* edit = new QLineEdit(parent);
    grid->addWidget(edit, row, 1);
    if (browse) {
        *browse = new QPushButton(QStringLiteral("Browse"), parent);
        grid->addWidget(*browse, row, 2);
    }
    return edit;
}

bool PickFolder(QWidget* owner, const char* title, const std::string& start, std::string& chosen) {
    QFileDialog picker(owner);
    Gui::SetFolderDialogFolder(picker, title, start);
    return Gui::RunFileDialog(picker, chosen);
}

}  // namespace

// ---- The tree ----------------------------------------------------------------------------------

namespace {

// Rows as high as their wrapped test descriptions: the view's own hint counts only line breaks.
class TestsColumnDelegate : public QStyledItemDelegate {
public:
    explicit TestsColumnDelegate(QTreeView* view) : QStyledItemDelegate(view), view(view) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.column() != 1) return size;
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty()) return size;
        const QVariant font = index.data(Qt::FontRole);
        const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : option.font);
        const int width = std::max(view->columnWidth(1) - 12, 80);
        const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
        size.setHeight(std::max(size.height(), bounds.height() + 6));
        return size;
    }

private:
    QTreeView* view;
};

}  // namespace

TQCTreeView::TQCTreeView(TQCSetupPage* page, QWidget* parent) : QTreeWidget(parent), page(page) {}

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
    event->accept();
    DropOn(itemAt(event->position().toPoint()));
}

void TQCTreeView::DropOn(QTreeWidgetItem* target) {
    while (target && target->parent()) target = target->parent();
    const int position = target ? indexOfTopLevelItem(target) : topLevelItemCount() - 1;
    page->QCTreeViewReorderNode(currentItem(), position);
}

// ---- The page ----------------------------------------------------------------------------------

TQCSetupPage::TQCSetupPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* strip = new QHBoxLayout;
    strip->addWidget(new QLabel(QStringLiteral("Category:"), this));
    QCCategoryList = new QComboBox(this);
    for (const char* name : QCCategoryNames) QCCategoryList->addItem(QString::fromLatin1(name));
    QCCategoryList->setCurrentIndex(0);
    strip->addWidget(QCCategoryList);
    strip->addStretch();
    layout->addLayout(strip);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    QCTreeView = new TQCTreeView(this, splitter);
    QCTreeView->setColumnCount(2);
    QCTreeView->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Tests")});
    QCTreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QCTreeView->setDragDropMode(QAbstractItemView::InternalMove);
    QCTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QCTreeView->setWordWrap(true);
    QCTreeView->setUniformRowHeights(false);
    QCTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    QCTreeView->header()->resizeSection(0, 220);
    QCTreeView->setItemDelegate(new TestsColumnDelegate(QCTreeView));
    connect(QCTreeView->header(), &QHeaderView::sectionResized, QCTreeView, [this] { QCTreeView->doItemsLayout(); });
    RightClickHint = new QLabel(QStringLiteral("Right click to add items"), QCTreeView->viewport());
    RightClickHint->setAlignment(Qt::AlignCenter);
    RightClickHint->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* options = new QWidget(splitter);
    auto* grid = new QGridLayout(options);
    grid->addWidget(new QLabel(QStringLiteral("Trend sort order: "), options), 0, 0);
    QCTrendSort = new QComboBox(options);
    for (const char* name : TrendSortNames) QCTrendSort->addItem(QString::fromLatin1(name));
    QCTrendSort->setCurrentIndex(0);
    grid->addWidget(QCTrendSort, 0, 1);
    QCReportFolder = LabelledEdit(grid, 1, "Report folder:", options, &QCBrowseReportFolderBtn);
    QCReportPrefix = LabelledEdit(grid, 2, "Report prefix:", options);
    QCPlotsPerPage = LabelledEdit(grid, 3, "Plots/page:", options);
    QCPlotsPerPage->setText(QStringLiteral("3"));
    QCPlotsPerPage->setMaximumWidth(60);
    FailCodePrecedence = LabelledEdit(grid, 4, "Fail code precedence:", options);
    FailCodeSPSFolder = LabelledEdit(grid, 5, "Fail code SPS folder:", options, &BrowseFailCodeSPSFolder);
    QCIncludeSPSFileNameInReportName = new QCheckBox(QStringLiteral("Include SPS file name in report name"), options);
    QCIncludeENInCompareCsv = new QCheckBox(QStringLiteral("Include EN in compare csv"), options);
    QCWriteTestResultsToTextFile = new QCheckBox(QStringLiteral("Write test results to text file"), options);
    grid->addWidget(QCIncludeSPSFileNameInReportName, 6, 1);
    grid->addWidget(QCIncludeENInCompareCsv, 7, 1);
    grid->addWidget(QCWriteTestResultsToTextFile, 8, 1);
    splitter->addWidget(QCTreeView);
    splitter->addWidget(options);
    splitter->setStretchFactor(0, 1);
    layout->addWidget(splitter, 1);

    QCPopupMenu = new QMenu(this);
    QCAddItem = QCPopupMenu->addAction(QStringLiteral("Add Item"), this, [this] { QCAddItemClick(); });
    QCEditSelectedItem =
        QCPopupMenu->addAction(QStringLiteral("Edit Selected Item"), this, [this] { QCEditSelectedItemClick(); });
    QCRemoveSelectedItems =
        QCPopupMenu->addAction(QStringLiteral("Remove Selected Items"), this, [this] { QCRemoveSelectedItemsClick(); });
    QCPopupMenu->addSeparator();
    QCAddTestForSelected = QCPopupMenu->addAction(QStringLiteral("Add Test for Selected Series"), this,
                                                  [this] { QCAddTestForSelectedClick(); });
    QCEditTestForSelected = QCPopupMenu->addAction(QStringLiteral("Edit Test for Selected Series"), this,
                                                   [this] { QCEditTestForSelectedClick(); });
    QCCopyTests = QCPopupMenu->addAction(QStringLiteral("Copy Tests"), this, [this] { QCCopyTestsClick(); });
    QCApplyCopiedTests =
        QCPopupMenu->addAction(QStringLiteral("Apply Copied Tests"), this, [this] { QCApplyCopiedTestsClick(); });
    QCRemoveTestForSelected = QCPopupMenu->addAction(QStringLiteral("Remove Test for Selected Series"), this,
                                                     [this] { QCRemoveTestForSelectedClick(); });
    QCPopupMenu->addSeparator();
    QCEnableAll = QCPopupMenu->addAction(QStringLiteral("Enable All"), this, [this] { QCEnableAllClick(); });
    QCDisableAll = QCPopupMenu->addAction(QStringLiteral("Disable All"), this, [this] { QCDisableAllClick(); });
    QCPopupMenu->addSeparator();
    QCCollapseAll = QCPopupMenu->addAction(QStringLiteral("Collapse All"), this, [this] { QCCollapseAllClick(); });
    QCExpandAll = QCPopupMenu->addAction(QStringLiteral("Expand All"), this, [this] { QCExpandAllClick(); });
    connect(QCPopupMenu, &QMenu::aboutToShow, this, [this] { QCPopupMenuPopup(); });

    auto popup = [this](QWidget* from, const QPoint& at) { QCPopupMenu->popup(from->mapToGlobal(at)); };
    connect(QCTreeView, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup(QCTreeView->viewport(), at); });
    connect(RightClickHint, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup(RightClickHint, at); });
    connect(QCTreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int column) {
        if (filling || column != 0 || node->parent()) return;
        Editor.SetEnabled(static_cast<std::size_t>(QCTreeView->indexOfTopLevelItem(node)),
                          node->checkState(0) == Qt::Checked);
    });
    connect(QCTreeView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        if (!filling && !node->parent())
            Editor.SetExpandedFlag(static_cast<std::size_t>(QCTreeView->indexOfTopLevelItem(node)), true);
    });
    connect(QCTreeView, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
        if (!filling && !node->parent())
            Editor.SetExpandedFlag(static_cast<std::size_t>(QCTreeView->indexOfTopLevelItem(node)), false);
    });
    connect(QCCategoryList, &QComboBox::currentIndexChanged, this, [this] { QCCategoryListChange(); });
    connect(QCBrowseReportFolderBtn, &QPushButton::clicked, this, [this] { QCBrowseReportFolderBtnClick(); });
    connect(BrowseFailCodeSPSFolder, &QPushButton::clicked, this, [this] { BrowseFailCodeSPSFolderClick(); });
    // The three options belong to the project, not to a category: a click writes them at once.
    connect(QCIncludeSPSFileNameInReportName, &QCheckBox::clicked, this, [this](bool on) {
        if (project) project->Inc_SPS_Filename_In_Reportname = on;
    });
    connect(QCIncludeENInCompareCsv, &QCheckBox::clicked, this, [this](bool on) {
        if (project) project->Include_EN_In_Compare_Csv = on;
    });
    connect(QCWriteTestResultsToTextFile, &QCheckBox::clicked, this, [this](bool on) {
        if (project) project->Write_Test_Results_To_Txt_File = on;
    });

    EditItem = [this](int category, const std::string& folder, QCParmList& item) {
        return TQCParms::Edit(this, category, folder, item);
    };
    EditTest = [this](int itemType, QCParmList& test) { return TQCTestParms::Edit(this, itemType, test); };
    PickText = [this](const std::vector<std::string>& texts, std::string& chosen) {
        if (Gui::HasModalResponder()) {
            Gui::ModalQuestion question;
            question.Kind = Gui::ModalKind::DropdownList;
            question.Title = "Edit Stat Test";
            question.Buttons = texts;
            const Gui::ModalAnswer answer = Gui::AskModalResponder(question);
            if (answer.Result != Gui::IDOK) return false;
            const int index = answer.Values.empty() ? 0 : answer.Values.front();
            if (index < 0 || index >= static_cast<int>(texts.size())) return false;
            chosen = texts[static_cast<std::size_t>(index)];
            return true;
        }
        TDropdownListDlg dialog(this, "Edit Stat Test", texts);
        if (dialog.ModalResult != Gui::IDOK) return false;
        chosen = S(dialog.List->currentText());
        return true;
    };
    UpdateHint();
}

void TQCSetupPage::SetProject(proj_parms_struct* parms) { project = parms; }

void TQCSetupPage::UpdateHint() {
    RightClickHint->setVisible(QCTreeView->topLevelItemCount() == 0);
    RightClickHint->resize(QCTreeView->viewport()->size().expandedTo(QSize(300, 40)));
}

void TQCSetupPage::ShowQCParms(int category) {
    if (!project || category < 0 || category > 3) return;
    if (project->QCParms.size() < 4) project->QCParms.resize(4);
    const qc_parms_struct& qc = project->QCParms[static_cast<std::size_t>(category)];
    QCCategory = category;
    {
        const QSignalBlocker block(QCCategoryList);
        QCCategoryList->setCurrentIndex(category);
    }
    QCIncludeSPSFileNameInReportName->setChecked(project->Inc_SPS_Filename_In_Reportname);
    QCIncludeENInCompareCsv->setChecked(project->Include_EN_In_Compare_Csv);
    QCWriteTestResultsToTextFile->setChecked(project->Write_Test_Results_To_Txt_File);
    const auto* code = std::find(std::begin(TrendSortCodes), std::end(TrendSortCodes), qc.Trend_Sort);
    QCTrendSort->setCurrentIndex(code == std::end(TrendSortCodes) ? -1 : static_cast<int>(code - std::begin(TrendSortCodes)));
    QCReportFolder->setText(Q(qc.Report_Folder));
    QCReportPrefix->setText(Q(qc.Report_Prefix));
    QCPlotsPerPage->setText(QString::number(qc.Plots_Per_Page));
    if (QCReportFolder->text().isEmpty())
        QCReportFolder->setText(Q((std::filesystem::path(project->DIR) /
                                   (std::string(QCCategoryNames[category]) + " QC Reports"))
                                      .string()));
    Editor.Load(qc.Parms, qc.Test_Parms, qc.Expanded);
    FailCodeSPSFolder->setText(Q(qc.Fail_Code_SPS_Folder));
    FailCodePrecedence->setText(Q(qc.Fail_Code_Precedence));
    RebuildTree();
}

void TQCSetupPage::RebuildTree() {
    QCTreeView->clear();
    for (std::size_t i = 0; i < Editor.Items.size(); ++i) AddQCItemNode(Editor.Items[i], Editor.Tests[i]);
    UpdateHint();
}

bool TQCSetupPage::CheckQCParms() {
    std::int32_t count = 0;
    if (ReadLayoutCount(Utils::Trim(S(QCPlotsPerPage->text())), count)) return true;
    // Reports divide their pages by this count: 0 or a word would break them.
    Gui::ShowErrorMessage("Plots/page must be a whole number of 1 or more");
    QCPlotsPerPage->setFocus();
    return false;
}

void TQCSetupPage::StoreQCParms() {
    if (!project || QCCategory < 0 || QCCategory > 3) return;
    if (project->QCParms.size() < 4) project->QCParms.resize(4);
    qc_parms_struct& qc = project->QCParms[static_cast<std::size_t>(QCCategory)];
    project->Current_Category = QCCategory;
    const int sort = QCTrendSort->currentIndex();
    // Without a selection (a stored code the box does not offer) the stored code stays.
    if (sort >= 0) qc.Trend_Sort = TrendSortCodes[sort];
    qc.Report_Folder = Utils::Trim(S(QCReportFolder->text()));
    qc.Report_Prefix = Utils::Trim(S(QCReportPrefix->text()));
    // A text that is no count keeps the stored value rather than storing 0.
    ReadLayoutCount(Utils::Trim(S(QCPlotsPerPage->text())), qc.Plots_Per_Page);
    qc.Expanded = Editor.Expanded;
    qc.Parms = Editor.Items;
    qc.Test_Parms = Editor.Tests;
    qc.Fail_Code_SPS_Folder = S(FailCodeSPSFolder->text());
    qc.Fail_Code_Precedence = S(FailCodePrecedence->text());
}

void TQCSetupPage::QCCategoryListChange() {
    StoreQCParms();
    ShowQCParms(QCCategoryList->currentIndex());
}

void TQCSetupPage::QCBrowseReportFolderBtnClick() {
    std::string chosen;
    if (PickFolder(this, "Report Folder", Utils::Trim(S(QCReportFolder->text())), chosen))
        QCReportFolder->setText(Q(chosen));
}

void TQCSetupPage::BrowseFailCodeSPSFolderClick() {
    std::string chosen;
    if (PickFolder(this, "Fail Code SPS Folder", Utils::Trim(S(FailCodeSPSFolder->text())), chosen))
        FailCodeSPSFolder->setText(Q(chosen));
}

void TQCSetupPage::AddQCItemNode(const QCParmList& item, const ItemTests& tests) {
    // Setting up a node reports changes of its own: none of them is a user's check.
    filling = true;
    auto* node = new QTreeWidgetItem(QCTreeView);
    node->setFlags((node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
    filling = false;
    FillQCItemNode(node, item, tests);
    const std::size_t position = static_cast<std::size_t>(QCTreeView->indexOfTopLevelItem(node));
    if (position == Editor.Expanded.size()) Editor.Expanded.push_back(true);
    filling = true;
    node->setExpanded(position < Editor.Expanded.size() && Editor.Expanded[position]);
    filling = false;
}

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

QCNodeRef TQCSetupPage::RefOf(const QTreeWidgetItem* node) const {
    if (!node) return {};
    if (const QTreeWidgetItem* parent = node->parent())
        return {QCTreeView->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(parent)), parent->indexOfChild(const_cast<QTreeWidgetItem*>(node))};
    return {QCTreeView->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node)), -1};
}

void TQCSetupPage::MoveQCItem(int source, int target) {
    if (source < 0 || target < 0) return;
    Editor.MoveQCItem(static_cast<std::size_t>(source), static_cast<std::size_t>(target));
}

bool TQCSetupPage::QCTreeViewReorderNode(QTreeWidgetItem* dragged, int target) {
    if (!dragged || dragged->parent() || target < 0) return false;
    const int source = QCTreeView->indexOfTopLevelItem(dragged);
    if (source < 0 || source == target) return false;
    MoveQCItem(source, target);
    RebuildTree();
    QCTreeView->setCurrentItem(QCTreeView->topLevelItem(target));
    return true;
}

void TQCSetupPage::QCAddItemClick() {
    QCParmList item(QC_ITEM_PARM_COUNT);
    if (!EditItem(QCCategoryList->currentIndex(), StoredReportFolder(), item))
        return;
    const std::size_t position = Editor.AddItem(std::move(item));
    // The editor gave the flag already; the node takes it.
    AddQCItemNode(Editor.Items[position], Editor.Tests[position]);
    UpdateHint();
}

std::string TQCSetupPage::StoredReportFolder() const {
    if (!project || QCCategory < 0 || static_cast<std::size_t>(QCCategory) >= project->QCParms.size()) return {};
    return project->QCParms[static_cast<std::size_t>(QCCategory)].Report_Folder;
}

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
    const bool expanded = focused->isExpanded();
    FillQCItemNode(focused, Editor.Items[i], Editor.Tests[i]);
    filling = true;
    focused->setExpanded(expanded);
    filling = false;
}

void TQCSetupPage::QCRemoveSelectedItemsClick() {
    std::vector<std::size_t> positions;
    for (QTreeWidgetItem* node : SelectedNodes())
        if (!node->parent()) positions.push_back(static_cast<std::size_t>(QCTreeView->indexOfTopLevelItem(node)));
    if (positions.empty()) {
        Gui::ShowInformationMessage(kSelectItem);
    } else {
        Editor.RemoveItems(positions);
        RebuildTree();
    }
    UpdateHint();
}

void TQCSetupPage::QCAddTestForSelectedClick() {
    QCParmList test(QC_TEST_PARM_COUNT);
    bool edited = false;
    ForEachSelectedSeries(false, [&](QTreeWidgetItem* node, std::size_t i, std::size_t j) {
        // One dialog, at the first series, for every selected series.
        if (!edited && !EditTest(ItemTypeOf(Editor.Items.at(i)), test)) return false;
        edited = true;
        Editor.SeriesTests(i, j).push_back(test);
        SetQCSeriesTestsText(node, Editor.Tests[i][j]);
        return true;
    });
}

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

void TQCSetupPage::QCEditTestForSelectedClick() {
    std::string description;
    if (!ChooseTestDescription(description)) return;
    ForEachSelectedSeries(true, [&](QTreeWidgetItem* node, std::size_t i, std::size_t j) {
        const int k = Editor.FindTest(i, j, description);
        if (k < 0) return true;
        QCParmList copy = Editor.Tests[i][j][static_cast<std::size_t>(k)];
        if (!EditTest(ItemTypeOf(Editor.Items[i]), copy)) return false;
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

void TQCSetupPage::QCPopupMenuPopup() {
    std::vector<QCNodeRef> selection;
    for (QTreeWidgetItem* node : SelectedNodes()) selection.push_back(RefOf(node));
    const QCNodeRef focused = RefOf(QCTreeView->currentItem());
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
