/*
 * Checks small shared records and the collector of module messages. The records are filled by hand
 * and asked for a derived answer, such as file type, screen placement or merged range. The error
 * handler gathers errors and warnings in order, and can pass them to another handler with or
 * without emptying the source.
 */
#include "app/Definitions.h"
#include "app/ModuleErrorHandler.h"

#include <gtest/gtest.h>

namespace {

TEST(GraphicsFileAttributes, FileTypeFollowsTheExtensionCaseBlind) {
    // Only the part after a dot in the last path component counts, so /a.b/plain has no extension.
    // Names without a known extension get type 2, the one type here that is not supported.
    const struct {
        const char* name;
        std::int32_t type;
        bool supported;
    } cases[] = {{"coast.Shp", 1, true}, {"map.dxf", 0, true},    {"points.csv", 3, true},
                 {"image.png", 2, false}, {"noextension", 2, false}, {"/a.b/plain", 2, false}};
    for (const auto& c : cases) {
        const App::GraphicsFileAttributes g(c.name, true, 0xFF0000, 0xFFFFFF);
        EXPECT_EQ(g.FileType, c.type) << c.name;
        EXPECT_EQ(g.IsSupported(), c.supported) << c.name;
    }
    EXPECT_TRUE(App::IsSHPFileName("/x/COAST.SHP"));
    EXPECT_TRUE(App::IsDXFFileName("m.DxF"));
    EXPECT_FALSE(App::IsDXFFileName("dxf"));
}

TEST(SharedRecords, PlacementExtentsStatsAndSpecs) {
    win_parms_struct w;
    w.Top = -1;
    EXPECT_FALSE(w.IsOnScreen(false, 800, 600));
    w.Top = 0;
    w.Left = 0;
    EXPECT_TRUE(w.IsOnScreen(false, 800, 600));
    // The first argument turns on the size check, in which a height of 10 is still too small and
    // 11 passes.
    w.Width = 100;
    w.Height = 10;
    EXPECT_FALSE(w.IsOnScreen(true, 800, 600));
    w.Height = 11;
    EXPECT_TRUE(w.IsOnScreen(true, 800, 600));
    // The screen height is an exclusive limit: Top may be 599 at most.
    w.Top = 600;
    EXPECT_FALSE(w.IsOnScreen(false, 800, 600));

    // One pair of equal bounds is enough to leave no area, even though the other spans 5.
    EXPECT_FALSE(extents_struct(1, 1, 0, 5).HasArea());
    EXPECT_TRUE(extents_struct(0, 1, 0, 5).HasArea());

    SeriesStatValues a, b;
    a.Min = 2;
    a.Max = 5;
    b.Min = 1;
    b.Max = 3;
    a.MergeMinMax(b);
    EXPECT_EQ(a.Min, 1);
    EXPECT_EQ(a.Max, 5);

    // Equality leaves out the third member, here 0 against 7.
    App::sps_qc_spec_struct s1{1.0, 2.0, 0}, s2{1.0, 2.0, 7};
    EXPECT_EQ(s1, s2);

    file_data_struct f, g;
    g.FileName = "a.s";
    g.FileSize = 12;
    f.Assign(&g);
    EXPECT_EQ(f.FileName, "a.s");
    // Assigning null is a no-op that keeps the values copied before.
    f.Assign(nullptr);
    EXPECT_EQ(f.FileSize, 12);
    EXPECT_EQ(COMPANY_WEB_LINE, COMPANY_NAME + " - " + COMPANY_WEB_ADDRESS);
}

TEST(ModuleErrorHandler, CollectsJoinsAndTakesOver) {
    App::ModuleErrorHandler h;
    EXPECT_FALSE(h.HasErrors());
    EXPECT_EQ(h.GetErrorText(), "");
    h.AddWarning("w0");
    EXPECT_FALSE(h.HasErrors());
    // An empty message still counts as an error, and the text ends every entry with a newline.
    h.AddError("");
    EXPECT_TRUE(h.HasErrors());
    EXPECT_EQ(h.GetErrorText(), "\n");
    h.Clear();
    h.AddError("a");
    h.AddError("b");
    EXPECT_EQ(h.GetErrorText(), "a\nb\n");

    App::ModuleErrorHandler into, other;
    into.AddError("e");
    other.AddError("x");
    other.AddError("y");
    other.AddWarning("w");
    // With false the messages are appended and the source keeps its own; with true, as below, its
    // errors and warnings are emptied. The target then holds 1 + 2 + 2 = 5 errors.
    into.TakeMessages(other, false);
    EXPECT_EQ(into.GetErrors(), (std::vector<std::string>{"e", "x", "y"}));
    EXPECT_EQ(into.GetWarnings(), (std::vector<std::string>{"w"}));
    EXPECT_TRUE(other.HasErrors());
    into.TakeMessagesFrom(other, true);
    EXPECT_FALSE(other.HasErrors());
    EXPECT_TRUE(other.GetWarnings().empty());
    EXPECT_EQ(into.GetErrors().size(), 5u);
    into.TakeMessages(into, false);  // taking from itself doubles, never loops
    EXPECT_EQ(into.GetErrors().size(), 10u);
}

}  // namespace
