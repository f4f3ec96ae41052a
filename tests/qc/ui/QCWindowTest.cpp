// The QC window and its line list, offscreen: header sorting, selecting, removing and filtering rows;
// the window over the demo survey: Process All stores every source line and writes one report per
// line, plots read the stored results back, and Clean Database asks before it deletes anything.
#include "app/ZipArchive.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "gui/LogViewForm.h"
#include "gui/ModalResponder.h"
#include "plot/MultiplotRecords.h"
#include "project/OpenProjectState.h"
#include "project/ProjectParms.h"
#include "project/ProjectHost.h"
#include "project/SPSStoreLoader.h"
#include "project/VelmorProjectFile.h"
#include "qc/LineReportPaths.h"
#include "qc/ui/QCForm.h"
#include "qc/ui/TSPSList.h"
#include "tests/support/TestSupport.h"
#include "support/DesktopRecorder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMenu>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Five lines in one file, plus a list over them. Names and numbers fall together: i = 0 gives L5
// with 12.7, i = 4 gives L1 with 12.3, so sorting on either column yields the same order. The list
// is declared last and so is destroyed first, before the owner widget and the lines its rows point
// at.
struct ListFixture {
    Domain::SPS::TFileData file;
    QWidget owner;
    QC::TSPSList list{&owner, true};
    ListFixture() {
        file.fullPath = "/survey/demo.s01";
        for (int i = 0; i < 5; ++i) {
            Domain::SPS::TLineData line;
            line.name = "L" + std::to_string(5 - i);
            line.lineNumber = 12.7 - 0.1 * i;
            line.sequence = i;
            // Statuses run 2, 1, 2, 1, 2, so exactly L4 and L2 carry status 1; the
            // select-by-status step depends on that count.
            line.qcStatus = i % 2 == 0 ? 2 : 1;
            line.filePath = file.fullPath;
            file.lines.push_back(line);
        }
        list.AddLines({&file});
    }
    // Returns names in the list's current row order, which sorting and filtering change, not in
    // the order of file.lines.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto* row : list.Rows()) names.push_back(row->Row.line->name);
        return names;
    }
};

TEST(QCSPSList, HeaderClicksSortBothWaysAndRemoveSelectsTheNextRow) {
    ListFixture f;
    // The first click on a column sorts ascending, the second descending, the third ascending
    // again. The rows were added as L5 to L1, so an ascending result cannot be left over from
    // loading.
    f.list.ListColumnClick(QC::ColLineName);
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"L1", "L2", "L3", "L4", "L5"}));
    f.list.ListColumnClick(QC::ColLineName);
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"L5", "L4", "L3", "L2", "L1"}));
    f.list.ListColumnClick(QC::ColLineName);
    EXPECT_EQ(f.Names().front(), "L1");
    // Line numbers 12.3 to 12.7 are different numbers, not one integer part.
    f.list.ListColumnClick(QC::ColLineNo);
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"L1", "L2", "L3", "L4", "L5"}));
    // No first shots at all: equal, so that order stands too.
    EXPECT_EQ(f.list.GetSortOrder(), (std::vector<int>{3, 1}));
    // The order is checked in the tree widget as well, since the rows and the view are two
    // structures that have to stay in step. The sort order above has two entries after four
    // clicks: clicking the same column again does not add another key.
    EXPECT_EQ(f.list.List->topLevelItem(0)->text(QC::ColLineName).toStdString(), "L1");

    // With the rows sorted L1 to L5, status 1 picks L2 and L4. After the removal the selection
    // moves to L3, the row that followed the first removed one, not to the end of the list.
    f.list.SelectByStatusClick(1);
    EXPECT_EQ(f.list.SelectedRows().size(), 2u);
    f.list.RemoveClick();  // rows 2 and 4 of five
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"L1", "L3", "L5"}));
    ASSERT_EQ(f.list.SelectedRows().size(), 1u);
    EXPECT_EQ(f.list.SelectedRows()[0]->Row.line->name, "L3");
    // The file keeps all its lines: removing rows changes the list only.
    EXPECT_EQ(f.file.lines.size(), 5u);

    // A finished line is matched by its name and the bare file name, although the file here holds
    // the full path /survey/demo.s01. The status lands in the file's own line record, which the
    // row only points at; L5 is still lines[0] because sorting reorders rows and leaves the file
    // alone.
    qc_line_struct done;
    done.name = "L5";
    done.file_name = "demo.s01";
    done.qc_status = 3;
    f.list.SetLineStatus(done);
    EXPECT_EQ(f.file.lines[0].qcStatus, 3);

    // Inverting a full selection has to leave it empty, which also covers the row that was
    // selected by the removal.
    f.list.SelectAllClick();
    f.list.InvertSelectionClick();
    EXPECT_TRUE(f.list.SelectedRows().empty());
}

