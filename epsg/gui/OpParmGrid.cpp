/*
 * Drives a three-column table and one combo box that is laid over the unit cell of the current
 * row. Parameter and unit codes travel as item data behind the visible text, and row i stands for
 * entry i of the method's parameter list. FillParameterGrid sets up that match, and
 * ValuesUnchanged and BuildValues rely on it, so the grid must have been filled for the same
 * method before either is called. A unit choice runs from ShowUnitList, which notes the starting
 * unit, to ParmUnitChange, which rewrites both the value and the unit cell.
 */
#include "epsg/gui/OpParmGrid.h"

#include <algorithm>

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTableWidget>

#include "epsg/CoordOpEntities.h"
#include "epsg/OperationFormRules.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoMethods.h"
#include "epsg/db/EPSGDaoUOM.h"
#include "epsg/db/EPSG_DB.h"
#include "epsg/gui/DBForm.h"
#include "epsg/gui/DetailRules.h"
#include "epsg/gui/EntityFrames.h"
#include "gui/MessageBoxes.h"

namespace Gui {

using namespace Domain::EPSG;

namespace {

// The first role Qt leaves to applications, so the code never mixes with the displayed text.
constexpr int CODE_ROLE = Qt::UserRole;
// Passed to ParameterValueText to say which kind of angle is formatted; 0 stands for a parameter
// that is neither.
constexpr int ANGLE_LATITUDE = 1;
constexpr int ANGLE_LONGITUDE = 2;

// A code of 0 is not stored at all. Reading the role back then gives an empty variant, whose
// toInt() is 0, so "no code" reads the same for such a cell as for a missing one.
QTableWidgetItem* Cell(const QString& text, int code, bool editable) {
    auto* item = new QTableWidgetItem(text);
    if (code != 0)
        item->setData(CODE_ROLE, code);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

}  // namespace

TOpParmGrid::TOpParmGrid(QTableWidget* table, QComboBox* units, DBForm* owner)
    : QObject(table), grid(table), unit_list(units), form(owner) {
    grid->setColumnCount(3);
    grid->setHorizontalHeaderLabels({"Type", "Value / File", "Units"});
    grid->verticalHeader()->hide();
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    // The combo box becomes a child of the viewport because visualRect gives cell positions in
    // viewport coordinates; with another parent it would appear shifted.
    unit_list->setParent(grid->viewport());
    unit_list->hide();
    GridPopupMenu = new QMenu(grid);
    GridPopupMenu->addAction("Parameter Type Details", this, [this] { ParmTypeDetailsClick(); })
        ->setObjectName("ParmTypeDetails");
    GridPopupMenu->addAction("Unit of Measure Details", this, [this] { UnitofMeasureDetailsClick(); })
        ->setObjectName("UnitofMeasureDetails");
    // Without this policy Qt does not emit customContextMenuRequested and the menu below would not
    // open.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) { GridPopupMenuPopup(point); });
    connect(grid, &QTableWidget::cellClicked, this, [this](int row, int column) { GridClick(row, column); });
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { GridDblClick(row); });
    // The combo box is placed for one cell position when it is shown, so any scrolling has to take
    // it away.
    connect(grid->horizontalScrollBar(), &QAbstractSlider::valueChanged, this, [this] { HideUnitList(); });
    connect(grid->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this] { HideUnitList(); });
    // Qt emits activated only for a choice made by the user, so setting the index from code does
    // not start a unit conversion.
    connect(unit_list, &QComboBox::activated, this, [this] { ParmUnitChange(); });
    // Three objects are watched: the grid and the combo box for keys, the viewport for its resize.
    grid->installEventFilter(this);
    viewport = grid->viewport();
    viewport->installEventFilter(this);
    unit_list->installEventFilter(this);
    SetEditing(false);
}

TOpParmGrid::~TOpParmGrid() = default;

