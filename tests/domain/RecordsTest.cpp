/*
 * Checks the small record types that the domain code passes around. Codes are turned into names,
 * shots into padded texts, and strings into fixed 64-byte fields. A file record reads its name,
 * size and time from a path and builds its depth cells on request. Statistics are computed from a
 * series' values in a separate step, so a test fills the values first, calls the compute function
 * and then reads the stats.
 */
#include "domain/CurrentRecords.h"
#include "domain/QCRecords.h"
#include "domain/SharedRecords.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

TEST(SharedRecords, NamesOfCodes) {
    const struct {
        int code;
        bool emptyWhenUnknown;
        bool longName;
        const char* name;
    } formats[] = {{-1, false, false, "Unknown Format"}, {9, true, false, ""}, {2, false, true, "SPS version 2.1"},
                   {1, false, false, "SPS 1"},           {8, false, true, "P7/17"}};
    // The two flags change what a code gives: -1 without the empty flag reads "Unknown Format",
    // while 9 with it reads as an empty string.
    for (const auto& f : formats)
        EXPECT_EQ(Domain::FileFormatName(f.code, f.emptyWhenUnknown, f.longName), f.name) << f.code;
    EXPECT_EQ(Domain::DistanceTypeName(1), "Grid");
    EXPECT_EQ(Domain::DistanceTypeName(2), "");
    EXPECT_EQ(Domain::GeodeticDatabaseKindName(2), "Working");
    EXPECT_EQ(Domain::GeodeticDatabaseKindName(-1), "");
}

TEST(SharedRecords, ShotSummaryTexts) {
    shot_summary_struct plain(7, 0.0);
    EXPECT_EQ(plain.DescriptionText(), "7.00");
    EXPECT_EQ(shot_summary_struct(7, 0.0, 2, "V").DescriptionText(), "7.00 2 V");
    shot_summary_struct s(42, 1.0);
    // The argument is a least width: 42 is padded to six characters, but a width of 0 or 1 does
    // not cut it.
    EXPECT_EQ(s.ShotText(6), "    42");
    EXPECT_EQ(s.ShotText(0), "42");
    EXPECT_EQ(s.ShotText(1), "42");
    EXPECT_EQ(shot_summary_struct().index, -1);
}

TEST(SharedRecords, StringToChar64KeepsTheFieldTerminated) {
    char field[64];
    // The field starts full of 'x', so a missing terminator would show as extra characters in the
    // comparison below.
    std::memset(field, 'x', sizeof field);
    Domain::StringToChar64(field, std::string(100, 'a'));
    EXPECT_EQ(std::string(field), std::string(63, 'a'));
    Domain::StringToChar64(field, "ab");
    // All 64 bytes are compared, because the rest of the field must be zeroed and not keep the
    // 'a's of the longer text before it.
    EXPECT_EQ(std::string(field, 64), "ab" + std::string(62, '\0'));
    // 62 ASCII bytes then a two-byte character: the character does not fit and is not cut in half.
    Domain::StringToChar64(field, std::string(62, 'a') + "\xC3\xA9");
    EXPECT_EQ(std::string(field), std::string(62, 'a'));
}

TEST(CurrentRecords, CellsAndFileRecord) {
    Domain::current_file_struct file;
    EXPECT_EQ(Domain::CurrentFileStatusNames.at(static_cast<std::size_t>(file.status)), "Not processed");
    file.num_cells = 3;
    file.cell_size = 2.0;
    file.MakeCells();
    // The second call must rebuild the list; if it appended, there would be six cells.
    file.MakeCells();
    ASSERT_EQ(file.cells.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(file.cells[static_cast<std::size_t>(i)].idx, i);
        // With a cell size of 2 the depths are 1, 3 and 5: half a cell, then one whole cell more
        // for each index.
        EXPECT_DOUBLE_EQ(file.cells[static_cast<std::size_t>(i)].depth, 1.0 + 2.0 * i);
    }
    // A negative count is taken as no cells, and the three made before are dropped.
    file.num_cells = -1;
    file.MakeCells();
    EXPECT_TRUE(file.cells.empty());

    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.Path() / "adcp.csv", "12345");
    const Domain::current_file_struct listed(dir.File("adcp.csv"));
    EXPECT_EQ(listed.name, "adcp.csv");
    EXPECT_EQ(listed.path, dir.File("adcp.csv"));
    EXPECT_EQ(listed.size, 5);
    EXPECT_GT(listed.date_time, 40000.0);  // some day after 2009
    // A file that cannot be found still gives a usable record, with size and time left at zero.
    const Domain::current_file_struct missing(dir.File("none.csv"));
    EXPECT_EQ(missing.size, 0);
    EXPECT_EQ(missing.date_time, 0.0);
    EXPECT_EQ(Domain::current_file_struct("C:\\data\\run 2.txt").name, "run 2.txt");
}

