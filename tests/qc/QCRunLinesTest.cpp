// A QC run over the lines of a small survey in memory: a depth item and a comparison with the
// auxiliary data set, the stored results, "SpecFailures.csv" and the one fail-code copy of the file.
#include "qc/QCRun.h"

#include "app/AppInfo.h"
#include "db/QCDBManager.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "project/OpenProjectState.h"
#include "project/ProjectParms.h"
#include "qc/QCDatabaseCleanUp.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

// Builds five points, 101 to 105, on one easting and 25 m apart to the north, so two lines built
// with different eastings differ by exactly that offset at every point. The name is the number cut
// to an integer: 5001.0 gives "5001".
TLineData NumberedNorthLine(double number, const std::string& file, double east) {
    TLineData line;
    line.name = std::to_string(static_cast<int>(number));
    line.filePath = file;
    line.lineNumber = number;
    line.recordType = 'R';
    line.fileCategory = 1;
    line.gridUnitFactor = 1.0;
    const std::vector<double> depths{1, 2, 9, 2, 1};
    for (std::size_t i = 0; i < depths.size(); ++i) {
        Domain::SPS::point_struct p;
        p.recordType = 'R';
        p.pointNumber = 101.0 + static_cast<double>(i);
        p.pointIndex = 1;
        p.pointCode = "G1";
        p.hasTime = true;
        p.easting = east;
        p.northing = 6000000 + 25.0 * static_cast<double>(i);
        // The attribute list has to be sized before index 1, the depth, can be assigned. Only the
        // third point, 103, gets a 9; the other depths stay within the 0 to 5 limit used below.
        p.attributes.resize(6);
        p.attributes[1] = depths[i];
        line.points.push_back(p);
    }
    // The QC range spans the whole line, so all five points are checked.
    line.qcFirstPoint = 101;
    line.qcLastPoint = 105;
    return line;
}

// Receiver lines 5001 and 5002 in one file; the auxiliary file holds 5001 only, 3 m to the east.
class QCRunLines : public ::testing::Test {
protected:
    // Fills the global project state, which outlives a test, so the slots allocated here are given
    // back in TearDown. The comparison finds its auxiliary line through this state, not through an
    // argument of the run.
    void SetUp() override {
        App::OpenProjectState& state = App::ProjectState();
        state.AllocateSlots();
        TFileData& receivers = state.Files(App::KIND_RECEIVER)[0];
        receivers.loaded = true;
        receivers.lines = {NumberedNorthLine(5001, "/survey/rcv.r01", 500000), NumberedNorthLine(5002, "/survey/rcv.r01", 500400)};
        // The owner is set on the stored elements, after the braced list has copied the lines into
        // their vector.
        for (TLineData& line : receivers.lines) line.owner = &receivers;
        TFileData& auxiliary = state.Files(App::KIND_AUXILIARY)[0];
        auxiliary.loaded = true;
        auxiliary.lines = {NumberedNorthLine(5001, "/survey/aux.a01", 500003)};
        auxiliary.lines[0].fileCategory = -1;
        // These point into the receiver file's vector, so they hold only as long as that vector is
        // neither resized nor freed.
        lines = {&receivers.lines[0], &receivers.lines[1]};

        settings.Items = {{"0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", ""},
                          {"1", "1", "0_____________", "", "", "1", "2", "1", "1", "", "0", "", ""}};
        // One test list per item, in the order of Items. Depth must lie in 0 to 5 or gets code D,
        // which the 9 at point 103 does; the radial must lie in 0 to 2 or gets code C, which the 3
        // m offset does at every point of 5001.
        settings.Tests = {{{{"0", "0", "", "0", "5", "D", "1"}}}, {{{"0", "0", "", "0", "2", "C", "1"}}}};
        settings.ReportFolder = dir.File("Reports");
        settings.FailCodeFolder = dir.File("FailCodes");
        settings.FailCodePrecedence = "DC";
        settings.ProjectFolder = dir.Path().string();
        settings.Project.RxInc = 1;
    }
    // Frees the lines that the fixture's pointers refer to, so nothing may use them after this.
    void TearDown() override { App::ProjectState().FreeSlots(); }

