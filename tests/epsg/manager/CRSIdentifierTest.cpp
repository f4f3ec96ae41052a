#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <array>
#include <sqlite3.h>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "epsg/CoordRefSys.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSG_DB.h"
#include "epsg/db/ProjectionFromCRS.h"
#include "epsg/manager/CRSIdentifier.h"
#include "epsg/manager/ProjectedCRSIdentifier.h"
#include "shapefiles/ShapeFileReader.h"
#include "shapefiles/ShapeFileWriter.h"
#include "support/TestSupport.h"

using namespace Domain::EPSG;

namespace {

std::vector<std::vector<std::string>> ReadTsv(const std::string& name) {
    std::ifstream in(TestSupport::FixturesDir() / ".." / ".." / "epsg" / "manager" / "data" / name);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line) && line.starts_with('#')) {
    }  // comments, then the header
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream fields(line);
        std::string cell;
        while (std::getline(fields, cell, '\t')) cells.push_back(cell);
        if (line.back() == '\t')
            cells.emplace_back();
        rows.push_back(cells);
    }
    return rows;
}

}  // namespace

// The compiled tables are the data files, row for row.
TEST(CRSTables, GeneratedTablesMatchTheirDataFiles) {
    const auto summary = ReadTsv("crs_summary.tsv");
    ASSERT_EQ(summary.size(), CRS_SUMMARY_COUNT);
    for (size_t i = 0; i < summary.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& cells = summary[i];
        ASSERT_EQ(cells.size(), 13u);
        const CRS_SummaryRow& row = CRS_SummaryTable[i];
        EXPECT_EQ(std::to_string(row.crs_code), cells[0]);
        EXPECT_EQ(row.crs_name, cells[1]);
        EXPECT_EQ(std::to_string(row.datum_code), cells[2]);
        EXPECT_EQ(row.datum_name, cells[3]);
        EXPECT_EQ(row.realization_epoch, cells[4]);
        EXPECT_EQ(row.publication_date, cells[5]);
        EXPECT_EQ(row.frame_reference_epoch, std::stod(cells[6]));
        EXPECT_EQ(std::to_string(row.ellipsoid_code), cells[7]);
        EXPECT_EQ(row.ellipsoid_name, cells[8]);
        EXPECT_EQ(row.semi_major_axis, std::stod(cells[9]));
        EXPECT_EQ(row.inv_flattening, std::stod(cells[10]));
    }
    // The program's own aliases first, then those of ESRI's ".prj" texts.
    const auto aliases = ReadTsv("crs_alias.tsv");
    ASSERT_EQ(aliases.size(), CRS_ALIAS_COUNT + CRS_EsriAliasTable.size());
    ASSERT_GT(CRS_EsriAliasTable.size(), 900u);
    for (size_t i = 0; i < aliases.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(aliases[i].size(), 3u);
        const bool own = i < CRS_ALIAS_COUNT;
        const CRS_AliasRow& pair = own ? CRS_AliasTable[i] : CRS_EsriAliasTable[i - CRS_ALIAS_COUNT];
        EXPECT_EQ(pair.alias, aliases[i][0]);
        EXPECT_EQ(pair.name, aliases[i][1]);
        EXPECT_EQ(aliases[i][2], own ? "" : "ESRI");
    }
}