// A run selects each line's row alone in turn: in the list and in the view only that row, whatever
// was selected before, over a list of hundreds of lines; no row stands for none.
TEST(QCSPSList, SelectOnlyLeavesOneRowSelectedInTheListAndTheView) {
    Domain::SPS::TFileData file;
    file.fullPath = "/survey/many.s01";
    for (int i = 0; i < 300; ++i) {
        // The lines are all in place before AddLines runs. Rows keep pointers into this vector, so
        // growing it afterwards could move the lines and leave the rows dangling.
        Domain::SPS::TLineData& line = file.lines.emplace_back();
        line.name = std::to_string(1000 + i);
        line.lineNumber = 1000 + i;
        line.filePath = file.fullPath;
    }
    QWidget owner;
    QC::TSPSList list(&owner, true);
    list.AddLines({&file});
    // Selection is held twice, as a flag on the row and as the state of the tree item. The helper
    // gathers both as row indexes, expects them to be equal and returns one, so each call checks
    // the agreement too.
    const auto selected = [&list] {
        std::vector<int> inList, inView;
        const std::vector<const QC::SPSListItem*> rows = list.Rows();
        for (int i = 0; i < list.RowCount(); ++i) {
            if (rows[static_cast<std::size_t>(i)]->Selected) inList.push_back(i);
            if (list.List->topLevelItem(i)->isSelected()) inView.push_back(i);
        }
        EXPECT_EQ(inList, inView);
        return inList;
    };
    list.SelectAllClick();
    EXPECT_EQ(selected().size(), 300u);
    // Covers the first row, the last (299 of 300), and moves both down and up the list. The first
    // pass starts with everything selected, the later ones with a single other row. SelectOnly
    // also makes its row the current one.
    for (int row : {0, 7, 299, 150}) {
        list.SelectOnly(row);
        EXPECT_EQ(selected(), std::vector<int>{row});
        EXPECT_EQ(list.CurrentRow(), row);
    }
    // Makes sure something is selected first, so that the empty result shows -1 clearing the
    // selection.
    list.SetSelected(3, true);
    list.SelectOnly(-1);
    EXPECT_TRUE(selected().empty());
}

TEST(QCSPSList, FilterAndSelectByAttributeAskAndRememberTheText) {
    ListFixture f;
    // Of the five names only L1001 and X10 contain "10". L2001 does not, and the two untouched
    // names are L2 and L1, so both the selection and the filter must end at two rows.
    f.file.lines[0].name = "L1001";
    f.file.lines[1].name = "X10";
    f.file.lines[2].name = "L2001";
    // The names were changed behind the list's back through the shared line records, so the list
    // has to be told to read them again.
    f.list.RefreshRows();
    Gui::ScopedModalRecorder recorder;
    Gui::ModalAnswer ten;
    ten.Texts = {"10"};
    // Answers are queued before the click, because the prompt opens and is answered inside the
    // call.
    recorder.Queue(ten);
    f.list.SelectByClick(QC::ColLineName);
    EXPECT_EQ(f.list.SelectedRows().size(), 2u);
    EXPECT_EQ(recorder.Last().Kind, Gui::ModalKind::Prompt);
    recorder.Queue(ten);
    f.list.FilterClick(QC::ColLineName);
    EXPECT_EQ(f.list.RowCount(), 2);
    EXPECT_EQ(f.list.FilterText(), "10");
    // Cancel keeps rows and text.
    recorder.QueueResult(2);
    f.list.FilterClick(QC::ColFile);
    EXPECT_EQ(f.list.RowCount(), 2);
}

