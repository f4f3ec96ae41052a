// One line run end to end: two QC items, the stored results read back, "SpecFailures.csv".
#include "qc/QCProcess.h"

#include "app/AppInfo.h"
#include "qc/FailCodeCopies.h"
#include "qc/QCRun.h"

#include "db/QCDBManager.h"
#include "domain/SPSLineData.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Domain::SPS::TLineData;

// Station 103 is left out, so the third point, 104, is both the one after a gap and the one with
// the excessive depth. Both items of the test below therefore meet their failure at index 2.
TLineData ReceiverLine() {
    TLineData line;
    line.name = "5001";
    line.filePath = "/survey/rcv.r01";
    line.lineNumber = 5001;
    line.recordType = 'R';
    line.fileCategory = 1;
    line.gridUnitFactor = 1.0;
    const std::vector<double> numbers{101, 102, 104, 105, 106};
    const std::vector<double> depths{1, 2, 9, 2, 1};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        Domain::SPS::point_struct p;
        p.recordType = 'R';
        p.pointNumber = numbers[i];
        p.pointIndex = 1;
        p.pointCode = "G1";
        p.easting = 500000;
        // The northing follows the position in the list, not the point number: 104 lies at
        // 6000050, 25 m after 102.
        p.northing = 6000000 + 25.0 * static_cast<double>(i);
        p.attributes.resize(6);
        p.attributes[1] = depths[i];
        line.points.push_back(p);
    }
    line.qcFirstPoint = 101;
    line.qcLastPoint = 106;
    return line;
}

// Drives a single QCProcess by hand through the steps around it: run the items, write the copies,
// then store the results and read them back.
TEST(QCRun, OneLineTwoItemsStoredAndReported) {
    TestSupport::TempDir dir;
    TLineData line = ReceiverLine();
    const Domain::QCParmList depthItem{"0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", ""};
    const Domain::QCParmList missedItem{"4", "1", "0_____________", "", "", "1", "0", "1", "0", "", "0", "", ""};
    // The second field is "0", so this item is skipped: it gives no result and no call to the
    // host.
    const Domain::QCParmList disabled{"3", "0", "0_____________", "", "", "1", "0", "2", "0", "", "0", "", ""};
    // The test lists stand in the order of the items. Limits of 0 to 0 for the missed stations
    // make a single missing one a failure.
    const Domain::QCTestParms tests{{{{"0", "0", "", "0", "5", "D", "1"}}},
                                    {{{"0", "0", "", "0", "0", "", "0"}}},
                                    {{{"0", "0", "", "0", "0", "", "0"}}}};
    QC::QCProjectValues project;
    // Station numbers are expected to rise by 1, which is what makes the step from 102 to 104
    // count as a gap.
    project.RxInc = 1;
    QC::QCProcess process(&line, {depthItem, missedItem, disabled}, tests, dir.File("Reports"), project);
    QC::FailCodeCopies copies(dir.File("FailCodes"), "DX");
    // The copies and the host are attached before Run, which reports to them while it works
    // through the items.
    process.FailCodes = &copies;
    struct CountingHost : QC::IQCRunHost {
        int served = 0;
        void ResultDone() override { ++served; }
    } host;
    process.Host = &host;
    ASSERT_TRUE(process.Run());
    EXPECT_TRUE(process.Errors.empty());
    // Two of the three items are enabled, and the host hears once for each.
    EXPECT_EQ(host.served, 2);
    EXPECT_EQ(line.qcStatus, QC::QCProcess::QCStatusFailed);
    ASSERT_EQ(process.Results.size(), 2u);

    const qc_results_struct& depth = process.Results[0];
    ASSERT_EQ(depth.series.size(), 1u);
    EXPECT_EQ(depth.series[0].values, (std::vector<double>{1, 2, 9, 2, 1}));
    // A result of 0 is the failed verdict: the depth of 9 lies above the maximum of 5.
    EXPECT_EQ(depth.test_results[0].tests[0].result, 0);
    ASSERT_EQ(depth.failed_points.size(), 1u);
    // This is a position in the line's points, not a station number: index 2 is station 104.
    EXPECT_EQ(depth.failed_points[0].point_idx, 2);
    EXPECT_EQ(depth.failed_points[0].fail_code, 'D');
    const qc_results_struct& missed = process.Results[1];
    // The count is held at the point after the gap: from 102 to 104 there are two steps of 1, so
    // one station is missing.
    EXPECT_EQ(missed.series[0].values, (std::vector<double>{0, 0, 1, 0, 0}));
    EXPECT_DOUBLE_EQ(missed.test_results[0].tests[0].num_failures, 1);

    // The missed stations failed their limits as well, yet the file holds a row for the depth
    // alone.
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("Reports/SpecFailures/SpecFailures.csv")),
              "Line,QC Item,Series,Min,Max,N_Failures\r\n"
              "5001," + depth.item_name + ",Point Depth,0,5,1\r\n");

    std::vector<std::string> errors;
    // Run only gathers the coded lines; the file is written by this call. The errors go to a list
    // of its own, apart from those of the process.
    ASSERT_TRUE(copies.WriteAll(errors));
    const std::string rule = "H26_______________________________________________________\r\n";
    const std::string copy = TestSupport::ReadFileBytes(dir.File("FailCodes/rcv.fail_codes.r01"));
    // Only the third point fails its depth: its code G1 becomes D1.
    EXPECT_EQ(copy, rule + "H26 Instrument entries used for test spec failures in order of precedence:\r\n" +
                        "H26 Attribute        : Point Depth          Min:    0.0 Max:    5.0 Code: D\r\n" + rule +
                        "H26 Written by " + Utils::GetProductAndVersion() + "\r\n" +
                        "H26 SPS file: /survey/rcv.r01\r\n" +
                        "R5001                 1011G1     1.0   0       500000.0 6000000.0   0.0000      \r\n"
                        "R5001                 1021G1     2.0   0       500000.0 6000025.0   0.0000      \r\n"
                        "R5001                 1041D1     9.0   0       500000.0 6000050.0   0.0000      \r\n"
                        "R5001                 1051G1     2.0   0       500000.0 6000075.0   0.0000      \r\n"
                        "R5001                 1061G1     1.0   0       500000.0 6000100.0   0.0000      \r\n");
    // The result keeps the character that was replaced, so the code before the run can still be
    // told from it.
    EXPECT_EQ(process.Results[0].failed_points[0].old_code, 'G');

    DB::QCDBManager manager(dir.Path().string());
    // The database is opened explicitly for writing and closed afterwards; the read further down
    // works without being opened first.
    ASSERT_TRUE(manager.OpenDatabase());
    qc_line_struct stored;
    stored.name = line.name;
    stored.file_name = "rcv.r01";
    stored.type = 'R';
    stored.qc_status = line.qcStatus;
    // The line is stored with the process's own points, since the stored results refer to points
    // by index.
    stored.points = process.QCPoints;
    // A copy is handed to the database, so the results that the references depth and missed point
    // to stay as the run left them.
    std::vector<qc_results_struct> results = process.Results;
    ASSERT_TRUE(manager.WriteLineResults(stored, results));
    manager.CloseDatabase();

    qc_line_struct read;
    read.name = "5001";
    read.file_name = "rcv.r01";
    std::vector<qc_results_struct> back;
    ASSERT_TRUE(manager.ReadLineResults(read, back, true, true));
    EXPECT_EQ(read.qc_status, QC::QCProcess::QCStatusFailed);
    EXPECT_EQ(read.points.size(), 5u);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].qc_type, 0);
    // The stored values, indexes and verdict must equal those of the run exactly, with the items
    // in the same order.
    EXPECT_EQ(back[0].series[0].values, depth.series[0].values);
    EXPECT_EQ(back[0].point_indexes, depth.point_indexes);
    ASSERT_EQ(back[0].test_results.size(), 1u);
    ASSERT_EQ(back[0].test_results[0].tests.size(), 1u);
    EXPECT_EQ(back[0].test_results[0].tests[0].result, 0);
    EXPECT_EQ(back[1].series[0].values, missed.series[0].values);
}

