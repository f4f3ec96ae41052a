/*
 * Checks how QC items and their tests are written as text fields and edited in memory. Free
 * functions turn typed text and ticked series into stored strings, and stored strings into series,
 * names and captions. QCConfigEditor keeps items, their tests per series and their expanded flags
 * in lists that share one position, so each edit has to keep these in step. An item's id stays
 * with it when its position changes, and results find their item through that id. The last test
 * derives the allowed popup commands from the selected nodes and the tests they hold.
 */
#include <gtest/gtest.h>

#include "qc/QCConfig.h"

using namespace QC;
using Domain::QCParmList;

namespace {

// Fields not set here stay empty. With the default empty id, AddItem assigns the number, which the
// tests below rely on.
QCParmList Item(const std::string& type, const std::string& codes, const std::string& id = "") {
    QCParmList item(QC_ITEM_PARM_COUNT);
    item[ItemType] = type;
    item[ItemEnabled] = "1";
    item[ItemSeriesCodes] = codes;
    item[ItemId] = id;
    return item;
}

// The tests use the first parameter as a mark, to recognise a test after its item or series has
// moved.
QCParmList StatTest(const std::string& kind, const std::string& parm1, const std::string& min = "0",
                const std::string& max = "1") {
    return {kind, parm1, "", min, max, "", "0"};
}

// Five attribute items with ids 0..4, each with one test on its first series.
QCConfigEditor FiveItems() {
    // Each test's first parameter equals its item's id, and items 0, 2 and 4 are expanded. After a
    // removal this shows whether tests and flags went along with their items.
    QCConfigEditor editor;
    for (int i = 0; i < 5; ++i) {
        editor.AddItem(Item("0", "0_____________"));
        editor.SeriesTests(static_cast<std::size_t>(i), 0).push_back(StatTest("0", std::to_string(i)));
        editor.SetExpandedFlag(static_cast<std::size_t>(i), i % 2 == 0);
    }
    return editor;
}

std::vector<std::string> Ids(const QCConfigEditor& editor) {
    std::vector<std::string> ids;
    for (const auto& item : editor.Items) ids.push_back(item[ItemId]);
    return ids;
}

}  // namespace

TEST(QCConfigTexts, CodeListsPrecisionAndLayoutCounts) {
    // One trailing comma is dropped, not more: "A1,," becomes "A1,", which is still invalid. A
    // valid list has codes of two characters separated by commas, so "A1,B" and "A12" fail, and so
    // does an empty text.
    struct CodeCase {
        const char* typed;
        const char* stored;
        bool valid;
    } codes[] = {
        {"A1,B2,", "A1,B2", true}, {"A1,B2", "A1,B2", true}, {"A1", "A1", true},  {"A1,B", "A1,B", false},
        {"A1;B2", "A1;B2", false}, {"", "", false},          {"A1,,", "A1,", false}, {"A12", "A12", false},
    };
    for (const CodeCase& c : codes) {
        SCOPED_TRACE(c.typed);
        const std::string stored = RemoveTrailingComma(c.typed);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(IsValidCodeList(stored), c.valid);
    }
    // An empty text gives the default 3. Numbers are held between 1 and 6, so 9 becomes 6 and 0
    // becomes 1, and a text that is no number also ends at 1.
    struct PrecisionCase {
        const char* text;
        int ndp;
    } precisions[] = {{"", 3}, {"9", 6}, {"0", 1}, {"4", 4}, {"x", 1}};
    for (const PrecisionCase& c : precisions) EXPECT_EQ(DataPrecisionOf(c.text), c.ndp) << c.text;

    // Starts at a value that none of the texts contains, so an overwritten count would show. Zero
    // and fractions are refused as well as words.
    std::int32_t count = 7;
    EXPECT_FALSE(ReadLayoutCount("", count));
    EXPECT_FALSE(ReadLayoutCount("three", count));
    EXPECT_FALSE(ReadLayoutCount("0", count));
    EXPECT_FALSE(ReadLayoutCount("2.5", count));
    EXPECT_EQ(count, 7) << "a refused text leaves the count alone";
    EXPECT_TRUE(ReadLayoutCount("4", count));
    EXPECT_EQ(count, 4);

    // Blanks around the number and an exponent are accepted, but a decimal comma is not.
    for (const char* number : {"1", "-2.5", "1e3", " 3 "}) EXPECT_TRUE(IsNumberParameter(number)) << number;
    for (const char* text : {"", "1,5", "abc", "1.2.3"}) EXPECT_FALSE(IsNumberParameter(text)) << text;
}

