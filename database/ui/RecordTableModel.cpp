/*
 * Puts a RecordTable behind Qt's model interface, so that a view reads and edits the shown line
 * cell by cell. View columns are shifted by one through TableColumn, while rows map directly.
 * Changes are announced by the matching begin and end calls or by dataChanged, and an edit through
 * setData also raises CellEdited.
 */
#include "database/ui/RecordTableModel.h"

#include "domain/SPSLineData.h"

TRecordTableModel::TRecordTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void TRecordTableModel::Load(const Domain::SPS::TLineData* line) {
    beginResetModel();
    if (line)
        table_.Load(*line);
    else
        table_.Clear();
    endResetModel();
}

void TRecordTableModel::DeleteRows(int first, int count) {
    if (count <= 0)
        return;
    // Qt expects an inclusive last row: 3 rows from row 5 are rows 5 to 7, hence the - 1.
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    table_.DeleteRows(first, count);
    endRemoveRows();
    // The row numbers below moved.
    emit headerDataChanged(Qt::Vertical, first, table_.RowCount() - 1);
}

void TRecordTableModel::CellsChanged(int top, int left, int bottom, int right) {
    if (top <= bottom && left <= right)
        emit dataChanged(index(top, left), index(bottom, right));
}

int TRecordTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.RowCount(); }

int TRecordTableModel::columnCount(const QModelIndex& parent) const {
    // The table's column 0 is not a view column; max keeps an empty table at 0 instead of -1.
    return parent.isValid() ? 0 : std::max(table_.ColumnCount() - 1, 0);
}

QVariant TRecordTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return QString::fromStdString(table_.Cell(index.row(), TableColumn(index.column())));
}

bool TRecordTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int col = TableColumn(index.column());
    const std::string text = value.toString().toStdString();
    // An unchanged text counts as success but raises no signal, so leaving an editor without a
    // change is not reported as an edit.
    if (table_.Cell(index.row(), col) == text)
        return true;
    table_.SetCell(index.row(), col, text);
    emit dataChanged(index, index);
    emit CellEdited();
    return true;
}

QVariant TRecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return QString::fromStdString(table_.Title(TableColumn(section)));
}

Qt::ItemFlags TRecordTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}
