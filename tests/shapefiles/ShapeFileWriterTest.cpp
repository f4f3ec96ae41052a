/*
 * Writes shapefile sets with ShapeFileWriter and checks them through shapelib, raw bytes, the
 * project's reader and, where installed, ogrinfo. The sample records and points are computed from
 * an index, so the expected values are worked out again when a set is read back. A set is built by
 * CreateDBF, then a point and its table record for each index, then WritePrj and Close, whose
 * result speaks for the whole set. The failure tests check that a failed set leaves no files of
 * its own and does not touch an older set of the same name.
 */
#include "shapefiles/ShapeFileWriter.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <shapefil.h>

#include "ShapeFixtures.h"
#include "shapefiles/ShapeFileReader.h"
#include "shapefiles/ShapeText.h"
#include "support/TestSupport.h"

using App::Shapefiles::DBRecordSPSPoint;
using App::Shapefiles::ShapeFileWriter;
using App::Shapefiles::shPoint_struct;
namespace fs = std::filesystem;
using ShapeFixtures::FilesIn;

namespace {

// In the column order of the table, which ExpectedValues follows too, so one index f serves both
// lists. The names keep to the 10 characters a dBASE field name can have.
const char* const SPS_FIELDS[] = {"Type", "LineName", "ID", "Index", "Code", "StaticCorr", "PointDepth", "SeisDatum",
                                  "UpholeTime", "WaterDepth", "Easting", "Northing", "SurfElev", "DayofYear", "Time"};

// The remainders keep values within their fields however large i gets: Index stays between 1 and 9
// for a two-character field, and Time keeps its eight characters. Neighbouring records still
// differ, so a shifted row would be noticed.
DBRecordSPSPoint SpsRecord(int i)
{
    DBRecordSPSPoint r;
    r.Type = i % 2 ? "R" : "S";
    r.LineName = "LINE" + std::to_string(1000 + i);
    r.ID = 101.5 + i;
    r.Index = 1 + i % 9;
    r.Code = "E" + std::to_string(i % 10);
    r.StaticCorr = -999 + i;
    r.PointDepth = 12 + i;
    r.SeisDatum = 1234;
    r.UpholeTime = 42;
    r.WaterDepth = i == 0 ? -999.9 : 9999.9;  // the extremes of a six-column SPS field
    r.Easting = 456789.1 + i;
    r.Northing = 6543210.9 - i;
    r.SurfElev = i == 0 ? -9999.0 : 9999.9;
    r.DayofYear = 365;
    r.Time = "12:34:5" + std::to_string(i % 10);
    return r;
}

// Repeats Easting, Northing, PointDepth and ID of SpsRecord(i), so geometry and table describe the
// same point.
shPoint_struct SpsPoint(int i) { return shPoint_struct(456789.1 + i, 6543210.9 - i, 12 + i, 101.5 + i); }

// The values as the ".dbf" holds them: reals rounded to their field's decimals.
std::vector<std::string> ExpectedValues(const DBRecordSPSPoint& r)
{
    // Gives exactly the asked number of decimals, as in "101.50" for 101.5 with two. A stream does
    // not follow std::setlocale, so the decimal point stays a point.
    auto fixed = [](double v, int decimals) {
        std::ostringstream s;
        s.setf(std::ios::fixed);
        s.precision(decimals);
        s << v;
        return s.str();
    };
    return {r.Type, r.LineName, fixed(r.ID, 2), std::to_string(r.Index), r.Code, std::to_string(r.StaticCorr),
            fixed(r.PointDepth, 0), std::to_string(r.SeisDatum), std::to_string(r.UpholeTime), fixed(r.WaterDepth, 1),
            fixed(r.Easting, 1), fixed(r.Northing, 1), fixed(r.SurfElev, 1), std::to_string(r.DayofYear), r.Time};
}

// The results of the single writes are ignored on purpose: a failure on the way must still come
// out as false from Close, and the full-disk test depends on that.
bool WriteSpsSet(const std::string& path, int count, std::vector<std::string>* errors = nullptr)
{
    ShapeFileWriter writer(path, 1, 2);
    EXPECT_TRUE(writer.CreateDBF(ShapeFileWriter::LayoutSPSPoint, false, false, 0));
    for (int i = 0; i < count; ++i) {
        writer.WritePoint(i, SpsPoint(i));
        writer.WriteSPSPointRecord(i, SpsRecord(i));
    }
    // An empty summary would produce no .prj, so the flags, the name and the ellipsoid are filled
    // in to get the fifth file of the set.
    Domain::ProjectionSummary utm;
    utm.has_geographic = utm.has_projection = true;
    utm.geographic_crs.name = "GCS_WGS_1984";
    utm.spheroid.semi_major_axis = 6378137;
    utm.spheroid.inverse_flattening = 298.257223563;
    writer.WritePrj(utm, false);
    const bool ok = writer.Close();
    // Taken after Close, so that errors found only while finishing the files are included.
    if (errors)
        *errors = writer.GetErrors();
    return ok;
}

// Table fields have a fixed width and are filled up with spaces, before numbers and after texts,
// so both ends are cut.
std::string Trimmed(std::string s)
{
    while (!s.empty() && s.front() == ' ')
        s.erase(s.begin());
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Written under a comma locale: numbers still carry a point, for shapelib and for GDAL.
TEST(ShapeFileWriter, SpsPointSetReadsBackWithShapelibAndOgrinfo)
{
    TestSupport::TempDir dir;
    const std::string path = dir.File("sps.shp");
    const int count = 250;  // enough records to cross the stream buffers
    // Copied into a string because the next setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // stays "C" where no such locale is installed
    std::vector<std::string> errors;
    const bool ok = WriteSpsSet(path, count, &errors);
    // Restored before the first ASSERT, which could leave the test and pass the changed locale on
    // to later ones.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(ok) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"sps.cpg", "sps.dbf", "sps.prj", "sps.shp", "sps.shx"}));

    SHPHandle shp = SHPOpen(path.c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    int shapes = 0, type = 0;
    SHPGetInfo(shp, &shapes, &type, nullptr, nullptr);
    EXPECT_EQ(type, SHPT_POINTZ);
    ASSERT_EQ(shapes, count);
    for (int i = 0; i < count; ++i) {
        SHPObject* o = SHPReadObject(shp, i);
        ASSERT_NE(o, nullptr);
        const shPoint_struct p = SpsPoint(i);
        // The .shp file holds binary doubles, so the coordinates must come back bit for bit.
        EXPECT_EQ(o->padfX[0], p.x);
        EXPECT_EQ(o->padfY[0], p.y);
        EXPECT_EQ(o->padfZ[0], p.z);
        EXPECT_EQ(o->padfM[0], p.m);
        SHPDestroyObject(o);
    }
    SHPClose(shp);

    DBFHandle dbf = DBFOpen(dir.File("sps.dbf").c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    // The counts are asserted first because the loops below index by them.
    ASSERT_EQ(DBFGetFieldCount(dbf), 15);
    ASSERT_EQ(DBFGetRecordCount(dbf), count);
    for (int f = 0; f < 15; ++f) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DBFGetFieldInfo(dbf, f, name, nullptr, nullptr);
        EXPECT_STREQ(name, SPS_FIELDS[f]);
    }
    for (int i = 0; i < count; ++i) {
        const std::vector<std::string> expected = ExpectedValues(SpsRecord(i));
        // Compared as text, so a comma in place of the point or a wrong number of decimals fails,
        // not just a wrong value.
        for (int f = 0; f < 15; ++f)
            EXPECT_EQ(Trimmed(DBFReadStringAttribute(dbf, i, f)), expected[static_cast<size_t>(f)])
                << "record " << i << " " << SPS_FIELDS[f];
    }
    DBFClose(dbf);

    // The shapelib checks have already run at this point; only the comparison with GDAL is
    // skipped.
    if (!ShapeFixtures::HasTool("ogrinfo"))
        GTEST_SKIP() << "ogrinfo (gdal-bin) not installed";
    const auto out = ShapeFixtures::RunCommand("ogrinfo -ro -al -q '" + path + "' 2>&1");
    ASSERT_TRUE(out.has_value());
    // Feature blocks: "  Name (Type) = value" lines, then the geometry.
    std::vector<std::map<std::string, std::string>> features;
    std::vector<std::string> geometries;
    std::istringstream lines(*out);
    // An "OGRFeature(" line opens a new feature, and the lines after it belong to that one. From "
    // ID (Real) = 101.50" the key is "ID" and the value is what follows the four characters ") =
    // ". A geometry line also has " (" but no ") = ", so it falls through to the last branch.
    // Testing attributes first keeps a text value containing POINT from being taken for a
    // geometry.
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("OGRFeature(", 0) == 0) {
            features.emplace_back();
        } else if (!features.empty() && line.find(" (") != std::string::npos && line.find(") = ") != std::string::npos) {
            features.back()[Trimmed(line.substr(0, line.find(" (")))] = line.substr(line.find(") = ") + 4);
        } else if (line.find("POINT") != std::string::npos) {
            geometries.push_back(Trimmed(line));
        }
    }
    ASSERT_EQ(features.size(), static_cast<size_t>(count)) << *out;
    ASSERT_EQ(geometries.size(), static_cast<size_t>(count)) << *out;
    for (int i = 0; i < count; ++i) {
        const std::vector<std::string> expected = ExpectedValues(SpsRecord(i));
        for (int f = 0; f < 15; ++f) {
            const std::string& got = features[static_cast<size_t>(i)][SPS_FIELDS[f]];
            const std::string& want = expected[static_cast<size_t>(f)];
            char* end = nullptr;
            const double number = std::strtod(want.c_str(), &end);
            // Numbers are compared by value, since ogrinfo may print them with other digits than
            // the table holds. Columns 0, 1, 4 and 14 are Type, LineName, Code and Time; they are
            // texts and must match exactly, even if one should look like a number.
            if (end && *end == '\0' && !want.empty() && f != 0 && f != 1 && f != 4 && f != 14)
                EXPECT_DOUBLE_EQ(std::strtod(got.c_str(), nullptr), number) << "feature " << i << " " << SPS_FIELDS[f];
            else
                EXPECT_EQ(got, want) << "feature " << i << " " << SPS_FIELDS[f];
        }
        // Starts after the bracket of a line such as "POINT ZM (456789.1 6543210.9 12 101.5)" and
        // reads the four numbers in the order x, y, z, m.
        std::istringstream g(geometries[static_cast<size_t>(i)].substr(geometries[static_cast<size_t>(i)].find('(') + 1));
        double x = 0, y = 0, z = 0, m = 0;
        g >> x >> y >> z >> m;
        const shPoint_struct p = SpsPoint(i);
        EXPECT_DOUBLE_EQ(x, p.x);
        EXPECT_DOUBLE_EQ(y, p.y);
        EXPECT_DOUBLE_EQ(z, p.z);
        EXPECT_DOUBLE_EQ(m, p.m);
    }
}

// Texts are UTF-8 and the table says so (a ".cpg" and no language driver that names another
// code page): other GIS tools show the names as written.
TEST(ShapeFileWriter, TextsAreDeclaredUtf8)
{
    TestSupport::TempDir dir;
    const std::string path = dir.File("names.shp");
    // The literal is split before the 1 because a hex escape takes in every hex digit that
    // follows, and \xAC1 would be one escape too large for a char.
    const std::string name = "L\xC3\xAFne \xE2\x82\xAC" "1";  // "Lïne €1"
    {
        ShapeFileWriter writer(path, 1, 2);
        ASSERT_TRUE(writer.CreateDBF(ShapeFileWriter::LayoutSPSPoint, false, false, 0));
        DBRecordSPSPoint r = SpsRecord(0);
        r.LineName = name;
        writer.WritePoint(0, SpsPoint(0));
        writer.WriteSPSPointRecord(0, r);
        ASSERT_TRUE(writer.Close());
    }
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("names.cpg")), "UTF-8");
    // Zero names no code page, which leaves the decision to the .cpg file.
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("names.dbf")).at(29), '\0');  // the language-driver byte

    App::Shapefiles::ShapeFileReader reader(path, extents_struct());
    std::string back;
    ASSERT_TRUE(reader.ReadStringAttribute(0, 1, back));
    EXPECT_EQ(back, name);

    if (!ShapeFixtures::HasTool("ogrinfo"))
        GTEST_SKIP() << "ogrinfo (gdal-bin) not installed";
    const auto out = ShapeFixtures::RunCommand("ogrinfo -ro -al -q '" + path + "' 2>&1");
    ASSERT_TRUE(out.has_value());
    // The line break in the searched text makes sure that nothing follows the name.
    EXPECT_NE(out->find("LineName (String) = " + name + "\n"), std::string::npos) << *out;
}

