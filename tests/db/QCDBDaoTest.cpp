/*
 * Exercises the record classes of the QC database against an SQLite file in a temporary folder.
 * The fixture opens a new QCDB for each test, and the tests insert, read, update and list records
 * through its DAO members, going to the raw connection where the stored form itself matters. Rows
 * build on one another: a line comes before its points and results, a result before its series,
 * and a series before its values and tests, so the order of inserts matters. The helpers at the
 * top turn the cycle of write, read, update and read again into one call per table.
 */
#include "db/QCDB.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using DB::QCDB;
using DB::SQLiteFilter;

// Holds both kinds of quotes, a statement end and an SQL comment mark: pasted into a statement
// instead of bound, it would break the statement or cut it short.
const std::string Quoted = "O'Brien \"x\"; --";
// Latin, Greek and Chinese characters together, so that a detour through a single-byte code page
// would lose some of them.
const std::string NonAscii = "Øresund Δ 測線";

// The id is bound to the placeholder, so the same filter text works for each table that has an id
// column.
SQLiteFilter ById(std::int32_t id) {
    SQLiteFilter f("where id = ?");
    f.AddValue(id);
    return f;
}

class QCDao : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<QCDB>(dir.File("QC.DB"), 0);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use db
        // without checking it again.
        ASSERT_FALSE(db->HasErrors()) << db->GetErrorText();
    }
    // SQLite cannot bind a table name, so the name is pasted into the statement; pass only fixed
    // names.
    std::int32_t Count(const std::string& table) {
        return db->Connection()->ExecuteScalar("select count(*) from " + table);
    }

    // Declared before db, so it is destroyed after it: the database goes before the folder its
    // file lies in.
    TestSupport::TempDir dir;
    std::unique_ptr<QCDB> db;
};

// Writes the record, reads it back by its key, changes it, updates and reads again.
template <class T>
void RoundTrip(DB::EntityDao<T>& dao, T record, std::function<SQLiteFilter(const T&)> key,
               std::function<void(T&)> change, std::function<bool(const T&, const T&)> same) {
    // The flag true puts the new row id into record, which KeyById needs for the reads below. A
    // failed ASSERT leaves only this helper; the calling test goes on with its next table.
    ASSERT_TRUE(dao.Insert(record, true));
    T read{};
    ASSERT_TRUE(dao.Get(read, key(record)));
    EXPECT_TRUE(same(read, record));
    change(record);
    ASSERT_TRUE(dao.Update(record));
    T updated{};
    ASSERT_TRUE(dao.Get(updated, key(record)));
    EXPECT_TRUE(same(updated, record));
    // Compares the two reads with each other: it fails when change altered nothing that same looks
    // at, so the update check cannot pass without a real difference.
    EXPECT_FALSE(same(updated, read));
}

// For records found by their id. qc_point and qc_point_idx are found by a pair of columns instead
// and build their own filters.
template <class T>
std::function<SQLiteFilter(const T&)> KeyById() {
    return [](const T& e) { return ById(e.id); };
}

// Relies on the record's own operator==, so a field that operator leaves out is not checked here.
template <class T>
std::function<bool(const T&, const T&)> Equal() {
    return [](const T& a, const T& b) { return a == b; };
}

