#include "scan/ScanRun.h"

#include "domain/SPSFileData.h"
#include "project/OpenProjectState.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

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

// Text of a fixture with the temporary folder written as "<dir>".
std::string Expected(const std::string& name, const std::string& dir) {
    std::string text = TestSupport::ReadFileBytes(TestSupport::FixturesDir() / "scan" / name);
    for (std::size_t at; (at = text.find("<dir>")) != std::string::npos;) text.replace(at, 5, dir);
    return text;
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
    state.AllocateSlots();
    Open(state, state.SFileData, s, 'S');
    Open(state, state.RFileData, r, 'R');
    Open(state, state.XFileData, x, 'X');
    state.NumSFiles = state.NumRFiles = state.NumXFiles = 1;
    auto& p = state.ProjParms;
    p.Check_Sources = p.Check_Receivers = p.Check_Relational = p.Check_Integrity = p.Check_Format = true;
    p.Check_Data_Records = true;
    p.Scan_Attributes_Selected.fill(true);
    p.Check_Time_Increment = p.Check_Point_Increment = p.List_Missing_Points = p.Count_Valid_Killed_Points = true;
    p.Count_Shot_Gathers = p.Count_Rcvr_Gathers = p.Relational_Stats = true;
    p.Killed_Codes = {};
    p.Sp_Inc = p.Rx_Inc = p.Rline_Inc = 1.0;
    p.Num_Components = 1;
    p.Report_File = dir.File("scan.txt");

    Host host;
    const scan_result result = RunScan(state, host);
    ASSERT_TRUE(result.completed);
    EXPECT_TRUE(host.errors.empty());
    const std::string d = dir.Path().string();
    EXPECT_EQ(result.sideFiles, (std::vector<std::string>{d + "/scan.ShotGather.csv", d + "/scan.RcvrGather.csv",
                                                          d + "/scan.RelSum.csv"}));
    EXPECT_EQ(TestSupport::ReadFileBytes(p.Report_File), Expected("scan.txt", d));
    EXPECT_EQ(TestSupport::ReadFileBytes(result.sideFiles[0]), Expected("scan.ShotGather.csv", d));
    EXPECT_EQ(TestSupport::ReadFileBytes(result.sideFiles[1]), Expected("scan.RcvrGather.csv", d));
    EXPECT_EQ(TestSupport::ReadFileBytes(result.sideFiles[2]), Expected("scan.RelSum.csv", d));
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