TEST(QCConfigTexts, SeriesCodesOfThePageAndTheDialog) {
    // Ticking "Point Depth" (1) and "Speed" (10) stores 1A and twelve fillers.
    EXPECT_EQ(MakeSeriesCodes({1, 10}, 0), "1A____________");
    // With nothing ticked, series 0 is stored all the same, followed by fillers up to the fixed
    // length of 14.
    EXPECT_EQ(MakeSeriesCodes({}, 3), "0_____________");
    EXPECT_EQ(MakeSeriesCodes({}, 4), "0_____________");
    EXPECT_EQ(DialogTickedSeries("1A____________", 11), (std::vector<std::int32_t>{1, 10}));
    // The dialog skips the unknown Z and goes on to read 2, whereas PageSeriesCodes below stops at
    // the first code it can't use.
    EXPECT_EQ(DialogTickedSeries("1Z2", 11), (std::vector<std::int32_t>{1, 2})) << "a code past the list ticks nothing";

    // Codes count 0 to 9 and then A for 10. Type 1 has ten series, so A ends its list after 9, and
    // a filler or a lower-case x ends a list in the same way.
    struct PageCase {
        const char* codes;
        int type;
        std::vector<std::int32_t> series;
    } cases[] = {
        {"______________", 0, {}},
        {"035___________", 0, {0, 3, 5}},
        {"03Z5", 0, {0, 3}},          // Z (35) is no attribute series: the series end there
        {"012", 3, {0}},              // killed stations have one series
        {"0123456789AB", 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"0x", 2, {0}},
    };
    for (const PageCase& c : cases) EXPECT_EQ(PageSeriesCodes(c.codes, c.type), c.series) << c.codes;
    EXPECT_EQ(PageSeriesName(3, 0, false), "Killed station count");
    EXPECT_EQ(PageSeriesName(7, 2, false), "Inline") << "other types name comparison series";
    EXPECT_EQ(DialogSeriesNames(0).size(), 11u);
    EXPECT_EQ(DialogSeriesNames(0).back(), "Speed");
    EXPECT_EQ(DialogSeriesNames(2).size(), 3u);
    EXPECT_TRUE(DialogSeriesNames(4).empty());
}

TEST(QCConfigTexts, CaptionsAndTestKinds) {
    QCParmList compare = Item("1", "0");
    compare[ItemDataSet] = "0";
    compare[ItemCompareSet] = "1";
    compare[ItemCode1] = "7";
    compare[ItemIndexes] = "1";
    EXPECT_EQ(QCItemCaption(compare), "Comparison Source vs. Receiver - Instr: 7 - Index: 1");
    QCParmList attribute = Item("0", "0");
    attribute[ItemCode1] = "7";
    EXPECT_EQ(QCItemCaption(attribute), "Attribute - Instr: 7");
    QCParmList separation = Item("2", "0");
    separation[ItemCode1] = "V1";
    separation[ItemCode2] = "V2";
    separation[ItemIndexes] = "3";
    // The separation caption leaves out the index although the field is set, while the comparison
    // caption above shows it.
    EXPECT_EQ(QCItemCaption(separation), "Source Separation - Instr: V1 - V2");
    EXPECT_EQ(QCItemCaption(Item("x", "")), "Attribute") << "a type that is no number counts as 0";

    // The first argument is the kind of test and the second the type of the item; the wording
    // depends on both.
    EXPECT_EQ(TestKindCaption(3, 0), "No. out of spec in specified no. of points");
    EXPECT_EQ(TestKindCaption(4, 3), "No. killed stns over specified distance");
    EXPECT_EQ(TestKindCaption(0, 4), "Total missed stns for whole dataset");
    EXPECT_EQ(OfferedTestKinds(3).size(), 5u);
    EXPECT_EQ(OfferedTestKinds(0).size(), 8u);
    EXPECT_EQ(TestParmLabel(4, 1), "Maximum No.");
    EXPECT_EQ(TestParmLabel(4, 2), "Distance (grid units)");
    // Kind 7 has no label for its first parameter and kind 0 none for its second, so the text is
    // empty.
    EXPECT_EQ(TestParmLabel(7, 1), "");
    EXPECT_EQ(TestParmLabel(0, 2), "");
}

