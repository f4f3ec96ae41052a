// The QC window as the program wires it: Process All over the demo's source lines writes a real PDF
// report per line, named as the window looks for it, and the summaries.
#include "app/AtomicFileWriter.h"
#include "app/FileUtils.h"
#include "db/QCDB.h"
#include "db/QCDBFilters.h"
#include "db/QCDBManager.h"
#include "main/MainTestSupport.h"
#include "support/DesktopRecorder.h"
#include "plot/ui/TMultiplot.h"
#include "project/OpenProjectState.h"
#include "qc/LineReportPaths.h"
#include "qc/ui/QCForm.h"
#include "qc/ui/TSPSList.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using MainTest::fs::directory_iterator;

// The demo with the QC window wired, its source category configured with the first `count` of two
// attribute items and reports into the demo's "Reports" folder.
qc_parms_struct& StartWithSourceQC(MainTest::MainFixture& f, std::size_t count) {
    QCForm = new TQC();
    f.main->WireOtherForms();
    f.StartDemo();
    App::OpenProjectState& state = App::ProjectState();
    qc_parms_struct& source = state.ProjParms.QCParms[0];
    source.Report_Folder = (f.demo / "Reports").string();
    source.Parms = {{"0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", ""},
                    {"0", "1", "5_____________", "", "", "2", "0", "1", "1", "", "0", "", ""}};
    source.Test_Parms = {{{{"0", "5", "", "-100", "100", "", "0"}}}, {{{"0", "5", "", "-100", "100", "", "0"}}}};
    source.Parms.resize(count);
    source.Test_Parms.resize(count);
    state.ProjParms.Current_Category_QC = 0;
    return source;
}

TEST(MainQCReports, ProcessAllWritesAPDFPerLineThatTheWindowFinds) {
    MainTest::MainFixture f;
    qc_parms_struct& source = StartWithSourceQC(f, 1);
    source.Report_Prefix = "P1";

    QCForm->show();
    const int lines = QCForm->line_list->RowCount();
    ASSERT_GT(lines, 0);
    QCForm->RunBtnClick(false);
    EXPECT_EQ(f.Errors(), std::vector<std::string>{});

    int pdfs = 0;
    for (const auto& entry : directory_iterator(f.demo / "Reports"))
        if (entry.path().extension() == ".pdf") ++pdfs;
    EXPECT_EQ(pdfs, lines);

    const qc_line_struct& first = QCForm->lines.front();
    const std::string pdf = QC::ExistingReportFile(
        {source.Report_Folder, source.Report_Prefix, first.name, first.file_name, false}, "pdf");
    ASSERT_FALSE(pdf.empty());
    const std::string text = TestSupport::CommandOutput("pdftotext '" + pdf + "' -");
    EXPECT_NE(text.find("Line " + first.name), std::string::npos) << text.substr(0, 400);

    // Report - PDF of the line's pop-up, where the desktop's opener fails: the report and why are told.
    QCForm->line_list->SelectOnly(0);
    ASSERT_EQ(QCForm->ReportFilePath(QCForm->line_list->Rows()[0]->Row, "pdf"), pdf);
    QCForm->LinePopupPopup();
    ASSERT_TRUE(QCForm->ReportPDFItem->isEnabled());
    {
        TestSupport::OpenerOnPath opener("exit 4");
        QCForm->ReportPDFItem->trigger();
    }
    EXPECT_EQ(f.Errors(), std::vector<std::string>{"Unable to open:\n\n    " + pdf +
                                                   "\n\nThe program that opens it failed (xdg-open status 4)."});

    delete QCForm;
    QCForm = nullptr;
}

