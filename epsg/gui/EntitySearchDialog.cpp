/*
 * Runs the picker as a loop of small refreshes. Init builds the widgets and their mediators, and
 * ShowEntity fills the type list; after that the filter handlers end in RefreshResults, which
 * collects the extent code and the text and leaves the matching to the EntitySearch. The extent
 * list is refreshed before the results, because the search reads its selected row. OkBtnClick
 * copies the chosen row into the dialog before accepting it, and the free functions at the end run
 * the dialog through RunSearch and return that code, or 0.
 */
#include "epsg/gui/EntitySearchDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoMethods.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/EPSGImages.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/EntitySearch.h"
#include "epsg/gui/ListMediators.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"

namespace Gui {

using namespace Domain::EPSG;

namespace {

// "Filter:", the edit and its clear button.
QLayout* FilterRow(QWidget* parent, QLineEdit*& edit, QToolButton*& clear) {
    // Both widgets belong to parent, but the row has no parent until the caller adds it to another
    // layout.
    auto* row = new QHBoxLayout;
    edit = new QLineEdit(parent);
    clear = new QToolButton(parent);
    clear->setToolTip("Clear filter");
    clear->setFixedSize(23, 23);
    row->addWidget(new QLabel("Filter:", parent));
    row->addWidget(edit);
    row->addWidget(clear);
    return row;
}

}  // namespace

TEntitySearchDialog::TEntitySearchDialog(QWidget* owner, bool show_deprecated, EPSG_DB* db, SearchKind kind_of_search,
                                         int kind, const std::string& title)
    : DBForm(owner, db) {
    // The search has to exist before Init, which reads its name for the heading and its filter
    // names for the type list.
    if (kind_of_search == SearchKind::CRS)
        search = std::make_unique<CRSEntitySearch>(kind, db, show_deprecated);
    else
        search = std::make_unique<CoordOpEntitySearch>(kind, db, show_deprecated);
    Init(title);
}

// QWidget destroys the list boxes only after this body has run, so the mediators go while their
// boxes still exist. ReleaseImages is the counterpart of ActivateImages in Init.
TEntitySearchDialog::~TEntitySearchDialog() {
    result_mediator.reset();
    extent_mediator.reset();
    TEPSG_ImagesForm::ReleaseImages();
}

ListControlMediator& TEntitySearchDialog::GetResults() const { return *result_mediator; }
ListControlMediator& TEntitySearchDialog::GetExtents() const { return *extent_mediator; }

void TEntitySearchDialog::Init(const std::string& title) {
    setWindowTitle(ToQString(title));
    resize(380, 549);
    auto* layout = new QVBoxLayout(this);
    SelectionHeaderLabel = new QLabel("Type", this);
    SelectionList = new QListWidget(this);
    SelectionList->setFixedHeight(104);
    FilterByExtent = new QCheckBox("Filter by Extent", this);
    ExtentHeaderLabel = new QLabel("Extent", this);
    ExtentPanel = new QWidget(this);
    auto* extent_layout = new QVBoxLayout(ExtentPanel);
    extent_layout->setContentsMargins(0, 0, 0, 0);
    extent_layout->addLayout(FilterRow(ExtentPanel, ExtentFilter, ClearExtentFilterButton));
    ExtentList = new ColumnListBox(ExtentPanel);
    ExtentList->resize(360, 120);
    extent_layout->addWidget(ExtentList);
    EntityHeaderLabel = new QLabel(ToQString(search->GetName()), this);
    QFont bold = EntityHeaderLabel->font();
    bold.setBold(true);
    EntityHeaderLabel->setFont(bold);
    SelectionHeaderLabel->setFont(bold);
    ExtentHeaderLabel->setFont(bold);
    QLayout* entity_filter_row = FilterRow(this, EntityFilter, ClearEntityFilterButton);
    EntityList = new ColumnListBox(this);
    EntityList->resize(360, 240);
    OkBtn = new QPushButton("OK", this);
    CancelBtn = new QPushButton("Cancel", this);
    DetailsBtn = new QPushButton("Details", this);
    OkBtn->setDefault(true);
    DetailsBtn->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch(1);
    buttons->addWidget(DetailsBtn);
    layout->addWidget(SelectionHeaderLabel);
    layout->addWidget(SelectionList);
    layout->addWidget(FilterByExtent);
    layout->addWidget(ExtentHeaderLabel);
    layout->addWidget(ExtentPanel, 1);
    layout->addWidget(EntityHeaderLabel);
    layout->addLayout(entity_filter_row);
    layout->addWidget(EntityList, 2);
    layout->addLayout(buttons);

    extent_mediator = std::make_unique<ColumnListBoxMediator>(ExtentList, MediatorLayout::Plain);
    result_mediator = std::make_unique<CRS_ColumnListBoxMediator>(EntityList);
    TEPSG_ImagesForm::ActivateImages();
    TEPSG_ImagesForm::SetButtonImage(ClearExtentFilterButton, 1);
    TEPSG_ImagesForm::SetButtonImage(ClearEntityFilterButton, 1);

    // itemClicked and textEdited report what the user does, not a row or text set from code. That
    // keeps ShowEntity from searching twice, and it is why the two clear buttons refresh for
    // themselves.
    connect(SelectionList, &QListWidget::itemClicked, this, [this] { SelectionListClick(); });
    connect(FilterByExtent, &QCheckBox::clicked, this, [this] { FilterByExtentClick(); });
    connect(ExtentList, &QTreeView::clicked, this, [this] { RefreshResults(); });
    connect(ExtentFilter, &QLineEdit::textEdited, this, [this] {
        RefreshExtentList();
        RefreshResults();
    });
    connect(ClearExtentFilterButton, &QToolButton::clicked, this, [this] { ClearExtentFilterButtonClick(); });
    connect(EntityFilter, &QLineEdit::textEdited, this, [this] { RefreshResults(); });
    connect(ClearEntityFilterButton, &QToolButton::clicked, this, [this] { ClearEntityFilterButtonClick(); });
    connect(EntityList, &QTreeView::doubleClicked, this, [this] { ShowSelectedDetails(); });
    connect(DetailsBtn, &QPushButton::clicked, this, [this] { ShowSelectedDetails(); });
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    ShowEntity();
}

// Calls QDialog directly, passing over any close handling of DBForm. SelectCRS and its siblings
// hold the dialog as a local variable and read it after it has closed, so it must not delete
// itself here.
void TEntitySearchDialog::closeEvent(QCloseEvent* event) {
    // Closed like any dialog: it is freed by whoever opened it.
    QDialog::closeEvent(event);
}

void TEntitySearchDialog::SetCandidates(const std::vector<EntitySummary>& candidates) {
    search->SetCandidates(candidates);
    ShowEntity();
}

// Runs at the end of Init, on a database change and after SetCandidates. GetFilterNames resets the
// selected filter, so the row is read from the search after the loop; an earlier type choice is
// lost, while the typed filter texts stay.
void TEntitySearchDialog::ShowEntity() {
    SelectionList->clear();
    for (const std::string& name : search->GetFilterNames())
        SelectionList->addItem(ToQString(name));
    SelectionList->setCurrentRow(search->GetSelectedFilter());
    RefreshExtentList();
    RefreshResults();
}

// With the check box off, the list keeps its old rows behind the hidden panel. RefreshResults then
// passes extent code 0, so a row still selected there has no effect.
void TEntitySearchDialog::RefreshExtentList() {
    const bool on = FilterByExtent->isChecked();
    ExtentHeaderLabel->setEnabled(on);
    ExtentPanel->setVisible(on);
    if (!on || !GetDatabase())
        return;
    const std::string text = FromQString(ExtentFilter->text());
    EPSG_DB* db = GetDatabase();
    // The database model decides both the DAO and the matching filter class. An empty text gives a
    // plain Filter instead of a search for an empty string.
    if (db->IsV10Model()) {
        const Filter filter = text.empty() ? Filter() : static_cast<Filter>(FilterByPartialExtentNameOrCode(text));
        extent_mediator->FillFiltered(db->GetDAO(EntityType::Extent), filter);
    } else {
        const Filter filter = text.empty() ? Filter() : static_cast<Filter>(FilterByPartialAreaNameOrCode(text));
        extent_mediator->FillFiltered(db->GetDAO(EntityType::Area), filter);
    }
}

void TEntitySearchDialog::RefreshResults() {
    const int extent_code = FilterByExtent->isChecked() ? extent_mediator->GetSelectedCode() : 0;
    const std::string text = FromQString(EntityFilter->text());
    result_mediator->SetItems(search->Search(extent_code, text));
    // The first match is preselected, so OK and Details work without a click; each refresh
    // therefore drops an earlier choice.
    if (result_mediator->GetCount() > 0)
        result_mediator->SetItemIndex(0);
}

void TEntitySearchDialog::SelectionListClick() {
    // Row numbers serve as filter indexes, because ShowEntity adds the names in the order the
    // search returns them.
    search->SetSelectedFilter(SelectionList->currentRow());
    RefreshResults();
}

void TEntitySearchDialog::FilterByExtentClick() {
    RefreshExtentList();
    RefreshResults();
}

void TEntitySearchDialog::ClearExtentFilterButtonClick() {
    ExtentFilter->clear();
    RefreshExtentList();
    RefreshResults();
}

void TEntitySearchDialog::ClearEntityFilterButtonClick() {
    EntityFilter->clear();
    RefreshResults();
}

void TEntitySearchDialog::ShowSelectedDetails() {
    DBFormFactory::ShowForm(search->GetEntityType(), this, result_mediator->GetSelectedCode(), GetDatabase());
}

void TEntitySearchDialog::OkBtnClick() {
    if (result_mediator->GetItemIndex() < 0) {
        ShowErrorMessage("No Coordinate Reference System selected\n\n", MB_OK);
        return;
    }
    // Code and name are copied out before accept, since they are read after the dialog has closed.
    // A cancelled dialog does not reach this point and leaves the recent codes alone.
    selected_code = result_mediator->GetSelectedCode();
    selected_name = result_mediator->GetSelectedName();
    search->AddRecentCode(selected_code);
    accept();
}

void TEntitySearchDialog::resizeEvent(QResizeEvent* event) {
    DBForm::resizeEvent(event);
    if (extent_mediator)
        extent_mediator->ResizeColumns();
    if (result_mediator)
        result_mediator->ResizeColumns();
}

namespace {

int RunSearch(TEntitySearchDialog& dialog) {
    ModalQuestion question;
    question.Kind = ModalKind::List;
    question.Title = FromQString(dialog.windowTitle());
    for (int row = 0; row < dialog.SelectionList->count(); ++row)
        question.Buttons.push_back(FromQString(dialog.SelectionList->item(row)->text()));
    bool accepted = false;
    const int result = RunModalDialog(dialog, question, [&](const ModalAnswer& answer) {
        if (answer.Result != 1 || answer.Values.empty())
            return;
        // The type comes first, because changing it refills the results and selects row 0; the row
        // set afterwards counts in the new list. Values {2, 1} thus picks row 2 under the filter
        // at index 1. setCurrentRow alone would not start a search, hence the direct call of the
        // handler.
        if (answer.Values.size() > 1) {
            dialog.SelectionList->setCurrentRow(answer.Values[1]);
            dialog.SelectionListClick();
        }
        dialog.GetResults().SetItemIndex(answer.Values[0]);
        dialog.OkBtnClick();
        // OkBtnClick refuses when no row is selected, so acceptance is read from the dialog and
        // not assumed.
        accepted = dialog.result() == QDialog::Accepted;
    });
    // With a responder the flag set in the callback decides; otherwise the value of RunModalDialog
    // does.
    if (HasModalResponder())
        return accepted ? dialog.GetSelectedCode() : 0;
    return result == 1 ? dialog.GetSelectedCode() : 0;
}

}  // namespace

int SelectCRS(const std::string& title, int kind, EPSG_DB* db, bool show_deprecated) {
    if (!db)
        return 0;
    TEntitySearchDialog dialog(nullptr, show_deprecated, db, TEntitySearchDialog::SearchKind::CRS, kind, title);
    return RunSearch(dialog);
}

int SelectCoordOp(const std::string& title, int kind, EPSG_DB* db, bool show_deprecated) {
    if (!db)
        return 0;
    TEntitySearchDialog dialog(nullptr, show_deprecated, db, TEntitySearchDialog::SearchKind::CoordOp, kind, title);
    return RunSearch(dialog);
}

int SelectCoordOpFromList(const std::string& title, int kind, const std::vector<EntitySummary>& list, EPSG_DB* db) {
    if (!db)
        return 0;
    // The constructor has already filled the dialog from the database when SetCandidates switches
    // to the list and fills it again. Unlike its siblings, this function takes no show_deprecated
    // and passes true.
    TEntitySearchDialog dialog(nullptr, true, db, TEntitySearchDialog::SearchKind::CoordOp, kind, title);
    dialog.SetCandidates(list);
    return RunSearch(dialog);
}

void ApplySearchChoice(ListControlMediator& list, int code) {
    if (code != 0)
        list.SelectCode(code);
}

}  // namespace Gui
