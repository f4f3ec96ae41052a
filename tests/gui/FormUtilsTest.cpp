/*
 * Checks where a form is placed relative to another form or the main form, and how lengths scale
 * with screen density.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "gui/FormUtils.h"

namespace {

TEST(FormPlacementTest, NearAnotherForm) {
    QWidget reference;
    reference.move(100, 200);
    QWidget form;
    struct Case {
        int dx, dy;
        QPoint expected;
    };
    // Offsets of 0, 0 select a default of 20 right and 60 down, so (100, 200) gives (120, 260). If
    // either is nonzero both are taken literally: 0, 5 gives (100, 205).
    const Case cases[] = {{0, 0, {120, 260}}, {0, 5, {100, 205}}, {-30, 0, {70, 200}}};
    for (const Case& c : cases) {
        Gui::PlaceFormNear(&form, &reference, c.dx, c.dy);
        EXPECT_EQ(form.pos(), c.expected) << c.dx << "," << c.dy;
    }
    form.move(1, 2);
    Gui::PlaceFormNear(&form, nullptr, 5, 5);
    EXPECT_EQ(form.pos(), QPoint(1, 2));

    Gui::SetMainForm(&reference);
    Gui::PlaceFormNearMainForm(&form, 0, 0);
    EXPECT_EQ(form.pos(), QPoint(120, 260));
    // The main form is a local here, so the stored pointer must be cleared before it is destroyed.
    Gui::SetMainForm(nullptr);
}

TEST(FormPlacementTest, DensityScaling) {
    // Lengths are meant for 96 pixels per inch: 8 * 144 / 96 = 12.
    EXPECT_EQ(Gui::ScaleForPixelsPerInch(8, 144), 12);
    EXPECT_EQ(Gui::ScaleForPixelsPerInch(9, 120), 11);  // 11.25
    EXPECT_EQ(Gui::ScaleForPixelsPerInch(10, 96), 10);
    EXPECT_GT(Gui::GetPixelsPerInch(nullptr), 0);
}

}  // namespace
