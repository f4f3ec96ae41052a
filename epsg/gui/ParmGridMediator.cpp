/*
 * Shows parameters in a three-column table and keeps their codes beside it in two vectors, where
 * index i belongs to grid row i. GetMethodRows and GetOperationRows turn database entities into
 * plain rows, and ShowRows is the one place that writes them to the table and rebuilds both
 * vectors. The delegate edits the unit column and writes the chosen code into the mediator's
 * vector through a pointer. GetParameterValues and GetEmptyParameterNames read the result back
 * from the cells and vectors.
 */
#include "epsg/gui/ParmGridMediator.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>

#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoMethods.h"
#include "epsg/db/EPSGDaoUOM.h"
#include "epsg/db/EPSG_DB.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/DBForm.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/ListMediators.h"

namespace Gui {

using namespace Domain::EPSG;

// Gives one row per parameter with its default unit and sets no value. An unknown method or a
// missing database gives no rows.
std::vector<ParmGridRow> GetMethodRows(EPSG_DB* db, int method_code) {
    std::vector<ParmGridRow> rows;
    auto method = db ? db->GetCoordOpMethodDAO()->Get(method_code) : nullptr;
    if (!method)
        return rows;
    for (const auto& parameter : method->parameters) {
        if (!parameter)
            continue;
        ParmGridRow row;
        row.parameter_code = parameter->parameter_code;
        row.name = parameter->parameter_name;
        if (auto unit = db->GetUOMDAO()->Get(parameter->GetDefaultUOMCode())) {
            row.unit_code = unit->uom_code;
            row.unit_name = unit->GetName();
        }
        rows.push_back(row);
    }
    return rows;
}

// Starts from the method's rows and lays the stored values over them, so a parameter without a
// stored value keeps its default unit and an empty value.
std::vector<ParmGridRow> GetOperationRows(EPSG_DB* db, int operation_code) {
    auto op = db ? db->GetCoordOpDAO()->Get(operation_code) : nullptr;
    if (!op)
        return {};
    std::vector<ParmGridRow> rows = GetMethodRows(db, op->coord_op_method_code);
    // By code: stored values need not come in the method's order, and a value of a parameter the
    // method does not use must not land on another parameter's row.
    for (const auto& value : op->parameter_values) {
        if (!value)
            continue;
        for (ParmGridRow& row : rows) {
            if (row.parameter_code != value->parameter_code)
                continue;
            row.value = value->GetValueText();
            // A value stored without a unit also clears the default unit, which would otherwise be
            // shown as if it belonged to the value.
            row.unit_code = value->uom ? value->uom->uom_code : 0;
            row.unit_name = value->uom ? value->uom->GetName() : std::string();
            break;
        }
    }
    return rows;
}

// The code vector is borrowed from the mediator. It must stay the same object for as long as the
// delegate is used; its contents may be replaced.
UnitComboDelegate::UnitComboDelegate(QObject* parent, EPSG_DB* db, std::vector<int>* codes)
    : QStyledItemDelegate(parent), database(db), unit_codes(codes) {}

QWidget* UnitComboDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    // Only the unit column gets a combo box; other columns use Qt's standard editor, which is why
    // the two methods below test the editor's type.
    if (index.column() != 2)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new ColumnComboBox(parent);
    combo->resize(option.rect.width(), option.rect.height());
    // Needed only for filling: the mediator goes at the end of this call and the combo box lives
    // on as the editor. The list is read from the database each time an editor opens.
    ColumnComboMediator mediator(combo, MediatorLayout::Plain);
    mediator.FillAll(database ? database->GetDAO(EntityType::UOM) : nullptr);
    return combo;
}

void UnitComboDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = qobject_cast<ColumnComboBox*>(editor);
    if (!combo) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const size_t row = static_cast<size_t>(index.row());
    ColumnComboMediator mediator(combo, MediatorLayout::Plain);
    // A row without an entry in the vector selects code 0.
    mediator.SelectCode(row < unit_codes->size() ? (*unit_codes)[row] : 0);
}

void UnitComboDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* combo = qobject_cast<ColumnComboBox*>(editor);
    if (!combo) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    ColumnComboMediator mediator(combo, MediatorLayout::Plain);
    const size_t row = static_cast<size_t>(index.row());
    // The code is stored before the cell text changes, so whoever reacts to the model's change
    // signal already finds the new code. The table holds only the name, which makes the vector the
    // sole place for the code. The number in the value column is not converted.
    if (row < unit_codes->size())
        (*unit_codes)[row] = mediator.GetSelectedCode();
    model->setData(index, ToQString(mediator.GetSelectedName()));
}

ParmGridMediator::ParmGridMediator(QTableWidget* table, EPSG_DB* db) : QObject(table), grid(table), database(db) {
    grid->clear();
    grid->setColumnCount(3);
    grid->setHorizontalHeaderLabels({"Type", "Value / File", "Units"});
    grid->verticalHeader()->hide();
    // A table 620 wide gives three columns of 200; the last one then stretches over what remains.
    const int width = (grid->width() - 20) / 3;
    for (int c = 0; c < 3; ++c)
        grid->setColumnWidth(c, width);
    grid->horizontalHeader()->setStretchLastSection(true);
    // Qt does not take ownership of an item delegate, so the grid is made its parent.
    delegate = new UnitComboDelegate(grid, db, &unit_codes);
    grid->setItemDelegate(delegate);
    // Has no parent because the unique_ptr owns it; a Qt parent would be a second owner.
    popup = std::make_unique<QMenu>();
    popup->addAction("Parameter Type Details", this, [this] { ParameterDetailsClick(); });
    popup->addAction("Unit of Measure Details", this, [this] { UnitDetailsClick(); });
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) { popup->popup(grid->viewport()->mapToGlobal(point)); });
    ShowEmpty();
}

