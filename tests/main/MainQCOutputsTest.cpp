// What Process All writes, as the program wires it: the fail-code copy holds each line once however
// often the lines are run, whatever they are named, and lines that the reader keeps apart stay apart
// in the QC database, the reports, the copy and the summary.
#include "app/CsvText.h"
#include "db/QCDB.h"
#include "db/QCDBManager.h"
#include "gui/LogViewForm.h"
#include "main/MainTestSupport.h"
#include "plot/ui/TMultiplot.h"
#include "project/OpenProjectState.h"
#include "qc/ui/QCForm.h"
#include "qc/ui/TSPSList.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = MainTest::fs;

// The records of a file whose first character is the given record type, with line ends dropped.
std::vector<std::string> Records(const fs::path& file, char type) {
    std::istringstream in(TestSupport::ReadFileBytes(file));
    std::vector<std::string> records;
    for (std::string record; std::getline(in, record);) {
        if (!record.empty() && record.back() == '\r') record.pop_back();
        if (!record.empty() && record[0] == type) records.push_back(record);
    }
    return records;
}

// The file's point records per text of the line columns (2-11), blanks kept.
std::map<std::string, int> LineCounts(const fs::path& file, char type) {
    std::map<std::string, int> counts;
    for (const std::string& record : Records(file, type)) ++counts[record.substr(1, 10)];
    return counts;
}

// Each data record whose line columns (2-11) hold a key of names takes the key's value there.
void RenameLines(const fs::path& file, const std::map<std::string, std::string>& names) {
    std::istringstream in(TestSupport::ReadFileBytes(file));
    std::string text;
    for (std::string record; std::getline(in, record);) {
        if (record.size() > 11 && record[0] != 'H') {
            const auto found = names.find(record.substr(1, 10));
            if (found != names.end()) record.replace(1, 10, found->second);
        }
        text += record + "\n";
    }
    TestSupport::WriteFileBytes(file, text);
}

// The receiver category with one attribute item whose test writes fail code F, its copies into the
// demo's "FailCodes" and no reports: a report folder under a regular file, and the question whether
// to go on without reports answered OK.
void ConfigureFailCodes(MainTest::MainFixture& f) {
    qc_parms_struct& qc = App::ProjectState().ProjParms.QCParms[1];
    qc.Parms = {{"0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", ""}};
    qc.Test_Parms = {{{{"0", "5", "", "-100", "100", "F", "1"}}}};
    qc.Fail_Code_Precedence = "F";
    qc.Fail_Code_SPS_Folder = (f.demo / "FailCodes").string();
    TestSupport::WriteFileBytes(f.demo / "plain", "x");
    qc.Report_Folder = (f.demo / "plain" / "Reports").string();
    App::ProjectState().ProjParms.Current_Category_QC = 1;
}

// Process All twice over the demo's receivers named four ways: a revision 2.1 file whose line names
// are whole numbers, F10.2 numbers or texts, with and without "Keep linename". After each run the
// copy holds every record of the file once, its lines apart under the texts the SPS writer gives them.
TEST(MainQCOutputs, EachProcessAllLeavesOneCopyOfEachLineWhateverTheNames) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> names;  // the demo's line texts to the file's
        bool keepNames;
        std::vector<std::string> copyLines;  // the copy's line texts
    };
    const std::map<std::string, std::string> whole = {
        {"   2001.00", "      2001"}, {"   2002.00", "      2002"}, {"   2003.00", "      2003"}, {"   2004.00", "      2004"}};
    const std::vector<std::string> numbers = {"   2001.00", "   2002.00", "   2003.00", "   2004.00"};
    const Case cases[] = {
        {"whole numbers", whole, false, numbers},
        {"F10.2 numbers", {}, false, numbers},
        {"texts, every line number 0",
         {{"   2001.00", "     L2001"}, {"   2002.00", "     L2002"}, {"   2003.00", "     L2003"}, {"   2004.00", "     L2004"}},
         false,
         {"     L2001", "     L2002", "     L2003", "     L2004"}},
        {"whole numbers, names kept", whole, true, {"      2001", "      2002", "      2003", "      2004"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainTest::MainFixture f;
        const fs::path receivers = f.demo / "SPS" / "Demo.r01";
        RenameLines(receivers, c.names);
        if (c.keepNames) {
            std::string prj = TestSupport::ReadFileBytes(f.prj);
            const std::string off = "Keep linename=0";
            ASSERT_NE(prj.find(off), std::string::npos);
            prj.replace(prj.find(off), off.size(), "Keep linename=1");
            TestSupport::WriteFileBytes(f.prj, prj);
        }
        QCForm = new TQC();
        f.main->WireOtherForms();
        f.StartDemo();
        ConfigureFailCodes(f);
        f.main->QCBtn->click();
        ASSERT_TRUE(QCForm->isVisible());

        std::map<std::string, int> expected;
        const std::map<std::string, int> source = LineCounts(receivers, 'R');
        ASSERT_EQ(source.size(), 4u);
        auto count = source.begin();
        for (const std::string& line : c.copyLines) expected[line] = (count++)->second;
        const fs::path copy = f.demo / "FailCodes" / "Demo.fail_codes.r01";
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            QCForm->RunAllBtn->click();
            EXPECT_EQ(QCForm->lines.size(), 4u);
            EXPECT_EQ(Records(copy, 'R').size(), Records(receivers, 'R').size());
            EXPECT_EQ(LineCounts(copy, 'R'), expected);
        }
        delete QCForm;
        QCForm = nullptr;
    }
}

