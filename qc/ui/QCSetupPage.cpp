// The QC page built, and one category's values shown, checked and stored.
#include "qc/ui/QCSetupPage.h"

#include <QCheckBox>
#include <QComboBox>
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
#include "qc/ui/QCParmsForm.h"
#include "qc/ui/QCTestParmsForm.h"
#include "qc/ui/QCText.h"

using namespace QC;
using Domain::QCParmList;

namespace {

// Lays out one row of the options grid: label in column 0, edit in column 1 and, when the caller
// passes a place for it, a Browse button in column 2. The button is created here and handed back
// through that pointer, but its click is connected later in the page's constructor. Label, edit
// and button are all children of parent, which deletes them, so the returned pointers own nothing.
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

// Gives the result of the file dialog run. Callers copy chosen into their field only when this is
// true, so a cancelled dialog leaves the field's text as it was.
bool PickFolder(QWidget* owner, const char* title, const std::string& start, std::string& chosen) {
    QFileDialog picker(owner);
    Gui::SetFolderDialogFolder(picker, title, start);
    return Gui::RunFileDialog(picker, chosen);
}

// Rows as high as their wrapped test descriptions: the view's own hint counts only line breaks.
class TestsColumnDelegate : public QStyledItemDelegate {
public:
    // The view is also passed as the QObject parent and so deletes the delegate; setItemDelegate
    // does not take ownership.
    explicit TestsColumnDelegate(QTreeView* view) : QStyledItemDelegate(view), view(view) {}
    // Starts from the standard hint and raises the height only for non-empty text in column 1.
    // That text is measured word-wrapped at the column's current width, so a hint is valid only
    // until the column is resized.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.column() != 1) return size;
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty()) return size;
        // A font set on the item itself takes the place of the view's font; measuring with the
        // wrong one would give a wrong line count for that row.
        const QVariant font = index.data(Qt::FontRole);
        const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : option.font);
        // Leaves 12 pixels of the column out of the text width and never measures below 80. A 300
        // pixel column wraps at 288, while a 60 pixel column gives 48 and is measured at 80, so a
        // nearly closed column does not produce enormously tall rows.
        const int width = std::max(view->columnWidth(1) - 12, 80);
        // The height of 1 << 20 is simply far more than any row needs, so that the width alone
        // decides the wrapping.
        const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
        // The standard hint remains the lower limit: with wrapped text 40 high and a standard
        // height of 20 the row becomes 46, while text 10 high leaves it at 20.
        size.setHeight(std::max(size.height(), bounds.height() + 6));
        return size;
    }

private:
    QTreeView* view;
};

}  // namespace

// Builds the widgets first, then the menu, then the connections, and finally the default dialog
// callbacks. The start values are set before the handlers are connected, so none of them runs for
// those settings. The page shows no project values until SetProject and then ShowQCParms have been
// called.
TQCSetupPage::TQCSetupPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* strip = new QHBoxLayout;
    strip->addWidget(new QLabel(QStringLiteral("Category:"), this));
    QCCategoryList = new QComboBox(this);
    // The position in this box is the category number itself: it goes unchanged to ShowQCParms and
    // indexes the project's QCParms, so the order of the names must not change on its own.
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
    // Rows need their own heights here, because the delegate's hint differs with the length of
    // each test description.
    QCTreeView->setUniformRowHeights(false);
    QCTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    QCTreeView->header()->resizeSection(0, 220);
    QCTreeView->setItemDelegate(new TestsColumnDelegate(QCTreeView));
    // Wrapped heights depend on the column width, so each resize has to lay the rows out again;
    // otherwise they would keep the heights measured for the old width.
    connect(QCTreeView->header(), &QHeaderView::sectionResized, QCTreeView, [this] { QCTreeView->doItemsLayout(); });
    // Being a child of the viewport, the hint lies over the tree's rows area and receives the
    // right clicks made on it, hence its own context menu policy and connection.
    RightClickHint = new QLabel(QStringLiteral("Right click to add items"), QCTreeView->viewport());
    RightClickHint->setAlignment(Qt::AlignCenter);
    RightClickHint->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* options = new QWidget(splitter);
    auto* grid = new QGridLayout(options);
    grid->addWidget(new QLabel(QStringLiteral("Trend sort order: "), options), 0, 0);
    QCTrendSort = new QComboBox(options);
    // Entry positions are translated through TrendSortCodes when showing and storing, so both
    // tables must keep the same order.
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
    // Index 0 is the tree, added just before the options, so it takes the extra height when the
    // page grows.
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
    // The handler runs before each display of the menu, whether it was opened from the tree or
    // from the hint.
    connect(QCPopupMenu, &QMenu::aboutToShow, this, [this] { QCPopupMenuPopup(); });

    // The point must be relative to the widget passed as from. A scroll area such as the tree
    // reports it in viewport coordinates, so the viewport is passed there, while the hint label
    // passes itself.
    auto popup = [this](QWidget* from, const QPoint& at) { QCPopupMenu->popup(from->mapToGlobal(at)); };
    connect(QCTreeView, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup(QCTreeView->viewport(), at); });
    connect(RightClickHint, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& at) { popup(RightClickHint, at); });
    // The signal also fires when code changes a node, which is why the filling flag is tested.
    // Only the check box in column 0 of a top-level node counts, and the node's position is used
    // as the editor's item index: ticking the third item calls SetEnabled(2, true).
    connect(QCTreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int column) {
        if (filling || column != 0 || node->parent()) return;
        Editor.SetEnabled(static_cast<std::size_t>(QCTreeView->indexOfTopLevelItem(node)),
                          node->checkState(0) == Qt::Checked);
    });
    // Expansion is recorded for item nodes only, and StoreQCParms later writes it to the project.
    // While filling is set, nodes opened by code leave the recorded flags alone.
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
        // The clicked signal is not emitted by setChecked, so showing the options in ShowQCParms
        // does not write them back.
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
        // An installed responder answers in place of the dialog. Its first value is the index of
        // the chosen text, and an answer without values means index 0. An index outside the list
        // counts as Cancel: with two texts, 2 gives false, and with an empty list every index
        // does.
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

