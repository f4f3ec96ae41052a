/*
 * Loads EPSG entities through EntityLoader and checks what comes back, first from rows written by
 * hand, then from the real reference database. Two row sources stand behind the loader: a map that
 * the test fills, and queries on a SQLite file. The loader asks its source for rows by table, key
 * column and key, and links the entities it builds, sharing them by code. The hand-made rows cover
 * sharing, cache clearing, cycles and a bad date. The dataset tests follow CRSs to their datum,
 * ellipsoid, axes and conversion and on to a projection, and are skipped when there is no
 * database.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <map>
#include <memory>

#include "app/Definitions.h"
#include "epsg/db/EntityLoader.h"
#include "epsg/db/ProjectionFromCRS.h"
#include "support/TestSupport.h"

using namespace Domain::EPSG;
using Messages = std::vector<std::string>;

namespace {

// Rows kept in memory, keyed by table, key column and key.
class MemoryRows : public EntityRowSource {
public:
    // A second call with the same key adds another row instead of replacing the first. Columns
    // left out of the map stay unset in the row.
    void Add(const std::string& table, const std::string& key_column, int key,
             const std::map<std::string, std::string>& columns) {
        EntityRow row;
        for (const auto& [column, value] : columns) row.Set(column, value);
        rows[{table, key_column, key}].push_back(row);
    }
    // The order column goes unused, so rows come back in the order they were added. A key without
    // rows gives an empty list, which is how a test stages a code that does not exist, such as
    // 1234.
    std::vector<EntityRow> ReadRows(const std::string& table, const std::string& key_column, int key,
                                    const std::string&) override {
        const auto it = rows.find({table, key_column, key});
        return it == rows.end() ? std::vector<EntityRow>() : it->second;
    }

private:
    std::map<std::tuple<std::string, std::string, int>, std::vector<EntityRow>> rows;
};

// The reference database read with the SQLite C API; the names come from the loader, the key is bound.
class SQLiteRows : public EntityRowSource {
public:
    explicit SQLiteRows(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            // SQLite can hand back a handle even when the open fails, and that handle still has to
            // be closed. The null set afterwards is what IsOpen looks at, and the destructor can
            // then close null, which SQLite takes as a no-op.
            sqlite3_close(db);
            db = nullptr;
        }
    }
    ~SQLiteRows() override { sqlite3_close(db); }
    // The object owns its connection; a copy would close the same handle a second time.
    SQLiteRows(const SQLiteRows&) = delete;
    SQLiteRows& operator=(const SQLiteRows&) = delete;
    bool IsOpen() const { return db != nullptr; }

    std::vector<EntityRow> ReadRows(const std::string& table, const std::string& key_column, int key,
                                    const std::string& order_column) override {
        // SQLite can bind values but not identifiers, so the table and column names have to be
        // joined into the text.
        std::string sql = "SELECT * FROM " + table + " WHERE " + key_column + " = ?";
        if (!order_column.empty()) sql += " ORDER BY " + order_column;
        sqlite3_stmt* statement = nullptr;
        std::vector<EntityRow> result;
        // A failed prepare leaves no statement to finalize. ADD_FAILURE marks the test as failed
        // but lets it run on, so the loader gets an empty list, just as for a key without rows.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
            return result;
        }
        sqlite3_bind_int(statement, 1, key);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            EntityRow row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                // A NULL column is left unset, like a column omitted in MemoryRows::Add.
                // sqlite3_column_text would give a null pointer for it, which cannot be read as
                // text.
                if (sqlite3_column_type(statement, i) == SQLITE_NULL) continue;
                row.Set(sqlite3_column_name(statement, i),
                        reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
            }
            result.push_back(row);
        }
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3* db = nullptr;
};

// Passing a unit its own code as target makes it a base unit, while two units that target each
// other form a cycle. The date is a parameter so that a test can spoil a single row.
void AddUnit(MemoryRows& rows, int code, int target, const std::string& date = "2015-11-25") {
    rows.Add("epsg_unitofmeasure", "uom_code", code,
             {{"uom_code", std::to_string(code)}, {"unit_of_meas_name", "unit " + std::to_string(code)},
              {"unit_of_meas_type", "length"}, {"target_uom_code", std::to_string(target)},
              {"factor_b", "1"}, {"factor_c", "1"}, {"data_source", "EPSG"}, {"revision_date", date},
              {"deprecated", "0"}});
}

}  // namespace

// 9003 targets 9001, and 9001 targets itself. The comparisons are of pointers, so they prove that
// the loader hands out one object per code and not equal copies.
TEST(EntityLoaderTest, SharesEntitiesAndSurvivesACacheClear) {
    MemoryRows rows;
    AddUnit(rows, 9001, 9001);
    AddUnit(rows, 9003, 9001);
    EntityLoader loader(rows);
    const UOMPtr foot = loader.LoadUOM(9003);
    ASSERT_NE(foot, nullptr);
    EXPECT_EQ(foot->meta_data.data_source, "EPSG");
    EXPECT_EQ(FormatRevisionDate(foot->meta_data.revision_date), "2015-11-25");
    ASSERT_NE(foot->target_uom, nullptr);
    EXPECT_EQ(foot->target_uom, loader.LoadUOM(9001)) << "one entity per code";
    // The self-reference is not stored as a link, so target_uom is null here, yet GetTargetUOM
    // still answers with the unit itself.
    EXPECT_EQ(loader.LoadUOM(9001)->target_uom, nullptr) << "a base unit names itself by code";
    EXPECT_EQ(loader.LoadUOM(9001)->GetTargetUOM(), loader.LoadUOM(9001).get());
    // Zero and a code without a row both give null, and the error list is still expected to be
    // empty at the end of the test.
    EXPECT_EQ(loader.LoadUOM(0), nullptr);
    EXPECT_EQ(loader.LoadUOM(1234), nullptr);

    loader.ClearCache();
    EXPECT_EQ(foot->target_uom->uom_code, 9001) << "a held entity keeps what it refers to";
    // The old entity is still held by foot, so its address cannot be reused and a different
    // pointer really means a newly built entity.
    EXPECT_NE(loader.LoadUOM(9003), foot);
    EXPECT_TRUE(loader.GetErrors().empty());
}

// Loading 40001 loads its target 40002, which asks for 40001 again while that is still being
// built. The loader has to break the loop there instead of recursing without end. CRS 40010 is the
// shortest such loop, being its own base.
TEST(EntityLoaderTest, ReferenceCyclesEndWithAnError) {
    MemoryRows rows;
    AddUnit(rows, 40001, 40002);
    AddUnit(rows, 40002, 40001);
    rows.Add("epsg_coordinatereferencesystem", "coord_ref_sys_code", 40010,
             {{"coord_ref_sys_code", "40010"}, {"coord_ref_sys_name", "self based"},
              {"coord_ref_sys_kind", "projected"}, {"base_crs_code", "40010"}});
    EntityLoader loader(rows);

    const UOMPtr first = loader.LoadUOM(40001);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->target_uom, nullptr);
    EXPECT_EQ(first->target_uom->target_uom, nullptr) << "the reference that closes the cycle stays null";
    ASSERT_EQ(loader.GetErrors().size(), 1u);
    EXPECT_NE(loader.GetErrors()[0].find("reference cycle"), std::string::npos);
    EXPECT_NE(loader.GetErrors()[0].find("40001"), std::string::npos);
    // The integrity error sits on 40002, the entity whose reference was left null, and not on
    // 40001, where loading began.
    EXPECT_EQ(first->target_uom->GetIntegrityErrors().size(), 1u);

    const CoordRefSysPtr crs = loader.LoadCoordRefSys(40010);
    ASSERT_NE(crs, nullptr);
    // A CRS based on itself is an error, unlike a unit that targets itself. The count goes from 1
    // to 2 because errors add up over the life of the loader.
    EXPECT_EQ(crs->base_crs, nullptr);
    EXPECT_EQ(loader.GetErrors().size(), 2u);
}

// February 30 has the right form but is no date. The row still yields an entity, and the error
// gives table, code and the text that was read. 9003 is loaded after the bad row to show that its
// own date is unaffected.
TEST(EntityLoaderTest, AnImpossibleRevisionDateIsReportedForItsRowOnly) {
    MemoryRows rows;
    AddUnit(rows, 9001, 9001);
    AddUnit(rows, 9002, 9001, "2015-02-30");
    AddUnit(rows, 9003, 9001);
    EntityLoader loader(rows);
    for (int code : {9001, 9002, 9003}) ASSERT_NE(loader.LoadUOM(code), nullptr) << code;
    ASSERT_EQ(loader.GetErrors().size(), 1u);
    EXPECT_NE(loader.GetErrors()[0].find("epsg_unitofmeasure 9002"), std::string::npos) << loader.GetErrors()[0];
    EXPECT_NE(loader.GetErrors()[0].find("2015-02-30"), std::string::npos);
    EXPECT_EQ(FormatRevisionDate(loader.LoadUOM(9003)->meta_data.revision_date), "2015-11-25");
}

class ReferenceDatasetTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = TestSupport::ReferenceDatabasePath();
        // A skip or a fatal failure in SetUp keeps the test body from running, so the tests can
        // use loader without checking it.
        if (path.empty()) GTEST_SKIP() << "no EPSG reference database";
        rows = std::make_unique<SQLiteRows>(path);
        ASSERT_TRUE(rows->IsOpen()) << path;
        loader = std::make_unique<EntityLoader>(*rows);
    }
    // The loader is built on *rows, so rows is declared first: members are destroyed in reverse
    // order, and the source outlives the loader.
    std::unique_ptr<SQLiteRows> rows;
    std::unique_ptr<EntityLoader> loader;
};

// Each case walks one chain from the CRS to its datum, ellipsoid, prime meridian and axes. The
// expected b follows from the other two figures as a * (1 - 1 / inv_f): for ED50, 6378388 -
// 6378388 / 297 = 6356911.946.
TEST_F(ReferenceDatasetTest, WellKnownGeographicCRSs) {
    struct Case {
        int code;
        const char* name;
        const char* datum;
        int ellipsoid;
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
        const CoordRefSysPtr crs = loader->LoadCoordRefSys(c.code);
        ASSERT_NE(crs, nullptr);
        EXPECT_EQ(crs->GetName(), c.name);
        EXPECT_TRUE(crs->IsGeographic());
        EXPECT_EQ(CRSKindName(crs->coord_ref_sys_kind), "geographic 2D");
        EXPECT_EQ(IsWGS84(crs->GetCode(), crs->GetName()), c.wgs84);
        EXPECT_EQ(crs->meta_data.data_source, "EPSG");
        ASSERT_NE(crs->datum, nullptr);
        EXPECT_EQ(crs->datum->GetName(), c.datum);
        EXPECT_EQ(crs->datum->GetEpochText(false), c.epoch);
        ASSERT_NE(crs->datum->ellipsoid, nullptr);
        Ellipsoid& e = *crs->datum->ellipsoid;
        EXPECT_EQ(e.ellipsoid_code, c.ellipsoid);
        // The stored figures are compared exactly, since they are read and not calculated. The
        // derived b_metres gets a tolerance, and needs ComputeConstants to have run.
        EXPECT_EQ(e.semi_major_axis, c.a);
        EXPECT_EQ(e.inv_flattening, c.inv_f);
        ASSERT_TRUE(e.ComputeConstants());
        EXPECT_NEAR(e.b_metres, c.b, 1e-6);
        EXPECT_TRUE(e.IsSemiMinorAxisDerived());
        ASSERT_NE(crs->datum->prime_meridian, nullptr);
        EXPECT_EQ(crs->datum->prime_meridian->GetName(), "Greenwich");
        ASSERT_NE(crs->coord_sys, nullptr);
        EXPECT_EQ(crs->coord_sys->GetCode(), 6422);
        ASSERT_NE(crs->coord_sys->axis1, nullptr);
        EXPECT_EQ(crs->coord_sys->axis1->GetName(), "Geodetic latitude");
        EXPECT_EQ(crs->coord_sys->axis2->coord_axis_abbreviation, "Lon");
        EXPECT_EQ(crs->coord_sys->axis2->uom->GetCode(), 9122);
        EXPECT_EQ(crs->GetLinearUnitFactor(), 1.0);
        // Validate comes before the question about errors, so that whatever it finds is counted.
        crs->Validate();
        crs->datum->Validate();
        EXPECT_FALSE(crs->HasIntegrityErrors());
        EXPECT_FALSE(crs->datum->HasIntegrityErrors());
    }
    const CoordRefSysPtr wgs84 = loader->LoadCoordRefSys(4326);
    ASSERT_NE(wgs84->extent, nullptr);
    EXPECT_EQ(wgs84->extent->GetName(), "World");
    EXPECT_EQ(FormatRevisionDate(wgs84->meta_data.revision_date), "2020-03-14");
    EXPECT_TRUE(wgs84->datum->IsEnsemble());
    EXPECT_EQ(wgs84->datum->ellipsoid_code, 7030) << "taken from the first member, as is the epoch";
    EXPECT_EQ(loader->LoadCoordRefSys(4230)->coord_sys, wgs84->coord_sys) << "shared by code";
    EXPECT_TRUE(loader->GetErrors().empty());
}

// Follows a projected CRS in feet down to its conversion, whose angles are stored as sexagesimal
// DMS and whose false origin is in feet.
TEST_F(ReferenceDatasetTest, StatePlaneCRSInUSSurveyFeet) {
    const CoordRefSysPtr crs = loader->LoadCoordRefSys(2227);
    ASSERT_NE(crs, nullptr);
    EXPECT_EQ(crs->GetName(), "NAD83 / California zone 3 (ftUS)");
    ASSERT_TRUE(crs->IsProjected());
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
    // The values must come in this order, since the code below takes index 1 to be 8822, the
    // longitude of false origin.
    const int order[] = {8821, 8822, 8823, 8824, 8826, 8827};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(conv->parameter_values[i]->parameter_code, order[i]);
    const CoordOpParmVal& lon = *conv->parameter_values[1];
    ASSERT_NE(lon.uom, nullptr);
    EXPECT_EQ(lon.uom->GetCode(), 9110);
    // Sexagesimal DMS packs minutes and seconds into the decimals: -120.30 is 120 degrees 30
    // minutes west, thus -120.5 degrees, which times pi / 180 gives radians. The next check
    // converts back to -120.3.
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
    // Without this check, lines.end() - 6 could point before the start of a short list.
    ASSERT_GE(lines.size(), expected_tail.size());
    EXPECT_EQ(Messages(lines.end() - 6, lines.end()), expected_tail);
    EXPECT_EQ(lines[3], "1,Extent,code,2177") << "the CRS's extent first";
    EXPECT_TRUE(loader->GetErrors().empty());
}

// The projection built from real CRS entities, against PROJ's cs2cs for the same points.
TEST_F(ReferenceDatasetTest, ProjectionsOfRealCRSs) {
    // The expected figures of 2227 are in feet, so that case takes the call that answers in the
    // CRS's units. The longitude of 27572 counts from Greenwich although the CRS counts from
    // Paris: 2.35 lies about 0.013 degrees east of the Paris meridian, hence an easting just above
    // 600000.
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
        const CoordRefSysPtr crs = loader->LoadCoordRefSys(c.code);
        ASSERT_NE(crs, nullptr);
        // A marker text shows that a successful call leaves the message alone.
        std::string message = "untouched";
        const auto projection = CreateProjection(crs.get(), message);
        ASSERT_NE(projection, nullptr) << message;
        EXPECT_EQ(message, "untouched");
        double e = 0, n = 0;
        const double lat = c.lat * DEG_TO_RAD, lon = c.lon * DEG_TO_RAD;
        ASSERT_TRUE(c.inCRSUnits ? projection->GeographicToGridInCRSUnits(lat, lon, e, n)
                                 : projection->GeographicToGrid(lat, lon, e, n));
        EXPECT_NEAR(e, c.e, 1e-3);
        EXPECT_NEAR(n, c.n, 1e-3);
    }
    std::string message;
    // Both refusals return null and put the reason in message: first for a null CRS, then for a
    // geographic one, which has no projection to build.
    EXPECT_EQ(CreateProjection(static_cast<const CoordRefSys*>(nullptr), message), nullptr);
    EXPECT_EQ(message, "Invalid CRS");
    EXPECT_EQ(CreateProjection(loader->LoadCoordRefSys(4326).get(), message), nullptr);
    EXPECT_NE(message.find("is not a projected CRS"), std::string::npos) << message;
}