TEST_F(QCDao, EveryTableRoundTripsItsRecord) {
    // Parents come first: the ids of a fresh file start at 1.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"qc_line",
         [&] {
             qc_line_struct l;
             l.name = Quoted;
             l.number = 1001.5;
             l.file_name = NonAscii;
             l.seq = 3;
             l.jd = 200;
             l.time = 0.25;
             l.type = 'S';
             // 0.3048 has no exact binary form, so it can show a store that keeps too few digits.
             l.metric_conv = 0.3048;
             l.fsp = 101;
             l.lsp = 299;
             l.qc_status = 2;
             l.sw_status = 5;
             // The change also takes type from a letter to 0, which is stored as an empty text.
             RoundTrip<qc_line_struct>(*db->lineDao, l, KeyById<qc_line_struct>(),
                                       [](auto& e) { e.name += "2"; e.type = 0; e.sw_status = 6; },
                                       Equal<qc_line_struct>());
         }},
        {"qc_point",
         [&] {
             sps_qc_point_struct p;
             p.line_id = 1;
             p.idx = 4;
             p.point_index = 2;
             p.point_num = 1234.5;
             p.code = "V'";
             p.distance = 12.5;
             p.E = 500000.25;
             p.N = 6500000.75;
             RoundTrip<sps_qc_point_struct>(
                 *db->pointDao, p,
                 [](const auto& e) {
                     // A point is found by line and idx, so the change below must leave both
                     // alone, or the second read would look for another row.
                     SQLiteFilter f("where line_id = ? and idx = ?");
                     f.AddValue(e.line_id).AddValue(e.idx);
                     return f;
                 },
                 [](auto& e) { e.code = "Å"; e.E = 1.0; }, Equal<sps_qc_point_struct>());
         }},
        {"qc_result",
         [&] {
             qc_results_header_struct r;
             r.idx = 3;
             r.line_id = 1;
             r.line_type = 'R';
             r.qc_type = 1;
             r.item_name = NonAscii;
             r.compare_name = Quoted;
             r.code = "V1,V2";
             r.point_index = "1,2";
             r.separate_codes = true;
             RoundTrip<qc_results_header_struct>(*db->resultDao, r, KeyById<qc_results_header_struct>(),
                                                 [](auto& e) { e.separate_codes = false; e.code = "'"; },
                                                 Equal<qc_results_header_struct>());
         }},
        {"qc_point_idx",
         [&] {
             qc_point_idx_struct i;
             i.result_id = 1;
             i.point_idx = 7;
             // Both fields set here make up the key, and changing either would name another row,
             // so insert and read replace the full RoundTrip.
             ASSERT_TRUE(db->pointIdxDao->Insert(i, true));
             SQLiteFilter key("where result_id = ? and point_idx = ?");
             key.AddValue(1).AddValue(7);
             qc_point_idx_struct read;
             ASSERT_TRUE(db->pointIdxDao->Get(read, key));
             EXPECT_EQ(read, i);
         }},
        {"qc_series",
         [&] {
             qc_series_struct s;
             s.result_id = 1;
             s.result_idx = 3;
             s.line_type = 'r';
             s.type = 2;
             s.name = NonAscii;
             s.unit_name = "°";
             s.stats.Mean = 0.5;
             s.stats.Min = -1.25;
             s.stats.Max = 2.0;
             s.stats.StdDev = 0.125;
             s.specs = {{-0.25, 0.25, 1}, {-1.0, 1.0, 0}};
             s.num_missed = 4;
             // Compares field by field instead of through Equal. The insert and the update have to
             // fill spec_str in the caller's record as well, or it would differ from the text that
             // is read back.
             auto same = [](const qc_series_struct& a, const qc_series_struct& b) {
                 // The sizes are compared before std::equal, which reads as many specs from b as a
                 // has. Tag is compared beside ==, so the outcome does not depend on whether ==
                 // covers it.
                 return a.id == b.id && a.result_id == b.result_id && a.result_idx == b.result_idx &&
                        a.line_type == b.line_type && a.type == b.type && a.name == b.name &&
                        a.unit_name == b.unit_name && a.stats.Mean == b.stats.Mean && a.stats.Min == b.stats.Min &&
                        a.stats.Max == b.stats.Max && a.stats.StdDev == b.stats.StdDev && a.specs.size() == b.specs.size() &&
                        std::equal(a.specs.begin(), a.specs.end(), b.specs.begin(),
                                   [](const auto& x, const auto& y) { return x == y && x.Tag == y.Tag; }) &&
                        a.spec_str == b.spec_str && a.num_missed == b.num_missed;
             };
             // Dropping the last spec leaves one, so the update has to write a shorter
             // specification text.
             RoundTrip<qc_series_struct>(*db->seriesDao, s, KeyById<qc_series_struct>(),
                                         [](auto& e) { e.specs.pop_back(); e.name = Quoted; }, same);
         }},
        {"qc_value",
         [&] {
             qc_value_struct v;
             v.series_id = 1;
             // The marker for a missing value is stored as a number like the others and must come
             // back unchanged.
             v.value = NO_VALUE;
             RoundTrip<qc_value_struct>(*db->valueDao, v, KeyById<qc_value_struct>(), [](auto& e) { e.value = 0.1; },
                                        Equal<qc_value_struct>());
         }},
        {"qc_test",
         [&] {
             qc_test_result_struct t;
             t.series_id = 1;
             // The blanks at both ends and the double blank inside must survive: neither the write
             // nor the read may trim the text.
             t.name = "  Total 'out of spec' for whole dataset must be <=  3  ";
             t.type = 3;
             t.min = -0.25;
             t.max = 0.25;
             t.parm1 = 3;
             t.parm2 = 10;
             t.num_failures = 2.5;
             t.result = 4;
             RoundTrip<qc_test_result_struct>(*db->testDao, t, KeyById<qc_test_result_struct>(),
                                              [](auto& e) { e.result = 1; e.name = NonAscii; },
                                              Equal<qc_test_result_struct>());
         }},
        {"cur_file",
         [&] {
             Domain::current_file_struct f;
             f.name = NonAscii + ".csv";
             f.path = "/data/" + Quoted;
             // This is 21474836480, more than 32 bits can hold; its low 32 bits are zero, so a cut
             // to 32 bits would give 0.
             f.size = std::int64_t{5} << 32;
             // The stored text has three decimals of a second, so 89 ms must be written as 089 and
             // lead back to the same time.
             f.date_time = DB::EncodeDateTime(2021, 3, 4, 5, 6, 7, 89);
             f.status = 1;
             f.num_cells = 20;
             f.cell_size = 2.5;
             RoundTrip<Domain::current_file_struct>(*db->curFileDao, f, KeyById<Domain::current_file_struct>(),
                                                    [](auto& e) { e.date_time = 0; e.status = 2; },
                                                    Equal<Domain::current_file_struct>());
         }},
        {"cur_record",
         [&] {
             Domain::current_record_struct r;
             r.file_id = 1;
             // The last millisecond of a year: rounding up on the way to text or back would land
             // in 2021.
             r.date_time = DB::EncodeDateTime(2020, 12, 31, 23, 59, 59, 999);
             r.lat = 1.1;
             r.lon = -0.2;
             r.E = 3;
             r.N = 4;
             r.vsl_spd = 4.5;
             r.vsl_cmg = 3.0;
             RoundTrip<Domain::current_record_struct>(*db->curRecordDao, r, KeyById<Domain::current_record_struct>(),
                                                      [](auto& e) { e.lat = 0.5; },
                                                      Equal<Domain::current_record_struct>());
         }},
        {"cur_cell",
         [&] {
             Domain::current_cell_struct c;
             c.file_id = 1;
             c.idx = 2;
             c.depth = 6.25;
             RoundTrip<Domain::current_cell_struct>(*db->curCellDao, c, KeyById<Domain::current_cell_struct>(),
                                                    [](auto& e) { e.depth = 1; }, Equal<Domain::current_cell_struct>());
         }},
        {"cur_data",
         [&] {
             Domain::current_data_struct d;
             d.record_id = 1;
             d.cell_idx = 2;
             d.a_spd = 1.5;
             d.a_dir = 0.7;
             d.r_spd = 0.4;
             d.r_dir = 3.1;
             RoundTrip<Domain::current_data_struct>(*db->curDataDao, d, KeyById<Domain::current_data_struct>(),
                                                    [](auto& e) { e.r_dir = -1; }, Equal<Domain::current_data_struct>());
         }},
        {"cur_data_point",
         [&] {
             Domain::current_data_point_struct p;
             p.has_data = true;
             p.date_time = DB::EncodeDateTime(1999, 1, 2, 3, 4, 5, 6);
             p.E = 1;
             p.N = 2;
             p.vsl_spd = 3;
             p.vsl_cmg = 4;
             p.doff = 5;
             p.a_spd = 6;
             p.a_dir = 7;
             p.x_spd = 8;
             p.x_dir = 9;
             RoundTrip<Domain::current_data_point_struct>(
                 *db->curDataPointDao, p, KeyById<Domain::current_data_point_struct>(),
                 [](auto& e) { e.has_data = false; e.x_dir = 0.5; }, Equal<Domain::current_data_point_struct>());
         }},
        {"cur_line_data",
         [&] {
             Domain::current_line_data_struct l;
             l.line_name = Quoted + NonAscii;
             l.status = 1;
             RoundTrip<Domain::current_line_data_struct>(*db->curLineDataDao, l,
                                                         KeyById<Domain::current_line_data_struct>(),
                                                         [](auto& e) { e.status = 2; },
                                                         Equal<Domain::current_line_data_struct>());
         }},
        {"cur_line_data_point",
         [&] {
             Domain::current_line_data_point_struct p;
             p.line_id = 1;
             p.sp_idx = 12;
             p.vsl_spd = 1;
             p.vsl_cmg = 2;
             p.doff = 3;
             p.a_spd = 4;
             p.a_dir = 5;
             p.x_spd = 6;
             p.x_dir = 7;
             RoundTrip<Domain::current_line_data_point_struct>(
                 *db->curLineDataPointDao, p, KeyById<Domain::current_line_data_point_struct>(),
                 [](auto& e) { e.doff = -3; }, Equal<Domain::current_line_data_point_struct>());
         }},
    };
    // Catches a case dropped from the list by mistake; a new table needs a new case and a new
    // count.
    ASSERT_EQ(cases.size(), 14u);
    for (const auto& [table, check] : cases) {
        SCOPED_TRACE(table);
        check();
        // Still one row after the update, so Update changed the stored row and did not add a
        // second.
        EXPECT_EQ(Count(table), 1);
    }
}

