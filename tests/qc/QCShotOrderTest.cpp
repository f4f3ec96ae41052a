// A source line with one shot timed out of order, read as the program reads it (by time) and then
// left by a Scan in the order of its records: QC takes the same range and judges the same time
// intervals in both cases.
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "qc/QCProcess.h"
#include "scan/Integrity.h"
#include "scan/ReportText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

// Shots 101 to 130 every 12 s from 08:00:00, shot 110 timed at 07:59:00, before all the others.
std::string WriteLine(const TestSupport::TempDir& dir) {
    const std::string path = dir.File("Order.s01");
    std::ofstream out(path, std::ios::binary);
    out << "H00 SPS format version num.     SPS 2.1;                                        \r\n";
    for (int shot = 101; shot <= 130; ++shot) {
        const int seconds = shot == 110 ? 8 * 3600 - 60 : 8 * 3600 + 12 * (shot - 101);
        char record[96];
        std::snprintf(record, sizeof record, "S   5001.00    %3d.00  1E1   0 5.0   012       450262.5%10.1f  11.5349%02d%02d%02d\r\n",
                      shot, 6199825.0 + 25.0 * (shot - 101), seconds / 3600, seconds / 60 % 60, seconds % 60);
        out << record;
    }
    return path;
}

struct QCOfLine {
    double first = 0.0;
    double last = 0.0;
    std::size_t checked = 0;
    double failures = -1.0;
    std::vector<double> failedShots;
};

QCOfLine RunQC(Domain::SPS::TLineData line, const char* min, const char* max) {
    const Domain::QCParmList item{"0", "1", "9_____________", "", "", "1", "0", "4", "1", "", "0", "", ""};
    const Domain::QCParmList total{"0", "0", "", min, max, "D", "0"};
    QC::QCProjectValues project;
    project.SpInc = 1;
    QC::QCProcess process(&line, {item}, {{{total}}}, "", project);
    EXPECT_TRUE(process.Run());
    QCOfLine qc;
    std::tie(qc.first, qc.last) = std::pair(line.qcFirstPoint, line.qcLastPoint);
    if (process.Results.size() != 1 || process.Results[0].test_results.empty() ||
        process.Results[0].test_results[0].tests.empty())
        return qc;
    const qc_results_struct& result = process.Results[0];
    qc.checked = result.point_indexes.size();
    qc.failures = result.test_results[0].tests[0].num_failures;
    const std::vector<double>& values = result.series[0].values;
    for (std::size_t k = 0; k < values.size(); ++k)
        if (values[k] != NO_VALUE && (values[k] < 0.0 || values[k] > 100.0))
            qc.failedShots.push_back(line.points[static_cast<std::size_t>(result.point_indexes[k])].pointNumber);
    return qc;
}

TEST(QCShotOrder, AScanLeavesTheRangeWholeAndAShotTimedBeforeItsNeighbourFailsTheTimeIntervalTest) {
    TestSupport::TempDir dir;
    Domain::SPS::TFileData file;
    Domain::SPS::SPSFileData_parms_struct parms;
    parms.fileName = WriteLine(dir);
    parms.recordType = 'S';
    parms.openMode = 1;
    ASSERT_TRUE(file.Open(parms, {}, nullptr));
    ASSERT_EQ(file.lines.size(), 1u);
    const Domain::SPS::TLineData read = file.lines.front();
    ASSERT_EQ(read.points.front().pointNumber, 110.0);  // held by time
    Domain::SPS::TLineData scanned = read;
    Scan::ReportText report;
    Scan::CheckSourceLine(scanned, Scan::integrity_settings{}, report);
    ASSERT_EQ(scanned.points.front().pointNumber, 101.0);  // left in record order

    // Limits wide enough for every interval: only the reversal fails, as a negative interval.
    for (const Domain::SPS::TLineData* line : {&read, static_cast<const Domain::SPS::TLineData*>(&scanned)}) {
        const QCOfLine qc = RunQC(*line, "-1000", "1000");
        const char* which = line == &read ? "as read" : "after a Scan";
        EXPECT_EQ(qc.first, 101.0) << which;
        EXPECT_EQ(qc.last, 130.0) << which;
        EXPECT_EQ(qc.checked, 30u) << which;
        EXPECT_EQ(qc.failures, 1.0) << which;
    }
    // Limits of 10 to 15 s: shot 110 is negative and shot 111 follows it after 3 minutes.
    const QCOfLine asRead = RunQC(read, "10", "15");
    const QCOfLine afterScan = RunQC(scanned, "10", "15");
    EXPECT_EQ(asRead.failures, 2.0);
    EXPECT_EQ(afterScan.failures, 2.0);
    EXPECT_EQ(asRead.failedShots, (std::vector<double>{110, 111}));
    EXPECT_EQ(afterScan.failedShots, (std::vector<double>{110, 111}));
}

}  // namespace