TEST(ShapeFileWriter, LayoutsAddTheirFields)
{
    // Fields counts the columns and last names the final one, so a group added in the wrong place
    // shows up as well. For layout 3 the grid flag adds three fields (13 to 16) and latLon adds
    // four (12 to 16); for layouts 1 and 5 latLon adds two. Layouts 0 and 6 give a table without
    // fields, and CreateDBF still returns true for them.
    const struct {
        int layout;
        bool latLon, grid;
        int decimals;
        int fields;
        const char* last;
    } cases[] = {{1, false, false, 0, 11, "Time"},      {1, true, false, 0, 13, "Time"},
                 {2, true, true, 0, 15, "Time"},        {3, true, false, 0, 13, "EOL_N"},
                 {3, true, true, 0, 16, "Grd_DeltAz"},  {3, false, true, 0, 12, "Grd_DeltAz"},
                 {4, false, false, 0, 4, "Area"},       {5, false, false, 2, 4, "Northing"},
                 {5, true, false, 2, 6, "Longitude"},   {0, true, true, 0, 0, ""},
                 {6, false, false, 0, 0, ""}};
    TestSupport::TempDir dir;
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = dir.File("layout" + std::to_string(n++) + ".shp");
        {
            ShapeFileWriter writer(path, 1, 0);
            EXPECT_TRUE(writer.CreateDBF(c.layout, c.latLon, c.grid, c.decimals));
            EXPECT_TRUE(writer.Close());
        }
        DBFHandle dbf = DBFOpen(App::Shapefiles::ChangeExtension(path, "dbf").c_str(), "rb");
        ASSERT_NE(dbf, nullptr) << c.layout;
        ASSERT_EQ(DBFGetFieldCount(dbf), c.fields) << "layout " << c.layout;
        // A table without fields has no last one; the index would be -1.
        if (c.fields > 0) {
            char name[XBASE_FLDNAME_LEN_READ + 1] = {};
            DBFGetFieldInfo(dbf, c.fields - 1, name, nullptr, nullptr);
            EXPECT_STREQ(name, c.last) << "layout " << c.layout;
        }
        // The decimals handed to CreateDBF must reach the first field of this layout, here 2.
        if (c.layout == 5) {
            int width = 0, decimals = 0;
            char name[XBASE_FLDNAME_LEN_READ + 1] = {};
            EXPECT_EQ(DBFGetFieldInfo(dbf, 0, name, &width, &decimals), FTDouble);
            EXPECT_STREQ(name, "LineNum");
            EXPECT_EQ(width, 20);
            EXPECT_EQ(decimals, 2);
        }
        if (c.layout == 1 && !c.latLon) {
            char name[XBASE_FLDNAME_LEN_READ + 1] = {};
            DBFGetFieldInfo(dbf, 6, name, nullptr, nullptr);
            EXPECT_STREQ(name, "Easting");
        }
        DBFClose(dbf);
    }
}