// Asked from the form at each use and not cached, so the grid follows the form's current database.
// Null without a form, and callers check for that.
EPSG_DB* TOpParmGrid::Database() const { return form ? form->GetDatabase() : nullptr; }

// Splits the width 3:2:3 after setting 10 pixels aside. A viewport 810 wide gives w = 100 and
// columns of 300, 200 and 300.
void TOpParmGrid::SetGridColumnWidths() {
    // The viewport, not the frame: the columns then fit beside a vertical scroll bar.
    const int w = (grid->viewport()->width() - 10) / 8;
    grid->setColumnWidth(0, 3 * w);
    grid->setColumnWidth(1, 2 * w);
    grid->setColumnWidth(2, 3 * w);
}

// The triggers only decide which gestures open an editor. Whether a value cell accepts one also
// depends on its item flags, which GridClick sets again at each click.
void TOpParmGrid::SetEditing(bool on) {
    editing = on;
    grid->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                             : QAbstractItemView::NoEditTriggers);
    if (!on)
        HideUnitList();
}

// Rebuilds the list and selects the former unit again by its code, since its index may have moved.
// If that unit no longer exists, findData returns -1 and nothing is selected.
void TOpParmGrid::RefreshUnits() {
    EPSG_DB* db = Database();
    const int kept = unit_list->currentData().toInt();
    const bool blocked = unit_list->blockSignals(true);
    unit_list->clear();
    std::vector<EntitySummary> units;
    if (db && db->GetUOMDAO())
        db->GetUOMDAO()->GetAllSummaries(units);
    for (const auto& unit : units)
        unit_list->addItem(ToQString(std::to_string(unit.code) + "  " + unit.name), unit.code);
    unit_list->setCurrentIndex(unit_list->findData(kept));
    // Puts back the earlier blocking state and not plain false, so a caller that had already
    // blocked the signals keeps them blocked.
    unit_list->blockSignals(blocked);
}

void TOpParmGrid::FillParameterGrid(int operation, int method) {
    HideUnitList();
    // Remembered so that ParmUnitChange can fill the grid again with the same operation and method
    // when the window is locked.
    op_code = operation;
    method_code = method;
    EPSG_DB* db = Database();
    auto found = db ? db->GetCoordOpMethodDAO()->Get(method) : nullptr;
    grid->clearContents();
    if (!found) {
        grid->setRowCount(0);
        return;
    }
    // Stays empty for operation 0, which leads to the branch with blank values and default units
    // below.
    std::vector<CoordOpParmValPtr> values;
    if (operation != 0)
        db->GetCoordOpParmValDAO()->GetValues(operation, method, values);
    const auto& parameters = found->parameters;
    // A method without parameters still gets one row, which is filled with locked blank cells at
    // the end.
    grid->setRowCount(std::max<int>(1, static_cast<int>(parameters.size())));
    // The mismatch is only reported and filling goes on. With 7 parameters and 5 stored values,
    // the rows with a matching code get their value and the others stay blank.
    if (!values.empty() && values.size() != parameters.size())
        ShowErrorMessage("Number of parameters defined by method: " + std::to_string(parameters.size()) +
                             "\nNumber of parameters found in value table: " + std::to_string(values.size()),
                         MB_OK);
    for (size_t i = 0; i < parameters.size(); ++i) {
        const auto& parameter = parameters[i];
        // The row is left empty but not removed, so that later rows keep the same index as their
        // parameter.
        if (!parameter)
            continue;
        const int row = static_cast<int>(i);
        grid->setItem(row, 0, Cell(ToQString(parameter->parameter_name), parameter->parameter_code, false));
        QString text;
        QString unit_name;
        int unit_code = 0;
        // Default units are offered only when nothing is stored. Once there are stored values, a
        // parameter missing among them shows neither value nor unit.
        if (values.empty()) {
            if (auto unit = db->GetUOMDAO()->Get(parameter->GetDefaultUOMCode())) {
                unit_code = unit->uom_code;
                unit_name = ToQString(unit->GetName());
            }
        } else {
            for (const auto& value : values) {
                if (!value || value->parameter_code != parameter->parameter_code)
                    continue;
                if (parameter->IsFileParameter()) {
                    text = ToQString(value->param_value_file_ref);
                } else if (value->uom) {
                    unit_code = value->uom->uom_code;
                    unit_name = ToQString(value->uom->GetName());
                    const int angle = parameter->IsLatitude()    ? ANGLE_LATITUDE
                                      : parameter->IsLongitude() ? ANGLE_LONGITUDE
                                                                 : 0;
                    text = ToQString(ParameterValueText(*value, *value->uom, angle));
                } else {
                    text = ToQString(FloatToText(value->parameter_value));
                }
                // One value per row: the first one with this parameter code is shown.
                break;
            }
        }
        grid->setItem(row, 1, Cell(text, 0, true));
        grid->setItem(row, 2, Cell(unit_name, unit_code, false));
    }
    // These cells carry no code, so ShowUnitList and the detail handlers treat the row as having
    // no parameter.
    if (parameters.empty())
        for (int c = 0; c < 3; ++c)
            grid->setItem(0, c, Cell(QString(), 0, false));
}

