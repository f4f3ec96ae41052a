/*
 * Reads small geodetic parameter files and checks the datum, projection and height records that
 * come out, along with the error texts of failed reads. One table pairs ready-made fixtures with
 * the projection expected from each; another group rewrites single lines of the UTM fixture in a
 * scratch directory, to reach bad indexes, overlong names and cut-off files. That group keeps its
 * reader and records from case to case, so its loops reset what they compare. The last test needs
 * no file: it checks how a datum is classified by its name, ellipsoid and spheroid text.
 */
#include "app/Definitions.h"
#include "domain/GeoFileReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Domain::datum_struct;
using Domain::GeoFileReader;
using Domain::height_struct;
using Domain::projection_struct;

std::string Geo(const std::string& name) { return (TestSupport::FixturesDir() / "domain" / "geo" / name).string(); }

// The parts are simply added, so a western or southern angle is negated outside the call:
// -Rad(100, 20) is -100.333 degrees, while Rad(-100, 20) would give -99.667.
double Rad(double degrees, double minutes = 0, double seconds = 0) {
    return (degrees + minutes / 60.0 + seconds / 3600.0) * DEG_TO_RAD;
}

// Ellipsoid constants as PROJ's projinfo gives them for the EPSG ellipsoids of those names.
const std::map<std::string, std::pair<double, double>> ProjinfoEllipsoids = {
    {"WGS 84", {6378137, 298.257223563}},          {"GRS 1980", {6378137, 298.257222101}},
    {"Airy 1830", {6377563.396, 299.3249646}},     {"Clarke 1880 (RGS)", {6378249.145, 293.465}},
    {"International 1924", {6378388, 297}},        {"Krassowsky 1940", {6378245, 298.3}},
    {"Everest 1830 Modified", {6377304.063, 300.8017}}, {"WGS 72", {6378135, 298.26}},
    {"Bessel 1841", {6377397.155, 299.1528128}},
};

// Also compares fields the projection type does not use, so a value read from a line that should
// have been skipped shows up as a difference from the default in want.
void ExpectProjection(const projection_struct& got, const projection_struct& want, const std::string& file) {
    SCOPED_TRACE(file);
    EXPECT_EQ(got.GetName(), want.projectionName);
    EXPECT_EQ(got.projectionType, want.projectionType);
    EXPECT_EQ(got.zone, want.zone);
    EXPECT_EQ(got.variant, want.variant);
    EXPECT_EQ(got.originVariant, want.originVariant);
    // Pointers to members let one loop compare the real-valued fields; the text tells which field
    // failed, since the compared expression reads the same for each.
    const struct {
        const char* what;
        double projection_struct::*member;
    } reals[] = {{"unit", &projection_struct::unitFactor},
                 {"lat0", &projection_struct::latitudeOfOrigin},
                 {"lon0", &projection_struct::longitudeOfOrigin},
                 {"FN", &projection_struct::falseNorthing},
                 {"FE", &projection_struct::falseEasting},
                 {"k", &projection_struct::scaleFactor},
                 {"sp1", &projection_struct::standardParallel1},
                 {"sp2", &projection_struct::standardParallel2},
                 {"centre lon", &projection_struct::centreLongitude},
                 {"azimuth", &projection_struct::azimuth},
                 {"skew", &projection_struct::skewAngle}};
    // The tolerance is absolute. It absorbs rounding in angles, but near 2296583.333 neighbouring
    // doubles lie about 4.7e-10 apart, so for offsets of that size it demands the identical value.
    for (const auto& r : reals) EXPECT_NEAR(got.*r.member, want.*r.member, 1e-12) << r.what;
}