TEST(ShapeFileWriter, AFullDiskIsToldFirstWithTheFileAndTheReason)
{
    TestSupport::TempDir dir;
    const std::string path = dir.File("sps.shp");
    std::vector<std::string> errors;
    {
        // The limit holds for each file. A PointZ record takes 44 bytes in the .shp, so 400 of
        // them with the 100-byte header need 17700 bytes, well over 4096. The block lifts the
        // limit before the results are checked.
        TestSupport::ScopedFileSizeLimit full(4096);
        EXPECT_FALSE(WriteSpsSet(path, 400, &errors));
    }
    ASSERT_FALSE(errors.empty());
    // Only the first error is fixed here: it has to name the cause, whatever follows from it later
    // in the list.
    EXPECT_EQ(errors.front(), "Unable to write shapefile " + path + ": File too large");
    EXPECT_TRUE(FilesIn(dir.Path()).empty()) << "nothing half written is left";
}

TEST(ShapeFileWriter, FailuresAreReportedAndLeaveNoFilesWhileAnOlderSetSurvives)
{
    TestSupport::TempDir dir;
    const std::string path = dir.File("sps.shp");
    ASSERT_TRUE(WriteSpsSet(path, 2));
    const std::string oldShp = TestSupport::ReadFileBytes(path);
    const std::string oldDbf = TestSupport::ReadFileBytes(dir.File("sps.dbf"));

    // A value too wide for its field fails the record and the whole set.
    {
        ShapeFileWriter writer(path, 1, 2);
        ASSERT_TRUE(writer.CreateDBF(ShapeFileWriter::LayoutSPSPoint, false, false, 0));
        DBRecordSPSPoint r = SpsRecord(0);
        // Seventeen characters for a field of 16, and below it three digits for a field of 2. Both
        // must be reported by the same call, so checking does not stop at the first value that is
        // too wide.
        r.LineName = "A_LINE_NAME_OF_17";
        r.Index = 123;
        EXPECT_TRUE(writer.WritePoint(0, SpsPoint(0)));
        EXPECT_FALSE(writer.WriteSPSPointRecord(0, r));
        const std::vector<std::string> errors = writer.GetErrors();
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0], "Value \"A_LINE_NAME_OF_17\" is wider than the 16 characters of field \"LineName\" of record 0 in " +
                                 dir.File("sps.dbf"));
        EXPECT_NE(errors[1].find("\"123\" is wider than the 2 characters of field \"Index\""), std::string::npos);
        EXPECT_FALSE(writer.WritePoint(1, SpsPoint(1)));  // nothing more once the set has failed
        EXPECT_FALSE(writer.Close());
    }
    // The writer is gone by now. The list shows that it left no extra files, and the bytes below
    // show that the older set was not replaced.
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"sps.cpg", "sps.dbf", "sps.prj", "sps.shp", "sps.shx"}));
    EXPECT_EQ(TestSupport::ReadFileBytes(path), oldShp);
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("sps.dbf")), oldDbf);

    // A folder that cannot be written to.
    TestSupport::WriteFileBytes(dir.Path() / "plain", "x");
    // Uses a regular file as if it were a folder, so opening fails with "Not a directory" whatever
    // rights the user running the tests has.
    const std::string blocked = dir.File("plain/sps.shp");
    ShapeFileWriter writer(blocked, 1, 2);
    // The constructor already records the failure, with the system's reason. After that every call
    // on this writer returns false.
    EXPECT_EQ(writer.GetErrors(), std::vector<std::string>{"Unable to open shapefile " + blocked + ": Not a directory"});
    EXPECT_FALSE(writer.CreateDBF(2, false, false, 0));
    EXPECT_FALSE(writer.WritePoint(0, SpsPoint(0)));
    EXPECT_FALSE(writer.WriteSPSPointRecord(0, SpsRecord(0)));
    EXPECT_FALSE(writer.WritePrj(Domain::ProjectionSummary(), false));
    EXPECT_FALSE(writer.Close());
}