// Takes any row number, including the -1 that currentRow() returns without a selection: item()
// then gives null and the result is 0.
int TOpParmGrid::ParameterCodeAt(int row) const {
    const QTableWidgetItem* item = grid->item(row, 0);
    return item ? item->data(CODE_ROLE).toInt() : 0;
}

int TOpParmGrid::UnitCodeAt(int row) const {
    const QTableWidgetItem* item = grid->item(row, 2);
    return item ? item->data(CODE_ROLE).toInt() : 0;
}

// Answers true when there is no database or no such method, since there is nothing to compare.
// Otherwise each row's text is compared together with the unit now shown in it, so a changed unit
// counts as well as a changed number.
bool TOpParmGrid::ValuesUnchanged(const CoordOp& op, int shown_method) const {
    EPSG_DB* db = Database();
    auto method = db && shown_method != 0 ? db->GetCoordOpMethodDAO()->Get(shown_method) : nullptr;
    if (!method)
        return true;
    // Catches stored values the loop would not notice, because it walks the method's parameters
    // only: 3 parameters against 4 stored values is already a difference.
    if (op.parameter_values.size() != method->parameters.size())
        return false;
    for (size_t i = 0; i < method->parameters.size(); ++i) {
        const auto& parameter = method->parameters[i];
        if (!parameter)
            return false;
        const int row = static_cast<int>(i);
        // By code, as the grid places them: the stored order need not be the method's.
        const CoordOpParmVal* stored = nullptr;
        for (const auto& value : op.parameter_values)
            if (value && value->parameter_code == parameter->parameter_code)
                stored = value.get();
        // A code that does not match means the grid is showing another method, or no parameter in
        // this row, so its text says nothing about this value.
        if (!stored || ParameterCodeAt(row) != parameter->parameter_code)
            return false;
        const std::string text = grid->item(row, 1) ? FromQString(grid->item(row, 1)->text()) : std::string();
        auto unit = UnitCodeAt(row) != 0 ? db->GetUOMDAO()->Get(UnitCodeAt(row)) : nullptr;
        if (!ParameterValueMatches(text, unit.get(), parameter->IsFileParameter(), *stored))
            return false;
    }
    return true;
}

