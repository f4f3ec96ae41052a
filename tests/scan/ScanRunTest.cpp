#include "scan/ScanRun.h"

#include "app/WorkerSlots.h"
#include "domain/SPSFileData.h"
#include "project/OpenProjectState.h"
#include "scan/Integrity.h"
#include "scan/RelationCheck.h"
#include "scan/ReportText.h"
#include "scan/ScanStop.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

using namespace Scan;

namespace {

std::string Point21(char type, double line, double point, int hhmmss) {
    char text[128];
    std::snprintf(text, sizeof text, "%c%10.2f%10.2f  1E1%4d%4.1f%4d%2d%6.1f%9s%10.1f%6.1f%3d%06d", type, line, point, 0,
                  2.0, 0, 0, 10.0, "600000.0", 6500000.0, 5.0, 1, hhmmss);
    return text;
}

std::string Relation21(int record, double point, int toChannel) {
    char text[128];
    std::snprintf(text, sizeof text, "X%6d%8d11%10.2f%10.2f%1d%5d%5d1%10.2f%10.2f%10.2f1", 7, record, 1.0, point, 1, 1,
                  toChannel, 10.0, 201.0, 203.0);
    return text;
}

std::string Relation21(int tape, int record, double shotLine, double shot, int toChannel, double rcvLine, double from,
                       double to) {
    char text[128];
    std::snprintf(text, sizeof text, "X%6d%8d11%10.2f%10.2f%1d%5d%5d1%10.2f%10.2f%10.2f1", tape, record, shotLine, shot, 1,
                  1, toChannel, rcvLine, from, to);
    return text;
}

std::string Crlf(const std::vector<std::string>& records) {
    std::string text;
    for (const auto& r : records) text += r + "\r\n";
    return text;
}

class Host : public IScanHost {
public:
    void SetStatus(const std::string&) override {}
    void SetProgressRange(std::int64_t) override {}
    void AdvanceProgress(int) override {}
    bool Cancelled() override { return false; }
    void ShowError(const std::string& m) override { errors.push_back(m); }
    void ShowWarning(const std::string& m) override { warnings.push_back(m); }
    std::vector<std::string> errors, warnings;
};

void Open(App::OpenProjectState& state, App::OpenProjectState::FileSlots& slots, const std::string& path, char type) {
    Domain::SPS::SPSFileData_parms_struct p;
    p.fileName = path;
    p.recordType = type;
    p.openMode = 1;
    p.slineCol = p.rlineCol = 2;
    p.slineLen = p.rlineLen = 10;
    ASSERT_TRUE(slots[0].Open(p, state.FileRevisionMap, nullptr));
}

// One source, one receiver and one relation file, loaded.
void OpenSurvey(App::OpenProjectState& state, const std::string& s, const std::string& r, const std::string& x) {
    state.AllocateSlots();
    Open(state, state.SFileData, s, 'S');
    Open(state, state.RFileData, r, 'R');
    Open(state, state.XFileData, x, 'X');
    state.NumSFiles = state.NumRFiles = state.NumXFiles = 1;
}

// Text of a fixture with the temporary folder written as "<dir>".
std::string Expected(const std::string& name, const std::string& dir) {
    std::string text = TestSupport::ReadFileBytes(TestSupport::FixturesDir() / "scan" / name);
    for (std::size_t at; (at = text.find("<dir>")) != std::string::npos;) text.replace(at, 5, dir);
    return text;
}

// The data records checked with every option that the report's blocks show.
void SetAllChecks(App::OpenProjectState& state, const std::string& report) {
    auto& p = state.ProjParms;
    p.Check_Sources = p.Check_Receivers = p.Check_Relational = p.Check_Integrity = p.Check_Format = true;
    p.Check_Data_Records = true;
    p.Scan_Attributes_Selected.fill(true);
    p.Check_Time_Increment = p.Check_Point_Increment = p.List_Missing_Points = p.Count_Valid_Killed_Points = true;
    p.Count_Shot_Gathers = p.Count_Rcvr_Gathers = p.Relational_Stats = true;
    p.Killed_Codes = {};
    p.Killed_Indexes = {};
    p.Sp_Inc = p.Rx_Inc = p.Rline_Inc = 1.0;
    p.Num_Components = 1;
    p.Report_File = report;
}

void ExpectFixtures(const scan_result& result, const std::string& dir, const std::string& name) {
    ASSERT_EQ(result.sideFiles.size(), 3u);
    EXPECT_EQ(TestSupport::ReadFileBytes(result.reportPath), Expected(name + ".txt", dir));
    EXPECT_EQ(TestSupport::ReadFileBytes(result.sideFiles[0]), Expected(name + ".ShotGather.csv", dir));
    EXPECT_EQ(TestSupport::ReadFileBytes(result.sideFiles[1]), Expected(name + ".RcvrGather.csv", dir));
    EXPECT_EQ(TestSupport::ReadFileBytes(result.sideFiles[2]), Expected(name + ".RelSum.csv", dir));
}


}  // namespace

