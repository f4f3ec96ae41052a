// The CSV files the program writes for other programs read back whole in a standard CSV reader,
// whatever the line names hold: the Scan's gathers and relation summary, "SpecFailures.csv" and the
// QC summaries, each made through the program's own buttons; a summary annotated elsewhere with a
// note of several lines loses its old row whole at the next run; the QC outputs are UTF-8 text,
// each name in them as the windows show it, whatever bytes the SPS file holds.
#include "app/CsvText.h"
#include "app/EightBitText.h"
#include "app/StringUtils.h"
#include "gui/MessageBoxes.h"
#include "main/MainTestSupport.h"
#include "project/OpenProjectState.h"
#include "qc/ui/QCForm.h"
#include "qc/ui/TSPSList.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = MainTest::fs;

// Replaces the text of columns from..from+9 wherever it is `was`, in every data record of the file.
void Rename(const fs::path& file, std::size_t from, const std::string& was, const std::string& now) {
    std::istringstream in(TestSupport::ReadFileBytes(file));
    std::string text;
    for (std::string record; std::getline(in, record);) {
        if (record.size() > from + 10 && record[0] != 'H' && record.compare(from - 1, 10, was) == 0)
            record.replace(from - 1, 10, now);
        text += record + "\n";
    }
    TestSupport::WriteFileBytes(file, text);
}

// The demo with a source line named `"; DROP TA` (in the relation file too) and a receiver line
// named `x,y="z`: each opens or splits a field where it is written unquoted.
const std::string Source = "\"; DROP TA";
const std::string Receiver = "x,y=\"z";