TEST(CRSTables, CountsOrderAndTellingRows) {
    EXPECT_EQ(CRS_IgnoredNameChars.size(), 6u);
    EXPECT_EQ(CRS_SummaryTable[0].crs_code, 4258);
    EXPECT_EQ(CRS_SummaryTable[1].crs_name, "WGS 84");
    EXPECT_EQ(CRS_SummaryTable[1].datum_name, "World Geodetic System 1984 ensemble");
    EXPECT_EQ(CRS_SummaryTable[2].crs_code, 62586405);
    EXPECT_EQ(CRS_SummaryTable[10].crs_name, "WGS 84 (HDMS)");
    EXPECT_EQ(CRS_SummaryTable[11].crs_name, "AGD66");
    EXPECT_EQ(CRS_SummaryTable[605].crs_name, "fk89");
    EXPECT_EQ(CRS_SummaryTable[370].inv_flattening, 0.0);
    EXPECT_EQ(CRS_SummaryTable[574].semi_major_axis, 20926348.0);
    EXPECT_EQ(CRS_SummaryTable[574].inv_flattening, 294.260676369261);
    EXPECT_EQ(CRS_SummaryTable[574].ellipsoid_uom_code, 9005);
    EXPECT_EQ(CRS_SummaryTable[394].datum_name, "Ostenfeld  Intermediate Datum");
    EXPECT_EQ(CRS_SummaryTable[577].publication_date, "March 2011");
    EXPECT_EQ(CRS_SummaryTable[492].frame_reference_epoch, 2000.4);
    // The datum dates and epochs the tables are known by.
    const struct {
        size_t row;
        const char* datum;
        const char* date;
        double epoch;
    } dated[] = {
        {11, "Australian Geodetic Datum 1966", "1968", 0},
        {12, "Australian Geodetic Datum 1984", "1985-12", 0},
        {14, "Australian Terrestrial Reference Frame 2014", "2018-12", 2020.0},
        {90, "China 2000", "2000", 0},
        {123, "European Terrestrial Reference Frame 2000", "2001-04-12", 1989.0},
        {228, "International Terrestrial Reference Frame 2014", "2016-01-22", 2010.0},
        {346, "North American Datum 1983", "1986", 0},
        {374, "New Zealand Geodetic Datum 2000", "2007-11-16", 0},
        {375, "New Zealand Geodetic Datum 1949", "1949", 0},
        {388, "Ordnance Survey of Great Britain 1936", "1936", 0},
        {595, "World Geodetic System 1984 (G2296)", "2024-01-02", 2024.0},
    };
    for (const auto& d : dated) {
        SCOPED_TRACE(d.row);
        EXPECT_EQ(CRS_SummaryTable[d.row].datum_name, d.datum);
        EXPECT_EQ(CRS_SummaryTable[d.row].publication_date, d.date);
        EXPECT_EQ(CRS_SummaryTable[d.row].frame_reference_epoch, d.epoch);
    }
    // Rows 11 on are sorted by name in character-code order, capitals first.
    for (size_t i = 12; i < CRS_SUMMARY_COUNT; ++i)
        EXPECT_LT(CRS_SummaryTable[i - 1].crs_name, CRS_SummaryTable[i].crs_name) << i;
    for (size_t i = 2; i <= 10; ++i) {
        const int code = CRS_SummaryTable[i].crs_code;
        EXPECT_EQ(code / 10000, CRS_SummaryTable[i].datum_code);
        EXPECT_GE(code % 10000, 6405);
        EXPECT_LE(code % 10000, 6412);
    }
    for (size_t i = 0; i < CRS_SUMMARY_COUNT; ++i) {
        EXPECT_TRUE(CRS_SummaryTable[i].realization_epoch.empty());
        EXPECT_FALSE(CRS_SummaryTable[i].ellipsoid_name.empty());
    }
}