// Process All with reports keeps within the processors the process may use: the run's thread and
// the report threads never outnumber them, and Qt's drawing pool adds at most the one thread that
// runs only while a thread that handed it work waits.
TEST(MainQCReports, ProcessAllWithReportsKeepsItsThreadsWithinTheProcessorsAllowed) {
    for (unsigned cpus : {1u, 2u}) {
        SCOPED_TRACE(cpus);
        const TestSupport::ScopedCpuLimit limit(cpus);
        ASSERT_TRUE(limit.Ok()) << "the test cannot run on " << cpus << " processors";
        MainTest::MainFixture f;
        StartWithSourceQC(f, 2);
        QCForm->show();
        const int lines = QCForm->line_list->RowCount();
        ASSERT_GT(lines, 1);
        const TestSupport::thread_peaks peaks = TestSupport::PeakThreads([] { QCForm->RunAllBtn->click(); });
        EXPECT_LE(peaks.added + 1, cpus);
        EXPECT_LE(peaks.pooled, 1u);
        int pdfs = 0;
        for (const auto& entry : directory_iterator(f.demo / "Reports")) pdfs += entry.path().extension() == ".pdf";
        EXPECT_EQ(pdfs, lines);
        delete QCForm;
        QCForm = nullptr;
    }
}

// Report writers killed in an earlier run left their temporary files in the report folder: Process
// All clears them, looking through the folder once for the whole run, and writes every line's report.
TEST(MainQCReports, ProcessAllClearsWhatKilledReportWritersLeft) {
    MainTest::MainFixture f;
    qc_parms_struct& source = StartWithSourceQC(f, 1);
    const MainTest::fs::path reports(source.Report_Folder);
    MainTest::fs::create_directories(reports);
    const auto temporaries = [&] {
        int n = 0;
        for (const auto& entry : directory_iterator(reports))
            if (entry.path().extension() == ".tmp") ++n;
        return n;
    };
    for (const char* name : {"QC_5001.00.pdf", "QC_Earlier.pdf"})
        ASSERT_TRUE(TestSupport::KilledMidWrite(
            [&] { Utils::WriteFileAtomically((reports / name).string(), std::string(8192, 'x')); }, 1024));
    ASSERT_EQ(temporaries(), 2);

    f.main->QCBtn->click();
    ASSERT_TRUE(QCForm->isVisible());
    const std::size_t listed = App::AtomicFileWriter::FolderListings(reports.string());
    QCForm->RunAllBtn->click();
    EXPECT_EQ(f.Errors(), std::vector<std::string>{});
    EXPECT_EQ(App::AtomicFileWriter::FolderListings(reports.string()) - listed, 1u);
    EXPECT_EQ(temporaries(), 0);
    int pdfs = 0;
    for (const auto& entry : directory_iterator(reports))
        if (entry.path().extension() == ".pdf") ++pdfs;
    EXPECT_EQ(pdfs, QCForm->line_list->RowCount());

    delete QCForm;
    QCForm = nullptr;
}

// The stored lines of the project's QC database, each with its number of stored results.
std::map<std::string, std::size_t> StoredResults(const std::string& projectFolder) {
    DB::QCDBManager manager(projectFolder);
    DB::QCDB db(manager.Path(), DB::SQLite::ReadOnly);
    std::vector<qc_line_struct> lines;
    db.lineDao->GetList(lines);
    std::map<std::string, std::size_t> stored;
    for (const qc_line_struct& line : lines) {
        std::vector<qc_results_header_struct> rows;
        db.resultDao->GetList(rows, DB::LineIdFilter(line.id));
        stored[line.name] = rows.size();
    }
    return stored;
}