// Reads the cells by row position alone, without checking the parameter code in column 0, so the
// grid must be showing this very method. Returns an empty list when the method cannot be found.
std::vector<CoordOpParmValPtr> TOpParmGrid::BuildValues(int operation, int method_code_to_store) const {
    std::vector<CoordOpParmValPtr> values;
    EPSG_DB* db = Database();
    auto method = db ? db->GetCoordOpMethodDAO()->Get(method_code_to_store) : nullptr;
    if (!method)
        return values;
    for (size_t i = 0; i < method->parameters.size(); ++i) {
        const auto& parameter = method->parameters[i];
        if (!parameter)
            continue;
        const int row = static_cast<int>(i);
        auto value = std::make_shared<CoordOpParmVal>();
        value->parameter_code = parameter->parameter_code;
        value->coord_op_code = operation;
        value->coord_op_method_code = method->coord_op_method_code;
        // Comes from the method's definition, as the grid has no cell for it.
        value->param_sign_reversal = parameter->param_sign_reversal;
        const std::string text = grid->item(row, 1) ? FromQString(grid->item(row, 1)->text()) : std::string();
        // A file parameter takes the text as it stands and gets no number and no unit.
        if (parameter->IsFileParameter()) {
            value->param_value_file_ref = text;
        } else {
            auto unit = UnitCodeAt(row) != 0 ? db->GetUOMDAO()->Get(UnitCodeAt(row)) : nullptr;
            value->parameter_value = ReadParameterText(text, unit.get());
            // The code and the object are set from the same lookup so that they agree; a row
            // without a unit gets 0 and null.
            value->uom_code = unit ? unit->uom_code : 0;
            value->uom = unit;
        }
        values.push_back(value);
    }
    return values;
}

// Works out the value cell's edit flag afresh at each click. FillParameterGrid creates these cells
// editable, so this is where a locked window, or a click in another column, turns that off.
void TOpParmGrid::GridClick(int row, int column) {
    grid->setCurrentCell(row, column);
    const bool editable = form && form->IsEditable() && editing;
    if (auto* item = grid->item(row, 1)) {
        const Qt::ItemFlags flags = item->flags();
        item->setFlags(column == 1 && editable ? flags | Qt::ItemIsEditable : flags & ~Qt::ItemIsEditable);
    }
    if (column == 2)
        ShowUnitList();
    else
        HideUnitList();
}

void TOpParmGrid::ShowUnitList() {
    const int row = grid->currentRow();
    // Blank rows have no parameter to give a unit to.
    if (row < 0 || ParameterCodeAt(row) == 0) {
        HideUnitList();
        return;
    }
    const QRect cell = grid->visualRect(grid->model()->index(row, 2));
    // Overlaps the cell by one pixel on each side and is at least 22 high. A cell 100 by 20 at
    // 300, 40 gives a combo box 102 by 22 at 299, 39.
    unit_list->setGeometry(cell.left() - 1, cell.top() - 1, cell.width() + 2, std::max(cell.height() + 2, 22));
    const bool blocked = unit_list->blockSignals(true);
    unit_list->setCurrentIndex(UnitCodeAt(row) != 0 ? unit_list->findData(UnitCodeAt(row)) : -1);
    unit_list->blockSignals(blocked);
    // ParmUnitChange converts from this unit, so it has to be noted before the user can choose
    // another.
    previous_unit = UnitCodeAt(row);
    // In a locked window the combo box still appears and shows the unit, but does not react.
    unit_list->setEnabled(form && form->IsEditable() && editing);
    unit_list->show();
}

// Focus goes to the grid before hiding, because Qt would otherwise pass it on to another widget
// and the keyboard would leave the grid.
void TOpParmGrid::HideUnitList() {
    if (unit_list->isVisible() && unit_list->hasFocus())
        grid->setFocus();
    unit_list->hide();
}

// If the unit is not found, the name and the code are both blank, so the cell never shows one
// without the other.
void TOpParmGrid::SetRowUnit(int row, int unit_code) {
    EPSG_DB* db = Database();
    auto unit = db && unit_code != 0 ? db->GetUOMDAO()->Get(unit_code) : nullptr;
    grid->setItem(row, 2, Cell(unit ? ToQString(unit->GetName()) : QString(), unit ? unit_code : 0, false));
}

