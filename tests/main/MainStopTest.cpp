// Esc stops long work as its Stop button or question does, in whichever window has the focus: QC
// Process All, the read of the survey and the Scan.
#include "gui/LogViewForm.h"
#include "main/MainTestSupport.h"
#include "project/OpenProjectState.h"
#include "project/ui/SetupForm.h"
#include "qc/ui/QCForm.h"
#include "qc/ui/TSPSList.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>

namespace {

namespace fs = MainTest::fs;

// A source file of `lines` lines of `points` points each, written over `name` in the demo's SPS
// folder with the demo's header and its first record as the model of every record.
void WriteSourceFile(MainTest::MainFixture& f, const std::string& name, int firstLine, int lines, int points) {
    std::istringstream demo(TestSupport::ReadFileBytes((f.demo / "SPS" / "Demo.s01").string()));
    std::string text, model;
    for (std::string record; std::getline(demo, record);) {
        if (record.rfind("H", 0) == 0) text += record + "\n";
        else if (model.empty()) model = record;
    }
    if (!model.empty() && model.back() == '\r') model.pop_back();
    char field[16];
    for (int l = 0; l < lines; ++l)
        for (int p = 0; p < points; ++p) {
            std::string record = model;
            std::snprintf(field, sizeof field, "%10.2f", static_cast<double>(firstLine + l));
            record.replace(1, 10, field);
            std::snprintf(field, sizeof field, "%10.2f", static_cast<double>(101 + p));
            record.replace(11, 10, field);
            text += record + "\r\n";
        }
    TestSupport::WriteFileBytes((f.demo / "SPS" / name).string(), text);
}

// Lists the demo's source folder files under the project's source files.
void ListSourceFiles(MainTest::MainFixture& f, const std::vector<std::string>& names) {
    std::string prj = TestSupport::ReadFileBytes(f.prj);
    std::string listed = "S_Files_Count=" + std::to_string(names.size()) + "\r\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string n = std::to_string(i);
        listed += n + "_S_Files_Filename=" + names[i] + "\r\n" + n + "_S_Files_Colour=0x000000FF\r\n" + n +
                  "_S_Files_Visible=1\r\n";
    }
    const std::size_t from = prj.find("S_Files_Count=");
    const std::size_t to = prj.find("R_Files_Count=");
    ASSERT_NE(from, std::string::npos);
    prj.replace(from, to - from, listed);
    TestSupport::WriteFileBytes(f.prj, prj);
}

// Once `running` holds, Esc is pressed on the widget that has the focus (the window itself when
// nothing in it has), as a user would press it.
void PressEscWhile(QWidget* window, std::function<bool()> running) {
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, window, running] {
        if (!running()) return;
        timer->stop();
        timer->deleteLater();
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window, Qt::Key_Escape);
    });
    timer->start();
}

std::int64_t LoadedSourceLines() {
    std::int64_t lines = 0;
    App::OpenProjectState& state = App::ProjectState();
    for (std::int32_t i = 0; i < state.NumSFiles; ++i) lines += static_cast<std::int64_t>(state.SFileData[static_cast<std::size_t>(i)].lines.size());
    return lines;
}

TEST(MainStop, EscInTheQCWindowStopsProcessAllAfterTheLineItWasPressedIn) {
    MainTest::MainFixture f;
    WriteSourceFile(f, "Demo.s01", 6001, 8, 5);
    QCForm = new TQC();
    f.main->WireOtherForms();
    f.StartDemo();
    qc_parms_struct& source = App::ProjectState().ProjParms.QCParms[0];
    source.Report_Folder = (f.demo / "Reports").string();
    source.Parms = {{"0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", ""}};
    source.Test_Parms = {{{{"0", "5", "", "-100", "100", "", "0"}}}};
    App::ProjectState().ProjParms.Current_Category_QC = 0;
    f.main->QCBtn->click();
    ASSERT_TRUE(QCForm->isVisible());
    ASSERT_EQ(QCForm->line_list->RowCount(), 8);
    ASSERT_TRUE(QTest::qWaitForWindowActive(QCForm));

    // Pressed while the second line is processed.
    PressEscWhile(QCForm, [] { return QCForm->running && QCForm->StatusLabel->text().startsWith("Processing line 2 "); });
    QCForm->RunAllBtn->click();
    EXPECT_EQ(QCForm->lines.size(), 2u) << "the run stops before the next line";
    EXPECT_EQ(QCForm->StatusLabel->text().toStdString(),
              std::to_string(QCForm->lines.size()) + " of 8 lines processed (stopped)");
    int pdfs = 0;
    for (const auto& entry : fs::directory_iterator(f.demo / "Reports")) pdfs += entry.path().extension() == ".pdf";
    EXPECT_EQ(pdfs, static_cast<int>(QCForm->lines.size()));
    // The window is free again, and a run without Esc goes through.
    EXPECT_TRUE(QCForm->RunAllBtn->isEnabled());
    QCForm->RunAllBtn->click();
    EXPECT_EQ(QCForm->lines.size(), 8u);

    delete QCForm;
    QCForm = nullptr;
}

TEST(MainStop, EscInSetupWhileApplyReadsTheSurveyStopsTheReadAndTheNextToolReadsTheRest) {
    MainTest::MainFixture f;
    auto setup = std::make_unique<TSetup>();
    SetupForm = setup.get();
    f.main->WireOtherForms();
    f.StartDemo();
    // Source files long enough to be stopped in (reads report every 1000 records), listed in the
    // project file and taken into Setup by its Cancel.
    const std::vector<std::string> names = {"Big1.s01", "Big2.s01", "Big3.s01"};
    for (std::size_t i = 0; i < names.size(); ++i) WriteSourceFile(f, names[i], 6001 + 100 * static_cast<int>(i), 40, 60);
    ListSourceFiles(f, names);
    setup->CancelBtn->click();
    f.main->SetupBtn->click();
    ASSERT_TRUE(QTest::qWaitForWindowActive(setup.get()));

    PressEscWhile(setup.get(), [&f] { return f.main->RunningWork() == "Loading the survey"; });
    setup->ApplyBtn->click();
    EXPECT_FALSE(App::ProjectState().DataLoaded);
    EXPECT_LT(LoadedSourceLines(), 120) << "every file read whole";
    EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();
    EXPECT_TRUE(f.main->menuBar()->isEnabled());
    EXPECT_TRUE(setup->isEnabled());

    // What was not read is read when a tool needs the survey.
    f.main->MapBtn->click();
    EXPECT_TRUE(App::ProjectState().DataLoaded);
    EXPECT_EQ(LoadedSourceLines(), 120);
    setup.reset();
    SetupForm = nullptr;
}

TEST(MainStop, EscDuringTheScanStopsItBeforeTheNextFileAndShowsNoReport) {
    MainTest::MainFixture f;
    f.StartDemo();
    f.main->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.main.get()));
    PressEscWhile(f.main.get(), [&f] { return f.main->RunningWork() == "Scan"; });
    f.main->ScanBtn->click();
    const std::string report = TestSupport::ReadFileBytes((f.demo / "Reports" / "DemoScan.txt").string());
    EXPECT_EQ(report.find("SCANNING Demo.r01"), std::string::npos) << report.substr(0, 400);
    EXPECT_EQ(report.find("TOTALS"), std::string::npos);
    EXPECT_EQ(f.main->ScanReportView(), nullptr);
    EXPECT_TRUE(f.recorder.Asked().empty()) << "no side file is offered";
    EXPECT_TRUE(f.main->ScanBtn->isEnabled());
}

}  // namespace
