/*
 * Builds EPSG entities by hand and checks how they compute, validate, describe and copy
 * themselves, without a database. Small builders link the entities through shared pointers into
 * graphs, up to a projected CRS with its coordinate system, base CRS and conversion. Validation
 * stores messages in the entity it is called on, and two walks over the graph then collect those
 * messages or write property lines, with a level that grows by depth. Other tables cover ellipsoid
 * constants, kind and type filters, value formatting and epoch texts. Sharing matters throughout:
 * changing a unit, axis or name changes it for each entity that points to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "epsg/AreaEntities.h"
#include "epsg/CoordOpEntities.h"
#include "epsg/CoordRefSys.h"
#include "epsg/CoordSysEntities.h"
#include "epsg/DatumEntities.h"
#include "epsg/EntityFactory.h"

using namespace Domain::EPSG;
using Messages = std::vector<std::string>;

namespace {

// One unit is b/c of the target unit, so 12 and 39.37 give a foot of 12/39.37 = 0.3048006 metres.
// The target is set by code alone and no unit object is linked to it, which is what the validation
// test relies on.
UOMPtr MakeUnit(int code, const std::string& name, double b, double c, int target = 9001) {
    return EPSG_EntityFactory::MakeUOM(code, name, 0, target, b, c, EntityMetaData());
}

// The order serves as the axis code as well, and decides the direction: 1 is east, anything else
// north. The unit may be null; its code is then 0.
CoordAxisPtr MakeAxis(int order, const std::string& name, const std::string& abbreviation, UOMPtr unit) {
    auto axis = EPSG_EntityFactory::MakeCoordAxis(order, 4497, order, order == 1 ? "east" : "north",
                                                  abbreviation, unit ? unit->uom_code : 0, order);
    // The name object gets no code and keeps the default 0, which shows up as an entry of its own
    // in the depth-first walk.
    axis->axis_name = std::make_shared<CoordAxisName>();
    axis->axis_name->coord_axis_name = name;
    axis->uom = unit;
    return axis;
}

// A projected CRS in US survey feet, fully resolved.
CoordRefSysPtr MakeProjectedCRS() {
    // Shared by both axes and by the false easting, so a change to this one object would reach all
    // three.
    const UOMPtr foot = MakeUnit(9003, "US survey foot", 12, 39.37);
    auto cs = EPSG_EntityFactory::MakeCoordSys(4497, "Cartesian 2D CS. Axes: easting, northing (X,Y).", 0, 2,
                                               EntityMetaData());
    cs->axis1 = MakeAxis(1, "Easting", "X", foot);
    cs->axis2 = MakeAxis(2, "Northing", "Y", foot);
    // The base has neither a datum nor a coordinate system; what the tests use of it is its code,
    // name and kind.
    auto base = std::make_shared<CoordRefSys>();
    base->coord_ref_sys_code = 4269;
    base->coord_ref_sys_name = "NAD83";
    base->coord_ref_sys_kind = 3;
    auto method = std::make_shared<CoordOpMethod>();
    method->coord_op_method_code = 9802;
    method->coord_op_method_name = "Lambert Conic Conformal (2SP)";
    // The parameters define what the conversion can print: a value is matched to one of them by
    // code, and a value without a match is left out.
    for (int code : {8821, 8826}) {
        auto parm = std::make_shared<CoordOpParm>();
        parm->parameter_code = code;
        parm->parameter_name = code == 8821 ? "Latitude of false origin" : "Easting at false origin";
        method->parameters.push_back(parm);
    }
    auto conv = std::make_shared<CoordOp>();
    conv->coord_op_code = 15309;
    conv->coord_op_name = "SPCS83 California zone 3 (US Survey feet)";
    conv->method = method;
    conv->coord_op_method_code = 9802;
    // The size of the number tells the two apart: 36.5 is the latitude in degrees, 6561666.667 the
    // easting in feet.
    for (double v : {36.5, 6561666.667}) {
        auto value = std::make_shared<CoordOpParmVal>();
        value->parameter_code = v < 100 ? 8821 : 8826;
        value->parameter_value = v;
        value->uom = v < 100 ? MakeUnit(9102, "degree", 3.14159265358979, 180, 9101) : foot;
        conv->parameter_values.push_back(value);
    }
    auto crs = std::make_shared<CoordRefSys>();
    crs->coord_ref_sys_code = 2227;
    crs->coord_ref_sys_name = "NAD83 / California zone 3 (ftUS)";
    crs->coord_ref_sys_kind = 6;
    crs->coord_sys = cs;
    crs->base_crs = base;
    crs->projection_conv = conv;
    return crs;
}

}  // namespace

// Two of a, b and 1/f are given, and the third has to be derived and written back in the
// ellipsoid's own unit, while the constants are in metres.
TEST(EllipsoidTest, ComputeConstants) {
    const UOMPtr metre = MakeUnit(9001, "metre", 1, 1);
    const UOMPtr foot = MakeUnit(9003, "US survey foot", 12, 39.37);
    const double ft = 12 / 39.37;
    struct Case {
        const char* what;
        UOMPtr unit;
        double a, inv_f, b;
        bool ok;
        double a_m, b_m, f, e2;
        bool a_derived, b_derived, inv_f_derived;
        // In the feet row, b is derived in metres and written back divided by 12/39.37.
        double written;  // the derived table field, in the ellipsoid's unit
    };
    const double wgs_b = 6378137 * (1 - 1 / 298.257223563);
    const double airy_f = 1 - 6356256.909 / 6377563.396;
    const double clarke_a = 20925832.16 * ft;
    const double clarke_b = clarke_a * (1 - 1 / 294.978698214);
    // With a and b given, f = 1 - b/a and e2 = f * (2 - f). A sphere has f = 0 and so no
    // reciprocal; its inverse flattening is written as 0 and still counts as derived. An inverse
    // flattening of 1 would make b zero and is refused, and without a unit there is no way to
    // metres.
    const Case cases[] = {
        {"a and 1/f", metre, 6378137, 298.257223563, 0, true, 6378137, wgs_b, 1 / 298.257223563,
         0.0066943799901413165, false, true, false, wgs_b},
        {"a and b", metre, 6377563.396, 0, 6356256.909, true, 6377563.396, 6356256.909, airy_f,
         airy_f * (2 - airy_f), false, false, true, 1 / airy_f},
        {"b and 1/f", metre, 0, 298.257223563, wgs_b, true, 6378137, wgs_b, 1 / 298.257223563,
         0.0066943799901413165, true, false, false, 6378137},
        {"sphere", metre, 6371000, 0, 6371000, true, 6371000, 6371000, 0, 0, false, false, true, 0},
        {"feet", foot, 20925832.16, 294.978698214, 0, true, clarke_a, clarke_b, 1 / 294.978698214,
         (clarke_a * clarke_a - clarke_b * clarke_b) / (clarke_a * clarke_a), false, true, false,
         clarke_b / ft},
        {"only a", metre, 6378137, 0, 0, false, 0, 0, 0, 0, false, false, false, 0},
        {"only 1/f", metre, 0, 298.257223563, 0, false, 0, 0, 0, 0, false, false, false, 0},
        {"flattening of 1", metre, 6378137, 1, 0, false, 0, 0, 0, 0, false, false, false, 0},
        {"no unit", nullptr, 6378137, 298.257223563, 0, false, 0, 0, 0, 0, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ellipsoid e;
        e.semi_major_axis = c.a;
        e.inv_flattening = c.inv_f;
        e.semi_minor_axis = c.b;
        e.uom = c.unit;
        // Stops the test on a wrong verdict, since the checks below would then compare the wrong
        // kind of row.
        ASSERT_EQ(e.ComputeConstants(), c.ok);
        EXPECT_EQ(e.ComputeConstants(), c.ok) << "a second call answers the same";
        EXPECT_EQ(e.constants_computed, c.ok);
        EXPECT_EQ(e.IsSemiMajorAxisDerived(), c.a_derived);
        EXPECT_EQ(e.IsSemiMinorAxisDerived(), c.b_derived);
        EXPECT_EQ(e.IsInverseFlatteningDerived(), c.inv_f_derived);
        // A refused ellipsoid keeps its input fields exactly, so a later attempt starts from the
        // same values.
        if (!c.ok) {
            EXPECT_EQ(e.semi_major_axis, c.a);
            EXPECT_EQ(e.semi_minor_axis, c.b) << "nothing derived is left behind";
            EXPECT_EQ(e.inv_flattening, c.inv_f);
            continue;
        }
        EXPECT_NEAR(e.a_metres, c.a_m, 1e-6);
        EXPECT_NEAR(e.b_metres, c.b_m, 1e-6);
        EXPECT_NEAR(e.flattening, c.f, 1e-15);
        EXPECT_NEAR(e.eccentricity_squared, c.e2, 1e-15);
        EXPECT_NEAR(e.eccentricity, std::sqrt(c.e2), 1e-12);
        EXPECT_NEAR(e.second_eccentricity_squared, c.e2 / (1 - c.e2), 1e-15);
        // e1 = (1 - sqrt(1 - e2)) / (1 + sqrt(1 - e2)), which equals f / (2 - f); about 0.00168
        // for the first row.
        const double root = std::sqrt(1 - c.e2);
        EXPECT_NEAR(e.e1, (1 - root) / (1 + root), 1e-15);
        // Picks the one field that was not given. Of the three flags, exactly one is set in each
        // accepted row.
        const double written = c.a_derived ? e.semi_major_axis : c.b_derived ? e.semi_minor_axis : e.inv_flattening;
        EXPECT_NEAR(written, c.written, 1e-6);
    }
}

TEST(EllipsoidTest, ConstantsStayUntilReset) {
    Ellipsoid e;
    e.uom = MakeUnit(9001, "metre", 1, 1);
    e.semi_major_axis = 6378137;
    e.inv_flattening = 298.257223563;
    ASSERT_TRUE(e.ComputeConstants());
    const double b = e.b_metres;
    // The constants are cached: a changed input has no effect on them until ResetConstants is
    // called.
    e.inv_flattening = 300;
    ASSERT_TRUE(e.ComputeConstants());
    EXPECT_EQ(e.b_metres, b);
    e.ResetConstants();
    // The first computation wrote its derived b into this field. Zero marks it as not given again,
    // so that b follows from the new 1/f: 6378137 * (1 - 1/300), about 6356876.543.
    e.semi_minor_axis = 0;
    ASSERT_TRUE(e.ComputeConstants());
    EXPECT_NEAR(e.b_metres, 6378137 * (1 - 1 / 300.0), 1e-6);

    Ellipsoid copy;
    // The copy takes the computed constants along, so it can be used without its unit until they
    // are reset.
    copy.Assign(e);
    EXPECT_TRUE(copy.constants_computed);
    EXPECT_EQ(copy.b_metres, e.b_metres);
    EXPECT_EQ(copy.uom, nullptr) << "references are not copied";
}

// Each row builds a fresh entity, mostly bare, and lists the messages that one Validate call
// leaves on it. The order of the messages counts, since whole vectors are compared.
TEST(ValidationTest, MessagesPerEntityKind) {
    const UOMPtr metre = MakeUnit(9001, "metre", 1, 1);
    auto crs = [](int kind) {
        auto c = std::make_shared<CoordRefSys>();
        c->coord_ref_sys_kind = kind;
        return c;
    };
    // The method is given twice, by code and by object; the code alone does not satisfy the check
    // for a missing method.
    auto op = [](int type, int method_code, bool with_method) {
        auto o = std::make_shared<CoordOp>();
        o->coord_op_type = type;
        o->coord_op_method_code = method_code;
        if (with_method) o->method = std::make_shared<CoordOpMethod>();
        return o;
    };
    auto datum = [](int type) {
        auto d = std::make_shared<Datum>();
        d->datum_type = type;
        return d;
    };
    auto cs = [](int dimension) {
        auto c = std::make_shared<CoordSys>();
        c->dimension = dimension;
        return c;
    };
    struct Case {
        const char* what;
        // Deferred, so the entity is created in the loop. The lambdas capture the builders above
        // by reference and must not outlive this scope.
        std::function<EntityPtr()> make;
        Messages expected;
    };
    // A base unit is its own target and lacks nothing, while the foot names a target that is not
    // linked. The dimension decides how many axes are asked for, so 0 asks for none. Method 9659
    // makes an operation of type 0 count as a transformation, which needs a source and a target
    // CRS. The resolved projected CRS has no messages of its own, although its base has neither a
    // datum nor a coordinate system.
    const std::vector<Case> cases = {
        {"unit without its base", [&] { return MakeUnit(9003, "ft", 12, 39.37); }, {"target UOM is missing"}},
        {"base unit", [&] { return metre; }, {}},
        {"ellipsoid", [] { return std::make_shared<Ellipsoid>(); }, {"UOM is missing"}},
        {"prime meridian", [] { return std::make_shared<PrimeMeridian>(); }, {"UOM is missing"}},
        {"geodetic datum", [&] { return datum(0); }, {"ellipsoid is missing", "prime meridian is missing"}},
        {"vertical datum", [&] { return datum(1); }, {}},
        {"dynamic geodetic datum", [&] { return datum(4); }, {}},
        {"CS of 3 axes", [&] { return cs(3); }, {"axis 1 is missing", "axis 2 is missing", "axis 3 is missing"}},
        {"CS of dimension 0", [&] { return cs(0); }, {}},
        {"CS of 2 axes resolved",
         [&] {
             // Both axes present is enough for the coordinate system.
             auto c = cs(2);
             c->axis1 = MakeAxis(1, "Easting", "E", metre);
             c->axis2 = MakeAxis(2, "Northing", "N", metre);
             return c;
         },
         {}},
        {"axis", [] { return std::make_shared<CoordAxis>(); }, {"coordinate axis name is missing", "uom is missing"}},
        {"geographic 2D CRS", [&] { return crs(3); }, {"coordinate system is missing", "datum is missing"}},
        {"compound CRS", [&] { return crs(0); }, {"horizontal CRS is missing", "vertical CRS is missing"}},
        {"projected CRS", [&] { return crs(6); },
         {"coordinate system is missing", "base geographic CRS is missing", "projection is missing"}},
        {"projected CRS resolved without a datum", [] { return MakeProjectedCRS(); }, {}},
        {"CRS of unknown kind", [&] { return crs(-1); }, {"coordinate system is missing", "datum is missing"}},
        {"transformation", [&] { return op(1, 9603, true); }, {"source CRS is missing", "target CRS is missing"}},
        {"conversion with method", [&] { return op(0, 9807, true); }, {}},
        {"conversion without method", [&] { return op(0, 9807, false); }, {"coordinate operation method is missing"}},
        {"concatenated", [&] { return op(2, 0, false); }, {}},
        {"9659 counts as transformation", [&] { return op(0, 9659, true); },
         {"source CRS is missing", "target CRS is missing"}},
        {"operation of unknown type", [&] { return op(-1, 0, false); }, {"coordinate operation method is missing"}},
        {"extent", [] { return std::make_shared<Extent>(); }, {}},
        {"parameter value", [] { return std::make_shared<CoordOpParmVal>(); }, {}},
    };
    for (const Case& c : cases) {
        const EntityPtr e = c.make();
        // Messages appear only once Validate has run; building an entity does not check it.
        e->Validate();
        EXPECT_EQ(e->GetIntegrityErrors(), c.expected) << c.what;
    }
}

TEST(EntityBaseTest, IntegrityMessagesAndErrorsDepthFirst) {
    const CoordRefSysPtr crs = MakeProjectedCRS();
    // Takes the unit from the second axis alone; the first axis still holds the shared foot.
    crs->coord_sys->axis2->uom = nullptr;
    crs->coord_sys->axis2->Validate();
    crs->coord_sys->axis2->Validate();
    EXPECT_EQ(crs->coord_sys->axis2->GetIntegrityErrors(), (Messages{"uom is missing", "uom is missing"}))
        << "validation only adds";
    std::vector<IntegrityError> errors;
    // The walk gathers what earlier validations stored. Entities without messages are listed too,
    // so the result also shows the path taken.
    crs->CollectIntegrityErrors(errors, 0);
    std::vector<std::pair<int, int>> visited;  // code, level
    for (const IntegrityError& e : errors) visited.emplace_back(e.code, e.level);
    // Each entity comes before what it refers to: the CRS, its coordinate system, axis 1 with its
    // name (code 0) and unit, axis 2 with its name but no unit, then the base CRS, and the
    // conversion followed by its method. The parameters and their values do not appear.
    const std::vector<std::pair<int, int>> expected = {
        {2227, 0}, {4497, 1}, {1, 2}, {0, 3}, {9003, 3}, {2, 2}, {0, 3}, {4269, 1}, {15309, 1}, {9802, 2}};
    EXPECT_EQ(visited, expected);
    // Entry 5 is axis 2, counted from 0, with the message of both Validate calls.
    EXPECT_EQ(errors[5].messages.size(), 2u);

    crs->SetIntegrityStatus(3);
    crs->AddIntegrityError("x");
    // Clearing drops the messages and also puts the status back to 0, whatever was set before.
    crs->ClearIntegrityErrors();
    EXPECT_FALSE(crs->HasIntegrityErrors());
    EXPECT_EQ(crs->GetIntegrityStatus(), 0);
    crs->NotifyObserver();  // no observer: nothing happens

    // Keeps the entity it was told about, so the check below can tell that the CRS passes itself.
    struct Recorder : EntityObserver {
        Entity* seen = nullptr;
        void ReloadEntity(Entity* e) override { seen = e; }
    } recorder;
    // Registered by address and destroyed before crs, so no notification may follow the end of
    // this test.
    crs->SetObserver(&recorder);
    crs->NotifyObserver();
    EXPECT_EQ(recorder.seen, crs.get());
}

// Fixes the property text line by line, including the order in which the linked entities are
// written.
TEST(EntityBaseTest, ProjectedCRSPropertyLines) {
    const CoordRefSysPtr crs = MakeProjectedCRS();
    auto extent = std::make_shared<Extent>();
    extent->extent_code = 2177;
    extent->extent_name = "USA - California - SPCS - 3";
    // Attached to the conversion and not to the CRS, so its lines appear one level below the
    // operation's.
    crs->projection_conv->extent = extent;
    std::vector<std::string> lines;
    crs->AppendProperties(lines, 0);
    // A line is level, entity type, property and value, joined by commas; the value may hold
    // commas of its own and is not quoted. The base CRS is written as one line with its name and
    // is not entered. The parameter lines follow the extent and so return from level 2 to 1.
    // Formatting depends on the parameter: the latitude has eight decimals, and the easting
    // 6561666.667 is rounded to 6561666.7.
    const std::vector<std::string> expected = {
        "0,Coordinate Reference System,code,2227",
        "0,Coordinate Reference System,name,NAD83 / California zone 3 (ftUS)",
        "0,Coordinate Reference System,type,projected",
        "1,Coordinate System,code,4497",
        "1,Coordinate System,type,cartesian",
        "1,Coordinate System,dimension,2",
        "2,Coordinate Axis,description,X Easting east US survey foot",
        "2,Coordinate Axis,description,Y Northing north US survey foot",
        "0,Coordinate Reference System,base geographic CRS,NAD83",
        "1,Coordinate Operation,code,15309",
        "1,Coordinate Operation,name,SPCS83 California zone 3 (US Survey feet)",
        "1,Coordinate Operation,type,conversion",
        "1,Coordinate Operation,method,Lambert Conic Conformal (2SP)",
        "2,Extent,code,2177",
        "2,Extent,name,USA - California - SPCS - 3",
        "2,Extent,description,",
        "2,Extent,bbox south lat,0",
        "2,Extent,bbox west lon,0",
        "2,Extent,bbox north lat,0",
        "2,Extent,bound east lon,0",
        "2,Extent,ISO a2 code,",
        "2,Extent,ISO a3 code,",
        "2,Extent,ISO n code,",
        "2,Extent,vertical min,0",
        "2,Extent,vertical max,0",
        "2,Extent,vertical crs code,0",
        "2,Extent,temporal begin,",
        "2,Extent,temporal end,",
        "1,Coordinate Operation,parameter,8821 Latitude of false origin 36.50000000 degree",
        "1,Coordinate Operation,parameter,8826 Easting at false origin 6561666.7 US survey foot",
    };
    EXPECT_EQ(lines, expected);

    // A third value the method has no parameter for writes no line.
    crs->projection_conv->parameter_values.push_back(std::make_shared<CoordOpParmVal>());
    // A fresh vector, because AppendProperties adds to what is already there.
    std::vector<std::string> again;
    crs->projection_conv->AppendProperties(again, 0);
    // The commas on both sides match the property field, so the word inside a name would not be
    // counted.
    EXPECT_EQ(std::count_if(again.begin(), again.end(),
                            [](const std::string& l) { return l.find(",parameter,") != std::string::npos; }),
              2);
}

// Covers the classes with few lines or none, written at level 3 to show that the level is taken
// from the caller.
TEST(EntityBaseTest, SmallerClassesPropertyLines) {
    auto method = std::make_shared<CoordOpMethod>();
    method->coord_op_method_code = 9807;
    method->coord_op_method_name = "Transverse Mercator";
    method->reverse_op = true;
    // Five empty entries: the method prints how many parameters it has and must not look into
    // them.
    method->parameters.resize(5);
    auto usage = std::make_shared<Usage>();
    usage->usage_code = 7;
    // A usage has no name, so setting one has no effect; the code and name text below ends after
    // the separator.
    usage->SetName("ignored");
    usage->object_table_name = "epsg_datum";
    auto member = std::make_shared<DatumEnsembleMember>();
    member->datum_ensemble_code = 6326;
    // The code of a member is its datum code, not the code of the ensemble it belongs to.
    member->SetCode(1166);
    member->datum_sequence = 1;
    auto scope = std::make_shared<Scope>();
    scope->scope_code = 1142;
    scope->scope = "Engineering survey, topographic mapping.";
    auto axis = MakeAxis(1, "Easting", "E", nullptr);
    // With neither a name nor a unit, the axis line keeps the blanks between its parts: "E", an
    // empty name, "east" and an empty unit give "E  east ".
    axis->axis_name = nullptr;
    struct Case {
        EntityPtr entity;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {method,
         {"3,Coordinate Operation Method,code,9807", "3,Coordinate Operation Method,name,Transverse Mercator",
          "3,Coordinate Operation Method,is reversible,Yes", "3,Coordinate Operation Method,number of parameters,5"}},
        {usage,
         {"3,Usage,usage code,7", "3,Usage,object table name,epsg_datum", "3,Usage,object code,0",
          "3,Usage,extent code,0", "3,Usage,scope code,0"}},
        {member,
         {"3,Datum Ensemble Member,datum ensemble code,6326", "3,Datum Ensemble Member,datum code,1166",
          "3,Datum Ensemble Member,datum sequence,1"}},
        {scope, {"3,Scope,code,1142", "3,Scope,scope,Engineering survey, topographic mapping."}},
        {axis, {"3,Coordinate Axis,description,E  east "}},
        {std::make_shared<CoordOpParm>(), {}},
        {std::make_shared<CoordAxisName>(), {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        // The two classes at the end of the table write nothing, so their vectors stay empty.
        c.entity->AppendProperties(lines, 3);
        EXPECT_EQ(lines, c.lines) << c.entity->GetEntityTypeName();
    }
    EXPECT_EQ(usage->GetCodeAndName(" - "), "7 - ");
    EXPECT_EQ(member->datum_code, 1166);
}

// Shows which field each class uses as its code and name, and what Assign copies between entities
// of the same or of different kinds.
TEST(EntityBaseTest, CodesNamesAndAssign) {
    auto crs = std::make_shared<CoordRefSys>();
    crs->SetCode(4326);
    crs->SetName("WGS 84");
    EXPECT_EQ(crs->GetCodeAndName(" - "), "4326 - WGS 84");
    EXPECT_EQ(crs->GetEntityTypeName(), "Coordinate Reference System");

    auto value = std::make_shared<CoordOpParmVal>();
    value->parameter_code = 8801;
    value->coord_op_code = 16031;
    // Has no effect, nor does SetName below: a parameter value takes its code from the parameter
    // and its name from the operation it belongs to.
    value->SetCode(1);
    value->SetName("x");
    EXPECT_EQ(value->GetCode(), 8801);
    EXPECT_EQ(value->GetName(), "16031");

    // Renaming an axis renames the axis name that other axes share.
    auto shared_name = std::make_shared<CoordAxisName>();
    shared_name->coord_axis_name = "Easting";
    auto a1 = std::make_shared<CoordAxis>();
    auto a2 = std::make_shared<CoordAxis>();
    a1->axis_name = a2->axis_name = shared_name;
    a1->SetName("Westing");
    EXPECT_EQ(a2->GetName(), "Westing");
    auto lone = std::make_shared<CoordAxis>();
    // An axis without a name object has nothing to store the text in, so the call is ignored and
    // the name stays empty.
    lone->SetName("nothing to rename");
    EXPECT_EQ(lone->GetName(), "");

    auto extent = std::make_shared<Extent>();
    extent->extent_code = 1262;
    extent->extent_name = "World";
    extent->meta_data.remarks = "r";
    extent->meta_data.data_source = "EPSG";
    extent->AddIntegrityError("m");
    auto scope = std::make_shared<Scope>();
    scope->scope_code = 5;
    scope->scope = "kept";
    // Between different kinds, Assign copies what all entities share, here the meta data and the
    // integrity messages. The scope keeps its own code, text and type.
    scope->Assign(*extent);
    EXPECT_EQ(scope->meta_data.remarks, "r");
    EXPECT_EQ(scope->meta_data.data_source, "EPSG");
    EXPECT_EQ(scope->GetIntegrityErrors(), Messages{"m"});
    EXPECT_EQ(scope->scope_code, 5);
    EXPECT_EQ(scope->GetEntityType(), EntityType::Scope);

    auto other = std::make_shared<Extent>();
    // Between entities of one kind, the fields of that class are copied as well.
    other->Assign(*extent);
    EXPECT_EQ(other->extent_code, 1262);
    EXPECT_EQ(other->GetName(), "World");
    // Assigning an entity to itself must keep its messages; emptying the list before copying would
    // lose them.
    other->Assign(*other);
    EXPECT_EQ(other->GetIntegrityErrors(), Messages{"m"});
}

TEST(CoordRefSysTest, KindsFiltersAndUnits) {
    const CoordRefSysPtr projected = MakeProjectedCRS();
    // 12/39.37, taken from the unit of the first axis.
    EXPECT_NEAR(projected->GetLinearUnitFactor(), 0.30480060960121924, 1e-15);
    EXPECT_EQ(projected->GetBaseGeographicCRS()->coord_ref_sys_code, 4269);
    auto geographic = std::make_shared<CoordRefSys>();
    geographic->coord_ref_sys_kind = 3;
    // The same coordinate system in feet: the factor is still 1 because the kind is geographic,
    // not because of the axes.
    geographic->coord_sys = projected->coord_sys;
    EXPECT_EQ(geographic->GetLinearUnitFactor(), 1.0);
    // A geographic CRS does not count as its own base; callers get null.
    EXPECT_EQ(geographic->GetBaseGeographicCRS(), nullptr);
    // Without a unit on the first axis the factor falls back to 1. The coordinate system is
    // shared, so this also changes the geographic CRS above.
    projected->coord_sys->axis1->uom = nullptr;
    EXPECT_EQ(projected->GetLinearUnitFactor(), 1.0);

    // Kinds 0 compound .. 7 vertical; -1 unknown. One string of accepted kinds per filter.
    const std::pair<int, std::string> filters[] = {
        {0, "-01234567"}, {1, "34"}, {2, "6"}, {3, "36"}, {4, "346"}, {5, "2346"}, {6, "7"}, {7, "1"}, {8, ""}};
    // Tries each filter against each kind, so kinds that must be refused are checked as well.
    // Filter 5 with "2346" accepts kind 3 and refuses kind 7; filter 0 accepts even the unknown
    // kind, and filter 8, beyond the defined ones, accepts nothing.
    for (const auto& [filter, accepted] : filters) {
        for (int kind = -1; kind <= 7; ++kind) {
            CoordRefSys c;
            c.coord_ref_sys_kind = kind;
            // The unknown kind -1 is written as '-' so that each kind takes one character in the
            // strings.
            const char mark = kind < 0 ? '-' : static_cast<char>('0' + kind);
            EXPECT_EQ(c.MatchesKindFilter(filter), accepted.find(mark) != std::string::npos)
                << "filter " << filter << " kind " << kind;
        }
    }
    // An unknown kind belongs to none of these groups, so code that branches on them needs a case
    // for "none".
    CoordRefSys unknown;
    unknown.coord_ref_sys_kind = -1;
    EXPECT_FALSE(unknown.IsProjected() || unknown.IsGeographic() || unknown.IsCompound() || unknown.IsEngineering());

    CoordRefSys scoped;
    scoped.crs_scope = "old";
    EXPECT_EQ(scoped.GetScopeText(), "old");
    // Once a Scope entity is linked, its text takes precedence over the text field in the CRS
    // itself.
    scoped.scope = std::make_shared<Scope>();
    scoped.scope->scope = "new";
    EXPECT_EQ(scoped.GetScopeText(), "new");
}

TEST(CoordOpTest, TypeFiltersAndParameterValues) {
    struct Case {
        int type, method;
        // One digit per filter, so "024" means that filters 0, 2 and 4 accept the operation and 1,
        // 3 and 5 refuse it.
        const char* accepted;  // filters 0..5 that accept it
    };
    // Filter 0 accepts each of these operations. Method 9659 outweighs the type: with type 0 or -1
    // it is filtered just like the transformation of type 1. An unknown type with another method
    // passes filter 0 alone.
    const Case cases[] = {{0, 9807, "01"}, {1, 9603, "024"}, {2, 0, "034"}, {0, 9659, "024"}, {-1, 0, "0"},
                          {-1, 9659, "024"}};
    for (const Case& c : cases) {
        CoordOp op;
        op.coord_op_type = c.type;
        op.coord_op_method_code = c.method;
        // Each filter is tried, so a wrongly accepted operation fails the test as well as a
        // wrongly refused one.
        for (int f = 0; f <= 5; ++f)
            EXPECT_EQ(op.MatchesTypeFilter(f), std::string(c.accepted).find(char('0' + f)) != std::string::npos)
                << c.type << "/" << c.method << " filter " << f;
    }

    struct Value {
        int parameter;
        double value;
        const char* file;
        const char* expected;
    };
    // The parameter code decides the number of decimals: 3.5 becomes "3.50000000" for 8802 but
    // 500000 becomes "500000.0" for 8806, and -1.2345678912 is rounded to seven decimals. Codes
    // without a fixed format print the number as short as it is, such as 0.9996 or 1. A file name
    // replaces the number altogether, so the 7 in that row is not shown.
    const Value values[] = {
        {8802, 3.5, "", "3.50000000"},          {8806, 500000, "", "500000.0"},
        {8611, -1.2345678912, "", "-1.2345679"}, {8608, 0.5, "", "0.500"},
        {8738, 25, "", "25.0"},                  {8805, 0.9996, "", "0.9996"},
        {8656, 7, "conus.las", "conus.las"},     {8733, 1, "", "1"},
    };
    for (const Value& v : values) {
        CoordOpParm parm;
        parm.parameter_code = v.parameter;
        CoordOpParmVal value;
        // Both objects carry the code, as they would when a method's parameter is matched with its
        // value.
        value.parameter_code = v.parameter;
        value.parameter_value = v.value;
        value.param_value_file_ref = v.file;
        EXPECT_EQ(parm.FormatValue(&value), v.expected) << v.parameter;
    }
    CoordOpParm parm;
    // A parameter without a value prints as empty text, so callers need not check for null first.
    EXPECT_EQ(parm.FormatValue(nullptr), "");
    parm.parameter_code = 8801;
    EXPECT_EQ(parm.GetDefaultUOMCode(), 9108);
    EXPECT_TRUE(parm.IsLatitude());
    CoordOpParmVal file;
    file.param_value_file_ref = "a.gsb";
    file.parameter_value = 2;
    // The file name wins over the number here too; the 2 shows only after the name is cleared.
    EXPECT_EQ(file.GetValueText(), "a.gsb");
    file.param_value_file_ref.clear();
    EXPECT_EQ(file.GetValueText(), "2");
}

// The epoch lives in different fields depending on the datum type: a number for type 4, text for
// type 0. The getters and setters hide that choice, so the type must be set before they are used.
TEST(DatumTest, EpochTexts) {
    Datum d;
    d.datum_type = 4;
    d.frame_reference_epoch = 2010;
    EXPECT_EQ(d.GetEpochText(true), "2010");
    d.SetEpochText("2010.5");
    EXPECT_EQ(d.frame_reference_epoch, 2010.5);
    // Text that is not a number sets the epoch to 0 and does not keep the earlier 2010.5.
    d.SetEpochText("soon");
    EXPECT_EQ(d.frame_reference_epoch, 0.0);
    d.SetEpoch(2005.25);
    EXPECT_EQ(d.frame_reference_epoch, 2005.25);

    d.datum_type = 0;
    // Used while there is no publication date.
    d.realization_epoch = "1986";
    EXPECT_EQ(d.GetEpochText(true), "1986-01-01") << "falls back to the realization epoch";
    // The new text takes the place of the 1986 above, which came from the fallback.
    d.SetEpochText("1990");
    EXPECT_EQ(d.GetEpochText(true), "1990-01-01");
    // With true, missing parts are filled up to a full date, "1990" to 1990-01-01 and "1990-06" to
    // 1990-06-01; with false the text comes back as stored.
    EXPECT_EQ(d.GetEpochText(false), "1990");
    d.publication_date = "1990-06";
    EXPECT_EQ(d.GetEpochText(true), "1990-06-01");
    d.publication_date = "1990-06-30";
    EXPECT_EQ(d.GetEpochText(true), "1990-06-30");
    // For this type the number is stored as text in the publication date, without decimals for a
    // whole year, and replaces the full date there.
    d.SetEpoch(1999);
    EXPECT_EQ(d.publication_date, "1999");
}

TEST(EntityBaseTest, AHandBuiltReferenceCycleEnds) {
    auto crs = std::make_shared<CoordRefSys>();
    crs->coord_ref_sys_code = 40010;
    crs->coord_ref_sys_kind = 0;
    // The CRS is its own horizontal part, the shortest possible cycle. Both walks have to notice
    // it or they would recurse without end.
    crs->cmpd_horizcrs = crs;
    std::vector<std::string> lines;
    crs->AppendProperties(lines, 0);
    // Three lines in all: the walk writes the CRS once and does not follow the reference back into
    // it.
    EXPECT_EQ(lines.size(), 3u);
    std::vector<IntegrityError> errors;
    crs->CollectIntegrityErrors(errors, 0);
    // The first entry is the CRS itself, the second the reference that leads back to it, which
    // carries the cycle message. The size is asserted because the next line reads the second
    // entry.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].messages, Messages{"reference cycle"});
    crs->cmpd_horizcrs.reset();  // shared ownership: a cycle would keep itself alive
}
