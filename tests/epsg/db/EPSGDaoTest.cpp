/*
 * Exercises the EPSG DAO layer at three levels: code navigation and summaries through a bare
 * `TableDAO`, the same queries over a read-only reference dataset, and loading, caching, saving
 * and deleting of entities through the unit and ellipsoid DAOs. Apart from the reference tests,
 * each test starts from a new database, puts rows in with raw SQL, calls a DAO and often counts
 * rows with SQL again, so that a cached object can't hide what was stored. Small helpers make the
 * rest observable: a statement counter, a recording observer, a view that fails part way and a DAO
 * that fails on request. The DAOs work on a raw connection pointer, so the connection has to
 * outlive them.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>

#include "db/SQLiteWrapper.h"
#include "epsg/db/EPSGDao.h"
#include "epsg/db/EPSGDaoEllipsoid.h"
#include "epsg/db/EPSGDaoUOM.h"
#include "epsg/db/EPSGEntityDao.h"
#include "epsg/db/EPSGSchema.h"
#include "epsg/db/EPSG_DB.h"
#include "support/TestSupport.h"

#include "EPSGTestDatabases.h"

using namespace Domain::EPSG;

namespace {

using EPSGTest::NewDatabase;

// A DAO of any table on the base alone.
class TableDAO : public EPSG_DAO {
public:
    // `base` is the user code expected when the table has none yet, 45000 for units and 40000 for
    // CRSs below. An empty `description_column` stands for a table without one, as with the units.
    TableDAO(DB::SQLite* connection, const std::string& table, const std::string& code_column,
             const std::string& name_column, const std::string& description_column, bool has_deprecated, int base)
        : EPSG_DAO(connection, table, code_column, name_column, description_column, has_deprecated, base) {}
    // This class keeps no entities, so there is nothing to drop.
    void ClearCache() override {}
};

// The values are positional and must follow the column order of the table. Each unit is its own
// target with factors of 1, so code 5 gives (5,'u5','length',5,1,1,...) and no row depends on
// another.
void InsertUnits(DB::SQLite& db, const std::vector<int>& codes) {
    for (int code : codes)
        db.Execute("insert into epsg_unitofmeasure values (" + std::to_string(code) + ",'u" + std::to_string(code) +
                   "','length'," + std::to_string(code) + ",1,1,'','','EPSG','2020-01-01','',0)");
}

// Rows differ in their code alone; they share the name 'c' and the kind 'projected', which is
// enough for the tests of code order.
void InsertCRSs(DB::SQLite& db, const std::vector<int>& codes) {
    for (int code : codes)
        db.Execute("insert into epsg_coordinatereferencesystem values (" + std::to_string(code) +
                   ",'c',0,'projected',0,0,0,0,0,0,'','','','EPSG','2020-01-01','',0,1)");
}

// Counts the statements SQLite starts on a connection.
class StatementCounter {
public:
    // SQLite keeps one trace callback per connection and gets a raw `this`, so a second counter on
    // the same connection would displace the first, and a counter must go before its connection
    // closes.
    explicit StatementCounter(DB::SQLite& db) : handle(db.Handle()) {
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &StatementCounter::Trace, this);
    }
    // Without this, the next statement on the connection would call `Trace` with a pointer to a
    // destroyed counter.
    ~StatementCounter() { sqlite3_trace_v2(handle, 0, nullptr, nullptr); }
    int count = 0;

private:
    static int Trace(unsigned, void* self, void*, void*) {
        ++static_cast<StatementCounter*>(self)->count;
        return 0;
    }
    sqlite3* handle;
};

// Keeps repeats and their order, so a test can check how often it was told as well as of what.
struct DAORecorder : EPSG_DAO_Observer {
    void OnEntityChanged(EntityType type) override { seen.push_back(type); }
    std::vector<EntityType> seen;
};

// --- DAO base ----------------------------------------------------------------------------------

TEST(EPSGDao, NavigationOverEmptyAndSmallTables) {
    auto db = NewDatabase();
    TableDAO units(db.get(), "epsg_unitofmeasure", "uom_code", "unit_of_meas_name", "", true, 45000);
    // In an empty table 0, the value that also means "no such code", counts as both first and
    // last, while a real code such as 5 is not first.
    EXPECT_TRUE(units.IsFirstCode(0));
    EXPECT_TRUE(units.IsLastCode(0));
    EXPECT_FALSE(units.IsFirstCode(5));
    EXPECT_EQ(units.GetNextCode(5), 0);
    EXPECT_EQ(units.GetPreviousCode(5), 0);
    EXPECT_EQ(units.GetNextUserCode(), 45000);

    InsertUnits(*db, {1, 5, 9});
    EXPECT_EQ(units.GetNextCode(5), 9);
    EXPECT_EQ(units.GetNextCode(9), 0);
    EXPECT_EQ(units.GetPreviousCode(1), 0);
    // The starting code need not be stored: from 100 the nearest lower code is 9.
    EXPECT_EQ(units.GetPreviousCode(100), 9);
    EXPECT_TRUE(units.IsFirstCode(1));
    EXPECT_TRUE(units.IsLastCode(9));
    EXPECT_TRUE(units.CodeExists(5));
    EXPECT_FALSE(units.CodeExists(6));
}

TEST(EPSGDao, CRSCodesAboveTheUserRangeAreNotLast) {
    auto db = NewDatabase();
    TableDAO crs(db.get(), "epsg_coordinatereferencesystem", "coord_ref_sys_code", "coord_ref_sys_name",
                 "coord_ref_sys_kind", true, 40000);
    InsertCRSs(*db, {4326, 32766, 60000000, 65000000});
    // 60000000 and 65000000 are stored but passed over when the last code is sought, so 32766
    // counts as last. `GetNextCode` does not pass over them and steps from 32766 to 60000000.
    EXPECT_TRUE(crs.IsLastCode(32766));
    EXPECT_FALSE(crs.IsLastCode(65000000));
    EXPECT_EQ(crs.GetNextCode(32766), 60000000);
    // 70000001 lies above the codes that are passed over, so it takes the place of 32766 as the
    // last code.
    InsertCRSs(*db, {70000001});
    EXPECT_TRUE(crs.IsLastCode(70000001));
    EXPECT_FALSE(crs.IsLastCode(32766));
}

TEST(EPSGDao, NextUserCode) {
    struct Case {
        std::vector<int> codes;
        int expected;
    };
    // The cases fix the user range at 33000 to 59999999. The highest code in it plus one is taken,
    // so 45012 gives 45013 although 60000005 is stored too. 32998 and 32999 lie below the range,
    // which leaves it empty and yields the base 45000.
    for (const auto& c : std::vector<Case>{{{100, 32998}, 45000},
                                           {{33000}, 33001},
                                           {{45012, 60000005}, 45013},
                                           {{32999}, 45000},
                                           // the top of the range taken: the lowest gap in it
                                           {{59999999}, 33000},
                                           {{33000, 33001, 33003, 59999999}, 33002}}) {
        auto db = NewDatabase();
        InsertUnits(*db, c.codes);
        TableDAO units(db.get(), "epsg_unitofmeasure", "uom_code", "unit_of_meas_name", "", true, 45000);
        // The first code of the case is printed on failure, since the loop gives no other hint
        // which case broke.
        EXPECT_EQ(units.GetNextUserCode(), c.expected) << c.codes.front();
    }
}

TEST(EPSGDao, SummariesOrderOnlyWithAWhereClause) {
    auto db = NewDatabase();
    TableDAO crs(db.get(), "epsg_coordinatereferencesystem", "coord_ref_sys_code", "coord_ref_sys_name",
                 "coord_ref_sys_kind", true, 40000);
    // The comparison is exact, down to the doubled spaces, so any change to how the SQL is put
    // together shows up here.
    EXPECT_EQ(crs.GetSummarySQL(" where lower(coord_ref_sys_kind) = 'projected'"),
              "select coord_ref_sys_code,coord_ref_sys_name, deprecated , coord_ref_sys_kind as description  from "
              "epsg_coordinatereferencesystem  where lower(coord_ref_sys_kind) = 'projected' order by "
              "coord_ref_sys_code");
    EXPECT_EQ(crs.GetSummarySQL("").find("order by"), std::string::npos);
    // An upper-case WHERE has to be recognised as well, or the ordering would be lost.
    EXPECT_NE(crs.GetSummarySQL(" WHERE deprecated = 0").find("order by coord_ref_sys_code"), std::string::npos);

    // Code 2 goes in before code 1, so the ordered result below can't come from insertion order.
    // Its deprecated value of 2 checks that a non-zero number other than 1 also reads as true.
    db->Execute("insert into epsg_unitofmeasure values (2,'b','length',2,1,1,'','','EPSG','2020-01-01','',2)");
    db->Execute("insert into epsg_unitofmeasure values (1,'a','length',1,1,1,'','','EPSG','2020-01-01','',0)");
    TableDAO units(db.get(), "epsg_unitofmeasure", "uom_code", "unit_of_meas_name", "", true, 45000);
    // Three stale entries go in and two rows come out, which shows that the vector is replaced and
    // not appended to.
    std::vector<EntitySummary> rows(3);
    units.GetSummaries(rows, SimpleFilter(0));
    ASSERT_EQ(rows.size(), 2u);
    units.GetSummaries(rows, FilterFieldByString("unit_of_meas_type", "length"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].code, 1);
    EXPECT_FALSE(rows[0].deprecated);
    EXPECT_TRUE(rows[1].deprecated);
    EXPECT_EQ(rows[1].name, "b");
}

TEST(EPSGDao, ObserversAreToldOncePerRegistration) {
    auto db = NewDatabase();
    TableDAO units(db.get(), "epsg_unitofmeasure", "uom_code", "unit_of_meas_name", "", true, 45000);
    DAORecorder recorder;
    // Registering the same observer twice is not merged into one entry, so a single change reaches
    // it twice.
    units.AddObserver(&recorder);
    units.AddObserver(&recorder);
    units.NotifyChanged(EntityType::UOM);
    EXPECT_EQ(recorder.seen, (std::vector<EntityType>{EntityType::UOM, EntityType::UOM}));
}

// --- Against the reference dataset -----------------------------------------------------------------

class ReferenceCRS : public ::testing::Test {
protected:
    // `GTEST_SKIP` returns from `SetUp` and keeps the test body from running, so the tests may use
    // `db` and `crs` without a null check.
    void SetUp() override {
        const std::string path = TestSupport::ReferenceDatabasePath();
        if (path.empty())
            GTEST_SKIP() << "no EPSG reference database";
        db = std::make_unique<DB::SQLite>(path, DB::SQLite::ReadOnly);
        crs = std::make_unique<TableDAO>(db.get(), "epsg_coordinatereferencesystem", "coord_ref_sys_code",
                                         "coord_ref_sys_name", "coord_ref_sys_kind", true, 40000);
    }
    // Declared before `crs` so that it is destroyed after it; the DAO points to this connection.
    std::unique_ptr<DB::SQLite> db;
    std::unique_ptr<TableDAO> crs;
};

TEST_F(ReferenceCRS, SummariesAndNavigation) {
    std::vector<EntitySummary> all;
    crs->GetAllSummaries(all);
    // This count, like the others in the reference tests, belongs to one particular dataset and
    // has to change along with it.
    ASSERT_EQ(all.size(), 7117u);
    std::vector<EntitySummary> projected;
    // Both filters must hold at once: the rows that come back are projected and also not
    // deprecated.
    crs->GetSummaries(projected, CombinedFilter(SimpleFilter(4), SimpleFilter(30)));
    // An empty result would let the loop pass without checking anything and make `front()` below
    // undefined.
    ASSERT_FALSE(projected.empty());
    for (const auto& s : projected) {
        ASSERT_EQ(s.description, "projected");
        ASSERT_FALSE(s.deprecated);
    }
    EXPECT_LT(projected.front().code, projected.back().code);

    EXPECT_TRUE(crs->IsFirstCode(2000));
    EXPECT_EQ(crs->GetNextCode(2000), 2001);
    EXPECT_TRUE(crs->IsLastCode(32766));
    EXPECT_GT(crs->GetNextCode(32766), 60000000);  // navigation itself excludes nothing
    EXPECT_EQ(crs->GetPreviousCode(2000), 0);
    // 0 means that no user code exists. The codes above 60000000 in this dataset don't count as
    // user codes, so the next one is the base 40000.
    EXPECT_EQ(crs->GetLastUserCode(), 0);
    EXPECT_EQ(crs->GetNextUserCode(), 40000);
}

TEST_F(ReferenceCRS, NameWithAnApostropheIsBoundNotQuoted) {
    std::vector<EntitySummary> found;
    crs->GetSummaries(found, FilterByExactCRSName("Cote d'Ivoire"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].code, 4226);
    // `found` still holds one row from the search before; a count of 2 and not 3 shows that it was
    // emptied first.
    crs->GetSummaries(found, FilterByPartialCRSNameOrCode("M'poraloko /"));
    EXPECT_EQ(found.size(), 2u);
    // Text that would end the literal and add a clause finds nothing and harms nothing.
    crs->GetSummaries(found, FilterByExactCRSName("x' or '1'='1"));
    EXPECT_TRUE(found.empty());
}

TEST_F(ReferenceCRS, PartialCodeFindsCodesAndNames) {
    std::vector<EntitySummary> found;
    // The digits may stand anywhere in the code: 4326 ends with them and 32631 begins with them.
    crs->GetSummaries(found, FilterByPartialCRSNameOrCode("326"));
    EXPECT_EQ(found.size(), 103u);
    auto has = [&](int code) {
        for (const auto& s : found)
            if (s.code == code)
                return true;
        return false;
    };
    EXPECT_TRUE(has(4326));
    EXPECT_TRUE(has(32631));
}

TEST_F(ReferenceCRS, TypedWildcardsMatchThemselves) {
    DB::SQLite* connection = db.get();
    // `%` and `_` are wildcards in LIKE. Taken as a pattern, "3_6" would also match the "326" in
    // 4326, where a literal search must not.
    for (const std::string text : {"%", "_", "\\", "3_6", "(%"}) {
        SCOPED_TRACE(text);
        DB::SQLiteFilter needle;
        // The text is added twice because the query has two placeholders, one for the name and one
        // for the code.
        needle.AddValue(text).AddValue(text);
        // `instr` knows no wildcards, so it gives an independent literal count to hold the filter
        // against.
        const int literal = connection->ExecuteScalarFiltered(
            "select count(*) from epsg_coordinatereferencesystem where instr(lower(coord_ref_sys_name), lower(?)) > 0 "
            "or instr(coord_ref_sys_code, ?) > 0",
            needle);
        std::vector<EntitySummary> found;
        crs->GetSummaries(found, FilterByPartialCRSNameOrCode(text));
        EXPECT_EQ(static_cast<int>(found.size()), literal);
    }
    std::vector<EntitySummary> all;
    crs->GetAllSummaries(all);
    std::vector<EntitySummary> percent;
    // Taken as a wildcard, "%" would match each row and the two sizes would be equal.
    crs->GetSummaries(percent, FilterByPartialCRSNameOrCode("%"));
    EXPECT_LT(percent.size(), all.size());
}

// Replaces the unit table by a view whose second row fails to step, as a damaged page would.
void FailOnSecondUnitRow(DB::SQLite& db) {
    // The function raises an error for 9002, the middle one of the fixture's units, and returns 1
    // for other codes. A read therefore starts well and breaks while rows are being stepped, not
    // when the statement is prepared.
    sqlite3_create_function(
        db.Handle(), "second_row_fails", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* context, int, sqlite3_value** values) {
            if (sqlite3_value_int(values[0]) == 9002)
                sqlite3_result_error(context, "disk I/O error", -1);
            else
                sqlite3_result_int(context, 1);
        },
        nullptr, nullptr);
    // The view takes over the old table name and its columns, so the DAO's own SQL runs unchanged
    // and reaches the failing function through the where clause.
    db.ExecuteUTF8("alter table epsg_unitofmeasure rename to stored_units;"
                   "create view epsg_unitofmeasure as select * from stored_units where second_row_fails(uom_code);");
}

// --- Entity DAO template -------------------------------------------------------------------------

// A unit DAO whose writes and dependent deletes can be made to fail after they touched the database.
class FlakyUOMDAO : public EPSG_Entity_DAO<UOM> {
public:
    explicit FlakyUOMDAO(DB::SQLite* connection)
        : EPSG_Entity_DAO(connection, "epsg_unitofmeasure", "uom_code", "unit_of_meas_name", "", true, 45000,
                          std::make_unique<UOM_DBMapper>(connection, SCHEMA_V11)) {}
    // Both flags start off, so the DAO behaves normally until a test sets one.
    bool fail_insert = false;
    bool fail_dependents = false;

protected:
    void ResolveReferences(UOM*) override {}
    bool Update(UOM* e) override { return GetMapper().Update(e); }
    // The mapper runs first, so the row is already in the table when failure is reported. With the
    // operands swapped nothing would be written, and a missing rollback would go unnoticed.
    bool Insert(UOM* e) override { return GetMapper().Insert(e) && !fail_insert; }
    bool DeleteDependents(int code) override {
        // The ellipsoids are really deleted before the flag is looked at, so a reported failure
        // leaves something that has to be undone.
        connection->Execute("delete from epsg_ellipsoid where uom_code = " + std::to_string(code));
        return !fail_dependents;
    }
};

class EntityDAO : public ::testing::Test {
protected:
    void SetUp() override {
        db = NewDatabase();
        units = std::make_unique<UOM_EPSG_DAO>(db.get(), SCHEMA_V11);
        // The ellipsoid DAO is given the unit DAO, which lets both hand out the same unit objects.
        ellipsoids = std::make_unique<Ellipsoid_EPSG_DAO>(db.get(), SCHEMA_V11, units.get());
        units->AddObserver(&recorder);
        // The metre is its own target and both feet refer to it. Their factors are a pair: 0.3048
        // over 1 for the foot, 12 over 39.37 for the US foot, about 0.3048006 metres. The
        // ellipsoid uses the metre and leaves one measure NULL.
        db->ExecuteUTF8(
            "insert into epsg_unitofmeasure values (9001,'metre','length',9001,1,1,'','','EPSG','2020-01-01','',0);"
            "insert into epsg_unitofmeasure values (9002,'foot','length',9001,0.3048,1,'','','EPSG','2020-01-01',"
            "'',0);"
            "insert into epsg_unitofmeasure values (9003,'US foot','length',9001,12,39.37,'','','EPSG','2020-01-01',"
            "'',0);"
            "insert into epsg_ellipsoid values (7030,'WGS 84',6378137,9001,298.257223563,NULL,1,'','','EPSG',"
            "'2020-01-01','',0);");
    }
    // Counts in the table itself, past any cache.
    int Units() { return db->ExecuteScalar("select count(*) from epsg_unitofmeasure"); }

    // Comes first so that it is destroyed last, after the DAOs that point to it.
    std::unique_ptr<DB::SQLite> db;
    std::unique_ptr<UOM_EPSG_DAO> units;
    std::unique_ptr<Ellipsoid_EPSG_DAO> ellipsoids;
    DAORecorder recorder;
};

TEST_F(EntityDAO, ACacheHitCostsNoQuery) {
    // Created after `SetUp`, so the inserts of the fixture are not counted.
    StatementCounter counter(*db);
    // Code 0 is answered with null before any statement is run.
    EXPECT_EQ(units->Get(0), nullptr);
    EXPECT_EQ(counter.count, 0);
    auto foot = units->Get(9002);  // the foot, then its base unit
    ASSERT_TRUE(foot);
    const int after_first = counter.count;
    EXPECT_EQ(after_first, 2);
    EXPECT_EQ(units->Get(9002), foot);
    // The base unit fetched along with the foot was cached too, so asking for it adds nothing to
    // the count.
    EXPECT_EQ(units->Get(9001), foot->target_uom);
    EXPECT_EQ(counter.count, after_first);

    auto wgs84 = ellipsoids->Get(7030);
    ASSERT_TRUE(wgs84);
    EXPECT_EQ(wgs84->uom, foot->target_uom);  // one shared unit per code across DAOs
    // The NULL in the row reads as 0.
    EXPECT_EQ(wgs84->semi_minor_axis, 0);
}

TEST_F(EntityDAO, BaseUnitNamesItselfAndMissingTargetStaysNull) {
    auto metre = units->Get(9001);
    ASSERT_TRUE(metre);
    // A unit that is its own target stores no reference, as an owning pointer to itself would keep
    // it alive for good. `GetTargetUOM` falls back to the unit itself.
    EXPECT_EQ(metre->target_uom, nullptr);
    EXPECT_EQ(metre->GetTargetUOM(), metre.get());
    // Target 5 does not exist; the unit still loads, just without a target.
    db->Execute("insert into epsg_unitofmeasure values (9004,'x','length',5,1,1,'','','EPSG','2020-01-01','',0)");
    EXPECT_EQ(units->Get(9004)->target_uom, nullptr);
}

TEST_F(EntityDAO, UnitsNamingEachOtherDoNotRecurseForever) {
    db->ExecuteUTF8("insert into epsg_unitofmeasure values (1,'a','length',2,1,1,'','','EPSG','2020-01-01','',0);"
                    "insert into epsg_unitofmeasure values (2,'b','length',1,1,1,'','','EPSG','2020-01-01','',0);");
    // Loading 1 loads 2, which names 1 again. The chain is cut there, so 2 is left without a
    // target, and the two units don't own each other.
    auto a = units->Get(1);
    ASSERT_TRUE(a);
    ASSERT_TRUE(a->target_uom);
    EXPECT_EQ(a->target_uom->target_uom, nullptr);
}

TEST_F(EntityDAO, AHeldEntityKeepsItsReferencesThroughACacheClear) {
    auto foot = units->Get(9002);
    // The clear drops the cache's own hold alone. The foot still owns its base unit, while a new
    // `Get` builds another object.
    units->ClearCache();
    ASSERT_TRUE(foot->target_uom);
    EXPECT_EQ(foot->target_uom->uom_code, 9001);
    EXPECT_NE(units->Get(9002), foot);
}

TEST_F(EntityDAO, AnImpossibleRevisionDateIsReportedForItsRowAndTheRestReads) {
    db->Execute("update epsg_unitofmeasure set revision_date = '2021-02-30' where uom_code = 9002");
    std::vector<std::shared_ptr<UOM>> list;
    ASSERT_NO_THROW(units->GetAll(list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FALSE(list[0]->HasIntegrityErrors());
    EXPECT_EQ(FormatRevisionDate(list[2]->meta_data.revision_date), "2020-01-01");
    // The bad date yields one error that quotes the stored text, and the field falls back to
    // 0001-01-01. The rows before and after it are unaffected.
    ASSERT_EQ(list[1]->GetIntegrityErrors().size(), 1u);
    EXPECT_NE(list[1]->GetIntegrityErrors()[0].find("'2021-02-30'"), std::string::npos);
    EXPECT_EQ(FormatRevisionDate(list[1]->meta_data.revision_date), "0001-01-01");

    // Saved back unchanged, the stored text stays; a date set by the user replaces it.
    ASSERT_TRUE(units->Save(list[1]));
    EXPECT_EQ(db->ExecuteScalar("select count(*) from epsg_unitofmeasure where revision_date = '2021-02-30'"), 1);
    list[1]->meta_data.revision_date = ParseRevisionDate("2024-02-29");
    ASSERT_TRUE(units->Save(list[1]));
    EXPECT_EQ(db->ExecuteScalar("select count(*) from epsg_unitofmeasure where revision_date = '2024-02-29'"), 1);
}

TEST_F(EntityDAO, ListReusesCachedObjectsWithoutRefreshingThem) {
    auto foot = units->Get(9002);
    db->Execute("update epsg_unitofmeasure set unit_of_meas_name = 'changed' where uom_code = 9002");
    std::vector<std::shared_ptr<UOM>> list;
    units->GetAll(list);
    ASSERT_EQ(list.size(), 3u);
    // For a cached code the list holds the very same object, so the name stays "foot" although the
    // row now says 'changed'. Rows not cached yet are added to the cache, as `Get(9003)` shows.
    EXPECT_EQ(list[1], foot);
    EXPECT_EQ(list[1]->unit_of_meas_name, "foot");
    EXPECT_EQ(units->Get(9003), list[2]);
    // No unit here matches this filter, so the filled list must come back empty.
    units->GetList(list, SimpleFilter(29));
    EXPECT_TRUE(list.empty());
}

TEST_F(EntityDAO, SaveOfADetachedCopyUpdatesTheRowNotTheCache) {
    auto foot = units->Get(9002);
    auto copy = std::make_shared<UOM>();
    // The copy carries the code 9002, so the save hits the existing row although the object is not
    // the cached one.
    copy->Assign(*foot);
    copy->unit_of_meas_name = "international foot";
    ASSERT_TRUE(units->Save(copy));
    EXPECT_EQ(recorder.seen, std::vector<EntityType>{EntityType::UOM});
    // Saving does not swap the cached object; the new name appears only once the cache is cleared.
    EXPECT_EQ(units->Get(9002)->unit_of_meas_name, "foot");
    units->ClearCache();
    EXPECT_EQ(units->Get(9002)->unit_of_meas_name, "international foot");
}

TEST_F(EntityDAO, AddTakesTheNextUserCode) {
    // Given null, `Add` makes the entity itself, assigns the base code 45000 and caches the
    // result.
    auto added = units->Add(nullptr);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->uom_code, 45000);
    EXPECT_EQ(units->Get(45000), added);
    auto second = std::make_shared<UOM>();
    EXPECT_EQ(units->Add(second)->uom_code, 45001);

    auto zero = std::make_shared<UOM>();
    ASSERT_TRUE(units->Save(zero));  // a save assigns no code
    EXPECT_TRUE(units->CodeExists(0));
}

TEST_F(EntityDAO, AddsAfterTheTopUserCodeKeepEveryRow) {
    auto top = std::make_shared<UOM>();
    // With 59999999 taken, the highest code plus one would be 60000000, outside the user range.
    // The next adds must find gaps lower down, and two different ones.
    top->uom_code = 59999999;
    ASSERT_TRUE(units->Add(top));
    auto first = std::make_shared<UOM>();
    first->unit_of_meas_name = "first";
    auto second = std::make_shared<UOM>();
    second->unit_of_meas_name = "second";
    ASSERT_TRUE(units->Add(first));
    ASSERT_TRUE(units->Add(second));
    EXPECT_NE(first->uom_code, second->uom_code);
    // Three units from the fixture and three added here; a reused code would have cost a row.
    EXPECT_EQ(Units(), 6);
    EXPECT_EQ(db->ExecuteScalar("select count(*) from epsg_unitofmeasure where uom_code >= 60000000"), 0);
    // Forces the reads below to come from the table and not from the objects just added.
    units->ClearCache();
    EXPECT_EQ(units->Get(first->uom_code)->unit_of_meas_name, "first");
    EXPECT_EQ(units->Get(second->uom_code)->unit_of_meas_name, "second");
}

TEST_F(EntityDAO, AFailedWriteLeavesNothingBehind) {
    FlakyUOMDAO flaky(db.get());
    flaky.fail_insert = true;
    auto unit = std::make_shared<UOM>();
    // The row was inserted before failure was reported, so a count of 3 shows that it was rolled
    // back; the unit must not stay in the cache either.
    EXPECT_EQ(flaky.Add(unit), nullptr);
    EXPECT_EQ(Units(), 3);
    EXPECT_EQ(flaky.CacheSize(), 0u);

    // Inside a caller's transaction only the failed save is undone.
    db->BeginTransaction();
    flaky.fail_insert = false;
    // This add has to survive the failure of the next one, taking the count from 3 to 4 once the
    // outer transaction ends.
    ASSERT_TRUE(flaky.Add(nullptr));
    flaky.fail_insert = true;
    EXPECT_EQ(flaky.Add(nullptr), nullptr);
    EXPECT_TRUE(db->EndTransaction());
    EXPECT_EQ(Units(), 4);
}

TEST_F(EntityDAO, DeleteGoesWithItsDependentsOrNotAtAll) {
    FlakyUOMDAO flaky(db.get());
    DAORecorder deletes;
    flaky.AddObserver(&deletes);
    // Deleting a code that is not stored reports false.
    EXPECT_FALSE(flaky.Delete(1234));
    flaky.fail_dependents = true;
    // The ellipsoid was already gone when this failed, so finding it again below proves the
    // rollback. Observers hear nothing of a delete that was undone.
    EXPECT_FALSE(flaky.Delete(9001));
    EXPECT_EQ(Units(), 3);
    EXPECT_EQ(db->ExecuteScalar("select count(*) from epsg_ellipsoid"), 1);
    EXPECT_TRUE(deletes.seen.empty());

    flaky.fail_dependents = false;
    // Loads the unit into the cache first, so the null from `Get` after the delete shows that the
    // entry was removed along with the row.
    auto metre = flaky.Get(9001);
    EXPECT_TRUE(flaky.Delete(9001));
    EXPECT_EQ(db->ExecuteScalar("select count(*) from epsg_ellipsoid"), 0);
    EXPECT_EQ(flaky.Get(9001), nullptr);
    EXPECT_EQ(deletes.seen, std::vector<EntityType>{EntityType::UOM});
}

TEST_F(EntityDAO, AFailingStepPartWayIsRaisedNotAShortList) {
    db->Execute("pragma foreign_keys = off");
    FailOnSecondUnitRow(*db);
    // Starts with one stale entry, so an empty result shows that neither old entries nor the rows
    // read before the error are left for the caller.
    std::vector<EntitySummary> summaries{EntitySummary()};
    EXPECT_THROW(units->GetAllSummaries(summaries), DB::SQLiteException);
    EXPECT_TRUE(summaries.empty());
    EXPECT_THROW(units->GetSummariesWhere(summaries, " where uom_code > 0"), DB::SQLiteException);
    EXPECT_TRUE(summaries.empty());
    std::vector<std::shared_ptr<UOM>> list{std::make_shared<UOM>()};
    EXPECT_THROW(units->GetAll(list), DB::SQLiteException);
    EXPECT_TRUE(list.empty());
}

TEST_F(EntityDAO, CachingOff) {
    auto cached = units->Get(9002);
    units->DisableCache();
    // Holding `first` keeps its memory in use, so the next object can't land at the same address
    // and the comparison means something.
    auto first = units->Get(9003);
    EXPECT_NE(units->Get(9003), first);
    // Switching the cache off stops new entries, but those already there are still served.
    EXPECT_EQ(units->Get(9002), cached);
    ASSERT_TRUE(units->Delete(9002));
    EXPECT_EQ(units->Get(9002), cached);  // an entry made while caching was on stays
    units->EnableCache();
    auto replacement = std::make_shared<UOM>();
    replacement->uom_code = 9002;
    // Adding under a code already in the cache replaces the old entry.
    units->AddToCache(replacement);
    EXPECT_EQ(units->Get(9002), replacement);
    EXPECT_EQ(cached->unit_of_meas_name, "foot");  // the first object lives on with its holders
}

}  // namespace
