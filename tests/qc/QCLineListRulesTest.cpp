// The rules of the QC window's line list: column comparisons, the orders a list reports, the trend
// sort decision, and the names of a line's report files.
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "qc/LineReportPaths.h"
#include "qc/SPSListRows.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Domain::SPS::TLineData;

// Fills lines and rows by hand, passes them to the list, sort and file name functions in QC, and
// compares the answers with tables of expected values. RowPair serves the comparison test: its
// rows point at its own two lines, so a case may set either a line's field or a row's field, and
// Compare sees both. The pair is used where it was built, since a copy's rows would still point
// into the first pair. The later tests build their own rows, and the last one also needs a real
// temporary folder.
struct RowPair {
    TLineData a;
    TLineData b;
    QC::sps_list_row_struct ra;
    QC::sps_list_row_struct rb;
    RowPair() {
        ra.line = &a;
        rb.line = &b;
    }
    int Compare(int column) const { return QC::CompareSPSListRows(ra, rb, column, true); }
};

TEST(QCLineListRules, ColumnComparisonsAreStrictWeakOrdersOverTheirValues) {
    struct Case {
        const char* what;
        int column;
        // The setters capture nothing, so each lambda converts to this plain function pointer.
        void (*set)(RowPair&);
        int expected;
    };
    // Values are picked so that a careless comparison gives another answer. Cut to whole numbers,
    // 12.2 and 12.7 would be equal; read as numbers, L10 would follow L9; and 1LL << 32 cut to 32
    // bits is 0, which would sort below 1 instead of above it.
    const std::vector<Case> cases = {
        {"line numbers as numbers", QC::ColLineNo, [](RowPair& p) { p.a.lineNumber = 12.2; p.b.lineNumber = 12.7; }, -1},
        {"equal line numbers", QC::ColLineNo, [](RowPair& p) { p.a.lineNumber = 12.5; p.b.lineNumber = 12.5; }, 0},
        {"names byte order", QC::ColLineName, [](RowPair& p) { p.a.name = "L10"; p.b.name = "L9"; }, -1},
        {"name prefix first", QC::ColLineName, [](RowPair& p) { p.a.name = "L1"; p.b.name = "L10"; }, -1},
        {"names case-sensitive", QC::ColLineName, [](RowPair& p) { p.a.name = "a"; p.b.name = "B"; }, 1},
        {"sequence", QC::ColSeq, [](RowPair& p) { p.a.sequence = 7; p.b.sequence = 3; }, 1},
        {"QC first point as number", QC::ColFSP, [](RowPair& p) { p.a.qcFirstPoint = 100.25; p.b.qcFirstPoint = 100.75; }, -1},
        {"QC last point equal", QC::ColLSP, [](RowPair& p) { p.a.qcLastPoint = 7; p.b.qcLastPoint = 7; }, 0},
        {"first shot day first", QC::ColFSTime, [](RowPair& p) { p.a.firstDay = 3; p.b.firstDay = 2; p.a.firstTime = 0.1; p.b.firstTime = 0.9; }, 1},
        {"first shot time on one day", QC::ColFSTime, [](RowPair& p) { p.a.firstDay = 2; p.b.firstDay = 2; p.a.firstTime = 0.1; p.b.firstTime = 0.9; }, -1},
        {"same first shot compares equal", QC::ColFSTime, [](RowPair& p) { p.a.firstDay = 2; p.b.firstDay = 2; p.a.firstTime = 0.5; p.b.firstTime = 0.5; }, 0},
        {"sizes beyond 32 bits", QC::ColSize, [](RowPair& p) { p.ra.size = 5'000'000'000LL; p.rb.size = 1'000'000'000LL; }, 1},
        {"sizes differing in high bits only", QC::ColSize, [](RowPair& p) { p.ra.size = 1LL << 32; p.rb.size = 1; }, 1},
        {"write times within a millisecond", QC::ColModified, [](RowPair& p) { p.ra.modified_ms = 1000; p.rb.modified_ms = 1000; }, 0},
        {"write times", QC::ColModified, [](RowPair& p) { p.ra.modified_ms = 999; p.rb.modified_ms = 1000; }, -1},
        {"status", QC::ColStatus, [](RowPair& p) { p.a.qcStatus = 3; p.b.qcStatus = 1; }, 1},
    };
    for (const Case& c : cases) {
        // A new pair for each case keeps one setter's values out of the next.
        RowPair pair;
        c.set(pair);
        EXPECT_EQ(pair.Compare(c.column), c.expected) << c.what;
        // Antisymmetric: swapping the rows reverses the answer, equal stays equal.
        std::swap(pair.ra, pair.rb);
        // The swap exchanges the rows with their line pointers and sizes while the lines stay
        // where they are, so an expected -1 must now come back as 1.
        EXPECT_EQ(pair.Compare(c.column), -c.expected) << c.what << " (swapped)";
    }
}

