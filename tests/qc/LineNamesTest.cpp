// Line names as survey files write them, from the reader to the QC names of lines and the names of
// their report files.
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "domain/SPSTestSupport.h"
#include "qc/LineReportPaths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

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
                const QC::ReportFileParts parts{reports.string(), "P", Domain::SPS::QCLineName(line), line.filePath,
                                                true};
                const std::filesystem::path report = QC::ReportFilePathFor(parts, "pdf");
                EXPECT_EQ(report.lexically_normal().parent_path(), reports.lexically_normal()) << report;
                EXPECT_EQ(report.filename(), QC::ReportFileName(parts, "pdf"));
            }
}

// The QC name of each line of a file and the file-name part of its reports: the name without blanks
// as before, except for lines whose names differ only where their blanks stand, which keep their
// names as written and get report names of their own.
TEST(LineNames, QCNamesAndReportNamesKeepApartTheLinesTheReaderKeepsApart) {
    const struct {
        const char* what;
        std::vector<std::string> names;     // as written in the file
        std::vector<std::string> qcNames;   // in the file's order of lines
        std::vector<std::string> parts;     // of the report file names
    } cases[] = {
        {"ordinary numbers", {"   5001.00", "      5002"}, {"5001.00", "5002"}, {"5001.00", "5002"}},
        {"blanks placed differently",
         {"        Q7", "Q7        ", "   5003.00"},
         {"        Q7", "Q7        ", "5003.00"},
         {"8..Q7..0", "0..Q7..8", "5003.00"}},
        {"three placings", {"  Q7      ", "        Q7", "Q7        "},
         {"  Q7      ", "        Q7", "Q7        "}, {"2..Q7..6", "8..Q7..0", "0..Q7..8"}},
        {"a name of the digits of its blank count", {"         9", "9         "},
         {"         9", "9         "}, {"9..9..0", "0..9..9"}},
        {"a whole number beside its F10.2 form",
         {"      1001", "   1001.00"}, {"1001", "1001.00"}, {"1001", "1001.00"}},
        {"a text name beside a number", {"        Q7", "      0.00"}, {"Q7", "0.00"}, {"Q7", "0.00"}},
        {"a name that is the text of another's report name", {"     8..Q7", "        Q7", "Q7        "},
         {"8..Q7", "        Q7", "Q7        "}, {"8_Q7", "8..Q7..0", "0..Q7..8"}},
    };
    TestSupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = Record({{1, "H00 SPS format version num."}, {33, "SPS 2.1, JAN2006"}}) + "\r\n";
        for (const std::string& name : c.names) text += RecordNamed('S', 2, name, false) + "\r\n";
        const std::string path = dir.File("pairs.s01");
        TestSupport::WriteFileBytes(path, text);
        Domain::SPS::SPSFileData_parms_struct parms;
        parms.fileName = path;
        parms.recordType = 'S';
        parms.openMode = 1;
        TFileData file;
        ASSERT_TRUE(file.Open(parms, std::map<std::string, int>{}, nullptr));
        ASSERT_EQ(file.lines.size(), c.names.size());
        std::vector<const Domain::SPS::TLineData*> lines;
        std::vector<std::string> one, parts, reportNames;
        for (const Domain::SPS::TLineData& line : file.lines) {
            lines.push_back(&line);
            one.push_back(Domain::SPS::QCLineName(line));
            parts.push_back(QC::LineFileNamePart(one.back()));
            const QC::ReportFileParts report{dir.Path().string(), "P", one.back(), line.filePath, false};
            reportNames.push_back(QC::ReportFileName(report, "pdf"));
        }
        EXPECT_EQ(one, c.qcNames);
        EXPECT_EQ(Domain::SPS::QCLineNames(lines), c.qcNames);
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(std::set<std::string>(reportNames.begin(), reportNames.end()).size(), reportNames.size());
        // A copy of a line is the line, not another one of its name.
        const Domain::SPS::TLineData copy = file.lines.front();
        EXPECT_EQ(Domain::SPS::QCLineName(copy), c.qcNames.front());
    }
}

// However its blanks and digits are placed, no QC name gives the report name part of another: names
// made of digits, dots and letters with every count of leading and trailing blanks up to a revision
// 1.0 name field, "1 " beside " 1" among them.
TEST(LineNames, ReportNamePartsOfNamesThatDifferInTheirBlanksNeverMeet) {
    EXPECT_NE(QC::LineFileNamePart("1 "), QC::LineFileNamePart(" 1"));
    std::map<std::string, std::string> owners;  // part -> QC name
    for (const std::string bare : {"1", "2", "9", "12", "14", "Q7", ".5", "5.", "1.0", "0..1"})
        for (std::size_t leading = 0; leading + bare.size() <= 16; ++leading)
            for (std::size_t trailing = 0; leading + bare.size() + trailing <= 16; ++trailing) {
                const std::string name = std::string(leading, ' ') + bare + std::string(trailing, ' ');
                const auto [at, fresh] = owners.emplace(QC::LineFileNamePart(name), name);
                EXPECT_TRUE(fresh) << "\"" << name << "\" and \"" << at->second << "\" both give " << at->first;
            }
}

}  // namespace
