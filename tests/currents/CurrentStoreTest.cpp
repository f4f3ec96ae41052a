/*
 * Writes current files and per-line currents to a project's database through CurrentStore, then
 * reads them back into fresh or cleared structures, so that a value left in memory cannot pass for
 * a stored one. Each test builds its own Survey and puts the store in that survey's scratch
 * folder. Row counts are read from outside with the sqlite3 program; where it is not installed,
 * those checks or the whole failure test are skipped. Within a test, later steps rely on rows that
 * earlier ones left, so the order of writes and reads matters.
 */
#include "CurrentTestSupport.h"

#include "currents/CurrentStore.h"
#include "db/SQLiteWrapper.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace CurrentTest;
using Domain::current_file_struct;
using Domain::CurrentStore;

namespace {

// Builds a file of two cells per record whose speeds are speed and speed + 1, so a value read back
// tells which copy and which cell it came from. MakeFile(path, 2, 5.0) gives each record the
// speeds 5 and 6.
current_file_struct MakeFile(const std::string& path, int records, double speed) {
    current_file_struct f;
    f.path = path;
    f.name = std::filesystem::path(path).filename().string();
    f.size = 1234;
    f.date_time = 45000.123456789;  // finer than the table keeps it
    f.status = 1;
    f.num_cells = 2;
    f.cell_size = 1.0;
    f.MakeCells();
    for (int r = 0; r < records; ++r) {
        Domain::current_record_struct rec;
        // Date-times count in days, so r / 1440.0 sets the records one minute apart.
        rec.date_time = 45000 + r / 1440.0;
        rec.lat = 59.5;
        rec.lon = 2.25;
        for (int c = 0; c < 2; ++c) {
            Domain::current_data_struct d;
            d.cell_idx = c;
            d.a_spd = speed + c;
            rec.data.push_back(d);
        }
        f.records.push_back(rec);
    }
    return f;
}

// The shell sees db in single quotes and sql in double quotes, so statements passed here must hold
// no double quote, dollar sign or backtick. SQL strings in single quotes go through unharmed. The
// program ends each row with a newline, which is why the expected results end in \n.
std::string Sql(const std::string& db, const std::string& sql) {
    return TestSupport::CommandOutput("sqlite3 '" + db + "' \"" + sql + "\"");
}

}  // namespace

TEST(CurrentStore, FilesAreKeptByFullPathAndReplacedWhole) {
    Survey survey;
    CurrentStore store(survey.dir.Path().string());
    // The apostrophe would end a string literal early if the path were pasted bare into an SQL
    // statement, and the shared file name makes the folder the only difference between a and b.
    current_file_struct a = MakeFile("/survey/day1/it's.csv", 3, 1.0);
    current_file_struct b = MakeFile("/survey/day2/it's.csv", 2, 5.0);
    ASSERT_TRUE(store.CreateCurrentFile(a)) << store.GetErrorText();
    ASSERT_TRUE(store.CreateCurrentFile(b));
    current_file_struct again = MakeFile("/survey/day1/it's.csv", 1, 9.0);
    ASSERT_TRUE(store.CreateCurrentFile(again));

    // The same-named file of the other folder is still there; the replaced one has no old rows.
    current_file_struct read;
    // Only the path is filled in, so the lookup cannot lean on the name. The same structure serves
    // for the next read, which must replace the two records found here rather than add to them.
    read.path = "/survey/day2/it's.csv";
    ASSERT_TRUE(store.ReadCurrentFile(read, true));
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records[1].data[1].a_spd, 6.0);
    EXPECT_EQ(read.cells.size(), 2u);
    read.path = "/survey/day1/it's.csv";
    ASSERT_TRUE(store.ReadCurrentFile(read, true));
    ASSERT_EQ(read.records.size(), 1u);
    EXPECT_EQ(read.records[0].data[0].a_spd, 9.0);
    EXPECT_EQ(read.records[0].lat, 59.5);
    // The stored date-time is coarser than the one in memory: plain equality fails after a round
    // trip, and SameStoredDateTime is the comparison that still matches.
    EXPECT_TRUE(CurrentStore::SameStoredDateTime(read.date_time, again.date_time));
    EXPECT_NE(read.date_time, again.date_time);
    if (!TestSupport::CommandOutput("command -v sqlite3").empty()) {
        // Two records of day2 and one of the replaced day1 make 3, with two cells each 6 data
        // rows, and two files of two cells make 4. Had the first day1 copy left its rows behind,
        // the counts would be 6, 12 and 6.
        EXPECT_EQ(Sql(store.Path(), "select count(*) from cur_record"), "3\n");
        EXPECT_EQ(Sql(store.Path(), "select count(*) from cur_data"), "6\n");
        EXPECT_EQ(Sql(store.Path(), "select count(*) from cur_cell"), "4\n");
    }
    current_file_struct missing;
    missing.path = "/nowhere.csv";
    missing.name = "nowhere.csv";
    EXPECT_FALSE(store.ReadCurrentFile(missing, true));
    EXPECT_TRUE(missing.records.empty());
}