TEST(GeoFileReader, EachProjectionTypeReadsItsOwnParameterLines) {
    // Fixtures put values that must not be read into the lines a type skips.
    const struct {
        const char* file;
        const char* spheroid;
        // Members a row leaves out take the struct's defaults, and the read must reproduce those
        // too: mercator_b.geo names no scale factor, so 1.0 is expected. In both UTM rows the
        // variant is the zone less one, 31 with 30 and 56 with 55.
        projection_struct want;
    } cases[] = {
        {"utm_north.geo", "WGS 84",
         {.projectionName = "UTM Zone 31N", .projectionType = 1, .unitFactor = 1, .zone = 31,
          .longitudeOfOrigin = Rad(3), .falseEasting = 500000, .scaleFactor = 0.9996, .variant = 30}},
        {"utm_south.geo", "GRS 1980",
         {.projectionName = "UTM Zone 56S", .projectionType = 2, .unitFactor = 1, .zone = 56,
          .longitudeOfOrigin = Rad(153), .falseNorthing = 10000000, .falseEasting = 500000, .scaleFactor = 0.9996,
          .variant = 55}},
        {"transverse_mercator.geo", "Airy 1830",
         {.projectionName = "British National Grid", .projectionType = 3, .unitFactor = 1,
          .latitudeOfOrigin = Rad(49), .longitudeOfOrigin = -Rad(2), .falseNorthing = -100000,
          .falseEasting = 400000, .scaleFactor = 0.9996012717}},
        {"tm_south.geo", "GRS 1980",
         {.projectionName = "Lo29", .projectionType = 4, .unitFactor = 1, .longitudeOfOrigin = Rad(29),
          .scaleFactor = 0.5}},
        {"lambert_1sp.geo", "Clarke 1880 (RGS)",
         {.projectionName = "Nord Algerie", .projectionType = 5, .unitFactor = 1, .longitudeOfOrigin = Rad(2, 42),
          .falseNorthing = 300090, .falseEasting = 500135, .scaleFactor = 0.999625544,
          .standardParallel1 = Rad(36)}},
        {"lambert_2sp.geo", "GRS 1980",
         {.projectionName = "Texas Central", .projectionType = 6, .unitFactor = 0.304800609601219,
          .latitudeOfOrigin = Rad(29, 40), .longitudeOfOrigin = -Rad(100, 20), .falseNorthing = 9842500,
          .falseEasting = 2296583.333, .scaleFactor = 1.0, .standardParallel1 = Rad(31, 53),
          .standardParallel2 = Rad(30, 7)}},
        {"mercator_a.geo", "International 1924",
         {.projectionName = "Mercator A", .projectionType = 7, .unitFactor = 1, .longitudeOfOrigin = Rad(110),
          .falseNorthing = 900000, .falseEasting = 3900000, .scaleFactor = 0.997}},
        {"mercator_b.geo", "Krassowsky 1940",
         {.projectionName = "Mercator B", .projectionType = 7, .unitFactor = 1, .zone = 2,
          .latitudeOfOrigin = Rad(42), .longitudeOfOrigin = Rad(51), .variant = 1}},
        {"oblique_mercator.geo", "Everest 1830 Modified",
         {.projectionName = "RSO Borneo", .projectionType = 9, .unitFactor = 1, .zone = 2,
          .falseNorthing = 442857.65, .falseEasting = 590476.87, .scaleFactor = 0.99984,
          .standardParallel2 = Rad(4), .centreLongitude = Rad(115), .azimuth = Rad(53, 18, 56.9537),
          .skewAngle = Rad(53, 7, 48.3685), .variant = 1, .originVariant = 1}},
        // Its variant line holds 7: only 0 and 1 are variants.
        {"polar_stereographic.geo", "WGS 72",
         {.projectionName = "Polar North", .projectionType = 10, .unitFactor = 1, .latitudeOfOrigin = Rad(90),
          .longitudeOfOrigin = -Rad(45), .falseNorthing = 2000000, .falseEasting = 2000000, .scaleFactor = 0.994}},
        {"nzmg.geo", "International 1924",
         {.projectionName = "NZMG", .projectionType = 11, .unitFactor = 1, .latitudeOfOrigin = -Rad(41),
          .longitudeOfOrigin = Rad(173), .falseNorthing = 6023150, .falseEasting = 2510000}},
        {"polyconic.geo", "Bessel 1841",
         {.projectionName = "Polyconic", .projectionType = 13, .unitFactor = 1, .longitudeOfOrigin = -Rad(54),
          .falseNorthing = 10000000, .falseEasting = 5000000}},
    };
    for (const auto& c : cases) {
        // Reader and records are new for each file, so a field that is not set cannot pass with
        // the value of the preceding file.
        GeoFileReader reader;
        datum_struct datum;
        projection_struct projection;
        height_struct height;
        // Stops the test on a failed read, since the comparisons after it would mean nothing.
        ASSERT_TRUE(reader.Read(Geo(c.file), datum, projection, height)) << c.file << reader.GetErrorText();
        ExpectProjection(projection, c.want, c.file);
        // The spheroid field keeps 19 characters, as the exchange form did.
        EXPECT_EQ(datum.spheroidName, std::string(c.spheroid).substr(0, 19)) << c.file;
        // Looked up by the full name, not by the record's: "Everest 1830 Modified" has 21
        // characters and is stored as "Everest 1830 Modifi", which is no key here.
        const auto& [a, invf] = ProjinfoEllipsoids.at(c.spheroid);
        EXPECT_EQ(datum.semiMajorAxis, a) << c.file;
        EXPECT_EQ(datum.inverseFlattening, invf) << c.file;
        EXPECT_EQ(height.heightName, "Mean Sea Level");
        EXPECT_EQ(height.heightCode, 5);
    }
}

