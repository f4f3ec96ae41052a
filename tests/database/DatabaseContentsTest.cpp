/*
 * Checks what BuildContents makes of a project store: the order of the lines inside a file, and
 * the saved or modified image shown by files and categories. The tests on a loaded survey alter
 * its lines directly in the store and build the contents from that. Number labels are checked on
 * their own, without a store.
 */
#include "database/DatabaseContents.h"
#include "tests/database/DatabaseTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace Database;

std::vector<std::string> LineTexts(const ContentsFile& file) {
    std::vector<std::string> texts;
    for (const ContentsLine& line : file.lines) texts.push_back(line.text);
    return texts;
}

TEST(DatabaseContents, EmptyStoreShowsFourSavedCategories) {
    App::OpenProjectState state;
    // The slots exist but no file is loaded, so the categories must appear with nothing under
    // them.
    state.AllocateSlots();
    const auto contents = BuildContents(state, SortOrder::Default, false);
    ASSERT_EQ(contents.size(), 4u);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(contents[static_cast<std::size_t>(c)].text, CategoryNames[c]);
        EXPECT_EQ(contents[static_cast<std::size_t>(c)].image, ImageSaved);
        EXPECT_TRUE(contents[static_cast<std::size_t>(c)].files.empty());
    }
}

// Default orders receivers by line number and every other kind by first shot; the other orders
// apply to all kinds alike.
TEST(DatabaseContents, LineOrders) {
    DatabaseTest::LoadedDemo demo;
    auto& sources = demo.Sources().lines;
    ASSERT_EQ(sources.size(), 3u);
    // Sequences and times that disagree with the numbers, so each order is told apart.
    sources[0].sequence = 1, sources[1].sequence = 3, sources[2].sequence = 2;
    sources[0].firstDay = 100, sources[1].firstDay = 99, sources[2].firstDay = 100;
    sources[0].firstTime = 0.5, sources[2].firstTime = 0.25;
    auto& receivers = demo.Receivers().lines;
    receivers[0].firstDay = 400;  // the lowest number shot last: Default must still put it first

    struct Case {
        SortOrder order;
        std::vector<std::string> sources;
        std::vector<std::string> receivers;
    } cases[] = {
        {SortOrder::Default, {"5002.00", "5003.00", "5001.00"}, {"2001.00", "2002.00", "2003.00", "2004.00"}},
        {SortOrder::Time, {"5002.00", "5003.00", "5001.00"}, {"2002.00", "2003.00", "2004.00", "2001.00"}},
        {SortOrder::Sequence, {"5001.00", "5003.00", "5002.00"}, {"2001.00", "2002.00", "2003.00", "2004.00"}},
        {SortOrder::Number, {"5001.00", "5002.00", "5003.00"}, {"2001.00", "2002.00", "2003.00", "2004.00"}},
    };
    for (const Case& c : cases) {
        const auto contents = BuildContents(demo.state, c.order, false);
        EXPECT_EQ(LineTexts(contents[0].files.at(0)), c.sources) << static_cast<int>(c.order);
        EXPECT_EQ(LineTexts(contents[1].files.at(0)), c.receivers) << static_cast<int>(c.order);
    }
}

TEST(DatabaseContents, UnsavedFileOrLineMarksFileAndCategory) {
    DatabaseTest::LoadedDemo demo;
    auto contents = BuildContents(demo.state, SortOrder::Default, false);
    EXPECT_EQ(contents[0].image, ImageSaved);
    EXPECT_EQ(contents[0].files[0].image, ImageSaved);

    // The two edits reach the image by different routes. A deleted line is gone and cannot carry a
    // flag, so the file has to remember the change, while the receiver line only has its own saved
    // flag cleared. The third category is untouched and must stay saved.
    demo.Sources().lines[0].deleteMark = true;
    demo.Sources().DeleteMarkedLines();
    demo.Receivers().lines[1].saved = false;
    contents = BuildContents(demo.state, SortOrder::Default, false);
    EXPECT_EQ(contents[0].image, ImageModified);
    EXPECT_EQ(contents[0].files[0].image, ImageModified);
    EXPECT_EQ(contents[1].image, ImageModified);
    EXPECT_EQ(contents[1].files[0].image, ImageModified);
    EXPECT_EQ(contents[2].image, ImageSaved);
}

TEST(DatabaseContents, NumberLabels) {
    EXPECT_EQ(ShortestNumber(2001.0), "2001");
    EXPECT_EQ(ShortestNumber(2001.5), "2001.5");
    EXPECT_EQ(ShortestNumber(-3.25), "-3.25");
}

}  // namespace
