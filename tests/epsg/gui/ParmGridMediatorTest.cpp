/*
 * Checks the grid that shows a method's or an operation's parameters, on a working copy of the
 * reference database. A mediator fills a table widget, and GetParameterValues returns the rows as
 * a map keyed by parameter code, which the tests read back.
 */
#include <gtest/gtest.h>

#include <QTableWidget>
#include <algorithm>

#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/gui/ParmGridMediator.h"
#include "tests/epsg/gui/GeoWinFixtures.h"

using namespace Gui;
using namespace Domain::EPSG;

using ParmGrid = WorkingDBTest;

TEST_F(ParmGrid, AMethodGivesOneEditableRowPerParameterWithItsDefaultUnit) {
    QTableWidget table;
    table.resize(320, 200);
    ParmGridMediator grid(&table, working.get());
    EXPECT_EQ(table.columnWidth(0), 100);
    EXPECT_TRUE(grid.GetParameterValues().empty());
    grid.ShowMethodParameters(9807);  // Transverse Mercator
    ASSERT_EQ(table.rowCount(), 5);
    EXPECT_EQ(table.item(0, 0)->text(), "Latitude of natural origin");
    EXPECT_FALSE(table.item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(table.item(0, 1)->flags() & Qt::ItemIsEditable);
    auto values = grid.GetParameterValues();
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[8805].uom_code, 9201);
    EXPECT_EQ(values[8806].uom_code, 9001);
    // Rows count from 0, so row 1 is the second parameter, 8802; row 0 must keep its unit.
    grid.SetRowUnit(1, 9102);
    values = grid.GetParameterValues();
    EXPECT_EQ(values[8802].uom_code, 9102);
    EXPECT_EQ(values[8801].uom_code, grid.GetUnitCodes()[0]) << "only that row's unit changed";
    grid.SetReadOnly(true);
    EXPECT_FALSE(table.item(0, 1)->flags() & Qt::ItemIsEditable);
    // An unknown method empties the grid instead of leaving the rows of the previous one.
    grid.ShowMethodParameters(424242);
    EXPECT_TRUE(grid.GetParameterValues().empty());
}

// Values go to the row of their parameter code, whatever order they are stored in.
TEST_F(ParmGrid, OperationValuesArePlacedByParameterCode) {
    auto op = working->GetCoordOpDAO()->Get(19916);  // British National Grid
    ASSERT_TRUE(op);
    // The operation is changed in memory and not saved, so the reversed order and the stray value
    // reach the grid only if the DAO hands it this same object.
    std::reverse(op->parameter_values.begin(), op->parameter_values.end());
    auto stray = std::make_shared<CoordOpParmVal>();
    stray->parameter_code = 8901;  // not a parameter of Transverse Mercator
    stray->parameter_value = 99;
    op->parameter_values.insert(op->parameter_values.begin(), stray);
    QTableWidget table;
    ParmGridMediator grid(&table, working.get());
    grid.ShowOperationParameters(19916);
    auto values = grid.GetParameterValues();
    ASSERT_EQ(values.size(), 5u);
    // A value whose code has no row in the method is dropped, not added as a sixth row.
    EXPECT_EQ(values.count(8901), 0u);
    EXPECT_DOUBLE_EQ(std::stod(values[8801].value), 49);
    EXPECT_DOUBLE_EQ(std::stod(values[8802].value), -2);
    EXPECT_DOUBLE_EQ(std::stod(values[8806].value), 400000);
    EXPECT_DOUBLE_EQ(std::stod(values[8807].value), -100000);
    EXPECT_EQ(values[8806].uom_code, 9001);
}