namespace {

std::string Column(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// Checks the summary row by row against the EPSG dataset itself: the datum and its
// ellipsoid (the CRS names are those of later versions, some renamed since). Rows on datums made
// after the dataset came out are counted, not checked.
void CompareWithDataset(const std::array<CRS_SummaryRow, CRS_SUMMARY_COUNT>& table, sqlite3* db, size_t& checked) {
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "select d.datum_name, d.publication_date, d.frame_reference_epoch, e.ellipsoid_code, "
                                 "e.ellipsoid_name, e.semi_major_axis, e.inv_flattening, e.semi_minor_axis "
                                 "from epsg_datum d join epsg_ellipsoid e on e.ellipsoid_code = d.ellipsoid_code "
                                 "where d.datum_code = ?1",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    checked = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        const CRS_SummaryRow& row = table[i];
        SCOPED_TRACE(testing::Message() << i << " " << row.crs_name);
        sqlite3_reset(statement);
        sqlite3_bind_int(statement, 1, row.datum_code);
        if (sqlite3_step(statement) != SQLITE_ROW) continue;
        ++checked;
        EXPECT_EQ(row.datum_name, Column(statement, 0));
        // The dataset's "1936-1962" for the OSGB 1936 datum is a span; the row keeps its year.
        if (row.crs_code != 4277) {
            EXPECT_EQ(row.publication_date, Column(statement, 1));
        }
        // The dataset gives the epochs of few frames; later versions give the rest.
        if (sqlite3_column_type(statement, 2) != SQLITE_NULL) {
            EXPECT_EQ(row.frame_reference_epoch, sqlite3_column_double(statement, 2));
        }
        EXPECT_EQ(row.ellipsoid_code, sqlite3_column_int(statement, 3));
        EXPECT_EQ(row.ellipsoid_name, Column(statement, 4));
        const double a = sqlite3_column_double(statement, 5), rf = sqlite3_column_double(statement, 6);
        const double b = sqlite3_column_double(statement, 7);
        EXPECT_EQ(row.semi_major_axis, a);
        EXPECT_NEAR(row.inv_flattening, rf != 0 || b == 0 || a == b ? rf : a / (a - b), 1e-12);
    }
    sqlite3_finalize(statement);
}

}  // namespace

// The summary against the dataset, which it is not generated from.
TEST(CRSTables, RowsAreTheDatasetsValues) {
    const std::string path = TestSupport::ReferenceDatabasePath();
    if (path.empty()) GTEST_SKIP() << "no EPSG reference database";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    size_t summary = 0;
    CompareWithDataset(CRS_SummaryTable, db, summary);
    sqlite3_close(db);
    // v10.019 lacks the datums of 68 rows made after it, and gives the two ensembles of the 11
    // WGS 84 and ETRS89 rows no ellipsoid of their own.
    EXPECT_EQ(summary, CRS_SUMMARY_COUNT - 68 - 11);
}