// Looks past the DAO at the text in the file, since other readers of the file depend on that form
// and not only on the values.
TEST_F(QCDao, CharactersAndDateTimesKeepTheirStoredForms) {
    qc_line_struct none;
    none.type = 0;
    qc_line_struct s;
    s.type = 'S';
    ASSERT_TRUE(db->lineDao->Insert(none, true));
    ASSERT_TRUE(db->lineDao->Insert(s, true));
    auto types = db->Connection()->Query("select type, typeof(type) from qc_line order by id");
    ASSERT_NE(types, nullptr);
    // Query already stands on the first row, and Next moves to the second. Type 0 is an empty text
    // here, neither NULL nor a zero character.
    EXPECT_EQ(types->ColumnText(0), "");
    EXPECT_EQ(types->ColumnText(1), "text");
    ASSERT_TRUE(types->Next());
    EXPECT_EQ(types->ColumnText(0), "S");
    types.reset();
    qc_line_struct read;
    ASSERT_TRUE(db->lineDao->Get(read, ById(none.id)));
    EXPECT_EQ(read.type, 0);

    Domain::current_file_struct file;
    ASSERT_TRUE(db->curFileDao->Insert(file, true));
    // The default record has date_time 0, and day 0 of this count is 30 December 1899.
    EXPECT_EQ(db->Connection()->Query("select date_time from cur_file")->ColumnText(0), "1899-12-30 00:00:00.000");
    Domain::current_file_struct back;
    // Set to something other than 0 first, so that the check below proves Get wrote the field.
    back.date_time = 5;
    ASSERT_TRUE(db->curFileDao->Get(back, ById(file.id)));
    EXPECT_EQ(back.date_time, 0.0);
    // A stored time that names no date fails the read instead of giving a made-up value.
    db->Execute("update cur_file set date_time = '2021-02-30 00:00:00.000'");
    std::vector<Domain::current_file_struct> files;
    EXPECT_FALSE(db->curFileDao->GetList(files));
}

