/*
 * Takes a row's size and write time from disk once, in MakeSPSListRow, and answers the rest from
 * that snapshot and the observed line. Cell text and comparison are separate paths: numbers, times
 * and sizes are compared by their stored values and not by the text shown. SortOrderOf finds the
 * keys the rows already ascend by, and DecideTrendSort weighs them against the setting.
 * SortKeyColumn turns a key into the column that CompareSPSListRows takes.
 */
#include "qc/SPSListRows.h"

#include "app/DateUtils.h"
#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace QC {

namespace {

struct ColumnSpec {
    const char* caption;
    int width;
    int direction;
};

// Indexed by SPSListColumn, so the entries must keep the order of that enum. A column added there
// without an entry here would still compile and leave a null caption, from which
// SPSListColumnCaption would build a std::string.
constexpr std::array<ColumnSpec, SPSListColumnCount> Columns{{{"File", 160, 1},
                                                              {"Line Name", 95, 1},
                                                              {"Line No.", 51, 1},
                                                              {"Seq", 32, 1},
                                                              {"Type", 37, 1},
                                                              {"FSP", 38, 1},
                                                              {"LSP", 38, 1},
                                                              {"FS JD Time", 86, 0},
                                                              {"Modified", 105, 1},
                                                              {"Size", 47, 1},
                                                              {"Status", 45, 1}}};

// Needs only operator<. For bools, false comes before true, which CompareSPSListRows uses to place
// rows without a line.
template <class T>
int Order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Byte by byte, case-sensitive, a prefix before the longer text.
int CompareBytes(const std::string& a, const std::string& b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Cell text and comparison both choose the range through these two functions, so a sort by FSP or
// LSP follows the numbers on screen.
double FirstQCPoint(const Domain::SPS::TLineData& line, bool qc) { return qc ? line.qcFirstPoint : line.firstPoint; }
double LastQCPoint(const Domain::SPS::TLineData& line, bool qc) { return qc ? line.qcLastPoint : line.lastPoint; }

// The file's path wins; a row without a file falls back on the path kept in its line, and a row
// with neither gives an empty path.
std::string FileCaption(const sps_list_row_struct& row) {
    const std::string path = row.file ? row.file->fullPath : (row.line ? row.line->filePath : std::string());
    return Utils::ExtractFileName(path);
}

// Zero marks a time that could not be read and leaves the cell blank. The milliseconds left over
// are passed on as nanoseconds: 1500 ms becomes 1 second and 500000000.
std::string ModifiedText(std::int64_t ms) {
    if (ms == 0) return {};
    const std::int64_t seconds = ms / 1000;
    const double local = Utils::LocalDateTimeFromUnix(seconds, (ms % 1000) * 1000000);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    Utils::DecodeDateTime(local, year, month, day, hour, minute, second, millisecond);
    char buffer[40];
    // Day first with a two-digit year: 5 March 2024 starts 05/03/24. Such text does not sort by
    // time, so the column's order has to come from modified_ms.
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%02d %02d:%02d:%02d", day, month, year % 100, hour, minute, second);
    return buffer;
}

}  // namespace

// 1001.0 gives "1001" and 1001.5 gives "1001.5". Sign, 15 digits, point and exponent fit well
// within the buffer. The names of virtual crosslines use this text too, so a change of format
// renames them.
std::string GeneralNumberText(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

sps_list_row_struct MakeSPSListRow(Domain::SPS::TFileData* file, Domain::SPS::TLineData* line) {
    sps_list_row_struct row;
    row.file = file;
    row.line = line;
    const std::string path = file ? file->fullPath : (line ? line->filePath : std::string());
    std::error_code error;
    const std::filesystem::path fsPath(path);
    // The error_code overloads keep a missing or locked file from throwing; the row then keeps its
    // zeros. The path "Virtual" of a crossline normally ends here as well.
    if (path.empty() || !std::filesystem::is_regular_file(fsPath, error)) return row;
    const std::uintmax_t size = std::filesystem::file_size(fsPath, error);
    // On failure file_size returns the largest unsigned value, which would be stored as -1 without
    // this test.
    if (!error) row.size = static_cast<std::int64_t>(size);
    const auto written = std::filesystem::last_write_time(fsPath, error);
    if (!error) {
        // The epoch of the file clock depends on the platform, so the time must go to the system
        // clock before it can count as milliseconds since 1970.
        const auto system = std::chrono::file_clock::to_sys(written);
        row.modified_ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
    }
    return row;
}

std::string SPSListColumnCaption(int column, bool qc) {
    if (column < 0 || column >= SPSListColumnCount) return {};
    if (qc && column == ColFSP) return "FQCSP";
    if (qc && column == ColLSP) return "LQCSP";
    return Columns[static_cast<std::size_t>(column)].caption;
}

// The two QC columns are wider, 45 instead of 38, for their longer captions. The range test comes
// first because the column indexes the table.
int SPSListColumnWidth(int column, bool qc) {
    if (column < 0 || column >= SPSListColumnCount) return 0;
    if (qc && (column == ColFSP || column == ColLSP)) return 45;
    return Columns[static_cast<std::size_t>(column)].width;
}

int SPSListInitialDirection(int column) {
    if (column < 0 || column >= SPSListColumnCount) return 0;
    return Columns[static_cast<std::size_t>(column)].direction;
}

std::string SPSListCellText(const sps_list_row_struct& row, int column, bool qc) {
    // Answered before the line is tested, so a row that has only a file still shows its name; its
    // other cells stay blank.
    if (column == ColFile) return FileCaption(row);
    if (!row.line) return {};
    const Domain::SPS::TLineData& line = *row.line;
    switch (column) {
        case ColLineName: return line.name;
        case ColLineNo: return GeneralNumberText(line.lineNumber);
        case ColSeq: return std::to_string(line.sequence);
        // A zero record type gives empty text instead of a string holding one NUL character.
        case ColType: return line.recordType ? std::string(1, line.recordType) : std::string();
        case ColFSP: return GeneralNumberText(FirstQCPoint(line, qc));
        case ColLSP: return GeneralNumberText(LastQCPoint(line, qc));
        case ColFSTime: return line.FirstTimeText();
        case ColModified: return ModifiedText(row.modified_ms);
        case ColSize: return Utils::FileSizeText(row.size);
        default: return {};
    }
}

// File, modified and size need only the row and are compared first; the remaining columns read the
// line. The result is ascending, so a descending order is up to the caller.
int CompareSPSListRows(const sps_list_row_struct& a, const sps_list_row_struct& b, int column, bool qc) {
    if (column == ColFile) return CompareBytes(FileCaption(a), FileCaption(b));
    if (column == ColModified) {
        // Times within a millisecond are the same time.
        const std::int64_t d = a.modified_ms - b.modified_ms;
        return d > 0 ? 1 : (d < 0 ? -1 : 0);
    }
    if (column == ColSize) return Order(a.size, b.size);
    // A row without a line comes before one with a line, and two such rows are equal. Past this
    // point both lines can be dereferenced.
    if (!a.line || !b.line) return Order(a.line != nullptr, b.line != nullptr);
    const Domain::SPS::TLineData& x = *a.line;
    const Domain::SPS::TLineData& y = *b.line;
    switch (column) {
        case ColLineName: return CompareBytes(x.name, y.name);
        case ColLineNo: return Order(x.lineNumber, y.lineNumber);
        case ColSeq: return Order(x.sequence, y.sequence);
        case ColType: return Order(x.recordType, y.recordType);
        case ColFSP: return Order(FirstQCPoint(x, qc), FirstQCPoint(y, qc));
        case ColLSP: return Order(LastQCPoint(x, qc), LastQCPoint(y, qc));
        // The day decides and the time only breaks a tie, so a late shot on day 12 comes before an
        // early one on day 13.
        case ColFSTime: {
            const int day = Order(x.firstDay, y.firstDay);
            return day != 0 ? day : Order(x.firstTime, y.firstTime);
        }
        case ColStatus: return Order(x.qcStatus, y.qcStatus);
        default: return 0;
    }
}

// Each key counts as ascending until a neighbouring pair descends. Equal neighbours do no harm:
// sequences 1, 1, 2 with line numbers 1003, 1001, 1002 keep the sequence key and lose the line
// number. A single row reports all three keys, and the result can be empty.
std::vector<int> SortOrderOf(const std::vector<const sps_list_row_struct*>& rows) {
    if (rows.empty()) return {SortLineNumber, SortLineNumber};
    bool sequence = true;
    bool number = true;
    bool firstShot = true;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Domain::SPS::TLineData* previous = rows[i - 1]->line;
        const Domain::SPS::TLineData* line = rows[i]->line;
        // A row without a line drops both pairs it belongs to, so the rows on either side of it
        // are not compared with each other.
        if (!previous || !line) continue;
        if (line->sequence < previous->sequence) sequence = false;
        if (line->lineNumber < previous->lineNumber) number = false;
        if (line->firstDay < previous->firstDay ||
            (line->firstDay == previous->firstDay && line->firstTime < previous->firstTime))
            firstShot = false;
    }
    // The order of these pushes matters: DecideTrendSort returns the first key as the one in force
    // when nothing is sorted.
    std::vector<int> keys;
    if (sequence) keys.push_back(SortSequence);
    if (number) keys.push_back(SortLineNumber);
    if (firstShot) keys.push_back(SortFirstShot);
    return keys;
}

int SortKeyColumn(int key) {
    switch (key) {
        case SortSequence: return ColSeq;
        case SortFirstShot: return ColFSTime;
        case SortLineNumber: return ColLineNo;
        default: return -1;
    }
}

std::string SortKeyName(int key) {
    switch (key) {
        case SortSequence: return "Sequence";
        case SortFirstShot: return "First shot day / time";
        case SortLineNumber: return "Line number";
        default: return {};
    }
}

// With sequence and line number reported and line number set, no sort is needed, yet the key
// returned is sequence, the first reported. With only line number reported and sequence set, a
// sort is needed, and line number is the key if it is declined. With nothing reported the setting
// itself is returned.
TrendSortDecision DecideTrendSort(int setting, const std::vector<int>& reported) {
    TrendSortDecision decision;
    if (std::find(reported.begin(), reported.end(), setting) != reported.end()) {
        decision.KeyWithoutSort = reported.front();
        return decision;
    }
    decision.SortNeeded = true;
    decision.KeyWithoutSort = reported.empty() ? setting : reported.front();
    return decision;
}

}  // namespace QC
