#pragma once
// The data grid's model: the record table of the shown line, its row numbers in the vertical
// header. Cells are made when the view asks for them, so a line of any length opens at once.
#include "database/RecordTable.h"

#include <QAbstractTableModel>

class TRecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TRecordTableModel(QObject* parent = nullptr);

    Database::RecordTable& Table() { return table_; }
    const Database::RecordTable& Table() const { return table_; }
    // Shows the line (null: nothing).
    void Load(const Domain::SPS::TLineData* line);
    // Call around direct changes of the table so that the views follow.
    void BeginChange() { beginResetModel(); }
    void EndChange() { endResetModel(); }
    void DeleteRows(int first, int count);
    // Table cells of a view rectangle changed.
    void CellsChanged(int top, int left, int bottom, int right);

    // View columns are table columns from 1: the table's column 0 is the vertical header.
    static int TableColumn(int viewColumn) { return viewColumn + 1; }
    static int ViewColumn(int tableColumn) { return tableColumn - 1; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A cell now holds another text than before.
    void CellEdited();

private:
    Database::RecordTable table_;
};
