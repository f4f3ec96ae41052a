#pragma once
// The records of one line as the database window's data grid shows them, and the way back: the
// line's rows (deleted ones left out) with the texts the user typed over them. Cells that were not
// edited keep the record's exact values, and every field the grid does not show survives a store
// untouched. Texts are made on demand from the line itself, so a line of a million points costs a
// row index per point, not fourteen million strings.
#include "database/GridClipboard.h"
#include "domain/SPSDefinitions.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Domain::SPS {
class TFileData;
class TLineData;
}  // namespace Domain::SPS

namespace Database {

inline constexpr int PointColumnCount = 14;
inline constexpr int RelationColumnCount = 15;

// The edited summary cells of a line: its name, sequence and number.
struct LineHeaderEdit {
    std::optional<std::string> name;
    std::optional<std::string> sequence;
    std::optional<std::string> number;
};

// The record kind of a line: 0 source points, 1 receiver points, 2 relations.
int RecordKind(const Domain::SPS::TLineData& line);

// Cell texts of one record (column 0, the row number, is the table's): text fields shown as their
// bytes show (Utils::EightBitToUtf8).
std::string PointCell(const Domain::SPS::point_struct& point, int col);
std::string RelationCell(const Domain::SPS::relation_struct& relation, int col);
// The bytes of a text typed into a text field of `width` columns of the file, padded to them: the
// bytes its texts are written in (Utils::Utf8ToEightBit). Empty when the field holds the text,
// else why not: characters the file has no bytes for, or more than its columns.
std::string TypedFieldBytes(const Domain::SPS::TFileData* file, std::string_view typed, std::size_t width,
                            std::string& bytes);
// The columns of the line's name: 10 in a revision 2.1 file, 16 in any other.
std::size_t LineNameWidth(const Domain::SPS::TLineData& line);
// A text into the field of the column: the bytes of a text field (the code, the tape, the
// instrument code, the receiver line name in its columns). Never fails: a text that is no number
// gives 0.
void ApplyPointCell(Domain::SPS::point_struct& point, int col, const std::string& text, bool preciseSeconds);
void ApplyRelationCell(Domain::SPS::relation_struct& relation, int col, const std::string& text);
// Hours, minutes and seconds from the time text and the seconds of the year from them and the day.
void SettlePointTime(Domain::SPS::point_struct& point);

class RecordTable : public CellGrid {
public:
    RecordTable() = default;

    // Shows the line's records; any edits are dropped. The line must stay in place and unchanged
    // while the table shows it.
    void Load(const Domain::SPS::TLineData& line);
    void Clear();

    bool IsRelations() const { return relations_; }
    bool IsLoaded() const { return loaded_; }
    int Kind() const { return kind_; }

    int RowCount() const override;
    int ColumnCount() const override;
    std::string Title(int col) const;
    // Row 0 is the first record; column 0 its row number, 1-based.
    std::string Cell(int row, int col) const override;
    void SetCell(int row, int col, const std::string& text) override;
    bool IsEdited(int row, int col) const;
    // Whether rows were typed over or deleted since the load.
    bool HasChanges() const { return changed_; }

    // Rows first to first + count - 1 leave the table; rows below move up.
    void DeleteRows(int first, int count);

    // The records with their edits into the line they were loaded from, which is then saved in
    // memory and summarised again. Edits and the header's name are texts as typed, which text
    // fields take in the bytes of the line's file. Built aside and swapped in: false, with the line
    // as it was, for another line, a line whose records changed meanwhile, no memory, or a typed
    // text that its field cannot hold, which `refused` then names with the reason.
    bool StoreInto(Domain::SPS::TLineData& line, const LineHeaderEdit& header, std::string* refused = nullptr) const;
    const Domain::SPS::TLineData* Source() const { return source_; }

private:
    using RowEdits = std::vector<std::pair<std::int8_t, std::string>>;
    const std::string* EditOf(int row, int col) const;

    bool loaded_ = false;
    bool relations_ = false;
    bool precise_ = false;
    bool changed_ = false;
    int kind_ = 0;
    const Domain::SPS::TLineData* source_ = nullptr;
    std::size_t sourceCount_ = 0;
    // The record of each row; empty while no row was deleted (row i is record i).
    std::vector<std::int32_t> rows_;
    std::vector<std::unique_ptr<RowEdits>> edits_;
    std::size_t Record(int row) const { return rows_.empty() ? static_cast<std::size_t>(row) : static_cast<std::size_t>(rows_[static_cast<std::size_t>(row)]); }
};

// The line's number and sequence from its name, with the columns of its file.
void DeriveLineIdentity(Domain::SPS::TLineData& line);
// The line and its file hold edits that are not on disk.
void MarkLineUnsaved(Domain::SPS::TLineData& line);
// First and last point, the extents in point number and time, and the file's summaries.
void SummariseEditedLine(Domain::SPS::TLineData& line);

}  // namespace Database
