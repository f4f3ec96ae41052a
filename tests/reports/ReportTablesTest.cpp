/*
 * Compares the compiled-in report styles with the rows of their table file, and checks that the
 * table generator turns down malformed input. DataRows() reads the file independently of the
 * generator, so a table that was not regenerated after an edit shows up as a difference. The
 * second test runs the script through the shell and needs python3 there.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "reports/ReportTables.h"
#include "support/TestSupport.h"

namespace {

const std::filesystem::path kRoot = TestSupport::FixturesDir().parent_path().parent_path();

// Data rows of a table file, fields split at tabs.
std::vector<std::vector<std::string>> DataRows(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::vector<std::string>> rows;
    // The first line that is neither blank nor a comment holds the column names and is skipped. A
    // file that cannot be opened gives no rows.
    bool header = true;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

}  // namespace

TEST(ReportTables, StylesMatchTheirDataFile) {
    const auto rows = DataRows(kRoot / "reports/tables/report_styles.tsv");
    const auto styles = App::ReportStyles();
    // ASSERT ends the test here on a mismatch, because the loop indexes both lists with one
    // counter.
    ASSERT_EQ(rows.size(), styles.size());
    ASSERT_EQ(rows.size(), 21u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i][0]);
        EXPECT_EQ(styles[i].name, rows[i][0]);
        EXPECT_EQ(styles[i].font, rows[i][1]);
        EXPECT_EQ(styles[i].size, std::stoi(rows[i][2]));
        EXPECT_EQ(styles[i].bold, rows[i][3] == "1");
        EXPECT_EQ(styles[i].italic, rows[i][4] == "1");
        EXPECT_EQ(styles[i].colour, std::stoul(rows[i][5], nullptr, 16));
        EXPECT_EQ(styles[i].level, std::stoi(rows[i][6]));
    }
}

TEST(ReportTables, TheGeneratorRefusesBrokenData) {
    TestSupport::TempDir dir;
    // Each content breaks one rule, for example a row with one field under two columns, or 1.5 in
    // an int column.
    struct Case {
        const char* name;
        const char* content;
    } cases[] = {
        {"fields", "a:text\tb:int\nx\n"},
        {"number", "a:text\tb:int\nx\t1.5\n"},
        {"bool", "a:bool\n2\n"},
        {"type", "a:float\n1\n"},
        {"escape", "a:text\nbad\\q\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own output name, so a file found afterwards cannot stem from an
        // earlier case.
        const std::string data = dir.File(std::string(c.name) + ".tsv"), out = dir.File(std::string(c.name) + ".cpp");
        TestSupport::WriteFileBytes(data, c.content);
        const std::string command = "python3 '" + (kRoot / "tools/make_table.py").string() + "' '" + data + "' '" +
                                    out + "' h.h ns Row ROWS >/dev/null 2>&1";
        EXPECT_NE(TestSupport::RunCommand(command).exitCode, 0);
        EXPECT_FALSE(std::filesystem::exists(out)) << "nothing is written for a refused file";
    }
}
