#pragma once
// The rules of the QC configuration editor: the texts of QC item and test parameter lists (series
// codes, code lists, precision, captions, test kinds) and the editor of one category's items, tests
// and expanded flags, kept in the same order as the tree that shows them.
#include "domain/QCVocabulary.h"
#include "project/ProjectParms.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace QC {

using ::QC_ITEM_PARM_COUNT;
using ::QC_TEST_PARM_COUNT;
inline constexpr std::size_t SERIES_CODE_LENGTH = 14;

// Positions of an item parameter list.
enum ItemParm : std::size_t {
    ItemType = 0, ItemEnabled = 1, ItemSeriesCodes = 2, ItemCode1 = 3, ItemCode2 = 4, ItemDataSet = 5,
    ItemCompareSet = 6, ItemId = 7, ItemPrecision = 8, ItemIndexes = 9, ItemSeparateCodes = 10,
    ItemXOffset = 11, ItemCompareNearest = 12, ItemWriteSummaryTXT = 13, ItemSummaryTXTFolder = 14,
    ItemWriteSummaryCSV = 15, ItemSummaryCSVFolder = 16, ItemWriteLineCSV = 17, ItemLineCSVFolder = 18,
    ItemLineQC = 19, ItemSurveyWideQC = 20
};
// Positions of a test parameter list.
enum TestParm : std::size_t {
    TestKind = 0, TestParm1 = 1, TestParm2 = 2, TestMinimum = 3, TestMaximum = 4, TestFailCode = 5,
    TestUseFailCode = 6
};

using TestList = std::vector<Domain::QCParmList>;  // the tests of one series
using ItemTests = std::vector<TestList>;           // by series position

inline constexpr const char* QCCategoryNames[4] = {"Source", "Receiver", "Crossline Source", "Crossline Receiver"};
inline constexpr const char* QCDataSetNames[3] = {"Source", "Receiver", "Auxiliary"};
// Trend sort entries and their codes (2 is not offered).
inline constexpr const char* TrendSortNames[3] = {"Sequence", "Day / time of FSP", "Line number"};
inline constexpr std::int32_t TrendSortCodes[3] = {0, 1, 3};

// ---- Item texts --------------------------------------------------------------------------------

// The item type at position 0; a text that is no number counts as 0.
std::int32_t ItemTypeOf(const Domain::QCParmList& item);
// Series nodes an item type can have: 14 attribute series, 1 for killed and missed stations, else 10.
std::int32_t PageSeriesCount(std::int32_t itemType);
// The name of a series node of the configuration tree.
std::string PageSeriesName(std::int32_t itemType, std::int32_t code, bool separateCodes);
// The series codes of an item as the tree reads them: they end at the end of the text, at a
// character that is no code, at a code not below the type's series count, or after that many.
std::vector<std::int32_t> PageSeriesCodes(const std::string& codes, std::int32_t itemType);
// The caption of an item node.
std::string QCItemCaption(const Domain::QCParmList& item);

// The series the item dialog offers for a type (none for killed and missed stations).
std::vector<std::string> DialogSeriesNames(std::int32_t itemType);
// The entries the dialog ticks for stored codes: reading stops at the end, at a character that is
// no code, or after `count` characters; a code beyond the list ticks nothing.
std::vector<std::int32_t> DialogTickedSeries(const std::string& codes, std::int32_t count);
// 14 characters: the ticked entries' codes first, "_" after; killed and missed stations carry "0".
std::string MakeSeriesCodes(const std::vector<std::int32_t>& ticked, std::int32_t itemType);

// Two-character codes separated by single commas ("A1,B2").
bool IsValidCodeList(const std::string& text);
// One trailing comma removed.
std::string RemoveTrailingComma(std::string text);
// Decimal places from the dialog's field: empty gives 3, no number 0, then limited to 1..6.
std::int32_t DataPrecisionOf(const std::string& text);
// A whole number of at least one (plots per page and other layout counts); false for anything else.
bool ReadLayoutCount(const std::string& text, std::int32_t& count);
// A number written with "." whatever the locale; false for anything else, empty text included.
bool IsNumberParameter(const std::string& text);

// ---- Test texts --------------------------------------------------------------------------------