TEST(QCSPSList, EditShowsAnArchivesFirstMemberAndLeavesNoCopy) {
    TestSupport::TempDir dir;
    // The unnamed stream is closed at the end of this statement, so the file is complete on disk
    // before it is packed.
    std::ofstream(dir.File("line.s01")) << "S1001    101 1\r\n";
    ASSERT_TRUE(App::WriteZipArchiveOfFile(nullptr, dir.File("survey.zip"), dir.File("line.s01"), "line.s01", 0));
    Domain::SPS::TFileData file;
    file.fullPath = dir.File("survey.zip");
    Domain::SPS::TLineData line;
    line.name = "1001";
    line.filePath = file.fullPath;
    file.lines.push_back(line);
    QWidget owner;
    QC::TSPSList list(&owner, false);
    list.AddLines({&file});
    // The view command works on the current row, so one is set first.
    list.SetCurrentRow(0);
    // Counts the entries in the system's temporary folder whose names begin with the prefix. The
    // count is compared before and after the click, so copies that were already lying there do not
    // upset the test.
    auto copies = [] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
            if (entry.path().filename().string().rfind("velmor-sps-", 0) == 0) ++count;
        return count;
    };
    const int before = copies();
    list.ViewFileClick();
    std::vector<TLogView*> views;
    // The viewer is found among the owner's child widgets. That it shows S1001 while no new copy
    // remains means its text was loaded into the widget and does not depend on the extracted file.
    for (QWidget* child : owner.findChildren<QWidget*>())
        if (auto* view = dynamic_cast<TLogView*>(child)) views.push_back(view);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_NE(views[0]->MainLog->toPlainText().toStdString().find("S1001"), std::string::npos);
    EXPECT_EQ(copies(), before);
}

// The demo survey in the open project, with a scratch project folder for the QC database and reports.
class QCWindowDemo : public ::testing::Test {
protected:
    // Loads the demo project into the shared project state, then the survey into its slots. A
    // failed assertion here ends SetUp and keeps the test body from running.
    void SetUp() override {
        const fs::path prj = fs::path(VELMOR_FIXTURES_DIR) / ".." / ".." / "examples" / "demo" / "Demo.prj";
        App::OpenProjectState& state = App::ProjectState();
        proj_parms_struct parms;
        ASSERT_TRUE(VelmorProjectFile(prj.string()).Load(parms));
        state.ProjParms = parms;
        state.ProjectFilePath = fs::canonical(prj).string();
        // The file counts are taken from the project's own lists and set before the slots are
        // allocated and the survey loaded.
        state.NumSFiles = static_cast<std::int32_t>(parms.S_Files.size());
        state.NumRFiles = static_cast<std::int32_t>(parms.R_Files.size());
        state.NumXFiles = static_cast<std::int32_t>(parms.X_Files.size());
        state.NumAFiles = static_cast<std::int32_t>(parms.A_Files.size());
        if (!state.SFileData.IsAllocated()) state.AllocateSlots();
        ASSERT_TRUE(App::SPSStoreLoader(state, host).LoadDatabase());
        // Everything the run writes goes to the scratch folder.
        state.ProjParms.DIR = dir.Path().string();
        qc_parms_struct& source = state.ProjParms.QCParms[0];
        source.Report_Folder = dir.File("Reports");
        source.Report_Prefix = "P1";
        // Two configured items. The cleaning test later drops the second, so that stored results
        // exist for an item that is no longer configured.
        source.Parms = {{"0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", ""},
                        {"4", "1", "0_____________", "", "", "1", "0", "1", "0", "", "0", "", ""}};
        source.Test_Parms = {{{{"0", "5", "", "-100", "100", "", "0"}}}, {{{"0", "5", "", "0", "0", "", "0"}}}};
        state.ProjParms.Current_Category_QC = 0;
    }
    // The project state outlives the fixture, so the slots are released here and the next SetUp
    // allocates and fills new ones.
    void TearDown() override {
        App::ProjectState().FreeSlots();
    }
    // Gives the expected count that the tests compare with list rows, database rows and reports.
    // Only the source file in slot 0 is looked at; an empty slot counts as zero lines.
    int SourceLineCount() const {
        int count = 0;
        for (Domain::SPS::TFileData* file : {App::ProjectState().Files(App::KIND_SOURCE).Find(0)})
            if (file) count += static_cast<int>(file->lines.size());
        return count;
    }