TEST(CurrentStore, AFailureInTheMiddleLeavesTheStoredFileAsItWas) {
    if (TestSupport::CommandOutput("command -v sqlite3").empty()) GTEST_SKIP() << "sqlite3 not installed";
    Survey survey;
    CurrentStore store(survey.dir.Path().string());
    current_file_struct old = MakeFile("/survey/a.csv", 2, 1.0);
    ASSERT_TRUE(store.CreateCurrentFile(old));
    // The disk fills up, as it were, while the new copy's cell data go in.
    Sql(store.Path(), "create trigger full before insert on cur_data when new.a_spd = 8 "
                      "begin select raise(abort, 'database or disk is full'); end;");
    current_file_struct fresh = MakeFile("/survey/a.csv", 4, 7.0);
    EXPECT_FALSE(store.CreateCurrentFile(fresh));
    EXPECT_NE(store.GetErrorText().find("a.csv"), std::string::npos);
    EXPECT_EQ(Sql(store.Path(), "select count(*) from cur_file"), "1\n");
    // Both old records are back with both cells, and no 7 has stayed behind, so the removal of the
    // old copy and the insertion of the new one succeed or fail together.
    EXPECT_EQ(Sql(store.Path(), "select group_concat(a_spd) from cur_data"), "1.0,2.0,1.0,2.0\n");
    EXPECT_EQ(Sql(store.Path(), "select count(*) from cur_record"), "2\n");

    // The driver keeps such a file unprocessed, so that the next run reads it again.
    survey.state->ProjParms.Current.FileFormat = 1;
    const std::string csv = survey.Write("b.csv", "Date_Time,GPSEast,GPSNorth,LAT,LON,LayerVel_avg,LayerDir_avg\n"
                                                  "2023-12-20T08:00:00,0,1,0,0,8,0\n");
    // The trigger's name must be freed before it can be created again. The CSV's 8 m/s is about
    // 15.6 knots, so a limit of 15 is passed by the speed in knots and would not be by the figure
    // in the file.
    Sql(store.Path(), "drop trigger full; create trigger full before insert on cur_data when new.a_spd > 15 "
                      "begin select raise(abort, 'database or disk is full'); end;");
    current_file_struct entry(csv);
    survey.state->ProjParms.Current.Files = {entry};
    Domain::CurrentData data({}, nullptr, *survey.state);
    std::vector<std::string> messages;
    data.Process(messages);
    EXPECT_EQ(survey.state->ProjParms.Current.Files[0].status, 0);
    // rfind with position 0 tests for a prefix, which leaves the message free to go on with the
    // cause.
    EXPECT_NE(std::find_if(messages.begin(), messages.end(),
                           [&](const std::string& m) { return m.rfind("Error creating current records for file " + csv, 0) == 0; }),
              messages.end());
}