TEST(QCRun, StatusByVerdictsAndErrors) {
    // The errors field counts messages, which is separate from the status: a case may have an
    // error and still pass.
    struct StatusCase {
        const char* label;
        Domain::QCParmList item;
        Domain::QCParmList test;
        std::int32_t status;
        std::size_t errors;
    };
    // The item lists stop after three to nine fields, so the process has to cope with short ones.
    // Status 2 is a pass. A window of 10 on a line of five points and an unknown type each add one
    // error but leave the 2; just the comparison without its line brings the status to 1, with two
    // errors.
    const std::vector<StatusCase> cases = {
        {"no enabled item passes", {"0", "1 ", "1_____________"}, {}, 2, 0},
        {"window longer than the line still passes", {"0", "1", "1_____________", "", "", "1", "0", "0", "1"},
         {"3", "0", "10", "0", "100", "", "0"}, 2, 1},
        {"comparison without a matching line", {"1", "1", "0_____________", "V", "", "1", "0", "0", "1"}, {}, 1, 2},
        {"comparison of another category is ignored", {"1", "1", "0_____________", "V", "", "0", "0", "0", "1"},
         {}, 2, 0},
        {"unknown item type", {"7", "1", "0"}, {}, 2, 1},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.label);
        TestSupport::TempDir dir;
        // Each case needs a line of its own because Run writes the status into it.
        TLineData line = ReceiverLine();
        // Starts with one item that has an empty test list; a case without a test leaves it so.
        Domain::QCTestParms tests{{}};
        if (!c.test.empty()) tests[0].push_back({c.test});
        QC::QCProcess process(&line, {c.item}, tests, dir.File("Reports"), {});
        // Run returns true even where errors were collected, so callers have to look at Errors and
        // the status as well.
        ASSERT_TRUE(process.Run());
        EXPECT_EQ(line.qcStatus, c.status);
        EXPECT_EQ(process.Errors.size(), c.errors);
    }
}

}  // namespace