    // Lets the loader run unattended: messages and progress are dropped, and questions are
    // answered with yes.
    struct QuietHost : App::IProjectHost {
        void ShowError(const std::string&) override {}
        void ShowWarning(const std::string&) override {}
        bool AskYesNo(const std::string&) override { return true; }
        void SetStatus(const std::string&) override {}
        void SetProgressTotal(std::int64_t) override {}
        bool Progress(std::int64_t, std::int64_t) override { return true; }
    } host;
    TestSupport::TempDir dir;
    TestSupport::DesktopRecorder desktop;
    // A short name for the recorder's list. As a reference it must be declared after desktop,
    // because members are initialised in declaration order.
    std::vector<std::string>& opened = desktop.opened;
};

// Writes one file per line where the window looks for it, as the report library does.
struct FileReports : QC::IQCRunReports {
    // Points at a counter in the test, because the reports object belongs to the form through a
    // unique_ptr and the test reads the count after the run.
    int* summaries;
    explicit FileReports(int* counter) : summaries(counter) {}
    bool WriteLineReport(const qc_line_struct& line, const std::vector<qc_results_struct>& results,
                         const QC::QCReportSettings& settings, std::vector<std::string>&) override {
        // The path comes from ReportFilePathFor with the run's own settings, so the file's name
        // and folder follow the configured folder and prefix.
        QC::ReportFileParts parts{settings.ReportFolder, settings.ReportPrefix, line.name, line.file_name,
                                  settings.IncludeSPSFileName};
        std::ofstream(QC::ReportFilePathFor(parts, "pdf")) << "%PDF-1.4\n";
        return !results.empty();
    }
    void AddToSummaries(const qc_line_struct&, const std::vector<qc_results_struct>&,
                        const std::vector<Domain::QCParmList>&, const QC::QCReportSettings&,
                        std::vector<std::string>&) override {}
    void WriteSummaries(const std::vector<Domain::QCParmList>&, const Domain::QCTestParms&,
                        const QC::QCReportSettings&, std::vector<std::string>&) override {
        ++*summaries;
    }
};