TEST(QCLineListRules, CellsAndCaptionsOfTheQCList) {
    Domain::SPS::TFileData file;
    file.fullPath = "/survey/demo.s01";
    TLineData line;
    line.name = "1001";
    line.lineNumber = 1001.5;
    // The QC points differ from the plain first point of 100, so the last argument shows which one
    // is read: true gives 101, false gives 100.
    line.qcFirstPoint = 101;
    line.qcLastPoint = 180;
    line.firstPoint = 100;
    QC::sps_list_row_struct row;
    row.file = &file;
    row.line = &line;
    row.size = 2048;
    EXPECT_EQ(QC::SPSListCellText(row, QC::ColFile, true), "demo.s01");
    EXPECT_EQ(QC::SPSListCellText(row, QC::ColLineNo, true), "1001.5");
    EXPECT_EQ(QC::SPSListCellText(row, QC::ColFSP, true), "101");
    EXPECT_EQ(QC::SPSListCellText(row, QC::ColFSP, false), "100");
    EXPECT_EQ(QC::SPSListCellText(row, QC::ColSize, true), "2 KB");
    EXPECT_EQ(QC::SPSListColumnCaption(QC::ColFSP, true), "FQCSP");
    EXPECT_EQ(QC::SPSListColumnCaption(QC::ColLSP, false), "LSP");
}

TEST(QCLineListRules, ReportedOrdersAndTrendSortDecision) {
    std::vector<TLineData> lines(3);
    const double numbers[] = {10, 20, 30};
    const int sequences[] = {1, 3, 2};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i].lineNumber = numbers[i];
        lines[i].sequence = sequences[i];
        lines[i].firstDay = 5;
        // Times are 0, 0.1 and 0.2 on the same day, so first shots ascend along with the line
        // numbers, while the sequences 1, 3, 2 do not.
        lines[i].firstTime = 0.1 * static_cast<double>(i);
    }
    // Both vectors have their full size before addresses are taken; growing them later would leave
    // the pointers in the view dangling.
    std::vector<QC::sps_list_row_struct> rows(3);
    std::vector<const QC::sps_list_row_struct*> view;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].line = &lines[i];
        view.push_back(&rows[i]);
    }
    EXPECT_EQ(QC::SortOrderOf(view), (std::vector<int>{QC::SortLineNumber, QC::SortFirstShot}));
    EXPECT_EQ(QC::SortOrderOf({}), (std::vector<int>{3, 3}));
    // Sequences now run 1, 3, 4, so key 3 joins the answer, between line number and first shot.
    // The view needs no rebuilding because it reaches the lines through pointers.
    lines[2].sequence = 4;
    EXPECT_EQ(QC::SortOrderOf(view), (std::vector<int>{0, 3, 1}));

    struct Case {
        int setting;
        std::vector<int> reported;
        bool sort;
        int key;
    };
    // A sort is needed when the setting is not among the reported keys. The key for going on
    // without a sort is the first reported one, or the setting itself when none is reported:
    // setting 0 with {3} asks for a sort and otherwise keeps 3.
    const std::vector<Case> cases = {
        {3, {0, 3}, false, 0},  // in both orders: the first reported key
        {3, {3, 1}, false, 3},
        {0, {}, true, 0},       // no order at all: sort, or keep the setting as the key
        {0, {3}, true, 3},      // a No keeps the first reported key
        {1, {3, 3}, true, 3},   // the empty list
        {3, {3, 3}, false, 3},
    };
    for (const Case& c : cases) {
        const QC::TrendSortDecision decision = QC::DecideTrendSort(c.setting, c.reported);
        EXPECT_EQ(decision.SortNeeded, c.sort) << c.setting;
        EXPECT_EQ(decision.KeyWithoutSort, c.key) << c.setting;
    }
    EXPECT_EQ(QC::SortKeyName(1), "First shot day / time");
}

