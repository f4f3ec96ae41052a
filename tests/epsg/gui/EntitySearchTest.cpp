/*
 * Tests the search classes that the dialog is built on, for coordinate reference systems and for
 * operations. A search is set up by calling GetFilterNames, after which RECENTLY USED is the
 * selected filter; a test that wants more must select another by its position in that list. Search
 * then combines filter and text, over the database or over a candidate list held in memory. Recent
 * codes are stored separately for the two types.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "db/SQLiteWrapper.h"
#include "epsg/db/EPSGRecentCodes.h"
#include "epsg/gui/EntitySearch.h"
#include "tests/epsg/gui/GeoWinFixtures.h"

using namespace Gui;
using namespace Domain::EPSG;

namespace {

// Keeps the order of the rows, so comparing the result also checks sorting.
std::vector<int> Codes(const std::vector<EntitySummary>& rows) {
    std::vector<int> codes;
    for (const auto& row : rows)
        codes.push_back(row.code);
    return codes;
}

bool Has(const std::vector<EntitySummary>& rows, int code) {
    const auto codes = Codes(rows);
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The position in the names is the number SetSelectedFilter expects; a missing name gives -1.
int IndexOf(const std::vector<std::string>& names, const std::string& name) {
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

}  // namespace

// Filter names depend on the kind alone, so a null database is enough here. The same number means
// different things for the two classes: kind 2 adds PROJECTED for reference systems and nothing
// for operations.
TEST(EntitySearch, FilterNamesPerKind) {
    struct Case {
        bool crs;
        int kind;
        std::vector<std::string> names;
    } cases[] = {
        {true, 0, {"GEOGRAPHIC 2D", "GEOGRAPHIC 3D", "PROJECTED", "COMPOUND", "VERTICAL", "ENGINEERING", "RECENTLY USED", "ALL"}},
        {true, 1, {"GEOGRAPHIC 2D", "GEOGRAPHIC 3D", "RECENTLY USED", "ALL"}},
        {true, 2, {"PROJECTED", "RECENTLY USED", "ALL"}},
        {true, 3, {"GEOGRAPHIC 2D", "PROJECTED", "RECENTLY USED", "ALL"}},
        {true, 4, {"GEOGRAPHIC 2D", "GEOGRAPHIC 3D", "PROJECTED", "RECENTLY USED", "ALL"}},
        {true, 5, {"RECENTLY USED", "ALL"}},
        {true, 6, {"VERTICAL", "RECENTLY USED", "ALL"}},
        {true, 7, {"ENGINEERING", "RECENTLY USED", "ALL"}},
        {false, 0, {"CONVERSION", "TRANSFORMATION", "CONCATENATED", "RECENTLY USED", "ALL"}},
        {false, 2, {"RECENTLY USED", "ALL"}},
        {false, 4, {"TRANSFORMATION", "CONCATENATED", "RECENTLY USED", "ALL"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<EntitySearch> search;
        if (c.crs)
            search = std::make_unique<CRSEntitySearch>(c.kind, nullptr, false);
        else
            search = std::make_unique<CoordOpEntitySearch>(c.kind, nullptr, false);
        EXPECT_EQ(search->GetFilterNames(), c.names) << c.crs << " kind " << c.kind;
        // RECENTLY USED is always second to last, so eight names put it at index 6 and two names
        // at index 0.
        EXPECT_EQ(search->GetSelectedFilter(), static_cast<int>(c.names.size()) - 2) << "RECENTLY USED selected";
    }
}

using EntitySearchOnData = WorkingDBTest;

TEST_F(EntitySearchOnData, TextMatchesCodesAndNamesAndWildcardsAreLiteral) {
    CRSEntitySearch search(0, working.get(), false);
    const auto names = search.GetFilterNames();
    // Without this the search would cover only recent codes, of which there are none yet.
    search.SetSelectedFilter(IndexOf(names, "ALL"));
    // Digits match anywhere in a code: 43 is at the start of 4326 and at the end of 32643.
    const auto found = search.Search(0, "43");
    EXPECT_TRUE(Has(found, 4326));
    EXPECT_TRUE(Has(found, 32643));
    EXPECT_TRUE(Has(search.Search(0, "british national"), 27700)) << "case does not matter";
    // Typed LIKE wildcards match themselves.
    EXPECT_TRUE(search.Search(0, "%").empty()) << "no name of the dataset holds a percent sign";
    // In LIKE a bare underscore matches any one character and so nearly every name. Few rows, each
    // with a real underscore, show that it was escaped.
    const auto underscored = search.Search(0, "_");
    EXPECT_LT(underscored.size(), 100u);
    for (const auto& row : underscored)
        EXPECT_NE(row.name.find('_'), std::string::npos) << row.name;
    // The quote must be matched as part of the text; pasted into the SQL it would end the string
    // and run the rest as a statement.
    EXPECT_TRUE(search.Search(0, "'; drop table epsg_coordinatereferencesystem; --").empty());
    EXPECT_TRUE(Has(search.Search(0, "27700"), 27700)) << "the table survived";
}

TEST_F(EntitySearchOnData, TypeFiltersRestrictTheKind) {
    CRSEntitySearch vertical(6, working.get(), false);
    auto names = vertical.GetFilterNames();
    // For kind 6, "ALL" means all vertical systems, not the whole table: the kind still limits
    // what the widest filter returns.
    vertical.SetSelectedFilter(IndexOf(names, "ALL"));
    const auto rows = vertical.Search(0, "");
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows)
        EXPECT_EQ(row.description, "vertical") << row.code;

    CRSEntitySearch projected(0, working.get(), false);
    names = projected.GetFilterNames();
    projected.SetSelectedFilter(IndexOf(names, "PROJECTED"));
    // Both the British National Grid and the geographic OSGB36 match this text, so only the type
    // filter can keep 4277 out.
    const auto projected_rows = projected.Search(0, "OSGB");
    EXPECT_TRUE(Has(projected_rows, 27700));
    EXPECT_FALSE(Has(projected_rows, 4277)) << "the geographic OSGB36 is not projected";
}

TEST_F(EntitySearchOnData, RecentCodesArePrunedKeptOrHiddenAndKeptApartByType) {
    CRSEntitySearch crs(0, working.get(), false);
    crs.GetFilterNames();
    EXPECT_TRUE(crs.Search(0, "").empty()) << "no recent codes yet";
    crs.AddRecentCode(27700);
    crs.AddRecentCode(32631);
    crs.AddRecentCode(4326);
    CoordOpEntitySearch ops(0, working.get(), false);
    ops.GetFilterNames();
    ops.AddRecentCode(1314);
    // The latest addition comes first, the reverse of the order in which the codes were added. The
    // operation code 1314 stays out of this list.
    EXPECT_EQ(Codes(crs.Search(0, "")), (std::vector<int>{4326, 32631, 27700}));
    EXPECT_EQ(Codes(ops.Search(0, "")), (std::vector<int>{1314}));

    working->GetConnection()->Execute(
        "update epsg_coordinatereferencesystem set deprecated = 1 where coord_ref_sys_code = 32631");
    working->GetConnection()->Execute("delete from epsg_coordinatereferencesystem where coord_ref_sys_code = 27700");
    // The two statements above go straight to the connection, so cached entities would still show
    // the old state without this.
    working->ClearCaches();
    EXPECT_EQ(Codes(crs.Search(0, "")), (std::vector<int>{4326}));
    EXPECT_EQ(crs.GetRecentCodes(), (std::vector<int>{4326, 32631})) << "deleted pruned, deprecated kept";
    // Because 32631 was only hidden and not removed from the recent list, a search that allows
    // deprecated entries brings it back in its old place.
    CRSEntitySearch with_deprecated(0, working.get(), true);
    with_deprecated.GetFilterNames();
    EXPECT_EQ(Codes(with_deprecated.Search(0, "")), (std::vector<int>{4326, 32631}));
}

TEST_F(EntitySearchOnData, CandidatesAreFilteredInMemory) {
    CoordOpEntitySearch search(4, working.get(), false);
    const auto names = search.GetFilterNames();
    EntitySummary a, b;
    a.code = 1314;
    a.name = "OSGB36 to WGS 84 (6)";
    b.code = 1195;
    b.name = "OSGB36 to WGS 84 (1)";
    b.deprecated = true;
    search.SetCandidates({a, b});
    // RECENTLY USED applies to candidates as well, so giving a list does not by itself make its
    // entries appear.
    EXPECT_TRUE(search.Search(0, "").empty()) << "none of them is recent";
    search.SetSelectedFilter(IndexOf(names, "ALL"));
    // The search was built to leave out deprecated entries, yet 1195 stays because the caller
    // named it. The candidates also keep their given order and are not sorted by code.
    EXPECT_EQ(Codes(search.Search(0, "")), (std::vector<int>{1314, 1195})) << "a deprecated candidate stays";
    // The text still narrows the candidates: "(1)" is in the name of 1195, while 1314 ends in
    // "(6)".
    EXPECT_EQ(Codes(search.Search(0, "(1)")), (std::vector<int>{1195}));
}