TEST_F(QCWindowDemo, ProcessAllStoresEveryLineWritesItsReportAndPlotsReadThemBack) {
    TQC form;
    int summaries = 0;
    form.SetReportsFactory([&summaries] { return std::make_unique<FileReports>(&summaries); });
    std::vector<std::string> plotTitles;
    // Stands in for the plot window: it notes the title and releases the record's arrays. The
    // record arrives const, so they are released through a local copy.
    form.SetPlotOpener([&plotTitles](const multiplot_parms_struct& parms) {
        plotTitles.push_back(parms.Title);
        multiplot_parms_struct copy = parms;
        FreeMultiplotArrays(copy);
    });
    Gui::ScopedModalRecorder recorder;
    form.show();
    const int lines = SourceLineCount();
    // Without this an empty survey would let the comparisons below pass with zero on both sides.
    ASSERT_GT(lines, 0);
    ASSERT_EQ(form.line_list->RowCount(), lines);
    EXPECT_EQ(form.CategoryList->currentText().toStdString(), "Source");

    // The argument false means the whole list, true only the selected rows. The call returns when
    // the run is over, so the buttons and the results can be checked straight away.
    form.RunBtnClick(false);
    EXPECT_FALSE(form.running);
    EXPECT_TRUE(form.RunAllBtn->isEnabled());
    EXPECT_FALSE(form.StopProcessBtn->isEnabled());
    ASSERT_EQ(form.lines.size(), static_cast<std::size_t>(lines));
    EXPECT_EQ(summaries, 1);

    const std::string db = dir.File("Database/QC.DB");
    // Reads the database from outside with the sqlite3 command-line tool, which must be on the
    // path. Its output ends in a newline, hence the one added to the expected text.
    EXPECT_EQ(TestSupport::CommandOutput("sqlite3 '" + db + "' 'select count(*) from qc_line'"),
              std::to_string(lines) + "\n");
    // Counts distinct lines, not rows, so the check holds however many results a line has, but
    // fails if some line has none.
    EXPECT_EQ(TestSupport::CommandOutput("sqlite3 '" + db + "' 'select count(distinct line_id) from qc_result'"),
              std::to_string(lines) + "\n");
    // One file per line also shows that no two lines were given the same report name, since the
    // second would have overwritten the first.
    int pdfs = 0;
    for (const auto& entry : fs::directory_iterator(dir.File("Reports")))
        if (entry.path().extension() == ".pdf") ++pdfs;
    EXPECT_EQ(pdfs, lines);

    // Every row shows the status the run set; the popup offers the first row's report.
    for (const QC::SPSListItem* row : form.line_list->Rows()) EXPECT_GE(row->Row.line->qcStatus, 2);
    // The popup's items depend on the row it opens over and on which reports are there.
    // FileReports writes PDFs only, so the text report stays disabled.
    form.line_list->SelectOnly(0);
    form.LinePopupPopup();
    EXPECT_TRUE(form.ReportPDFItem->isEnabled());
    EXPECT_FALSE(form.ReportTXTItem->isEnabled());
    form.ReportPDFClick();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(fs::path(opened[0]).parent_path(), fs::path(dir.File("Reports")));
    form.OpenReportFolderBtnClick();
    EXPECT_EQ(opened.size(), 2u);

    form.PlotBtnClick();
    ASSERT_EQ(plotTitles.size(), 1u);
    EXPECT_EQ(plotTitles[0].rfind("ROV OR - Line ", 0), 0u);
    // A line whose processing failed is left out of a trend, wherever it stands in the selection.
    form.line_list->Rows()[1]->Row.line->qcStatus = 1;
    // The argument picks the trend: false for data, true for tests, as the two titles show. Row 1
    // was just set to status 1, so with five lines four would be left selected after the click.
    form.TrendBtnClick(false);
    EXPECT_EQ(form.line_list->SelectedRows().size(), static_cast<std::size_t>(lines - 1));
    form.TrendBtnClick(true);
    ASSERT_EQ(plotTitles.size(), 3u);
    EXPECT_EQ(plotTitles[1], "ROV OR Data Trends");
    EXPECT_EQ(plotTitles[2], "ROV OR Test Trends");

    // A closed window while running is refused.
    form.running = true;
    form.close();
    EXPECT_TRUE(form.isVisible());
    // Put back by hand, because the flag was set without a real run and the form would go on
    // refusing to close.
    form.running = false;

    form.resize(989, 592);
    form.grab().save(QString::fromStdString(dir.File("qc-window.png")));
    // If this variable names a folder, the picture is saved there as well, for looking at after
    // the test. Nothing is asserted about it.
    const char* keep = std::getenv("VELMOR_KEEP_GRABS");
    if (keep) form.grab().save(QString(keep) + "/qc-window.png");
}