TEST(QCLineListRules, ReportFileNamesAreSafeAndStayInTheFolder) {
    struct Case {
        std::string prefix;
        std::string line;
        std::string sps;
        bool include;
        std::string ext;
        std::string expected;
    };
    // A name is built as QC, prefix, line and, if wanted, the SPS file's stem, joined by "_". Two
    // dots become one "_" and a slash another, so "../up" turns into "__up". Each byte that is not
    // valid UTF-8 is replaced by itself: three surrogate bytes give three "_". The string with
    // \x1f is joined to "9" at run time because a hex escape would otherwise take the 9 as a
    // further digit.
    const std::vector<Case> cases = {
        {"P1", "1001", "/data/survey.s01", true, "pdf", "QC_P1_1001_survey.pdf"},
        {"", "1001", "/data/survey.s01", false, "pdf", "QC_1001.pdf"},
        // A QC name that keeps its blanks (a line beside another of the name without blanks) says
        // how many stand before and after it.
        {"", " 1001 ", "C:\\data\\survey.s01", true, "txt", "QC_1..1001..1_survey.txt"},
        {"../up", "../../etc/passwd", "", false, "pdf", "QC___up_____etc_passwd.pdf"},
        {"", std::string("L\x01\x1f") + "9", "", false, "pdf", "QC_L__9.pdf"},
        {"a/b", "x:y", "", false, "pdf", "QC_a_b_x_y.pdf"},
        // Bytes of 8-bit files that are not UTF-8 (Latin-1, stray, cut, overlong, surrogate) become
        // "_"; UTF-8 stays.
        {"", "L\xe9gende \xc3\xa9t\xc3", "/d/s\xff\xfe.s01", true, "pdf", "QC_L_gende \xc3\xa9t__s__.pdf"},
        {"\xc0\xaf", "\xed\xa0\x80\xe2\x82\xac\xf0\x9f\x8c\x8a\xf4\x90\x80\x80", "", false, "pdf",
         "QC_______\xe2\x82\xac\xf0\x9f\x8c\x8a____.pdf"},
    };
    for (const Case& c : cases) {
        QC::ReportFileParts parts{"/reports", c.prefix, c.line, c.sps, c.include};
        EXPECT_EQ(QC::ReportFileName(parts, c.ext), c.expected) << c.line;
        // A separator left in any part would move the parent away from /reports.
        const std::filesystem::path path = QC::ReportFilePathFor(parts, c.ext);
        EXPECT_EQ(path.parent_path(), "/reports") << c.line;
    }

    TestSupport::TempDir dir;
    QC::ReportFileParts parts{dir.Path().string(), "", "1001", "", false};
    EXPECT_EQ(QC::ExistingReportFile(parts, "pdf"), "");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the next lookup.
    std::ofstream(dir.File("QC_1001.pdf")) << "%PDF";
    EXPECT_EQ(QC::ExistingReportFile(parts, "pdf"), dir.File("QC_1001.pdf"));
    EXPECT_EQ(QC::ExistingFolder(dir.Path().string()), dir.Path().string());
    // The path exists but is a file, which does not count as a folder.
    EXPECT_EQ(QC::ExistingFolder(dir.File("QC_1001.pdf")), "");
    EXPECT_EQ(QC::ExistingFolder(""), "");
}

}  // namespace
