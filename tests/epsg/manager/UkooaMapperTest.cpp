/*
 * Follows a geodetic parameter file through CRSManager::ImportGeoFile, which maps its datum,
 * shift, unit and projection to EPSG entities and stores them in a database. GeoFile writes a WGS
 * 84 / UTM zone 31N file, and each test changes the lines it is about, imports the file and reads
 * the rows back through DAOs or SQL. Datums the mapper recognises take dataset codes, even in a
 * database that starts empty, and others get user codes from 40000 up. Further tests call
 * UkooaToEPSGMapper directly to check its code tables, or make an import fail and look for
 * leftovers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "app/MathUtils.h"

#include "epsg/db/ProjectionFromCRS.h"
#include "epsg/manager/CRSManager.h"
#include "epsg/manager/Importer.h"
#include "epsg/manager/UkooaToEPSGMapper.h"
#include "ManagerFixture.h"

using namespace Domain;
using namespace Domain::EPSG;
using namespace ManagerTest;

namespace {

constexpr double Degree = 3.14159265358979323846 / 180.0;

// A geodetic parameter file: datum, shift and a UTM zone 31 north projection, with lines to change.
struct GeoFile {
    // Keyed by line number, starting at 0. The tests below rely on these: 1 to 3 translations, 4
    // first rotation, 8 and 9 semi-major axis and inverse flattening, 10 shift direction, 11 datum
    // name, 14 projection type, 15 unit factor, 19 projection name, 20 and 21 longitude and
    // latitude of origin, 22 and 23 false easting and northing, 24 scale factor.
    std::map<int, std::string> lines = {
        {0, "Mapper test"}, {1, "0"},  {2, "0"},       {3, "0"},          {4, "0"},  {5, "0"},
        {6, "0"},           {7, "0"},  {8, "6378137"}, {9, "298.257223563"}, {10, "0"}, {11, "WGS 84"},
        {12, "27"},         {13, ""},  {14, "0"},      {15, "1.0"},       {16, "30"}, {17, "0"},
        {18, "Mean Sea Level"}, {19, "UTM zone 31N"}, {20, "  3  00  00.0000E"}, {21, "  0  00  00.0000N"},
        {22, "500000"},     {23, "0"}, {24, "0.9996"}};

    std::string Write(const TestSupport::TempDir& dir, const std::string& name) const {
        const std::string path = dir.File(name);
        std::ofstream out(path);
        // Counts up to the highest key and writes an empty line for a missing one. Skipping it
        // would move each later line up by one and change its meaning.
        for (int i = 0; i <= lines.rbegin()->first; ++i) out << (lines.count(i) ? lines.at(i) : "") << "\r\n";
        return path;
    }
    // Takes the numbers as text, so they reach the file exactly as the test spells them. The
    // changes stay in the object, so a file used twice keeps its earlier edits.
    GeoFile& Datum(const std::string& name, const std::string& a, const std::string& rf) {
        lines[11] = name;
        lines[8] = a;
        lines[9] = rf;
        return *this;
    }
};

}  // namespace

class UkooaMapperTest : public DatabasesTest {
protected:
    // Empty names leave the naming to the importer, which then uses the names in the file. The
    // file is always survey.geo in the test's folder, so a second call replaces the first one's
    // file.
    bool ImportInto(EPSG_DB& db, const GeoFile& file, const std::string& geographic_name = "",
                    const std::string& projected_name = "", const std::string& transformation_name = "") {
        return manager.ImportGeoFile(db, file.Write(dir, "survey.geo"), geographic_name, projected_name,
                                     transformation_name, "");
    }
    // The stored value rows of an operation, in the order they were written.
    static std::vector<std::pair<int, double>> Values(EPSG_DB& db, int op, const char* order = "rowid") {
        // Tests pick values by position, so the default order shows the sequence in which the
        // mapper wrote them. Pass a column name to compare with rows that were stored in another
        // sequence.
        std::vector<std::pair<int, double>> values;
        auto rows = db.GetConnection()->Query(
            "select parameter_code, parameter_value from epsg_coordoperationparamvalue where coord_op_code = " +
            std::to_string(op) + " order by " + order);
        // The first row is read before Next is called, so the result must already stand on it; a
        // plain while (Next()) would lose that row. A null result leaves the list empty.
        if (rows) {
            do values.push_back({rows->ColumnInt(0), rows->ColumnDouble(1)});
            while (rows->Next());
        }
        return values;
    }
    int CodeOf(EPSG_DB& db, const std::string& sql) { return Count(db, sql); }
    CRSManager manager;
};

TEST_F(UkooaMapperTest, GeoFileNamesFollowTheShiftDirection) {
    GeoFile file;
    file.Datum("ED50", "6378388", "297");
    std::string geographic, projected, transformation, ellipsoid;
    ASSERT_TRUE(manager.GetGeoFileNames(file.Write(dir, "a.geo"), geographic, projected, transformation, ellipsoid));
    EXPECT_EQ(geographic, "ED50");
    EXPECT_EQ(projected, "UTM zone 31N");
    EXPECT_EQ(transformation, "From ED50 to WGS 84");
    file.lines[10] = "1";
    ASSERT_TRUE(manager.GetGeoFileNames(file.Write(dir, "b.geo"), geographic, projected, transformation, ellipsoid));
    EXPECT_EQ(transformation, "From WGS 84 to ED50");
    EXPECT_FALSE(manager.GetGeoFileNames(dir.File("missing.geo"), geographic, projected, transformation, ellipsoid));
    // The name still held "ED50" from the calls before, so this shows that a failed read clears
    // it.
    EXPECT_TRUE(geographic.empty());
}

TEST_F(UkooaMapperTest, WGS84UsesTheDatabaseCRSAndWritesNoShift) {
    // The unchanged file has WGS 84 as its datum and zero translations, so a shift would lead from
    // WGS 84 to itself.
    ASSERT_TRUE(ImportInto(*working, GeoFile())) << manager.GetLastError();
    EXPECT_EQ(Count(*working, "select count(*) from epsg_coordinatereferencesystem where coord_ref_sys_kind = "
                              "'geographic 2D'"),
              1);
    EXPECT_EQ(Count(*working, "select count(*) from epsg_coordoperation where coord_op_type = 'transformation'"), 0);
    const int projected = CodeOf(*working, "select coord_ref_sys_code from epsg_coordinatereferencesystem where "
                                           "coord_ref_sys_kind = 'projected'");
    const CoordRefSysPtr crs = working->GetCoordRefSysDAO()->Get(projected);
    ASSERT_NE(crs, nullptr);
    EXPECT_EQ(crs->base_crs_code, 4326);
    // A projected CRS gets its base CRS's name in front of the projection name from the file.
    EXPECT_EQ(crs->coord_ref_sys_name, "WGS 84 / UTM zone 31N");
    EXPECT_EQ(crs->coord_sys_code, 4400);
    ASSERT_NE(crs->base_crs, nullptr);
    ASSERT_NE(crs->base_crs->datum, nullptr);
    // No reference database is involved here, so the mapper itself must know that the WGS 84 datum
    // is an ensemble.
    EXPECT_TRUE(crs->base_crs->datum->IsEnsemble());
}

TEST_F(UkooaMapperTest, IdentifiedDatumTakesTheDatasetCodesAndTheConversionMatchesEPSG) {
    NEED_REFERENCE();
    // The model tables the projection reads its parameters through.
    for (const int method : {9807, 9606})
        ASSERT_EQ(Importer(reference, working.get()).Import(method, EntityType::CoordOpMethod), method);
    // These are the coordinate systems of the projected and the geographic CRS; the mapped CRSs
    // refer to them by code.
    for (const int cs : {4400, 6422})
        ASSERT_EQ(Importer(reference, working.get()).Import(cs, EntityType::CoordSys), cs);
    GeoFile file;
    // The datum name comes with the axis and inverse flattening of its own ellipsoid, which lets
    // the mapper settle on 4230, 6230 and 7022.
    file.Datum("ED50", "6378388", "297");
    file.lines[1] = "-87";
    file.lines[2] = "-98";
    file.lines[3] = "-121";
    ASSERT_TRUE(ImportInto(*working, file)) << manager.GetLastError();
    const CoordRefSysPtr ed50 = working->GetCoordRefSysDAO()->Get(4230);
    ASSERT_NE(ed50, nullptr);
    EXPECT_EQ(ed50->datum_code, 6230);
    ASSERT_NE(ed50->datum, nullptr);
    // The dataset's full name, not the "ED50" written in the file.
    EXPECT_EQ(ed50->datum->datum_name, "European Datum 1950");
    EXPECT_EQ(ed50->datum->ellipsoid_code, 7022);

    const int projected = CodeOf(*working, "select coord_ref_sys_code from epsg_coordinatereferencesystem where "
                                           "coord_ref_sys_kind = 'projected'");
    const CoordRefSysPtr grid = working->GetCoordRefSysDAO()->Get(projected);
    // The reference rows are sorted by parameter code while the mapped ones stay in the order
    // written. Comparing them pair by pair therefore also demands that the mapper writes them in
    // rising code order.
    const std::vector<std::pair<int, double>> expected = Values(*reference, 16031, "parameter_code");
    const std::vector<std::pair<int, double>> mapped = Values(*working, grid->projection_conv_code);
    ASSERT_EQ(mapped.size(), expected.size());
    for (size_t i = 0; i < mapped.size(); ++i) {
        EXPECT_EQ(mapped[i].first, expected[i].first);
        EXPECT_NEAR(mapped[i].second, expected[i].second, 1e-12);
    }
    // Unlike the projected CRS, the conversion keeps the bare projection name without the datum in
    // front.
    EXPECT_EQ(working->GetCoordOpDAO()->Get(grid->projection_conv_code)->coord_op_name, "UTM zone 31N");

    // The datum shift leads from ED50 to WGS 84 with the file's translations.
    const int shift = CodeOf(*working, "select coord_op_code from epsg_coordoperation where coord_op_type = "
                                       "'transformation'");
    const CoordOpPtr op = working->GetCoordOpDAO()->Get(shift);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->coord_op_name, "From ED50 to WGS 84");
    EXPECT_EQ(op->source_crs_code, 4230);
    EXPECT_EQ(op->target_crs_code, 4326);
    EXPECT_EQ(op->coord_op_method_code, 9606);
    const auto shift_values = Values(*working, shift);
    // The file sets three translations, yet the operation stores seven values, the others as
    // zeros.
    ASSERT_EQ(shift_values.size(), 7u);
    EXPECT_EQ(shift_values[0], (std::pair<int, double>{8605, -87}));

    // End to end: the mapped grid projects like the dataset's ED50 / UTM zone 31N.
    std::string message;
    const auto mine = CreateProjection(grid.get(), message);
    ASSERT_NE(mine, nullptr) << message;
    const auto theirs = CreateProjection(reference->GetCoordRefSysDAO()->Get(23031).get(), message);
    ASSERT_NE(theirs, nullptr) << message;
    double e1 = 0, n1 = 0, e2 = 0, n2 = 0;
    // Latitude comes first, in radians. The point at 52.1 N, 4.3 E lies inside zone 31, which
    // spans 0 to 6 degrees east, and the tolerance of 0.001 is a millimetre in these metre grids.
    ASSERT_TRUE(mine->GeographicToGridInCRSUnits(52.1 * Degree, 4.3 * Degree, e1, n1));
    ASSERT_TRUE(theirs->GeographicToGridInCRSUnits(52.1 * Degree, 4.3 * Degree, e2, n2));
    EXPECT_NEAR(e1, e2, 0.001);
    EXPECT_NEAR(n1, n2, 0.001);
}

// An EPSG record the database already holds is used as it is, never written over.
TEST_F(UkooaMapperTest, StoredEPSGRecordsAreNotRewritten) {
    NEED_REFERENCE();
    ASSERT_EQ(Importer(reference, working.get()).Import(4230, EntityType::CoordRefSys), 4230);
    const std::string before = Dump(dir.File("working.db"));
    // Keeps the dump's insert lines whose first column is one of the four codes. Whole dumps
    // cannot be compared, because the import rightly adds the projected CRS and the shift.
    auto rows = [&](const std::string& dump) {
        std::vector<std::string> kept;
        std::stringstream in(dump);
        std::string line;
        while (std::getline(in, line))
            if (line.find("VALUES(4230,") != std::string::npos || line.find("VALUES(6230,") != std::string::npos ||
                line.find("VALUES(7022,") != std::string::npos || line.find("VALUES(8901,") != std::string::npos)
                kept.push_back(line);
        return kept;
    };
    GeoFile file;
    file.Datum("ED50", "6378388", "297");
    // Asks for another name on purpose: if the mapper wrote to the stored CRS, its name would
    // change.
    ASSERT_TRUE(ImportInto(*working, file, "My ED50")) << manager.GetLastError();
    EXPECT_EQ(rows(Dump(dir.File("working.db"))), rows(before));
    EXPECT_EQ(working->GetCoordRefSysDAO()->Get(4230)->coord_ref_sys_name, "ED50");
}

TEST_F(UkooaMapperTest, UnknownDatumGetsUserCodes) {
    GeoFile file;
    file.Datum("Local datum", "6378100", "298.3");
    file.lines[12] = "21";
    ASSERT_TRUE(ImportInto(*working, file, "", "", "")) << manager.GetLastError();
    const EllipsoidPtr ellipsoid = working->GetEllipsoidDAO()->Get(43000);
    ASSERT_NE(ellipsoid, nullptr);
    // The minor axis is a * (1 - 1/rf), here 6378100 - 21381.495 = 6356718.505. The comparison is
    // exact, so the mapper must round to the same three places.
    EXPECT_EQ(ellipsoid->semi_minor_axis, Utils::RoundTo((1 - 1 / 298.3) * 6378100, 3));
    const DatumPtr datum = working->GetDatumDAO()->Get(42000);
    ASSERT_NE(datum, nullptr);
    EXPECT_EQ(datum->datum_name, "Local datum");
    EXPECT_EQ(datum->ellipsoid_code, 43000);
    const CoordRefSysPtr geographic = working->GetCoordRefSysDAO()->Get(40000);
    ASSERT_NE(geographic, nullptr);
    EXPECT_EQ(geographic->datum_code, 42000);
    // User codes are handed out in order of creation, so these literals hold as long as the
    // geographic CRS (40000) is made before the projected one (40001).
    EXPECT_EQ(working->GetCoordRefSysDAO()->Get(40001)->coord_ref_sys_name, "Local datum / UTM zone 31N");
    EXPECT_EQ(working->GetCoordOpDAO()->Get(35001)->coord_op_name, "From Local datum to WGS 84");
}

// The file says its shift leads from WGS 84 to the datum: the operation keeps that direction.
TEST_F(UkooaMapperTest, ShiftKeepsTheDirectionOfTheFile) {
    GeoFile file;
    file.Datum("Local datum", "6378100", "298.3");
    file.lines[10] = "1";
    file.lines[4] = "1.5";
    ASSERT_TRUE(ImportInto(*working, file)) << manager.GetLastError();
    const CoordOpPtr op = working->GetCoordOpDAO()->Get(35001);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->coord_op_name, "From WGS 84 to Local datum");
    EXPECT_EQ(op->source_crs_code, 4326);
    EXPECT_EQ(op->target_crs_code, 40000);
    const auto values = Values(*working, 35001);
    ASSERT_EQ(values.size(), 7u);
    // Position 3 follows the three translations. The rotation is stored as the file gives it, with
    // neither sign nor unit changed, although the operation runs from WGS 84.
    EXPECT_EQ(values[3], (std::pair<int, double>{8608, 1.5}));
}

TEST_F(UkooaMapperTest, FeetUnitGivesItsUnitCoordinateSystemAndAxes) {
    GeoFile file;
    // One unit is 0.3048 m, which is not the metre, so the mapper makes a user unit with the
    // general name "Non-metric". With factor_b 0.3048 and target 9001, 100 units are 30.48 m.
    file.lines[15] = "0.3048";
    ASSERT_TRUE(ImportInto(*working, file)) << manager.GetLastError();
    const UOMPtr unit = working->GetUOMDAO()->Get(45000);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->unit_of_meas_name, "Non-metric");
    EXPECT_EQ(unit->factor_b, 0.3048);
    EXPECT_EQ(unit->target_uom_code, 9001);
    // Both grid axes must name the new unit; one left in metres would mix units within a
    // coordinate system.
    EXPECT_EQ(Count(*working, "select count(*) from epsg_coordinateaxis where coord_sys_code = 41000 and uom_code = "
                              "45000"),
              2);
    const int projected = CodeOf(*working, "select coord_ref_sys_code from epsg_coordinatereferencesystem where "
                                           "coord_ref_sys_kind = 'projected'");
    // The user coordinate system takes the place of 4400, the one a metre file gets.
    EXPECT_EQ(working->GetCoordRefSysDAO()->Get(projected)->coord_sys_code, 41000);
}

// A unit factor of 0 would make every length 0: refused, and nothing is written.
TEST_F(UkooaMapperTest, ZeroUnitFactorIsRefused) {
    GeoFile file;
    file.lines[15] = "0";
    const std::string before = Dump(dir.File("working.db"));
    EXPECT_FALSE(ImportInto(*working, file));
    // Looks for a fragment of the message, so the wording around "unit factor" may change.
    EXPECT_NE(manager.GetLastError().find("unit factor"), std::string::npos);
    EXPECT_EQ(Dump(dir.File("working.db")), before);
}

TEST_F(UkooaMapperTest, DatasetUnitsAndEnsemblesAreKept) {
    GeoFile file;
    // The axis is not in metres, where it would be near 6378000. The ellipsoid must keep both the
    // number and its unit 9005, since converting one without the other would give a wrong size.
    file.Datum("Trinidad 1903", "20926348.0", "294.260676369261");
    ASSERT_TRUE(ImportInto(*working, file)) << manager.GetLastError();
    const EllipsoidPtr clarke = working->GetEllipsoidDAO()->Get(7007);
    ASSERT_NE(clarke, nullptr);
    EXPECT_EQ(clarke->uom_code, 9005);
    EXPECT_EQ(clarke->semi_major_axis, 20926348.0);

    // Declared before the database so that it is destroyed after it: the database is closed by the
    // time its folder goes away.
    TestSupport::TempDir other;
    auto db = EPSG_DB::CreateWorking(other.File("w.db"), other.Path().string(), false);
    file.Datum("ETRS89", "6378137", "298.257222101");
    ASSERT_TRUE(manager.ImportGeoFile(*db, file.Write(other, "etrs.geo"), "", "", "", ""));
    const DatumPtr etrs = db->GetDatumDAO()->Get(6258);
    ASSERT_NE(etrs, nullptr);
    EXPECT_TRUE(etrs->IsEnsemble());
}

TEST(UkooaMapperTables, ProjectionTypesInEPSGTerms) {
    // One row gives the type, variant and origin variant of a projection_struct, then the EPSG
    // method and its parameter codes in the order expected. Method 0 means that the combination
    // has no EPSG counterpart.
    struct Case {
        std::int32_t type, variant, origin_variant;
        int method;
        std::vector<int> parameters;
    };
    // Type 7 shows what the variant does: 0 gives method 9804 with a latitude of origin and a
    // scale factor (8801, 8805), 1 gives 9805 with a standard parallel (8823). Type 9 also needs
    // the origin variant, which picks 9812 or 9815 and with it the last two codes, 8806 and 8807
    // or 8816 and 8817.
    const Case cases[] = {
        {1, 0, 0, 9807, {8801, 8802, 8805, 8806, 8807}},
        {4, 0, 0, 9808, {8801, 8802, 8805, 8806, 8807}},
        {5, 0, 0, 9801, {8801, 8802, 8805, 8806, 8807}},
        {6, 0, 0, 9802, {8821, 8822, 8823, 8824, 8826, 8827}},
        {7, 0, 0, 9804, {8801, 8802, 8805, 8806, 8807}},
        {7, 1, 0, 9805, {8823, 8802, 8806, 8807}},
        {8, 0, 0, 9806, {8801, 8802, 8806, 8807}},
        {9, 1, 1, 9812, {8811, 8812, 8813, 8814, 8815, 8806, 8807}},
        {9, 1, 0, 9815, {8811, 8812, 8813, 8814, 8815, 8816, 8817}},
        {9, 0, 0, 0, {}},
        {10, 1, 0, 9829, {8832, 8833, 8806, 8807}},
        {11, 0, 0, 9811, {8801, 8802, 8806, 8807}},
        {12, 0, 0, 0, {}},
        {13, 0, 0, 9818, {8801, 8802, 8806, 8807}},
    };
    TestSupport::TempDir dir;
    auto db = EPSG_DB::CreateWorking(dir.File("w.db"), dir.Path().string(), false);
    // Looking up the method is static, but building projection parameters needs a mapper object,
    // and that needs a database.
    UkooaToEPSGMapper mapper(*db);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.variant));
        projection_struct p;
        p.projectionType = c.type;
        p.variant = c.variant;
        p.originVariant = c.origin_variant;
        p.latitudeOfOrigin = 10 * Degree;
        EXPECT_EQ(UkooaToEPSGMapper::ProjectionMethodCode(p), c.method);
        std::vector<int> codes;
        for (const auto& v : mapper.ProjectionParameters(p)) codes.push_back(v->parameter_code);
        // For a combination without a method just the 0 is checked; its parameter list is left
        // open.
        if (c.method != 0) {
            EXPECT_EQ(codes, c.parameters);
        }
    }
    projection_struct skew;
    skew.projectionType = 9;
    skew.variant = 1;
    // Position 3 is parameter 8814 for both methods of type 9, so the origin variant does not
    // matter here. With its fields left at their defaults the struct yields 360.
    EXPECT_EQ(mapper.ProjectionParameters(skew)[3]->parameter_value, 360.0);

    datum_struct d;
    d.SetRotationX(1.0);
    const auto values = UkooaToEPSGMapper::TransformationParameters(d);
    ASSERT_EQ(values.size(), 7u);
    // The rotation set as 1.0 comes back as 1.0 after the three translations, so setter and mapper
    // agree on the unit. The last of the seven values was not set and stays 0.
    EXPECT_EQ(values[3]->parameter_value, 1.0);
    EXPECT_EQ(values[6]->parameter_value, 0.0);
    // Kind 4 is a grid shift: its two parameters name files instead of carrying numbers, so the
    // count drops from seven to two.
    d.transformationKind = 4;
    const auto nadcon = UkooaToEPSGMapper::TransformationParameters(d);
    ASSERT_EQ(nadcon.size(), 2u);
    EXPECT_EQ(nadcon[0]->param_value_file_ref, "conus.las");
    EXPECT_EQ(UkooaToEPSGMapper::TransformationMethodCode(1), 9607);
    // A kind without an EPSG method gives 0, the same convention as for projections.
    EXPECT_EQ(UkooaToEPSGMapper::TransformationMethodCode(6), 0);
}

// A step that fails part way reports failure and leaves none of the mapping's entities behind.
TEST_F(UkooaMapperTest, MappingStoppedPartWayReportsFailureAndKeepsNothing) {
    // The trigger refuses transformations but lets conversions in, so the import stops at the
    // datum shift and whatever was written before it has to be undone.
    working->GetConnection()->Execute(
        "create trigger refuse before insert on epsg_coordoperation when new.coord_op_type = 'transformation' "
        "begin select raise(abort, 'refused by test'); end;");
    GeoFile file;
    file.Datum("Local datum", "6378100", "298.3");
    // Starts as true so that the test passes only if the import reports failure, by returning
    // false or by throwing.
    bool imported = true;
    try {
        imported = ImportInto(*working, file);
    } catch (const std::exception&) {
        imported = false;
    }
    EXPECT_FALSE(imported);
    EXPECT_EQ(working->GetUpdateDepth(), 0);
    for (const char* table : {"epsg_coordinatereferencesystem", "epsg_datum", "epsg_ellipsoid", "epsg_coordoperation",
                              "epsg_coordoperationparamvalue"}) {
        SCOPED_TRACE(table);
        // Either condition is there to match the rows of its table, so the count is the number of
        // rows left behind, and a fresh working database has none in these tables.
        EXPECT_EQ(Count(*working, std::string("select count(*) from ") + table + " where " +
                                      (std::string(table) == "epsg_coordoperationparamvalue" ? "coord_op_code"
                                                                                             : "rowid") +
                                      " > 0"),
                  0);
    }
}

// The south orientated transverse Mercator and Cassini types read their parameter lines, and the
// conversion carries them.
TEST_F(UkooaMapperTest, SouthOrientatedAndCassiniCarryTheirParameters) {
    struct Case {
        const char* type_index;
        int method;
        std::vector<std::pair<int, double>> values;
    };
    const Case cases[] = {
        {"3", 9808, {{8801, -10.5}, {8802, 29}, {8805, 0.5}, {8806, 1000}, {8807, 2000}}},
        {"7", 9806, {{8801, -10.5}, {8802, 29}, {8806, 1000}, {8807, 2000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        TestSupport::TempDir scratch;
        // Each case gets its own database, so the query for the conversion cannot meet one from
        // the case before.
        auto db = EPSG_DB::CreateWorking(scratch.File("w.db"), scratch.Path().string(), false);
        GeoFile file;
        file.lines[14] = c.type_index;
        file.lines[19] = "Local grid";
        file.lines[20] = " 29  00  00.0000E";
        file.lines[21] = " 10  30  00.0000S";
        file.lines[22] = "1000";
        // Degrees, minutes and seconds with a hemisphere letter: 10 + 30/60 = 10.5, negative for
        // south, which gives the -10.5 expected for 8801.
        file.lines[23] = "2000";
        file.lines[24] = "0.5";
        ASSERT_TRUE(manager.ImportGeoFile(*db, file.Write(scratch, "grid.geo"), "", "", "", ""))
            << manager.GetLastError();
        const int conversion = Count(*db, "select coord_op_code from epsg_coordoperation where coord_op_type = "
                                          "'conversion' and coord_op_method_code = " + std::to_string(c.method));
        // 0 would mean that no conversion with this method was stored; stopping here keeps that
        // apart from a conversion with wrong values.
        ASSERT_NE(conversion, 0);
        const auto values = Values(*db, conversion);
        ASSERT_EQ(values.size(), c.values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(values[i].first, c.values[i].first);
            EXPECT_NEAR(values[i].second, c.values[i].second, 1e-9);
        }
    }
}