TEST_F(QCWindowDemo, CleanDatabaseAsksFirstAndAnEmptyListDeletesNothing) {
    TQC form;
    Gui::ScopedModalRecorder recorder;
    form.show();
    form.RunBtnClick(false);
    const std::string db = dir.File("Database/QC.DB");
    // Kept as text and compared as text later; only whether the count changed matters, not its
    // value.
    const std::string before = TestSupport::CommandOutput("sqlite3 '" + db + "' 'select count(*) from qc_result'");

    // The same project: nothing to clean, nothing asked but the information.
    const std::size_t asked = recorder.Asked().size();
    form.CleanDatabaseClick();
    ASSERT_EQ(recorder.Asked().size(), asked + 1);
    EXPECT_EQ(recorder.Last().Icon, "Information");

    // An item removed from the configuration: the question names it; No keeps everything.
    App::ProjectState().ProjParms.QCParms[0].Parms.pop_back();
    // Result 7 is No and 6 is Yes. The No pass comes first, so the same leftover results are still
    // there for the Yes pass to delete.
    recorder.QueueResult(7);
    form.CleanDatabaseClick();
    EXPECT_NE(recorder.Last().Text.find("no longer configured"), std::string::npos);
    EXPECT_EQ(TestSupport::CommandOutput("sqlite3 '" + db + "' 'select count(*) from qc_result'"), before);
    recorder.QueueResult(6);
    form.CleanDatabaseClick();
    EXPECT_NE(TestSupport::CommandOutput("sqlite3 '" + db + "' 'select count(*) from qc_result'"), before);

    // The list filtered down to nothing deletes no line.
    form.line_list->FilterByText(QC::ColLineName, "no such line");
    // The list is empty while the survey still has its lines. The stored lines are then compared
    // with the survey's count, so treating hidden rows as deleted lines would show up here.
    EXPECT_EQ(form.line_list->RowCount(), 0);
    form.CleanDatabaseClick();
    EXPECT_EQ(TestSupport::CommandOutput("sqlite3 '" + db + "' 'select count(*) from qc_line'"),
              std::to_string(SourceLineCount()) + "\n");

    // During a run the command refuses.
    form.running = true;
    form.CleanDatabaseClick();
    EXPECT_NE(recorder.Last().Text.find("QC process is running"), std::string::npos);
    form.running = false;
}

// Stops the run from inside the second line's report, as a click on "Stop Process" would.
struct StoppingReports : QC::IQCRunReports {
    // Lives in the test, not in the reports object, because the form owns that object and the
    // notes are read after the run.
    struct Seen {
        std::vector<std::string> reported;
        std::size_t summaryLines = 0;
    };
    TQC* form = nullptr;
    Seen* seen = nullptr;
    bool WriteLineReport(const qc_line_struct& line, const std::vector<qc_results_struct>&, const QC::QCReportSettings&,
                         std::vector<std::string>&) override {
        seen->reported.push_back(line.name);
        EXPECT_TRUE(form->StopProcessBtn->isEnabled());
        EXPECT_FALSE(form->RunAllBtn->isEnabled());
        // click() runs the button's handler before it returns, so the stop request arrives while
        // the second line is still being worked on.
        if (seen->reported.size() == 2) form->StopProcessBtn->click();
        return true;
    }
    void AddToSummaries(const qc_line_struct&, const std::vector<qc_results_struct>&,
                        const std::vector<Domain::QCParmList>&, const QC::QCReportSettings&,
                        std::vector<std::string>&) override {
        // Counts the lines handed over for the summaries. It reaches 2 as well, so the line during
        // which the stop came is still finished.
        ++seen->summaryLines;
    }
    void WriteSummaries(const std::vector<Domain::QCParmList>&, const Domain::QCTestParms&, const QC::QCReportSettings&,
                        std::vector<std::string>&) override {}
};

