/*
 * Checks the rules behind the coordinate operation and CRS windows without opening a window or a
 * database. Small helpers build units, stored values and parameters in memory, and tables of cases
 * feed them to the rule functions. The rules decide whether shown text, steps or scopes count as
 * changed, what is then written, which panels a CRS kind gets and how a value's text follows a
 * change of unit. Text made by ParameterValueText must pass ParameterValueMatches, or an untouched
 * field would count as edited.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "epsg/CoordOpEntities.h"
#include "epsg/OperationFormRules.h"
#include "epsg/UOM.h"

using namespace Domain::EPSG;

namespace {

// Entities are not copied: the helpers hand out shared ones.
std::shared_ptr<UOM> MakeUnit(int code, double b, double c, int target) {
    auto unit = std::make_shared<UOM>();
    unit->uom_code = code;
    // In the EPSG tables a value times factor_b over factor_c gives the value in the target unit:
    // 12.5 feet with 0.3048 and 1 are 3.81 metres. Units made with two zero factors have no such
    // conversion.
    unit->factor_b = b;
    unit->factor_c = c;
    unit->target_uom_code = target;
    return unit;
}

// The file reference stays empty for numeric parameters; a file parameter is made with value 0,
// unit 0 and the file's name.
std::shared_ptr<CoordOpParmVal> StoredValue(double value, int unit_code, const std::string& file = std::string()) {
    auto stored = std::make_shared<CoordOpParmVal>();
    stored->parameter_value = value;
    stored->uom_code = unit_code;
    stored->param_value_file_ref = file;
    return stored;
}

// The static map owns the entities, so the returned reference stays valid after the call. Looking
// up a new code inserts an empty pointer, which is filled once; later calls with that code give
// the same object.
const CoordOpParm& Parameter(int code) {
    static std::map<int, std::shared_ptr<CoordOpParm>> parameters;
    auto& parameter = parameters[code];
    if (!parameter) {
        parameter = std::make_shared<CoordOpParm>();
        parameter->parameter_code = code;
    }
    return *parameter;
}

}  // namespace

// A value read back from its text stands for the stored one only within the tolerance, and only in
// the unit it is stored in.
TEST(OperationFormRules, ParameterValuesMatchWithinTheToleranceAndInTheSameUnit) {
    const auto metre_unit = MakeUnit(9001, 1, 1, 9001);
    const auto foot_unit = MakeUnit(9002, 0.3048, 1, 9001);
    const auto degree_unit = MakeUnit(9102, 3.14159265358979, 180, 9101);
    const UOM* metre = metre_unit.get();
    const UOM* foot = foot_unit.get();
    const UOM* degree = degree_unit.get();
    // The first text is 4e-10 away from the stored value and matches, the second about 1e-5 away
    // and does not. For degrees the limit lies between 5e-9, which passes, and 5e-8, which fails.
    // A null unit matches only a stored unit code of 0, so equal numbers in different units still
    // count as a change.
    struct Case {
        const char* text;
        const UOM* unit;
        std::shared_ptr<CoordOpParmVal> stored;
        bool matches;
    } cases[] = {
        {"12.5", metre, StoredValue(12.5000000004, 9001), true},
        {"12.50001", metre, StoredValue(12.5000000004, 9001), false},
        {"12.5", foot, StoredValue(12.5000000004, 9001), false},
        {" 12.5 ", metre, StoredValue(12.5, 9001), true},
        {"12.5", nullptr, StoredValue(12.5, 0), true},
        {"12.5", nullptr, StoredValue(12.5, 9001), false},
        {"49.000000005", degree, StoredValue(49, 9102), true},  // degrees: 1e-8
        {"49.00000005", degree, StoredValue(49, 9102), false},
        {"not a number", metre, StoredValue(0, 9001), true},  // read as 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParameterValueMatches(c.text, c.unit, false, *c.stored), c.matches)
            << c.text << " against " << c.stored->parameter_value;
    // With the third argument true the text is compared with the stored file reference, not read
    // as a number; both files here have the value 0 and differ by name alone.
    EXPECT_TRUE(ParameterValueMatches("OSTN15.gsb", nullptr, true, *StoredValue(0, 0, "OSTN15.gsb")));
    EXPECT_FALSE(ParameterValueMatches("OSTN02.gsb", nullptr, true, *StoredValue(0, 0, "OSTN15.gsb")));
}

// A value is never shown rounded beyond what the change test allows.
TEST(OperationFormRules, StoredValuesAreShownSoThatTheyReadBackUnchanged) {
    const auto unity = MakeUnit(9201, 1, 1, 9201);
    const auto metre = MakeUnit(9001, 1, 1, 9001);
    const auto scale = StoredValue(0.9996012717, 9201);
    EXPECT_EQ(ParameterValueText(*scale, *unity, 0), "0.9996012717") << "more decimals than unity shows";
    // MakeUnit does not set the kind of measure, so it is given here before the metre is used to
    // format a value.
    metre->unit_of_meas_type = 0;  // length
    const auto easting = StoredValue(400000, 9001);
    const std::string shown = ParameterValueText(*easting, *metre, 0);
    // Seven characters reach just past the decimal point, which leaves the number of decimals
    // open; the match below then shows that the text still stands for 400000.
    EXPECT_EQ(shown.substr(0, 7), "400000.") << "the unit's own format where it is exact enough";
    EXPECT_TRUE(ParameterValueMatches(shown, metre.get(), false, *easting));
}

TEST(OperationFormRules, AStepListIsUnchangedOnlyWithTheSameOperationsInOrder) {
    // Plain equality of the two lists is not enough: two empty lists are equal and yet count as
    // changed.
    struct Case {
        std::vector<int> shown;
        std::vector<int> stored;
        bool unchanged;
    } cases[] = {
        {{1618, 3895}, {1618, 3895}, true},
        {{1618, 1314}, {1618, 3895}, false},  // same count, another step
        {{3895, 1618}, {1618, 3895}, false},  // same steps, other order
        {{1618}, {1618, 3895}, false},
        {{}, {}, false},  // no steps: never stored as it stands
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepsUnchanged(c.shown, c.stored), c.unchanged) << c.shown.size() << " steps";
}

TEST(OperationFormRules, AConcatenatedOperationKeepsItsOwnMethod) {
    CoordOp concatenated;
    concatenated.coord_op_type = 2;
    concatenated.coord_op_method_code = 0;
    // Type 2 ignores the method passed in and returns the operation's own 0. Type 1 below does the
    // reverse: the passed 9606 replaces its 9603.
    EXPECT_EQ(MethodCodeToStore(concatenated, 9606), 0) << "the method on view is the step's";
    CoordOp transformation;
    transformation.coord_op_type = 1;
    transformation.coord_op_method_code = 9603;
    EXPECT_EQ(MethodCodeToStore(transformation, 9606), 9606);
}

TEST(OperationFormRules, OnlyAConversionWithoutCRSsHidesThem) {
    // Type 0 is a conversion. One CRS code is enough to show the fields, as with source 4277 and
    // target 0, while types 1 and 2 show them even with both codes 0.
    struct Case {
        int type;
        int source;
        int target;
        bool shown;
    } cases[] = {{0, 0, 0, false}, {0, 4277, 0, true}, {1, 0, 0, true}, {1, 4277, 4326, true}, {2, 0, 0, true}};
    for (const Case& c : cases) {
        CoordOp op;
        op.coord_op_type = c.type;
        op.source_crs_code = c.source;
        op.target_crs_code = c.target;
        EXPECT_EQ(OperationShowsCRSs(op), c.shown) << c.type << " " << c.source << " " << c.target;
    }
}

TEST(OperationFormRules, TheKindOfACRSDecidesItsPanelsAndCoordinateSystems) {
    // The panels are bit flags joined with |, so the whole set is compared at once. Kind 6 swaps
    // the datum panel for the projection panel and lists no operations. Kind -1 gets the same
    // three answers as kind 1, so an unlisted kind still has usable panels and a filter of 0.
    struct Case {
        int kind;
        int panels;
        int cs_filter;
        bool operations;
    } cases[] = {
        {0, CRS_PANEL_COMPOUND, 0, false},
        {1, CRS_PANEL_CS | CRS_PANEL_DATUM, 0, true},
        {3, CRS_PANEL_CS | CRS_PANEL_DATUM, 22, true},
        {4, CRS_PANEL_CS | CRS_PANEL_DATUM, 23, true},
        {6, CRS_PANEL_PROJECTION | CRS_PANEL_CS, 21, false},
        {7, CRS_PANEL_CS | CRS_PANEL_DATUM, 24, true},
        {-1, CRS_PANEL_CS | CRS_PANEL_DATUM, 0, true},  // a kind outside the list
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CRSPanelsForKind(c.kind), c.panels) << c.kind;
        EXPECT_EQ(CoordSysFilterForKind(c.kind), c.cs_filter) << c.kind;
        EXPECT_EQ(CRSKindListsOperations(c.kind), c.operations) << c.kind;
    }
}

TEST(OperationFormRules, UnitSwitchesConvertOrAreRefused) {
    const auto degree_unit = MakeUnit(9102, 3.14159265358979, 180, 9101);
    // Zero factors mark a unit that cannot be reached by multiplying, so its conversion depends on
    // the parameter: 8801 is treated as a latitude and 8802 as a longitude, while 8617 is refused
    // in both directions.
    const auto dmsh_unit = MakeUnit(9108, 0, 0, 9101);
    const auto metre_unit = MakeUnit(9001, 1, 1, 9001);
    const auto unfactored_unit = MakeUnit(9204, 0, 0, 9204);
    const UOM& degree = *degree_unit;
    const UOM& dmsh = *dmsh_unit;
    const UOM& metre = *metre_unit;
    const UOM& unfactored = *unfactored_unit;
    EXPECT_EQ(GetUnitSwitch(Parameter(8617), degree, dmsh), UnitSwitch::Refused) << "evaluation point ordinate";
    EXPECT_EQ(GetUnitSwitch(Parameter(8617), dmsh, degree), UnitSwitch::Refused);
    EXPECT_EQ(GetUnitSwitch(Parameter(8801), degree, dmsh), UnitSwitch::Latitude);
    EXPECT_EQ(GetUnitSwitch(Parameter(8802), degree, dmsh), UnitSwitch::Longitude);
    EXPECT_EQ(GetUnitSwitch(Parameter(8806), metre, unfactored), UnitSwitch::Refused);
    EXPECT_EQ(GetUnitSwitch(Parameter(8806), metre, metre), UnitSwitch::Plain);
    // A refused switch hands the text back as it came, so the field does not lose its value.
    EXPECT_EQ(SwitchUnitText(Parameter(8806), metre, unfactored, "400000"), "400000") << "text kept when refused";
}

TEST(OperationFormRules, AnEditedSharedScopeIsWrittenAsTheUserChose) {
    // The others field counts further users of the same scope. The question is asked only when an
    // existing scope was changed and others is above 0; for_all is the user's answer to it. With 5
    // others, yes updates the shared scope and no creates a new one, which leaves the others as
    // they were.
    struct Case {
        bool has_scope;
        bool changed;
        int others;
        bool for_all;
        bool asks;
        ScopeWrite write;
    } cases[] = {
        {true, false, 5, false, false, ScopeWrite::Keep},
        {true, true, 0, false, false, ScopeWrite::UpdateOwn},
        {true, true, 5, true, true, ScopeWrite::UpdateShared},
        {true, true, 5, false, true, ScopeWrite::CreateNew},
        {false, false, 0, false, false, ScopeWrite::CreateNew},  // a usage always names a scope
        {false, true, 0, false, false, ScopeWrite::CreateNew},
    };
    // Both functions get the same inputs, so the case where a question is due and the write that
    // follows from its answer are checked together.
    for (const Case& c : cases) {
        EXPECT_EQ(ScopeNeedsQuestion(c.has_scope, c.changed, c.others), c.asks);
        EXPECT_EQ(GetScopeWrite(c.has_scope, c.changed, c.others, c.for_all), c.write);
    }
}
