/*
 * Checks the mediators that fill column combos and list boxes with entity rows, and the free
 * functions that work out their column widths, refill position and layout. The widget tests build
 * a control, attach a mediator, fill it through SetItems and read back the selection through the
 * mediator or the cells through the control's model. The last two tests cover the lifetime of the
 * image form that the mediators share and the choice of a database through a group of radio
 * buttons.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QRadioButton>
#include "epsg/gui/EntityListModel.h"
#include <QWidget>

#include "epsg/db/EPSG_DB.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/EPSGImages.h"
#include "epsg/gui/ListMediators.h"

using namespace Gui;
using Domain::EPSG::EntitySummary;

namespace {

// The kind travels in the description field, which the CRS layout shows shortened in a column of
// its own.
EntitySummary Row(int code, const std::string& name, const std::string& kind = "projected", bool deprecated = false) {
    EntitySummary summary;
    summary.code = code;
    summary.name = name;
    summary.description = kind;
    summary.deprecated = deprecated;
    return summary;
}

// Codes count up from 1000 with the row, so Rows(5) holds 1000 to 1004 and code 1002 is named "Row
// 2". A shorter list is a prefix of a longer one.
std::vector<EntitySummary> Rows(int count) {
    std::vector<EntitySummary> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(Row(1000 + i, "Row " + std::to_string(i)));
    return rows;
}

}  // namespace

TEST(ListMediatorRules, ColumnWidthsFollowTheControlWidth) {
    // The four widths add up to the control's width less 20 pixels: 280 of 300 and 980 of 1000. Of
    // the 700 pixels gained between the two cases, the name column takes 550.
    struct Case {
        int width;
        int code, name, extra, image;
    } cases[] = {{300, 40, 180, 40, 20}, {1000, 100, 730, 100, 50}};
    for (const Case& c : cases) {
        const ColumnWidths w = ComputeColumnWidths(GetLayoutOptions(1), c.width);
        EXPECT_EQ(w.code, c.code) << c.width;
        EXPECT_EQ(w.name, c.name) << c.width;
        EXPECT_EQ(w.extra, c.extra) << c.width;
        EXPECT_EQ(w.trailing_image, c.image) << c.width;
    }
}

TEST(ListMediatorRules, RefillKeepsTheRowWhileItIsStillThere) {
    // Index 3 of 3 rows is one past the end and falls back to row 0; without rows the answer is
    // -1. An old index of -1 means nothing was selected and stays so, while -2 with 4 rows gives
    // 0.
    struct Case {
        int old_index, count, expected;
    } cases[] = {{3, 4, 3}, {3, 3, 0}, {3, 0, -1}, {-1, 4, -1}, {-2, 4, 0}, {0, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetRefillIndex(c.old_index, c.count), c.expected) << c.old_index << " of " << c.count;
}

TEST(ListMediatorRules, UnknownLayoutSwitchesNothing) {
    const ColumnOptions options = GetLayoutOptions(7);
    EXPECT_EQ(options.code_position, 0);
    EXPECT_EQ(options.name_position, 0);
    EXPECT_TRUE(options.trailing_image);
    EXPECT_FALSE(options.extra);
}

TEST(ListMediators, RefillAndSelectCodeOnAColumnCombo) {
    ColumnComboBox combo;
    combo.resize(300, 24);
    CRS_ColumnComboMediator mediator(&combo, nullptr);
    EXPECT_EQ(mediator.GetSelectedCode(), 0);
    EXPECT_EQ(mediator.GetSelectedName(), "");
    mediator.SetItems(Rows(5));
    mediator.SetItemIndex(3);
    mediator.SetItems(Rows(4));
    EXPECT_EQ(mediator.GetItemIndex(), 3);
    // Row 3 is gone now, so the selection moves to the first row, not to the last one left.
    mediator.SetItems(Rows(3));
    EXPECT_EQ(mediator.GetItemIndex(), 0);
    mediator.SelectCode(1002);
    EXPECT_EQ(mediator.GetSelectedCode(), 1002);
    EXPECT_EQ(mediator.GetSelectedName(), "Row 2");
    mediator.SelectCode(424242);
    EXPECT_EQ(mediator.GetSelectedCode(), 1002) << "an unknown code changes nothing";
    // Code 0 clears the selection, unlike the unknown code above, which leaves it alone.
    mediator.SelectCode(0);
    EXPECT_EQ(mediator.GetItemIndex(), -1);
    mediator.SetItems(Rows(5));
    EXPECT_EQ(mediator.GetItemIndex(), -1) << "an unselected list stays unselected";
    mediator.SetItems({});
    EXPECT_EQ(mediator.GetItemIndex(), -1);
    // A row outside the list gives code 0 instead of an error.
    EXPECT_EQ(mediator.GetCode(7), 0);
}

TEST(ListMediators, DiffersFromIgnoresCaseAndNeedsASelection) {
    ColumnComboBox combo;
    ColumnComboMediator mediator(&combo, MediatorLayout::Plain);
    mediator.SetItems({Row(9001, "metre")});
    mediator.SetItemIndex(-1);
    // Without a selected row there is nothing to compare, so the answer is false although code and
    // name both differ.
    EXPECT_FALSE(mediator.DiffersFrom(9002, "foot"));
    mediator.SetItemIndex(0);
    EXPECT_FALSE(mediator.DiffersFrom(9001, "METRE"));
    // The code is the same here, so the longer name alone makes the difference.
    EXPECT_TRUE(mediator.DiffersFrom(9001, "metres"));
    EXPECT_TRUE(mediator.DiffersFromCode(9002));
}

TEST(ListMediators, RowsShowNumbersKindAndDeprecatedMark) {
    ColumnListBox steps_list;
    ColumnListBoxMediator steps(&steps_list, MediatorLayout::Steps);
    steps.SetItems({Row(1, "a"), Row(2, "b")});
    EntityListModel* model = steps_list.GetModel();
    EXPECT_EQ(model->index(0, 0).data().toString(), "0:");
    EXPECT_EQ(model->index(1, 0).data().toString(), "1:");
    // The shown numbers count rows from 0 and are not codes: row 1 reads "1:" but holds code 2.
    EXPECT_EQ(steps.GetCode(1), 2);

    ColumnComboBox combo;
    CRS_ColumnComboMediator crs(&combo, nullptr);
    crs.SetItems({Row(27700, "OSGB36 / British National Grid", "projected", true)});
    EntityListModel* crs_model = combo.GetModel();
    EXPECT_EQ(crs_model->index(0, 2).data().toString(), "proj");
    EXPECT_FALSE(crs_model->index(0, 3).data(Qt::DecorationRole).value<QIcon>().isNull()) << "the deprecated image in the last column";
}

// The integrity layout has an image column before the code: resizing must widen its name column,
// not the code column that sits at the name's text position.
TEST(ListMediators, IntegrityLayoutResizesItsOwnNameColumn) {
    ColumnComboBox combo;
    combo.resize(300, 24);
    CRSIntegrity_ColumnComboMediator mediator(&combo, nullptr);
    QTreeView* view = combo.GetView();
    // Taken before the combo grows, as the value that the code column must still have after
    // ResizeColumns.
    const int code_width = view->columnWidth(1);
    combo.resize(1000, 24);
    mediator.ResizeColumns();
    EXPECT_EQ(view->columnWidth(1), code_width);
    EXPECT_EQ(view->columnWidth(2), ComputeColumnWidths(GetLayoutOptions(2), 1000).name);
    mediator.SetItems({Row(27700, "OSGB36")});
    mediator.SetItemIndex(0);
    EXPECT_EQ(mediator.GetSelectedCode(), 27700);
    EXPECT_EQ(mediator.GetSelectedName(), "OSGB36");
}

TEST(EPSGImages, TheSharedImagesLiveWhileAnyoneUsesThem) {
    // Holds only if no mediator from an earlier test is still alive, since the form is shared by
    // the whole process.
    ASSERT_EQ(TEPSG_ImagesForm::Instance(), nullptr);
    auto first = std::make_unique<ColumnComboBox>();
    auto second = std::make_unique<ColumnComboBox>();
    auto a = std::make_unique<ColumnComboMediator>(first.get(), MediatorLayout::Plain);
    auto b = std::make_unique<CRS_ColumnComboMediator>(second.get(), nullptr);
    TEPSG_ImagesForm* images = TEPSG_ImagesForm::Instance();
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->GetList(EPSGImageList::DB96).size(), 4u);
    EXPECT_EQ(images->GetList(EPSGImageList::IntegrityStatus16).size(), 3u);
    // The second mediator still uses the images, so the same form must remain; it goes when that
    // one is destroyed too.
    a.reset();
    EXPECT_EQ(TEPSG_ImagesForm::Instance(), images);
    b.reset();
    EXPECT_EQ(TEPSG_ImagesForm::Instance(), nullptr);
    ColumnComboMediator c(first.get(), MediatorLayout::Plain);
    EXPECT_NE(TEPSG_ImagesForm::Instance(), nullptr);
}

// The button ids 0 to 2 follow the order of the database arguments. The third database is null, so
// button 2 is disabled, the user database at 1 is the last one present, and SelectKind(2) leaves
// the choice as it was.
TEST(DBSelectionMediator, MissingDatabasesAreDisabledAndTheLastPresentIsChosen) {
    Domain::EPSG::EPSG_DB reference(Domain::EPSG::EPSG_DB_REFERENCE, "", "", true, true);
    Domain::EPSG::EPSG_DB user(Domain::EPSG::EPSG_DB_USER, "", "", true, false);
    QWidget panel;
    QButtonGroup group;
    for (int i = 0; i < 3; ++i)
        group.addButton(new QRadioButton(&panel), i);
    DBSelectionMediator mediator(&group, &reference, &user, nullptr);
    EXPECT_FALSE(group.button(2)->isEnabled());
    EXPECT_EQ(mediator.GetSelectedDB(), &user);
    mediator.SelectKind(2);
    EXPECT_EQ(mediator.GetSelectedDB(), &user);
    mediator.SelectKind(0);
    EXPECT_EQ(mediator.GetSelectedDB(), &reference);
}