    TestSupport::TempDir dir;
    std::vector<TLineData*> lines;
    QC::QCRunSettings settings;
};

// Keeps copies of what the run hands over, because the tests look at it after the run has ended,
// when the outcome no longer holds the points.
struct RecordingHost : QC::IQCRunHost {
    int results = 0;
    std::vector<std::string> linesDone;
    std::vector<std::size_t> pointsDone;
    std::vector<std::vector<qc_results_struct>> resultsDone;
    std::vector<std::string> messages;
    std::size_t stopAfter = 1000;
    void ResultDone() override { ++results; }
    // Answers from the number of lines finished: with stopAfter at 1 it is false until 5001 is
    // done and true from then on. The default of 1000 lets a run of two lines finish.
    bool StopRequested() override { return linesDone.size() >= stopAfter; }
    void LineDone(std::size_t, std::size_t count, const qc_line_struct& line,
                  const std::vector<qc_results_struct>& lineResults) override {
        // The count is the number of lines given to the run, not the number done; it is 2 even in
        // the run stopped after one line.
        EXPECT_EQ(count, 2u);
        linesDone.push_back(line.name);
        pointsDone.push_back(line.points.size());
        resultsDone.push_back(lineResults);
    }
    void Message(const std::string& text) override { messages.push_back(text); }
};

// The lines run as the QC window runs them, without report writing.
QC::QCRunOutcome RunLines(const std::vector<TLineData*>& lines, const QC::QCRunSettings& settings,
                          QC::IQCRunHost& host) {
    // Each call makes a new run object, so two calls within one test share just the lines, the
    // host and whatever is on disk.
    QC::QCLineRun run(settings, host);
    return run.Run(lines);
}

