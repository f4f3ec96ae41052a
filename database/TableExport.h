#pragma once
// Writing the records of lines as a delimited table: the fields the user ticked (the line name and
// the data grid's columns), one title row, the cells exactly as the grid shows them (UTF-8). A cell that
// holds the delimiter is quoted, so that it stays one column.
#include "database/RecordTable.h"

#include <memory>
#include <string>
#include <vector>

namespace App {
class AtomicFileWriter;
}

namespace Database {

// "Line Name", then the grid's titles, "No." for the untitled row-number column.
std::vector<std::string> ExportFieldNames(const RecordTable& table);

// The path with a ".txt" or ".csv" extension (any letter case) dropped and the type's one added; a
// bare or relative name is taken in `folder` when one is given, never in the working folder.
std::string ExportPath(const std::string& path, bool csv, const std::string& folder = {});
inline char ExportDelimiter(bool csv) { return csv ? ',' : ' '; }

class TableExportWriter {
public:
    TableExportWriter(std::string path, bool csv);
    ~TableExportWriter();
    TableExportWriter(const TableExportWriter&) = delete;
    TableExportWriter& operator=(const TableExportWriter&) = delete;

    // False when the file cannot be made; Problem() names it.
    bool Open();
    // The title row comes with the first line written only.
    void WriteLine(const std::string& lineName, const RecordTable& table, const std::vector<bool>& ticked,
                   bool titleRow);
    // Puts the file in place; false (with the problem) when it could not be written.
    bool Close();
    const std::string& Problem() const { return problem_; }
    const std::string& Path() const { return path_; }

private:
    void Row(const std::vector<std::string>& fields);

    std::string path_;
    char delimiter_;
    std::unique_ptr<App::AtomicFileWriter> writer_;
    bool titleWritten_ = false;
    bool failed_ = false;
    std::string problem_;
};

}  // namespace Database
