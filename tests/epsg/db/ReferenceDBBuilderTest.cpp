/*
 * Builds reference databases with ReferenceDBBuilder, from PROJ's database or from a zip with a
 * table script and a data script, and checks both the results and the refusals. Good builds are
 * compared with their source by row counts, and some well-known CRSs are then loaded through
 * EPSG_DB and held against PROJ's command line tools. Refused builds must name the cause and leave
 * no file at the target. The fixture gives each test its own temporary folder and packs small
 * made-up releases, so most refusal tests need no real dataset. Tests that need a real source are
 * skipped without it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Definitions.h"
#include "app/ZipArchive.h"
#include "db/SQLiteWrapper.h"
#include "epsg/CoordOpEntities.h"
#include "epsg/CoordRefSys.h"
#include "epsg/UOM.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGModuleData.h"
#include "epsg/db/EPSG_DB.h"
#include "epsg/db/ProjectionFromCRS.h"
#include "epsg/db/ReferenceDBBuilder.h"
#include "support/TestSupport.h"

using namespace Domain::EPSG;
namespace fs = std::filesystem;

namespace {



int QueryInt(DB::SQLite& db, const std::string& sql) { return db.ExecuteScalar(sql); }

// The conversion parameters PROJ gives for a CRS, by EPSG parameter code, in degrees, metres or unity.
std::map<int, double> ProjParameters(int crs_code) {
    // An output without any "value" gives an empty map, which the caller's size comparison then
    // reports.
    const std::string json = TestSupport::CommandOutput("projinfo EPSG:" + std::to_string(crs_code) + " -o PROJJSON -q");
    // Each parameter object holds its "value" and then its id with the EPSG "code".
    std::map<int, double> values;
    // Pairs each "value" with the first "code" after it, without parsing the JSON. The offsets are
    // the lengths of the quoted keys with their colons, 8 and 7, and strtod and atoi skip the
    // blank that may follow. A value of 49 followed by code 8801 becomes values[8801] = 49.
    // Searching on from at + 1 moves past the current match.
    for (std::size_t at = json.find("\"value\":"); at != std::string::npos; at = json.find("\"value\":", at + 1)) {
        const std::size_t code = json.find("\"code\":", at);
        if (code == std::string::npos) break;
        values[std::atoi(json.c_str() + code + 7)] = std::strtod(json.c_str() + at + 8, nullptr);
    }
    return values;
}

// Projected CRSs loaded through the program's access objects, against PROJ's own tools.
void CheckWellKnownCRSs(const std::string& path) {
    auto db = EPSG_DB::CreateReference(path, fs::path(path).parent_path().string());
    // A fatal failure here ends this function only; the test that called it goes on with its next
    // statement.
    ASSERT_FALSE(db->IsInError()) << db->GetErrorText();
    CoordRefSys_EPSG_DAO* crss = db->GetCoordRefSysDAO();
    const bool projinfo = TestSupport::HaveCommand("projinfo");
    for (int code : {27700, 32631, 2154}) {
        SCOPED_TRACE(code);
        const CoordRefSysPtr crs = crss->Get(code);
        ASSERT_NE(crs, nullptr);
        ASSERT_NE(crs->projection_conv, nullptr);
        ASSERT_NE(crs->coord_sys, nullptr);
        ASSERT_NE(crs->coord_sys->axis1, nullptr);
        const auto& values = crs->projection_conv->parameter_values;
        ASSERT_FALSE(values.empty());
        // Without projinfo the loop still proves that each CRS loads with its conversion, axes and
        // parameter values.
        if (!projinfo) continue;
        const std::map<int, double> expected = ProjParameters(code);
        // With equal sizes, finding every stored code in the expected map below means that neither
        // side has a parameter the other lacks.
        ASSERT_EQ(expected.size(), values.size());
        for (const auto& value : values) {
            SCOPED_TRACE(value->parameter_code);
            ASSERT_NE(value->uom, nullptr);
            double base = value->uom->ToBaseUnit(value->parameter_value);
            // ToBaseUnit gives radians for angles, while the expected map holds degrees: 49
            // degrees comes out as 0.8552 and is divided back to 49. Lengths and scale factors are
            // compared as they are.
            if (value->uom->unit_of_meas_type == 1) base /= DEG_TO_RAD;  // angles: radians to degrees
            // at() throws for a missing code, so this check has to come first.
            ASSERT_TRUE(expected.count(value->parameter_code));
            EXPECT_NEAR(base, expected.at(value->parameter_code), 1e-9);
        }
    }
    if (!TestSupport::HaveCommand("cs2cs")) return;
    // British National Grid on OSGB36, against cs2cs on the same geographic point.
    const CoordRefSysPtr bng = crss->Get(27700);
    std::string message;
    const auto projection = CreateProjection(bng.get(), message);
    ASSERT_NE(projection, nullptr) << message;
    double e = 0, n = 0;
    ASSERT_TRUE(projection->GeographicToGrid(52.5 * DEG_TO_RAD, -1.5 * DEG_TO_RAD, e, n));
    double pe = 0, pn = 0;
    // EPSG:4277 has latitude as its first axis, so the point is given as latitude, then longitude.
    // The output starts with easting and northing, and what follows them is not read.
    const std::string out = TestSupport::CommandOutput("echo '52.5 -1.5' | cs2cs -f %.6f EPSG:4277 EPSG:27700");
    // If fewer than two numbers are read, pe or pn would keep its zero and the comparison would
    // mislead, so the output itself is shown instead.
    ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf", &pe, &pn), 2) << out;
    EXPECT_NEAR(e, pe, 1e-3);
    EXPECT_NEAR(n, pn, 1e-3);
}

}  // namespace

// Outside the anonymous namespace: the tests derive from it.
class ReferenceDBBuilderTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so files of one test are not seen by
    // another.
    TestSupport::TempDir dir;

    // A release-like zip holding the two scripts.
    std::string Zip(const std::string& name, const std::string& tables, const std::string& data) {
        // The name keeps the files of several zips in one folder apart. Inside the archive the
        // scripts have the same two names every time, and these are the names the builder's errors
        // quote.
        const std::string t = dir.File(name + "_Table_Script.sql"), d = dir.File(name + "_Data_Script.sql");
        TestSupport::WriteFileBytes(t, tables);
        TestSupport::WriteFileBytes(d, data);
        const std::string zip = dir.File(name + ".zip");
        std::string problem;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(App::WriteZipArchive(nullptr, zip, {{t, "PostgreSQL_Table_Script.sql"}, {d, "PostgreSQL_Data_Script.sql"}},
                                         0, &problem))
            << problem;
        return zip;
    }
};

namespace {

// The tables a release's table script makes, each with one column: enough to be taken for a dataset.
std::string EmptyEPSGTables() {
    // The tables have no rows, so a release made of them alone is still refused; one row in
    // epsg_coordinatereferencesystem makes it acceptable, as the tests below show.
    std::string sql;
    for (const char* table : {"epsg_coordinatereferencesystem", "epsg_coordinatesystem", "epsg_coordinateaxis",
                              "epsg_coordinateaxisname", "epsg_datum", "epsg_ellipsoid", "epsg_primemeridian",
                              "epsg_unitofmeasure", "epsg_coordoperation", "epsg_coordoperationmethod",
                              "epsg_coordoperationparam", "epsg_coordoperationparamvalue",
                              "epsg_coordoperationparamusage"})
        sql += "CREATE TABLE " + std::string(table) + " (code INTEGER);\n";
    return sql;
}

}  // namespace

// Converts PROJ's own database, whose layout differs from the EPSG tables, so the checks compare
// counts across the two layouts and then look for broken references.
TEST_F(ReferenceDBBuilderTest, FromProjDatabase) {
    if (!fs::exists(DEFAULT_PROJ_DB_PATH)) GTEST_SKIP() << "no PROJ database";
    const std::string target = dir.File("EPSG/epsg.db");
    ReferenceDBBuilder builder;
    ASSERT_TRUE(builder.Build(DEFAULT_PROJ_DB_PATH, target)) << builder.Error();
    EXPECT_NE(builder.Summary().find("coordinate reference systems"), std::string::npos) << builder.Summary();

    DB::SQLite proj(DEFAULT_PROJ_DB_PATH, DB::SQLite::ReadOnly);
    DB::SQLite built(target, DB::SQLite::ReadOnly);
    // PROJ's tables also hold CRSs of other authorities, hence the filter on auth_name. The
    // pattern 'geographic%' in the next check takes in both 2D and 3D and leaves geocentric CRSs
    // out.
    EXPECT_EQ(QueryInt(built, "select count(*) from epsg_coordinatereferencesystem where coord_ref_sys_kind = 'projected'"),
              QueryInt(proj, "select count(*) from projected_crs where auth_name = 'EPSG'"));
    EXPECT_EQ(QueryInt(built, "select count(*) from epsg_coordinatereferencesystem where coord_ref_sys_kind like "
                           "'geographic%'"),
              QueryInt(proj, "select count(*) from geodetic_crs where auth_name = 'EPSG' and type like 'geographic%'"));
    EXPECT_EQ(QueryInt(built, "pragma user_version"), 11);
    // Nothing points at a row that is not there.
    EXPECT_EQ(QueryInt(built, "select count(*) from epsg_coordinateaxis a where not exists (select 1 from "
                           "epsg_coordinateaxisname n where n.coord_axis_name_code = a.coord_axis_name_code)"),
              0);
    // A null projection_conv_code is allowed, since a CRS that is not projected has no conversion
    // to name.
    EXPECT_EQ(QueryInt(built, "select count(*) from epsg_coordinatereferencesystem c where c.projection_conv_code is not "
                           "null and not exists (select 1 from epsg_coordoperation o where o.coord_op_code = "
                           "c.projection_conv_code)"),
              0);
    CheckWellKnownCRSs(target);

    // Opened afresh through the program's own access objects, because correct counts do not show
    // that the rows can be joined into entities.
    auto db = EPSG_DB::CreateReference(target, dir.Path().string());
    const CoordRefSysPtr crs = db->GetCoordRefSysDAO()->Get(27700);
    ASSERT_NE(crs, nullptr);
    EXPECT_EQ(crs->coord_sys->GetName(), "Cartesian 2D CS. Axes: easting, northing (E,N). Orientations: east, north. "
                                         "UoM: m.");
    EXPECT_EQ(crs->meta_data.data_source, "EPSG");
    // Whole entity chains read back complete.
    for (int code : {4326, 4277, 27700, 32631, 2154, 5714}) {
        SCOPED_TRACE(code);
        const CoordRefSysPtr entity = db->GetCoordRefSysDAO()->Get(code);
        ASSERT_NE(entity, nullptr);
        // Validate runs first so that its findings count in HasIntegrityErrors. The property lines
        // serve as the failure message.
        entity->Validate();
        std::vector<std::string> lines;
        entity->AppendProperties(lines, 0);
        EXPECT_FALSE(entity->HasIntegrityErrors()) << ::testing::PrintToString(lines);
    }
}

// Builds from the full release and compares with a reference database made from the dataset, so
// both have to be present.
TEST_F(ReferenceDBBuilderTest, FromDatasetReleaseEqualsTheDataset) {
    const fs::path zip = TestSupport::SharedDir() / "data" / "epsg" / "EPSG-v10_019-PostgreSQL.zip";
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (!fs::exists(zip) || reference.empty()) GTEST_SKIP() << "no EPSG dataset";
    const std::string target = dir.File("epsg.db");
    ReferenceDBBuilder builder;
    ASSERT_TRUE(builder.Build(zip.string(), target)) << builder.Error();
    EXPECT_NE(builder.Summary().find("EPSG dataset 10.019"), std::string::npos) << builder.Summary();

    DB::SQLite built(target, DB::SQLite::ReadOnly);
    DB::SQLite expected(reference, DB::SQLite::ReadOnly);
    EXPECT_EQ(QueryInt(built, "pragma user_version"), QueryInt(expected, "pragma user_version"));
    std::vector<std::string> tables;
    // Query hands back a result that already stands on its first row, so the name is read before
    // Next is called; a plain while loop on Next would lose the first table.
    if (auto r = expected.Query("select name from sqlite_master where type = 'table' order by name")) {
        do tables.push_back(r->ColumnText(0));
        while (r->Next());
    }
    // A short or empty list would let the loop below pass without comparing much.
    ASSERT_GT(tables.size(), 20u);
    // Extent and scope lookups go through the usage index, which the dataset's scripts do not make.
    EXPECT_EQ(QueryInt(built, "select count(*) from sqlite_master where type = 'index' and name = 'epsg_usage_index'"), 1);
    for (const std::string& table : tables) {
        SCOPED_TRACE(table);
        // The tables are compared by row count, going by the names in the reference database.
        EXPECT_EQ(QueryInt(built, "select count(*) from " + table), QueryInt(expected, "select count(*) from " + table));
    }
    CheckWellKnownCRSs(target);
}

// Covers two promises of Build: an existing target is refused and keeps its bytes, and a failed
// build leaves neither a target nor a partial file.
TEST_F(ReferenceDBBuilderTest, NeverReplacesAndLeavesNothingHalfBuilt) {
    const std::string existing = dir.File("epsg.db");
    TestSupport::WriteFileBytes(existing, "kept");
    ReferenceDBBuilder builder;
    // There is no skip for a missing PROJ database here, so the complaint about the target has to
    // come whether or not the source exists.
    EXPECT_FALSE(builder.Build(DEFAULT_PROJ_DB_PATH, existing));
    EXPECT_NE(builder.Error().find("already exists"), std::string::npos) << builder.Error();
    EXPECT_EQ(TestSupport::ReadFileBytes(existing), "kept");

    // Sources that fail part-way: not a database, a database of another kind, a zip without scripts.
    const std::string not_db = dir.File("garbage.db");
    TestSupport::WriteFileBytes(not_db, std::string(4096, 'x'));
    const std::string other_db = dir.File("other.db");
    { DB::SQLite(other_db, DB::SQLite::ReadWrite).Execute("create table t (a)"); }
    const std::string empty_zip = dir.File("empty.zip");
    // These 22 bytes are the end record of a zip without entries: the four-byte signature, then
    // zeros for the counts, sizes and offsets. It is a valid archive that simply has no scripts in
    // it.
    TestSupport::WriteFileBytes(empty_zip, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    const fs::path out = dir.Path() / "out";
    for (const std::string& source : {not_db, other_db, empty_zip, dir.File("missing.db")}) {
        SCOPED_TRACE(source);
        ReferenceDBBuilder failing;
        EXPECT_FALSE(failing.Build(source, (out / "epsg.db").string()));
        // The message must contain the path of the source, so that a user can tell which file was
        // refused.
        EXPECT_NE(failing.Error().find(source), std::string::npos) << failing.Error();
        EXPECT_FALSE(fs::exists(out / "epsg.db"));
        // A source may be refused before the folder is made, and fs::is_empty throws on a missing
        // path. The four sources share this folder, so a leftover of one would also show up in the
        // rounds after it.
        if (fs::exists(out)) {
            EXPECT_TRUE(fs::is_empty(out)) << "a partial file was left behind";
        }
    }
}

// A build killed half-way leaves its database (and journal) under the name every atomic write of
// the program uses, and the next build of that target clears them away.
TEST_F(ReferenceDBBuilderTest, TheNextBuildClearsAKilledOne) {
    const std::string zip = Zip("one", EmptyEPSGTables(), "INSERT INTO epsg_coordinatereferencesystem VALUES (4326);");
    const fs::path out = dir.Path() / "out";
    fs::create_directories(out);
    const std::string target = (out / "epsg.db").string();
    // The build runs as a callback so that the helper can kill it while it writes. The assertion
    // demands that the kill really happened; a build that finished would leave nothing to clear
    // away.
    ASSERT_TRUE(TestSupport::KilledMidWrite([&] { ReferenceDBBuilder().Build(zip, target); }, 8192));
    // Something has to be left behind, otherwise the clean folder at the end would prove nothing.
    ASSERT_FALSE(fs::is_empty(out));
    for (const auto& e : fs::directory_iterator(out)) {
        const std::string name = e.path().filename().string();
        // The leading dot and the target's name tie a leftover to its target. SQLite names its
        // journal by adding -journal to the database's name, which gives the second ending.
        EXPECT_TRUE(name.starts_with(".epsg.db.") && (name.ends_with(".tmp") || name.ends_with(".tmp-journal"))) << name;
    }
    ReferenceDBBuilder builder;
    // The same target is built again, since the leftovers are found by its name.
    ASSERT_TRUE(builder.Build(zip, target)) << builder.Error();
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(out)) left.push_back(e.path().filename().string());
    // Comparing the whole listing shows both that the target is in place and that the temporary
    // files are gone.
    EXPECT_EQ(left, std::vector<std::string>{"epsg.db"});
}

// The fresh folder has no EPSG/epsg.db, so opening must fail, and the error has to carry the full
// advice for that very path.
TEST_F(ReferenceDBBuilderTest, MissingReferenceDatabaseSaysHowToBuildIt) {
    EPSG_ModuleData data(0, dir.Path().string());
    EXPECT_FALSE(data.OpenReferenceDB());
    const std::string path = dir.Path().string() + "/EPSG/epsg.db";
    EXPECT_NE(data.GetErrorText().find(MissingReferenceDBAdvice(path)), std::string::npos) << data.GetErrorText();
    // The tool's name and the path stand together with one blank between them, so the advice
    // contains a command that can be run as it is.
    EXPECT_NE(MissingReferenceDBAdvice(path).find(std::string(REFERENCE_DB_TOOL) + " " + path), std::string::npos);
}

// A zip that looks like a release but gives no usable dataset is refused by name, and nothing goes in
// place; an existing target stays as it was.
TEST_F(ReferenceDBBuilderTest, AZipWithoutTheDatasetIsRefused) {
    // The field says is the text expected right after the zip's path. The list of missing tables
    // shows which were looked for: in "other" it starts with epsg_coordinatereferencesystem, while
    // in "partial" that table exists and the list starts with the next one. In "nocrs" the tables
    // are complete but the only row is a datum.
    struct Case {
        const char* name;
        std::string tables, data;
        const char* says;
    };
    const Case cases[] = {
        {"other", "CREATE TABLE things (a INTEGER);", "INSERT INTO things VALUES (1);",
         "holds no EPSG dataset: the tables epsg_coordinatereferencesystem, epsg_coordinatesystem"},
        {"partial", "CREATE TABLE epsg_coordinatereferencesystem (code INTEGER);",
         "INSERT INTO epsg_coordinatereferencesystem VALUES (4326);",
         "holds no EPSG dataset: the tables epsg_coordinatesystem, epsg_coordinateaxis"},
        {"nocrs", EmptyEPSGTables(), "INSERT INTO epsg_datum VALUES (6326);",
         "holds no coordinate reference system"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string zip = Zip(c.name, c.tables, c.data);
        // Each case gets a target folder of its own, which does not exist before the build.
        const fs::path target = dir.Path() / c.name / "epsg.db";
        ReferenceDBBuilder builder;
        EXPECT_FALSE(builder.Build(zip, target.string()));
        EXPECT_NE(builder.Error().find(zip + " " + c.says), std::string::npos) << builder.Error();
        EXPECT_FALSE(fs::exists(target));
        // fs::is_empty throws on a missing path, so this also relies on Build having made the
        // folder before it refused the source.
        EXPECT_TRUE(fs::is_empty(target.parent_path())) << "a partial file was left behind";
    }
    // With a CRS row the same tables are taken.
    const std::string zip = Zip("one", EmptyEPSGTables(), "INSERT INTO epsg_coordinatereferencesystem VALUES (4326);");
    ReferenceDBBuilder builder;
    EXPECT_TRUE(builder.Build(zip, dir.File("one/epsg.db"))) << builder.Error();
    // The comma and blank before the 1 pin the whole number; without them a count of 11 would
    // match too.
    EXPECT_NE(builder.Summary().find(", 1 coordinate reference systems"), std::string::npos) << builder.Summary();
}

// A script runs only the statements a dataset needs: nothing it does reaches outside the new file.
TEST_F(ReferenceDBBuilderTest, AScriptCannotAttachOrRunOtherStatements) {
    // The attach and vacuum cases both aim at this one path, and after every case it must still
    // not exist.
    const std::string outside = dir.File("outside.db");
    struct Case {
        const char* name;
        std::string tables;
        const char* says;
    };
    // The refusal names the operation SQLite is about to carry out, which may differ from the
    // script's wording: DROP TABLE shows up as a delete from sqlite_master, where the schema is
    // kept. A null text, as for VACUUM, means that the build must fail but the wording is left
    // open.
    const Case cases[] = {
        {"attach", "ATTACH DATABASE '" + outside + "' AS x; CREATE TABLE x.t (a); INSERT INTO x.t VALUES (1);",
         "ATTACH"},
        {"vacuum", "VACUUM INTO '" + outside + "';", nullptr},
        {"pragma", "PRAGMA writable_schema = 1;", "PRAGMA writable_schema"},
        {"drop", "CREATE TABLE a (x); DROP TABLE a;", "DELETE FROM sqlite_master"},
        {"delete", "CREATE TABLE a (x); DELETE FROM a;", "DELETE FROM a"},
        {"trigger", "CREATE TABLE a (x); CREATE TRIGGER g AFTER INSERT ON a BEGIN SELECT 1; END;",
         "CREATE TRIGGER g"},
        {"function", "CREATE TABLE a (x); INSERT INTO a VALUES (load_extension('x'));", "the function load_extension"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's statements come after a complete set of tables, and the data script adds a
        // CRS row. That makes an otherwise acceptable release, so the added statement is what the
        // refusal must be about.
        const std::string zip = Zip(c.name, EmptyEPSGTables() + c.tables,
                                    "INSERT INTO epsg_coordinatereferencesystem VALUES (4326);");
        const fs::path target = dir.Path() / c.name / "epsg.db";
        ReferenceDBBuilder builder;
        EXPECT_FALSE(builder.Build(zip, target.string()));
        if (c.says) {
            EXPECT_NE(builder.Error().find("PostgreSQL_Table_Script.sql is refused: " + std::string(c.says)),
                      std::string::npos)
                << builder.Error();
        }
        EXPECT_FALSE(fs::exists(outside)) << "the script wrote outside its database";
        // The tables made before the refused statement must not reach the target either.
        EXPECT_FALSE(fs::exists(target));
    }
    // What a release's scripts do is allowed: tables, indexes, inserts and updates of its own tables.
    const std::string zip =
        Zip("allowed", EmptyEPSGTables() + "CREATE INDEX i ON epsg_datum (code);",
            "SAVEPOINT s; INSERT INTO epsg_coordinatereferencesystem VALUES (1); UPDATE epsg_coordinatereferencesystem "
            "SET code = 4326 WHERE code = 1; RELEASE s;");
    // The data script also uses SAVEPOINT and RELEASE. Its update turns code 1 into 4326, so the
    // database ends up with the one CRS row it needs.
    ReferenceDBBuilder builder;
    EXPECT_TRUE(builder.Build(zip, dir.File("allowed/epsg.db"))) << builder.Error();
}