// Rows on datums newer than v10.019 take their datum names and frame epochs from the later dataset
// PROJ ships (its dates are rewritten as full dates there, so they stay empty here).
TEST(CRSTables, RowsOnLaterDatumsHaveTheLaterDatasetsNames) {
    const char* path = "/usr/share/proj/proj.db";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "PROJ's database is not installed";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select name, frame_reference_epoch from geodetic_datum where auth_name = 'EPSG' and code = ?1",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    size_t checked = 0;
    for (const CRS_SummaryRow& row : CRS_SummaryTable) {
        // v10.019 ends at datum 1305; older rows are checked against it.
        if (row.datum_code <= 1305 || row.datum_code >= 5000) continue;
        SCOPED_TRACE(row.crs_name);
        sqlite3_reset(statement);
        sqlite3_bind_int(statement, 1, row.datum_code);
        if (sqlite3_step(statement) != SQLITE_ROW) continue;
        ++checked;
        EXPECT_EQ(row.datum_name, Column(statement, 0));
        if (sqlite3_column_type(statement, 1) != SQLITE_NULL) {
            EXPECT_EQ(row.frame_reference_epoch, sqlite3_column_double(statement, 1));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    EXPECT_GE(checked, 17u);
}

TEST(CRSIdentifier, Identification) {
    constexpr double WGS84_RF = 298.257223563, GRS80_RF = 298.257222101;
    struct Case {
        const char* name;
        double a, rf;
        bool loose;
        int code;
    };
    const Case cases[] = {
        {"WGS 84", 6378137, WGS84_RF, false, 4326},
        {"WGS84", 6378137, WGS84_RF, false, 4326},
        {"WGS-84", 6378137, WGS84_RF, false, 4326},
        {"WGS_84", 6378137, WGS84_RF, false, 4326},
        {"WGS/84", 6378137, WGS84_RF, false, 4326},
        // GRS 1980 lies 1.462e-6 from WGS 84 in inverse flattening: strict refuses, loose accepts.
        {"WGS 84", 6378137, GRS80_RF, false, 0},
        {"WGS 84", 6378137, GRS80_RF, true, 4326},
        {"NAD83", 6378137, 298.25722, false, 0},
        {"NAD83", 6378137, 298.25722, true, 4269},
        // Tolerances are inclusive.
        {"ED50", 6378388.01, 297.000001, false, 4230},
        {"ED50", 6378388.0101, 297, false, 0},
        {"ED50", 6378137, GRS80_RF, false, 0},
        // New Zealand names stand for either New Zealand datum, by the ellipsoid; case counts.
        {"NZMG", 6378388, 297, false, 4272},
        {"New Zealand", 6378388, 297, false, 4272},
        {"NZ MG", 6378137, GRS80_RF, false, 4167},
        {"NewZealand", 6378137, GRS80_RF, false, 4167},
        {"nzmg", 6378388, 297, false, 0},
        {"Arc 50", 6378249.145, 293.4663077, false, 4209},
        {"Jamaica 1969", 6378206.4, 294.978698213898, false, 4242},
        {"Ain el Abd", 6378388, 297, false, 4204},
        {"Ain Al Abd", 6378388, 297, false, 4204},
        // Feet ellipsoids match their axis in feet, and in metres as survey files give it.
        {"Trinidad 1903", 20926348.0, 294.260676369261, false, 4302},
        {"Trinidad 1903", 6378293.645, 294.260676369261, false, 4302},
        {"Trinidad 1903", 6378137, 294.260676369261, false, 0},
        {"S-JTSK/05", 6377397.155, 299.1528128, false, 5228},
        {"S JTSK 05", 6377397.155, 299.1528128, false, 5228},
        {"NSIDC Authalic Sphere", 6371228, 0, false, 10346},
        {"", 6378137, WGS84_RF, false, 0},
        // The alias of OSGB36 stands for a name no row bears; the row is still found by its own name,
        // and by any spelling of it, its year in four digits or its datum's name.
        {"OSGB36", 6377563.396, 299.3249646, false, 4277},
        {"OSGB 36", 6377563.396, 299.3249646, false, 4277},
        {"osgb 36", 6377563.396, 299.3249646, false, 4277},
        {"OSGB_1936", 6377563.396, 299.3249646, false, 4277},
        {"Ordnance Survey of Great Britain 1936", 6377563.396, 299.3249646, false, 4277},
        {"Ordnance_Survey_of_Great_Britain_1936", 6377349, 299.3249646, false, 0},
        // Datum names as survey files and both ".prj" dialects spell them.
        {"European Datum 1950", 6378388, 297, false, 4230},
        {"European_1950", 6378388, 297, false, 4230},
        {"North American Datum 1983", 6378137, GRS80_RF, false, 4269},
        {"ETRS_1989", 6378137, GRS80_RF, false, 4258},
        {"NZGD_2000", 6378137, GRS80_RF, false, 4167},
        {"NAD_1983_2011", 6378137, GRS80_RF, false, 6318},
        {"CH1903+", 6377397.155, 299.1528128, false, 4150},
        {"CH_1903", 6377397.155, 299.1528128, false, 4149},
        {"Israel", 6378137, GRS80_RF, false, 4141},
        // A stem several datums go on from names none of them.
        {"RGF93", 6378137, GRS80_RF, false, 0},
    };
    const CRSIdentifier identifier;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.loose ? " loose" : ""));
        const int row = identifier.FindRow(c.name, c.a, c.rf, c.loose);
        EXPECT_EQ(row < 0 ? 0 : CRS_SummaryTable[static_cast<size_t>(row)].crs_code, c.code);
    }
    const int wgs84 = identifier.FindRow("WGS84", 6378137, WGS84_RF, false);
    ASSERT_GE(wgs84, 0);
    EXPECT_EQ(CRS_SummaryTable[static_cast<size_t>(wgs84)].crs_name, "WGS 84");
    EXPECT_EQ(CRS_SummaryTable[static_cast<size_t>(wgs84)].ellipsoid_name, "WGS 84");
    EXPECT_EQ(identifier.FindRow("WGS84", 6378137, WGS84_RF, false), wgs84);
}