TEST(QCConfigEditor, TestsFollowTheirSeriesWhenTheCodesChange) {
    QCConfigEditor editor;
    editor.AddItem(Item("0", "035___________"));
    for (std::size_t j = 0; j < 3; ++j) editor.SeriesTests(0, j).push_back(StatTest("0", "code" + std::to_string(j)));
    const ItemTests before = editor.Tests[0];

    QCParmList edited = editor.Items[0];
    edited[ItemEnabled] = "0";
    edited[ItemId] = "9";
    // Tests are matched by series code, not by position. Going from 035 to 507 moves the lists of
    // 5 and 0 to the first two places, drops the list of 3 and starts an empty one for 7.
    edited[ItemSeriesCodes] = "507___________";
    editor.ReplaceItem(0, edited);
    ASSERT_EQ(editor.Tests[0].size(), 3u);
    EXPECT_EQ(editor.Tests[0][0], before[2]) << "code 5, the former third";
    EXPECT_EQ(editor.Tests[0][1], before[0]) << "code 0, the former first";
    EXPECT_TRUE(editor.Tests[0][2].empty()) << "code 7 is new";
    EXPECT_EQ(editor.Items[0][ItemEnabled], "1") << "the dialog does not change the enabled flag";
    EXPECT_EQ(editor.Items[0][ItemId], "0") << "nor the id";

    // Unchanged codes keep every list, also one past the codes.
    editor.Tests[0].push_back({StatTest("1", "5")});
    const ItemTests kept = editor.Tests[0];
    QCParmList same = editor.Items[0];
    same[ItemCode1] = "V1";
    editor.ReplaceItem(0, same);
    EXPECT_EQ(editor.Tests[0], kept);
}