TEST(CurrentStore, LineDataAreKeptPerFileAndFollowTheShots) {
    Survey survey;
    Domain::SPS::TFileData& one = survey.File(0, "one.s01");
    Domain::SPS::TFileData& two = survey.File(1, "two.s01");
    // Day 354 of 2023 is 20 December, the survey's start date. Both files hold a line L1 with the
    // same shot numbers 101 to 104, so only the file tells the two apart.
    Domain::SPS::TLineData& a = Survey::Line(one, "L1", 4, 354, 8, 0);
    Domain::SPS::TLineData& b = Survey::Line(two, "L1", 4, 354, 8, 0);
    for (std::size_t i = 0; i < 4; ++i) {
        a.points[i].EditCurrent().has_data = true;
        a.points[i].EditCurrent().a_spd = 10.0 + static_cast<double>(i);
    }
    b.points[0].EditCurrent().has_data = true;
    b.points[0].EditCurrent().a_spd = 99;
    a.currentStatus = 2;
    b.currentStatus = 1;
    CurrentStore store(survey.dir.Path().string());
    ASSERT_TRUE(store.WriteCurrentLinesData(one)) << store.GetErrorText();
    // The second write of the same file has to replace the first; otherwise the counts below would
    // be 3 lines and 9 points.
    ASSERT_TRUE(store.WriteCurrentLinesData(one));
    ASSERT_TRUE(store.WriteCurrentLinesData(two));
    if (!TestSupport::CommandOutput("command -v sqlite3").empty()) {
        EXPECT_EQ(Sql(store.Path(), "select count(*) from cur_line_data"), "2\n");
        // Four points come from the first file and one from the second: shots without has_data get
        // no row.
        EXPECT_EQ(Sql(store.Path(), "select count(*) from cur_line_data_point"), "5\n");
    }

    // A point inserted at the front of the line and the last one deleted in the meantime: the stored
    // currents stay with their shots, and the line is no longer whole.
    Domain::SPS::TFileData reloaded;
    reloaded.name = "one.s01";
    reloaded.fullPath = one.fullPath;
    Domain::SPS::TLineData& line = Survey::Line(reloaded, "L1", 4, 354, 8, 0);
    // A copy, not a reference, since the insert below shifts the points and may move their
    // storage.
    Domain::SPS::point_struct extra = line.points[0];
    extra.pointNumber = 100;
    line.points.insert(line.points.begin(), extra);
    // The line now has the shots 100, 101, 102 and 103, while the table has 101 to 104 with speeds
    // 10 to 13. Matching by shot number puts 10 at index 1 and 12 at index 3; matching by position
    // would put 10 on the new shot. The 13 of shot 104 finds no point, which gives the returned 1
    // and lowers the status from 2 to 1.
    line.points.pop_back();
    EXPECT_EQ(store.ReadCurrentLinesData({&reloaded}), 1u) << "the last stored shot has no point now";
    EXPECT_FALSE(line.points[0].current()->has_data);
    EXPECT_EQ(line.points[1].current()->a_spd, 10.0);
    EXPECT_EQ(line.points[3].current()->a_spd, 12.0);
    EXPECT_EQ(line.currentStatus, 1);

    Domain::SPS::TFileData other;
    other.name = "two.s01";
    other.fullPath = two.fullPath;
    Domain::SPS::TLineData& partial = Survey::Line(other, "L1", 4, 354, 8, 0);
    Domain::SPS::TLineData& never = Survey::Line(other, "L9", 2, 354, 8, 0);
    // A leftover status in memory must not survive the read: nothing is stored for L9, so it has
    // to drop to 0.
    never.currentStatus = 2;
    EXPECT_EQ(store.ReadCurrentLinesData({&other}), 0u);
    EXPECT_EQ(partial.currentStatus, 1);
    EXPECT_EQ(partial.points[0].current()->a_spd, 99);
    EXPECT_FALSE(partial.points[1].current()->has_data);
    EXPECT_EQ(never.currentStatus, 0);

    // Read together, each file gets what it gets alone, and the one that lost a shot is counted.
    for (Domain::SPS::TFileData* f : {&reloaded, &other})
        for (Domain::SPS::TLineData& l : f->lines) {
            // Every line gets a status that none of them should end with, and all currents are
            // emptied, so the checks below can pass only on what the joint read puts back.
            l.currentStatus = 2;
            for (auto& p : l.points) p.EditCurrent() = {};
        }
    EXPECT_EQ(store.ReadCurrentLinesData({&reloaded, &other}), 1u);
    EXPECT_EQ(line.points[1].current()->a_spd, 10.0);
    EXPECT_EQ(line.currentStatus, 1);
    EXPECT_EQ(partial.points[0].current()->a_spd, 99);
    EXPECT_EQ(partial.currentStatus, 1);
    EXPECT_EQ(never.currentStatus, 0);

    // A line stored by an earlier version (no SPS file name, shots by position) still reads.
    {
        // Both inserts need this one connection, because last_insert_rowid() is kept per
        // connection. The braces end its life before the store reads again.
        DB::SQLite raw(store.Path(), DB::SQLite::ReadWrite);
        raw.Execute("insert into cur_line_data(line_name, status, file_name) values('OLD', 0, '')");
        raw.Execute("insert into cur_line_data_point(line_id, sp_idx, a_spd) values(last_insert_rowid(), 1, 4.5)");
    }
    Domain::SPS::TFileData old;
    old.name = "three.s01";
    Domain::SPS::TLineData& legacy = Survey::Line(old, "OLD", 2, 354, 8, 0);
    EXPECT_EQ(store.ReadCurrentLinesData({&old}), 0u);
    // The stored row has status 0 and one of the two shots has a current, yet the line comes back
    // as 2. Position 1 counts from zero, so the 4.5 belongs to the second shot.
    EXPECT_EQ(legacy.currentStatus, 2);
    EXPECT_EQ(legacy.points[1].current()->a_spd, 4.5);
    EXPECT_FALSE(legacy.points[0].current()->has_data);

    // A shot recorded twice under one number and index keeps both its currents.
    Domain::SPS::TFileData twice;
    twice.name = "four.s01";
    Domain::SPS::TLineData& dup = Survey::Line(twice, "L4", 3, 354, 8, 0);
    // Shots 1 and 2 now agree in number and index, so that pair alone cannot say which current
    // goes where. Their speeds 2 and 3 must return in the same order.
    dup.points[2].pointNumber = dup.points[1].pointNumber;
    // The values are matched to the members by position: the second sets has_data and the ninth
    // a_spd. A member added to the struct ahead of a_spd would shift them.
    for (std::size_t i = 0; i < 3; ++i) dup.points[i].EditCurrent() = Domain::current_data_point_struct{
        0, true, 0, 0, 0, 0, 0, 0, 1.0 + static_cast<double>(i), 0, 0, 0};
    dup.currentStatus = 2;
    ASSERT_TRUE(store.WriteCurrentLinesData(twice));
    for (auto& p : dup.points) p.EditCurrent() = {};
    EXPECT_EQ(store.ReadCurrentLinesData({&twice}), 0u);
    EXPECT_EQ(dup.points[1].current()->a_spd, 2.0);
    EXPECT_EQ(dup.points[2].current()->a_spd, 3.0);
}