TEST(ShapeFileWriter, KindsAndAnUntouchedWriter)
{
    TestSupport::TempDir dir;
    {
        ShapeFileWriter polygons(dir.File("poly.shp"), 3, 0);
        // A point offered to a polygon writer is turned down without recording an error, so the
        // set stays valid and its files are still written.
        EXPECT_FALSE(polygons.WritePoint(0, SpsPoint(0)));
        EXPECT_FALSE(polygons.HasErrors());
        // Kind 5 is not accepted: the error is there right after construction, and no file named
        // "bad" appears in the list below.
        ShapeFileWriter badKind(dir.File("bad.shp"), 5, 0);
        EXPECT_TRUE(badKind.HasErrors());
        EXPECT_FALSE(badKind.WritePoint(0, SpsPoint(0)));
        ShapeFileWriter untouched(dir.File("empty.shp"), 1, 2);
        // An empty summary names no system: no ".prj" rather than one other tools reject.
        EXPECT_TRUE(untouched.WritePrj(Domain::ProjectionSummary(), false));
    }
    // Close was not called on these writers; leaving the block finished their sets. Even without
    // any shape or CreateDBF, each has its .shp, .shx, .dbf and .cpg.
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"empty.cpg", "empty.dbf", "empty.shp", "empty.shx",
                                                               "poly.cpg", "poly.dbf", "poly.shp", "poly.shx"}));
    DBFHandle dbf = DBFOpen(dir.File("empty.dbf").c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_EQ(DBFGetFieldCount(dbf), 0);
    DBFClose(dbf);
    SHPHandle shp = SHPOpen(dir.File("poly.shp").c_str(), "rb");
    ASSERT_NE(shp, nullptr);
    // Starts at -1 so that the expected 0 can only come from the file.
    int shapes = -1, type = 0;
    SHPGetInfo(shp, &shapes, &type, nullptr, nullptr);
    EXPECT_EQ(type, SHPT_POLYGON);
    EXPECT_EQ(shapes, 0);
    SHPClose(shp);
}

}  // namespace
