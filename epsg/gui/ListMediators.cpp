/*
 * Fills entity lists shown in a combo box or list box and answers questions about the selected
 * row. The base class does the work on an EntityListModel and reaches the control through small
 * functions its derived classes supply, such as GetItemIndex and ApplyColumnWidth. A derived
 * constructor calls SetupColumns before any row is added, because the layout options decide both
 * the cells of a row and where code and name are read back. A refill passes from a Fill method
 * through SetItems to AddItem.
 */
#include "epsg/gui/ListMediators.h"

#include <algorithm>

#include <QAbstractButton>
#include <QHeaderView>
#include <QWidget>

#include "app/StringUtils.h"
#include "epsg/Entity.h"
#include "epsg/db/EPSGDao.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/EntityListModel.h"
#include "epsg/gui/EPSGImages.h"
#include "gui/BusyCursor.h"
#include "gui/ComboMediators.h"

namespace Gui {

// No columns are made here: measuring and sizing them needs the control, which the derived class
// stores only after this constructor has run.
ListControlMediator::ListControlMediator(EntityListModel* model, bool integrity_images)
    : model(model), integrity_images(integrity_images) {}

ListControlMediator::~ListControlMediator() = default;

void ListControlMediator::AddColumn(int width, int kind) {
    // The kind goes in first because SetColumnWidth looks it up to apply the code column's
    // minimum.
    column_kinds.push_back(kind);
    model->AddColumn(kind);
    SetColumnWidth(static_cast<int>(column_kinds.size()) - 1, width);
}

// Programmatic changes of a batch are no user choice: the control's signals stay quiet meanwhile.
void ListControlMediator::BeginControlUpdate(QWidget* control) {
    // Batches can nest. Only the outermost call saves the signal state; an inner one would save
    // "blocked", and the control would stay silent after the last EndControlUpdate.
    if (update_depth++ == 0) {
        signals_were_blocked = control->blockSignals(true);
        control->setUpdatesEnabled(false);
    }
}

void ListControlMediator::EndControlUpdate(QWidget* control) {
    // An end without a begin does nothing, and the count cannot fall below zero.
    if (update_depth > 0 && --update_depth == 0) {
        control->setUpdatesEnabled(true);
        // Goes back to the saved state, so a control its owner had already blocked remains
        // blocked.
        control->blockSignals(signals_were_blocked);
        control->update();
    }
}

// A narrow control must still show whole codes: the code column is never narrower than eight digits.
void ListControlMediator::SetColumnWidth(int column, int width) {
    if (column >= 0 && column < static_cast<int>(column_kinds.size()) && column_kinds[column] == COLUMN_CODE)
        width = std::max(width, GetCodeTextWidth());
    ApplyColumnWidth(column, width);
}

void ListControlMediator::ClearItems() { model->RemoveRows(0, model->rowCount()); }

int ListControlMediator::GetCount() const { return model->rowCount(); }

void ListControlMediator::AddItem(const Domain::EPSG::EntitySummary& summary) {
    ListRow row = MakeListRow(options, summary, integrity_images);
    model->Append({std::move(row.texts), row.image, summary.deprecated});
}

void ListControlMediator::DeleteItem(int index) {
    if (index >= 0 && index < model->rowCount())
        model->RemoveRows(index, 1);
}

// Selects the first row with the code. A code that is not in the list leaves the selection as it
// was, while 0 clears it; 0 is handled first because GetCode also gives 0 for a row without a
// readable code.
void ListControlMediator::SelectCode(int code) {
    if (code == 0) {
        SetItemIndex(-1);
        return;
    }
    for (int row = 0; row < GetCount(); ++row) {
        if (GetCode(row) == code) {
            SetItemIndex(row);
            return;
        }
    }
}

std::string ListControlMediator::GetText(int row, int column) const {
    return model->Text(row, column);
}

// 0 stands for no selection: an index of -1 fails the range test in GetCode.
int ListControlMediator::GetSelectedCode() const {
    if (GetCount() == 0)
        return 0;
    return GetCode(GetItemIndex());
}

// The code is parsed back from the row's text, so it depends on code_column matching the cells
// MakeListRow made.
int ListControlMediator::GetCode(int row) const {
    if (row < 0 || row >= GetCount())
        return 0;
    return ReadCodeText(GetText(row, options.code_column));
}

std::string ListControlMediator::GetSelectedName() const { return GetName(GetItemIndex()); }

std::string ListControlMediator::GetName(int row) const {
    if (row < 0 || row >= GetCount())
        return std::string();
    return GetText(row, options.name_column);
}

// Meant to run once per mediator, since AddColumn only appends. The options must be set first: the
// widths, the columns and every later row are derived from them.
void ListControlMediator::SetupColumns(MediatorLayout layout) {
    options = GetLayoutOptions(static_cast<int>(layout));
    // A trailing image column marks deprecated rows itself.
    model->SetLook(integrity_images, options.trailing_image ? -1 : options.name_column);
    const ColumnWidths widths = FittedWidths();
    for (const ColumnSpec& column : GetLayoutColumns(options, widths))
        AddColumn(column.width, column.kind);
    SetLookupColumn(options.name_column);
}

// The layout's widths, the name column giving up what a widened code column takes.
ColumnWidths ListControlMediator::FittedWidths() const {
    // At width 400 the Plain layout gives code 40 and name 320; if eight digits need 64 pixels,
    // code becomes 64 and name 296. The name is worked out before widths.code is replaced, as it
    // needs the old value, and it never falls below 40.
    ColumnWidths widths = ComputeColumnWidths(options, GetControlWidth());
    const int code = std::max(widths.code, GetCodeTextWidth());
    widths.name = std::max(widths.name - (code - widths.code), 40);
    widths.code = code;
    return widths;
}

// Only the name column follows the control's new width; the others keep what SetupColumns gave
// them.
void ListControlMediator::ResizeColumns() {
    SetColumnWidth(options.name_column, FittedWidths().name);
}

void ListControlMediator::Clear() {
    BeginUpdate();
    ClearItems();
    EndUpdate();
}

// Without a DAO the summaries stay empty, so the list is cleared rather than left with old rows.
// FillFiltered does the same.
void ListControlMediator::FillAll(Domain::EPSG::EPSG_DAO* dao) {
    std::vector<Domain::EPSG::EntitySummary> summaries;
    if (dao)
        dao->GetAllSummaries(summaries);
    SetItems(summaries);
}

void ListControlMediator::FillByKind(Domain::EPSG::EPSG_DAO* dao, int kind) {
    FillFiltered(dao, Domain::EPSG::SimpleFilter(kind));
}

void ListControlMediator::FillFiltered(Domain::EPSG::EPSG_DAO* dao, const Domain::EPSG::Filter& filter) {
    std::vector<Domain::EPSG::EntitySummary> summaries;
    if (dao)
        dao->GetSummaries(summaries, filter);
    SetItems(summaries);
}

void ListControlMediator::SetItems(const std::vector<Domain::EPSG::EntitySummary>& summaries) {
    // Read before the rows are removed, as the control cannot tell it afterwards. It is a
    // position, not a code: after a refill the same index may hold another entity.
    const int old_index = GetItemIndex();
    BusyCursor busy;
    BeginUpdate();
    ClearItems();
    int k = 0;
    // Copied by value, so numbering the rows from 0 leaves the caller's summaries unchanged.
    for (Domain::EPSG::EntitySummary summary : summaries) {
        summary.list_index = k++;
        AddItem(summary);
    }
    EndUpdate();
    // Set after EndUpdate, so the control can signal the new selection unless an outer batch is
    // still open. With row 5 selected, a refill of 3 rows selects row 0.
    SetItemIndex(GetRefillIndex(old_index, GetCount()));
}

bool ListControlMediator::DiffersFrom(const Domain::EPSG::Entity* entity) const {
    if (!entity)
        return false;
    return DiffersFrom(entity->GetCode(), entity->GetName());
}

// With nothing selected there is nothing to compare, so the answer is false. Otherwise a different
// code or a different name is enough; both names go through LowerAscii first.
bool ListControlMediator::DiffersFrom(int code, const std::string& name) const {
    if (GetItemIndex() < 0)
        return false;
    return code != GetSelectedCode() || Utils::LowerAscii(name) != Utils::LowerAscii(GetSelectedName());
}

bool ListControlMediator::DiffersFromCode(int code) const {
    return GetItemIndex() >= 0 && code != GetSelectedCode();
}

// Rebuilt from the row texts, so only code and name are filled; the other fields of a summary keep
// their defaults.
std::vector<Domain::EPSG::EntitySummary> ListControlMediator::GetItems() const {
    std::vector<Domain::EPSG::EntitySummary> items;
    for (int row = 0; row < GetCount(); ++row) {
        Domain::EPSG::EntitySummary summary;
        summary.code = GetCode(row);
        summary.name = GetName(row);
        items.push_back(summary);
    }
    return items;
}

ColumnComboMediator::ColumnComboMediator(ColumnComboBox* combo, MediatorLayout layout)
    : ColumnComboMediator(combo, layout, false) {}

ColumnComboMediator::ColumnComboMediator(ColumnComboBox* combo, MediatorLayout layout, bool integrity)
    : ListControlMediator(combo->GetModel(), integrity), combo(combo) {
    // Paired with ReleaseImages in this class's destructor. The two CRS combo classes below add a
    // pair of their own, so a change to one side needs the same change to the other.
    TEPSG_ImagesForm::ActivateImages();
    SingleColumnComboMediator(combo).DisableMouseWheel();
    SetupColumns(layout);
    // Must follow SetupColumns, which sets these two column numbers.
    combo->SetDisplayColumns(options.code_column, options.name_column);
}

ColumnComboMediator::~ColumnComboMediator() { TEPSG_ImagesForm::ReleaseImages(); }

void ColumnComboMediator::SetLookupColumn(int column) { combo->setModelColumn(column); }

int ColumnComboMediator::GetItemIndex() const { return combo->currentIndex(); }

void ColumnComboMediator::SetItemIndex(int index) {
    // An index outside the list becomes -1, which clears the combo's selection.
    combo->setCurrentIndex(index >= 0 && index < GetCount() ? index : -1);
}

void ColumnComboMediator::BeginUpdate() { BeginControlUpdate(combo); }

void ColumnComboMediator::EndUpdate() { EndControlUpdate(combo); }

int ColumnComboMediator::GetControlWidth() const { return combo->width(); }

int ColumnComboMediator::GetCodeTextWidth() const {
    // Measured in the font of the drop-down view, where the columns are drawn, with 8 pixels to
    // spare.
    return combo->GetView()->fontMetrics().horizontalAdvance(QStringLiteral("99999999")) + 8;
}

void ColumnComboMediator::ApplyColumnWidth(int column, int width) { combo->GetView()->setColumnWidth(column, width); }

CRS_ColumnComboMediator::CRS_ColumnComboMediator(ColumnComboBox* combo, QAbstractButton* select_button)
    : ColumnComboMediator(combo, MediatorLayout::CRS) {
    TEPSG_ImagesForm::ActivateImages();
    // The button is optional; without one only the list is set up.
    if (select_button)
        TEPSG_ImagesForm::SetButtonImage(select_button, 0);
}

CRS_ColumnComboMediator::~CRS_ColumnComboMediator() { TEPSG_ImagesForm::ReleaseImages(); }

// Passing true makes MakeListRow fill the leading image from the integrity status. This layout has
// no trailing image column, so SetupColumns gives the model the name column for marking deprecated
// rows.
CRSIntegrity_ColumnComboMediator::CRSIntegrity_ColumnComboMediator(ColumnComboBox* combo,
                                                                   QAbstractButton* select_button)
    : ColumnComboMediator(combo, MediatorLayout::Integrity, true) {
    TEPSG_ImagesForm::ActivateImages();
    if (select_button)
        TEPSG_ImagesForm::SetButtonImage(select_button, 0);
}

CRSIntegrity_ColumnComboMediator::~CRSIntegrity_ColumnComboMediator() { TEPSG_ImagesForm::ReleaseImages(); }

// Integrity images are off here, so a layout with a leading image column would leave that cell
// without an image.
ColumnListBoxMediator::ColumnListBoxMediator(ColumnListBox* list, MediatorLayout layout)
    : ListControlMediator(list->GetModel(), false), list(list) {
    TEPSG_ImagesForm::ActivateImages();
    SetupColumns(layout);
}

ColumnListBoxMediator::~ColumnListBoxMediator() { TEPSG_ImagesForm::ReleaseImages(); }

// The column is kept as a property on the widget, whereas the combo box has a model column setting
// for it.
void ColumnListBoxMediator::SetLookupColumn(int column) { list->setProperty("velmorLookupColumn", column); }

int ColumnListBoxMediator::GetItemIndex() const { return list->GetItemIndex(); }

void ColumnListBoxMediator::SetItemIndex(int index) { list->SetItemIndex(index); }

void ColumnListBoxMediator::BeginUpdate() { BeginControlUpdate(list); }

void ColumnListBoxMediator::EndUpdate() { EndControlUpdate(list); }

int ColumnListBoxMediator::GetControlWidth() const { return list->width(); }

int ColumnListBoxMediator::GetCodeTextWidth() const {
    return list->fontMetrics().horizontalAdvance(QStringLiteral("99999999")) + 8;
}

void ColumnListBoxMediator::ApplyColumnWidth(int column, int width) { list->setColumnWidth(column, width); }

CRS_ColumnListBoxMediator::CRS_ColumnListBoxMediator(ColumnListBox* list)
    : ColumnListBoxMediator(list, MediatorLayout::CRS) {}

}  // namespace Gui