TEST(CurrentStore, SameNamedFilesOfTwoFoldersKeepTheirOwnLineData) {
    Survey survey;
    Domain::SPS::TFileData& first = survey.File(0, "day.s01");
    Domain::SPS::TFileData& second = survey.File(1, "day.s01");
    // File() gave both slots the same full path, as their names are equal, so the two folders are
    // set by hand.
    first.fullPath = survey.dir.File("a/day.s01");
    second.fullPath = survey.dir.File("b/day.s01");
    for (auto* f : {&first, &second}) {
        Domain::SPS::TLineData& line = Survey::Line(*f, "L1", 2, 354, 8, 0);
        line.points[0].EditCurrent().has_data = true;
        line.points[0].EditCurrent().a_spd = f == &first ? 1.5 : 7.5;
        line.currentStatus = f == &first ? 2 : 1;
    }
    CurrentStore store(survey.dir.Path().string());
    ASSERT_TRUE(store.WriteCurrentLinesData(first)) << store.GetErrorText();
    ASSERT_TRUE(store.WriteCurrentLinesData(second)) << store.GetErrorText();

    for (auto* f : {&first, &second}) {
        Domain::SPS::TFileData read;
        read.name = f->name;
        read.fullPath = f->fullPath;
        Domain::SPS::TLineData& line = Survey::Line(read, "L1", 2, 354, 8, 0);
        store.ReadCurrentLinesData({&read});
        SCOPED_TRACE(f->fullPath);
        // Asserted before the value is used, since a shot the read did not reach may have no
        // current set.
        ASSERT_TRUE(line.points[0].current().IsSet());
        EXPECT_EQ(line.points[0].current()->a_spd, f == &first ? 1.5 : 7.5);
        EXPECT_EQ(line.currentStatus, f == &first ? 2 : 1);
    }

    // A line an earlier version stored under the file's name alone is still found, and a save
    // moves it to the full path.
    {
        DB::SQLite raw(store.Path(), DB::SQLite::ReadWrite);
        raw.Execute("insert into cur_line_data(line_name, status, file_name) values('L2', 2, 'day.s01')");
        // Shot number and index are copied from a row the store wrote itself, so the test need not
        // know how they are kept. Both rows present are for shot 101, index 1, so either will do.
        raw.Execute("insert into cur_line_data_point(line_id, sp_idx, a_spd, point_num, point_index) "
                    "select last_insert_rowid(), 0, 3.25, point_num, point_index from cur_line_data_point limit 1");
    }
    Domain::SPS::TFileData read;
    read.name = "day.s01";
    read.fullPath = first.fullPath;
    Domain::SPS::TLineData& old = Survey::Line(read, "L2", 2, 354, 8, 0);
    // Ties the shot to the number and index copied into the row above; with others the 3.25 would
    // not find it.
    old.points[0].pointNumber = first.lines[0].points[0].pointNumber;
    old.points[0].pointIndex = first.lines[0].points[0].pointIndex;
    store.ReadCurrentLinesData({&read});
    ASSERT_TRUE(old.points[0].current().IsSet());
    EXPECT_EQ(old.points[0].current()->a_spd, 3.25);
    ASSERT_TRUE(store.WriteCurrentLinesData(read)) << store.GetErrorText();
    if (!TestSupport::CommandOutput("command -v sqlite3").empty()) {
        // A single line of output also shows that the row under the bare name is gone; a second
        // copy under the full path would print two.
        EXPECT_EQ(Sql(store.Path(), "select file_name from cur_line_data where line_name = 'L2'"), first.fullPath + "\n");
    }
}