TEST(GeoFileReader, DatumShiftInItsUnits) {
    GeoFileReader reader;
    datum_struct datum;
    projection_struct projection;
    height_struct height;
    ASSERT_TRUE(reader.Read(Geo("transverse_mercator.geo"), datum, projection, height));
    EXPECT_EQ(datum.GetDatumName(), "OSGB 1936");
    EXPECT_EQ(datum.shiftX, -446.448);
    EXPECT_EQ(datum.shiftY, 125.157);
    EXPECT_EQ(datum.shiftZ, -542.06);
    // The factor is one second of arc in radians, rounded to eight digits. The expected value has
    // to use the same rounding, because DEG_TO_RAD / 3600 differs by far more than the few units
    // in the last place that EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(datum.rotationX, -0.15 * 4.8481368e-6);
    EXPECT_DOUBLE_EQ(datum.rotationY, -0.247 * 4.8481368e-6);
    EXPECT_DOUBLE_EQ(datum.rotationZ, -0.842 * 4.8481368e-6);
    // Stored as a factor, not in parts per million: 1 + 20.489 / 1000000.
    EXPECT_DOUBLE_EQ(datum.scale, 1.000020489);
    EXPECT_EQ(datum.shiftDirection, 0);
    EXPECT_EQ(datum.transformationKind, 0);
}

// Google Test builds a new object for each TEST_F, so the directory, reader and records pass from
// case to case within a test but not between tests.
class GeoFileVariants : public ::testing::Test {
protected:
    // The UTM fixture with some lines replaced (or the file cut at a line), written to a scratch file.
    bool ReadVariant(const std::map<int, std::string>& replace, int keepLines = -1) {
        // Starts from the untouched fixture on each call, so replacements of an earlier call do
        // not pile up.
        std::ifstream in(Geo("utm_north.geo"));
        std::vector<std::string> lines;
        // Drops a carriage return so that either line ending gives the same text; without one,
        // find returns npos and substr keeps the whole line.
        for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find('\r')));
        for (const auto& [index, text] : replace) lines.at(static_cast<std::size_t>(index)) = text;
        // Cutting comes after replacing, so a key need only exist in the full fixture. The default
        // -1 keeps the whole file, and 0 leaves an empty one.
        if (keepLines >= 0) lines.resize(static_cast<std::size_t>(keepLines));
        std::string bytes;
        for (const auto& line : lines) bytes += line + "\n";
        TestSupport::WriteFileBytes(dir.Path() / "variant.geo", bytes);
        return reader.Read(dir.File("variant.geo"), datum, projection, height);
    }

    TestSupport::TempDir dir;
    GeoFileReader reader;
    datum_struct datum;
    projection_struct projection;
    height_struct height;
};

TEST_F(GeoFileVariants, IndexesOutsideTheirListsAndNumberRules) {
    const struct {
        // Key 12 is the spheroid index, 14 the projection type and 16 the variant line. An index
        // off either end of the spheroid list (54 or -1) leaves the name empty without failing the
        // read, and blanks around a number do no harm.
        std::map<int, std::string> lines;
        const char* spheroid;
        // Type and zone are one more than the numbers in the file: 6 gives type 7, and a variant
        // line of 2 gives zone 3. Negative numbers fall back to the lowest value, so -5 becomes
        // type 1 and -1 gives zone 0 with variant 0.
        int type, zone, variant;
    } cases[] = {
        {{{12, "54"}}, "", 1, 31, 30},
        {{{12, "-1"}}, "", 1, 31, 30},
        {{{12, "0"}}, "CGCS2000", 1, 31, 30},
        {{{12, " 27 "}}, "WGS 84", 1, 31, 30},
        {{{14, "-5"}, {16, "-1"}}, "WGS 84", 1, 0, 0},
        // Mercator with a variant line of 2 reads no parameters.
        {{{14, "6"}, {16, "2"}}, "WGS 84", 7, 3, 2},
    };
    for (const auto& c : cases) {
        // The records are shared by the cases, so they go back to defaults first; otherwise an
        // expected value could be left over from the case before.
        datum = {};
        projection = {};
        ASSERT_TRUE(ReadVariant(c.lines)) << reader.GetErrorText();
        EXPECT_EQ(datum.spheroidName, c.spheroid);
        EXPECT_EQ(projection.projectionType, c.type);
        EXPECT_EQ(projection.zone, c.zone);
        EXPECT_EQ(projection.variant, c.variant);
    }
    // Looks at the projection left by the last case, the Mercator that reads no parameters: both
    // fields keep their defaults instead of the fixture's 0.9996 and 500000.
    EXPECT_EQ(projection.scaleFactor, 1.0);
    EXPECT_EQ(projection.falseEasting, 0.0);

    ASSERT_TRUE(ReadVariant({{7, "1.5"}, {11, "A datum name of more than eighteen"}, {19, std::string(70, 'p')}}));
    EXPECT_EQ(datum.scale, 1.0000015);
    EXPECT_EQ(datum.datumName, "A datum name of mo");
    EXPECT_EQ(projection.projectionName, std::string(59, 'p'));
}