namespace {

// What projinfo writes for each code in both ".prj" dialects, one process per code for the two:
// dialect -> code -> the text as "projinfo -q -o <dialect>" alone writes it.
using ProjinfoTexts = std::map<std::string, std::map<int, std::string>>;

ProjinfoTexts RunProjinfo(const std::vector<int>& codes) {
    TestSupport::TempDir dir;
    std::string list;
    for (const int code : codes) list += std::to_string(code) + "\n";
    TestSupport::WriteFileBytes(dir.File("codes"), list);
    TestSupport::CommandOutput("xargs -P 4 -I@ sh -c 'projinfo --single-line -o WKT1_ESRI,WKT1_GDAL EPSG:@ > "
                               "\"$0/@\" 2>/dev/null' '" + dir.Path().string() + "' < '" + dir.File("codes") + "'");
    ProjinfoTexts texts;
    for (const int code : codes) {
        const std::string output = TestSupport::ReadFileBytes(dir.Path() / std::to_string(code));
        for (const char* dialect : {"WKT1_ESRI", "WKT1_GDAL"}) {
            std::string header = std::string(dialect) + " string:\n";
            header[4] = ':';
            const size_t at = output.find(header);
            if (at == std::string::npos || (at > 0 && output[at - 1] != '\n')) continue;
            const size_t start = at + header.size();
            const size_t end = output.find('\n', start);
            texts[dialect][code] = output.substr(start, end == std::string::npos ? std::string::npos : end - start) + "\n\n";
        }
    }
    return texts;
}

// The texts of the codes in one dialect, each parsed by the shapefile reader as a shapefile's ".prj"
// would be; codes projinfo does not know are left out.
std::vector<std::pair<int, Domain::ProjectionSummary>> PrjTexts(const ProjinfoTexts& written, const std::vector<int>& codes,
                                                                const char* dialect,
                                                                std::vector<double>* radiansPerUnit = nullptr) {
    std::vector<std::pair<int, Domain::ProjectionSummary>> texts;
    const auto in_dialect = written.find(dialect);
    for (const int code : codes) {
        if (in_dialect == written.end()) break;
        const auto found = in_dialect->second.find(code);
        const std::string text = found == in_dialect->second.end() ? std::string() : found->second;
        if (text.find("GEOGCS[") == std::string::npos) continue;
        App::Shapefiles::ShapeFileReader reader("/nonexistent/x.shp", extents_struct());
        reader.ParsePrjText(text, "x.shp");
        texts.emplace_back(code, reader.Projection);
        if (radiansPerUnit) radiansPerUnit->push_back(reader.AngularUnitFactor);
    }
    return texts;
}

}  // namespace

// ESRI texts (as projinfo writes them) whose names are ESRI's own, not the dataset's with prefixes;
// a text on another meridian is never taken for the datum's Greenwich system.
TEST(CRSIdentifier, EsriSpellingsAndMeridians) {
    const auto text = [](const char* geographic, const char* datum, const char* spheroid, const char* meridian) {
        return std::string("GEOGCS[\"") + geographic + "\",DATUM[\"" + datum + "\",SPHEROID[" + spheroid + "]],PRIMEM[" +
               meridian + "],UNIT[\"Degree\",0.0174532925199433]]";
    };
    const char* grs80 = "\"GRS_1980\",6378137.0,298.257222101";
    const char* bessel = "\"Bessel_1841\",6377397.155,299.1528128";
    const char* greenwich = "\"Greenwich\",0.0";
    const char* bern = "\"Bern\",7.43958333333333";
    const struct {
        std::string prj;
        int code;
    } cases[] = {
        {text("GCS_North_American_1983_HARN", "D_North_American_1983_HARN", grs80, greenwich), 4152},
        {text("GCS_SIRGAS", "D_SIRGAS", grs80, greenwich), 4170},
        {text("GCS_Provisional_S_American_1956", "D_Provisional_S_American_1956", "\"International_1924\",6378388.0,297.0",
              greenwich),
         4248},
        // By the datum's ESRI name when the system's is unknown.
        {text("GCS_Unknown", "D_North_American_1983_HARN", grs80, greenwich), 4152},
        // A realization of the WGS 84 ensemble keeps the ensemble's datum name.
        {text("GCS_WGS_84_G2139", "D_WGS_1984", "\"WGS_1984\",6378137.0,298.257223563", greenwich), 9755},
        // The dataset gives this ellipsoid in German legal metres.
        {text("GCS_Schwarzeck", "D_Schwarzeck", "\"Bessel_Namibia_GLM\",6377483.86528042,299.1528128", greenwich), 4293},
        {text("GCS_Bern_1898_Bern", "D_CH1903", bessel, bern), 4801},
        {text("GCS_CH1903", "D_CH1903", bessel, greenwich), 4149},
        {text("GCS_Unknown", "D_CH1903", bessel, bern), 0},
        {text("CH1903", "D_CH1903", bessel, bern), 0},
        // The ellipsoid must still agree.
        {text("GCS_SIRGAS", "D_SIRGAS", "\"International_1924\",6378388.0,297.0", greenwich), 0},
    };
    const CRSIdentifier identifier;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prj);
        App::Shapefiles::ShapeFileReader reader("/nonexistent/x.shp", extents_struct());
        reader.ParsePrjText(c.prj + "\n", "x.shp");
        ASSERT_TRUE(reader.Projection.has_geographic);
        EXPECT_EQ(identifier.IdentifyPrj(reader.Projection).crs_code, c.code);
    }
}