// A file the QC did not write under the copy's name is the user's: the runs leave it byte for byte
// and write the copy under the next numbered name, once per line however often they run.
TEST(MainQCOutputs, AUsersFileUnderTheCopysNameIsLeftAndTheCopyGoesBesideIt) {
    MainTest::MainFixture f;
    QCForm = new TQC();
    f.main->WireOtherForms();
    f.StartDemo();
    ConfigureFailCodes(f);
    const fs::path mine = f.demo / "FailCodes" / "Demo.fail_codes.r01";
    fs::create_directories(mine.parent_path());
    const std::string notes = "H00 the user's notes on the receivers\nR these are not the QC's\n";
    TestSupport::WriteFileBytes(mine, notes);
    f.main->QCBtn->click();
    ASSERT_TRUE(QCForm->isVisible());
    const fs::path receivers = f.demo / "SPS" / "Demo.r01";
    const fs::path copy = f.demo / "FailCodes" / "Demo.fail_codes_2.r01";
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        QCForm->RunAllBtn->click();
        EXPECT_EQ(TestSupport::ReadFileBytes(mine), notes);
        EXPECT_EQ(Records(copy, 'R').size(), Records(receivers, 'R').size());
        EXPECT_FALSE(fs::exists(f.demo / "FailCodes" / "Demo.fail_codes_3.r01"));
    }
    delete QCForm;
    QCForm = nullptr;
}

// The names of the lines the QC database holds for the file, one entry per stored line.
std::vector<std::string> StoredLines(const std::string& projectFolder, const std::string& fileName) {
    DB::QCDBManager manager(projectFolder);
    DB::QCDB db(manager.Path(), DB::SQLite::ReadOnly);
    std::vector<qc_line_struct> lines;
    db.lineDao->GetList(lines);
    std::vector<std::string> names;
    for (const qc_line_struct& line : lines)
        if (line.file_name == fileName) names.push_back(line.name);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == extension) files.push_back(entry.path());
    return files;
}

