/*
 * Gathers lines that share a record type and number into groups, lays the points of one group out
 * as an editable grid of texts, and turns the edited grid back into a single line in a new file. A
 * group holds places and a snapshot of identity rather than pointers, so the code resolves it
 * against the store again at each stage. The grid holds texts too: Load fills it, the edits
 * rewrite or empty cells, and BuildMergedLine finds the points again from the cell and the row's
 * original text. The group given to BuildMergedLine must therefore be the one that was loaded.
 */
#include "database/MergeLines.h"

#include "app/StringUtils.h"
#include "database/DatabaseContents.h"
#include "domain/SPSFileData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Database {

using Domain::SPS::point_struct;
using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

namespace {

// The sort, the removal of repeats and the binary search in MergeGrid::Load all use this one
// order; with different orders the search could miss a row. Texts that differ only in the case of
// their code share a row.
bool LessNoCase(const std::string& a, const std::string& b) { return Utils::LowerAscii(a) < Utils::LowerAscii(b); }

std::string FileNamePart(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

std::vector<MergeGroup> CollectLineGroups(App::OpenProjectState& state, const MergeOptions& options,
                                          const std::set<MergeLineKey>& selected) {
    std::vector<MergeGroup> groups;
    std::set<std::pair<char, double>> offered;
    const struct {
        int category;
        bool all;
    } categories[] = {{App::KIND_SOURCE, options.allSources},
                      {App::KIND_RECEIVER, options.allReceivers},
                      {App::KIND_AUXILIARY, options.allAuxiliary}};
    for (const auto& [category, all] : categories) {
        // Without a selection, a category that is not wanted in full can add nothing, so its files
        // are not walked.
        if (!options.selectedLines && !all)
            continue;
        std::vector<MergeLineRef> eligible;
        for (int f = 0; f < FileCount(state, category); ++f) {
            const TFileData& file = *FileAt(state, category, f);
            for (int l = 0; l < static_cast<int>(file.lines.size()); ++l) {
                const TLineData& line = file.lines[static_cast<std::size_t>(l)];
                // Lines of type 'X' stay out even when they are selected or their whole category
                // is asked for.
                if (line.recordType == 'X')
                    continue;
                // The path, name, number, type and record count stored here are what ResolveLine
                // later compares.
                if (all || (options.selectedLines && selected.count({category, f, l})))
                    eligible.push_back({category, f, l, file.fullPath, line.name, line.lineNumber, line.recordType,
                                        static_cast<std::size_t>(line.RecordCount())});
            }
        }
        // The lines of each type and number in the order met, the groups in the order of their
        // first lines; a number offered by an earlier category is not offered again, and one
        // that is not a number equals none.
        std::vector<MergeGroup> met;
        std::map<std::pair<char, double>, std::size_t> places;
        for (const MergeLineRef& line : eligible) {
            const std::pair<char, double> key(line.type, line.number);
            // The test for a number that is not a number must come before the map is used: such a
            // key breaks the map's ordering.
            if (std::isnan(line.number) || offered.count(key))
                continue;
            // An existing key keeps its place, so lines numbered 5, 7, 5 of one type get places 0,
            // 1, 0: two groups, of which the second has one line and is dropped below.
            const auto [place, added] = places.emplace(key, met.size());
            if (added)
                met.emplace_back();
            met[place->second].lines.push_back(line);
        }
        for (MergeGroup& group : met) {
            if (group.lines.size() < 2)
                continue;
            const MergeLineRef& start = group.lines.front();
            // Only a group that is really offered blocks its key. A lone line in one category
            // leaves the same type and number free to form a group in a later one.
            offered.emplace(start.type, start.number);
            group.caption = std::string(1, start.type) + ShortestNumber(start.number);
            groups.push_back(std::move(group));
        }
    }
    return groups;
}

// Place alone is not enough, because after a reload another line may stand at the same indexes;
// the stored identity has to match as well. Changes to point values that leave all the compared
// fields alone do not make the reference stale. The result refers to the store's own line, so it
// must not be kept across changes to the store.
const TLineData* ResolveLine(App::OpenProjectState& state, const MergeLineRef& ref) {
    const TFileData* file = FileAt(state, ref.category, ref.file);
    const TLineData* line = LineAt(state, ref.category, ref.file, ref.line);
    if (!file || !line || file->fullPath != ref.filePath || line->name != ref.name || line->lineNumber != ref.number ||
        line->recordType != ref.type || static_cast<std::size_t>(line->RecordCount()) != ref.records)
        return nullptr;
    return line;
}

// An empty group is refused explicitly, as all_of is true for an empty range and BuildMergedLine
// takes the front line right after this check.
bool IsGroupCurrent(App::OpenProjectState& state, const MergeGroup& group) {
    return !group.lines.empty() && std::all_of(group.lines.begin(), group.lines.end(),
                                               [&](const MergeLineRef& ref) { return ResolveLine(state, ref) != nullptr; });
}

// The result serves both as a cell's content and as the identity of a row. A negative index gives
// two dashes, as in "1001--1", which ParsePointText reads back with the sign kept.
std::string PointText(double number, int index, const std::string& code, bool useCodes) {
    std::string text = ShortestNumber(number) + "-" + std::to_string(index);
    if (useCodes)
        text += "-" + code.substr(0, 2);
    return text.substr(0, 255);
}

std::string PointText(const point_struct& point, bool useCodes) {
    return PointText(point.pointNumber, point.pointIndex, point.pointCode.str(), useCodes);
}

// The number must end exactly at a dash, and the index is read from there with its own sign. On
// false the outputs may already be partly set, so callers use them only after true.
bool ParsePointText(const std::string& text, bool useCodes, double& number, int& index, std::string& code) {
    const char* begin = text.c_str();
    char* end = nullptr;
    number = std::strtod(begin, &end);
    if (end == begin || *end != '-')
        return false;
    const char* indexText = end + 1;
    const long value = std::strtol(indexText, &end, 10);
    if (end == indexText)
        return false;
    index = static_cast<int>(value);
    code.clear();
    if (useCodes) {
        const std::size_t dash = text.rfind('-');
        // The last dash must not lie inside the part already read. In "1001-1-A2" the index ends
        // at position 6, where the last dash is, and the code is "A2"; in "1001-1" the last dash
        // is at 4, before the end at 6, so the text is refused for lack of a code.
        if (dash == std::string::npos || static_cast<std::size_t>(end - begin) > dash)
            return false;
        code = text.substr(dash + 1, 2);
    }
    return true;
}

std::string MergedFileName(double lineNumber, char recordType) {
    return ShortestNumber(lineNumber) + "_MERGED." + std::string(1, recordType) + "01";
}

// The old contents go before the check, so a failed load leaves an empty grid. The rows are made
// from the texts of all lines first, because each column needs its full height before it is
// filled.
bool MergeGrid::Load(App::OpenProjectState& state, const MergeGroup& group, bool useCodes) {
    useCodes_ = useCodes;
    texts_.clear();
    cells_.clear();
    files_.clear();
    times_.clear();
    if (!IsGroupCurrent(state, group))
        return false;
    for (const MergeLineRef& ref : group.lines)
        for (const point_struct& p : ResolveLine(state, ref)->points)
            texts_.push_back(PointText(p, useCodes));
    // This is text order, not number order: "1000-1" comes before "999-1". BuildMergedLine walks
    // the rows in this order within each column. Being stable, the sort leaves the spelling met
    // first at the front of texts equal but for case, and that one survives as the row's text.
    std::stable_sort(texts_.begin(), texts_.end(), LessNoCase);
    texts_.erase(std::unique(texts_.begin(), texts_.end(),
                             [](const std::string& a, const std::string& b) { return !LessNoCase(a, b) && !LessNoCase(b, a); }),
                 texts_.end());
    for (const MergeLineRef& ref : group.lines) {
        const TLineData& line = *ResolveLine(state, ref);
        std::vector<std::string> column(texts_.size());
        for (const point_struct& p : line.points) {
            const std::string text = PointText(p, useCodes);
            // The text of each point went into the rows above, so the search lands on its row; the
            // cell keeps the spelling of its own line.
            const auto at = std::lower_bound(texts_.begin(), texts_.end(), text, LessNoCase);
            if (at != texts_.end())
                column[static_cast<std::size_t>(at - texts_.begin())] = text;
        }
        cells_.push_back(std::move(column));
        files_.push_back(FileNamePart(ref.filePath));
        times_.push_back(line.FirstTimeText());
    }
    return true;
}

// Bounds outside the grid are clipped, so a right of 9 in a grid of three columns stops at column
// 2. Only the cell is emptied and the row stays, which keeps the other columns in place; the
// duplicate check and the merge skip empty cells.
void MergeGrid::Delete(int top, int left, int bottom, int right) {
    for (int c = std::max(left, 0); c <= std::min(right, Columns() - 1); ++c)
        for (int r = std::max(top, 0); r <= std::min(bottom, Rows() - 1); ++r)
            cells_[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)].clear();
}

// The row texts are left untouched, since BuildMergedLine needs the original text to tell which
// point an edited cell came from. A cell that cannot be parsed keeps its content.
template <typename Rewrite>
void MergeGrid::RewriteCells(int top, int left, int bottom, int right, Rewrite rewrite) {
    for (int c = std::max(left, 0); c <= std::min(right, Columns() - 1); ++c)
        for (int r = std::max(top, 0); r <= std::min(bottom, Rows() - 1); ++r) {
            std::string& cell = cells_[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            double number = 0;
            int index = 0;
            std::string code;
            if (!cell.empty() && ParsePointText(cell, useCodes_, number, index, code))
                cell = rewrite(number, index, code);
        }
}

void MergeGrid::ChangeIndex(int top, int left, int bottom, int right, int step) {
    RewriteCells(top, left, bottom, right, [&](double number, int index, const std::string& code) {
        index += step;
        // Index 0 is not written: 1 with step -1 gives 0 and becomes 1 again, while 1 with step -2
        // gives -1 and stays so.
        return PointText(number, index == 0 ? 1 : index, code, useCodes_);
    });
}

void MergeGrid::SetCode(int top, int left, int bottom, int right, const std::string& newCode) {
    std::string two = newCode.substr(0, 2);
    // A shorter code is filled with blanks, so "A" becomes "A ". When the grid does not use codes,
    // PointText leaves the code out and the cells keep number and index only.
    two.resize(2, ' ');
    RewriteCells(top, left, bottom, right,
                 [&](double number, int index, const std::string&) { return PointText(number, index, two, useCodes_); });
}

// Each pair of columns is compared once per row, as b starts after a. Empty cells never match, so
// deleting one of two equal cells resolves the pair. The outputs are set only when true is
// returned.
bool MergeGrid::FindDuplicate(int& row, int& first, int& second) const {
    for (int r = 0; r < Rows(); ++r)
        for (int a = 0; a < Columns(); ++a) {
            const std::string& text = Cell(r, a);
            if (text.empty())
                continue;
            for (int b = a + 1; b < Columns(); ++b)
                if (Cell(r, b) == text) {
                    row = r, first = a, second = b;
                    return true;
                }
        }
    return false;
}

bool MergeGrid::BuildMergedLine(App::OpenProjectState& state, const MergeGroup& group, TLineData& merged) const {
    // Columns and group lines are paired by position, so their counts must agree.
    if (!IsGroupCurrent(state, group) || static_cast<int>(group.lines.size()) != Columns())
        return false;
    const TLineData& first = *ResolveLine(state, group.lines.front());
    // Starting from a fresh line drops whatever the caller's object held; the fields set below
    // come from the first line of the group.
    merged = TLineData();
    merged.recordType = first.recordType;
    merged.name = first.name;
    merged.lineNumber = first.lineNumber;
    merged.sequence = first.sequence;
    merged.preciseSeconds = first.preciseSeconds;
    merged.revision = first.revision;
    for (int c = 0; c < Columns(); ++c) {
        const TLineData& line = *ResolveLine(state, group.lines[static_cast<std::size_t>(c)]);
        // The line's points by number, in the line's order: a walk over the line for each row
        // would cost the square of a long line.
        std::unordered_map<double, std::vector<const point_struct*>> byNumber;
        // An empty list for numbers the line lacks lets the loop below run over either list
        // without copying.
        const std::vector<const point_struct*> noPoints;
        // A number that is not a number equals no key, so it could never be found again.
        for (const point_struct& p : line.points)
            if (!std::isnan(p.pointNumber))
                byNumber[p.pointNumber].push_back(&p);
        for (int r = 0; r < Rows(); ++r) {
            const std::string& cell = Cell(r, c);
            double number = 0;
            int index = 0;
            std::string code;
            if (cell.empty() || !ParsePointText(cell, useCodes_, number, index, code))
                continue;
            // The point this row stands for when the line holds the number more than once.
            const point_struct* source = nullptr;
            const auto same = byNumber.find(number);
            for (const point_struct* p : same == byNumber.end() ? noPoints : same->second) {
                if (!source)
                    source = p;
                // The row's original text decides between points with the same number. If a line
                // holds 1001-1 and 1001-2 and the cell in row "1001-2" was changed to "1001-3",
                // both points are candidates; the second matches the row and is copied with index
                // 3. Without a match the first candidate serves.
                if (PointText(*p, useCodes_) == texts_[static_cast<std::size_t>(r)]) {
                    source = p;
                    break;
                }
            }
            if (!source)
                continue;
            point_struct copy = *source;
            copy.pointIndex = index;
            if (useCodes_)
                copy.pointCode = code;
            // The place is counted in the merged line, from 0, not in the line the point came
            // from.
            copy.posInLine = static_cast<std::int32_t>(merged.points.size());
            merged.points.push_back(std::move(copy));
        }
    }
    return true;
}

bool WriteMergedLine(App::OpenProjectState& state, const MergeGroup& group, const MergeGrid& grid,
                     const std::filesystem::path& path, bool overwrite, std::string& problem) {
    int row = 0, a = 0, b = 0;
    if (grid.FindDuplicate(row, a, b)) {
        problem = "Duplicate found";
        return false;
    }
    TLineData merged;
    if (!grid.BuildMergedLine(state, group, merged)) {
        problem = "The lines of this group changed in the database; the group is shown again";
        return false;
    }
    std::error_code error;
    // The status of the link itself is asked for, so a symbolic link whose target is gone still
    // counts as an existing file.
    if (!overwrite && std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        problem = "File " + path.string() + " already exists";
        return false;
    }
    // BuildMergedLine has just confirmed the group, so it has a front line and its file can be
    // dereferenced.
    const MergeLineRef& firstRef = group.lines.front();
    const TFileData& source = *FileAt(state, firstRef.category, firstRef.file);
    // A file object of its own, never opened in create mode: the target is replaced only once the
    // whole line has been written.
    TFileData file;
    file.parms = source.parms;
    // The copied parameters still name the source file; the folder is emptied and the name
    // replaced by the whole new path.
    file.parms.folder.clear();
    file.parms.fileName = path.string();
    file.recType = source.recType;
    file.fileType = source.fileType;
    file.fileCategory = source.fileCategory;
    file.revision = source.revision;
    file.lineNumCol = source.lineNumCol;
    file.lineNumLen = source.lineNumLen;
    file.seqNumCol = source.seqNumCol;
    file.seqNumLen = source.seqNumLen;
    file.fullPath = path.string();
    file.name = path.filename().string();
    file.dirName = path.parent_path().string();
    file.AddLine(merged, false);
    std::vector<std::string> headers = source.headerLines;
    if (!file.Write(path.string(), !headers.empty(), headers)) {
        problem.clear();
        return false;
    }
    return true;
}

}  // namespace Database