// Each QC run and each trend first drops what the project no longer has: the results of an item
// taken out of the configuration, on every line, and the lines gone from the SPS files.
TEST(MainQCReports, EachRunAndTrendFirstDropsRemovedItemsAndLinesFromTheQCDatabase) {
    MainTest::MainFixture f;
    qc_parms_struct& source = StartWithSourceQC(f, 2);
    f.main->QCBtn->click();
    ASSERT_TRUE(QCForm->isVisible());
    ASSERT_EQ(QCForm->line_list->RowCount(), 3);
    QCForm->RunAllBtn->click();
    const std::string folder = f.demo.string();
    ASSERT_EQ(StoredResults(folder), (std::map<std::string, std::size_t>{{"5001.00", 2}, {"5002.00", 2}, {"5003.00", 2}}));

    // The second item taken out, one line run again: the item's results go from every line.
    source.Parms.pop_back();
    source.Test_Parms.pop_back();
    QCForm->line_list->SetSelected(0, true);
    QCForm->RunSelectedBtn->click();
    EXPECT_EQ(StoredResults(folder), (std::map<std::string, std::size_t>{{"5001.00", 1}, {"5002.00", 1}, {"5003.00", 1}}));

    // Line 5003 taken out of its file and the survey read again: the next trend forgets it.
    const MainTest::fs::path sps = f.demo / "SPS" / "Demo.s01";
    std::istringstream in(TestSupport::ReadFileBytes(sps.string()));
    std::string kept;
    for (std::string record; std::getline(in, record);)
        if (record.rfind("S   5003.00", 0) != 0) kept += record + "\n";
    TestSupport::WriteFileBytes(sps.string(), kept);
    ASSERT_TRUE(f.main->LoadDatabase());
    QCForm->close();
    f.main->QCBtn->click();
    ASSERT_EQ(QCForm->line_list->RowCount(), 2);
    QCForm->DataTrendBtn->click();
    EXPECT_EQ(StoredResults(folder), (std::map<std::string, std::size_t>{{"5001.00", 1}, {"5002.00", 1}}));

    MainTest::DeleteWindowsOf<TMultiplot>();
    delete QCForm;
    QCForm = nullptr;
}

// Category c with one attribute item on the given series and no reports: a report folder under a
// regular file, and the question whether to go on without reports answered OK.
void ConfigureWithoutReports(MainTest::MainFixture& f, int category, const char* series) {
    qc_parms_struct& qc = App::ProjectState().ProjParms.QCParms[static_cast<std::size_t>(category)];
    qc.Parms = {{"0", "1", series, "", "", "1", "0", "0", "1", "", "0", "", ""}};
    qc.Test_Parms = {{{{"0", "5", "", "-100", "100", "", "0"}}}};
    TestSupport::WriteFileBytes(f.demo / "plain", "x");
    qc.Report_Folder = (f.demo / "plain" / "Reports").string();
}

void ProcessAllIn(int category) {
    QCForm->CategoryList->setCurrentIndex(category);
    emit QCForm->CategoryList->activated(category);
    QCForm->RunAllBtn->click();
}

// The stored lines of a crossline category ("Virtual" lines of the record type) with their results:
// every row that a clean-up could change.
using StoredRows = std::map<std::string, std::vector<std::tuple<std::int32_t, std::int32_t, std::string>>>;
StoredRows StoredCrosslines(const std::string& projectFolder, char type) {
    DB::QCDBManager manager(projectFolder);
    DB::QCDB db(manager.Path(), DB::SQLite::ReadOnly);
    std::vector<qc_line_struct> lines;
    db.lineDao->GetList(lines);
    StoredRows stored;
    for (const qc_line_struct& line : lines) {
        if (line.type != type || line.file_name != "Virtual") continue;
        std::vector<qc_results_header_struct> rows;
        db.resultDao->GetList(rows, DB::LineIdFilter(line.id));
        auto& entry = stored[line.name];
        entry.emplace_back(line.id, -1, line.file_name);
        for (const qc_results_header_struct& row : rows) entry.emplace_back(row.id, row.idx, row.item_name);
    }
    return stored;
}

// Each QC run first cleans the QC database, of the current category alone: a run in Crossline
// Source leaves every stored row of Crossline Receiver as it was, though its lines and item are
// none of Crossline Source's.
TEST(MainQCReports, ARunsCleanUpLeavesTheOtherCrosslineCategoryAlone) {
    MainTest::MainFixture f;
    QCForm = new TQC();
    f.main->WireOtherForms();
    f.StartDemo();
    ConfigureWithoutReports(f, 2, "1_____________");
    ConfigureWithoutReports(f, 3, "5_____________");
    f.main->QCBtn->click();
    ASSERT_TRUE(QCForm->isVisible());
    const std::string folder = f.demo.string();
    ProcessAllIn(2);
    ProcessAllIn(3);
    const StoredRows receivers = StoredCrosslines(folder, 'R');
    ASSERT_FALSE(receivers.empty());
    ASSERT_FALSE(StoredCrosslines(folder, 'S').empty());

    ProcessAllIn(2);
    EXPECT_EQ(App::ProjectState().ProjParms.Current_Category_QC, 2);
    EXPECT_FALSE(StoredCrosslines(folder, 'S').empty());
    EXPECT_EQ(StoredCrosslines(folder, 'R'), receivers);
    delete QCForm;
    QCForm = nullptr;
}