// The code a GDAL text gives its GEOGCS names the system, also one the summary lacks, unless the
// text's ellipsoid is another's.
TEST(CRSIdentifier, TheCodeOfAGdalTextNamesItsSystem) {
    const auto parse = [](const std::string& text) {
        App::Shapefiles::ShapeFileReader reader("/nonexistent/x.shp", extents_struct());
        reader.ParsePrjText(text, "x.shp");
        return reader.Projection;
    };
    const CRSIdentifier identifier;
    const Domain::ProjectionSummary paris =
        parse(TestSupport::ReadFileBytes(TestSupport::FixturesDir() / "prj/gdal/27572.prj"));
    EXPECT_EQ(identifier.IdentifyPrj(paris).crs_code, 4807);
    const auto text = [](const char* code, const char* spheroid) {
        return std::string(R"(GEOGCS["Somewhere 2031",DATUM["Somewhere_2031",SPHEROID[)") + spheroid +
               R"(]],PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433],AUTHORITY["EPSG",")" + code + "\"]]";
    };
    const CRS_Summary unknown = identifier.IdentifyPrj(parse(text("1234567", R"("GRS 1980",6378137,298.257222101)")));
    EXPECT_EQ(unknown.crs_code, 1234567);
    EXPECT_EQ(unknown.crs_name, "Somewhere 2031");
    EXPECT_EQ(identifier.IdentifyPrj(parse(text("4326", R"("WGS 84",6378137,298.257223563)"))).crs_code, 4326);
    EXPECT_EQ(identifier.IdentifyPrj(parse(text("4326", R"("Clarke 1866",6378206.4,294.978698213898)"))).crs_code, 0);
}

