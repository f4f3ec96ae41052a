/*
 * Checks the helpers that read numbers, texts and check states from controls, show or hide a pair
 * of controls, and scroll a grid to a cell. The scroll rule is tested first as plain arithmetic on
 * a top-left cell and then on a real table widget, where pixels decide what is in view.
 */
#include "gui/ControlUtils.h"
#include "gui/GridUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

TEST(ControlUtils, NumbersAndTextsFromControls) {
    QLineEdit edit;
    // Surrounding blanks, tabs and line ends are dropped, and the whole rest must be a number,
    // else the default -1 comes back. "2.5" is therefore no integer, and "2,5" is neither, as the
    // decimal sign is a point.
    const struct {
        const char* text;
        int integer;   // default -1
        double real;   // default -1
    } cases[] = {{" 12 ", 12, 12.0}, {"12a", -1, -1}, {"", -1, -1}, {"\t2.5\r\n", -1, 2.5}, {"2,5", -1, -1}};
    for (const auto& c : cases) {
        edit.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(Utils::GetControlInt(&edit, -1), c.integer) << c.text;
        EXPECT_EQ(Utils::GetControlDouble(&edit, -1), c.real) << c.text;
    }
    QComboBox combo;
    combo.addItems({"first", " Zürich "});
    combo.setCurrentIndex(1);
    EXPECT_EQ(Utils::GetControlText(&combo), "Z\xC3\xBCrich");
    QLabel label(" 7 ");
    EXPECT_EQ(Utils::GetControlInt(&label, 0), 7);
    EXPECT_EQ(Utils::GetControlText(nullptr), "");

    QCheckBox box;
    EXPECT_FALSE(Utils::IsChecked(&box));
    box.setChecked(true);
    EXPECT_TRUE(Utils::IsChecked(&box));
    EXPECT_FALSE(Utils::IsChecked(nullptr));

    QWidget parent;
    auto* second = new QLabel(&parent);
    // isVisible() stays false for a child of a hidden window, so the parent has to be up first.
    parent.show();
    Utils::SetControlsVisible(nullptr, second, false);
    EXPECT_FALSE(second->isVisible());
    Utils::SetControlsVisible(nullptr, second, true);
    EXPECT_TRUE(second->isVisible());
}

TEST(GridUtils, ScrollsOnlyWhenTheCellIsOutOfView) {
    // The view starts at row 10, column 5. The far edge counts as in view: row 10 + 20 = 30 stays
    // and 31 scrolls, column 5 + 8 = 13 stays and 14 scrolls. The two axes move independently, and
    // a scrolled axis starts at the asked cell.
    const struct {
        int row;
        int column;
        int top;
        int left;
    } cases[] = {{10, 5, 10, 5}, {30, 5, 10, 5},  {31, 5, 31, 5},  {9, 5, 9, 5},
                 {20, 13, 10, 5}, {20, 14, 10, 14}, {20, 4, 10, 4}};
    for (const auto& c : cases) {
        const Utils::GridScroll s = Utils::GridScrollForCell({10, 5}, 20, 8, c.row, c.column);
        EXPECT_EQ(s.TopRow, c.top) << c.row;
        EXPECT_EQ(s.LeftColumn, c.left) << c.column;
    }
}

TEST(GridUtils, ScrollsATableView) {
    QTableWidget grid(200, 50);
    grid.verticalHeader()->setDefaultSectionSize(20);
    grid.horizontalHeader()->setDefaultSectionSize(50);
    grid.resize(400, 300);
    grid.show();
    // At 20 pixels a row and 50 a column the 400 by 300 widget shows several of both, so two rows
    // and one column further is still in view.
    Utils::ScrollGridToCell(&grid, 120, 30);
    EXPECT_EQ(grid.rowAt(0), 120);
    EXPECT_EQ(grid.columnAt(0), 30);
    Utils::ScrollGridToCell(&grid, 122, 31);  // in view: stays
    EXPECT_EQ(grid.rowAt(0), 120);
    EXPECT_EQ(grid.columnAt(0), 30);
    Utils::ScrollGridToCell(&grid, 3, 0);
    EXPECT_EQ(grid.rowAt(0), 3);
    EXPECT_EQ(grid.columnAt(0), 0);
}

}  // namespace