TEST(ScanRun, SmallProjectEndToEnd) {
    TestSupport::TempDir dir;
    const std::string s = dir.File("line.s"), r = dir.File("line.r"), x = dir.File("line.x");
    TestSupport::WriteFileBytes(s, Crlf({Point21('S', 1, 101, 100000), Point21('S', 1, 102, 100010),
                                         Point21('S', 1, 104, 100005)}));
    TestSupport::WriteFileBytes(r, Crlf({Point21('R', 10, 201, 0), Point21('R', 10, 202, 0), Point21('R', 10, 203, 0)}));
    TestSupport::WriteFileBytes(x, Crlf({Relation21(1, 101, 3), Relation21(2, 102, 4)}));

    App::OpenProjectState state;
    OpenSurvey(state, s, r, x);
    SetAllChecks(state, dir.File("scan.txt"));

    Host host;
    const scan_result result = RunScan(state, host);
    ASSERT_TRUE(result.completed);
    EXPECT_TRUE(host.errors.empty());
    const std::string d = dir.Path().string();
    EXPECT_EQ(result.sideFiles, (std::vector<std::string>{d + "/scan.ShotGather.csv", d + "/scan.RcvrGather.csv",
                                                          d + "/scan.RelSum.csv"}));
    ExpectFixtures(result, d, "scan");
}

// A survey with one fault of each kind, whose expected report, gathers and summary (fixtures hand.*)
// were worked out from the rules, not taken from the program:
// - source line 1: shot 103 is timed between 101 and 102 on a line shot upwards: a time reversal;
// - source line 2: shot 102 twice (a duplicate, also one unique shot fewer in its relation line)
//   and shot 103 with letters in the uphole time field (a format violation of columns 39-40);
// - receiver line 10: station 203 is missing (listed, a number increment at 204, and one station
//   fewer in the gathers: 4 of the spread 201-205);
// - relation line 1: tapes 7, 7, 8, 7 make three runs; line 2 reaches each station of line 11 from
//   four source points, the duplicate included.
TEST(ScanRun, HandDerivedSurvey) {
    TestSupport::TempDir dir;
    const std::string s = dir.File("hand.s"), r = dir.File("hand.r"), x = dir.File("hand.x");
    std::string badRecord = Point21('S', 2, 103, 110020);
    badRecord.replace(38, 2, "ab");
    TestSupport::WriteFileBytes(s, Crlf({Point21('S', 1, 101, 100000), Point21('S', 1, 102, 100020),
                                         Point21('S', 1, 103, 100010), Point21('S', 1, 104, 100030),
                                         Point21('S', 2, 101, 110000), Point21('S', 2, 102, 110010),
                                         Point21('S', 2, 102, 110010), badRecord}));
    TestSupport::WriteFileBytes(r, Crlf({Point21('R', 10, 201, 0), Point21('R', 10, 202, 0), Point21('R', 10, 204, 0),
                                         Point21('R', 10, 205, 0), Point21('R', 11, 201, 0), Point21('R', 11, 202, 0),
                                         Point21('R', 11, 203, 0)}));
    TestSupport::WriteFileBytes(
        x, Crlf({Relation21(7, 1, 1, 101, 5, 10, 201, 205), Relation21(7, 2, 1, 102, 5, 10, 201, 205),
                 Relation21(8, 3, 1, 103, 5, 10, 201, 205), Relation21(7, 4, 1, 104, 5, 10, 201, 205),
                 Relation21(9, 5, 2, 101, 3, 11, 201, 203), Relation21(9, 6, 2, 102, 3, 11, 201, 203),
                 Relation21(9, 7, 2, 103, 3, 11, 201, 203)}));

    App::OpenProjectState state;
    OpenSurvey(state, s, r, x);
    SetAllChecks(state, dir.File("hand.txt"));
    state.ProjParms.List_Index_Ranges = true;

    Host host;
    const scan_result result = RunScan(state, host);
    ASSERT_TRUE(result.completed);
    EXPECT_TRUE(host.errors.empty());
    ExpectFixtures(result, dir.Path().string(), "hand");
}