// Every geographic system of the summary that PROJ knows, and projected grids on many datums, as
// ESRI and GDAL write their ".prj" texts: found for nearly all, and never as another system.
TEST(CRSIdentifier, PrjTextsOfBothDialects) {
    if (TestSupport::CommandOutput("command -v projinfo").empty()) GTEST_SKIP() << "projinfo is not installed";
    // code -> the geographic CRS it stands on
    std::map<int, int> expected;
    for (const CRS_SummaryRow& row : CRS_SummaryTable) expected[row.crs_code] = row.crs_code;
    const std::pair<int, int> grids[] = {
        {27700, 4277}, {2154, 4171}, {3035, 4258}, {32631, 4326}, {25832, 4258}, {31467, 4314}, {28992, 4289},
        {2056, 4150}, {21781, 4149}, {23700, 4237}, {29101, 4618}, {5070, 4269}, {27572, 4807}, {2193, 4167},
        {27200, 4272}, {28355, 4283}, {7855, 7844}, {26715, 4267}, {2039, 4141}, {3376, 4742}, {29873, 4298},
        {20790, 4803}, {2048, 4148}, {3388, 4284}, {28191, 4281}, {31370, 4313}, {2100, 4121}, {3006, 4619},
        {23030, 4230}, {22275, 4222}, {21036, 4210}, {24047, 4240}, {3414, 4757}, {2326, 4611}, {31256, 4312},
        {6677, 6668}, {32754, 4326}, {26915, 4269}, {2180, 9702}, {3763, 4258},
    };
    for (const auto& [grid, base] : grids) expected[grid] = base;
    std::vector<int> codes;
    for (const auto& [code, base] : expected) codes.push_back(code);
    const CRSIdentifier identifier;
    const ProjinfoTexts written = RunProjinfo(codes);
    for (const char* dialect : {"WKT1_ESRI", "WKT1_GDAL"}) {
        SCOPED_TRACE(dialect);
        const auto texts = PrjTexts(written, codes, dialect);
        ASSERT_GE(texts.size(), 500u);
        size_t found = 0;
        for (const auto& [code, crs] : texts) {
            const CRS_Summary s = identifier.IdentifyPrj(crs);
            if (s.crs_code == 0) continue;
            EXPECT_EQ(s.crs_code, expected[code]) << "EPSG:" << code << " " << crs.geographic_crs.name << " / " << crs.datum.name;
            ++found;
        }
        EXPECT_GE(found * 100, texts.size() * 98) << found << " of " << texts.size();
    }
}

// Projected grids of every method as ESRI writes them (names of its own, no codes): nearly all
// methods known by ESRI's names, most grids found by their parameters, never as another grid; a
// value moved by a metre matches nothing.
TEST(ProjectedCRSIdentifier, EsriTextsAreFoundByTheirParameters) {
    if (TestSupport::CommandOutput("command -v projinfo").empty()) GTEST_SKIP() << "projinfo is not installed";
    const std::string path = TestSupport::ReferenceDatabasePath();
    if (path.empty()) GTEST_SKIP() << "no EPSG reference database";
    const auto db = EPSG_DB::CreateReference(path, "");
    ASSERT_FALSE(db->IsInError()) << db->GetErrorText();
    const std::vector<int> grids = {27700, 2154, 3035, 32631, 25832, 31467, 28992, 2056, 21781, 23700, 29101, 5070,
                                    27572, 2193, 27200, 28355, 7855, 26715, 2039, 3376, 29873, 20790, 2048, 3388,
                                    28191, 31370, 2100, 3006, 23030, 22275, 21036, 24047, 3414, 2326, 31256, 6677,
                                    32754, 26915, 2180, 3763, 3395, 32661, 3032, 2986, 3575, 6932, 27572, 2062};
    std::vector<double> units;
    const auto texts = PrjTexts(RunProjinfo(grids), grids, "WKT1_ESRI", &units);
    ASSERT_GE(texts.size(), grids.size() - 4);
    const CRSIdentifier identifier;
    size_t found = 0, known = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto& [code, prj] = texts[i];
        SCOPED_TRACE(testing::Message() << "EPSG:" << code << " " << prj.projected_crs.name);
        ASSERT_EQ(prj.projected_crs.code, 0);
        if (prj.projection_method.code != 0) ++known;
        const int base = identifier.IdentifyPrj(prj).crs_code;
        const std::vector<std::int32_t> grids = MatchingProjectedCRSs(*db, prj, units[i], base);
        const int identified = grids.size() == 1 ? grids.front() : 0;
        if (identified == 0) continue;
        EXPECT_EQ(identified, code);
        ++found;
        Domain::ProjectionSummary moved = prj;
        for (Domain::ParmSummary& p : moved.parameters)
            if (p.uom_code == 9001) p.value = std::to_string(std::stod(p.value) + 1 / prj.linear_unit_factor);
        EXPECT_TRUE(MatchingProjectedCRSs(*db, moved, units[i], base).empty());
    }
    // Grids whose values another grid shares (UTM and TM zones, polar grids in two axis orders) are
    // rightly left unknown, and ESRI leaves out the skew angle of the oblique Mercators.
    EXPECT_GE(known, 45u);
    EXPECT_GE(found * 100, known * 75) << found << " of " << known;
}

