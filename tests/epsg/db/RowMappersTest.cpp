/*
 * Runs the row mappers against scratch databases: an entity is inserted, read back by column
 * position and written again, and the table's text is compared with the expected row. A list of
 * cases drives this round trip for many entity types. The other tests cover what it cannot show:
 * empty texts, refused writes, texts outside a vocabulary, older row layouts and an update that
 * reaches several rows. A mapper is bound to a connection and a schema version, and the version
 * decides how the columns of a row are read, so column order is part of what is tested.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "db/SQLiteWrapper.h"
#include "epsg/AreaEntities.h"
#include "epsg/CoordOpEntities.h"
#include "epsg/CoordRefSys.h"
#include "epsg/CoordSysEntities.h"
#include "epsg/DatumEntities.h"
#include "epsg/db/EPSGSchema.h"
#include "epsg/db/RowMappers.h"
#include "epsg/UOM.h"

#include "EPSGTestDatabases.h"

using namespace Domain::EPSG;

namespace {

using EPSGTest::NewDatabase;

// Every row of the table as "a|b|c" lines in SQLite's text form.
std::string Rows(DB::SQLite& db, const std::string& table) {
    // The width is taken from the table itself, so a column added to the schema appears in the
    // text and breaks the expected rows until they are extended.
    const int columns = db.ExecuteScalar("select count(*) from pragma_table_info('" + table + "')");
    std::string text;
    auto result = db.Query("select * from " + table);
    if (!result)
        return text;
    // A result already stands on its first row when Query returns it, so the row is read before
    // Next is called; a plain while loop on Next would lose it.
    do {
        for (int c = 0; c < columns; ++c) {
            if (c)
                text += "|";
            text += result->ColumnText(c);
        }
        text += "\n";
    } while (result->Next());
    return text;
}

// Gives each metadata field its own text, so that two swapped columns change the row. The date
// must survive parsing and formatting to come out as the same text.
void Meta(Entity& e) {
    e.meta_data.remarks = "rm";
    e.meta_data.information_source = "is";
    e.meta_data.data_source = "ds";
    e.meta_data.revision_date = ParseRevisionDate("2024-02-29");
    e.meta_data.change_id = "ci";
    e.meta_data.deprecated = true;
}

// What Meta gives in a table that stores all six metadata columns in this order. Tables with
// another order or fewer columns spell out their row in the case.
const char* const kMeta = "rm|is|ds|2024-02-29|ci|1";

// The std::function hides the entity and mapper types, which lets cases for different tables stand
// in one vector.
struct MapperCase {
    std::string table;
    std::string expected;  // the one row the filled entity gives
    // Inserts the filled entity; then reads the row back, clears the table and inserts and updates
    // what was read. Returns false when a write failed.
    std::function<bool(DB::SQLite&)> round_trip;
};

// T and M are named by the caller, as they cannot be deduced from a lambda. A read_sql is needed
// only where the mapper expects other columns than the table has, or the same ones in another
// order.
template <class T, class M>
MapperCase Case(std::string table, std::function<void(T&)> fill, std::string expected,
                std::string read_sql = std::string()) {
    // Rows ends each line with a newline, so the expected row gets one too.
    MapperCase c{table, expected + "\n", nullptr};
    // Captured by value because the function runs long after the arguments of Case are gone.
    c.round_trip = [table, fill, read_sql](DB::SQLite& db) {
        M mapper(&db, SCHEMA_V11);
        T entity;
        fill(entity);
        if (!mapper.Insert(&entity))
            return false;
        auto result = db.Query(read_sql.empty() ? "select * from " + table : read_sql);
        if (!result)
            return false;
        // Starts from defaults, not from the filled entity: a column that ReadRow misses stays at
        // its default and shows up as a wrong value in the row written next.
        T read;
        mapper.ReadRow(*result, &read);
        // Ends the select before its table is cleared, so that no open statement still reads from
        // it.
        result.reset();
        db.Execute("delete from " + table);
        if (!mapper.Insert(&read))
            return false;
        // A mapper with no update statement passes here. For the others the update writes the same
        // values over the row just inserted, so a wrongly bound column changes the final text
        // although the insert was right.
        return mapper.GetUpdateSQL().empty() || mapper.Update(&read);
    };
    return c;
}

TEST(RowMappers, EveryTableRoundTripsThroughItsRow) {
    const std::vector<MapperCase> cases = {
        Case<CoordAxis, CoordAxis_DBMapper>("epsg_coordinateaxis", [](CoordAxis& e) {
            // The codes within the row all differ, so exchanging two of them in the mapper cannot
            // go unnoticed. The other cases with several codes follow the same pattern.
            e.coord_axis_code = 1; e.coord_sys_code = 2; e.coord_axis_name_code = 3;
            e.coord_axis_orientation = "north"; e.coord_axis_abbreviation = "N"; e.uom_code = 9001;
            e.coord_axis_order = 4;
        }, "1|2|3|north|N|9001|4"),
        Case<CoordAxisName, CoordAxisName_DBMapper>("epsg_coordinateaxisname", [](CoordAxisName& e) {
            e.coord_axis_name_code = 9906; e.coord_axis_name = "Northing"; e.description = "dsc"; Meta(e);
        }, std::string("9906|Northing|dsc|") + kMeta),
        Case<CoordOp, CoordOp_DBMapper>("epsg_coordoperation", [](CoordOp& e) {
            // Type index 1 is stored as the word transformation. In this table show_operation
            // stands before deprecated, and the two flags get opposite values: the row must end in
            // 0|1, where a swap would give 1|0.
            e.coord_op_code = 1; e.coord_op_name = "op"; e.coord_op_type = 1; e.source_crs_code = 2;
            e.target_crs_code = 3; e.coord_tfm_version = "v"; e.coord_op_variant = 4; e.area_of_use_code = 5;
            e.coord_op_scope = "sc"; e.coord_op_accuracy = 1.5; e.coord_op_method_code = 6;
            e.uom_code_source_coord_diff = 7; e.uom_code_target_coord_diff = 8; Meta(e); e.show_operation = false;
        }, "1|op|transformation|2|3|v|4|5|sc|1.5|6|7|8|rm|is|ds|2024-02-29|ci|0|1"),
        Case<CoordOpMethod, CoordOpMethod_DBMapper>("epsg_coordoperationmethod", [](CoordOpMethod& e) {
            e.coord_op_method_code = 9807; e.coord_op_method_name = "TM"; e.reverse_op = true;
            e.formula = "f"; e.example = "x"; Meta(e);
        }, std::string("9807|TM|1|f|x|") + kMeta),
        Case<CoordOpParm, CoordOpParm_DBMapper>("epsg_coordoperationparam", [](CoordOpParm& e) {
            // This table has no remarks column, so the rm set by Meta does not appear and kMeta
            // cannot be used.
            e.parameter_code = 8801; e.parameter_name = "lat"; e.description = "d"; Meta(e);
        }, "8801|lat|d|is|ds|2024-02-29|ci|1"),
        Case<CoordOpParmVal, CoordOpParmVal_DBMapper>("epsg_coordoperationparamvalue", [](CoordOpParmVal& e) {
            // The table starts with the operation code, while the mapper reads the parameter code
            // first and takes a sign reversal text as seventh column. The select puts the columns
            // in that order and supplies an empty text for the last one, which the table does not
            // hold.
            e.parameter_code = 8801; e.coord_op_code = 16031; e.coord_op_method_code = 9807;
            e.parameter_value = 2.5; e.param_value_file_ref = "f.gsb"; e.uom_code = 9102;
        }, "16031|9807|8801|2.5|f.gsb|9102",
            "select parameter_code, coord_op_code, coord_op_method_code, parameter_value, param_value_file_ref, "
            "uom_code, '' from epsg_coordoperationparamvalue"),
        Case<CoordRefSys, CoordRefSys_DBMapper>("epsg_coordinatereferencesystem", [](CoordRefSys& e) {
            // Kind 6 is stored as the word projected. Unlike the operations table, this layout
            // puts show_crs after deprecated, so its 0 follows the 1 that closes kMeta.
            e.coord_ref_sys_code = 1; e.coord_ref_sys_name = "c"; e.area_of_use_code = 2; e.coord_ref_sys_kind = 6;
            e.coord_sys_code = 3; e.datum_code = 4; e.base_crs_code = 5; e.projection_conv_code = 6;
            e.cmpd_horizcrs_code = 7; e.cmpd_vertcrs_code = 8; e.crs_scope = "s"; Meta(e); e.show_crs = false;
        }, std::string("1|c|2|projected|3|4|5|6|7|8|s|") + kMeta + "|0"),
        Case<CoordSys, CoordSys_DBMapper>("epsg_coordinatesystem", [](CoordSys& e) {
            // Type 0 is a listed entry, stored as cartesian, so a zero index must not be taken for
            // a missing type.
            e.coord_sys_code = 4400; e.coord_sys_name = "cs"; e.coord_sys_type = 0; e.dimension = 2; Meta(e);
        }, std::string("4400|cs|cartesian|2|") + kMeta),
        Case<Datum, Datum_DBMapper>("epsg_datum", [](Datum& e) {
            // Type 4 is stored as dynamic geodetic. The five columns from conventional_rs_code to
            // anchor_epoch follow the metadata, which is why kMeta stands in the middle of the
            // expected row.
            e.datum_code = 1; e.datum_name = "d"; e.datum_type = 4; e.origin_description = "o";
            e.realization_epoch = "r"; e.ellipsoid_code = 2; e.prime_meridian_code = 3; e.area_of_use_code = 4;
            e.datum_scope = "s"; Meta(e); e.conventional_rs_code = 5; e.publication_date = "p";
            e.frame_reference_epoch = 2010.5; e.realization_method_code = 6; e.anchor_epoch = 2020.25;
        }, std::string("1|d|dynamic geodetic|o|r|2|3|4|s|") + kMeta + "|5|p|2010.5|6|2020.25"),
        Case<DatumEnsembleMember, DatumEnsembleMember_DBMapper>("epsg_datumensemblemember",
            [](DatumEnsembleMember& e) { e.datum_ensemble_code = 6326; e.datum_code = 1166; e.datum_sequence = 2; },
            "6326|1166|2"),
        Case<Ellipsoid, Ellipsoid_DBMapper>("epsg_ellipsoid", [](Ellipsoid& e) {
            // SQLite's text form of a real zero is 0.0, while an integer zero would read 0; the
            // expected text thus also tells that the axis is stored as a real.
            e.ellipsoid_code = 7030; e.ellipsoid_name = "WGS 84"; e.semi_major_axis = 6378137.5; e.uom_code = 9001;
            e.inv_flattening = 298.25; e.semi_minor_axis = 0; e.ellipsoid_shape = true; Meta(e);
        }, std::string("7030|WGS 84|6378137.5|9001|298.25|0.0|1|") + kMeta),
        Case<Extent, Extent_DBMapper>("epsg_extent", [](Extent& e) {
            // The bounds are stored in the order south, west, north, east. Whole degrees read
            // -90.0 and 90.0 because they are reals, while iso_n_code is a text and stays 36.
            e.extent_code = 1262; e.extent_name = "World"; e.extent_description = "w"; e.bbox_south_bound_lat = -90;
            e.bbox_west_bound_lon = -180.5; e.bbox_north_bound_lat = 90; e.bbox_east_bound_lon = 180.5;
            e.area_polygon_file_ref = "p"; e.iso_a2_code = "A2"; e.iso_a3_code = "A3"; e.iso_n_code = "36";
            e.vertical_extent_min = 1.5; e.vertical_extent_max = 2.5; e.vertical_extent_crs_code = 5714;
            e.temporal_extent_begin = "b"; e.temporal_extent_end = "e"; Meta(e);
        }, std::string("1262|World|w|-90.0|-180.5|90.0|180.5|p|A2|A3|36|1.5|2.5|5714|b|e|") + kMeta),
        Case<PrimeMeridian, PrimeMeridian_DBMapper>("epsg_primemeridian", [](PrimeMeridian& e) {
            e.prime_meridian_code = 8901; e.prime_meridian_name = "Greenwich"; e.greenwich_longitude = 2.5;
            e.uom_code = 9102; Meta(e);
        }, std::string("8901|Greenwich|2.5|9102|") + kMeta),
        Case<Scope, Scope_DBMapper>("epsg_scope", [](Scope& e) { e.scope_code = 1024; e.scope = "Not known."; Meta(e); },
                                    std::string("1024|Not known.|") + kMeta),
        Case<UOM, UOM_DBMapper>("epsg_unitofmeasure", [](UOM& e) {
            // Type 0 is stored as length. The factor 0.3048 has no exact binary form, yet SQLite's
            // text form gives it back with these four decimals.
            e.uom_code = 9002; e.unit_of_meas_name = "foot"; e.unit_of_meas_type = 0; e.target_uom_code = 9001;
            e.factor_b = 0.3048; e.factor_c = 1; Meta(e);
        }, std::string("9002|foot|length|9001|0.3048|1.0|") + kMeta),
        Case<Usage, Usage_DBMapper>("epsg_usage", [](Usage& e) {
            // A usage names its object by table and code together, and it carries no metadata.
            e.usage_code = 1; e.object_table_name = "epsg_datum"; e.object_code = 2; e.extent_code = 3;
            e.scope_code = 4;
        }, "1|epsg_datum|2|3|4"),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // A new database for each case keeps rows of one case out of the next. A refused write
        // ends the whole test, whereas a wrong row is reported and the remaining cases still run.
        auto db = NewDatabase();
        ASSERT_TRUE(c.round_trip(*db));
        EXPECT_EQ(Rows(*db, c.table), c.expected);
    }
}

TEST(RowMappers, EmptyTextsAreStoredAsEmptyNotNull) {
    auto db = NewDatabase();
    UOM_DBMapper mapper(db.get(), SCHEMA_V11);
    UOM unit;
    unit.uom_code = 9001;
    unit.unit_of_meas_name = "metre";
    unit.meta_data.remarks.clear();
    unit.meta_data.change_id.clear();
    ASSERT_TRUE(mapper.Insert(&unit));
    // In SQL a NULL is not equal to an empty text, so a row with NULL in either column would not
    // be counted and the result would be 0.
    EXPECT_EQ(db->ExecuteScalar("select count(*) from epsg_unitofmeasure where remarks = '' and change_id = ''"), 1);
}

TEST(RowMappers, WritesThatSQLiteRefusesAnswerFalse) {
    auto db = NewDatabase();
    UOM_DBMapper mapper(db.get(), SCHEMA_V11);
    UOM unit;
    unit.uom_code = 9001;
    ASSERT_TRUE(mapper.Insert(&unit));
    EXPECT_FALSE(mapper.Insert(&unit));  // duplicate key
    // The refused insert must neither add a second row nor remove the first.
    EXPECT_EQ(db->ExecuteScalar("select count(*) from epsg_unitofmeasure"), 1);

    Area_DBMapper areas(db.get(), SCHEMA_V9);
    Area area;
    // These writes answer false as well instead of throwing, so a caller that ignores the return
    // value does not learn that nothing was stored.
    EXPECT_FALSE(areas.Insert(&area));
    EXPECT_FALSE(areas.Update(&area));
    CoordOpParmVal_DBMapper values(db.get(), SCHEMA_V11);
    CoordOpParmVal value;
    EXPECT_FALSE(values.Update(&value));

    db->Execute("drop table epsg_unitofmeasure");
    EXPECT_FALSE(mapper.Update(&unit));  // the statement does not prepare
}

// A kind or type text outside its vocabulary reads as -1 and is written back as it was stored.
TEST(RowMappers, UnlistedVocabularyTextSurvivesASave) {
    auto db = NewDatabase();
    db->Execute("insert into epsg_coordinatereferencesystem values (1,'c',0,'derived',0,0,0,0,0,0,'','','','x',"
                "'2020-01-01','',0,1)");
    CoordRefSys_DBMapper mapper(db.get(), SCHEMA_V11);
    CoordRefSys crs;
    {
        auto result = db->Query("select * from epsg_coordinatereferencesystem");
        ASSERT_TRUE(result);
        mapper.ReadRow(*result, &crs);
    }
    // The index -1 cannot say which word was stored, so the entity has to carry the text itself;
    // otherwise the writes below could not give derived back.
    EXPECT_EQ(crs.coord_ref_sys_kind, -1);
    crs.coord_ref_sys_name = "renamed";
    ASSERT_TRUE(mapper.Update(&crs));
    // The update has already been made from this entity. Clearing the row and inserting it again
    // puts the insert statement to the same test, since the text compared below comes from the
    // insert alone.
    db->Execute("delete from epsg_coordinatereferencesystem");
    ASSERT_TRUE(mapper.Insert(&crs));
    EXPECT_EQ(Rows(*db, "epsg_coordinatereferencesystem"), "1|renamed|0|derived|0|0|0|0|0|0||||x|2020-01-01||0|1\n");
}

// Older layouts: a version-9 CRS keeps show_crs before deprecated, a version-9 datum row ends after
// its metadata and a version-10 datum has no anchor_epoch.
TEST(RowMappers, OlderLayoutsReadByPosition) {
    DB::SQLite db(":memory:", DB::SQLite::ReadWrite);
    // Most columns have neutral names such as c1, so a mapper that looked them up by name would
    // find nothing. Only the order of the values gives them their meaning.
    db.ExecuteUTF8(
        "create table epsg_coordinatereferencesystem (c1,c2,c3,c4,c5,c6,c7,c8,c9,c10,c11,c12,c13,c14,c15,c16,"
        "show_crs,deprecated);"
        "insert into epsg_coordinatereferencesystem values (4326,'WGS 84',1262,'geographic 2D',6422,6326,0,0,0,0,"
        "'s','','','EPSG','2020-03-14','',0,1);"
        "create table epsg_datum (c1,c2,c3,c4,c5,c6,c7,c8,c9,c10,c11,c12,c13,c14,c15);"
        "insert into epsg_datum values (6326,'WGS84','geodetic','','',7030,8901,1262,'s','','','EPSG',"
        "'2020-03-14','',1);");
    CoordRefSys crs;
    {
        CoordRefSys_DBMapper mapper(&db, SCHEMA_V9);
        auto result = db.Query("select * from epsg_coordinatereferencesystem");
        mapper.ReadRow(*result, &crs);
    }
    // The row ends in 0,1, which is show_crs and then deprecated in this layout. Read in the newer
    // order, both flags would come out the other way round.
    EXPECT_FALSE(crs.show_crs);
    EXPECT_TRUE(crs.meta_data.deprecated);
    EXPECT_EQ(crs.coord_ref_sys_kind, 3);

    Datum datum;
    // A marker value: the row has 15 columns and this field would come after them, so ReadRow must
    // leave it as it was. An entity that is reused for reading therefore keeps old values in such
    // fields.
    datum.conventional_rs_code = 77;
    {
        Datum_DBMapper mapper(&db, SCHEMA_V9);
        auto result = db.Query("select * from epsg_datum");
        mapper.ReadRow(*result, &datum);
    }
    EXPECT_EQ(datum.ellipsoid_code, 7030);
    EXPECT_TRUE(datum.meta_data.deprecated);
    EXPECT_EQ(datum.conventional_rs_code, 77);  // never read past the row's end

    // Here the table has all 20 columns, with 9.5 in the last one, but the mapper is told the
    // layout is version 10. The version and not the width of the row decides, so the marker -1 in
    // anchor_epoch must survive while the column before it is read.
    DB::SQLite v10(":memory:", DB::SQLite::ReadWrite);
    v10.ExecuteUTF8(SchemaScript());
    v10.Execute("insert into epsg_datum values (1,'d','geodetic','','',0,0,0,'s','','','EPSG','2020-01-01','',0,"
                "5,'p',2.5,6,9.5)");
    Datum_DBMapper mapper(&v10, SCHEMA_V10);
    Datum v10_datum;
    v10_datum.anchor_epoch = -1;
    auto result = v10.Query("select * from epsg_datum");
    mapper.ReadRow(*result, &v10_datum);
    EXPECT_EQ(v10_datum.realization_method_code, 6);
    EXPECT_EQ(v10_datum.anchor_epoch, -1);
}

TEST(RowMappers, SignReversalIsExactlyYes) {
    DB::SQLite db(":memory:", DB::SQLite::ReadWrite);
    CoordOpParmVal_DBMapper mapper(&db, SCHEMA_V11);
    // The comparison is case-sensitive, and a NULL counts as no reversal.
    for (const auto& [text, expected] : std::vector<std::pair<std::string, bool>>{
             {"'Yes'", true}, {"'yes'", false}, {"'No'", false}, {"''", false}, {"NULL", false}}) {
        // A select of literals stands in for a table row: the first six columns are filler, and
        // the seventh is the one under test. ReadRow needs only a result, so the database can stay
        // without tables.
        auto result = db.Query("select 1, 2, 3, 4.0, '', 9001, " + text);
        CoordOpParmVal value;
        mapper.ReadRow(*result, &value);
        EXPECT_EQ(value.param_sign_reversal, expected) << text;
    }
}

// The update finds its rows by datum_code alone and writes the ensemble code and the sequence.
// Both rows of datum 1166 therefore become 9|1166|7, whatever ensemble they belonged to, and the
// row of 1152 keeps its values.
TEST(RowMappers, EnsembleMemberUpdateRewritesEveryRowOfTheMember) {
    auto db = NewDatabase();
    db->ExecuteUTF8("insert into epsg_datumensemblemember values (6326, 1166, 1);"
                    "insert into epsg_datumensemblemember values (6327, 1166, 2);"
                    "insert into epsg_datumensemblemember values (6326, 1152, 3);");
    DatumEnsembleMember_DBMapper mapper(db.get(), SCHEMA_V11);
    DatumEnsembleMember member;
    member.datum_code = 1166;
    member.datum_ensemble_code = 9;
    member.datum_sequence = 7;
    ASSERT_TRUE(mapper.Update(&member));
    EXPECT_EQ(Rows(*db, "epsg_datumensemblemember"), "9|1166|7\n9|1166|7\n6326|1152|3\n");
}

}  // namespace