// A relation file whose exceptions run to megabytes is written block by block while it is checked:
// the report holds the text the checks give when it is kept whole, in order and nothing lost.
TEST(ScanRun, MegabytesOfExceptionsAreWrittenWholeAndInOrder) {
    TestSupport::TempDir dir;
    const std::string s = dir.File("big.s"), r = dir.File("big.r"), x = dir.File("big.x");
    std::vector<std::string> shots, relations;
    for (int shot = 1; shot <= 20000; ++shot) {
        const int t = shot * 4;
        shots.push_back(Point21('S', 1, shot, t / 3600 * 10000 + t / 60 % 60 * 100 + t % 60));
        // Stations 901 to 903 are not on receiver line 10: two exceptions a record.
        relations.push_back(Relation21(7, shot, 1, shot, 3, 10, 901, 903));
    }
    TestSupport::WriteFileBytes(s, Crlf(shots));
    TestSupport::WriteFileBytes(r, Crlf({Point21('R', 10, 201, 0), Point21('R', 10, 202, 0)}));
    TestSupport::WriteFileBytes(x, Crlf(relations));
    App::OpenProjectState state;
    OpenSurvey(state, s, r, x);
    SetAllChecks(state, dir.File("big.txt"));
    Host host;
    const scan_result result = RunScan(state, host);
    ASSERT_TRUE(result.completed);
    EXPECT_TRUE(host.errors.empty());

    ReportText whole;
    RelationCheck(state.XFileData[0], {&state.SFileData[0]}, {&state.RFileData[0]}, 1.0, 1, 1).CheckPart(0, whole);
    std::string expected;
    for (const char c : whole.Str()) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ASSERT_GT(expected.size(), 4u << 20);
    const std::string report = TestSupport::ReadFileBytes(result.reportPath);
    const std::string title = "SCANNING big.x\r\n";
    const std::size_t at = report.find(title);
    ASSERT_NE(at, std::string::npos);
    EXPECT_TRUE(report.compare(at + title.size(), expected.size() + 2, expected + "\r\n") == 0);
}

