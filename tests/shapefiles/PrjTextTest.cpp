/*
 * Checks that projection texts are read into a ProjectionSummary and written back without losing
 * meaning. The reading tests pass a text through Parse, which runs a ShapeFileReader over it and
 * hands back the summary, angular unit and warnings for comparison with literal expectations. The
 * writing tests compare BuildPrjText with exact strings, then send WritePrjFile's output through
 * the same Parse, so reader and writer are held to one another. FixtureCases feeds both sides, and
 * ExpectSame defines what counts as an equal summary. Checks that depend on a locale, a command
 * line tool or a device skip themselves when it is absent.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "app/EightBitText.h"
#include "ShapeFixtures.h"
#include "shapefiles/ShapeFileReader.h"
#include "shapefiles/ShapeFileWriter.h"
#include "shapefiles/ShapeText.h"
#include "support/TestSupport.h"

using App::Shapefiles::ShapeFileReader;
using App::Shapefiles::ShapeFileWriter;
using Domain::ParmSummary;
using Domain::ProjectionSummary;

namespace {

// Holds copies of what the reader found, since the reader itself is gone once Parse returns. A
// refused text still yields a summary, filled as far as the parse got, and the tests look at that
// partial state too.
struct Parsed {
    ProjectionSummary summary;
    double angularUnit = 0;
    std::vector<std::string> warnings;
};

// A reader on a missing file, with its "no .prj" warning dropped, parses the text.
Parsed Parse(const std::string& text)
{
    TestSupport::TempDir dir;
    ShapeFileReader reader(dir.File("none.shp"), extents_struct());
    // Opening the missing file leaves a warning of its own. Without this call it would stand ahead
    // of the parser's messages, and the tests that compare the whole warning list would fail.
    reader.ClearWarnings();
    // The second argument only labels messages: warnings start with "f.shp", and the one for a
    // number that is not finite names "f.prj".
    reader.ParsePrjText(text, "f.shp");
    return {reader.Projection, reader.AngularUnitFactor, reader.GetWarnings()};
}

std::string Fixture(const char* name)
{
    return TestSupport::ReadFileBytes(TestSupport::FixturesDir() / "shapefiles" / name);
}

// The value is text because the summary stores parameter values as strings. It must be spelled the
// way the reader stores it, so a text's 1e6 is expected as "1000000".
ParmSummary Parm(std::int32_t code, const char* name, const char* value, std::int32_t unit)
{
    ParmSummary p;
    p.parameter.code = code;
    p.parameter.name = name;
    p.value = value;
    p.uom_code = unit;
    return p;
}

// Fields not set here, such as the meridian's longitude, the seven shifts and the linear unit
// factor, keep their defaults. ExpectSame compares these too, so this helper suits texts whose
// values equal the defaults.
ProjectionSummary Geographic(const char* geog, const char* datum, const char* spheroid, double a, double rf)
{
    ProjectionSummary s;
    s.has_geographic = true;
    s.geographic_crs.name = geog;
    s.datum.name = datum;
    s.spheroid.spheroid.name = spheroid;
    s.spheroid.semi_major_axis = a;
    s.spheroid.inverse_flattening = rf;
    s.prime_meridian.prime_meridian.name = "Greenwich";
    return s;
}

// Takes the geographic summary by value, so several cases can build on one base without changing
// it. The parameters must be listed in the order of the text, because ExpectSame compares them by
// position.
ProjectionSummary Projected(ProjectionSummary s, const char* crs, std::int32_t method, const char* methodName,
                            std::vector<ParmSummary> parms)
{
    s.has_projection = true;
    s.projected_crs.name = crs;
    s.projection_method.code = method;
    s.projection_method.name = methodName;
    s.parameters = std::move(parms);
    return s;
}

// The first argument is the result, the second the expectation. Authority codes of the named
// systems, the datum, the spheroid and the meridian are not compared; tests that care check them
// on their own.
void ExpectSame(const ProjectionSummary& a, const ProjectionSummary& e, const std::string& label, bool methodNameCaseBlind = false)
{
    EXPECT_EQ(a.has_geographic, e.has_geographic) << label;
    EXPECT_EQ(a.has_projection, e.has_projection) << label;
    EXPECT_EQ(a.projected_crs.name, e.projected_crs.name) << label;
    EXPECT_EQ(a.geographic_crs.name, e.geographic_crs.name) << label;
    EXPECT_EQ(a.datum.name, e.datum.name) << label;
    EXPECT_EQ(a.spheroid.spheroid.name, e.spheroid.spheroid.name) << label;
    EXPECT_EQ(a.spheroid.semi_major_axis, e.spheroid.semi_major_axis) << label;
    EXPECT_EQ(a.spheroid.inverse_flattening, e.spheroid.inverse_flattening) << label;
    EXPECT_EQ(a.prime_meridian.prime_meridian.name, e.prime_meridian.prime_meridian.name) << label;
    EXPECT_EQ(a.prime_meridian.longitude, e.prime_meridian.longitude) << label;
    // The shifts get a tolerance because the three rotations are scaled on the way to text and
    // back, which can change the last bits. The axis and flattening are compared exactly.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NEAR(a.to_wgs84[i], e.to_wgs84[i], 1e-15) << label << " shift " << i;
    EXPECT_EQ(a.projection_method.code, e.projection_method.code) << label;
    // The writer puts method names in lower case, so "Transverse_Mercator" comes back as
    // "transverse_mercator". Round trips therefore ask for a comparison that ignores case.
    if (methodNameCaseBlind)
        EXPECT_EQ(App::Shapefiles::LowerText(a.projection_method.name), App::Shapefiles::LowerText(e.projection_method.name)) << label;
    else
        EXPECT_EQ(a.projection_method.name, e.projection_method.name) << label;
    // A fatal check, as the loop below indexes both lists. It leaves just this function, so the
    // caller carries on and the linear unit factor goes unchecked in that case.
    ASSERT_EQ(a.parameters.size(), e.parameters.size()) << label;
    for (size_t i = 0; i < e.parameters.size(); ++i) {
        EXPECT_EQ(a.parameters[i].parameter.code, e.parameters[i].parameter.code) << label << " parm " << i;
        EXPECT_EQ(a.parameters[i].parameter.name, e.parameters[i].parameter.name) << label << " parm " << i;
        EXPECT_EQ(a.parameters[i].value, e.parameters[i].value) << label << " parm " << i;
        EXPECT_EQ(a.parameters[i].uom_code, e.parameters[i].uom_code) << label << " parm " << i;
    }
    EXPECT_EQ(a.linear_unit_factor, e.linear_unit_factor) << label;
}

// The warnings are the complete expected list, so an empty list means that the parse must stay
// silent.
struct FixtureCase {
    const char* file;
    ProjectionSummary expected;
    std::vector<std::string> warnings;
};

// Parameter codes depend on the method as well as on the name: false_easting is 8806 under 9807
// but 8826 under 9802. The table serves the reader test and the round trip, so a new entry is
// covered by both.
std::vector<FixtureCase> FixtureCases()
{
    const ProjectionSummary wgs84 = Geographic("GCS_WGS_1984", "D_WGS_1984", "WGS_1984", 6378137.0, 298.257223563);
    const ProjectionSummary rgf = Geographic("GCS_RGF_1993", "D_RGF_1993", "GRS_1980", 6378137.0, 298.257222101);
    const ProjectionSummary sphere = Geographic("GCS_Sphere", "D_Sphere", "Sphere", 6371000.0, 0.0);
    return {
        {"utm31n.prj",
         Projected(wgs84, "WGS_1984_UTM_Zone_31N", 9807, "Transverse_Mercator",
                   {Parm(8806, "false_easting", "500000", 9001), Parm(8807, "false_northing", "0", 9001),
                    Parm(8802, "central_meridian", "3", 9102), Parm(8805, "scale_factor", "0.9996", 9201),
                    Parm(8801, "latitude_of_origin", "0", 9102)}),
         {}},
        // ESRI names both Lambert conics alike; the second standard parallel makes it the 2SP one.
        {"lambert93.prj",
         Projected(rgf, "RGF_1993_Lambert_93", 9802, "Lambert_Conformal_Conic",
                   {Parm(8826, "false_easting", "700000", 9001), Parm(8827, "false_northing", "6600000", 9001),
                    Parm(8822, "central_meridian", "3", 9102), Parm(8823, "standard_parallel_1", "49", 9102),
                    Parm(8824, "standard_parallel_2", "44", 9102), Parm(8821, "latitude_of_origin", "46.5", 9102)}),
         {}},
        {"wgs84.prj", wgs84, {"f.shp\n\nShape .prj file error: No projection"}},
        // ESRI's Mercator has a standard parallel, which only variant B of the two knows.
        {"sphere_mercator.prj",
         Projected(sphere, "Sphere_Mercator", 9805, "Mercator",
                   {Parm(8806, "false_easting", "0", 9001), Parm(8807, "false_northing", "0", 9001),
                    Parm(8802, "central_meridian", "0", 9102), Parm(8823, "standard_parallel_1", "0", 9102)}),
         {}},
    };
}

// The case without a projection shows that "No projection" is a warning and not a refusal: the
// geographic part is still expected in full.
TEST(PrjReader, TextsMadeByProjParseToTheirSummaries)
{
    for (const FixtureCase& c : FixtureCases()) {
        const Parsed p = Parse(Fixture(c.file));
        ExpectSame(p.summary, c.expected, c.file);
        EXPECT_EQ(p.angularUnit, 0.0174532925199433) << c.file;
        EXPECT_EQ(p.warnings, c.warnings) << c.file;
    }
}

// Under a locale with a decimal comma, the C conversion functions stop at the dot, so
// 298.257223563 would be read as 298. The reader must give the same numbers whatever the process
// locale is.
TEST(PrjReader, NumbersIgnoreTheLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The pointer returned by setlocale may be overwritten by the next call, so the name is copied
    // before the locale changes.
    const std::string saved = previous ? previous : "C";
    // A failed setlocale returns null and leaves the locale as it was, so skipping here needs no
    // restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no comma locale installed";
    const Parsed p = Parse(Fixture("utm31n.prj"));
    // Restored ahead of the checks, because a failing ASSERT returns at once and would leave the
    // comma locale set for later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(p.summary.spheroid.inverse_flattening, 298.257223563);
    ASSERT_EQ(p.summary.parameters.size(), 5u);
    // Index 3 is the scale factor. Its value is kept as text, so this also shows that the stored
    // text has a dot and not a comma.
    EXPECT_EQ(p.summary.parameters[3].value, "0.9996");
}

// The last bracket closes the GEOGCS that the test opens, so this must come last in a text.
const char* const GEOG_TAIL = R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])";

// The axis is checked and stored before the flattening. A bad axis therefore leaves 0 in the
// summary, while a bad flattening leaves the accepted 6378137 behind.
TEST(PrjReader, SpheroidChecksAndWarningsStopTheParse)
{
    const struct {
        std::string spheroid;
        const char* warning;  // nullptr: none but "No projection"
        double a;
    } cases[] = {
        {R"(SPHEROID["GRS_1980",6378137.0,298.257222101])", nullptr, 6378137.0},
        {R"(SPHEROID["Clarke_1866",6378206.4,294.9786982])", nullptr, 6378206.4},
        // Axes in feet and spheres are real ellipsoids, not misread numbers.
        {R"(SPHEROID["Clarke_1866_ft",20925832.16,294.9786982])", nullptr, 20925832.16},
        {R"(SPHEROID["Sphere_ARC_INFO",6370997.0,0.0])", nullptr, 6370997.0},
        {R"(SPHEROID["Too_big",6400000.0,298.3])", "No semi-major axis", 0},
        {R"(SPHEROID["Kilometres",6378.137,298.3])", "No semi-major axis", 0},
        {R"(SPHEROID["Nan",nan,298.3])", "Value \"nan\" is not a finite number in f.prj", 0},
        {R"(SPHEROID["Flat",6378137.0,150.0])", "No inverse flattening", 6378137.0},
        {R"(SPHEROID["Missing",6378137.0])", "No inverse flattening", 6378137.0},
    };
    for (const auto& c : cases) {
        // The bracket after the spheroid closes DATUM. The result has no PROJCS around it, which
        // is why even the accepted spheroids end with the "No projection" warning.
        const std::string text = R"(GEOGCS["G",DATUM["D",)" + c.spheroid + "]," + GEOG_TAIL;
        const Parsed p = Parse(text);
        const std::string expected = std::string("f.shp\n\nShape .prj file error: ") + (c.warning ? c.warning : "No projection");
        EXPECT_EQ(p.warnings, std::vector<std::string>{expected}) << c.spheroid;
        EXPECT_EQ(p.summary.spheroid.semi_major_axis, c.a) << c.spheroid;
        EXPECT_EQ(p.summary.has_geographic, c.warning == nullptr) << c.spheroid;
        // The meridian follows the spheroid in the text, so its empty name shows that the parse
        // really stopped at the refusal instead of warning and going on.
        EXPECT_EQ(p.summary.prime_meridian.prime_meridian.name, c.warning ? "" : "Greenwich") << c.spheroid;
    }

    // Each text lacks one required node, and the warning must name that node. The last one has a
    // good datum and spheroid, yet has_geographic stays false until the meridian is found as well.
    const struct {
        const char* text;
        const char* warning;
    } missing[] = {
        {"", "Empty prj file"},
        {R"(PROJCS["P",DATUM["D"]])", "No GEOGCS"},
        {R"(GEOGCS["G",SPHEROID["S",6378137,298]])", "No datum"},
        {R"(GEOGCS["G",DATUM["D",6378137]])", "No spheroid"},
        {R"(GEOGCS["G",DATUM["D",SPHEROID["S",6378137,298]]])", "No prime meridian"},
    };
    for (const auto& m : missing) {
        const Parsed p = Parse(m.text);
        EXPECT_EQ(p.warnings, std::vector<std::string>{std::string("f.shp\n\nShape .prj file error: ") + m.warning}) << m.text;
        EXPECT_FALSE(p.summary.has_geographic) << m.text;
    }
}

// "nan" and "inf" read as numbers would be stored as a system nobody can compute with; they end
// the parse, named with the file, wherever a number is read.
TEST(PrjReader, NonFiniteNumbersAreRefusedByValue)
{
    // TW, PM, AU, FE and LU are slots filled in by the loops below. The replacement takes the
    // first match, so none of these capital pairs may occur earlier in the text; "False_Easting"
    // is no match for FE because find respects case.
    const std::string projected = R"(PROJCS["P",GEOGCS["G",DATUM["D",SPHEROID["S",6378137.0,298.257223563],)"
                                  R"(TOWGS84[TW]],PRIMEM["Greenwich",PM],UNIT["Degree",AU]],)"
                                  R"(PROJECTION["Transverse_Mercator"],PARAMETER["False_Easting",FE],)"
                                  R"(UNIT["Meter",LU]])";
    // The flags show the order of reading. The meridian and angular unit are read before the
    // geographic part is stored, but TOWGS84 after it, although it stands ahead of PRIMEM in the
    // text. The value 1e999 looks like a plain number but is beyond the range of a double, so it
    // counts as infinite.
    const struct {
        const char* slot;
        const char* value;
        bool geographic;  // the geographic part was stored before the refusal
    } cases[] = {{"PM", "nan", false},     {"PM", "-inf", false},  {"AU", "NaN", false},
                 {"TW", "inf", true},      {"TW", "0,0,nan", true}, {"FE", "1e999", true},
                 {"FE", "infinity", true}, {"LU", "nan(1)", true}};
    for (const auto& c : cases) {
        std::string text = projected;
        const char* const slots[] = {"TW", "PM", "AU", "FE", "LU"};
        const char* const good[] = {"0,0,0,0,0,0,0", "0.0", "0.0174532925199433", "500000.0", "1.0"};
        // Fills the slot under test with the bad value and the others with good ones, so exactly
        // one number in the text can cause the refusal.
        for (size_t i = 0; i < 5; ++i)
            text.replace(text.find(slots[i]), 2, std::string(slots[i]) == c.slot ? c.value : good[i]);
        const Parsed p = Parse(text);
        // The message quotes the one offending number, not the whole list: "0,0,nan" gives "nan".
        // Without a comma rfind returns npos, and adding 1 wraps to 0, so the whole value is kept.
        const std::string shown = std::string(c.value).substr(std::string(c.value).rfind(',') + 1);
        EXPECT_EQ(p.warnings, std::vector<std::string>{"f.shp\n\nShape .prj file error: Value \"" + shown +
                                                       "\" is not a finite number in f.prj"})
            << c.slot << " " << c.value;
        EXPECT_EQ(p.summary.has_geographic, c.geographic) << c.slot << " " << c.value;
        EXPECT_FALSE(p.summary.has_projection) << c.slot << " " << c.value;
        // A refused number must not have been stored before it was checked, so what is left in the
        // summary and the reader is still finite.
        EXPECT_TRUE(std::isfinite(p.summary.prime_meridian.longitude) && std::isfinite(p.angularUnit));
        for (double shift : p.summary.to_wgs84)
            EXPECT_TRUE(std::isfinite(shift)) << c.slot << " " << c.value;
    }
    // Tiny numbers are zero, not refused.
    std::string tiny = projected;
    // 1e-999 is too small for a double and becomes 0. Conversions can report this as a range error
    // just like overflow, so the reader has to tell the two apart.
    for (const std::string slot : {"TW", "PM", "AU", "FE", "LU"})
        tiny.replace(tiny.find(slot), 2, slot == "FE" ? "1e-999" : slot == "TW" ? "0,0,0,0,0,0,0" : "1.0");
    EXPECT_EQ(Parse(tiny).warnings, std::vector<std::string>{});
}

TEST(PrjReader, KeywordsInAnyCaseQuotedNamesShiftsAndMethodTables)
{
    // The projected name holds doubled quotes and a comma, neither of which may end it. The third
    // piece needs the x delimiter because the method name contains a closing parenthesis followed
    // by a quote, which would end a plain raw string.
    const std::string text =
        R"(projcs["My ""best"", grid",geogcs["G",datum["D",spheroid["S",6378137.0,298.257223563],)"
        R"(TOWGS84[-87,-98,-121,1,2,3,4]],primem["Greenwich",0.0],unit["Degree",0.0174532925199433]],)"
        R"x(projection["Lambert_Conic_Conformal_(2SP)"],parameter["False_Northing",1e6],)x"
        R"(parameter["latitude_of_projection_centre",1.5],unit["Foot_US",0.304800609601219]])";
    const Parsed p = Parse(text);
    EXPECT_TRUE(p.warnings.empty());
    EXPECT_EQ(p.summary.projected_crs.name, "My \"best\", grid");
    EXPECT_TRUE(p.summary.has_projection);
    // The first three shifts and the last are stored as written; the three rotations are
    // multiplied by 4.8481368e-6, so the text's 2 becomes 9.6962736e-6.
    const double shifts[7] = {-87, -98, -121, 1 * 4.8481368e-6, 2 * 4.8481368e-6, 3 * 4.8481368e-6, 4};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_DOUBLE_EQ(p.summary.to_wgs84[i], shifts[i]) << i;
    EXPECT_EQ(p.summary.projection_method.code, 9802);
    ASSERT_EQ(p.summary.parameters.size(), 2u);
    EXPECT_EQ(p.summary.parameters[0].parameter.code, 8827);
    // The unit code stays 9001 although the text's unit is Foot_US. The actual unit is carried by
    // linear_unit_factor, so the two must be read together.
    EXPECT_EQ(p.summary.parameters[0].uom_code, 9001);
    EXPECT_EQ(p.summary.parameters[0].value, "1000000");
    // A parameter the method does not know is kept in its place with code 0 rather than dropped.
    EXPECT_EQ(p.summary.parameters[1].parameter.code, 0);
    EXPECT_EQ(p.summary.linear_unit_factor, 0.304800609601219);

    // This lookup sees a name and no parameters, so a shared name yields its first method:
    // Mercator gives 9804 here, while the fixture with a standard parallel ends as 9805. The two
    // Gauss names hold the same letter as one byte and as a UTF-8 pair, and both must be found
    // after EightBitToUtf8.
    const struct {
        const char* name;
        std::int32_t code;
    } methods[] = {{"Transverse_Mercator", 9807}, {"GAUSS-KR\xDCGER", 9807}, {"Gauss-Kr\xC3\xBCger", 9807},
                   {"Lambert_Conformal_Conic", 9802}, {"LCC", 9801}, {"Mercator", 9804}, {"Albers", 9822},
                   {"Hotine_Oblique_Mercator_Azimuth_Center", 9815}, {"Double_Stereographic", 9809},
                   {"Hotine_Oblique_Mercator_(variant_B)", 9815}, {"", 0}};
    for (const auto& m : methods)
        EXPECT_EQ(ShapeFileReader::GetProjectionMethodCode(Utils::EightBitToUtf8(m.name)), m.code) << m.name;
    // Spelling matters: for method 9815 "centre" is known in this name and "center" is not. Method
    // 0 knows no parameters, not even a common one such as false_easting.
    EXPECT_EQ(ShapeFileReader::GetProjectionParameterCode(9815, "easting_at_projection_center"), 0);
    EXPECT_EQ(ShapeFileReader::GetProjectionParameterCode(9815, "easting_at_projection_centre"), 8816);
    EXPECT_EQ(ShapeFileReader::GetProjectionParameterCode(0, "false_easting"), 0);
}

// A method name several methods share is settled by the parameters the text names: the method that
// knows them all, its codes then given; with a name none knows, the text keeps the first method.
TEST(PrjReader, SharedMethodNamesAreSettledByTheirParameters)
{
    // The parameters are followed directly by UNIT, so a non-empty list must end with its own
    // comma.
    const auto text = [](const std::string& method, const std::string& parameters) {
        return R"(PROJCS["P",GEOGCS["G",DATUM["D",SPHEROID["S",6378137.0,298.257222101]],PRIMEM["Greenwich",0.0],)"
               R"(UNIT["Degree",0.0174532925199433]],PROJECTION[")" +
               method + "\"]," + parameters + R"(UNIT["Meter",1.0]])";
    };
    // The scale factor is what decides here: 9801 knows it and 9802 does not. Under 9801 both
    // Standard_Parallel_1 and Latitude_Of_Origin map to 8801, so one code can appear twice in a
    // summary.
    const std::string conic1 = R"(PARAMETER["False_Easting",1.0],PARAMETER["Central_Meridian",3.0],)"
                               R"(PARAMETER["Standard_Parallel_1",46.8],PARAMETER["Scale_Factor",0.9998],)"
                               R"(PARAMETER["Latitude_Of_Origin",46.8],)";
    // Codes and units run parallel in the order of the text and must have equal lengths, as one
    // index walks both. In the case with "Twist" no method knows all the names, so 9802 stays, and
    // both Twist and the scale factor get code 0 and unit 0.
    const struct {
        std::string prj;
        std::int32_t method;
        std::vector<std::int32_t> codes;
        std::vector<std::int32_t> units;
    } cases[] = {
        {text("Lambert_Conformal_Conic", conic1), 9801, {8806, 8802, 8801, 8805, 8801}, {9001, 9102, 9102, 9201, 9102}},
        {text("Lambert_Conformal_Conic", R"(PARAMETER["Standard_Parallel_2",44.0],PARAMETER["False_Northing",2.0],)"),
         9802, {8824, 8827}, {9102, 9001}},
        {text("Lambert_Conformal_Conic", conic1 + R"(PARAMETER["Twist",1.0],)"), 9802, {8826, 8822, 8823, 0, 8821, 0},
         {9001, 9102, 9102, 0, 9102, 0}},
        {text("Mercator", R"(PARAMETER["Central_Meridian",3.0],PARAMETER["Scale_Factor",0.99],)"), 9804, {8802, 8805},
         {9102, 9201}},
        {text("Lambert_Azimuthal_Equal_Area", R"(PARAMETER["Central_Meridian",3.0],PARAMETER["Latitude_Of_Origin",52.0],)"),
         9820, {8802, 8801}, {9102, 9102}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prj);
        const Parsed p = Parse(c.prj);
        EXPECT_EQ(p.summary.projection_method.code, c.method);
        ASSERT_EQ(p.summary.parameters.size(), c.codes.size());
        for (size_t i = 0; i < c.codes.size(); ++i) {
            EXPECT_EQ(p.summary.parameters[i].parameter.code, c.codes[i]) << i;
            EXPECT_EQ(p.summary.parameters[i].uom_code, c.units[i]) << i;
        }
    }
}

// Texts PROJ writes in both dialects: GDAL's method names are known as well as ESRI's, with the
// variant or the ellipsoidal form the parameters call for, every parameter the method needs is
// coded, and GDAL's texts give their systems' EPSG codes (the node's own, not an inner one's).
TEST(PrjReader, BothDialectsNameTheirMethodsAndGdalItsCodes)
{
    // The first number names the file to read and is also the projected code expected from the
    // GDAL text; the base is the code expected for its geographic system.
    const struct {
        int code;
        std::int32_t method;
        std::int32_t base;
        std::vector<std::int32_t> parameters;  // the codes a text must carry (ESRI's oblique Mercators lack 8814)
    } cases[] = {
        {32631, 9807, 4326, {8801, 8802, 8805, 8806, 8807}},
        {2154, 9802, 4171, {8821, 8822, 8823, 8824, 8826, 8827}},
        {27572, 9801, 4807, {8801, 8802, 8805, 8806, 8807}},
        {3994, 9805, 4326, {8802, 8806, 8807, 8823}},
        {3068, 9806, 4314, {8801, 8802, 8806, 8807}},
        {3375, 9812, 4742, {8806, 8807, 8811, 8812, 8813, 8815}},
        {2056, 9815, 4150, {8811, 8812, 8813, 8815, 8816, 8817}},
        {5070, 9822, 4269, {8821, 8822, 8823, 8824, 8826, 8827}},
        {32661, 9810, 4326, {8801, 8802, 8805, 8806, 8807}},
        {3031, 9829, 4326, {8806, 8807, 8832, 8833}},
        {3413, 9829, 4326, {8806, 8807, 8832, 8833}},
        {3035, 9820, 4258, {8801, 8802, 8806, 8807}},
    };
    for (const char* dialect : {"esri", "gdal"}) {
        const bool gdal = std::string(dialect) == "gdal";
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << dialect << " EPSG:" << c.code);
            const Parsed p = Parse(TestSupport::ReadFileBytes(TestSupport::FixturesDir() / "prj" / dialect /
                                                              (std::to_string(c.code) + ".prj")));
            // The streamed part is evaluated only when the check fails, which means the list has
            // an entry, so index 0 is valid there.
            EXPECT_TRUE(p.warnings.empty()) << p.warnings[0];
            EXPECT_EQ(p.summary.projection_method.code, c.method) << p.summary.projection_method.name;
            // Looks for each wanted code anywhere in the list, so the order is free and further
            // parameters, coded or not, are allowed.
            for (const std::int32_t wanted : c.parameters)
                EXPECT_TRUE(std::any_of(p.summary.parameters.begin(), p.summary.parameters.end(),
                                        [&](const ParmSummary& given) { return given.parameter.code == wanted; }))
                    << wanted;
            // The ESRI texts are expected to yield no codes at all, hence 0.
            EXPECT_EQ(p.summary.projected_crs.code, gdal ? c.code : 0);
            EXPECT_EQ(p.summary.geographic_crs.code, gdal ? c.base : 0);
        }
    }
    // The codes of every node, and no code from another authority or one that is no number.
    const Parsed paris = Parse(TestSupport::ReadFileBytes(TestSupport::FixturesDir() / "prj/gdal/27572.prj"));
    // Datum, spheroid and meridian each carry a code of their own, and none of them may end up on
    // another node.
    EXPECT_EQ(paris.summary.datum.code, 6807);
    EXPECT_EQ(paris.summary.spheroid.spheroid.code, 7011);
    EXPECT_EQ(paris.summary.prime_meridian.prime_meridian.code, 8903);
    for (const char* authority : {R"(AUTHORITY["ESRI","102100"])", R"(AUTHORITY["EPSG","x4326"])", R"(AUTHORITY["EPSG"])"}) {
        const Parsed other = Parse(std::string(R"(GEOGCS["G",DATUM["D",SPHEROID["S",6378137,298.257223563]],)") +
                                   R"(PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433],)" + authority + "]");
        EXPECT_EQ(other.summary.geographic_crs.code, 0) << authority;
        // An authority that cannot be used costs only the code; the system itself is still
        // accepted.
        EXPECT_TRUE(other.summary.has_geographic) << authority;
    }
}

TEST(PrjWriter, TextLayout)
{
    // A default summary is written as a full PROJCS with empty names and zero shifts, unlike the
    // summary at the end of this test, which has only its geographic part set and gets no PROJCS.
    EXPECT_EQ(ShapeFileWriter::BuildPrjText(ProjectionSummary(), false),
              R"(PROJCS["",GEOGCS["",DATUM["",SPHEROID["",0,0],TOWGS84[0,0,0,0,0,0,0]],PRIMEM["",0],)"
              R"(UNIT["Degree",0.0174532925199433]],PROJECTION[""],UNIT["Meter",1]])");

    ProjectionSummary s = Parse(Fixture("utm31n.prj")).summary;
    // Rotations are divided by the factor the reader multiplies with: 1e-6 / 4.8481368e-6 is about
    // 0.2062648 and is written as 0.206265. The factor 0.3048 turns the unit's name from Meter
    // into Other_unit.
    s.to_wgs84 = {1.5, -2, 3, 1e-6, 0, 0, 0.25};
    s.linear_unit_factor = 0.3048;
    // The names are changed for the text: the one for 8815 is shortened to scale_factor, while
    // "Initial Longitude" gets lower case and an underscore.
    s.parameters = {Parm(8815, "Scale factor on initial line", "0.9996", 9201),
                    Parm(8830, "Initial Longitude", "7.5", 0)};
    EXPECT_EQ(ShapeFileWriter::BuildPrjText(s, false),
              R"(PROJCS["WGS_1984_UTM_Zone_31N",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",)"
              R"(SPHEROID["WGS_1984",6378137,298.257223563],TOWGS84[1.5,-2,3,0.206265,0,0,0.25]],)"
              R"(PRIMEM["Greenwich",0],UNIT["Degree",0.0174532925199433]],PROJECTION["transverse_mercator"],)"
              R"(PARAMETER["scale_factor",0.9996],PARAMETER["initial_longitude",7.5],UNIT["Other_unit",0.3048]])");

    const std::string multi = ShapeFileWriter::BuildPrjText(s, true);
    size_t lines = 0;
    for (char c : multi)
        lines += c == '\n';
    // The count belongs to the summary built above with its two parameters. Changing that summary
    // means changing 44 here and in both file checks below.
    EXPECT_EQ(lines, 44u);
    EXPECT_EQ(multi.substr(0, 7), "PROJCS\n");
    EXPECT_EQ(multi.substr(multi.size() - 2), "]\n");
    EXPECT_NE(multi.find("\n                \"WGS_1984\",6378137,298.257223563\n"), std::string::npos);
    TestSupport::TempDir dir;
    // The path ends in .shp but the text lands in m.prj, as the writer sets the extension itself.
    ASSERT_TRUE(ShapeFileWriter::WritePrjFile(dir.File("m.shp"), s, true));
    const std::string file = TestSupport::ReadFileBytes(dir.Path() / "m.prj");
    size_t crlf = 0;
    // The search result is assigned inside the condition, and stepping by 2 moves past the pair
    // just found.
    for (size_t i = 0; (i = file.find("\r\n", i)) != std::string::npos; i += 2)
        ++crlf;
    EXPECT_EQ(crlf, 44u);
    // The built text has bare line feeds and the file has CR LF, so the file is longer by exactly
    // one byte per line. A doubled carriage return would show up here.
    EXPECT_EQ(file.size(), multi.size() + 44);

    // Systems known by their EPSG codes say so, as GDAL's texts do, and need no shift of zeros.
    ProjectionSummary coded = Parse(Fixture("utm31n.prj")).summary;
    coded.projected_crs.code = 32631;
    coded.geographic_crs.code = 4326;
    const std::string codedText = ShapeFileWriter::BuildPrjText(coded, false);
    EXPECT_EQ(codedText,
              R"(PROJCS["WGS_1984_UTM_Zone_31N",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",)"
              R"(SPHEROID["WGS_1984",6378137,298.257223563]],PRIMEM["Greenwich",0],UNIT["Degree",0.0174532925199433],)"
              R"(AUTHORITY["EPSG","4326"]],PROJECTION["transverse_mercator"],PARAMETER["false_easting",500000],)"
              R"(PARAMETER["false_northing",0],PARAMETER["central_meridian",3],PARAMETER["scale_factor",0.9996],)"
              R"(PARAMETER["latitude_of_origin",0],UNIT["Meter",1],AUTHORITY["EPSG","32631"]])");
    const Parsed codedBack = Parse(codedText);
    EXPECT_TRUE(codedBack.warnings.empty());
    EXPECT_EQ(codedBack.summary.projected_crs.code, 32631);
    EXPECT_EQ(codedBack.summary.geographic_crs.code, 4326);
    // One shift other than zero is enough to bring back all seven, even though the systems have
    // codes.
    coded.to_wgs84[0] = -87;
    EXPECT_NE(ShapeFileWriter::BuildPrjText(coded, false).find("TOWGS84[-87,0,0,0,0,0,0]],PRIMEM"), std::string::npos);

    // A geographic system is written without a projection around it; quotes in names are doubled.
    ProjectionSummary g = Parse(Fixture("wgs84.prj")).summary;
    // This summary has no codes, so its zero shifts are written out, unlike those of the coded one
    // above.
    g.datum.name = "D_\"X\"";
    EXPECT_EQ(ShapeFileWriter::BuildPrjText(g, false),
              R"(GEOGCS["GCS_WGS_1984",DATUM["D_""X""",SPHEROID["WGS_1984",6378137,298.257223563],)"
              R"(TOWGS84[0,0,0,0,0,0,0]],PRIMEM["Greenwich",0],UNIT["Degree",0.0174532925199433]])");
}

// Brings two proj4 lines to a comparable form: tokens starting with the prefix are dropped, the
// rest are joined with single spaces in their old order. With "+towgs84=", the line "+proj=utm
// +datum=WGS84 +towgs84=1,0,0" becomes "+proj=utm +ellps=WGS84 ".
std::string Proj4Without(const std::string& proj4, const std::string& prefix)
{
    std::string out;
    size_t i = 0;
    while (i < proj4.size()) {
        // The cast is needed because isspace is undefined for negative values, which a plain char
        // can hold.
        while (i < proj4.size() && std::isspace(static_cast<unsigned char>(proj4[i])))
            ++i;
        size_t j = i;
        while (j < proj4.size() && !std::isspace(static_cast<unsigned char>(proj4[j])))
            ++j;
        std::string token = proj4.substr(i, j - i);
        if (token == "+datum=WGS84")
            token = "+ellps=WGS84";
        // The token is empty when the line ends in white space, such as the newline after a
        // command's output. Calling rfind with position 0 tests for a match at the start only.
        if (!token.empty() && token.rfind(prefix, 0) != 0)
            out += token + " ";
        i = j;
    }
    return out;
}

// The comparison with our own reader always runs. The one with GDAL is an independent check that
// catches mistakes the reader and writer might share.
TEST(PrjWriter, WrittenTextReadsBackAndGdalAcceptsIt)
{
    TestSupport::TempDir dir;
    const bool haveGdal = ShapeFixtures::HasTool("gdalsrsinfo");
    for (const FixtureCase& c : FixtureCases()) {
        ProjectionSummary s = Parse(Fixture(c.file)).summary;
        // One rotation is included so that its scaling is tested too: it is stored as 4.8481368e-6
        // and must show up as a plain 1 in GDAL's output further down.
        s.to_wgs84 = {-87, -98, -121, 1 * 4.8481368e-6, 0, 0, 0};
        const std::string path = dir.File(std::string(c.file) + ".shp");
        ASSERT_TRUE(ShapeFileWriter::WritePrjFile(path, s, false)) << c.file;
        const Parsed back = Parse(TestSupport::ReadFileBytes(App::Shapefiles::ChangeExtension(path, "prj")));
        ExpectSame(back.summary, s, c.file, true);
        // Without the tool the loop still covers every fixture's round trip; the skip is reported
        // once, after the loop.
        if (!haveGdal)
            continue;
        // GDAL's reading of ours must define the same system as its reading of PROJ's text; ours
        // adds the datum shift, which turns "+datum=WGS84" into "+ellps=WGS84".
        const std::string prj = App::Shapefiles::ChangeExtension(path, "prj");
        // The single quotes keep a path with spaces in one argument, and dropping stderr leaves
        // just the proj4 text to compare.
        const auto ours = ShapeFixtures::RunCommand("gdalsrsinfo -o proj4 '" + prj + "' 2>/dev/null");
        const auto theirs = ShapeFixtures::RunCommand("gdalsrsinfo -o proj4 '" +
                                                      (TestSupport::FixturesDir() / "shapefiles" / c.file).string() +
                                                      "' 2>/dev/null");
        ASSERT_TRUE(ours.has_value() && theirs.has_value()) << c.file;
        EXPECT_NE(ours->find("+towgs84=-87,-98,-121,1,0,0,0"), std::string::npos) << c.file << ": " << *ours;
        EXPECT_EQ(Proj4Without(*ours, "+towgs84="), Proj4Without(*theirs, "+towgs84=")) << c.file;
    }
    if (!haveGdal)
        GTEST_SKIP() << "gdalsrsinfo (gdal-bin) not installed";
}

// Covers two moments of failure: a file that cannot be opened and one that opens but cannot take
// the data.
TEST(PrjWriter, WriteFailuresAreReported)
{
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.Path() / "plain", "x");
    // "plain" is a regular file, so no path below it can be created and opening must fail.
    EXPECT_FALSE(ShapeFileWriter::WritePrjFile(dir.File("plain/under.prj"), ProjectionSummary(), false));
    std::error_code ec;
    // The overload with an error code reports trouble as false instead of throwing, so systems
    // without this device reach the skip.
    if (!std::filesystem::exists("/dev/full", ec))
        GTEST_SKIP() << "no /dev/full";
    // On Linux /dev/full opens normally and fails each write for lack of space. Small texts may
    // sit in a buffer until flush or close, so the writer must check for errors that late. The
    // link is named full.prj because the writer derives that name from full.shp.
    std::filesystem::create_symlink("/dev/full", dir.Path() / "full.prj");
    EXPECT_FALSE(ShapeFileWriter::WritePrjFile(dir.File("full.shp"), ProjectionSummary(), false));
}

}  // namespace