// Carries a unit choice into the current row: finds the old and new unit, asks whether the switch
// is allowed, converts the text, then replaces both cells.
void TOpParmGrid::ParmUnitChange() {
    EPSG_DB* db = Database();
    const int row = grid->currentRow();
    if (!db || row < 0)
        return;
    if (!form || !form->IsEditable() || !editing) {
        // A locked window puts the stored values back, which undoes the choice.
        FillParameterGrid(op_code, method_code);
        return;
    }
    const int new_code = unit_list->currentData().toInt();
    auto new_unit = db->GetUOMDAO()->Get(new_code);
    if (!new_unit)
        return;
    auto old_unit = previous_unit != 0 ? db->GetUOMDAO()->Get(previous_unit) : nullptr;
    // A row without a unit has nothing to convert from. Treating the new unit as the old one keeps
    // the text, so 12.5 without a unit becomes 12.5 in the chosen one.
    if (!old_unit)
        old_unit = new_unit;
    QString text = grid->item(row, 1) ? grid->item(row, 1)->text() : QString();
    if (auto parameter = db->GetCoordOpParmDAO()->Get(ParameterCodeAt(row))) {
        // A refused switch returns before any cell is written, so only the combo box has to go
        // back to the old unit.
        if (GetUnitSwitch(*parameter, *old_unit, *new_unit) == UnitSwitch::Refused) {
            const bool blocked = unit_list->blockSignals(true);
            unit_list->setCurrentIndex(unit_list->findData(old_unit->uom_code));
            unit_list->blockSignals(blocked);
            return;
        }
        // After the fallback above both pointers are the same object, and the text is left exactly
        // as typed.
        if (old_unit != new_unit)
            text = ToQString(SwitchUnitText(*parameter, *old_unit, *new_unit, FromQString(text)));
    }
    grid->setItem(row, 1, Cell(text, 0, true));
    SetRowUnit(row, new_unit->uom_code);
    // A second switch in the same row starts from here. Going from metre to foot and then to
    // kilometre, the second step must convert from foot.
    previous_unit = new_unit->uom_code;
}

// Follows the form's setting for detail buttons: when they are hidden, the actions are hidden too
// and no menu opens.
void TOpParmGrid::GridPopupMenuPopup(const QPoint& point) {
    const bool shown = form && form->AreDetailButtonsShown();
    for (QAction* action : GridPopupMenu->actions())
        action->setVisible(shown);
    if (shown)
        GridPopupMenu->popup(grid->viewport()->mapToGlobal(point));
}

void TOpParmGrid::ParmTypeDetailsClick() {
    const int code = ParameterCodeAt(grid->currentRow());
    if (code != 0)
        DBFormFactory::ShowForm(EntityType::CoordOpParm, form, code, Database());
}

void TOpParmGrid::UnitofMeasureDetailsClick() {
    const int code = UnitCodeAt(grid->currentRow());
    if (code != 0)
        DBFormFactory::ShowForm(EntityType::UOM, form, code, Database());
}

// The connection passes only the row, so the column is read from the grid's current cell.
void TOpParmGrid::GridDblClick(int row) {
    if (!form || !form->AreDetailButtonsShown() || row < 0)
        return;
    // Editing the value takes the double click when the window edits.
    if (editing && grid->currentColumn() == 1)
        return;
    const int code = ParameterCodeAt(row);
    if (code != 0)
        DBFormFactory::ShowForm(EntityType::CoordOpParm, form, code, Database());
}

bool TOpParmGrid::eventFilter(QObject* watched, QEvent* event) {
    // The view gets its size from the window's layout after the window's own resize.
    if (event->type() == QEvent::Resize && watched == viewport)
        SetGridColumnWidths();
    // Return or Enter in the grid moves into a visible unit list and opens it; Escape in the list
    // leads back to the grid. Returning true ends the handling, so the key does nothing further in
    // the watched widget.
    if (event->type() == QEvent::KeyPress && (watched == grid || watched == unit_list)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == grid && unit_list->isVisible() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            unit_list->setFocus();
            unit_list->showPopup();
            return true;
        }
        if (watched == unit_list && key->key() == Qt::Key_Escape) {
            grid->setFocus();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace Gui