TEST_F(GeoFileVariants, MissingLinesAreNamedAndLeaveTheRecordsAlone) {
    const struct {
        int keep;
        std::map<int, std::string> lines;
        const char* message;
    } cases[] = {
        {12, {}, "the spheroid index (line 13) is missing"},
        {0, {}, "the file is empty"},
        {14, {}, "the projection type (line 15) is missing"},
        {23, {}, "the false northing (line 24) is missing"},
        // An oblique Mercator needs lines up to its scale factor in line 33.
        {32, {{14, "8"}, {16, "1"}}, "the scale factor (line 33) is missing"},
    };
    for (const auto& c : cases) {
        // The exact comparison below allows this case's message alone, so texts of earlier cases
        // have to go first.
        reader.ClearErrors();
        // Marker values that a successful read would replace: the plain fixture gives type 1 and
        // the oblique Mercator row would give 9. They must survive, so a failed read may not fill
        // the records halfway.
        datum.SetDatumName("kept");
        projection.projectionType = 3;
        EXPECT_FALSE(ReadVariant(c.lines, c.keep));
        EXPECT_EQ(reader.GetErrorText(), "Geodetic parameter file " + dir.File("variant.geo") + ": " + c.message + "\n");
        EXPECT_EQ(datum.datumName, "kept");
        EXPECT_EQ(projection.projectionType, 3);
    }
    // Types without parameters need nothing past the projection name.
    EXPECT_TRUE(ReadVariant({{14, "11"}}, 20));

    // A separate reader, so the text searched below cannot come from the cases above.
    GeoFileReader other;
    EXPECT_FALSE(other.Read(dir.File("none.geo"), datum, projection, height));
    EXPECT_NE(other.GetErrorText().find("none.geo"), std::string::npos);
}

TEST(UkooaEntities, DatumKinds) {
    // Blanks, underscores and backslashes in the name do not matter, but case does, and the
    // ellipsoid has to agree as well. An axis off by 0.001 or an inverse flattening of 298.2572,
    // about 0.00002 off, is enough to refuse the match.
    const struct {
        const char* name;
        double a, invf;
        bool wgs84, nad83;
    } cases[] = {
        {"WGS 84 ", 6378137, 298.2572235630, true, false}, {"WGS\\84", 6378137, 298.257223563, true, false},
        {"wgs84", 6378137, 298.257223563, false, false},   {"WGS84", 6378137.001, 298.257223563, false, false},
        {"WGS84", 6378137, 298.2572, false, false},        {"NAD 83", 6378137, 298.257222101, false, true},
        {"NAD83", 6378137, 298.2572, false, false},   {"  NAD_83", 6378137, 298.257222101, false, true},
    };
    for (const auto& c : cases) {
        datum_struct d;
        d.SetDatumName(c.name);
        d.semiMajorAxis = c.a;
        d.inverseFlattening = c.invf;
        EXPECT_EQ(d.IsWGS84(), c.wgs84) << c.name;
        EXPECT_EQ(d.IsNAD83(), c.nad83) << c.name;
    }
    datum_struct d;
    EXPECT_TRUE(d.IsGeodetic());
    EXPECT_EQ(d.scale, 1.0);
    // The spheroid name doubles as a marker for systems that are not geodetic. The match is
    // case-sensitive, so "Compound" further down counts as an ordinary spheroid name.
    for (const char* kind : {"COMPOUND", "VERTICAL", "ENGINEERING", "GEOCENTRIC"}) {
        d.spheroidName = kind;
        EXPECT_FALSE(d.IsGeodetic()) << kind;
    }
    d.spheroidName = "Compound";
    EXPECT_TRUE(d.IsGeodetic());
    // A cut never leaves half a character.
    d.SetDatumName(std::string(17, 'a') + "\xC3\xA9");
    // 17 letters and the two bytes of the accented e make 19 bytes, one over the limit of 18. A
    // cut at 18 would keep the lead byte C3 alone, so the whole character goes.
    EXPECT_EQ(d.datumName, std::string(17, 'a'));
    d.SetScalePpm(-20.489);
    EXPECT_EQ(d.scale, 0.999979511);
    // The projection table above relies on such defaults for the members its rows leave out.
    EXPECT_EQ(projection_struct().projectionType, 1);
    EXPECT_EQ(projection_struct().scaleFactor, 1.0);
}

}  // namespace
