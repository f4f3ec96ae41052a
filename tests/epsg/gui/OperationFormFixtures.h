#pragma once
// Helpers of the CRS and coordinate operation window tests: picking a list entry as the user does,
// finding a code's row, and reading stored columns back with SQL.
#include <string>

#include <QComboBox>
#include "epsg/gui/EntityListModel.h"

#include "db/SQLiteWrapper.h"
#include "epsg/db/EPSG_DB.h"
#include "epsg/gui/ColumnControls.h"

namespace OpForms {

inline void Pick(QComboBox* combo, int row) {
    combo->setCurrentIndex(row);
    emit combo->activated(row);
}

// The row of a code in a column list (the column that holds it depends on the list's layout).
inline int RowOfCode(Gui::ColumnComboBox* combo, int code) {
    const Gui::EntityListModel* model = combo->GetModel();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->index(row, column).data().toString() == QString::number(code))
                return row;
    return -1;
}

// The first column of the first row of a query, as text; empty without a row.
inline std::string StoredText(Domain::EPSG::EPSG_DB& db, const std::string& sql) {
    auto result = db.GetConnection()->Query(sql);
    return result ? result->ColumnText(0) : std::string();
}

}  // namespace OpForms