// Two demo source lines renamed to names that look alike, three Process All runs. After each run the
// QC database holds one line per line of the file under its own name, each row shows its own status,
// every line has its own PDF that the window finds, the fail-code copy holds the file's records once,
// under the file's line texts, and the summary holds one row a line; a trend's clean-up after the runs
// keeps every line.
TEST(MainQCOutputs, LinesTheReaderKeepsApartStayApartInEveryOutputOfEachRun) {
    struct Case {
        const char* what;
        std::string first, second;  // the names of the demo's lines 5001 and 5002
        bool onlyThePair;           // line 5003 taken out of the file
        std::vector<std::string> stored;  // the QC database's names, sorted
    };
    const Case cases[] = {
        {"blanks placed differently", "        Q7", "Q7        ", false, {"        Q7", "5003.00", "Q7        "}},
        {"blanks placed differently, the file holding only them", "        Q7", "Q7        ", true,
         {"        Q7", "Q7        "}},
        {"a whole number beside its F10.2 form", "      1001", "   1001.00", false, {"1001", "1001.00", "5003.00"}},
        {"a text name beside a number", "        Q7", "      0.00", false, {"0.00", "5003.00", "Q7"}},
        // Nine blanks before or after: the name is the digit of its own blank count.
        {"a name of the digits of its blank count", "         9", "9         ", false,
         {"         9", "5003.00", "9         "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainTest::MainFixture f;
        const fs::path sources = f.demo / "SPS" / "Demo.s01";
        RenameLines(sources, {{"   5001.00", c.first}, {"   5002.00", c.second}});
        if (c.onlyThePair) {
            std::istringstream in(TestSupport::ReadFileBytes(sources));
            std::string kept;
            for (std::string record; std::getline(in, record);)
                if (record.rfind("S   5003.00", 0) != 0) kept += record + "\n";
            TestSupport::WriteFileBytes(sources, kept);
        }
        QCForm = new TQC();
        f.main->WireOtherForms();
        f.StartDemo();
        qc_parms_struct& qc = App::ProjectState().ProjParms.QCParms[0];
        const fs::path summaries = f.demo / "Summaries";
        qc.Parms = {{"0", "1", "1_____________", "", "", "0", "0", "0", "1", "", "0", "", "", "0", "", "1",
                     summaries.string(), "0", "", "", ""}};
        qc.Test_Parms = {{{{"0", "5", "", "-100", "100", "F", "1"}}}};
        qc.Fail_Code_Precedence = "F";
        qc.Fail_Code_SPS_Folder = (f.demo / "FailCodes").string();
        qc.Report_Folder = (f.demo / "Reports").string();
        App::ProjectState().ProjParms.Current_Category_QC = 0;
        f.main->QCBtn->click();
        ASSERT_TRUE(QCForm->isVisible());
        const std::size_t lines = c.stored.size();
        ASSERT_EQ(QCForm->line_list->RowCount(), static_cast<int>(lines));

        // The status pictures of the rows, which each line's end of processing sets on its own row.
        const auto pictures = [] {
            std::vector<QImage> images;
            const QTreeWidget* list = QCForm->line_list->List;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                images.push_back(list->topLevelItem(i)->icon(QC::ColStatus).pixmap(16, 16).toImage());
            return images;
        };
        const std::vector<QImage> unprocessed = pictures();
        const fs::path copy = f.demo / "FailCodes" / "Demo.fail_codes.s01";
        for (int run = 1; run <= 3; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            QCForm->RunAllBtn->click();
            EXPECT_EQ(f.Errors(), std::vector<std::string>{});
            EXPECT_EQ(QCForm->ErrorView, nullptr) << "the run told of a problem";
            const std::vector<QImage> processed = pictures();
            for (std::size_t i = 0; i < processed.size(); ++i)
                EXPECT_NE(processed[i], unprocessed[i]) << "the status picture of row " << i;
            EXPECT_EQ(StoredLines(f.demo.string(), "Demo.s01"), c.stored);

            EXPECT_EQ(FilesIn(f.demo / "Reports", ".pdf").size(), lines);
            std::set<std::string> found;
            for (const QC::SPSListItem* row : QCForm->line_list->Rows())
                found.insert(QCForm->ReportFilePath(row->Row, "pdf"));
            found.erase(std::string());
            EXPECT_EQ(found.size(), lines) << "a report of its own for each line";

            EXPECT_EQ(Records(copy, 'S').size(), Records(sources, 'S').size());
            EXPECT_EQ(LineCounts(copy, 'S'), LineCounts(sources, 'S'));

            const std::vector<fs::path> csv = FilesIn(summaries, ".csv");
            ASSERT_EQ(csv.size(), 1u);
            std::vector<std::vector<std::string>> rows = Utils::ReadCsvRecords(TestSupport::ReadFileBytes(csv[0]));
            ASSERT_GE(rows.size(), 2u);
            rows.erase(rows.begin(), rows.begin() + 2);
            std::vector<std::string> named;
            for (const auto& row : rows) named.push_back(row.size() > 1 ? row[1] : std::string());
            std::sort(named.begin(), named.end());
            EXPECT_EQ(named, c.stored) << "one summary row a line";
        }
        // A trend first cleans the database of the lines its files no longer hold: these are all held.
        QCForm->DataTrendBtn->click();
        EXPECT_EQ(StoredLines(f.demo.string(), "Demo.s01"), c.stored);
        MainTest::DeleteWindowsOf<TMultiplot>();
        delete QCForm;
        QCForm = nullptr;
    }
}

// Two lines whose names differ only in characters a file name cannot hold get one report name: each
// Process All writes the first line's report and tells, in its error messages, which report of which
// line it could not write and why, instead of writing one over the other.
TEST(MainQCOutputs, ALineWhoseReportNameIsTakenInTheRunIsToldAndTheFirstReportStays) {
    MainTest::MainFixture f;
    const fs::path sources = f.demo / "SPS" / "Demo.s01";
    RenameLines(sources, {{"   5001.00", "       A/B"}, {"   5002.00", "       A:B"}});
    QCForm = new TQC();
    f.main->WireOtherForms();
    f.StartDemo();
    qc_parms_struct& qc = App::ProjectState().ProjParms.QCParms[0];
    qc.Parms = {{"0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", ""}};
    qc.Test_Parms = {{{{"0", "5", "", "-100", "100", "", "0"}}}};
    qc.Report_Folder = (f.demo / "Reports").string();
    qc.Report_Prefix = "P1";
    App::ProjectState().ProjParms.Current_Category_QC = 0;
    f.main->QCBtn->click();
    ASSERT_TRUE(QCForm->isVisible());
    const fs::path report = f.demo / "Reports" / "QC_P1_A_B.pdf";
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        QCForm->RunAllBtn->click();
        EXPECT_EQ(FilesIn(f.demo / "Reports", ".pdf").size(), 2u);
        EXPECT_NE(TestSupport::CommandOutput("pdftotext '" + report.string() + "' -").find("Line A/B"), std::string::npos);
        auto* messages = dynamic_cast<TLogView*>(QCForm->ErrorView);
        ASSERT_NE(messages, nullptr);
        EXPECT_EQ(messages->MainLog->toPlainText().toStdString(),
                  "Line A:B of Demo.s01 - Failed to write report\n\n" + report.string() +
                      " is the report of line A/B of Demo.s01 in this run");
        messages->close();
        delete messages;
        QCForm->ErrorView = nullptr;
    }
    delete QCForm;
    QCForm = nullptr;
}

// Process All over a source file of hundreds of lines, look-alike names among them, some lines
// failing their test: each row's status picture afterwards is that of its own line's outcome.
TEST(MainQCOutputs, EachRowShowsItsOwnLinesStatusAfterARunOverManyLines) {
    MainTest::MainFixture f;
    const fs::path sources = f.demo / "SPS" / "Demo.s01";
    std::istringstream demo(TestSupport::ReadFileBytes(sources));
    std::string text, model;
    for (std::string record; std::getline(demo, record);) {
        if (record.rfind("H", 0) == 0) text += record + "\n";
        else if (model.empty()) model = record;
    }
    if (!model.empty() && model.back() == '\r') model.pop_back();
    const std::size_t depth = model.find(" 5.0 ");
    ASSERT_NE(depth, std::string::npos);
    // Line texts as written; a line whose records are 9 m deep fails the test, one 5 m deep passes.
    std::vector<std::pair<std::string, bool>> lines;
    char field[16];
    for (int i = 0; i < 400; ++i) {
        std::snprintf(field, sizeof field, "%10.2f", 6001.0 + i);
        lines.emplace_back(field, i % 3 == 0);
        if (i == 150) {
            lines.emplace_back("        Q7", true);
            lines.emplace_back("Q7        ", false);
            lines.emplace_back("      7001", false);
            lines.emplace_back("   7001.00", true);
        }
    }
    for (const auto& [name, fails] : lines)
        for (int p = 0; p < 2; ++p) {
            std::string record = model;
            record.replace(1, 10, name);
            std::snprintf(field, sizeof field, "%10.2f", 101.0 + p);
            record.replace(11, 10, field);
            record.replace(depth, 4, fails ? " 9.0" : " 5.0");
            text += record + "\r\n";
        }
    TestSupport::WriteFileBytes(sources, text);
    QCForm = new TQC();
    f.main->WireOtherForms();
    f.StartDemo();
    qc_parms_struct& qc = App::ProjectState().ProjParms.QCParms[0];
    qc.Parms = {{"0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", ""}};
    qc.Test_Parms = {{{{"0", "0", "", "-100", "6", "", "0"}}}};
    // No reports: their folder under a regular file, and going on without them answered OK.
    TestSupport::WriteFileBytes(f.demo / "plain", "x");
    qc.Report_Folder = (f.demo / "plain" / "Reports").string();
    App::ProjectState().ProjParms.Current_Category_QC = 0;
    f.main->QCBtn->click();
    ASSERT_TRUE(QCForm->isVisible());
    ASSERT_EQ(QCForm->line_list->RowCount(), static_cast<int>(lines.size()));
    const std::map<std::string, bool> failing(lines.begin(), lines.end());

    QCForm->RunAllBtn->click();
    ASSERT_EQ(QCForm->lines.size(), lines.size());
    // The pictures of the statuses as the list's Select by Status menu shows them.
    const QList<QAction*> statuses = QCForm->line_list->SelectByStatusMenu->menu()->actions();
    ASSERT_EQ(statuses.size(), 4);
    const auto picture = [](const QIcon& icon) { return icon.pixmap(12, 12).toImage(); };
    const std::vector<const QC::SPSListItem*> rows = QCForm->line_list->Rows();
    int failed = 0;
    for (int i = 0; i < QCForm->line_list->RowCount(); ++i) {
        const std::string& name = rows[static_cast<std::size_t>(i)]->Row.line->name;
        ASSERT_EQ(failing.count(name), 1u) << name;
        const int status = failing.at(name) ? 3 : 2;
        failed += status == 3;
        EXPECT_EQ(picture(QCForm->line_list->List->topLevelItem(i)->icon(QC::ColStatus)),
                  picture(statuses[status]->icon()))
            << "row " << i << " of line '" << name << "'";
    }
    EXPECT_EQ(failed, 136);
    delete QCForm;
    QCForm = nullptr;
}

}  // namespace