TEST_F(QCDao, SpecificationTextKeepsTheLimitsPrecision) {
    using Spec = App::sps_qc_spec_struct;
    const struct {
        std::vector<Spec> specs;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{{1.25, 3, 2}, {0, 10.04, 0}}, "1.25,3,2,0,10.04,0"},
        {{{-0.25, 0.25, 1}}, "-0.25,0.25,1"},
        {{{1.3, 10, 0}}, "1.3,10,0"},
        {{{0.1 + 0.2, 1e-7, -3}}, "0.30000000000000004,1e-07,-3"},
    };
    qc_line_struct line;
    // One line and one result serve as parents for all the series stored in the loop.
    ASSERT_TRUE(db->lineDao->Insert(line, true));
    qc_results_header_struct result;
    result.line_id = line.id;
    ASSERT_TRUE(db->resultDao->Insert(result, true));
    for (const auto& c : cases) {
        qc_series_struct s;
        s.result_id = result.id;
        s.specs = c.specs;
        ASSERT_TRUE(db->seriesDao->Insert(s, true));
        // The insert fills spec_str in the caller's record too, not only in the row.
        EXPECT_EQ(s.spec_str, c.text);
        qc_series_struct read;
        ASSERT_TRUE(db->seriesDao->Get(read, ById(s.id)));
        EXPECT_EQ(read.spec_str, c.text);
        ASSERT_EQ(read.specs.size(), c.specs.size()) << c.text;
        // Compared exactly and without a tolerance, because the text must not cost a single bit.
        for (std::size_t i = 0; i < c.specs.size(); ++i) {
            EXPECT_EQ(read.specs[i].Min, c.specs[i].Min) << c.text;
            EXPECT_EQ(read.specs[i].Max, c.specs[i].Max) << c.text;
            EXPECT_EQ(read.specs[i].Tag, c.specs[i].Tag) << c.text;
        }
    }
    // Texts of older files and damaged ones.
    const struct {
        // The parser takes three parts at a time. Blanks around a part are ignored, a part that is
        // no number counts as 0, and $ starts a hexadecimal number, so $1F is 31. Parts left over
        // after the last full triple are dropped: "1,2" gives no spec, and "1,2,3,4" gives only
        // {1, 2, 3}.
        const char* text;
        std::vector<Spec> specs;
    } stored[] = {
        {"1.3,3,2,0,10,0", {{1.3, 3, 2}, {0, 10, 0}}},
        {" 1.5 , x ,$1F", {{1.5, 0, 31}}},
        {"1,2", {}},
        {"1,2,3,4", {{1, 2, 3}}},
    };
    for (const auto& c : stored) {
        const auto specs = DB::ParseSpecList(c.text);
        // The sizes must agree before the loop, which indexes both lists with the same i.
        ASSERT_EQ(specs.size(), c.specs.size()) << c.text;
        for (std::size_t i = 0; i < specs.size(); ++i) {
            EXPECT_EQ(specs[i].Min, c.specs[i].Min) << c.text;
            EXPECT_EQ(specs[i].Max, c.specs[i].Max) << c.text;
            EXPECT_EQ(specs[i].Tag, c.specs[i].Tag) << c.text;
        }
    }
}