// "killed stns", "missed stns" or "out of spec".
std::string TestNoun(std::int32_t itemType);
std::string TestKindCaption(std::int32_t kind, std::int32_t itemType);
// The label of parameter 1 or 2 of a kind; empty when the parameter is not used.
std::string TestParmLabel(std::int32_t kind, int parameter);
// Kinds in the order the dialog offers them: 0..4 for killed and missed stations, else 0..7.
std::vector<std::int32_t> OfferedTestKinds(std::int32_t itemType);

// ---- The editor of one category ----------------------------------------------------------------

// Item i, entry i of the tests and flag i of the expanded flags belong together; every operation
// keeps them in step. Items are known by their id (position 7), which stays with the item when it
// moves: results are matched to items by that id, never by position.
class QCConfigEditor {
public:
    std::vector<Domain::QCParmList> Items;
    std::vector<ItemTests> Tests;
    // May hold more flags than there are items; the extra ones are kept.
    std::vector<bool> Expanded;
    // Survives a change of category.
    TestList CopiedTests;

    // Working copies of a category; the tests are brought to one entry per item.
    void Load(const std::vector<Domain::QCParmList>& items, const std::vector<ItemTests>& tests,
              const std::vector<bool>& expanded);

    // The smallest non-negative id no item holds.
    std::int32_t NextFreeQCItemId() const;
    // Position of the item with the id; -1 when none has it.
    int FindItem(std::int32_t id) const;

    // Enables the new item, gives it the next free id and appends it with no tests; it starts
    // expanded when it has no flag yet. Returns its position.
    std::size_t AddItem(Domain::QCParmList item);
    // Replaces item i by its edited copy (enabled flag and id kept). Tests follow their series when
    // the series codes changed.
    void ReplaceItem(std::size_t i, Domain::QCParmList edited);
    // Removes the items at the positions (any order, duplicates ignored).
    void RemoveItems(std::vector<std::size_t> positions);
    // Moves item `source` with its tests to `target`; the items between shift towards the source.
    void MoveQCItem(std::size_t source, std::size_t target);
    void SetEnabled(std::size_t i, bool enabled);
    void SetAllEnabled(bool enabled);
    void SetExpandedFlag(std::size_t i, bool expanded);
    void SetAllExpanded(bool expanded);

    // The test list of series j of item i, the item's lists extended with empty ones up to j.
    TestList& SeriesTests(std::size_t i, std::size_t j);
    bool HasTestList(std::size_t i, std::size_t j) const;

    std::string TestDescription(std::size_t i, const Domain::QCParmList& test) const;
    // Distinct test descriptions of the series (item, series position), in the order met.
    std::vector<std::string> TestDescriptions(const std::vector<std::pair<std::size_t, std::size_t>>& series) const;
    // Position of the first test of series (i, j) with the description; -1 when none.
    int FindTest(std::size_t i, std::size_t j, const std::string& description) const;
    // Replaces that test and every later one of the list with the same description.
    void ReplaceTests(std::size_t i, std::size_t j, const std::string& description, const Domain::QCParmList& test);
    void RemoveTests(std::size_t i, std::size_t j, const std::string& description);
    void CopyTests(std::size_t i, std::size_t j);
    void ApplyCopiedTests(std::size_t i, std::size_t j);

    // Tests carried over from old to new series codes: a series keeps its tests by code.
    static ItemTests CarryOverTests(const std::string& oldCodes, const std::string& newCodes, const ItemTests& tests);
};

// What the tree's pop-up menu offers for a selection.
struct QCPopupState {
    bool AddItem = true, EditItem = true, RemoveItems = true;
    bool AddTest = true, EditTest = true, CopyTests = true, ApplyTests = true, RemoveTest = true;
    bool EnableAll = true, DisableAll = true, CollapseAll = true, ExpandAll = true;
};

// One node of the tree: an item node (series < 0) or series node `series` of item `item`.
struct QCNodeRef {
    int item = -1;
    int series = -1;
    bool IsSeries() const { return series >= 0; }
};

QCPopupState QCPopupStateFor(const QCConfigEditor& editor, const std::vector<QCNodeRef>& selection,
                             const QCNodeRef* focused);

}  // namespace QC
