#pragma once
// The rules of the SPS line list, apart from any window: the cells of a row, the column
// comparisons, the key orders a list already stands in, and the trend sort decision.
// Comparisons are strict weak orders: equal keys compare equal, numbers compare as numbers.
#include <cstdint>
#include <string>
#include <vector>

namespace Domain::SPS {
class TFileData;
class TLineData;
}

namespace QC {

// One row: the file and the line it shows (observed, not owned) and the file's size and
// last-write time taken when the row was added.
struct sps_list_row_struct {
    Domain::SPS::TFileData* file = nullptr;
    Domain::SPS::TLineData* line = nullptr;
    std::int64_t size = 0;
    // Milliseconds since 1970-01-01 UTC; 0 when the file's entry could not be read.
    std::int64_t modified_ms = 0;
};

enum SPSListColumn : int {
    ColFile = 0,
    ColLineName,
    ColLineNo,
    ColSeq,
    ColType,
    ColFSP,
    ColLSP,
    ColFSTime,
    ColModified,
    ColSize,
    ColStatus,
    SPSListColumnCount
};

// Keys of the list's order and of the trend sort setting.
enum SPSListSortOrder : int { SortSequence = 0, SortFirstShot = 1, SortLineNumber = 3 };

// A number in the general format: no trailing zeros, up to 15 significant digits.
std::string GeneralNumberText(double value);

// The row's file size and write time read from the file's path; zeros when it cannot be read.
sps_list_row_struct MakeSPSListRow(Domain::SPS::TFileData* file, Domain::SPS::TLineData* line);

// Caption and width of a column; the QC list shows its QC point range in columns 5 and 6.
std::string SPSListColumnCaption(int column, bool qc);
int SPSListColumnWidth(int column, bool qc);
// The direction a column starts with: +1, or 0 for "FS JD Time".
int SPSListInitialDirection(int column);

// The text a cell shows; the status column shows a picture and no text.
std::string SPSListCellText(const sps_list_row_struct& row, int column, bool qc);

// Negative, zero or positive for (a, b) by the column's key, ascending.
int CompareSPSListRows(const sps_list_row_struct& a, const sps_list_row_struct& b, int column, bool qc);

// The keys by which the rows, top to bottom, already ascend, tested as sequence, line number, first
// shot; an empty list reports the line-number key twice.
std::vector<int> SortOrderOf(const std::vector<const sps_list_row_struct*>& rows);

// The column a sort key orders by, or -1 for a value that is no key.
int SortKeyColumn(int key);
// "Sequence", "First shot day / time", "Line number".
std::string SortKeyName(int key);

// The trend sort: what the list already reports decides, or the setting when the list stands in no
// order the setting names.
struct TrendSortDecision {
    // The list must be sorted by the setting (after the question when one is asked).
    bool SortNeeded = false;
    // The key returned when no sort happens.
    int KeyWithoutSort = 0;
};
TrendSortDecision DecideTrendSort(int setting, const std::vector<int>& reported);

}  // namespace QC