TEST_F(QCDao, InsertAllIsAllOrNothing) {
    std::vector<qc_line_struct> none;
    // An empty list is a success, so callers need no check of their own.
    EXPECT_TRUE(db->lineDao->InsertAll(none));
    qc_line_struct line;
    ASSERT_TRUE(db->lineDao->Insert(line, false));
    // With false the record does not get its id back. The row still has id 1, as the first in a
    // new file, and the next line sets that by hand.
    EXPECT_EQ(line.id, 0);
    line.id = 1;

    std::vector<sps_qc_point_struct> points(3);
    for (std::size_t i = 0; i < points.size(); ++i) {
        points[i].line_id = 1;
        points[i].idx = static_cast<std::int32_t>(i);
    }
    points[2].idx = 0;  // the key of the first point again
    EXPECT_FALSE(db->pointDao->InsertAll(points));
    // The third point fails on its key, and the two stored before it are taken back too.
    EXPECT_EQ(Count("qc_point"), 0);

    // Inside a line's transaction the failed batch takes the line's other writes with it.
    db->BeginTransaction();
    qc_line_struct second;
    ASSERT_TRUE(db->lineDao->Insert(second, true));
    EXPECT_FALSE(db->pointDao->InsertAll(points));
    // The failed batch has marked the outer transaction, so ending it rolls back and returns
    // false. Line second disappears, and only the first line is counted below.
    EXPECT_FALSE(db->EndTransaction());
    EXPECT_EQ(Count("qc_line"), 1);

    // With the key mended, the same batch goes in on the same connection, so the failure left no
    // open transaction behind.
    points[2].idx = 2;
    EXPECT_TRUE(db->pointDao->InsertAll(points));
    std::vector<qc_value_struct> values(2);
    values[0].value = 1.5;
    values[1].value = 2.5;
    qc_results_header_struct result;
    result.line_id = 1;
    ASSERT_TRUE(db->resultDao->Insert(result, true));
    qc_series_struct series;
    series.result_id = result.id;
    ASSERT_TRUE(db->seriesDao->Insert(series, true));
    for (auto& v : values)
        v.series_id = series.id;
    // With true each element gets its own id, in the order of the list.
    EXPECT_TRUE(db->valueDao->InsertAll(values, true));
    EXPECT_EQ(values[0].id, 1);
    EXPECT_EQ(values[1].id, 2);
}

