/*
 * Writes the ticked fields of record tables as delimited rows into a file that is put in place at
 * the end. Open comes first, then WriteLine once per line, then Close. A short write sets a flag
 * that makes Row skip all later rows and keeps Close from committing.
 */
#include "database/TableExport.h"

#include "app/AtomicFileWriter.h"
#include "app/CsvText.h"
#include "app/EightBitText.h"
#include "app/FileUtils.h"
#include "app/StringUtils.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace Database {

// Entry 0 is the line name, so grid column c stands at c + 1; the ticks given to WriteLine use the
// same places.
std::vector<std::string> ExportFieldNames(const RecordTable& table) {
    std::vector<std::string> names = {"Line Name"};
    for (int col = 0; col < table.ColumnCount(); ++col) {
        const std::string title = table.Title(col);
        names.push_back(title.empty() ? "No." : title);
    }
    return names;
}

std::string ExportPath(const std::string& path, bool csv, const std::string& folder) {
    std::string base = path;
    if (!folder.empty() && !base.empty() && !std::filesystem::path(base).is_absolute())
        base = (std::filesystem::path(folder) / base).lexically_normal().string();
    if (base.size() >= 4) {
        // Other endings stay part of the name: for CSV "Data.TXT" becomes "Data.csv", but "run.v2"
        // becomes "run.v2.csv".
        const std::string ending = Utils::LowerAscii(base.substr(base.size() - 4));
        if (ending == ".txt" || ending == ".csv")
            base.resize(base.size() - 4);
    }
    return base + (csv ? ".csv" : ".txt");
}

TableExportWriter::TableExportWriter(std::string path, bool csv) : path_(std::move(path)), delimiter_(ExportDelimiter(csv)) {}

// Defined here because the header just declares AtomicFileWriter, and unique_ptr needs the full
// type to delete it.
TableExportWriter::~TableExportWriter() = default;

bool TableExportWriter::Open() {
    writer_ = std::make_unique<App::AtomicFileWriter>(path_);
    if (!writer_->Create() || !writer_->Stream()) {
        problem_ = Utils::FileAccessErrorText(path_);
        writer_.reset();
        return false;
    }
    return true;
}

void TableExportWriter::Row(const std::vector<std::string>& fields) {
    if (!writer_ || failed_)
        return;
    const std::string row = Utils::CsvLine(fields, delimiter_) + "\r\n";
    if (std::fwrite(row.data(), 1, row.size(), writer_->Stream()) != row.size())
        failed_ = true;
}

void TableExportWriter::WriteLine(const std::string& lineName, const RecordTable& table, const std::vector<bool>& ticked,
                                  bool titleRow) {
    // A list of ticks shorter than the fields leaves the remaining ones out.
    const auto on = [&ticked](std::size_t item) { return item < ticked.size() && ticked[item]; };
    if (titleRow && !titleWritten_) {
        const std::vector<std::string> names = ExportFieldNames(table);
        std::vector<std::string> titles;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (on(i))
                titles.push_back(names[i]);
        Row(titles);
        titleWritten_ = true;
    }
    // The name as the grid's cells are: shown text.
    const std::string name = Utils::EightBitToUtf8(Utils::Trim(lineName));
    std::vector<std::string> fields;
    for (int row = 0; row < table.RowCount(); ++row) {
        fields.clear();
        if (on(0))
            fields.push_back(name);
        for (int col = 0; col < table.ColumnCount(); ++col)
            if (on(static_cast<std::size_t>(col) + 1))
                fields.push_back(table.Cell(row, col));
        Row(fields);
    }
}

bool TableExportWriter::Close() {
    if (!writer_)
        return false;
    errno = 0;
    // Commit is reached just when no row fell short and the stream reports no error.
    const bool ok = !failed_ && std::ferror(writer_->Stream()) == 0 && writer_->Commit();
    if (!ok)
        problem_ = Utils::FileAccessErrorText(path_);
    // The writer goes either way, so a second Close returns false and later rows are ignored until
    // Open is called again.
    writer_.reset();
    return ok;
}

}  // namespace Database
