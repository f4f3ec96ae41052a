// The comparison values a project's open puts back on its points from the QC database, all lines
// from one read: each line gets what reading its own stored results gives.
#include "db/QCDBManager.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "main/MainTestSupport.h"
#include "project/OpenProjectState.h"
#include "qc/ui/QCForm.h"
#include "qc/ui/TSPSList.h"

#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The demo's source records, 1.5 m to the east and every fourth left out.
std::string ShiftedSources(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    int record = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == 'S') {
            if (++record % 4 == 0) continue;
            char easting[16];
            std::snprintf(easting, sizeof easting, "%9.1f", std::stod(line.substr(46, 9)) + 1.5);
            line.replace(46, 9, easting);
        }
        out += line + "\n";
    }
    return out;
}

std::vector<std::vector<double>> Values(const Domain::SPS::TLineData& line) {
    std::vector<std::vector<double>> values;
    for (const auto& point : line.points) values.push_back(point.compareValues().vector());
    return values;
}

TEST(MainCompareValues, TheOpenGivesEveryLineTheStoredValuesItsOwnReadGives) {
    MainTest::MainFixture f;
    // The demo with an auxiliary copy of its source lines to compare them with.
    TestSupport::WriteFileBytes((f.demo / "SPS" / "Demo.a01").string(),
                                ShiftedSources(TestSupport::ReadFileBytes((f.demo / "SPS" / "Demo.s01").string())));
    std::string project = TestSupport::ReadFileBytes(f.prj);
    const std::string noAuxiliary = "A_Files_Count=0\r\n";
    ASSERT_NE(project.find(noAuxiliary), std::string::npos);
    project.replace(
        project.find(noAuxiliary), noAuxiliary.size(),
        "A_Files_Count=1\r\n0_A_Files_Filename=Demo.a01\r\n0_A_Files_Colour=0x00FF0000\r\n0_A_Files_Visible=1\r\n");
    TestSupport::WriteFileBytes(f.prj, project);
    QCForm = new TQC();
    f.main->WireOtherForms();
    f.StartDemo();

    // The source lines compared with the auxiliary data set, three series; Process All.
    App::OpenProjectState& state = App::ProjectState();
    qc_parms_struct& source = state.ProjParms.QCParms[0];
    source.Report_Folder = (f.demo / "Reports").string();
    source.Parms = {{"1", "1", "012___________", "", "", "0", "2", "0", "2", "", "0", "", ""}};
    source.Test_Parms = {{{{"0", "0", "", "0", "2", "C", "1"}}}};
    state.ProjParms.Current_Category_QC = 0;
    f.main->QCBtn->click();
    ASSERT_EQ(QCForm->line_list->RowCount(), 3);
    QCForm->RunAllBtn->click();
    EXPECT_EQ(f.Errors(), std::vector<std::string>{});
    QCForm->close();

    // File > Open of the same project reads the survey and its stored values anew.
    ASSERT_TRUE(f.main->OpenProjectFile(f.prj));
    DB::QCDBManager manager(f.demo.string());
    std::size_t lines = 0, found = 0, bare = 0;
    for (int kind : {App::KIND_SOURCE, App::KIND_RECEIVER}) {
        App::OpenProjectState::FileSlots& files = state.Files(kind);
        for (std::size_t i = 0; i < files.Size(); ++i) {
            Domain::SPS::TFileData* file = files.Find(i);
            if (!file || !file->loaded) continue;
            for (const Domain::SPS::TLineData& line : file->lines) {
                SCOPED_TRACE(file->name + " line " + line.name);
                ++lines;
                Domain::SPS::TLineData own = line;
                manager.LoadLineCompareValues(own, 0, 14);
                EXPECT_EQ(Values(line), Values(own));
                for (const auto& point : line.points) {
                    if (point.compareValues().size() == 3 && point.compareValues()[0] != NO_VALUE) ++found;
                    // A point that no stored result reaches holds no block of extras.
                    if (point.compareValues().empty()) {
                        EXPECT_FALSE(point.extras.IsSet());
                        ++bare;
                    }
                }
            }
        }
    }
    EXPECT_GT(lines, 3u);
    // Not a test of no values: most source points got theirs.
    EXPECT_GT(found, 20u);
    EXPECT_GT(bare, 20u);

    delete QCForm;
    QCForm = nullptr;
}

}  // namespace
