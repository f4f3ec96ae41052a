/*
 * Presents a table view, headers included, as the cell grid the search routines work on, and runs
 * the modeless find and replace dialog over such a grid. The buttons lead to FindNext,
 * ReplaceCurrent or ReplaceAll, which read the controls through Options, pass them with SearchGrid
 * to the search routines and then move the current cell or report the outcome. The Replace
 * button's enabled state links the steps: a hit enables it, a miss disables it. The constructor
 * leaves the dialog hidden; ShowSearch or ShowReplace brings it up.
 */
#include "gui/GridSearchDialogForm.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/BusyCursor.h"
#include "gui/MessageBoxes.h"
#include "gui/QtText.h"

namespace {

using Gui::Q;

}  // namespace

namespace Gui {

// A table view has one header per direction, so larger counts are cut to 1 and negative ones to 0.
// The other methods use the view's model unchecked, so it must be set before they are called.
TableViewSearchGrid::TableViewSearchGrid(QTableView* view, int fixedRows, int fixedCols)
    : view_(view), fixedRows_(std::clamp(fixedRows, 0, 1)), fixedCols_(std::clamp(fixedCols, 0, 1)) {}

int TableViewSearchGrid::ColCount() const { return view_->model()->columnCount() + fixedCols_; }

int TableViewSearchGrid::RowCount() const { return view_->model()->rowCount() + fixedRows_; }

std::string TableViewSearchGrid::Cell(int col, int row) const {
    const QAbstractItemModel* model = view_->model();
    // Grid coordinates become model coordinates here, and -1 stands for a header: with one fixed
    // row and column, cell (3, 0) gives c = 2 and r = -1, the header text of model column 2.
    const int c = col - fixedCols_, r = row - fixedRows_;
    // The corner where both headers meet belongs to no section, so it reads as empty; it must be
    // tested before the lines below, which would ask for section -1.
    if (r < 0 && c < 0) return {};
    if (r < 0) return model->headerData(c, Qt::Horizontal).toString().toStdString();
    if (c < 0) return model->headerData(r, Qt::Vertical).toString().toStdString();
    return model->data(model->index(r, c)).toString().toStdString();
}

void TableViewSearchGrid::SetCell(int col, int row, const std::string& text) {
    QAbstractItemModel* model = view_->model();
    const int c = col - fixedCols_, r = row - fixedRows_;
    if (r < 0 && c < 0) return;
    if (r < 0)
        model->setHeaderData(c, Qt::Horizontal, Q(text));
    else if (c < 0)
        model->setHeaderData(r, Qt::Vertical, Q(text));
    else
        model->setData(model->index(r, c), Q(text));
}

// Without a current cell the first column behind the fixed one is reported, so callers get a
// column to start from; Row does the same.
int TableViewSearchGrid::Col() const {
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? current.column() + fixedCols_ : fixedCols_;
}

int TableViewSearchGrid::Row() const {
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? current.row() + fixedRows_ : fixedRows_;
}

void TableViewSearchGrid::SetCurrent(int col, int row) {
    // Header cells have no model index, so a fixed row or column is moved to the first data one:
    // row 0 with one fixed row gives -1, raised to 0. The model takes the row first, this class
    // the column.
    const QModelIndex index = view_->model()->index(std::max(row - fixedRows_, 0), std::max(col - fixedCols_, 0));
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view_->scrollTo(index);
}

bool TableViewSearchGrid::RowSelect() const { return view_->selectionBehavior() == QAbstractItemView::SelectRows; }

void TableViewSearchGrid::SetRowSelect(bool rowSelect) {
    view_->setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

}  // namespace Gui

// Stacks the search panel, the replace panel and the button bar. The widgets belong to their Qt
// parents; the grid is only stored here and first read when a list is filled or a search runs, so
// it must stay alive as long as the dialog is used.
TGridSearchDialog::TGridSearchDialog(QWidget* owner, bool allowReplace, Gui::SearchGridAccess* grid,
                                     QWidget* controlToEnable, QAction* menuItemToEnable)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      SearchGrid(grid),
      ControlToEnable(controlToEnable),
      MenuItemToEnable(menuItemToEnable) {
    // The grid's window keeps taking input while the dialog is open, so the user can move the
    // current cell between searches.
    setModal(false);
    resize(399, 429);

    auto* searchPanel = new QWidget(this);
    SearchFor = new QLineEdit(searchPanel);
    SearchFor->setMaxLength(255);
    auto* searchBy = new QGroupBox(QStringLiteral("Search By:"), searchPanel);
    SearchByColumn = new QRadioButton(QStringLiteral("Column"), searchBy);
    SearchByRow = new QRadioButton(QStringLiteral("Row"), searchBy);
    SearchByColumn->setChecked(true);
    auto* searchByLayout = new QVBoxLayout(searchBy);
    searchByLayout->addWidget(SearchByColumn);
    searchByLayout->addWidget(SearchByRow);
    Case = new QCheckBox(QStringLiteral("Match case"), searchPanel);
    Whole = new QCheckBox(QStringLiteral("Match whole cells"), searchPanel);
    WildCards = new QCheckBox(QStringLiteral("Use wildcards (? only for replace)"), searchPanel);
    ShowReplaceDialogBtn = new QPushButton(QStringLiteral("Replace"), searchPanel);
    ShowReplaceDialogBtn->setCheckable(true);
    // Only the button depends on allowReplace; ShowReplace does not look at it when called
    // directly.
    ShowReplaceDialogBtn->setEnabled(allowReplace);
    auto* searchLayout = new QGridLayout(searchPanel);
    searchLayout->addWidget(new QLabel(QStringLiteral("Search for:"), searchPanel), 0, 0, 1, 2);
    searchLayout->addWidget(SearchFor, 1, 0, 1, 2);
    searchLayout->addWidget(searchBy, 2, 0, 3, 1);
    searchLayout->addWidget(Case, 2, 1);
    searchLayout->addWidget(Whole, 3, 1);
    searchLayout->addWidget(WildCards, 4, 1);
    searchLayout->addWidget(ShowReplaceDialogBtn, 5, 1, Qt::AlignRight);

    ReplacePanel = new QWidget(this);
    ReplaceWith = new QLineEdit(ReplacePanel);
    ReplaceWith->setMaxLength(255);
    ReplaceCell = new QRadioButton(QStringLiteral("Same cell"), ReplacePanel);
    // The radio button and its list share a panel so that FillTargetLists can hide both at once;
    // ColPanel is built the same way.
    RowPanel = new QWidget(ReplacePanel);
    ReplaceRow = new QRadioButton(QStringLiteral("Row:"), RowPanel);
    RowList = new QComboBox(RowPanel);
    auto* rowLayout = new QHBoxLayout(RowPanel);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(ReplaceRow);
    rowLayout->addWidget(RowList, 1);
    ColPanel = new QWidget(ReplacePanel);
    ReplaceColumn = new QRadioButton(QStringLiteral("Column:"), ColPanel);
    ColList = new QComboBox(ColPanel);
    auto* colLayout = new QHBoxLayout(ColPanel);
    colLayout->setContentsMargins(0, 0, 0, 0);
    colLayout->addWidget(ReplaceColumn);
    colLayout->addWidget(ColList, 1);
    ReplaceWhole = new QCheckBox(QStringLiteral("Replace whole cells"), ReplacePanel);
    ReplaceFirst = new QCheckBox(QStringLiteral("Replace first occurance in each cell only"), ReplacePanel);
    // The three choices sit in different panels; one group keeps them exclusive.
    targets_ = new QButtonGroup(this);
    targets_->addButton(ReplaceCell);
    targets_->addButton(ReplaceRow);
    targets_->addButton(ReplaceColumn);
    ReplaceCell->setChecked(true);
    auto* replaceLayout = new QVBoxLayout(ReplacePanel);
    replaceLayout->addWidget(new QLabel(QStringLiteral("Replace with:"), ReplacePanel));
    replaceLayout->addWidget(ReplaceWith);
    replaceLayout->addWidget(new QLabel(QStringLiteral("Replace value in:"), ReplacePanel));
    replaceLayout->addWidget(ReplaceCell);
    replaceLayout->addWidget(RowPanel);
    replaceLayout->addWidget(ColPanel);
    replaceLayout->addWidget(ReplaceWhole);
    replaceLayout->addWidget(ReplaceFirst);
    replaceLayout->addStretch();

    auto* buttonBar = new QWidget(this);
    FindNextBtn = new QPushButton(QStringLiteral("Find Next"), buttonBar);
    // Enter in the search field then works as Find Next.
    FindNextBtn->setDefault(true);
    ReplaceBtn = new QPushButton(QStringLiteral("Replace"), buttonBar);
    ReplaceAllBtn = new QPushButton(QStringLiteral("Replace All"), buttonBar);
    CloseBtn = new QPushButton(QStringLiteral("Close"), buttonBar);
    auto* buttons = new QHBoxLayout(buttonBar);
    buttons->addWidget(FindNextBtn);
    buttons->addWidget(ReplaceBtn);
    buttons->addWidget(ReplaceAllBtn);
    buttons->addStretch();
    buttons->addWidget(CloseBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(searchPanel);
    layout->addWidget(ReplacePanel, 1);
    layout->addWidget(buttonBar);
    ReplacePanel->hide();

    // The clicked signal passes the new checked state and is not sent by setChecked, so the
    // setChecked calls in ShowReplace and ShowSearch do not come back here.
    connect(ShowReplaceDialogBtn, &QPushButton::clicked, this, [this](bool down) {
        if (down)
            ShowReplace();
        else
            ShowSearch();
    });
    connect(FindNextBtn, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(ReplaceBtn, &QPushButton::clicked, this, [this] { ReplaceCurrent(); });
    connect(ReplaceAllBtn, &QPushButton::clicked, this, [this] { ReplaceAll(); });
    // Hiding keeps the dialog object, so the texts and options are still there the next time it is
    // shown.
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::hide);
    connect(Whole, &QCheckBox::clicked, this, [this] { WholeClick(Whole); });
    connect(WildCards, &QCheckBox::clicked, this, [this] { WholeClick(WildCards); });
    // The activated signal comes from a user's choice only. Filling the lists in code therefore
    // leaves "Same cell" checked, while picking an entry also picks its target.
    connect(RowList, &QComboBox::activated, this, [this] { ReplaceRow->setChecked(true); });
    connect(ColList, &QComboBox::activated, this, [this] { ReplaceColumn->setChecked(true); });
}

// Keeps the rule that wildcards go with whole-cell matching: ticking wildcards ticks Whole, and
// clears and disables the two replace options that have no use then.
void TGridSearchDialog::WholeClick(const QCheckBox* source) {
    // The source decides which box gives way. With both ticked, unticking Whole clears the
    // wildcards first; otherwise the block below would tick Whole again and the user could not
    // turn it off.
    if (source == Whole && !Whole->isChecked()) WildCards->setChecked(false);
    if (WildCards->isChecked()) {
        Whole->setChecked(true);
        ReplaceWhole->setChecked(false);
        ReplaceFirst->setChecked(false);
    }
    ReplaceWhole->setEnabled(!WildCards->isChecked());
    ReplaceFirst->setEnabled(!WildCards->isChecked());
}

Gui::GridSearchOptions TGridSearchDialog::Options() const {
    Gui::GridSearchOptions o;
    o.SearchFor = SearchFor->text().toStdString();
    o.ReplaceWith = ReplaceWith->text().toStdString();
    o.ByRow = SearchByRow->isChecked();
    o.MatchCase = Case->isChecked();
    o.Whole = Whole->isChecked();
    o.WildCards = WildCards->isChecked();
    // With "Same cell" checked neither branch runs, and Target and TargetIndex keep the defaults
    // of the options type.
    if (ReplaceRow->isChecked()) {
        o.Target = Gui::ReplaceTarget::Row;
        // This is a position in the list, not a grid row: entry 0 is the first row behind the
        // fixed ones. It is -1 when the list is empty.
        o.TargetIndex = RowList->currentIndex();
    } else if (ReplaceColumn->isChecked()) {
        o.Target = Gui::ReplaceTarget::Column;
        o.TargetIndex = ColList->currentIndex();
    }
    o.ReplaceWhole = ReplaceWhole->isChecked();
    o.ReplaceFirst = ReplaceFirst->isChecked();
    return o;
}

// Also serves a dialog that is already open: raise brings it to the front, and the selected search
// text is overwritten by the next typing.
void TGridSearchDialog::ShowModeless() {
    show();
    raise();
    SearchFor->selectAll();
    SearchFor->setFocus();
}

void TGridSearchDialog::ShowSearch() {
    setWindowTitle(QStringLiteral("Search"));
    ReplacePanel->hide();
    ReplaceBtn->hide();
    ReplaceAllBtn->hide();
    // A widget hidden by its own call stays hidden when its panel is shown again, which is why
    // ShowReplace shows this box explicitly.
    ReplaceWhole->hide();
    ShowReplaceDialogBtn->setChecked(false);
    // The width chosen by the user is kept; only the height follows the mode, 230 here and 440
    // with the replace panel.
    resize(width(), 230);
    ShowModeless();
}

void TGridSearchDialog::ShowReplace() {
    setWindowTitle(QStringLiteral("Replace"));
    ReplacePanel->show();
    ReplaceBtn->show();
    ReplaceAllBtn->show();
    ReplaceWhole->show();
    // Nothing has been found since the panel was opened; Search enables the button at its first
    // hit.
    ReplaceBtn->setEnabled(false);
    // An earlier row or column choice could refer to a list that is about to be refilled or
    // hidden, so the target is reset first.
    ReplaceCell->setChecked(true);
    FillTargetLists();
    ShowReplaceDialogBtn->setChecked(true);
    resize(width(), 440);
    ShowModeless();
}

void TGridSearchDialog::FillTargetLists() {
    RowList->clear();
    ColList->clear();
    const int fc = SearchGrid->FixedCols(), fr = SearchGrid->FixedRows();
    // The lists are named crosswise: column names come from the fixed row and row names from the
    // fixed column, so each choice is offered only if the other direction has its header.
    ColPanel->setVisible(fr == 1);
    if (fr == 1) {
        for (int col = fc; col < SearchGrid->ColCount(); ++col) ColList->addItem(Q(SearchGrid->Cell(col, 0)));
        ColList->setCurrentIndex(ColList->count() > 0 ? 0 : -1);
    }
    RowPanel->setVisible(fc == 1);
    if (fc == 1) {
        // Limits the names to MAX_ROW_NAMES: with one fixed row and 5000 rows, last is 1001 and
        // rows 1 to 1000 are listed.
        const int last = std::min(SearchGrid->RowCount(), fr + MAX_ROW_NAMES);
        for (int row = fr; row < last; ++row) RowList->addItem(Q(SearchGrid->Cell(0, row)));
        RowList->setCurrentIndex(RowList->count() > 0 ? 0 : -1);
    }
}

// A hit is a single cell, so row selection is switched off, and stays off, before searching. The
// search then goes on from the first data column of the current row.
void TGridSearchDialog::FindNext() {
    if (SearchGrid->RowSelect()) {
        SearchGrid->SetRowSelect(false);
        // The minimum keeps the column inside a grid that has nothing but its fixed column: one
        // fixed column of one gives 0.
        SearchGrid->SetCurrent(std::min(SearchGrid->FixedCols(), SearchGrid->ColCount() - 1), SearchGrid->Row());
    }
    Search(false);
}

// Only the first round honours fromStart; after a Yes each further round starts at the beginning.
// The loop ends with a hit or with any answer but Yes, and all rounds use the options read at the
// start.
void TGridSearchDialog::Search(bool fromStart) {
    const Gui::GridSearchOptions options = Options();
    for (bool start = fromStart;; start = true) {
        std::optional<Gui::GridCell> found;
        {
            // The inner scope ends the busy state before the question below is shown.
            Gui::BusyCursor busy;
            found = Gui::FindNextCell(*SearchGrid, options, start);
        }
        if (found) {
            SearchGrid->SetCurrent(found->Col, found->Row);
            ReplaceBtn->setEnabled(true);
            return;
        }
        ReplaceBtn->setEnabled(false);
        if (Gui::ShowInformationMessage("Not Found.\n\nContinue from begining?", Gui::MB_YESNOCANCEL) != Gui::IDYES)
            return;
    }
}

void TGridSearchDialog::EnableAfterReplace() {
    if (ControlToEnable) ControlToEnable->setEnabled(true);
    if (MenuItemToEnable) MenuItemToEnable->setEnabled(true);
}

// When nothing was replaced the current cell and the button stay as they are. After a replacement
// the search moves on, and its result decides whether the button is enabled again.
void TGridSearchDialog::ReplaceCurrent() {
    if (!Gui::ReplaceCurrentCell(*SearchGrid, Options())) return;
    EnableAfterReplace();
    ReplaceBtn->setEnabled(false);
    FindNext();
}

void TGridSearchDialog::ReplaceAll() {
    Gui::GridReplaceAllOutcome outcome;
    {
        Gui::BusyCursor busy;
        outcome = Gui::ReplaceAllCells(*SearchGrid, Options());
    }
    // A missing target has its own message and is tested before the count, so that it is not
    // reported as a search without hits.
    if (outcome.NoTarget) {
        Gui::ShowInformationMessage("0 replacements were made");
        return;
    }
    if (outcome.Count == 0) {
        Gui::ShowInformationMessage("          Not Found          ");
        return;
    }
    EnableAfterReplace();
    Gui::ShowInformationMessage(std::to_string(outcome.Count) + " replacements were made");
}
