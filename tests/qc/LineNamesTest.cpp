// Line names as survey files write them, from the reader to the names of a line's report files.
#include "domain/SPSFileData.h"
#include "domain/SPSTestSupport.h"
#include "qc/LineReportPaths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

namespace {

using Domain::SPS::TFileData;
using SPSTest::Record;

// A record of the type and revision whose line name fields (the relation's source and receiver
// line) hold `name`; `noise` replaces everything after the record type by random bytes.
std::string RecordNamed(char type, int revision, const std::string& name, bool noise) {
    const std::string letter(1, type);
    std::string record;
    if (type == 'X')
        record = revision == 1 ? Record({{1, letter}, {2, "     1"}, {8, "   1"}, {12, "1"}, {13, "1"}, {14, name},
                                         {30, "     101"}, {38, "1"}, {39, "   1"}, {43, " 100"}, {47, "1"},
                                         {48, name}, {64, "       1"}, {72, "      50"}, {80, "1"}})
                               : Record({{1, letter}, {2, "     1"}, {8, "       1"}, {16, "1"}, {17, "1"}, {18, name},
                                         {28, "    101.00"}, {38, "1"}, {39, "    1"}, {44, "  100"}, {49, "1"},
                                         {50, name}, {60, "      1.00"}, {70, "     50.00"}, {80, "1"}});
    else if (revision == 1)
        record = Record({{1, letter}, {2, name}, {18, "     101"}, {26, "1"}, {47, " 600000.0"}, {56, " 6500000.0"},
                         {72, "010100000"}});
    else
        record = Record({{1, letter}, {2, name}, {12, "     101.0"}, {24, "1"}, {47, " 600000.0"}, {56, " 6500000.0"},
                         {72, "010100000"}});
    if (noise) {
        std::mt19937 random(static_cast<unsigned>(type * 10 + revision));
        for (std::size_t i = 1; i < record.size(); ++i) {
            char c = static_cast<char>(random() & 0xff);
            record[i] = c == '\n' || c == '\r' || c == '\0' ? '~' : c;
        }
    }
    return record;
}

TEST(LineNames, TextNamesAreReadAndTheirReportFilesStayInTheFolder) {
    const struct {
        const char* what;
        std::string name;
        bool read;
        double number;  // the line number that a revision 2.1 name reads as
        bool noise = false;
    } cases[] = {
        {"numeric", "    1001.0", true, 1001.0},
        {"alphanumeric", "L1001", true, 0.0},
        {"number then letters", "1001A", true, 1001.0},
        {"path-like", "../../x", true, 0.0},
        {"folder separators", "/etc\\a:b*", true, 0.0},
        {"Latin-1 letters", "Lign\xe9 7", true, 0.0},
        {"UTF-8 letters", "L\xc3\xadnea", true, 0.0},
        {"blank", "", false, 0.0},
        {"a control character", "L10\x01", false, 0.0},
        {"a tab", "L\t1", false, 0.0},
        {"DEL", "L1\x7f", false, 0.0},
        {"random bytes", "", false, 0.0, true},
    };
    TestSupport::TempDir dir;
    const std::filesystem::path reports = dir.Path() / "reports";
    SPSTest::RecordingSink sink;
    for (const char type : {'S', 'R', 'X'})
        for (const int revision : {1, 2})
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.what) + ", " + type + " revision " + std::to_string(revision));
                const std::string header = Record({{1, "H00 SPS format version num."},
                                                   {33, revision == 1 ? "SPS001" : "SPS 2.1, JAN2006"}});
                const std::string record = RecordNamed(type, revision, c.name, c.noise);
                const std::string path = dir.File("names.sps");
                std::ofstream(path, std::ios::binary) << header << "\r\n" << record << "\r\n" << record << "\r\n";
                Domain::SPS::SPSFileData_parms_struct parms;
                parms.fileName = path;
                parms.recordType = type;
                parms.openMode = 1;
                TFileData file;
                ASSERT_TRUE(file.Open(parms, std::map<std::string, int>{}, nullptr));
                if (!c.read) {
                    EXPECT_TRUE(file.lines.empty());
                    ASSERT_EQ(sink.warnings.size(), 1u);
                    EXPECT_TRUE(sink.warnings[0].starts_with(path + ": no ")) << sink.warnings[0];
                    sink.warnings.clear();
                    continue;
                }
                EXPECT_TRUE(sink.warnings.empty()) << sink.warnings[0];
                sink.warnings.clear();
                ASSERT_EQ(file.lines.size(), 1u);
                const Domain::SPS::TLineData& line = file.lines[0];
                std::string padded = c.name;
                padded.resize(revision == 1 ? 16 : 10, ' ');
                EXPECT_EQ(line.name, padded);
                EXPECT_EQ(line.RecordCount(), 2);
                // Revision 2.1 reads the line number from the whole name field.
                if (revision == 2) {
                    EXPECT_DOUBLE_EQ(line.lineNumber, c.number);
                }
                if (type == 'X') {
                    EXPECT_EQ(line.relations[1].rcvLineName.view(), padded);
                    EXPECT_DOUBLE_EQ(line.relations[1].fromReceiver, 1.0);
                    EXPECT_DOUBLE_EQ(line.relations[1].toReceiver, 50.0);
                } else {
                    EXPECT_DOUBLE_EQ(line.points[1].pointNumber, 101.0);
                    EXPECT_DOUBLE_EQ(line.points[1].easting, 600000.0);
                }
                // A report named after the line lies in the report folder, whatever the name holds.
                const QC::ReportFileParts parts{reports.string(), "P", line.name, line.filePath, true};
                const std::filesystem::path report = QC::ReportFilePathFor(parts, "pdf");
                EXPECT_EQ(report.lexically_normal().parent_path(), reports.lexically_normal()) << report;
                EXPECT_EQ(report.filename(), QC::ReportFileName(parts, "pdf"));
            }
}

}  // namespace