TEST_F(QCRunLines, TwoLinesStoredReportedAndCopiedOnce) {
    RecordingHost host;
    const QC::QCRunOutcome outcome = RunLines(lines, settings, host);

    // A comparison without a matching line is reported but does not make the run fail: Succeeded
    // stays true although Errors has two entries.
    EXPECT_TRUE(outcome.Succeeded);
    EXPECT_FALSE(outcome.Stopped);
    EXPECT_EQ(host.linesDone, (std::vector<std::string>{"5001", "5002"}));
    EXPECT_EQ(host.results, 4);  // depth and comparison of each line, 5002's without a compare line
    // One missing line gives two messages, first the reason and then the item that could not be
    // done. The host receives the same texts in the same order.
    const std::vector<std::string> errors{"Error processing line 5002: Comparison - Instr. : no matching line",
                                          "Error processing line 5002: Comparison"};
    EXPECT_EQ(outcome.Errors, errors);
    EXPECT_EQ(host.messages, errors);
    ASSERT_EQ(outcome.Lines.size(), 2u);
    ASSERT_EQ(host.resultsDone.size(), 2u);
    // 5001 ends at 3 for its failed tests. 5002 fails its depth test as well, yet ends at 1, so
    // the comparison that could not be made outranks the failed verdict.
    EXPECT_EQ(outcome.Lines[0].qc_status, 3);
    EXPECT_EQ(outcome.Lines[1].qc_status, 1);
    // The status is also written back to the line in memory, not just to the outcome.
    EXPECT_EQ(lines[1]->qcStatus, 1);
    EXPECT_EQ(outcome.Lines[0].file_name, "rcv.r01");
    EXPECT_EQ(host.pointsDone[0], 5u);
    // Nor the room they took: a run of thousands of lines would hold every line's worth.
    EXPECT_EQ(outcome.Lines[0].points.capacity(), 0u) << "the run keeps no line's points to its end";

    const qc_results_struct& compare = host.resultsDone[0][1];
    EXPECT_EQ(compare.compare_name, "aux.a01");
    ASSERT_EQ(compare.series.size(), 1u);
    for (double radial : compare.series[0].values) EXPECT_NEAR(radial, 3.0, 1e-9);
    // All five radials of 3 exceed the maximum of 2, so every point is listed as failed.
    EXPECT_EQ(compare.failed_points.size(), 5u);
    // The item that could not be compared still takes its place in the results, without series, so
    // the result index keeps matching the item index.
    EXPECT_TRUE(host.resultsDone[1][1].series.empty());

    // There is one row per failed series, with its limits and its number of failures. 5002 has no
    // comparison row because nothing was compared.
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("Reports/SpecFailures/SpecFailures.csv")),
              "Line,QC Item,Series,Min,Max,N_Failures\r\n"
              "5001,Attributes,Point Depth,0,5,1\r\n"
              "5001,Comparison,Radial,0,2,5\r\n"
              "5002,Attributes,Point Depth,0,5,1\r\n");

    // One copy for the file with both lines. D comes before C: the deep point keeps its D.
    const std::string rule = "H26_______________________________________________________\r\n";
    // In "1011C1" the point number 101 is followed by index 1 and code C1: a fail code replaces
    // the first character of G1 and keeps the digit. In 5001 the points failing the comparison
    // alone become C1, while 5002, never compared, keeps G1 except at its deep point.
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("FailCodes/rcv.fail_codes.r01")),
              rule + "H26 Instrument entries used for test spec failures in order of precedence:\r\n" +
                  "H26 Attribute        : Point Depth          Min:    0.0 Max:    5.0 Code: D\r\n" +
                  "H26 Comparison       : Radial               Min:    0.0 Max:    2.0 Code: C\r\n" + rule +
                  "H26 Written by " + Utils::GetProductAndVersion() + "\r\n" +
                  "H26 SPS file: /survey/rcv.r01\r\n"
                  "R5001                 1011C1     1.0   0       500000.0 6000000.0   0.0000      \r\n"
                  "R5001                 1021C1     2.0   0       500000.0 6000025.0   0.0000      \r\n"
                  "R5001                 1031D1     9.0   0       500000.0 6000050.0   0.0000      \r\n"
                  "R5001                 1041C1     2.0   0       500000.0 6000075.0   0.0000      \r\n"
                  "R5001                 1051C1     1.0   0       500000.0 6000100.0   0.0000      \r\n"
                  "R5002                 1011G1     1.0   0       500400.0 6000000.0   0.0000      \r\n"
                  "R5002                 1021G1     2.0   0       500400.0 6000025.0   0.0000      \r\n"
                  "R5002                 1031D1     9.0   0       500400.0 6000050.0   0.0000      \r\n"
                  "R5002                 1041G1     2.0   0       500400.0 6000075.0   0.0000      \r\n"
                  "R5002                 1051G1     1.0   0       500400.0 6000100.0   0.0000      \r\n");
    // The compare flags stay on the copy: the auxiliary line is left as it was.
    EXPECT_FALSE(App::ProjectState().Files(App::KIND_AUXILIARY)[0].lines[0].points[0].compareMark);

    // A separate manager on the same folder, so the checks below see what reached the database and
    // not what the run still had in memory.
    DB::QCDBManager manager(dir.Path().string());
    qc_line_struct read;
    // A stored line is looked up by its name and its file name without the folder.
    read.name = "5001";
    read.file_name = "rcv.r01";
    std::vector<qc_results_struct> back;
    ASSERT_TRUE(manager.ReadLineResults(read, back, true, true));
    EXPECT_EQ(read.qc_status, 3);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].qc_type, 1);
    // Compared exactly, not within a tolerance: the values must come back from the database
    // unchanged.
    EXPECT_EQ(back[1].series[0].values, compare.series[0].values);
    // The replaced codes are recorded in the run's results, which the window reports on.
    EXPECT_EQ(compare.failed_points[0].old_code, 'G');
    // By the time the comparison's C reached point 103, the depth item had already turned its G
    // into D, so D is the code recorded as found there.
    EXPECT_EQ(compare.failed_points[2].old_code, 'D');
}