// A dual-source line shot across the year end: each source's position at the other's shots is
// taken from its shots on both sides of midnight, so the separation is the sources' real 50 m.
TEST(MainQCReports, TheSourceSeparationOfALineAcrossTheYearEnd) {
    MainTest::MainFixture f;
    const std::string sps = (f.demo / "SPS" / "Demo.s01").string();
    std::istringstream demo(TestSupport::ReadFileBytes(sps));
    std::string text, model;
    for (std::string record; std::getline(demo, record);) {
        if (record.rfind("H", 0) == 0) text += record + "\n";
        else if (model.empty()) model = record.substr(0, 80);
    }
    char field[16];
    for (int k = 0; k < 20; ++k) {
        // Shots 10 s apart from 23:58:20 on day 365 to 00:01:30 on day 1, the sources turn about.
        const int seconds = 86300 + 10 * k;
        std::string record = model;
        record.replace(1, 10, "   7001.00");
        std::snprintf(field, sizeof field, "%10.2f", 101.0 + k);
        record.replace(11, 10, field);
        record.replace(24, 2, k % 2 == 0 ? "E1" : "E2");
        std::snprintf(field, sizeof field, "%9.1f", k % 2 == 0 ? 450000.0 : 450050.0);
        record.replace(46, 9, field);
        std::snprintf(field, sizeof field, "%10.1f", 6200000.0 + 12.5 * k);
        record.replace(55, 10, field);
        const int day = seconds < 86400 ? 365 : 1;
        const int time = seconds % 86400;
        std::snprintf(field, sizeof field, "%3d%02d%02d%02d", day, time / 3600, time / 60 % 60, time % 60);
        record.replace(71, 9, field);
        text += record + "\r\n";
    }
    TestSupport::WriteFileBytes(sps, text);
    QCForm = new TQC();
    f.main->WireOtherForms();
    f.StartDemo();
    qc_parms_struct& source = App::ProjectState().ProjParms.QCParms[0];
    source.Report_Folder = (f.demo / "Reports").string();
    source.Parms = {{"2", "1", "0_____________", "E1", "E2", "0", "0", "0", "1", "", "0", "", ""}};
    source.Test_Parms = {{{{"0", "0", "", "49.9", "50.1", "", "0"}}}};
    App::ProjectState().ProjParms.Current_Category_QC = 0;
    f.main->QCBtn->click();
    ASSERT_EQ(QCForm->line_list->RowCount(), 1);
    QCForm->RunAllBtn->click();
    EXPECT_EQ(f.Errors(), std::vector<std::string>{});

    QCForm->line_list->SelectOnly(0);
    QCForm->PlotBtn->click();
    // The plot of this line: a trend window an earlier test of the process left open may be shown too.
    TMultiplot* plot = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* shown = dynamic_cast<TMultiplot*>(w);
            shown && shown->isVisible() && shown->Model().Parms().Title.find("7001") != std::string::npos)
            plot = shown;
    ASSERT_NE(plot, nullptr);
    const multiplot_parms_struct& parms = plot->Model().Parms();
    ASSERT_EQ(parms.NumPlots, 1);
    ASSERT_EQ(parms.NumPoints[0], 20);
    for (int k = 0; k < 20; ++k) EXPECT_NEAR(parms.YValues[0][0][k], 50.0, 1e-6) << "shot " << 101 + k;
    EXPECT_EQ(QCForm->lines.front().qc_status, 2) << "passed";
    delete plot;
    delete QCForm;
    QCForm = nullptr;
}

}  // namespace