ParmGridMediator::~ParmGridMediator() = default;

// The delegate keeps its own database pointer, so both must change together. The rows on display
// are not reloaded.
void ParmGridMediator::SetDatabase(EPSG_DB* db) {
    database = db;
    delegate->SetDatabase(db);
}

// Edit flags are set only in ShowRows, so the rows are read back from the table and shown again
// with what the user has typed. They are gathered into a separate list first, because ShowRows
// begins by clearing the code vectors.
void ParmGridMediator::SetReadOnly(bool value) {
    read_only = value;
    ShowRows([this] {
        std::vector<ParmGridRow> rows;
        for (size_t i = 0; i < parameter_codes.size(); ++i) {
            ParmGridRow row;
            row.parameter_code = parameter_codes[i];
            row.name = FromQString(grid->item(static_cast<int>(i), 0)->text());
            row.value = FromQString(grid->item(static_cast<int>(i), 1)->text());
            row.unit_code = unit_codes[i];
            row.unit_name = FromQString(grid->item(static_cast<int>(i), 2)->text());
            rows.push_back(row);
        }
        return rows;
    }());
}

void ParmGridMediator::ShowEmpty() { ShowRows({}); }

void ParmGridMediator::ShowMethodParameters(int method_code) { ShowRows(GetMethodRows(database, method_code)); }

void ParmGridMediator::ShowOperationParameters(int operation_code) {
    ShowRows(GetOperationRows(database, operation_code));
}

void ParmGridMediator::ShowRows(const std::vector<ParmGridRow>& rows) {
    // Both vectors are emptied and refilled together, which keeps them equal in length and in step
    // with the rows. For an empty list they stay empty although the table shows one row.
    parameter_codes.clear();
    unit_codes.clear();
    // The header is the table's own; a blank row stands for "no parameters".
    grid->setRowCount(rows.empty() ? 1 : static_cast<int>(rows.size()));
    for (int c = 0; c < 3; ++c)
        grid->setItem(0, c, new QTableWidgetItem());
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i);
        auto* name = new QTableWidgetItem(ToQString(rows[i].name));
        // The parameter name is locked in both modes; read_only decides only about the value and
        // the unit.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        auto* value = new QTableWidgetItem(ToQString(rows[i].value));
        auto* unit = new QTableWidgetItem(ToQString(rows[i].unit_name));
        if (read_only) {
            value->setFlags(value->flags() & ~Qt::ItemIsEditable);
            unit->setFlags(unit->flags() & ~Qt::ItemIsEditable);
        }
        grid->setItem(r, 0, name);
        grid->setItem(r, 1, value);
        grid->setItem(r, 2, unit);
        parameter_codes.push_back(rows[i].parameter_code);
        unit_codes.push_back(rows[i].unit_code);
    }
    // The placeholder is enabled only, so it can be neither selected nor edited.
    if (rows.empty())
        for (int c = 0; c < 3; ++c)
            grid->item(0, c)->setFlags(Qt::ItemIsEnabled);
}

// Walks the codes and not the table rows, which leaves out the blank placeholder. Values are
// returned as the text in the cell, not as numbers.
std::map<int, ParmOptions> ParmGridMediator::GetParameterValues() const {
    std::map<int, ParmOptions> values;
    for (size_t i = 0; i < parameter_codes.size(); ++i) {
        ParmOptions& options = values[parameter_codes[i]];
        options.value = FromQString(grid->item(static_cast<int>(i), 1)->text());
        options.uom_code = unit_codes[i];
    }
    return values;
}

std::vector<std::string> ParmGridMediator::GetEmptyParameterNames() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < parameter_codes.size(); ++i) {
        const int row = static_cast<int>(i);
        // Text made only of spaces counts as empty.
        if (grid->item(row, 1)->text().trimmed().isEmpty())
            names.push_back(FromQString(grid->item(row, 0)->text()));
    }
    return names;
}

// Changes the code and the displayed name but leaves the value as it is. Rows outside the vector,
// including the blank placeholder, are ignored.
void ParmGridMediator::SetRowUnit(int row, int unit_code) {
    const size_t i = static_cast<size_t>(row);
    if (row < 0 || i >= unit_codes.size())
        return;
    unit_codes[i] = unit_code;
    auto unit = database ? database->GetUOMDAO()->Get(unit_code) : nullptr;
    grid->item(row, 2)->setText(unit ? ToQString(unit->GetName()) : QString());
}

void ParmGridMediator::ParameterDetailsClick() {
    const int row = grid->currentRow();
    // Covers both no current row (-1) and the blank placeholder, which has no code behind it. The
    // sign is tested first because -1 cast to size_t would be a huge number.
    if (row < 0 || static_cast<size_t>(row) >= parameter_codes.size())
        return;
    DBFormFactory::ShowForm(EntityType::CoordOpParm, grid, parameter_codes[static_cast<size_t>(row)], database);
}

void ParmGridMediator::UnitDetailsClick() {
    const int row = grid->currentRow();
    if (row < 0 || static_cast<size_t>(row) >= unit_codes.size())
        return;
    DBFormFactory::ShowForm(EntityType::UOM, grid, unit_codes[static_cast<size_t>(row)], database);
}

}  // namespace Gui
