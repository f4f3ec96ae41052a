#pragma once
// Merging the lines of one record type and line number into one new line: the line groups of the
// store, the grid of point texts (one column per line, one row per distinct point) the user edits,
// the duplicate check and the merged file. Groups name their lines by place and identity and are
// checked against the store before every use, so a store that was reloaded or lost lines is never
// read through a stale group.
#include "project/OpenProjectState.h"

#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace Domain::SPS {
struct point_struct;
class TFileData;
class TLineData;
}  // namespace Domain::SPS

namespace Database {

struct MergeLineRef {
    int category = 0;
    int file = 0;
    int line = 0;
    // What the line was when the group was formed.
    std::string filePath;
    std::string name;
    double number = 0.0;
    char type = 0;
    std::size_t records = 0;
};

struct MergeGroup {
    std::vector<MergeLineRef> lines;
    // "S1234", "R201.5".
    std::string caption;
};

struct MergeOptions {
    bool selectedLines = false;
    bool allSources = false;
    bool allReceivers = false;
    bool allAuxiliary = false;
    bool useCodes = false;
};

// A line chosen in the database window: category, file, line.
using MergeLineKey = std::tuple<int, int, int>;

// Groups of two or more lines of one record type and one line number, per category (source,
// receiver, auxiliary), a record type and number offered once.
std::vector<MergeGroup> CollectLineGroups(App::OpenProjectState& state, const MergeOptions& options,
                                          const std::set<MergeLineKey>& selected);
// The line of the reference while the store still holds it as it was; null otherwise.
const Domain::SPS::TLineData* ResolveLine(App::OpenProjectState& state, const MergeLineRef& ref);
bool IsGroupCurrent(App::OpenProjectState& state, const MergeGroup& group);

// "1001-1", "101.5-2", with codes "1001-1-A2".
std::string PointText(double number, int index, const std::string& code, bool useCodes);
std::string PointText(const Domain::SPS::point_struct& point, bool useCodes);
// Number, index (its sign kept) and, with codes, the code after the last "-". False for a text
// that holds no number and index.
bool ParsePointText(const std::string& text, bool useCodes, double& number, int& index, std::string& code);

// "1234_MERGED.S01".
std::string MergedFileName(double lineNumber, char recordType);

// The editable grid of one group.
class MergeGrid {
public:
    // False when the group no longer matches the store.
    bool Load(App::OpenProjectState& state, const MergeGroup& group, bool useCodes);
    int Rows() const { return static_cast<int>(texts_.size()); }
    int Columns() const { return static_cast<int>(cells_.size()); }
    const std::string& Cell(int row, int col) const { return cells_[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)]; }
    // The header rows of a column: the file name, and the first day and time.
    const std::string& FileCaption(int col) const { return files_[static_cast<std::size_t>(col)]; }
    const std::string& TimeCaption(int col) const { return times_[static_cast<std::size_t>(col)]; }
    bool UseCodes() const { return useCodes_; }

    // The operations over rows top..bottom and columns left..right.
    void Delete(int top, int left, int bottom, int right);
    void ChangeIndex(int top, int left, int bottom, int right, int step);
    // code brought to two characters.
    void SetCode(int top, int left, int bottom, int right, const std::string& code);

    // The first row holding one text in two columns: row and the two columns; false when none.
    bool FindDuplicate(int& row, int& first, int& second) const;
    // The merged line: column by column, row by row, a copy of the line's point for each cell.
    bool BuildMergedLine(App::OpenProjectState& state, const MergeGroup& group, Domain::SPS::TLineData& merged) const;

private:
    // Each non-empty cell of the range, read as a point text, becomes rewrite(number, index, code).
    template <typename Rewrite>
    void RewriteCells(int top, int left, int bottom, int right, Rewrite rewrite);

    bool useCodes_ = false;
    std::vector<std::string> texts_;
    std::vector<std::vector<std::string>> cells_;
    std::vector<std::string> files_, times_;
};

// Writes the merged line as a file of its own with the header records of the first line's file,
// through a temporary file. An existing file is replaced only with overwrite; false with the
// reason (the writer shows its own failures) otherwise.
bool WriteMergedLine(App::OpenProjectState& state, const MergeGroup& group, const MergeGrid& grid,
                     const std::filesystem::path& path, bool overwrite, std::string& problem);

}  // namespace Database