// Only swaps the pointer: nothing is stored into the previous project and the controls do not
// change. Call StoreQCParms beforehand to keep pending edits and ShowQCParms afterwards to display
// the new project. With a null pointer both of those do nothing.
void TQCSetupPage::SetProject(proj_parms_struct* parms) { project = parms; }

// Overwrites the controls and the editor's working copies without storing them, so edits worth
// keeping must be stored first, as QCCategoryListChange does. Without a project, or with a
// category outside 0 to 3, everything stays as it is.
void TQCSetupPage::ShowQCParms(int category) {
    if (!project || category < 0 || category > 3) return;
    // Must come before the reference below is taken, since resizing may move the vector's
    // elements.
    if (project->QCParms.size() < 4) project->QCParms.resize(4);
    const qc_parms_struct& qc = project->QCParms[static_cast<std::size_t>(category)];
    QCCategory = category;
    {
        // Without the blocker the index change would run QCCategoryListChange, and its store would
        // write the controls, still holding the previous category's values, into the category just
        // made current.
        const QSignalBlocker block(QCCategoryList);
        QCCategoryList->setCurrentIndex(category);
    }
    QCIncludeSPSFileNameInReportName->setChecked(project->Inc_SPS_Filename_In_Reportname);
    QCIncludeENInCompareCsv->setChecked(project->Include_EN_In_Compare_Csv);
    QCWriteTestResultsToTextFile->setChecked(project->Write_Test_Results_To_Txt_File);
    // A code missing from the table gives index -1, an empty selection, which StoreQCParms
    // recognises and leaves the stored code alone.
    const auto* code = std::find(std::begin(TrendSortCodes), std::end(TrendSortCodes), qc.Trend_Sort);
    QCTrendSort->setCurrentIndex(code == std::end(TrendSortCodes) ? -1 : static_cast<int>(code - std::begin(TrendSortCodes)));
    QCReportFolder->setText(Q(qc.Report_Folder));
    QCReportPrefix->setText(Q(qc.Report_Prefix));
    QCPlotsPerPage->setText(QString::number(qc.Plots_Per_Page));
    // An empty folder is shown as a default below the project's directory, named after the
    // category. Only the control changes here, but the next StoreQCParms saves that path like
    // typed text.
    if (QCReportFolder->text().isEmpty())
        QCReportFolder->setText(Q((std::filesystem::path(project->DIR) /
                                   (std::string(QCCategoryNames[category]) + " QC Reports"))
                                      .string()));
    // Loaded before the tree is rebuilt, because the tree's handlers pass top-level positions to
    // the editor as item indexes.
    Editor.Load(qc.Parms, qc.Test_Parms, qc.Expanded);
    FailCodeSPSFolder->setText(Q(qc.Fail_Code_SPS_Folder));
    FailCodePrecedence->setText(Q(qc.Fail_Code_Precedence));
    RebuildTree();
}

// Writes to the category in QCCategory, not to the one selected in the box; during a category
// switch the two differ. The three project-wide check boxes are left out because their clicks have
// already written them.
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
    // Expansion flags, items and tests go back together, the same three parts that ShowQCParms
    // loaded into the editor.
    qc.Expanded = Editor.Expanded;
    qc.Parms = Editor.Items;
    qc.Test_Parms = Editor.Tests;
    // Both fail code fields are stored exactly as typed, unlike the report folder and prefix,
    // which are trimmed.
    qc.Fail_Code_SPS_Folder = S(FailCodeSPSFolder->text());
    qc.Fail_Code_Precedence = S(FailCodePrecedence->text());
}

// When the signal arrives the box already has the new index while QCCategory still names the old
// category. Switching from 0 to 2 therefore stores into entry 0, and then ShowQCParms(2) makes 2
// current. In the reverse order the edits of category 0 would be overwritten before being stored.
void TQCSetupPage::QCCategoryListChange() {
    StoreQCParms();
    ShowQCParms(QCCategoryList->currentIndex());
}

// Changes only the text of the field; the chosen folder reaches the project with the next
// StoreQCParms.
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