TEST(MainCsvFiles, HostileLineNamesStayOneFieldInEveryCsvFile) {
    MainTest::MainFixture f;
    Rename(f.demo / "SPS" / "Demo.s01", 2, "   5001.00", Source);
    Rename(f.demo / "SPS" / "Demo.x01", 18, "   5001.00", Source);
    Rename(f.demo / "SPS" / "Demo.r01", 2, "   2001.00", "    " + Receiver);
    QCForm = new TQC();
    f.main->WireOtherForms();
    f.StartDemo();
    if (TestSupport::CommandOutput("command -v python3").empty()) GTEST_SKIP() << "python3 absent";

    for (int i = 0; i < 3; ++i) f.recorder.QueueResult(Gui::IDNO);  // the side files are not opened
    f.main->ScanBtn->click();
    ASSERT_TRUE(f.Errors().empty()) << f.Errors().front();
    const fs::path reports = f.demo / "Reports";
    struct Gather {
        const char* file;
        std::size_t points;
        std::set<std::string> names;
    };
    const Gather gathers[] = {{"DemoScan.ShotGather.csv", 61, {Source, "5002.00", "5003.00"}},
                              {"DemoScan.RcvrGather.csv", 159, {Receiver, "2002.00", "2003.00", "2004.00"}}};
    for (const Gather& g : gathers) {
        SCOPED_TRACE(g.file);
        const TestSupport::CsvRows rows = *TestSupport::ReadCsvWithPython(reports / g.file);
        ASSERT_EQ(rows.size(), g.points + 1);
        std::set<std::string> names;
        for (const auto& row : rows) {
            ASSERT_EQ(row.size(), 4u) << row.front();
            if (&row != &rows.front()) names.insert(Utils::Trim(row[0]));
        }
        EXPECT_EQ(names, g.names);
    }
    // The relation summary: the named line's row keeps its 13 columns.
    const TestSupport::CsvRows summary = *TestSupport::ReadCsvWithPython(reports / "DemoScan.RelSum.csv");
    bool found = false;
    for (const auto& row : summary) {
        if (row.empty() || row[0] != Source) continue;
        found = true;
        EXPECT_EQ(row.size(), 13u);
    }
    EXPECT_TRUE(found);

    // QC of the receivers: every value out of its spec, a CSV summary and a line CSV per line.
    App::OpenProjectState& state = App::ProjectState();
    qc_parms_struct& qc = state.ProjParms.QCParms[1];
    qc.Report_Folder = reports.string();
    Domain::QCParmList item = {"0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", "", "0", "",
                               "1", (reports / "Summary").string(), "1", (reports / "Lines").string()};
    qc.Parms = {item};
    qc.Test_Parms = {{{{"0", "5", "", "1000000", "2000000", "", "0"}}}};
    state.ProjParms.Current_Category_QC = 1;
    f.main->QCBtn->click();
    ASSERT_TRUE(QCForm->isVisible());
    QCForm->RunAllBtn->click();
    ASSERT_EQ(QCForm->lines.size(), 4u);

    const TestSupport::CsvRows failures = *TestSupport::ReadCsvWithPython(reports / "SpecFailures" / "SpecFailures.csv");
    ASSERT_EQ(failures.size(), 5u);
    std::set<std::string> failed;
    for (const auto& row : failures) {
        EXPECT_EQ(row.size(), 6u) << row.front();
        failed.insert(Utils::Trim(row[0]));
    }
    EXPECT_EQ(failed.count(Receiver), 1u);
    // The summary names every line; of the four line files, that of the named line names it.
    std::size_t summaries = 0, namedLineFiles = 0;
    for (const char* folder : {"Summary", "Lines"}) {
        for (const auto& entry : fs::directory_iterator(reports / folder)) {
            SCOPED_TRACE(entry.path().string());
            bool named = false;
            const TestSupport::CsvRows rows = *TestSupport::ReadCsvWithPython(entry.path());
            for (const auto& row : rows)
                for (const std::string& field : row) named = named || Utils::Trim(field) == Receiver;
            if (std::string(folder) == "Summary") {
                ++summaries;
                EXPECT_TRUE(named);
            } else {
                namedLineFiles += named ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(summaries, 1u);
    EXPECT_EQ(namedLineFiles, 1u);

    // The named line's summary row annotated in a spreadsheet with a note of two lines, the second
    // beginning as another line's row would: the next run replaces the whole row, note and all.
    fs::path summaryFile;
    for (const auto& entry : fs::directory_iterator(reports / "Summary")) summaryFile = entry.path();
    std::string text = TestSupport::ReadFileBytes(summaryFile);
    const std::size_t named = text.find(Utils::CsvField(Receiver));
    ASSERT_NE(named, std::string::npos);
    const std::size_t rowEnd = text.find("\r\n", named);
    ASSERT_NE(rowEnd, std::string::npos);
    text.insert(rowEnd, "\"re-shot\r\nDemo.r01,2002.00, see \"\"log\"\"\"");
    TestSupport::WriteFileBytes(summaryFile, text);
    const std::size_t before = TestSupport::ReadCsvWithPython(summaryFile)->size();
    QCForm->RunAllBtn->click();
    const TestSupport::CsvRows again = *TestSupport::ReadCsvWithPython(summaryFile);
    EXPECT_EQ(again.size(), before);
    std::set<std::string> lines;
    for (std::size_t row = 2; row < again.size(); ++row) {
        EXPECT_EQ(again[row].size(), again[0].size()) << again[row][0];
        if (again[row].size() > 1) lines.insert(Utils::Trim(again[row][1]));
    }
    EXPECT_EQ(lines, (std::set<std::string>{Receiver, "2002.00", "2003.00", "2004.00"}));
    EXPECT_EQ(TestSupport::ReadFileBytes(summaryFile).find("re-shot"), std::string::npos);
    delete QCForm;
    QCForm = nullptr;
}

// A source line named in Latin-1 bytes and one named in UTF-8: every QC output names each as the
// QC window lists it, in UTF-8; a second run leaves the summaries as the first did, and so does a
// run over summaries whose names an earlier version wrote as the file's raw bytes.
TEST(MainCsvFiles, QCOutputsNameLinesInUtf8AsTheWindowsShowThem) {
    MainTest::MainFixture f;
    const std::string latin1 = "K\xF6ln01", latin1Shown = "K\xC3\xB6ln01", utf8 = "K\xC3\xB6ln02";
    const std::set<std::string> shown = {latin1Shown, utf8};
    for (const char* file : {"Demo.s01", "Demo.x01"}) {
        const std::size_t from = std::string(file) == "Demo.s01" ? 2 : 18;
        Rename(f.demo / "SPS" / file, from, "   5001.00", "    " + latin1);
        Rename(f.demo / "SPS" / file, from, "   5002.00", "   " + utf8);
    }
    QCForm = new TQC();
    f.main->WireOtherForms();
    f.StartDemo();
    const fs::path reports = f.demo / "Reports";
    qc_parms_struct& qc = App::ProjectState().ProjParms.QCParms[0];
    qc.Report_Folder = reports.string();
    qc.Parms = {{"0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", "", "1", (reports / "Summary").string(),
                 "1", (reports / "Summary").string(), "1", (reports / "Lines").string()}};
    qc.Test_Parms = {{{{"0", "5", "", "1000000", "2000000", "", "0"}}}};
    App::ProjectState().ProjParms.Current_Category_QC = 0;
    f.main->QCBtn->click();
    ASSERT_TRUE(QCForm->isVisible());
    std::set<std::string> listed;
    for (int i = 0; i < QCForm->line_list->RowCount(); ++i)
        listed.insert(QCForm->line_list->List->topLevelItem(i)->text(QC::ColLineName).trimmed().toStdString());
    ASSERT_EQ(listed, (std::set<std::string>{latin1Shown, utf8, "5003.00"}));
    QCForm->RunAllBtn->click();
    ASSERT_EQ(QCForm->lines.size(), 3u);
    ASSERT_TRUE(f.Errors().empty()) << f.Errors().front();

    // The names of each file's records in the given column, the file read as UTF-8 text.
    const auto names = [](const fs::path& file, std::size_t column) {
        const std::string bytes = TestSupport::ReadFileBytes(file);
        EXPECT_TRUE(Utils::IsValidUtf8(bytes)) << file.string();
        std::multiset<std::string> found;
        for (const std::vector<std::string>& row : Utils::ReadCsvRecords(bytes))
            if (row.size() > column && Utils::Trim(row[column]).starts_with("K")) found.insert(Utils::Trim(row[column]));
        return found;
    };
    const std::multiset<std::string> once(shown.begin(), shown.end());
    EXPECT_EQ(names(reports / "SpecFailures" / "SpecFailures.csv", 0), once);
    std::multiset<std::string> inLineFiles;
    for (const auto& entry : fs::directory_iterator(reports / "Lines")) {
        const std::multiset<std::string> lineNames = names(entry.path(), 1);
        if (!lineNames.empty()) inLineFiles.insert(*lineNames.begin());
    }
    EXPECT_EQ(inLineFiles, once);
    fs::path csv, text;
    for (const auto& entry : fs::directory_iterator(reports / "Summary"))
        (entry.path().extension() == ".csv" ? csv : text) = entry.path();
    EXPECT_EQ(names(csv, 1), once);
    const std::string firstText = TestSupport::ReadFileBytes(text), firstCsv = TestSupport::ReadFileBytes(csv);
    EXPECT_TRUE(Utils::IsValidUtf8(firstText));
    for (const std::string& name : shown) EXPECT_NE(firstText.find("Line: " + name + "\r\n"), std::string::npos) << name;

    QCForm->RunAllBtn->click();
    EXPECT_EQ(TestSupport::ReadFileBytes(csv), firstCsv);
    EXPECT_EQ(TestSupport::ReadFileBytes(text), firstText);

    // Summaries as an earlier version wrote them: the Latin-1 line's name in its raw bytes.
    for (const fs::path& file : {csv, text}) {
        std::string bytes = TestSupport::ReadFileBytes(file);
        for (std::size_t at; (at = bytes.find(latin1Shown)) != std::string::npos;) bytes.replace(at, latin1Shown.size(), latin1);
        TestSupport::WriteFileBytes(file, bytes);
    }
    QCForm->RunAllBtn->click();
    EXPECT_EQ(TestSupport::ReadFileBytes(csv), firstCsv);
    EXPECT_EQ(TestSupport::ReadFileBytes(text), firstText);
    EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();
    delete QCForm;
    QCForm = nullptr;
}

}  // namespace
