/*
 * Checks how stored window placements are clamped to a screen, read from and applied to real
 * QWidgets, and how the screen size reaches App. The first test feeds made-up screen figures to
 * GetRestoredPlacement, so its numbers do not depend on the monitor in use. The others go through
 * live widgets and QGuiApplication's screens, so a QGuiApplication has to exist before they run.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "gui/WinParms.h"

namespace {

// Takes top before left and height before width, the reverse of Qt's x, y order. State and Visible
// are left as win_parms_struct sets them.
win_parms_struct Parms(int top, int left, int height, int width) {
    win_parms_struct p;
    p.Top = top;
    p.Left = left;
    p.Height = height;
    p.Width = width;
    return p;
}

TEST(WindowPlacementTest, StoredPlacementIsKeptOnTheScreen) {
    const Gui::ScreenGeometry screen{0, 0, 1920, 1040, 1920};
    struct Case {
        const char* name;
        win_parms_struct stored;
        bool applied;
        Gui::WindowRect expected;
    };
    // Twenty pixels stay reachable at the far edges: left 5000 becomes 1920 - 20 = 1900 and top
    // 2000 becomes 1040 - 20 = 1020. Negative positions become 0, and sizes are cut to the work
    // area.
    const Case cases[] = {
        {"fits", Parms(100, 200, 500, 600), true, {100, 200, 500, 600}},
        {"off the top-left and right", Parms(-50, 5000, 500, 600), true, {0, 1900, 500, 600}},
        {"below the work area", Parms(2000, -3, 500, 600), true, {1020, 0, 500, 600}},
        {"taller and wider than the work area", Parms(0, 0, 3000, 4000), true, {0, 0, 1040, 1920}},
        {"height 9 is no placement", Parms(10, 10, 9, 600), false, {}},
        {"width 9 is no placement", Parms(10, 10, 600, 9), false, {}},
        {"10 pixels is", Parms(10, 10, 10, 10), true, {10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        const auto r = Gui::GetRestoredPlacement(c.stored, screen);
        ASSERT_EQ(r.has_value(), c.applied) << c.name;
        // A refused placement has no rectangle to compare.
        if (!r) continue;
        EXPECT_EQ(r->Top, c.expected.Top) << c.name;
        EXPECT_EQ(r->Left, c.expected.Left) << c.name;
        EXPECT_EQ(r->Height, c.expected.Height) << c.name;
        EXPECT_EQ(r->Width, c.expected.Width) << c.name;
    }
    // A second monitor widens the desktop, not the work area.
    const auto wide = Gui::GetRestoredPlacement(Parms(0, 3000, 500, 600), {0, 0, 1920, 1040, 3840});
    // With a last figure of 1920 the left edge would stop at 1900, as in the table; 3840 lets 3000
    // through.
    EXPECT_EQ(wide->Left, 3000);
}

TEST(WindowPlacementTest, CaptureAndRestoreOnAWindow) {
    EXPECT_EQ(Gui::CaptureWindowPlacement(nullptr).Height, 0);
    EXPECT_TRUE(Gui::CaptureWindowPlacement(nullptr).Visible);

    QWidget form;
    form.move(30, 40);
    form.resize(300, 200);
    // Height 9 is under the 10 pixel minimum, so the whole placement is refused, its usable width
    // and position included.
    Gui::RestoreWindowPlacement(&form, Parms(50, 60, 9, 400));
    EXPECT_EQ(form.pos(), QPoint(30, 40));

    const Gui::ScreenGeometry screen{0, 0, 800, 600, 800};
    Gui::RestoreWindowPlacement(&form, Parms(-5, 70, 250, 350), screen);
    const win_parms_struct captured = Gui::CaptureWindowPlacement(&form);
    EXPECT_EQ(captured.Top, 0);
    EXPECT_EQ(captured.Left, 70);
    EXPECT_EQ(captured.Height, 250);
    EXPECT_EQ(captured.Width, 350);
    EXPECT_EQ(captured.State, 0);
    // The form was never shown, so the capture reports it as hidden.
    EXPECT_FALSE(captured.Visible);
}

TEST(WindowPlacementTest, PlacementOnNoMonitorIsUndone) {
    // Screen figures that do not match any real monitor, far to the right of them all.
    QRect all;
    for (const QScreen* s : QGuiApplication::screens()) all |= s->geometry();
    // The claimed desktop reaches to far + 100, so the clamp accepts far as it stands. Only the
    // comparison with the real monitors can send the form back to (10, 20).
    const int far = all.right() + 10000;
    QWidget form;
    form.move(10, 20);
    form.resize(200, 100);
    Gui::RestoreWindowPlacement(&form, Parms(0, far, 100, 200), {0, 0, 800, 600, far + 100});
    EXPECT_EQ(form.pos(), QPoint(10, 20));
}

TEST(WindowPlacementTest, ScreenSizeReachesTheLogicTier) {
    Gui::InstallScreenSizeProvider();
    const QSize size = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(App::GetScreenSize().Width, size.width());
    EXPECT_EQ(App::GetScreenSize().Height, size.height());
    // The provider is shared by the whole process; clearing it keeps this test from affecting
    // later ones.
    App::SetScreenSizeProvider(nullptr);
}

}  // namespace
