/*
 * Checks the compiled-in seed tables, release list and value baselines against the tab-separated
 * data files they should match. A small parser here reads the files: ReadTable splits lines and
 * fields and decodes escapes into rows keyed by column name, and ApplyRevisions adds revision data
 * that some tables keep in a second file. The tests then walk rows and seeds side by side by
 * index, so order matters as well as content. Tables with a revisions file must go through
 * ApplyRevisions before ExpectMeta looks at their rows.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "db/SQLiteWrapper.h"
#include "epsg/db/EPSGSeedTables.h"
#include "epsg/db/EPSGValueChecker.h"
#include "epsg/db/EPSGVersions.h"
#include "support/TestSupport.h"

using namespace Domain::EPSG;

namespace {

// --- The data files, read independently of the generator -----------------------------------------

using Row = std::map<std::string, std::string>;

// Turns the two-character escapes for newline, tab and carriage return into the real characters.
// After a backslash, any other character stands for itself, so a doubled backslash becomes one. A
// lone backslash at the end of the field is kept as it is.
std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        // Moving the index here consumes the escaped character. Otherwise the second half of a
        // doubled backslash would be read as the start of a new escape.
        const char next = field[++i];
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    }
    return out;
}

// Keeps empty parts, so columns stay aligned when a field is blank: "a,,b" gives "a", "" and "b".
// The result has one part more than there are separators, so it is never empty and callers may use
// front() and back().
std::vector<std::string> Split(const std::string& line, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = line.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(line.substr(start, end - start));
    parts.push_back(line.substr(start));
    return parts;
}

// The first line that is neither blank nor a # comment names the columns, and later ones become
// rows. Fields are split before they are unescaped, so an escaped tab inside a text cannot be
// taken for a column border.
std::vector<Row> ReadTable(const std::string& name) {
    const std::string bytes = TestSupport::ReadFileBytes(TestSupport::FixturesDir() / "../../epsg/db/seed" / name);
    std::vector<Row> rows;
    std::vector<std::string> header;
    for (const std::string& line : Split(bytes, '\n')) {
        // This also drops the empty last part that Split returns when the file ends with a
        // newline.
        if (line.empty() || line[0] == '#')
            continue;
        const auto fields = Split(line, '\t');
        if (header.empty()) {
            header = fields;
            continue;
        }
        Row row;
        // A short line leaves its last columns out of the map. Reading them later with at() throws
        // and fails the test, where operator[] would quietly supply an empty string.
        for (size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = Unescape(fields[i]);
        rows.push_back(row);
    }
    // ASSERT macros need a function that returns void, so this one can only record the failure and
    // return what it has.
    EXPECT_FALSE(header.empty()) << name;
    return rows;
}

// Blank or non-numeric text gives 0, so an empty column equals a seed field of 0. Leading zeros
// are harmless: "08" gives 8.
int Int(const std::string& text) { return std::atoi(text.c_str()); }

// Gives each row the revision date and change id of its group in the revisions file.
void ApplyRevisions(std::vector<Row>& rows, const std::string& code_column, const std::string& file) {
    // The pointers refer to elements of the caller's vector and stay valid because nothing is
    // added to or removed from it here.
    std::map<int, Row*> by_code;
    for (auto& row : rows) by_code[Int(row[code_column])] = &row;
    for (const Row& group : ReadTable(file)) {
        // The codes column mixes single codes and inclusive ranges: "5,8-10" covers 5, 8, 9 and
        // 10.
        for (const std::string& part : Split(group.at("codes"), ',')) {
            // A single code splits into one part, so front() and back() are the same and the loop
            // below runs once.
            const auto range = Split(part, '-');
            for (int code = Int(range.front()); code <= Int(range.back()); ++code) {
                // Each number inside a range must exist in the table, so a range may not span a
                // gap. A failure leaves only this function; the calling test goes on with rows
                // that are partly filled in.
                ASSERT_TRUE(by_code.count(code)) << file << " " << code;
                (*by_code[code])["revision_date"] = group.at("revision_date");
                (*by_code[code])["change_id"] = group.at("change_id");
            }
        }
    }
}

// Compares the fields that most seed tables share. A row that no revision group covers, in a table
// without its own revision columns, makes at() throw here instead of passing as blank.
void ExpectMeta(const Row& row, const SeedRecordMeta& meta, const std::string& where) {
    EXPECT_EQ(meta.data_source, row.at("data_source")) << where;
    EXPECT_EQ(meta.revision_date, row.at("revision_date")) << where;
    EXPECT_EQ(meta.change_id, row.at("change_id")) << where;
    EXPECT_EQ(meta.deprecated, Int(row.at("deprecated"))) << where;
}

// Each block handles one table in the same way: read the file, compare the sizes, then compare row
// i with seed i. Field checks use EXPECT so that one run lists all differences, and the text in
// where names the record concerned.
TEST(EPSGTables, GeneratedSeedRowsEqualTheDataFiles) {
    {
        const auto rows = ReadTable("coordinate_axes.tsv");
        const auto seeds = SeedCoordinateAxes();
        // This has to stop the test, because the loop uses the row index on seeds as well and
        // would run past the end of a shorter table.
        ASSERT_EQ(rows.size(), seeds.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            const auto& s = seeds[i];
            const std::string where = "axis " + r.at("coord_axis_code");
            EXPECT_EQ(s.coord_axis_code, Int(r.at("coord_axis_code"))) << where;
            EXPECT_EQ(s.coord_sys_code, Int(r.at("coord_sys_code"))) << where;
            EXPECT_EQ(s.coord_axis_name_code, Int(r.at("coord_axis_name_code"))) << where;
            EXPECT_EQ(s.coord_axis_orientation, r.at("coord_axis_orientation")) << where;
            EXPECT_EQ(s.coord_axis_abbreviation, r.at("coord_axis_abbreviation")) << where;
            EXPECT_EQ(s.uom_code, Int(r.at("uom_code"))) << where;
            EXPECT_EQ(s.coord_axis_order, Int(r.at("coord_axis_order"))) << where;
        }
    }
    {
        // No revisions file is applied here, so ExpectMeta takes the revision date and change id
        // from this table's own columns.
        const auto rows = ReadTable("coordinate_axis_names.tsv");
        const auto seeds = SeedCoordinateAxisNames();
        ASSERT_EQ(rows.size(), seeds.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            const auto& s = seeds[i];
            const std::string where = "axis name " + r.at("coord_axis_name_code");
            EXPECT_EQ(s.coord_axis_name_code, Int(r.at("coord_axis_name_code"))) << where;
            EXPECT_EQ(s.coord_axis_name, r.at("coord_axis_name")) << where;
            EXPECT_EQ(s.description, r.at("description")) << where;
            EXPECT_EQ(s.remarks, r.at("remarks")) << where;
            EXPECT_EQ(s.information_source, r.at("information_source")) << where;
            ExpectMeta(r, s.meta, where);
        }
    }
    {
        const auto rows = ReadTable("operation_methods.tsv");
        const auto seeds = SeedOperationMethods();
        ASSERT_EQ(rows.size(), seeds.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            const auto& s = seeds[i];
            const std::string where = "method " + r.at("coord_op_method_code");
            EXPECT_EQ(s.coord_op_method_code, Int(r.at("coord_op_method_code"))) << where;
            EXPECT_EQ(s.coord_op_method_name, r.at("coord_op_method_name")) << where;
            EXPECT_EQ(s.reverse_op, Int(r.at("reverse_op"))) << where;
            // ReadTable has already decoded the escapes, so line breaks and tabs in the seed text
            // must be real characters.
            EXPECT_EQ(s.formula, r.at("formula")) << where;
            EXPECT_EQ(s.example, r.at("example")) << where;
            EXPECT_EQ(s.remarks, r.at("remarks")) << where;
            EXPECT_EQ(s.information_source, r.at("information_source")) << where;
            ExpectMeta(r, s.meta, where);
        }
    }
    {
        // Not const, unlike the tables above, because ApplyRevisions writes the revision columns
        // into these rows.
        auto rows = ReadTable("operation_parameters.tsv");
        ApplyRevisions(rows, "parameter_code", "operation_parameters.revisions.tsv");
        const auto seeds = SeedOperationParameters();
        ASSERT_EQ(rows.size(), seeds.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            const auto& s = seeds[i];
            const std::string where = "parameter " + r.at("parameter_code");
            EXPECT_EQ(s.parameter_code, Int(r.at("parameter_code"))) << where;
            EXPECT_EQ(s.parameter_name, r.at("parameter_name")) << where;
            EXPECT_EQ(s.description, r.at("description")) << where;
            EXPECT_EQ(s.information_source, r.at("information_source")) << where;
            ExpectMeta(r, s.meta, where);
        }
    }
    {
        auto rows = ReadTable("coordinate_systems.tsv");
        ApplyRevisions(rows, "coord_sys_code", "coordinate_systems.revisions.tsv");
        const auto seeds = SeedCoordinateSystems();
        ASSERT_EQ(rows.size(), seeds.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            const auto& s = seeds[i];
            const std::string where = "coordinate system " + r.at("coord_sys_code");
            EXPECT_EQ(s.coord_sys_code, Int(r.at("coord_sys_code"))) << where;
            EXPECT_EQ(s.coord_sys_name, r.at("coord_sys_name")) << where;
            EXPECT_EQ(s.coord_sys_type, r.at("coord_sys_type")) << where;
            EXPECT_EQ(s.dimension, Int(r.at("dimension"))) << where;
            EXPECT_EQ(s.remarks, r.at("remarks")) << where;
            EXPECT_EQ(s.information_source, r.at("information_source")) << where;
            ExpectMeta(r, s.meta, where);
        }
    }
    {
        auto rows = ReadTable("units_of_measure.tsv");
        ApplyRevisions(rows, "uom_code", "units_of_measure.revisions.tsv");
        const auto seeds = SeedUnitsOfMeasure();
        ASSERT_EQ(rows.size(), seeds.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            const auto& s = seeds[i];
            const std::string where = "unit " + r.at("uom_code");
            EXPECT_EQ(s.uom_code, Int(r.at("uom_code"))) << where;
            EXPECT_EQ(s.unit_of_meas_name, r.at("unit_of_meas_name")) << where;
            EXPECT_EQ(s.unit_of_meas_type, r.at("unit_of_meas_type")) << where;
            EXPECT_EQ(s.target_uom_code, Int(r.at("target_uom_code"))) << where;
            // Compared without a tolerance: the seed must be the very double that the file's
            // decimal text parses to, so a factor that lost digits fails. A blank field parses to
            // 0.
            EXPECT_EQ(s.factor_b, std::strtod(r.at("factor_b").c_str(), nullptr)) << where;
            EXPECT_EQ(s.factor_c, std::strtod(r.at("factor_c").c_str(), nullptr)) << where;
            EXPECT_EQ(s.remarks, r.at("remarks")) << where;
            EXPECT_EQ(s.information_source, r.at("information_source")) << where;
            ExpectMeta(r, s.meta, where);
        }
    }
    {
        const auto rows = ReadTable("parameter_usages.tsv");
        const auto seeds = SeedParameterUsages();
        ASSERT_EQ(rows.size(), seeds.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            const auto& s = seeds[i];
            // Neither code identifies a usage alone, since a method can have several parameters
            // and a parameter can serve several methods, so the label carries both.
            const std::string where = "usage " + r.at("coord_op_method_code") + "/" + r.at("parameter_code");
            EXPECT_EQ(s.coord_op_method_code, Int(r.at("coord_op_method_code"))) << where;
            EXPECT_EQ(s.parameter_code, Int(r.at("parameter_code"))) << where;
            EXPECT_EQ(s.sort_order, Int(r.at("sort_order"))) << where;
            EXPECT_EQ(s.param_sign_reversal, r.at("param_sign_reversal")) << where;
        }
    }
}

// --- Release list -----------------------------------------------------------------------------------

double Day(const std::string& date) {
    // Expects year, month and day joined by hyphens and gives the day number at midnight:
    // "2012-08-17" becomes 41138.0.
    const auto parts = Split(date, '-');
    return DB::EncodeDateTime(Int(parts[0]), Int(parts[1]), Int(parts[2]), 0, 0, 0, 0);
}

TEST(EPSGTables, ReleaseListEqualsItsDataFileAndRisesStrictly) {
    const auto rows = ReadTable("dataset_versions.tsv");
    const auto versions = EPSGVersions();
    // The fixed count catches a release added to or dropped from both the list and its file, which
    // the comparison with the file would miss. It has to be updated along with the list.
    ASSERT_EQ(versions.size(), 98u);
    ASSERT_EQ(rows.size(), versions.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(versions[i].version_number, rows[i].at("version_number")) << i;
        EXPECT_EQ(versions[i].version_date, Day(rows[i].at("version_date"))) << rows[i].at("version_number");
        if (i > 0) {
            // Equal dates fail too, so no two releases may share a day and a date picks out at
            // most one of them.
            EXPECT_GT(versions[i].version_date, versions[i - 1].version_date) << versions[i].version_number;
        }
    }
    EXPECT_EQ(versions.front().version_number, "8.0");
    // The comparison above gets its dates through Day. These literals pin the day numbers
    // themselves: 45757 - 41138 is 4619 days, the span between the two dates.
    EXPECT_EQ(versions.front().version_date, 41138.0);  // 2012-08-17
    EXPECT_EQ(versions.back().version_number, "12.007");
    EXPECT_EQ(versions.back().version_date, 45757.0);  // 2025-04-10
    EXPECT_EQ(CurrentEPSGVersion(), versions.back().version_number);
    // Compares addresses, not contents, so an equal copy of the list would fail.
    EXPECT_EQ(ValueChecker::Versions().data(), versions.data()) << "one release list";
}

// --- Value baseline ----------------------------------------------------------------------------------

TEST(EPSGTables, ValueBaselineEqualsItsDataFileInPairsOfNeighbouringReleases) {
    const auto rows = ReadTable("value_baselines.tsv");
    ASSERT_EQ(rows.size(), ValueBaselines().size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(ValueBaselines()[i].table_name, rows[i].at("table_name"));
        EXPECT_EQ(ValueBaselines()[i].value, rows[i].at("value"));
    }
    const auto baselines = ValueChecker::Baselines();
    // Entries come in twos, the earlier release at the even index and the later one after it. An
    // even count also keeps i + 1 within bounds in the loop below.
    ASSERT_EQ(baselines.size() % 2, 0u);
    const auto versions = ValueChecker::Versions();
    // Gives a version's position in the release list, or -1 if it is not there, so neighbouring
    // releases differ by exactly 1.
    const auto release = [&](std::string_view version) {
        for (size_t i = 0; i < versions.size(); ++i)
            if (versions[i].version_number == version) return static_cast<long>(i);
        return -1L;
    };
    for (size_t i = 0; i < baselines.size(); i += 2) {
        const ValueBaseline& earlier = baselines[i];
        const ValueBaseline& later = baselines[i + 1];
        // Both halves of a pair must describe the same field of the same object; only the version
        // and the value may differ.
        EXPECT_TRUE(earlier.table_name == later.table_name && earlier.field_name == later.field_name &&
                    earlier.object_code == later.object_code && earlier.method_code == later.method_code &&
                    earlier.parameter_code == later.parameter_code)
            << "rows " << i << " and " << i + 1;
        // Needed besides the next check: an unknown earlier version gives -1, and -1 + 1 equals
        // the position of the first release, so such a pair could otherwise pass.
        EXPECT_GE(release(earlier.version_number), 0) << i;
        EXPECT_EQ(release(later.version_number), release(earlier.version_number) + 1) << i + 1;
    }
}

}  // namespace
