/*
 * Pins the plain value types and lookup tables of the EPSG model: vocabularies, entity names, WGS
 * 84 recognition, revision dates, default records, options and method lists. The tests need no
 * database and share no mutable state, so they can run in any order. Many of the expected numbers
 * are positions or codes, so inserting an entry into a table in the middle shows up here as a
 * shifted index.
 */
#include <gtest/gtest.h>

#include "epsg/EntityOptions.h"
#include "epsg/EntityTypes.h"
#include "epsg/MethodCatalogue.h"

#include <algorithm>

using namespace Domain::EPSG;

namespace {

// Pairs the two directions of one vocabulary as function pointers, so a single test body can check
// all the tables for the same rules. The count is written by hand and must grow with its table,
// because the test expects an empty text right at that index.
struct Vocabulary {
    const char* name;
    std::string (*text)(int);
    int (*index)(const std::string&);
    int count;
};

const Vocabulary kVocabularies[] = {
    {"operation types", CoordOpTypeName, CoordOpTypeIndex, 3},
    {"coordinate system types", CoordSysTypeName, CoordSysTypeIndex, 12},
    {"CRS kinds", CRSKindName, CRSKindIndex, 8},
    {"datum types", DatumTypeName, DatumTypeIndex, 5},
    {"unit types", UOMTypeName, UOMTypeIndex, 5},
};

std::string Upper(std::string s) {
    // The lambda takes unsigned char because toupper has undefined behaviour for negative values,
    // which a plain char may hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

}  // namespace

TEST(VocabularyTest, EveryTextRoundTripsWhateverItsCase) {
    for (const Vocabulary& v : kVocabularies) {
        SCOPED_TRACE(v.name);
        for (int i = 0; i < v.count; ++i) {
            const std::string text = v.text(i);
            // Asserted first, since an empty text would look up as -1 and hide which entry is
            // missing.
            ASSERT_FALSE(text.empty()) << i;
            EXPECT_EQ(v.index(text), i);
            EXPECT_EQ(v.index(Upper(text)), i);
        }
        // Both ends are probed: the first index past the table and -1 give an empty text, and a
        // text that is not in the table gives -1. The two failure values therefore feed into each
        // other without a crash.
        EXPECT_EQ(v.text(v.count), "");
        EXPECT_EQ(v.text(-1), "");
        EXPECT_EQ(v.index(""), -1);
        EXPECT_EQ(v.index(" " + v.text(0)), -1) << "blanks make a text different";
        EXPECT_EQ(v.index("derived"), -1);
    }
}

TEST(VocabularyTest, PositionsAreTheStoredOnes) {
    // Round trips alone would still pass if two entries were swapped, so some positions are fixed
    // by number here.
    EXPECT_EQ(CRSKindIndex("GEOGRAPHIC 3D"), 4);
    EXPECT_EQ(CRSKindName(3), "geographic 2D");
    EXPECT_EQ(CoordOpTypeIndex("Concatenated Operation"), 2);
    EXPECT_EQ(CoordSysTypeName(11), "affine");
    EXPECT_EQ(DatumTypeName(4), "dynamic geodetic");
    EXPECT_EQ(UOMTypeName(1), "angle");
    const std::vector<std::string> kinds = CRSKindNames();
    ASSERT_EQ(kinds.size(), 8u);
    EXPECT_EQ(kinds.back(), "vertical");
    EXPECT_EQ(CoordSysTypeNames().size(), 12u);
    EXPECT_EQ(DatumTypeNames().size(), 5u);
    EXPECT_EQ(UOMTypeNames().front(), "length");
}

TEST(VocabularyTest, EntityTypeNames) {
    EXPECT_EQ(EntityTypeLongName(static_cast<int>(EntityType::DatumEnsembleMember)), "DatumEnsembleMember");
    EXPECT_EQ(EntityTypeLongName(static_cast<int>(EntityType::UOM)), "Unit of Measure");
    EXPECT_EQ(EntityTypeShortName(static_cast<int>(EntityType::PrimeMeridian)), "PM");
    EXPECT_EQ(EntityTypeShortName(static_cast<int>(EntityType::CoordRefSys)), "CRS");
    // Numbers outside the entity types, 17 above and -1 below, give an empty name instead of
    // reading past the table.
    EXPECT_EQ(EntityTypeLongName(17), "");
    EXPECT_EQ(EntityTypeLongName(-1), "");
    EXPECT_EQ(EntityTypeShortName(17), "");
}

TEST(WGS84Test, CodesAndNameForms) {
    struct Case {
        int code;
        const char* name;
        bool expected;
    };
    // A known code decides alone, even with an empty name. With code 0 the whole name must match:
    // case is ignored, the separator may be a blank, underscore, slash, backslash or absent, and
    // one digit in parentheses may follow. So "WGS 84 (9)" passes, while "WGS 84 (10)" and "WGS 84
    // " with its trailing blank fail.
    const Case cases[] = {
        {4326, "anything", true}, {7816, "", true},         {9755, "", true},
        {0, "wgs_84", true},      {0, "WGS 84 (9)", true},  {0, "wgs 84 (3)", true},
        {0, "WGS\\84", true},     {0, "WGS/84", true},      {0, "WGS84", true},
        {0, "WGS 84 (10)", false}, {0, "WGS 1984", false},  {0, "WGS 84 ", false},
        {4230, "ED50", false},    {0, "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsWGS84(c.code, c.name), c.expected) << c.code << " " << c.name;
    EntitySummary s;
    s.name = "WGS 84";
    EXPECT_TRUE(s.IsWGS84());
}

TEST(RevisionDateTest, ParseAndFormat) {
    const double march7 = ParseRevisionDate("2021-03-07");
    EXPECT_EQ(FormatRevisionDate(march7), "2021-03-07");
    // 2021-01-01 is day 44197; 31 days of January, 28 of February and 6 of March bring it to
    // 44262.
    EXPECT_EQ(march7, 44262.0);  // days since 1899-12-30
    EXPECT_EQ(FormatRevisionDate(ParseRevisionDate("2021")), "2021-01-01");
    // Fields that cannot be read as numbers fall back to 1, as missing ones do for "2021". A field
    // that reads as a number but makes no real date, such as month 13 or year 0, throws instead.
    EXPECT_EQ(FormatRevisionDate(ParseRevisionDate("abcd-ef-gh")), "0001-01-01");
    EXPECT_EQ(FormatRevisionDate(ParseRevisionDate("2020/02/29")), "2020-02-29");
    // 0.75 is 18:00 on the same day, so formatting must drop the fraction and not round up to the
    // 8th.
    EXPECT_EQ(FormatRevisionDate(march7 + 0.75), "2021-03-07") << "the time part is not a day";
    EXPECT_EQ(FormatRevisionDate(ParseRevisionDate("1899-12-30")), "1899-12-30");
    for (const char* bad : {"2021-13-01", "2021-04-31", "0000-01-01", "2019-02-29"})
        EXPECT_THROW(ParseRevisionDate(bad), RevisionDateError) << bad;
}

TEST(SharedRecordsTest, Defaults) {
    const EntityMetaData m;
    EXPECT_EQ(m.data_source, "USER");
    EXPECT_EQ(m.revision_date, TodayDate());
    // The cast to long cuts any fraction, so equality shows that the default date is a whole day
    // with no time part.
    EXPECT_EQ(m.revision_date, static_cast<double>(static_cast<long>(m.revision_date)));
    EXPECT_EQ(m.integrity_status, 0);
    EXPECT_TRUE(m.integrity_errors.empty());

    EntitySummary s;
    // "Projected" shows that case does not matter, and "Derived" that an unknown kind comes back
    // as it was written.
    for (const auto& [description, abbreviation] :
         std::vector<std::pair<std::string, std::string>>{{"geographic 2D", "2D"}, {"Projected", "proj"},
                                                          {"engineering", "eng"}, {"Derived", "Derived"}}) {
        s.description = description;
        EXPECT_EQ(s.GetCRSKindAbbreviation(), abbreviation);
    }

    const IntegrityError e(4326, "WGS 84", {"a", "b"}, 2);
    EXPECT_EQ(e.code, 4326);
    EXPECT_EQ(e.messages.size(), 2u);
    EXPECT_EQ(e.level, 2);
    EXPECT_EQ(e.description, "");
}

TEST(OptionsTest, DefaultsAndIndependentCopies) {
    const CRSOptions crs;
    EXPECT_EQ(crs.coord_ref_sys_kind, 6);
    EXPECT_FALSE(crs.create_projection);
    // Each source in the options must start with code 0, no database and a label, so that a
    // message about it can say which one is meant.
    const EntitySource* sources[] = {&crs.extent,         &crs.coord_sys,  &crs.horizontal_crs,
                                     &crs.vertical_crs,   &crs.geodetic_datum, &crs.base_crs,
                                     &crs.projection,     &crs.vertical_datum, &crs.engineering_datum};
    for (const EntitySource* s : sources) {
        EXPECT_EQ(s->code, 0);
        EXPECT_EQ(s->database, nullptr);
        EXPECT_FALSE(s->GetLabel().empty());
    }
    EXPECT_EQ(crs.base_crs.GetLabel(), "CRS base crs");
    EXPECT_EQ(crs.projection_options.method.GetLabel(), "projection method");
    EXPECT_EQ(crs.projection_options.extent.GetLabel(), "projection extent");

    TransformationOptions t;
    EXPECT_EQ(t.coord_op_type, 1);
    EXPECT_TRUE(t.steps.empty());
    EXPECT_TRUE(t.parameters.empty());
    auto* db = reinterpret_cast<EPSG_DB*>(&t);  // any address: databases are only named, never used
    t.steps = {EntitySource(1, db), EntitySource(2, db)};
    t.parameters[8601] = {"1.5", 9102};
    t.parameters[8602] = {"2", 9102};
    t.parameters[8603] = {"3", 9001};
    // The copy must own its steps and parameters: changes to it may not show in the original. The
    // database pointer is the exception, as both copies go on naming the same database.
    TransformationOptions copy = t;
    copy.steps[0].label = "changed";
    copy.parameters[8601].value = "9";
    EXPECT_EQ(t.steps[0].label, "");
    EXPECT_EQ(t.parameters[8601].value, "1.5");
    EXPECT_EQ(copy.steps[1].database, db);
}

TEST(MethodCatalogueTest, ListsAndNames) {
    const std::vector<int> supported = GetSupportedMethodCodes();
    ASSERT_EQ(supported.size(), 45u);
    EXPECT_EQ(supported[0], 1031);
    EXPECT_EQ(supported[1], 1035);
    EXPECT_EQ(supported[28], 9801);
    EXPECT_EQ(supported[43], 9822);
    // The list ends with 9822 and then 9820, so it keeps an order of its own, unlike the
    // transformation and conversion lists that are checked to be sorted below.
    EXPECT_EQ(supported[44], 9820);
    EXPECT_EQ(GetSupportedTransformationMethodCodes().size(), 28u);
    EXPECT_EQ(GetTransformationMethodCodes().size(), 114u);
    EXPECT_EQ(GetConversionMethodCodes().size(), 57u);

    const std::vector<int> transformations = GetTransformationMethodCodes();
    auto has = [](const std::vector<int>& list, int code) {
        return std::find(list.begin(), list.end(), code) != list.end();
    };
    EXPECT_TRUE(has(transformations, 9666));
    EXPECT_TRUE(has(transformations, 1049));
    // 1035 stands second among the supported methods yet is no transformation here, so the
    // supported list is not simply a part of this one.
    EXPECT_FALSE(has(transformations, 1035));
    EXPECT_FALSE(has(transformations, 1038));
    const std::vector<int> conversions = GetConversionMethodCodes();
    for (int code : GetSupportedProjectionMethodCodes()) EXPECT_TRUE(has(conversions, code)) << code;
    EXPECT_TRUE(std::is_sorted(transformations.begin(), transformations.end()));
    EXPECT_TRUE(std::is_sorted(conversions.begin(), conversions.end()));

    EXPECT_EQ(GetParameterName(8742), "Bin node increment on J-axis");
    EXPECT_EQ(GetParameterName(8741), "Bin node increment on I-axis");
    // The two blanks before "file" belong to the expected text; tidying them would break the exact
    // comparison.
    EXPECT_EQ(GetParameterName(8658), "longitude difference  file");
    EXPECT_EQ(GetParameterName(1040), "Rate of change of X-axis translation");
    EXPECT_EQ(GetParameterName(8833), "Longitude of origin");
    // A code without an entry gives an empty name, not an error.
    EXPECT_EQ(GetParameterName(8603), "");
    EXPECT_EQ(GetParameterName(0), "");
    EXPECT_TRUE(IsBinGridMethod(1049));
    EXPECT_TRUE(IsBinGridMethod(9666));
    EXPECT_FALSE(IsBinGridMethod(9667));
}
