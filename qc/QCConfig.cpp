/*
 * Holds the rules for a QC configuration: how items, their series and their tests are named,
 * encoded and edited. An item is a list of text parameters; its series are packed into one string,
 * a character per series, and its tests lie in lists at the same positions as those characters.
 * The editor keeps items, tests and expanded flags in parallel vectors, so adding, moving and
 * removing must touch them together. Tests are found by their description text, which lets one
 * edit reach equal tests in several series. The popup state at the end is derived from the
 * selected nodes and the test lists that exist.
 */
#include "qc/QCConfig.h"

#include <algorithm>

#include "app/StringUtils.h"
#include "domain/SPSUtils.h"
#include "qc/QCParms.h"

namespace QC {

using Domain::QCParmList;

namespace {

const char* const kKilledSeries = "Killed station count";
const char* const kMissedSeries = "Missed station count";

std::string DataSetName(std::int32_t n) {
    if (n >= 0 && n < 3) return QCDataSetNames[n];
    // Items edited in the crossline categories carry categories 2 and 3.
    if (n == 3) return QCCategoryNames[3];
    // An unknown number still gives a readable caption, for instance "Data set 7", instead of
    // reading past the name tables.
    return "Data set " + std::to_string(n);
}

std::string TypeName(std::int32_t type) {
    if (type >= 0 && type < static_cast<std::int32_t>(Domain::QCItemTypeNames.size()))
        return Domain::QCItemTypeNames[static_cast<std::size_t>(type)];
    return "Type " + std::to_string(type);
}

}  // namespace

std::int32_t ItemTypeOf(const QCParmList& item) { return Utils::ToInt(Parm(item, ItemType), 0); }

// The count limits both how many characters of a code string are read and which codes are
// accepted, so killed and missed items (types 3 and 4) yield at most one series.
std::int32_t PageSeriesCount(std::int32_t itemType) {
    switch (itemType) {
    case 0: return 14;
    case 3:
    case 4: return 1;
    default: return static_cast<std::int32_t>(Domain::QCCompareSeriesNames.size());
    }
}

// The separateCodes flag matters for type 0 alone; types 3 and 4 ignore the code as well, having a
// single fixed name. Other types give empty text for a code outside their table.
std::string PageSeriesName(std::int32_t itemType, std::int32_t code, bool separateCodes) {
    switch (itemType) {
    case 0: return Domain::QCSeriesName(0, code, separateCodes);
    case 3: return kKilledSeries;
    case 4: return kMissedSeries;
    default:
        if (code < 0 || code >= static_cast<std::int32_t>(Domain::QCCompareSeriesNames.size())) return {};
        return Domain::QCCompareSeriesNames[static_cast<std::size_t>(code)];
    }
}

std::vector<std::int32_t> PageSeriesCodes(const std::string& codes, std::int32_t itemType) {
    const std::int32_t count = PageSeriesCount(itemType);
    std::vector<std::int32_t> series;
    for (std::size_t j = 0; j < codes.size() && static_cast<std::int32_t>(j) < count; ++j) {
        const int code = Domain::SPS::FindPointIndexOfChar(codes[j]);
        // The first character that is no valid series ends the list, so nothing after it is read
        // even if it would be valid.
        if (code < 0 || code >= count) break;
        series.push_back(code);
    }
    return series;
}

// Empty codes or indexes leave out their whole section, label included. Type 2 shows its second
// code list instead of the indexes.
std::string QCItemCaption(const QCParmList& item) {
    const std::int32_t type = ItemTypeOf(item);
    const std::string& codes = Parm(item, ItemCode1);
    const std::string& indexes = Parm(item, ItemIndexes);
    const std::string instr = codes.empty() ? std::string() : " - Instr: " + codes;
    const std::string index = indexes.empty() ? std::string() : " - Index: " + indexes;
    switch (type) {
    case 1:
        return TypeName(type) + " " + DataSetName(Utils::ToInt(Parm(item, ItemDataSet), 0)) + " vs. " +
               DataSetName(Utils::ToInt(Parm(item, ItemCompareSet), 0)) + instr + index;
    case 2: return TypeName(type) + instr + " - " + Parm(item, ItemCode2);
    default: return TypeName(type) + instr + index;
    }
}

std::vector<std::string> DialogSeriesNames(std::int32_t itemType) {
    std::vector<std::string> names;
    switch (itemType) {
    case 0:
        // The dialog offers the first 11 series of type 0, while PageSeriesCount allows 14 on a
        // page, so the two counts are not interchangeable.
        for (std::int32_t i = 0; i < 11; ++i) names.push_back(Domain::QCSeriesName(0, i, false));
        break;
    case 1: names.assign(Domain::QCCompareSeriesNames.begin(), Domain::QCCompareSeriesNames.end()); break;
    case 2:
        names.assign(Domain::QCSourceSeparationSeriesNames.begin(), Domain::QCSourceSeparationSeriesNames.end());
        break;
    default: break;
    }
    return names;
}

std::vector<std::int32_t> DialogTickedSeries(const std::string& codes, std::int32_t count) {
    std::vector<std::int32_t> ticked;
    for (std::size_t k = 0; k < codes.size() && static_cast<std::int32_t>(k) < count; ++k) {
        const int code = Domain::SPS::FindPointIndexOfChar(codes[k]);
        if (code < 0) break;
        // Unlike PageSeriesCodes, a readable code beyond the count is skipped and reading goes on,
        // so later ticks still show.
        if (code < count) ticked.push_back(code);
    }
    return ticked;
}

// Builds a string of fixed length, filled up with underscores, which CarryOverTests takes as the
// end of the list. Negative entries take no place: ticks 2, -1, 5 give the characters for 2 and 5,
// then underscores. Entries beyond the length are dropped.
std::string MakeSeriesCodes(const std::vector<std::int32_t>& ticked, std::int32_t itemType) {
    std::string codes(SERIES_CODE_LENGTH, '_');
    std::size_t n = 0;
    for (std::int32_t entry : ticked)
        if (n < codes.size() && entry >= 0) codes[n++] = Domain::SPS::PointIndexChar(static_cast<unsigned>(entry));
    // Killed and missed items have one series and no names in the dialog, so its code is set here
    // whatever was ticked.
    if (itemType == 3 || itemType == 4) codes[0] = '0';
    return codes;
}

bool IsValidCodeList(const std::string& text) {
    // Two-character codes joined by commas have length 2, 5, 8 and so on, each leaving 2 when
    // divided by 3. Empty text fails, and so does "S1," with length 3, unless RemoveTrailingComma
    // is applied first.
    if (text.size() % 3 != 2) return false;
    for (std::size_t i = 2; i < text.size(); i += 3)
        if (text[i] != ',') return false;
    return true;
}

std::string RemoveTrailingComma(std::string text) {
    if (!text.empty() && text.back() == ',') text.pop_back();
    return text;
}

std::int32_t DataPrecisionOf(const std::string& text) {
    if (text.empty()) return 3;
    // Text that is no number counts as 0 and is raised to 1, while "9" is lowered to 6; the
    // default of 3 is for empty text alone.
    return std::clamp(Utils::ToInt(text, 0), 1, 6);
}

// On failure count keeps its old value, so a caller can go on with the previous layout after a bad
// entry.
bool ReadLayoutCount(const std::string& text, std::int32_t& count) {
    std::int32_t value = 0;
    if (!Utils::TryParseInt(text, value) || value < 1) return false;
    count = value;
    return true;
}

bool IsNumberParameter(const std::string& text) {
    double value = 0;
    return Utils::TryParseDouble(text, value);
}

std::string TestNoun(std::int32_t itemType) {
    if (itemType == 3) return "killed stns";
    if (itemType == 4) return "missed stns";
    return "out of spec";
}

std::string TestKindCaption(std::int32_t kind, std::int32_t itemType) {
    const std::string noun = TestNoun(itemType);
    switch (kind) {
    case 0: return "Total " + noun + " for whole dataset";
    case 1: return "Percent " + noun + " for whole dataset";
    case 2: return "No. of consecutive " + noun;
    case 3: return "No. " + noun + " in specified no. of points";
    case 4: return "No. " + noun + " over specified distance";
    case 5: return "Abs. average " + noun + " in specified no. of points";
    case 6: return "Abs. average " + noun + " over specified distance";
    case 7: return "Abs. average " + noun + " for whole dataset";
    default: return {};
    }
}

std::string TestParmLabel(std::int32_t kind, int parameter) {
    if (kind < 0 || kind > 7 || parameter < 1 || parameter > 2) return {};
    // Labels lie in pairs, two per kind: kind 3 with parameter 2 gives index 3 * 2 + 2 - 1 = 7.
    // The check above keeps the index between 0 and 15.
    return Domain::QCTestParmLabels[static_cast<std::size_t>(kind * 2 + parameter - 1)];
}

std::vector<std::int32_t> OfferedTestKinds(std::int32_t itemType) {
    // Killed and missed stations are only counted, so the absolute averages (kinds 5 to 7) are
    // left out for them.
    const std::int32_t last = itemType == 3 || itemType == 4 ? 4 : 7;
    std::vector<std::int32_t> kinds;
    for (std::int32_t kind = 0; kind <= last; ++kind) kinds.push_back(kind);
    return kinds;
}

// ---- Editor ------------------------------------------------------------------------------------

void QCConfigEditor::Load(const std::vector<QCParmList>& items, const std::vector<ItemTests>& tests,
                          const std::vector<bool>& expanded) {
    Items = items;
    Tests = tests;
    // Tests must have one entry per item, because later calls index it with item positions.
    // Expanded may stay shorter; the editing methods check its length themselves.
    Tests.resize(Items.size());
    Expanded = expanded;
}

// Gives the smallest id not in use: with 0, 1 and 3 taken it returns 2. An id that can't be read
// counts as -1 and blocks nothing. Ids of removed items are given out again.
std::int32_t QCConfigEditor::NextFreeQCItemId() const {
    std::vector<std::int32_t> ids;
    for (const QCParmList& item : Items) ids.push_back(Utils::ToInt(Parm(item, ItemId), -1));
    std::int32_t id = 0;
    while (std::find(ids.begin(), ids.end(), id) != ids.end()) ++id;
    return id;
}

int QCConfigEditor::FindItem(std::int32_t id) const {
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (Utils::ToInt(Parm(Items[i], ItemId), -1) == id) return static_cast<int>(i);
    return -1;
}

std::size_t QCConfigEditor::AddItem(QCParmList item) {
    // Short parameter lists are lengthened before the writes below index into them; longer ones
    // keep their extra entries.
    item.resize(std::max(item.size(), QC_ITEM_PARM_COUNT));
    item[ItemEnabled] = "1";
    item[ItemId] = std::to_string(NextFreeQCItemId());
    const std::size_t position = Items.size();
    // A flag is appended only when the flags are in step with the items; otherwise it would land
    // on the position of an earlier item.
    if (position == Expanded.size()) Expanded.push_back(true);
    Items.push_back(std::move(item));
    Tests.emplace_back();
    return position;
}

// The enabled state and id stay those of the stored item, whatever the edited copy carries, so an
// edit can't change which item an id refers to.
void QCConfigEditor::ReplaceItem(std::size_t i, QCParmList edited) {
    if (i >= Items.size()) return;
    const QCParmList& old = Items[i];
    edited.resize(std::max(edited.size(), QC_ITEM_PARM_COUNT));
    edited[ItemEnabled] = Parm(old, ItemEnabled);
    edited[ItemId] = Parm(old, ItemId);
    // Tests belong to series positions, so they are rearranged when the codes change. This has to
    // happen before the item is overwritten, since old refers to the stored item itself.
    if (edited[ItemSeriesCodes] != Parm(old, ItemSeriesCodes))
        Tests[i] = CarryOverTests(Parm(old, ItemSeriesCodes), edited[ItemSeriesCodes], Tests[i]);
    Items[i] = std::move(edited);
}

void QCConfigEditor::RemoveItems(std::vector<std::size_t> positions) {
    std::sort(positions.begin(), positions.end());
    // A position given twice would otherwise remove the item that moved up into its place.
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    // Going from the highest position down keeps the remaining ones valid: for 1 and 3, erasing 3
    // first leaves 1 where it was.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        const std::size_t i = *it;
        if (i >= Items.size()) continue;
        Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
        Tests.erase(Tests.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < Expanded.size()) Expanded.erase(Expanded.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

namespace {
// The target is the entry's final position, counted after it was taken out: moving 0 to 2 in A, B,
// C, D gives B, C, A, D.
template <class T>
void MoveEntry(std::vector<T>& list, std::size_t source, std::size_t target) {
    if (source >= list.size() || target >= list.size() || source == target) return;
    T entry = std::move(list[source]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(source));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(target), std::move(entry));
}
}  // namespace

void QCConfigEditor::MoveQCItem(std::size_t source, std::size_t target) {
    if (source >= Items.size() || target >= Items.size()) return;
    MoveEntry(Items, source, target);
    MoveEntry(Tests, source, target);
    // Flags are moved only when both positions have one; a shorter flag list is left as it is.
    if (source < Expanded.size() && target < Expanded.size()) {
        const bool flag = Expanded[source];
        Expanded.erase(Expanded.begin() + static_cast<std::ptrdiff_t>(source));
        Expanded.insert(Expanded.begin() + static_cast<std::ptrdiff_t>(target), flag);
    }
}

void QCConfigEditor::SetEnabled(std::size_t i, bool enabled) {
    if (i >= Items.size()) return;
    Items[i].resize(std::max(Items[i].size(), QC_ITEM_PARM_COUNT));
    Items[i][ItemEnabled] = enabled ? "1" : "0";
}

void QCConfigEditor::SetAllEnabled(bool enabled) {
    for (std::size_t i = 0; i < Items.size(); ++i) SetEnabled(i, enabled);
}

void QCConfigEditor::SetExpandedFlag(std::size_t i, bool expanded) {
    // Positions skipped by the growth start out expanded, the same default that AddItem gives.
    if (i >= Expanded.size()) Expanded.resize(i + 1, true);
    Expanded[i] = expanded;
}

void QCConfigEditor::SetAllExpanded(bool expanded) { std::fill(Expanded.begin(), Expanded.end(), expanded); }

// Creates the missing lists up to series j, so a caller can append straight away. The reference is
// valid until the item's lists or the items are resized; an unknown item position throws from
// at().
TestList& QCConfigEditor::SeriesTests(std::size_t i, std::size_t j) {
    ItemTests& lists = Tests.at(i);
    if (lists.size() < j + 1) lists.resize(j + 1);
    return lists[j];
}

// True for an existing but empty list too; it tells that the series has a place in Tests, not that
// it has tests.
bool QCConfigEditor::HasTestList(std::size_t i, std::size_t j) const { return i < Tests.size() && j < Tests[i].size(); }

std::string QCConfigEditor::TestDescription(std::size_t i, const QCParmList& test) const {
    // The wording depends on the item's type, so the same parameters can read differently under
    // two items; matching by description must use the item that holds the test.
    return Domain::QCTestDescription(test, i < Items.size() ? ItemTypeOf(Items[i]) : 0);
}

std::vector<std::string> QCConfigEditor::TestDescriptions(
    const std::vector<std::pair<std::size_t, std::size_t>>& series) const {
    std::vector<std::string> descriptions;
    // Collects each text once, in the order first met, so a test shared by several selected series
    // appears as one entry.
    for (const auto& [i, j] : series) {
        if (!HasTestList(i, j)) continue;
        for (const QCParmList& test : Tests[i][j]) {
            std::string text = TestDescription(i, test);
            if (std::find(descriptions.begin(), descriptions.end(), text) == descriptions.end())
                descriptions.push_back(std::move(text));
        }
    }
    return descriptions;
}

int QCConfigEditor::FindTest(std::size_t i, std::size_t j, const std::string& description) const {
    if (!HasTestList(i, j)) return -1;
    const TestList& list = Tests[i][j];
    for (std::size_t k = 0; k < list.size(); ++k)
        if (TestDescription(i, list[k]) == description) return static_cast<int>(k);
    return -1;
}

// Replaces each test of the series with this description, not just the first, because equal tests
// show as one entry in TestDescriptions. Without a match nothing changes.
void QCConfigEditor::ReplaceTests(std::size_t i, std::size_t j, const std::string& description,
                                  const QCParmList& test) {
    const int first = FindTest(i, j, description);
    if (first < 0) return;
    TestList& list = Tests[i][j];
    for (std::size_t k = static_cast<std::size_t>(first); k < list.size(); ++k)
        if (TestDescription(i, list[k]) == description) list[k] = test;
}

void QCConfigEditor::RemoveTests(std::size_t i, std::size_t j, const std::string& description) {
    if (!HasTestList(i, j)) return;
    TestList& list = Tests[i][j];
    std::erase_if(list, [&](const QCParmList& test) { return TestDescription(i, test) == description; });
}

void QCConfigEditor::CopyTests(std::size_t i, std::size_t j) {
    // Copying from a series without a list empties the earlier copy, so a later apply adds
    // nothing.
    CopiedTests = HasTestList(i, j) ? Tests[i][j] : TestList{};
}

void QCConfigEditor::ApplyCopiedTests(std::size_t i, std::size_t j) {
    const TestList copied = CopiedTests;  // the target may be the copied series itself
    TestList& list = SeriesTests(i, j);
    // The copied tests are added behind those already there with no check for equal ones, so
    // applying twice adds them twice.
    list.insert(list.end(), copied.begin(), copied.end());
}

// Tests follow their series character to its new position. From "AB__" with tests a, b to "BC__"
// the result is b and an empty list: B was at 1, C is new, and the underscore ends the loop. Tests
// of series no longer listed are dropped.
ItemTests QCConfigEditor::CarryOverTests(const std::string& oldCodes, const std::string& newCodes,
                                         const ItemTests& tests) {
    ItemTests carried;
    for (char code : newCodes) {
        if (code == '_') break;
        const std::size_t at = oldCodes.find(code);
        carried.push_back(at != std::string::npos && at < tests.size() ? tests[at] : TestList{});
    }
    return carried;
}

QCPopupState QCPopupStateFor(const QCConfigEditor& editor, const std::vector<QCNodeRef>& selection,
                             const QCNodeRef* focused) {
    // The state starts from its defaults and entries are only switched off from here on, so the
    // order of the selected nodes doesn't matter.
    QCPopupState state;
    if (selection.empty()) {
        state.EditItem = state.RemoveItems = false;
        state.AddTest = state.EditTest = state.CopyTests = state.ApplyTests = state.RemoveTest = false;
        return state;
    }
    // Item commands depend on the focused node, test commands on the whole selection; without a
    // focused node the item commands keep their defaults.
    if (focused && focused->IsSeries()) state.AddItem = state.EditItem = state.RemoveItems = false;
    for (const QCNodeRef& node : selection) {
        if (!node.IsSeries()) {
            // One item among the selected nodes is enough to switch off the test commands, as
            // tests belong to series.
            state.AddTest = state.EditTest = state.CopyTests = state.ApplyTests = state.RemoveTest = false;
        } else if (!editor.HasTestList(static_cast<std::size_t>(node.item), static_cast<std::size_t>(node.series))) {
            // Adding and applying stay possible without a list, since SeriesTests creates it when
            // needed; the other three need one that exists.
            state.EditTest = state.CopyTests = state.RemoveTest = false;
        }
    }
    return state;
}

}  // namespace QC
