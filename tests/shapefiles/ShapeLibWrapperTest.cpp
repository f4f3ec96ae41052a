/*
 * Checks how ShapeLibWrapper creates, opens and closes shape and table files, and what it returns
 * when there is nothing to open. Two further tests cover helpers that need no files: turning
 * vertices into nodes, and converting numbers and eight-bit text. Tests that write do so in a
 * temporary folder of their own, so they do not depend on each other's files.
 */
#include "app/EightBitText.h"
#include "shapefiles/ShapeLibWrapper.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "shapefiles/ShapeRecords.h"
#include "shapefiles/ShapeText.h"
#include "support/TestSupport.h"

using App::Shapefiles::ShapeLibWrapper;

namespace {

TEST(ShapeLibWrapper, CreatesTheShapeTypeOfKindAndDimension)
{
    // Types follow the shapefile numbering: a base type, plus 10 with Z, plus 20 with M only. Kind
    // 2 with dimension 2 is 3 + 10 = 13, kind 3 with dimension 1 is 5 + 20 = 25. Type 0 marks a
    // combination that must be refused.
    const struct {
        int kind, dimension, type;
    } cases[] = {{1, 0, 1}, {1, 1, 21}, {1, 2, 11}, {1, 3, 11}, {2, 2, 13}, {3, 1, 25},
                 {4, 0, 8}, {4, 3, 18}, {1, 4, 0}, {5, 0, 0}, {0, 0, 0}, {2, -1, 0}};
    TestSupport::TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.File("k" + std::to_string(c.kind) + "d" + std::to_string(c.dimension) + ".shp");
        {
            // The inner scope destroys the writing wrapper before the file is looked for and
            // opened again.
            ShapeLibWrapper w(path);
            EXPECT_EQ(w.CreateSHP(c.kind, c.dimension), c.type != 0) << c.kind << "/" << c.dimension;
        }
        EXPECT_EQ(std::filesystem::exists(path), c.type != 0) << c.kind << "/" << c.dimension;
        if (c.type == 0)
            continue;
        ShapeLibWrapper r(path);
        ASSERT_TRUE(r.OpenSHP());
        EXPECT_EQ(r.GetShapeType(), c.type);
        EXPECT_EQ(r.GetShapeKind(), c.kind);
        EXPECT_EQ(r.HasZOrMValues(), c.dimension != 0);
    }
}