TEST(QCConfigEditor, IdsAreStableAcrossMovesAndRemovals) {
    QCConfigEditor editor = FiveItems();
    EXPECT_EQ(Ids(editor), (std::vector<std::string>{"0", "1", "2", "3", "4"}));

    // Both positions refer to the list before the removal, so ids 3 and 1 go and no other item is
    // hit by the shift.
    editor.RemoveItems({3, 1});
    EXPECT_EQ(Ids(editor), (std::vector<std::string>{"0", "2", "4"}));
    EXPECT_EQ(editor.Tests[1][0][0][TestParm1], "2") << "each item keeps its own tests";
    EXPECT_EQ(editor.Expanded, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(editor.NextFreeQCItemId(), 1) << "a freed id is given again";
    // AddItem returns the position of the new item, not its id, so the value can index Items
    // directly.
    EXPECT_EQ(editor.Items[editor.AddItem(Item("3", ""))][ItemId], "1");

    QCConfigEditor four;
    for (int i = 0; i < 4; ++i) four.AddItem(Item("0", "0"));
    // The second argument is the position the item ends up at: id 0 moved to 2 stands behind 1 and
    // 2. The move from 3 to 1 below checks the other direction.
    four.MoveQCItem(0, 2);
    EXPECT_EQ(Ids(four), (std::vector<std::string>{"1", "2", "0", "3"}));
    QCConfigEditor again;
    for (int i = 0; i < 4; ++i) again.AddItem(Item("0", "0"));
    again.MoveQCItem(3, 1);
    EXPECT_EQ(Ids(again), (std::vector<std::string>{"0", "3", "1", "2"}));

    // Results are found by the id their item keeps, wherever the item now stands.
    qc_results_struct result = Domain::MakeQCResults(again.Items[1]);
    EXPECT_EQ(result.idx, 3);
    EXPECT_EQ(again.FindItem(result.idx), 1);
    // Removing the first item shifts id 3 from position 1 to 0. FindItem follows it, and gives -1
    // for an id that no item has.
    again.RemoveItems({0});
    EXPECT_EQ(again.FindItem(result.idx), 0);
    EXPECT_EQ(again.FindItem(42), -1);
}

TEST(QCConfigEditor, TestCommands) {
    QCConfigEditor editor;
    editor.AddItem(Item("0", "012"));
    editor.AddItem(Item("3", "0"));
    // A test on the third series of an item without lists creates the two lists before it.
    editor.SeriesTests(0, 2).push_back(StatTest("0", "5"));
    EXPECT_EQ(editor.Tests[0].size(), 3u);
    EXPECT_TRUE(editor.Tests[0][0].empty());

    // The same test twice in a row goes at once; descriptions are gathered once each.
    editor.SeriesTests(1, 0) = {StatTest("2", "3"), StatTest("2", "3"), StatTest("0", "1")};
    const auto descriptions = editor.TestDescriptions({{1, 0}, {0, 2}});
    // Series 0 of item 1 yields two descriptions, as its repeated test counts once, and series 2
    // of item 0 adds the third. They come in the order of the nodes passed in.
    ASSERT_EQ(descriptions.size(), 3u);
    EXPECT_EQ(descriptions[0], editor.TestDescription(1, StatTest("2", "3")));
    // The old test is identified by its description, so both equal tests change together, and
    // RemoveTests below likewise takes both and leaves one.
    editor.ReplaceTests(1, 0, descriptions[0], StatTest("2", "4"));
    EXPECT_EQ(editor.Tests[1][0][0][TestParm1], "4");
    EXPECT_EQ(editor.Tests[1][0][1][TestParm1], "4");
    editor.RemoveTests(1, 0, editor.TestDescription(1, StatTest("2", "4")));
    EXPECT_EQ(editor.Tests[1][0].size(), 1u);

    // Copy and apply: appended after the tests already there, also onto the copied series.
    editor.SeriesTests(0, 0) = {StatTest("0", "a"), StatTest("0", "b")};
    editor.SeriesTests(1, 0) = {StatTest("1", "x"), StatTest("1", "y"), StatTest("1", "z")};
    editor.CopyTests(1, 0);
    editor.ApplyCopiedTests(0, 0);
    ASSERT_EQ(editor.Tests[0][0].size(), 5u);
    EXPECT_EQ(editor.Tests[0][0][0][TestParm1], "a");
    EXPECT_EQ(editor.Tests[0][0][4][TestParm1], "z");
    // Applying doesn't use up the copied tests: the three copied before are appended again, this
    // time to the series they came from, giving 3 + 3.
    editor.ApplyCopiedTests(1, 0);
    EXPECT_EQ(editor.Tests[1][0].size(), 6u);
}

TEST(QCConfigEditor, PopupRules) {
    QCConfigEditor editor;
    editor.AddItem(Item("0", "012"));
    editor.SeriesTests(0, 0).push_back(StatTest("0", "1"));
    const auto none = QCPopupStateFor(editor, {}, nullptr);
    EXPECT_TRUE(none.AddItem && none.EnableAll && none.DisableAll && none.CollapseAll && none.ExpandAll);
    EXPECT_FALSE(none.EditItem || none.RemoveItems || none.AddTest || none.EditTest || none.CopyTests ||
                 none.ApplyTests || none.RemoveTest);

    // A node is an item position and a series position, with -1 for the item itself. Series 2 has
    // no tests, since only a test on series 0 was added.
    const QCNodeRef item{0, -1}, withTests{0, 0}, withoutTests{0, 2};
    const auto series = QCPopupStateFor(editor, {withoutTests}, &withoutTests);
    EXPECT_FALSE(series.AddItem || series.EditItem || series.RemoveItems);
    // Adding and applying tests need only a series, while editing, copying and removing also need
    // a test on it.
    EXPECT_TRUE(series.AddTest && series.ApplyTests);
    EXPECT_FALSE(series.EditTest || series.CopyTests || series.RemoveTest);
    const auto tested = QCPopupStateFor(editor, {withTests}, &withTests);
    EXPECT_TRUE(tested.EditTest && tested.CopyTests && tested.RemoveTest);
    const auto mixed = QCPopupStateFor(editor, {withTests, item}, &item);
    EXPECT_TRUE(mixed.AddItem && mixed.EditItem);
    // One item in the selection is enough to switch off all test commands, even though the
    // selected series has a test.
    EXPECT_FALSE(mixed.AddTest || mixed.EditTest || mixed.CopyTests || mixed.ApplyTests || mixed.RemoveTest);
}