// The stop is honoured between lines: the line in progress is finished, stored and copied, and the
// next one is not begun.
TEST_F(QCRunLines, StopTakesEffectBeforeTheNextLine) {
    RecordingHost host;
    host.stopAfter = 1;
    const QC::QCRunOutcome outcome = RunLines(lines, settings, host);
    EXPECT_TRUE(outcome.Stopped);
    EXPECT_EQ(host.linesDone, std::vector<std::string>{"5001"});
    EXPECT_EQ(outcome.Lines.size(), 1u);
    // 5002 keeps the status it had before the run.
    EXPECT_EQ(lines[1]->qcStatus, 0);
    // The copy is still written after a stop, with the records of the finished line alone.
    const std::string copy = TestSupport::ReadFileBytes(dir.File("FailCodes/rcv.fail_codes.r01"));
    EXPECT_NE(copy.find("R5001"), std::string::npos);
    EXPECT_EQ(copy.find("R5002"), std::string::npos);

    DB::QCDBManager manager(dir.Path().string());
    qc_line_struct read;
    read.name = "5002";
    read.file_name = "rcv.r01";
    std::vector<qc_results_struct> back;
    // The return value is not checked, since what matters is that no results exist for the line
    // that was not reached.
    manager.ReadLineResults(read, back, false, false);
    EXPECT_TRUE(back.empty());
}

TEST_F(QCRunLines, UnwritableOutputsAreReportedAndLinesStillProcessed) {
    // A plain file stands where a folder is needed, so every path below it fails with ENOTDIR.
    // Unlike removed permissions, this also works when the tests run as root.
    TestSupport::WriteFileBytes(dir.File("NotAFolder"), "x");
    settings.ProjectFolder = dir.File("NotAFolder");
    settings.FailCodeFolder = dir.File("NotAFolder/FailCodes");
    settings.ReportFolder = dir.File("NotAFolder/Reports");
    RecordingHost host;
    const QC::QCRunOutcome outcome = RunLines(lines, settings, host);
    EXPECT_FALSE(outcome.Succeeded);
    EXPECT_EQ(outcome.Lines.size(), 2u);
    // The verdicts do not depend on the outputs: 5001 still ends as failed although nothing could
    // be stored.
    EXPECT_EQ(outcome.Lines[0].qc_status, 3);
    ASSERT_FALSE(outcome.Errors.empty());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The database error comes first because it arises before any line is done.
    EXPECT_EQ(outcome.Errors.front().rfind("Error when opening database:\n\n", 0), 0u);
    auto has = [&outcome](const std::string& text) {
        return std::find(outcome.Errors.begin(), outcome.Errors.end(), text) != outcome.Errors.end();
    };
    // Each line's failure names the database file and the system's reason.
    const std::string database = dir.File("NotAFolder/Database/QC.DB");
    for (const char* name : {"5001", "5002"}) {
        const std::string start = "Error writing database for line " + std::string(name) + ":\n\n" + database + " - ";
        // Matched by its start alone, because the rest holds the system's reason, which is looked
        // for separately below.
        const auto said = std::find_if(outcome.Errors.begin(), outcome.Errors.end(),
                                       [&start](const std::string& text) { return text.rfind(start, 0) == 0; });
        ASSERT_NE(said, outcome.Errors.end()) << name;
        EXPECT_NE(said->find(std::strerror(ENOTDIR)), std::string::npos) << *said;
    }
    EXPECT_TRUE(has("Cannot create folder " + dir.File("NotAFolder/Reports/SpecFailures") + ": " + std::strerror(ENOTDIR)));
    EXPECT_TRUE(has("Cannot write the fail-code copy " + dir.File("NotAFolder/FailCodes/rcv.fail_codes.r01") + ": " +
                    std::strerror(ENOTDIR)));
}