TEST_F(QCDao, ListsComeBackInTheOrderTheyWereWritten) {
    qc_line_struct line;
    ASSERT_TRUE(db->lineDao->Insert(line, true));
    qc_results_header_struct result;
    result.line_id = line.id;
    ASSERT_TRUE(db->resultDao->Insert(result, true));
    std::vector<qc_point_idx_struct> indexes;
    // Neither rising nor falling, so a list sorted by value either way would not match.
    for (int p : {9, 2, 5})
        indexes.push_back({result.id, p});
    ASSERT_TRUE(db->pointIdxDao->InsertAll(indexes));
    std::vector<sps_qc_point_struct> points(3);
    for (std::int32_t i : {0, 1, 2}) {
        points[static_cast<std::size_t>(i)].line_id = line.id;
        // The points go in with idx 2, 1, 0 and must come back as 0, 1, 2: this list goes by idx
        // and not by the order of writing.
        points[static_cast<std::size_t>(i)].idx = 2 - i;
    }
    ASSERT_TRUE(db->pointDao->InsertAll(points));

    SQLiteFilter ofResult("where result_id = ?");
    ofResult.AddValue(result.id);
    std::vector<qc_point_idx_struct> read;
    ASSERT_TRUE(db->pointIdxDao->GetList(read, ofResult));
    EXPECT_EQ(read, indexes);
    std::vector<sps_qc_point_struct> readPoints;
    ASSERT_TRUE(db->pointDao->GetList(readPoints));
    ASSERT_EQ(readPoints.size(), 3u);
    EXPECT_EQ(readPoints[0].idx, 0);
    EXPECT_EQ(readPoints[2].idx, 2);

    // An update names its one row: the other rows of the result stay as they are.
    qc_point_idx_struct one{result.id, 2};
    // An update matching on result_id alone would also reach the rows for 9 and 5.
    EXPECT_TRUE(db->pointIdxDao->Update(one));
    ASSERT_TRUE(db->pointIdxDao->GetList(read, ofResult));
    EXPECT_EQ(read, indexes);

    SQLiteFilter nothing("where result_id = ?");
    nothing.AddValue(result.id + 1);
    // GetList returns false when no row matches, just as it does for a failed read, so the result
    // alone does not tell the two apart. It also empties the list, which still held three records.
    EXPECT_FALSE(db->pointIdxDao->GetList(read, nothing));
    EXPECT_TRUE(read.empty());
}

}  // namespace