TEST(ShapeLibWrapper, WithoutATableNothingIsCalledAndOutValuesStay)
{
    ShapeLibWrapper w("/nonexistent/x.shp");
    EXPECT_FALSE(w.OpenSHP());
    EXPECT_EQ(w.GetShapeKind(), 0);
    EXPECT_EQ(w.GetShapeType(), 0);
    EXPECT_FALSE(w.OpenDBF());
    std::vector<std::string> names = {"old"};
    // The list is cleared even without a table, whereas ReadStringAttribute below leaves its out
    // value alone.
    w.GetFieldNames(names);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(w.AddField(ShapeLibWrapper::FieldText, "A", 5, 0), -1);
    std::string text = "kept";
    EXPECT_FALSE(w.ReadStringAttribute(0, 0, text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(w.WriteIntegerAttribute(0, 0, 1));
    EXPECT_EQ(w.GetFieldCount(), 0);
    EXPECT_EQ(w.GetRecordCount(), 0);
}

// The library buffers its writes and cannot report a full disk at close; the wrapper sees it.
TEST(ShapeLibWrapper, AFailedWriteOnCloseIsSeen)
{
    std::error_code ec;
    if (!std::filesystem::exists("/dev/full", ec))
        GTEST_SKIP() << "no /dev/full";
    TestSupport::TempDir dir;
    // Creating the table follows this link, and the device answers writes with "no space left".
    std::filesystem::create_symlink("/dev/full", dir.Path() / "full.dbf");
    ShapeLibWrapper w(dir.File("full.shp"));
    ASSERT_TRUE(w.CreateDBF());
    ASSERT_EQ(w.AddField(ShapeLibWrapper::FieldText, "NAME", 10, 0), 0);
    // The result is not checked, since a buffered write may still succeed; only the state after
    // CloseDBF counts.
    w.WriteStringAttribute(0, 0, "value");
    w.CloseDBF();
    EXPECT_TRUE(w.WriteFailed());

    ShapeLibWrapper fine(dir.File("fine.shp"));
    ASSERT_TRUE(fine.CreateDBF());
    fine.AddField(ShapeLibWrapper::FieldReal, "R", 6, 2);
    // "-12.25" is exactly 6 characters, the widest that fits.
    EXPECT_TRUE(fine.WriteDoubleAttribute(0, 0, -12.25));
    EXPECT_FALSE(fine.WriteDoubleAttribute(1, 0, 1234.5));  // "1234.50" does not fit in 6
    fine.CloseDBF();
    // A value refused for its width does not count as a failed write.
    EXPECT_FALSE(fine.WriteFailed());
}

struct Node {
    double x = 0, y = 0;
    int flags = 0;
};

TEST(ShapeRecords, MakePolyNodesAppendsXAndYOnly)
{
    std::vector<Node> nodes(2);
    nodes[0].flags = 9;
    EXPECT_EQ(App::Shapefiles::MakePolyNodes({}, nodes), 0);
    EXPECT_EQ(nodes.size(), 2u);
    const std::vector<App::Shapefiles::shPoint_struct> vertices = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    // The result is the number of nodes added, 3, not the new size 5. The last vertex lands at
    // index 4.
    EXPECT_EQ(App::Shapefiles::MakePolyNodes(vertices, nodes), 3);
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_EQ(nodes[0].flags, 9);
    EXPECT_EQ(nodes[4].x, 9);
    EXPECT_EQ(nodes[4].y, 10);
    EXPECT_EQ(nodes[4].flags, 0);
}

TEST(ShapeText, GeneralRealTextAndLeadingNumbers)
{
    // The rows pin where exponents begin: 0.00001 stays plain but 0.000001234 does not, and 15
    // whole digits stay plain but 1e15 does not. The sum 0.1 + 0.2 shows that binary rounding
    // noise is dropped.
    const struct {
        double value;
        const char* text;
    } reals[] = {{0, "0"}, {500000, "500000"}, {0.9996, "0.9996"}, {-120.5, "-120.5"}, {0.3048, "0.3048"},
                 {0.00001, "0.00001"}, {0.000001234, "1.234E-6"}, {1e15, "1E15"}, {123456789012345, "123456789012345"},
                 {0.1 + 0.2, "0.3"}, {2.33722917, "2.33722917"}, {9.9999999999999999, "10"}, {-1.5e-20, "-1.5E-20"}};
    for (const auto& r : reals)
        EXPECT_EQ(App::Shapefiles::FormatGeneralReal(r.value), r.text) << r.text;
    EXPECT_EQ(App::Shapefiles::FormatReal12(298.257223563), "298.257223563");
    // Unlike FormatGeneralReal, this one already uses an exponent here, in lower case with two
    // digits.
    EXPECT_EQ(App::Shapefiles::FormatReal12(1e-5), "1e-05");

    const struct {
        const char* text;
        double value;
        bool found;
    } numbers[] = {{"6378137.0]]", 6378137.0, true}, {" +1.5e3x", 1500, true}, {"PRIMEM[", 0, false}, {"", 0, false}};
    for (const auto& n : numbers) {
        // Starting from the opposite of the expected value exposes a call that never sets it.
        bool found = !n.found;
        EXPECT_EQ(App::Shapefiles::ParseLeadingReal(n.text, &found), n.value) << n.text;
        EXPECT_EQ(found, n.found) << n.text;
    }
    // A lone FC byte is not valid UTF-8 and is converted; text that is already UTF-8 must not be
    // encoded twice.
    EXPECT_EQ(Utils::EightBitToUtf8("Kr\xFCger"), "Kr\xC3\xBCger");
    EXPECT_EQ(Utils::EightBitToUtf8("Kr\xC3\xBCger"), "Kr\xC3\xBCger");
}

}  // namespace