TEST_F(QCWindowDemo, ProcessSelectedStopsBeforeTheNextLineAndCategoriesSwitch) {
    TQC form;
    StoppingReports::Seen seen;
    form.SetReportsFactory([&] {
        auto made = std::make_unique<StoppingReports>();
        made->form = &form;
        made->seen = &seen;
        return made;
    });
    Gui::ScopedModalRecorder recorder;
    form.show();
    // Two lines get processed before the stop takes hold, so a third is needed to show that the
    // run went no further.
    ASSERT_GE(form.line_list->RowCount(), 3);
    form.line_list->SelectAllClick();
    form.RunBtnClick(true);
    EXPECT_EQ(seen.reported.size(), 2u);
    EXPECT_EQ(seen.summaryLines, 2u);
    EXPECT_EQ(form.lines.size(), 2u);
    EXPECT_FALSE(form.StopProcessBtn->isEnabled());
    EXPECT_TRUE(form.CategoryList->isEnabled());
    // The third line was neither processed nor stored.
    EXPECT_EQ(form.line_list->Rows()[2]->Row.line->qcStatus, 0);

    // Another category: stored in the project, its own lines listed.
    form.CategoryList->setCurrentIndex(1);
    form.CategoryListChange();
    EXPECT_EQ(App::ProjectState().ProjParms.Current_Category_QC, 1);
    ASSERT_GT(form.line_list->RowCount(), 0);
    EXPECT_EQ(form.line_list->Rows()[0]->Row.line->recordType, 'R');
    form.CategoryList->setCurrentIndex(3);
    form.CategoryListChange();
    ASSERT_GT(form.line_list->RowCount(), 0);
    EXPECT_EQ(QC::SPSListCellText(form.line_list->Rows()[0]->Row, QC::ColFile, true), "Virtual");
    EXPECT_EQ(form.line_list->Rows()[0]->Row.line->name.rfind("RXline-", 0), 0u);

    // No current row: the popup's line commands are off.
    form.line_list->List->setCurrentItem(nullptr);
    form.LinePopupPopup();
    EXPECT_FALSE(form.SetPointRangeItem->isEnabled());
    EXPECT_FALSE(form.ReportPDFItem->isEnabled());
}


TEST_F(QCWindowDemo, SetPointRangeWarnsOfAMissingEndAndStoresTheOther) {
    TQC form;
    Gui::ScopedModalRecorder recorder;
    form.show();
    form.line_list->SelectOnly(0);
    // The reference is to the row item behind the pointer, not to the temporary vector Rows()
    // returns, so it stays usable after this statement.
    const QC::sps_list_row_struct& row = form.line_list->Rows()[0]->Row;
    // Takes the line's second point, so the start differs from where the line begins; at() throws
    // if the line has fewer than two points.
    const double first = row.line->points.at(1).pointNumber;
    Gui::ModalAnswer typed;
    typed.Values = {0};
    // The spaces around the first number must be ignored when it is read. The second number
    // belongs to no point of the line and brings up the warning.
    typed.Texts = {" " + QC::GeneralNumberText(first) + " ", "99999"};
    recorder.Queue(typed);
    recorder.Queue(Gui::ModalAnswer{1, {}, {}});  // the warning
    recorder.QueueResult(2);                    // the dialog again: Cancel
    form.SetPointRangeClick();
    // Three dialogs in order: the range, the warning, the range again. Cancelling the last one
    // does not undo the valid start, which was already accepted.
    ASSERT_EQ(recorder.Asked().size(), 3u);
    EXPECT_EQ(recorder.Asked()[1].Icon, "Warning");
    EXPECT_NE(recorder.Asked()[1].Text.find("Point 99999 does not exist in line"), std::string::npos);
    EXPECT_EQ(form.line_list->List->topLevelItem(0)->text(QC::ColFSP).toStdString(), QC::GeneralNumberText(first));
    EXPECT_EQ(row.line->qcFirstPoint, first);
    const std::string db = dir.File("Database/QC.DB");
    // No run took place, so the single output row is the line just edited. The column holds a real
    // number, which sqlite3 prints with a decimal: a point 1001 would read 1001.0.
    EXPECT_EQ(TestSupport::CommandOutput("sqlite3 '" + db + "' 'select fsp from qc_line'"),
              QC::GeneralNumberText(first) + ".0\n");

    // The stored range comes back when the list is loaded again.
    Domain::SPS::TLineData* line = row.line;
    line->qcFirstPoint = 0;
    TQC again;
    again.show();
    EXPECT_EQ(line->qcFirstPoint, first);
}

}  // namespace