TEST(QCRecords, SeriesStatistics) {
    qc_series_struct none;
    // NO_VALUE entries are skipped. With nothing left, the mean and deviation are NO_VALUE rather
    // than 0, which could pass for a real result.
    none.values = {NO_VALUE, NO_VALUE};
    ComputeSeriesStats(none);
    EXPECT_EQ(none.stats.Mean, NO_VALUE);
    EXPECT_EQ(none.stats.StdDev, NO_VALUE);
    EXPECT_FALSE(none.stats.HasData);

    qc_series_struct one;
    one.values = {NO_VALUE, 4.5};
    ComputeSeriesStats(one);
    EXPECT_TRUE(one.stats.HasData);
    EXPECT_EQ(one.stats.Mean, 4.5);
    EXPECT_EQ(one.stats.Min, 4.5);
    EXPECT_EQ(one.stats.StdDev, 0.0);

    qc_series_struct two;
    // Only 1 and 3 count: the mean is 2, the squared deviations add up to 2, and 2 / 2 gives a
    // deviation of 1.
    two.values = {1.0, std::nan(""), 3.0, HUGE_VAL};
    ComputeSeriesStats(two);
    EXPECT_DOUBLE_EQ(two.stats.StdDev, 1.0);  // over n, not n - 1; NaN and infinity left out
    EXPECT_EQ(two.stats.Mean, 2.0);
    EXPECT_EQ(two.stats.Max, 3.0);

    qc_results_struct killed;
    // For this type the statistics hold a count of the ones: 0, 1, 1, 0, 1 gives 3. The second
    // series tells a count from a sum, since 5 and 5 give 0 and not 10.
    killed.qc_type = 3;
    killed.series.resize(2);
    killed.series[0].values = {0, 1, 1, 0, 1};
    killed.series[1].values = {5, 5};
    ComputeResultStats(killed);
    EXPECT_EQ(killed.series[0].stats.Mean, 3.0);
    EXPECT_EQ(killed.series[0].stats.Max, 3.0);
    EXPECT_EQ(killed.series[0].stats.StdDev, 0.0);
    EXPECT_EQ(killed.series[1].stats.Mean, 0.0);
}

TEST(QCRecords, ResetKeepsTestsAndFailedPoints) {
    qc_results_struct r;
    EXPECT_EQ(r.qc_type, 5);
    EXPECT_EQ(r.item_name, "0");
    r.idx = 4;
    r.qc_type = 1;
    r.item_name = "Comparison";
    r.series.resize(2);
    r.point_indexes = {1, 2};
    r.compare.compare_line = "L2";
    r.test_results.resize(1);
    r.failed_points.resize(3);
    r.separate_codes = true;
    // The copy is taken before Reset to show that it owns its series and compare data.
    const qc_results_struct copy = r;
    r.Reset();
    EXPECT_EQ(r.qc_type, 5);
    EXPECT_EQ(r.item_name, "0");
    EXPECT_EQ(r.compare_name, "0");
    EXPECT_TRUE(r.series.empty());
    EXPECT_TRUE(r.point_indexes.empty());
    EXPECT_TRUE(r.compare.compare_line.empty());
    EXPECT_FALSE(r.separate_codes);
    // The index, the test results and the failed points outlive a Reset; the rest checked above
    // goes back to its starting value.
    EXPECT_EQ(r.idx, 4);
    EXPECT_EQ(r.test_results.size(), 1u);
    EXPECT_EQ(r.failed_points.size(), 3u);
    EXPECT_EQ(copy.series.size(), 2u);
    EXPECT_EQ(copy.compare.compare_line, "L2");
}

}  // namespace
