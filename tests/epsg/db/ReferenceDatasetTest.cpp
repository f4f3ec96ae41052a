/*
 * Checks CRSs read from the EPSG reference database against published values, then projects known
 * points with projections built from them. The fixture opens the database anew for each test and
 * hands out the CRS access object, whose Get returns a CRS with its datum, ellipsoid, axes and
 * conversion already linked. The expected texts and numbers are those of the dataset, so a changed
 * dataset can fail these tests without any change in the code. When no database path is found, the
 * tests are skipped, not failed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "app/Definitions.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSG_DB.h"
#include "epsg/db/ProjectionFromCRS.h"
#include "support/TestSupport.h"

using namespace Domain::EPSG;
using Messages = std::vector<std::string>;

// Whole entities of the reference dataset as the access objects read and resolve them.
class ReferenceDatasetTest : public ::testing::Test {
protected:
    // A skip or a failed assertion in SetUp keeps the test body from running, so the tests may use
    // crss without checking it.
    void SetUp() override {
        const std::string path = TestSupport::ReferenceDatabasePath();
        if (path.empty()) GTEST_SKIP() << "no EPSG reference database";
        db = EPSG_DB::CreateReference(path, std::filesystem::path(path).parent_path().string());
        ASSERT_FALSE(db->IsInError()) << db->GetErrorText();
        crss = db->GetCoordRefSysDAO();
    }
    std::unique_ptr<EPSG_DB> db;
    // Handed out by db and never deleted here; it is used only while db is open.
    CoordRefSys_EPSG_DAO* crss = nullptr;
};

TEST_F(ReferenceDatasetTest, WellKnownGeographicCRSs) {
    struct Case {
        int code;
        const char* name;
        const char* datum;
        int ellipsoid;
        // a and inv_f are compared as stored, while b is derived from them as a * (1 - 1 / inv_f).
        // For ED50 that is 6378388 - 6378388 / 297 = 6378388 - 21476.053872 = 6356911.946128.
        double a, inv_f, b;
        const char* epoch;
        bool wgs84;
    };
    const Case cases[] = {
        {4326, "WGS 84", "World Geodetic System 1984 ensemble", 7030, 6378137, 298.257223563, 6356752.314245179, "1984",
         true},
        {4230, "ED50", "European Datum 1950", 7022, 6378388, 297, 6356911.946127946, "1950-06-30", false},
        {4277, "OSGB36", "Ordnance Survey of Great Britain 1936", 7001, 6377563.396, 299.3249646, 6356256.909237285,
         "1936-1962", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CoordRefSysPtr crs = crss->Get(c.code);
        ASSERT_NE(crs, nullptr);
        EXPECT_EQ(crs->GetName(), c.name);
        EXPECT_TRUE(crs->IsGeographic());
        EXPECT_EQ(CRSKindName(crs->coord_ref_sys_kind), "geographic 2D");
        EXPECT_EQ(IsWGS84(crs->GetCode(), crs->GetName()), c.wgs84);
        EXPECT_EQ(crs->meta_data.data_source, "EPSG");
        ASSERT_NE(crs->datum, nullptr);
        EXPECT_EQ(crs->datum->GetName(), c.datum);
        // Epochs are compared as text, since the dataset gives a year, a full date or a span such
        // as 1936-1962.
        EXPECT_EQ(crs->datum->GetEpochText(false), c.epoch);
        ASSERT_NE(crs->datum->ellipsoid, nullptr);
        Ellipsoid& e = *crs->datum->ellipsoid;
        EXPECT_EQ(e.ellipsoid_code, c.ellipsoid);
        EXPECT_EQ(e.semi_major_axis, c.a);
        EXPECT_EQ(e.inv_flattening, c.inv_f);
        // b_metres is read only after ComputeConstants has succeeded. The stored values above must
        // match exactly; this one is calculated, hence the tolerance.
        ASSERT_TRUE(e.ComputeConstants());
        EXPECT_NEAR(e.b_metres, c.b, 1e-6);
        EXPECT_TRUE(e.IsSemiMinorAxisDerived());
        ASSERT_NE(crs->datum->prime_meridian, nullptr);
        EXPECT_EQ(crs->datum->prime_meridian->GetName(), "Greenwich");
        ASSERT_NE(crs->coord_sys, nullptr);
        // All three CRSs use the same coordinate system, with latitude as the first axis and
        // longitude as the second. Code that takes coordinates in axis order must not assume
        // longitude first.
        EXPECT_EQ(crs->coord_sys->GetCode(), 6422);
        ASSERT_NE(crs->coord_sys->axis1, nullptr);
        EXPECT_EQ(crs->coord_sys->axis1->GetName(), "Geodetic latitude");
        EXPECT_EQ(crs->coord_sys->axis2->coord_axis_abbreviation, "Lon");
        EXPECT_EQ(crs->coord_sys->axis2->uom->GetCode(), 9122);
        // With angular axes there is no length to convert, so the factor is the neutral 1.0.
        EXPECT_EQ(crs->GetLinearUnitFactor(), 1.0);
        // Validate runs before the error state is queried, and the datum is validated by a call of
        // its own.
        crs->Validate();
        crs->datum->Validate();
        EXPECT_FALSE(crs->HasIntegrityErrors());
        EXPECT_FALSE(crs->datum->HasIntegrityErrors());
    }
    // No null check is needed: the loop has already asserted that this code is found, and a failed
    // assertion there would have ended the test.
    const CoordRefSysPtr wgs84 = crss->Get(4326);
    ASSERT_NE(wgs84->extent, nullptr);
    EXPECT_EQ(wgs84->extent->GetName(), "World");
    EXPECT_EQ(FormatRevisionDate(wgs84->meta_data.revision_date), "2020-03-14");
    EXPECT_TRUE(wgs84->datum->IsEnsemble());
    EXPECT_EQ(wgs84->datum->ellipsoid_code, 7030) << "taken from the first member, as is the epoch";
    // Compares pointers, not contents: both CRSs must hold the very same object, so a change made
    // through one is seen through the other.
    EXPECT_EQ(crss->Get(4230)->coord_sys, wgs84->coord_sys) << "shared by code";
}

TEST_F(ReferenceDatasetTest, StatePlaneCRSInUSSurveyFeet) {
    const CoordRefSysPtr crs = crss->Get(2227);
    ASSERT_NE(crs, nullptr);
    EXPECT_EQ(crs->GetName(), "NAD83 / California zone 3 (ftUS)");
    ASSERT_TRUE(crs->IsProjected());
    // The US survey foot is 12 / 39.37 m, about 0.3048006 m, against 0.3048 m for the
    // international foot. At an easting of 6561666.7 ft the two differ by 4 m.
    EXPECT_DOUBLE_EQ(crs->GetLinearUnitFactor(), 12 / 39.37);
    ASSERT_NE(crs->GetBaseGeographicCRS(), nullptr);
    EXPECT_EQ(crs->GetBaseGeographicCRS()->GetName(), "NAD83");
    EXPECT_EQ(crs->GetBaseGeographicCRS()->datum->ellipsoid->GetName(), "GRS 1980");
    crs->Validate();
    EXPECT_FALSE(crs->HasIntegrityErrors());

    const CoordOpPtr conv = crs->projection_conv;
    ASSERT_NE(conv, nullptr);
    EXPECT_TRUE(conv->IsConversion());
    ASSERT_NE(conv->method, nullptr);
    EXPECT_EQ(conv->method->GetName(), "Lambert Conic Conformal (2SP)");
    ASSERT_EQ(conv->method->parameters.size(), 6u);
    ASSERT_EQ(conv->parameter_values.size(), 6u);
    const int order[] = {8821, 8822, 8823, 8824, 8826, 8827};
    // The order matters beyond this check: the longitude is taken below by its index 1, and the
    // property lines list the values in the same sequence.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(conv->parameter_values[i]->parameter_code, order[i]);
    const CoordOpParmVal& lon = *conv->parameter_values[1];
    ASSERT_NE(lon.uom, nullptr);
    EXPECT_EQ(lon.uom->GetCode(), 9110);
    // Sexagesimal DMS packs minutes into the digits after the point: -120.3 means 120 degrees 30
    // minutes west, which is -120.5 degrees, and the base unit is the radian. The way back must
    // give the packed -120.3 again, not -120.5.
    EXPECT_NEAR(lon.uom->ToBaseUnit(lon.parameter_value), -120.5 * 0.017453292519943295, 1e-15);
    EXPECT_NEAR(lon.uom->FromBaseUnit(lon.uom->ToBaseUnit(lon.parameter_value)), -120.3, 1e-12);

    std::vector<std::string> lines;
    crs->AppendProperties(lines, 0);
    const Messages expected_tail = {
        "1,Coordinate Operation,parameter,8821 Latitude of false origin 36.30000000 sexagesimal DMS",
        "1,Coordinate Operation,parameter,8822 Longitude of false origin -120.30000000 sexagesimal DMS",
        "1,Coordinate Operation,parameter,8823 Latitude of 1st standard parallel 38.26000000 sexagesimal DMS",
        "1,Coordinate Operation,parameter,8824 Latitude of 2nd standard parallel 37.04000000 sexagesimal DMS",
        "1,Coordinate Operation,parameter,8826 Easting at false origin 6561666.7 US survey foot",
        "1,Coordinate Operation,parameter,8827 Northing at false origin 1640416.7 US survey foot",
    };
    // Guards the iterator arithmetic below, which would step before the start of a shorter vector;
    // it also covers the access to lines[3].
    ASSERT_GE(lines.size(), expected_tail.size());
    EXPECT_EQ(Messages(lines.end() - 6, lines.end()), expected_tail);
    EXPECT_EQ(lines[3], "1,Extent,code,2177") << "the CRS's extent first";
}

// The projection built from real CRS entities, against PROJ's cs2cs for the same points.
TEST_F(ReferenceDatasetTest, ProjectionsOfRealCRSs) {
    struct Case {
        int code;
        double lat, lon;      // Greenwich degrees
        double e, n;          // in the CRS's units
        bool inCRSUnits;
    } cases[] = {
        {32631, 51.2, 3.5, 534933.6550, 5672184.8198, false},     // WGS 84 / UTM zone 31N
        {27700, 52.5, -1.5, 433938.1586, 289280.1642, false},     // British National Grid
        {2227, 37.8, -122.3, 6041635.2628, 2118761.2409, true},   // NAD83 / California zone 3 (ftUS)
        {27572, 48.8, 2.35, 600938.7085, 2422390.6506, false},    // NTF (Paris) / Lambert zone II
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const CoordRefSysPtr crs = crss->Get(c.code);
        ASSERT_NE(crs, nullptr);
        // The seed text shows that a successful call leaves the message alone, so callers must
        // judge success by the returned pointer.
        std::string message = "untouched";
        const auto projection = CreateProjection(crs.get(), message);
        ASSERT_NE(projection, nullptr) << message;
        EXPECT_EQ(message, "untouched");
        double e = 0, n = 0;
        // The projection takes radians. Longitude counts from Greenwich even for the CRS based on
        // Paris: 2.35 lies just east of the Paris meridian, so the easting is only slightly above
        // the false easting of 600000.
        const double lat = c.lat * DEG_TO_RAD, lon = c.lon * DEG_TO_RAD;
        ASSERT_TRUE(c.inCRSUnits ? projection->GeographicToGridInCRSUnits(lat, lon, e, n)
                                 : projection->GeographicToGrid(lat, lon, e, n));
        EXPECT_NEAR(e, c.e, 1e-3);
        EXPECT_NEAR(n, c.n, 1e-3);
    }
    std::string message;
    // The cast gives the null a pointer type, which a bare nullptr lacks when overloads are
    // chosen. Both refusals below return null and put the reason in the message.
    EXPECT_EQ(CreateProjection(static_cast<const CoordRefSys*>(nullptr), message), nullptr);
    EXPECT_EQ(message, "Invalid CRS");
    EXPECT_EQ(CreateProjection(crss->Get(4326).get(), message), nullptr);
    EXPECT_NE(message.find("is not a projected CRS"), std::string::npos) << message;
}
