/*
 * Compares the SQL text and bound values that filters produce, without opening a database. A table
 * of cases runs through single filters and combinations; each must give its exact clause, blanks
 * included, and its values in the order of the placeholders. Unknown kinds give an empty filter,
 * which selects without restriction and vanishes from a combination.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "epsg/db/EPSGFilters.h"

using namespace Domain::EPSG;

namespace {

// std::get throws when a bound value is not text, so this suits only filters that bind strings.
// The codes in the cases below are written into the SQL and do not appear among the values.
std::vector<std::string> TextValues(const Filter& filter) {
    std::vector<std::string> texts;
    for (const auto& value : filter.GetValues()) texts.push_back(std::get<std::string>(value));
    return texts;
}

struct FilterCase {
    const char* label;
    Filter filter;
    std::string sql;
    std::vector<std::string> values;
};

TEST(EPSGFilters, ClausesAndBoundValues) {
    // This filter brings its own join and where, so a combination cannot put another where in
    // front of it; further conditions are appended with and.
    const std::string extent_join =
        "join epsg_usage on (coord_ref_sys_code = epsg_usage.object_code) where extent_code = 1262 and "
        "epsg_usage.object_table_name = 'epsg_coordinatereferencesystem'";
    // User text is bound, never spliced in, which is why the quote in the exact name needs no
    // escaping. For a partial match the wildcards and the backslash get a backslash each and the
    // text is wrapped in percent signs; it is bound twice, for name and for code.
    const std::vector<FilterCase> cases = {
        {"no filter", NoFilter(), "", {}},
        {"not deprecated", SimpleFilter(30), " where deprecated = 0", {}},
        {"kind 0", SimpleFilter(0), "", {}},
        {"kind 31", SimpleFilter(31), "", {}},
        {"negative kind", SimpleFilter(-3), "", {}},
        {"geographic 2D keeps its blank", SimpleFilter(2), " where lower(coord_ref_sys_kind) = 'geographic 2d' ", {}},
        {"kind 13", SimpleFilter(13),
         " where lower(coord_op_type) = 'transformation' or lower(coord_op_type) = 'concatenated operation' or "
         "coord_op_method_code = 9659",
         {}},
        {"CRS group 8", FilterCRS(8), "", {}},
        {"CRS group 5", FilterCRS(5),
         " where lower(coord_ref_sys_kind) in ('projected','geographic 2d','geographic 3d', 'geocentric')", {}},
        {"concatenated", FilterCoordOp(3), " where lower(coord_op_type) like '%concatenated%'", {}},
        {"by area", FilterCRSByArea(-5), " where area_of_use_code = -5", {}},
        {"by extent", FilterCRSByExtent(1262), " " + extent_join, {}},
        {"exact name", FilterByExactCRSName("Cote d'Ivoire"), " where coord_ref_sys_name = ?", {"Cote d'Ivoire"}},
        {"partial", FilterByPartialCRSNameOrCode("3_6%\\"),
         " where coord_ref_sys_name like ? escape '\\' or coord_ref_sys_code like ? escape '\\'",
         {"%3\\_6\\%\\\\%", "%3\\_6\\%\\\\%"}},
        {"partial extent", FilterByPartialExtentNameOrCode("x"),
         " where extent_name like ? escape '\\' or extent_code like ? escape '\\'", {"%x%", "%x%"}},
        {"empty then deprecated", CombinedFilter(NoFilter(), SimpleFilter(30)), " where deprecated = 0", {}},
        {"usage rows", CombinedFilter(FilterFieldByCode("object_code", 4326),
                                      FilterFieldByString("object_table_name", "epsg_datum")),
         " where (object_code = 4326) and (object_table_name = ?)", {"epsg_datum"}},
        {"extent then empty", CombinedFilter(FilterCRSByExtent(1262), NoFilter()), " " + extent_join, {}},
        {"search of four", CombinedFilter(FilterCRSByExtent(1262), FilterCRS(2), SimpleFilter(30), NoFilter()),
         " " + extent_join + "and (lower(coord_ref_sys_kind) = 'projected')and (deprecated = 0)", {}},
        {"values keep clause order",
         CombinedFilter(FilterByExactCRSName("a"), SimpleFilter(30), NoFilter(), FilterByPartialCRSNameOrCode("b")),
         " where ((coord_ref_sys_name = ?) and (deprecated = 0)) and (coord_ref_sys_name like ? escape '\\' or "
         "coord_ref_sys_code like ? escape '\\')",
         {"a", "%b%", "%b%"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.filter.GetSQL(), c.sql) << c.label;
        // Placeholders are filled by position, so a wrong order here would bind a name to another
        // condition.
        EXPECT_EQ(TextValues(c.filter), c.values) << c.label;
    }
}

TEST(EPSGFilters, MethodListsAndInList) {
    EXPECT_EQ(Filter::InList({1031, 9801}), "in (1031,9801)");
    // An empty list still gives complete SQL: SQLite accepts it and matches no row.
    EXPECT_EQ(Filter::InList({}), "in ()");
    const std::string clause = SimpleFilter(16).GetClause();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // GetClause comes without the leading where that GetSQL adds.
    EXPECT_EQ(clause.rfind("coord_op_method_code in (", 0), 0u);
    EXPECT_NE(clause.find("9807"), std::string::npos);
    EXPECT_EQ(clause.back(), ')');
}

}  // namespace
