// The QC window as the program wires it: Process All over the demo's source lines writes a real PDF
// report per line, named as the window looks for it, and the summaries.
#include "main/MainTestSupport.h"
#include "project/OpenProjectState.h"
#include "qc/QCReportFiles.h"
#include "qc/ui/QCForm.h"
#include "qc/ui/TSPSList.h"

#include <gtest/gtest.h>

namespace {

using MainTest::fs::directory_iterator;

TEST(MainQCReports, ProcessAllWritesAPDFPerLineThatTheWindowFinds) {
    MainTest::MainFixture f;
    QCForm = new TQC();
    f.main->WireOtherForms();
    f.StartDemo();
    App::OpenProjectState& state = App::ProjectState();
    qc_parms_struct& source = state.ProjParms.QCParms[0];
    source.Report_Folder = (f.demo / "Reports").string();
    source.Report_Prefix = "P1";
    source.Parms = {{"0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", ""}};
    source.Test_Parms = {{{{"0", "5", "", "-100", "100", "", "0"}}}};
    state.ProjParms.Current_Category_QC = 0;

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

    delete QCForm;
    QCForm = nullptr;
}

}  // namespace