namespace {

// A PROJ string's tokens that say where points go: the method and its values, the ellipsoid, the
// meridian and the unit; datum shifts and GDAL's way of naming the ellipsoid aside.
std::set<std::string> PlacingTokens(const std::string& proj) {
    std::set<std::string> tokens;
    std::istringstream in(proj);
    for (std::string token; in >> token;) {
        if (token.rfind("+towgs84=", 0) == 0 || token == "+type=crs" || token == "+no_defs") continue;
        if (token == "+datum=WGS84") token = "+ellps=WGS84";
        if (token == "+datum=NAD83") token = "+ellps=GRS80";
        tokens.insert(token);
    }
    return tokens;
}

}  // namespace

// The ".prj" text written for a CRS of the database (an export's) is read back by this program as
// that CRS, by its codes and its values, and by GDAL as the same system PROJ makes of the code.
TEST(ProjectedCRSIdentifier, PrjTextsWrittenForTheDatabasesCRSsReadBackAsThemselves) {
    const std::string path = TestSupport::ReferenceDatabasePath();
    if (path.empty()) GTEST_SKIP() << "no EPSG reference database";
    const auto db = EPSG_DB::CreateReference(path, "");
    ASSERT_FALSE(db->IsInError()) << db->GetErrorText();
    const bool gdal = !TestSupport::CommandOutput("command -v gdalsrsinfo").empty() &&
                      !TestSupport::CommandOutput("command -v projinfo").empty();
    const CRSIdentifier identifier;
    TestSupport::TempDir dir;
    for (const int code : {32631, 2154, 27572, 3994, 3395, 3068, 3375, 2056, 5070, 32661, 3031, 3413, 3035, 28992, 31467, 4326}) {
        SCOPED_TRACE(testing::Message() << "EPSG:" << code);
        const auto crs = db->GetCoordRefSysDAO()->Get(code);
        ASSERT_NE(crs, nullptr);
        const Domain::ProjectionSummary summary = MakePrjSummary(*crs);
        const std::string prj = dir.File(std::to_string(code) + ".prj");
        ASSERT_TRUE(App::Shapefiles::ShapeFileWriter::WritePrjFile(prj, summary, false));
        App::Shapefiles::ShapeFileReader reader("/nonexistent/x.shp", extents_struct());
        reader.ParsePrjText(TestSupport::ReadFileBytes(prj), "x.shp");
        const Domain::ProjectionSummary& back = reader.Projection;
        const bool projected = crs->IsProjected();
        EXPECT_EQ(back.projected_crs.code, projected ? code : 0);
        EXPECT_EQ(identifier.IdentifyPrj(back).crs_code, projected ? crs->base_crs->coord_ref_sys_code : code);
        if (projected) {
            EXPECT_TRUE(PrjMatchesDefinition(back, reader.AngularUnitFactor, MakeProjectionDefinition(*crs)));
            // Read as ESRI's texts are, without the codes, the values alone still say which grid it is.
            Domain::ProjectionSummary uncoded = back;
            uncoded.projected_crs.code = uncoded.geographic_crs.code = 0;
            const std::vector<std::int32_t> grids = MatchingProjectedCRSs(*db, uncoded, reader.AngularUnitFactor, 0);
            EXPECT_NE(std::find(grids.begin(), grids.end(), code), grids.end());
        }
        if (!gdal) continue;
        const std::string theirs = TestSupport::CommandOutput("projinfo -q -o PROJ EPSG:" + std::to_string(code));
        const std::string ours = TestSupport::CommandOutput("gdalsrsinfo -o proj4 '" + prj + "' 2>/dev/null");
        EXPECT_EQ(PlacingTokens(ours), PlacingTokens(theirs)) << ours << "\n" << theirs;
        EXPECT_NE(TestSupport::CommandOutput("gdalsrsinfo -o wkt2 '" + prj + "'").find("ID[\"EPSG\"," + std::to_string(code) + "]"),
                  std::string::npos);
    }
}