// No file takes more than a kilobyte while the first line is stored, as on a full disk: that line's
// message names the database file and SQLite's reason, and the next line is stored all the same.
TEST_F(QCRunLines, AFailedDatabaseWriteNamesTheFileAndTheReason) {
    // LineStarting comes before the work on each line, so the limit is in force while 5001 is
    // stored and is lifted when 5002 begins. The optional lets the scoped limit end in a later
    // call than the one that set it.
    struct FullDiskHost : RecordingHost {
        std::string database;
        std::optional<TestSupport::ScopedFileSizeLimit> full;
        void LineStarting(std::size_t index, std::size_t, TLineData&) override {
            if (index == 0)
                full.emplace(1024);
            else
                full.reset();
        }
    } host;
    host.database = dir.File("Database/QC.DB");
    // Without a fail-code folder and without codes in the tests no copies are wanted, so the
    // missing folder adds no message and the error count below stays exact.
    settings.FailCodeFolder.clear();
    settings.Tests = {{{{"0", "0", "", "0", "5", "", "0"}}}, {{{"0", "0", "", "0", "2", "", "0"}}}};
    const QC::QCRunOutcome outcome = RunLines(lines, settings, host);
    // Lifts the limit even if the run ended before its second line, so it cannot affect the
    // database reads that follow.
    host.full.reset();
    EXPECT_FALSE(outcome.Succeeded);
    ASSERT_EQ(outcome.Errors.size(), 3u);  // with the comparison's two for line 5002
    const std::string& said = outcome.Errors[0];
    EXPECT_EQ(said.rfind("Error writing database for line 5001:\n\n" + host.database + " - ", 0), 0u) << said;
    // SQLite may report a refused write either as an I/O error or as a full disk, so both texts
    // are accepted.
    EXPECT_TRUE(said.ends_with(": disk I/O error") || said.ends_with(": database or disk is full")) << said;
    // The second search starts one character after the first match, so finding nothing proves that
    // the path is not repeated further on.
    EXPECT_EQ(said.find(host.database, 1 + said.find(host.database)), std::string::npos) << "the file is named once";

    DB::QCDBManager manager(dir.Path().string());
    qc_line_struct line;
    line.name = "5002";
    line.file_name = "rcv.r01";
    EXPECT_TRUE(manager.ReadLinePoints(line, false));
    line.name = "5001";
    // The failed write leaves no points behind for 5001, not even a part of them.
    EXPECT_FALSE(manager.ReadLinePoints(line, false));
}

TEST_F(QCRunLines, SpecFailuresThatCannotBeWrittenFailTheRun) {
    // An empty project folder means a run without a database, which is no error: the first run
    // below succeeds.
    settings.ProjectFolder.clear();
    settings.Tests = {{{{"0", "0", "", "0", "5", "", "0"}}}, {}};
    RecordingHost host;
    // This run is the control. The next one differs just in its report folder, so that alone must
    // be what makes it fail.
    EXPECT_TRUE(RunLines(lines, settings, host).Succeeded);
    TestSupport::WriteFileBytes(dir.File("NotAFolder"), "x");
    settings.ReportFolder = dir.File("NotAFolder");
    const QC::QCRunOutcome outcome = RunLines(lines, settings, host);
    EXPECT_FALSE(outcome.Succeeded);
    EXPECT_EQ(outcome.Lines.size(), 2u);
    // Neither run had a code to set, so the fail-code folder is not even created.
    EXPECT_FALSE(std::filesystem::exists(dir.File("FailCodes")));
}

TEST_F(QCRunLines, CleanUpComparesWithTheWholeStoreNotAListOfLines) {
    RecordingHost host;
    RunLines(lines, settings, host);
    const std::string folder = dir.Path().string();
    std::string error;
    // The files to compare with come from StoreFilesOf, that is, from the project state, and not
    // from the fixture's list of lines.
    const auto clean = [&](std::int32_t category) {
        EXPECT_TRUE(QC::CleanQCDatabase(folder, category, QC::StoreFilesOf(category), settings.Items, error)) << error;
    };
    auto stored = [this](const std::string& name) {
        DB::QCDBManager manager(dir.Path().string());
        qc_line_struct line;
        line.name = name;
        line.file_name = "rcv.r01";
        return manager.ReadLinePoints(line, false);
    };
    // Both lines must be there at the start, or the later check that 5002 is gone would prove
    // nothing.
    ASSERT_TRUE(stored("5001"));
    ASSERT_TRUE(stored("5002"));

    // The window may list only some of the lines: the store still holds both.
    clean(1);
    EXPECT_TRUE(stored("5001"));
    EXPECT_TRUE(stored("5002"));
    // The source category's files say nothing about receiver lines.
    clean(0);
    EXPECT_TRUE(stored("5002"));

    std::vector<TLineData>& storeLines = App::ProjectState().Files(App::KIND_RECEIVER)[0].lines;
    // Removes 5002 from the receiver file itself. The fixture's second pointer is invalid from
    // here on, so the rest of the test goes by name.
    storeLines.pop_back();
    clean(1);
    EXPECT_TRUE(stored("5001"));
    EXPECT_FALSE(stored("5002"));
}

