// The line reports of a whole QC run as Process All writes them: into a report folder that a crash
// left temporary files in.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/AtomicFileWriter.h"
#include "app/FileUtils.h"
#include "domain/SPSLineData.h"
#include "qc/QCRun.h"
#include "reports/QCRunReports.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

Domain::SPS::TLineData SurveyLine(int number) {
    Domain::SPS::TLineData line;
    line.name = std::to_string(number);
    line.filePath = "/survey/run.r01";
    line.lineNumber = number;
    line.recordType = 'R';
    line.fileCategory = 1;
    line.gridUnitFactor = 1.0;
    for (int i = 0; i < 8; ++i) {
        Domain::SPS::point_struct p;
        p.recordType = 'R';
        p.pointNumber = 101 + i;
        p.pointIndex = 1;
        p.pointCode = "G1";
        p.easting = 500000;
        p.northing = 6000000 + 25.0 * i;
        p.attributes.resize(6);
        p.attributes[1] = 10 + i % 3;
        line.points.push_back(p);
    }
    line.qcFirstPoint = 101;
    line.qcLastPoint = 108;
    return line;
}

// A report writer killed half-way through the file: its temporary file stays in the folder.
void LeaveKilledReport(const std::string& path) {
    ASSERT_TRUE(TestSupport::KilledMidWrite([&] { Utils::WriteFileAtomically(path, std::string(8192, 'x')); }, 1024));
}

std::set<std::string> TemporaryFiles(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".tmp") names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

// 300 lines' reports in one run: the killed writers' files are gone after it, the old report of a
// line is replaced, and the folder was looked through for them once, not once a report.
TEST(QCRunReports, ARunClearsItsReportFolderOnceAndWritesEveryReport) {
    TestSupport::TempDir dir;
    const fs::path folder = dir.Path() / "Reports";
    fs::create_directories(folder);
    LeaveKilledReport((folder / "QC_Run_1000.pdf").string());
    LeaveKilledReport((folder / "QC_Run_Earlier.pdf").string());
    TestSupport::WriteFileBytes(folder / "QC_Run_1001.pdf", "an old report");
    ASSERT_EQ(TemporaryFiles(folder).size(), 2u);

    constexpr int kLines = 300;
    std::vector<Domain::SPS::TLineData> survey;
    for (int l = 0; l < kLines; ++l) survey.push_back(SurveyLine(1000 + l));
    std::vector<Domain::SPS::TLineData*> chosen;
    for (Domain::SPS::TLineData& line : survey) chosen.push_back(&line);
    QC::QCRunSettings settings;
    settings.Items = {{"0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", ""}};
    settings.Tests = {{{{"0", "5", "", "0", "100", "", "0"}}}};
    settings.Project.RxInc = 1;
    settings.ReportFolder = folder.string();
    QC::IQCRunHost host;
    QC::QCLineRun run(settings, host);
    App::QCRunReports reports("Run");
    run.Reports = &reports;
    run.ReportSettings.ReportFolder = folder.string();
    run.ReportSettings.ReportPrefix = "Run";
    run.ReportSettings.PlotsPerPage = 2;

    const std::size_t listed = App::AtomicFileWriter::FolderListings(folder.string());
    const QC::QCRunOutcome outcome = run.Run(chosen);
    EXPECT_EQ(App::AtomicFileWriter::FolderListings(folder.string()) - listed, 1u);
    EXPECT_TRUE(outcome.Succeeded);
    EXPECT_TRUE(outcome.Errors.empty()) << outcome.Errors.front();
    EXPECT_EQ(outcome.ReportsWritten, static_cast<std::size_t>(kLines));
    EXPECT_EQ(TemporaryFiles(folder), std::set<std::string>{});
    int pdfs = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".pdf") continue;
        ++pdfs;
        const std::string bytes = TestSupport::ReadFileBytes(entry.path());
        EXPECT_TRUE(bytes.starts_with("%PDF-") && bytes.ends_with("%%EOF\n")) << entry.path();
    }
    EXPECT_EQ(pdfs, kLines);
}
