// QC Process All over source lines named with a letter of every script and the characters of no
// script: the run ends with a report of every line, each a sound PDF, though this machine has no
// font for many of the names.
#include "main/MainTestSupport.h"
#include "project/OpenProjectState.h"
#include "qc/LineReportPaths.h"
#include "qc/ui/QCForm.h"
#include "qc/ui/TSPSList.h"
#include "support/TextSamples.h"

#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = MainTest::fs;

// The names that fit the line field of a record ("L" and the sample, right-aligned in ten bytes)
// and that a record can hold: no line breaks or controls, nothing a reader trims.
std::vector<std::string> LineNames() {
    std::vector<TextSamples::Sample> samples = TextSamples::Classes();
    for (TextSamples::Sample& s : TextSamples::ScriptLetters()) samples.push_back(std::move(s));
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const TextSamples::Sample& s : samples) {
        const std::string name = "L" + s.text;
        bool plain = name.size() <= 10 && s.text.back() != ' ';
        for (const char c : name) plain = plain && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
        if (plain && seen.insert(name).second) names.push_back(name);
    }
    return names;
}

// The demo's source file with a line of two points under each name, its header and its first
// record the model of every record.
void WriteSourceLines(const fs::path& file, const std::vector<std::string>& names) {
    std::istringstream demo(TestSupport::ReadFileBytes(file.string()));
    std::string text, model;
    for (std::string record; std::getline(demo, record);) {
        if (record.rfind("H", 0) == 0) text += record + "\n";
        else if (model.empty()) model = record;
    }
    if (!model.empty() && model.back() == '\r') model.pop_back();
    char point[16];
    for (const std::string& name : names)
        for (int p = 0; p < 2; ++p) {
            std::string record = model;
            record.replace(1, 10, std::string(10 - name.size(), ' ') + name);
            std::snprintf(point, sizeof point, "%10.2f", 101.0 + p);
            record.replace(11, 10, point);
            text += record + "\r\n";
        }
    TestSupport::WriteFileBytes(file.string(), text);
}

}  // namespace

TEST(MainReportTexts, ProcessAllWritesASoundReportOfALineNamedInAnyScript) {
    if (!TestSupport::HaveCommand("qpdf")) GTEST_SKIP() << "qpdf missing";
    MainTest::MainFixture f;
    const std::vector<std::string> names = LineNames();
    ASSERT_GT(names.size(), 150u);
    WriteSourceLines(f.demo / "SPS" / "Demo.s01", names);
    QCForm = new TQC();
    f.main->WireOtherForms();
    f.StartDemo();
    qc_parms_struct& source = App::ProjectState().ProjParms.QCParms[0];
    const fs::path reports = f.demo / "Reports";
    source.Report_Folder = reports.string();
    source.Parms = {{"0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", ""}};
    source.Test_Parms = {{{{"0", "5", "", "-100", "100", "", "0"}}}};
    App::ProjectState().ProjParms.Current_Category_QC = 0;

    f.main->QCBtn->click();
    ASSERT_TRUE(QCForm->isVisible());
    ASSERT_EQ(QCForm->line_list->RowCount(), static_cast<int>(names.size()));
    QCForm->RunAllBtn->click();
    EXPECT_EQ(f.Errors(), std::vector<std::string>{});

    // Names that differ only in bytes that are not UTF-8 share a report: a file name is UTF-8.
    std::set<std::string> files, written;
    for (const std::string& name : names) files.insert("QC_" + QC::SafeFileNamePart(name) + ".pdf");
    for (const auto& entry : fs::directory_iterator(reports))
        if (entry.path().extension() == ".pdf") written.insert(entry.path().filename().string());
    EXPECT_EQ(written, files);
    EXPECT_EQ(TestSupport::QpdfFaults(reports), "");
    delete QCForm;
    QCForm = nullptr;
}