TEST_F(QCRunLines, OutputsWithoutAFolderAreNeverWrittenAtTheRoot) {
    // Noted before the run, so that a file already present at that path is not taken for one
    // written by this test.
    const bool atRoot = std::filesystem::exists("/SpecFailures/SpecFailures.csv");
    // An empty folder joined with "/SpecFailures" would become a path at the root. The single
    // blank in the next setting must count as no folder too.
    settings.ReportFolder.clear();
    settings.FailCodeFolder = " ";
    RecordingHost host;
    const QC::QCRunOutcome outcome = RunLines(lines, settings, host);
    EXPECT_FALSE(outcome.Succeeded);
    EXPECT_EQ(outcome.Lines.size(), 2u);
    auto has = [&outcome](const std::string& text) {
        return std::find(outcome.Errors.begin(), outcome.Errors.end(), text) != outcome.Errors.end();
    };
    // The report's message comes for a line, as rows are written line by line; the copies' message
    // names no line, as it concerns the whole run.
    EXPECT_TRUE(has("Cannot write SpecFailures.csv for line 5001: the QC category has no report folder"));
    EXPECT_TRUE(has("Cannot write the fail-code copies: the QC category has no fail-code SPS folder"));
    if (!atRoot) {
        EXPECT_FALSE(std::filesystem::exists("/SpecFailures/SpecFailures.csv"));
    }

    // A category without folders of its own writes into the project's folder.
    proj_parms_struct parms;
    parms.DIR = dir.Path().string();
    parms.QCParms.resize(2);
    // The report folder is blank and the fail-code folder is left unset; both must fall back to
    // the project's folder.
    parms.QCParms[1].Report_Folder = " ";
    const QC::QCRunSettings fromProject = QC::QCRunSettings::FromProject(parms, 1);
    EXPECT_EQ(fromProject.ReportFolder, parms.DIR);
    EXPECT_EQ(fromProject.FailCodeFolder, parms.DIR);
}

TEST(QCRunSettings, TakenFromTheCategory) {
    proj_parms_struct parms;
    parms.DIR = "/projects/p";
    parms.Rx_Inc = 2;
    parms.QCParms.resize(4);
    parms.QCParms[3].Parms = {{"4", "1"}};
    parms.QCParms[3].Report_Folder = "/r";
    parms.QCParms[3].Fail_Code_SPS_Folder = "/f";
    parms.QCParms[3].Fail_Code_Precedence = "XK";
    const QC::QCRunSettings crossline = QC::QCRunSettings::FromProject(parms, 3);
    EXPECT_EQ(crossline.Items.size(), 1u);
    EXPECT_EQ(crossline.ReportFolder, "/r");
    EXPECT_EQ(crossline.FailCodeFolder, "/f");
    EXPECT_EQ(crossline.FailCodePrecedence, "XK");
    EXPECT_EQ(crossline.ProjectFolder, "/projects/p");
    EXPECT_EQ(crossline.Project.RxInc, 2);
    // With four categories the valid indexes are 0 to 3. One past the end and one below the start
    // both give settings without items instead of reading outside the list.
    EXPECT_TRUE(QC::QCRunSettings::FromProject(parms, 4).Items.empty());
    EXPECT_TRUE(QC::QCRunSettings::FromProject(parms, -1).Items.empty());
}

}  // namespace