TEST(ScanRun, SettingsAndReportFallback) {
    TestSupport::TempDir dir;
    App::OpenProjectState state;
    state.AllocateSlots();
    auto& p = state.ProjParms;
    Host host;
    p.Check_Sources = true;
    EXPECT_FALSE(RunScan(state, host).completed);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].substr(0, 50), "Set Point number increment for Source records in S");

    // Sources unchecked: a zero increment is no error; a report in a missing folder falls back.
    p.Check_Sources = false;
    p.Check_Relational = p.Relational_Stats = true;
    p.S_Folder = dir.Path().string();
    p.Report_File = dir.File("missing/scan.txt");
    state.NumSFiles = 3;
    host.errors.clear();
    const scan_result result = RunScan(state, host);
    ASSERT_TRUE(result.completed) << (host.errors.empty() ? "" : host.errors[0]);
    EXPECT_EQ(result.reportPath, dir.File("scanrpt.txt"));
    EXPECT_EQ(p.Report_File, dir.File("scanrpt.txt"));
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_NE(TestSupport::ReadFileBytes(result.reportPath).find("Number of source files: 3\r\n"), std::string::npos);
}

TEST(ScanRun, ReportsWithoutAFolderGoToTheProjectFolder) {
    TestSupport::TempDir dir;
    const std::string unwritable = dir.File("plain-file/scan.txt");  // a folder that is a regular file
    TestSupport::WriteFileBytes(dir.File("plain-file"), "");
    struct Case {
        const char* name;
        std::string report, sourceFolder, projectFolder;
        std::string expected;  // empty: the scan stops with an error
    };
    const Case cases[] = {
        {"name alone", "named.txt", "", dir.Path().string(), dir.File("named.txt")},
        {"fallback without a source folder", unwritable, "", dir.Path().string(), dir.File("scanrpt.txt")},
        {"no folder at all", unwritable, "", "", ""},
        {"empty report, no folder at all", "", "", "", ""},
    };
    for (const Case& c : cases) {
        App::OpenProjectState state;
        state.AllocateSlots();
        auto& p = state.ProjParms;
        p.Report_File = c.report;
        p.S_Folder = c.sourceFolder;
        p.DIR = c.projectFolder;
        Host host;
        const scan_result result = RunScan(state, host);
        EXPECT_EQ(result.completed, !c.expected.empty()) << c.name;
        EXPECT_EQ(result.reportPath, c.expected) << c.name;
        EXPECT_EQ(host.errors.size(), c.expected.empty() ? 1u : 0u) << c.name;
        if (!c.expected.empty()) {
            EXPECT_TRUE(std::filesystem::exists(c.expected)) << c.name;
            std::filesystem::remove(c.expected);
        }
    }
}

// The scan's job threads and the threads of the format checks they run, together with the thread that
// writes the report, never outnumber the processors the process may use; the report is the same as
// on one of them. The source file is large enough for its format check to go in pieces. A count of
// processors this machine cannot give the process is skipped, not passed over: the four-processor
// case is a suite of its own, which ./test.sh lists when it is skipped.
class ScanRunThreads : public ::testing::TestWithParam<unsigned> {};

TEST_P(ScanRunThreads, NeverOutnumberTheProcessorsAllowed) {
    const unsigned cpus = GetParam();
    if (!TestSupport::ScopedCpuLimit(cpus).Ok()) GTEST_SKIP() << "the process may not use " << cpus << " processors here";
    TestSupport::TempDir dir;
    const std::string s = dir.File("large.s"), r = dir.File("large.r"), x = dir.File("large.x");
    std::string sources;
    for (int line = 1; sources.size() < (std::size_t{17} << 20); ++line)
        for (int shot = 1, t = 0; shot <= 2000; ++shot, t += 4)
            sources += Point21('S', line, shot, t / 3600 * 10000 + t / 60 % 60 * 100 + t % 60) + "\r\n";
    TestSupport::WriteFileBytes(s, sources);
    TestSupport::WriteFileBytes(r, Crlf({Point21('R', 10, 201, 0), Point21('R', 10, 202, 0)}));
    TestSupport::WriteFileBytes(x, Crlf({Relation21(1, 1, 2)}));
    App::OpenProjectState state;
    OpenSurvey(state, s, r, x);
    std::string first;
    for (unsigned run : {1u, cpus}) {
        const TestSupport::ScopedCpuLimit limit(run);
        ASSERT_TRUE(limit.Ok());
        SetAllChecks(state, dir.File("large.txt"));
        state.ProjParms.Count_Shot_Gathers = state.ProjParms.Count_Rcvr_Gathers = state.ProjParms.Relational_Stats = false;
        Host host;
        scan_result result;
        const unsigned added = TestSupport::PeakThreadsAdded([&] { result = RunScan(state, host); });
        ASSERT_TRUE(result.completed);
        EXPECT_LE(added + 1, run);
        const std::string report = TestSupport::ReadFileBytes(result.reportPath);
        if (first.empty()) first = report;
        EXPECT_TRUE(report == first);
    }
}

