/*
 * Drives the mediators that wrap a QComboBox and checks how requested row indexes are limited, how
 * integer tags are selected and read back, how the fixed No/Yes pair maps to a bool, and how wheel
 * events are ignored on request. A test makes a box on the stack, attaches a mediator to it and
 * acts on the mediator; the outcome is then read from the mediator or straight from the box.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

#include "gui/ComboMediators.h"

namespace {

TEST(ComboMediatorTest, IndexRequests) {
    struct Case {
        int count;
        int requested;
        int selected;
    };
    // -1 is kept as "no selection", while other indexes outside the rows fall back to row 0: with
    // 3 items -2, 3 and 99 give 0. An empty box reads -1 whatever was asked.
    const Case cases[] = {
        {3, 2, 2}, {3, -1, -1}, {3, -2, 0}, {3, 3, 0}, {3, 99, 0}, {0, 3, -1}, {0, -1, -1},
    };
    for (const Case& c : cases) {
        QComboBox box;
        Gui::SingleColumnComboMediator combo(&box);
        for (int i = 0; i < c.count; ++i) combo.AddItem("item", 10 + i);
        // With 3 items this selects row 1, so the request that follows starts from a known row.
        // The inner condition replaces a count of 0 by 1, as a remainder by zero is undefined.
        combo.SetItemIndex(1 % (c.count ? c.count : 1));
        combo.SetItemIndex(c.requested);
        EXPECT_EQ(combo.GetItemIndex(), c.selected) << c.count << " items, asked " << c.requested;
    }
    EXPECT_EQ(Gui::GetComboIndexFor(3, 0), 0);  // an empty box is asked for its first row
}

TEST(ComboMediatorTest, TagsSelectAndReadBack) {
    QComboBox box;
    Gui::SingleColumnComboMediator combo(&box);
    combo.BeginUpdate();
    combo.AddItem("Never", 0);
    combo.AddItem("Daily", 1);
    combo.AddItem("Weekly", 7);
    combo.AddItem("Also weekly", 7);
    combo.AddItem("Odd", -1);
    combo.SetItemIndex(0);
    combo.EndUpdate();

    struct Case {
        int tag;
        int defaultIndex;
        int index;
        int selectedTag;
    };
    const Case cases[] = {
        {1, 0, 1, 1},
        {7, 0, 2, 7},    // the earlier of two
        {3, 4, 4, -1},   // unknown tag keeps the default; an item tagged -1 reads like none
        {3, 9, 0, 0},    // the default itself out of range
        {3, -1, -1, -1}, // nothing selected
    };
    for (const Case& c : cases) {
        combo.SelectByTag(c.tag, c.defaultIndex);
        EXPECT_EQ(combo.GetItemIndex(), c.index) << "tag " << c.tag;
        EXPECT_EQ(combo.GetSelectedTag(), c.selectedTag) << "tag " << c.tag;
    }

    // Replaces the five tagged rows, and the new row 1 carries tag 0, not the -1 read when nothing
    // is selected.
    combo.SetItems({"a", "b"});
    EXPECT_EQ(combo.GetCount(), 2);
    combo.SetItemIndex(1);
    EXPECT_EQ(combo.GetSelectedTag(), 0);
}

TEST(ComboMediatorTest, YesNo) {
    QComboBox box;
    Gui::YesNoSingleColumnComboMediator combo(&box);
    EXPECT_EQ(box.itemText(0), "No");
    EXPECT_EQ(box.itemText(1), "Yes");
    // With the selection cleared neither answer is chosen, and that has to read as false.
    combo.SetItemIndex(-1);
    EXPECT_FALSE(combo.GetValue());
    combo.SetValue(true);
    EXPECT_TRUE(combo.GetValue());
    EXPECT_EQ(box.currentIndex(), 1);
    combo.SetValue(false);
    EXPECT_EQ(box.currentIndex(), 0);
}

TEST(ComboMediatorTest, MouseWheelCanBeSwitchedOff) {
    QComboBox box;
    Gui::SingleColumnComboMediator combo(&box);
    combo.SetItems({"a", "b", "c"});
    combo.SetItemIndex(0);
    auto wheelDown = [&box] {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&box, &event);
    };
    wheelDown();
    EXPECT_EQ(box.currentIndex(), 1);
    combo.DisableMouseWheel();
    wheelDown();
    EXPECT_EQ(box.currentIndex(), 1);
}

}  // namespace