INSTANTIATE_TEST_SUITE_P(OneAndTwo, ScanRunThreads, ::testing::Values(1u, 2u));
INSTANTIATE_TEST_SUITE_P(Four, ScanRunThreads, ::testing::Values(4u));

// A worker thread's slot is given back only once the thread has been joined: while the thread that
// started it is about to join it, and after the thread's last step, the slot is still held, so that
// no other work starts a thread while this one may still run. On two processors the scan has one
// worker slot, so a slot to be had then is the ending thread's.
TEST(ScanRun, AWorkersSlotIsGivenBackOnlyOnceItsThreadIsJoined) {
    const TestSupport::ScopedCpuLimit limit(2);
    ASSERT_TRUE(limit.Ok()) << "the process may not use 2 processors here";
    TestSupport::TempDir dir;
    const std::string s = dir.File("a.s"), r = dir.File("a.r"), x = dir.File("a.x");
    TestSupport::WriteFileBytes(s, Crlf({Point21('S', 1, 1, 0), Point21('S', 1, 2, 4)}));
    TestSupport::WriteFileBytes(r, Crlf({Point21('R', 10, 201, 0), Point21('R', 10, 202, 0)}));
    TestSupport::WriteFileBytes(x, Crlf({Relation21(1, 1, 2)}));
    App::OpenProjectState state;
    OpenSurvey(state, s, r, x);
    SetAllChecks(state, dir.File("a.txt"));
    std::mutex mutex;
    std::condition_variable changed;
    int joining = 0, ending = 0;
    std::vector<pid_t> endingThreads;
    std::vector<unsigned> freeWhileEnding, freeOnceEnded;
    ScanStop::watch& watch = ScanStop::Watch();
    watch.threadJoining = [&] {
        std::unique_lock lock(mutex);
        const int mine = joining++;
        changed.notify_all();
        // The thread runs out on its own: once it is gone from the process, only the join is left.
        if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return static_cast<int>(endingThreads.size()) > mine; }))
            return;
        const std::string task = "/proc/self/task/" + std::to_string(endingThreads[static_cast<std::size_t>(mine)]);
        lock.unlock();
        for (int waited = 0; waited < 10000 && std::filesystem::exists(task); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const unsigned free = Utils::WorkerSlots::Take(1).Count();
        lock.lock();
        freeOnceEnded.push_back(free);
    };
    watch.threadEnding = [&] {
        std::unique_lock lock(mutex);
        const int mine = ending++;
        endingThreads.push_back(static_cast<pid_t>(::syscall(SYS_gettid)));
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return joining > mine; });
        freeWhileEnding.push_back(Utils::WorkerSlots::Take(1).Count());
    };
    Host host;
    const scan_result result = RunScan(state, host);
    watch = {};
    ASSERT_TRUE(result.completed);
    ASSERT_FALSE(freeWhileEnding.empty()) << "no worker thread was started";
    EXPECT_EQ(joining, ending);
    for (unsigned free : freeWhileEnding) EXPECT_EQ(free, 0u) << "given back before the thread ended";
    ASSERT_EQ(freeOnceEnded.size(), freeWhileEnding.size());
    for (unsigned free : freeOnceEnded) EXPECT_EQ(free, 0u) << "given back by the thread itself, before its join";
}
