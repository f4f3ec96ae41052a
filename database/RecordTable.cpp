/*
 * Holds the records of one line as a grid of texts and writes typed changes back into that line.
 * Load keeps a pointer to the line and one empty edit slot per record; Cell then shows the typed
 * text if there is one, else formats the record's field through PointCell or RelationCell. SetCell
 * and DeleteRows touch the table alone. StoreInto copies the remaining records, applies the edits
 * through TypedFieldBytes and the Apply functions, swaps the result into the line and renews its
 * summary. Column numbers tie it together: titles, cell formatting, text widths and the Apply
 * functions must agree on them.
 */
#include "database/RecordTable.h"

#include "app/EightBitText.h"
#include "app/StringUtils.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "domain/SPSUtils.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace Database {

using Domain::SPS::point_struct;
using Domain::SPS::relation_struct;
using Domain::SPS::TLineData;

namespace {

// Rounds to the given decimals, so 1234.56 with 1 gives "1234.6". The shown text can therefore
// hold less than the record does, which is why cells that were not edited are not read back from
// their text.
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Gives exactly width characters: with width 2, "A" becomes "A " and "ABC" becomes "AB".
std::string PaddedOrCut(const std::string& text, std::size_t width) {
    std::string result = text.substr(0, std::min(text.size(), width));
    result.resize(width, ' ');
    return result;
}

double Real(const std::string& text) { return Utils::ToDouble(Utils::Trim(text), 0.0); }

// A text that the whole-number parse rejects goes through Real and loses its fraction towards
// zero, so 12.7 gives 12. A text that is no number ends as 0.
std::int32_t Integer(const std::string& text) {
    std::int32_t value = 0;
    return Utils::TryParseInt(Utils::Trim(text), value) ? value : static_cast<std::int32_t>(Real(text));
}

// Indexed by grid column, in the order of the cases in PointCell and ApplyPointCell. Columns 8 to
// 13 are the attributes 0 to 5. Entry 0 is empty because the row number has no title.
const char* const PointTitles[PointColumnCount] = {"",           "SP",          "Code",         "Index",
                                                   "Julian Day", "Time",        "Easting",      "Northing",
                                                   "Static Corr.", "Point Depth", "Seismic Datum", "Uphole Time",
                                                   "Water Depth", "Surface Elev."};
// Same order as the cases in RelationCell and ApplyRelationCell; a column moved here has to move
// in both of them and in TextWidth.
const char* const RelationTitles[RelationColumnCount] = {
    "",           "SP",          "SP Index",      "Field Tape",     "Record No.",    "Record Inc.",
    "Instr. Code", "From Channel", "To Channel",  "Channel Inc.",   "Rcvr Line Name", "Rcvr Line No.",
    "From Station", "To Station", "Station Index"};

// The columns of a text field of the line's file, 0 for a column that holds no text.
std::size_t TextWidth(const TLineData& line, bool relations, int col) {
    // A line without an owner counts as not 2.1 and gets the 16 columns, the same choice as in
    // LineNameWidth.
    const bool rev21 = line.owner && line.owner->revision == Domain::SPS::Revision21;
    // Of the point columns just the code is converted to the file's bytes. The time also holds
    // characters but counts as 0 here: it passes as typed and ApplyPointCell pads or cuts it.
    if (!relations)
        return col == 2 ? 2 : 0;
    switch (col) {
    case 3:
        return 6;
    case 6:
        return 1;
    case 10:
        return rev21 ? 10 : 16;
    default:
        return 0;
    }
}

// The file's text form, found on the first typed text that needs it.
class FormOfFile {
public:
    explicit FormOfFile(const Domain::SPS::TFileData* file) : file_(file) {}
    Utils::TextForm Get() {
        // A flag of its own is needed, since Ascii is both the starting value and a possible
        // answer. The file is asked once at most, and no file at all gives Ascii.
        if (!known_) {
            form_ = file_ ? Domain::SPS::TextFormOf(*file_) : Utils::TextForm::Ascii;
            known_ = true;
        }
        return form_;
    }

private:
    const Domain::SPS::TFileData* file_;
    bool known_ = false;
    Utils::TextForm form_ = Utils::TextForm::Ascii;
};

}  // namespace

// On a refusal bytes may already be changed, for instance holding the whole text that was too
// wide, so callers look at the returned problem before they use it.
std::string TypedFieldBytes(const Domain::SPS::TFileData* file, std::string_view typed, std::size_t width,
                            std::string& bytes) {
    FormOfFile form(file);
    std::string problem;
    // ASCII is held alike by every form; only other text needs the file's.
    const bool ascii = std::all_of(typed.begin(), typed.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!Utils::Utf8ToEightBit(typed, ascii ? Utils::TextForm::Ascii : form.Get(), bytes, problem))
        return problem;
    // Trailing blanks do not count against the width: "AB   " uses 2 columns and fits a field of
    // 2. A blank or empty text uses 0 and becomes a field full of blanks.
    const std::size_t end = bytes.find_last_not_of(' ');
    const std::size_t used = end == std::string::npos ? 0 : end + 1;
    if (used > width)
        return "it takes " + std::to_string(used) + " columns, more than the " + std::to_string(width) + " of its field";
    // Both pads a short text and cuts surplus trailing blanks; after the check above nothing but
    // blanks can be cut.
    bytes.resize(width, ' ');
    return {};
}

std::size_t LineNameWidth(const TLineData& line) {
    return line.owner && line.owner->revision == Domain::SPS::Revision21 ? 10 : 16;
}

// Any type other than 'X' and 'R' counts as source points, not just 'S'.
int RecordKind(const TLineData& line) {
    if (line.recordType == 'X')
        return 2;
    return line.recordType == 'R' ? 1 : 0;
}

std::string PointCell(const point_struct& p, int col) {
    switch (col) {
    case 1:
        return Fixed(p.pointNumber, 2);
    case 2:
        return Utils::EightBitToUtf8(p.pointCode.view());
    case 3:
        return std::to_string(p.pointIndex);
    case 4:
        return std::to_string(p.dayOfYear);
    case 5:
        return p.timeText().str();
    case 6:
        return Fixed(p.easting, 1);
    case 7:
        return Fixed(p.northing, 1);
    default:
        if (col >= 8 && col < PointColumnCount) {
            // Column 8 is attribute 0, so column 10 reads attribute 2. A point that carries fewer
            // attributes shows 0.000 for the rest.
            const std::size_t i = static_cast<std::size_t>(col - 8);
            return Fixed(i < p.attributes.size() ? p.attributes[i] : 0.0, 3);
        }
        return {};
    }
}

std::string RelationCell(const relation_struct& r, int col) {
    switch (col) {
    case 1:
        return Fixed(r.srcPointNumber, 2);
    case 2:
        return std::to_string(r.srcPointIndex);
    case 3:
        return Utils::EightBitToUtf8(r.tapeNumber.view());
    case 4:
        return std::to_string(r.fieldRecord);
    case 5:
        return std::to_string(r.recordIncrement);
    case 6:
        // A zero code shows as an empty cell instead of a text holding a zero byte. Typing an
        // empty text stores a blank, not the zero.
        return r.instrumentCode ? Utils::EightBitToUtf8(std::string_view(&r.instrumentCode, 1)) : std::string();
    case 7:
        return std::to_string(r.fromChannel);
    case 8:
        return std::to_string(r.toChannel);
    case 9:
        return std::to_string(r.channelIncrement);
    case 10:
        return Utils::EightBitToUtf8(r.rcvLineName.view());
    case 11:
        return NumberText(r.rcvLineNumber);
    case 12:
        return Fixed(r.fromReceiver, 2);
    case 13:
        return Fixed(r.toReceiver, 2);
    case 14:
        return std::to_string(r.rcvIndex);
    default:
        return {};
    }
}

// Feeds the point its own time text again, so that the values derived from it are worked out anew
// with the current day.
void SettlePointTime(point_struct& p) { p.SetTimeText(p.timeText().view(), p.preciseTime); }

void ApplyPointCell(point_struct& p, int col, const std::string& text, bool preciseSeconds) {
    switch (col) {
    case 1:
        p.pointNumber = Real(text);
        break;
    case 2:
        p.pointCode = PaddedOrCut(text, 2);
        break;
    case 3:
        p.pointIndex = Domain::SPS::Held<std::int16_t>(Integer(text));
        break;
    case 4:
        p.dayOfYear = Domain::SPS::Held<std::int16_t>(Integer(text));
        // The seconds of the year depend on the day and would keep the old one without this. When
        // day and time are both edited, whichever is applied second sees both new values, so their
        // order does not matter.
        SettlePointTime(p);
        break;
    case 5:
        p.SetTimeText(PaddedOrCut(text, preciseSeconds ? 15 : 8), preciseSeconds);
        break;
    case 6:
        p.easting = Real(text);
        break;
    case 7:
        p.northing = Real(text);
        break;
    default:
        if (col >= 8 && col < PointColumnCount) {
            // The list may be shorter than the columns shown, so it is grown before the write by
            // index below.
            if (p.attributes.size() < Domain::SPS::StoredAttributeCount)
                p.attributes.resize(Domain::SPS::StoredAttributeCount);
            p.attributes[static_cast<std::size_t>(col - 8)] = Real(text);
        }
        break;
    }
}

void ApplyRelationCell(relation_struct& r, int col, const std::string& text) {
    switch (col) {
    case 1:
        r.srcPointNumber = Real(text);
        break;
    case 2:
        r.srcPointIndex = Domain::SPS::Held<std::int8_t>(Integer(text));
        break;
    case 3:
        r.tapeNumber = PaddedOrCut(text, 6);
        break;
    case 4:
        r.fieldRecord = Integer(text);
        break;
    case 5:
        r.recordIncrement = Domain::SPS::Held<std::int8_t>(Integer(text));
        break;
    case 6:
        // Takes one byte; the guard keeps an empty text from being indexed. StoreInto passes a
        // text already padded to 1 column, so an emptied cell arrives there as a blank.
        r.instrumentCode = text.empty() ? ' ' : text[0];
        break;
    case 7:
        r.fromChannel = Domain::SPS::HeldChannel(Integer(text));
        break;
    case 8:
        r.toChannel = Domain::SPS::HeldChannel(Integer(text));
        break;
    case 9:
        r.channelIncrement = Domain::SPS::Held<std::int8_t>(Integer(text));
        break;
    case 10:
        // The field's bytes in its columns: 10 in revision 2.1, 16 in 1.0.
        r.rcvLineName = text.substr(0, std::min<std::size_t>(text.size(), 16));
        break;
    case 11:
        r.rcvLineNumber = Real(text);
        break;
    case 12:
        r.fromReceiver = Real(text);
        break;
    case 13:
        r.toReceiver = Real(text);
        break;
    case 14:
        r.rcvIndex = Domain::SPS::Held<std::int8_t>(Integer(text));
        break;
    default:
        break;
    }
}

// Copies no records: the pointer to the line is kept and cells are read from it later. Clear comes
// first because it resets the flags and drops the rows and edits of the line shown before.
void RecordTable::Load(const TLineData& line) {
    Clear();
    loaded_ = true;
    kind_ = RecordKind(line);
    relations_ = kind_ == 2;
    precise_ = line.preciseSeconds;
    source_ = &line;
    sourceCount_ = relations_ ? line.relations.size() : line.points.size();
    // One null pointer per record. A row's edit list is made at its first edit, so untouched rows
    // cost no more than the pointer.
    edits_.resize(sourceCount_);
}

void RecordTable::Clear() {
    loaded_ = relations_ = precise_ = changed_ = false;
    kind_ = 0;
    source_ = nullptr;
    sourceCount_ = 0;
    rows_.clear();
    // Clearing alone keeps the capacity, so the memory of a long line is asked back here.
    rows_.shrink_to_fit();
    edits_.clear();
    edits_.shrink_to_fit();
}

// The edit slots double as the row count: DeleteRows erases a slot with its row, and rows without
// edits still have one.
int RecordTable::RowCount() const { return static_cast<int>(edits_.size()); }

int RecordTable::ColumnCount() const {
    if (!loaded_)
        return 0;
    return relations_ ? RelationColumnCount : PointColumnCount;
}

std::string RecordTable::Title(int col) const {
    if (col < 0 || col >= ColumnCount())
        return {};
    if (relations_)
        return RelationTitles[col];
    if (col == 1)
        return kind_ == 1 ? "Station" : "SP";
    return PointTitles[col];
}

// The row must be in range; Cell and IsEdited check it first. Null means not edited, while an edit
// to an empty text gives a pointer to that empty text.
const std::string* RecordTable::EditOf(int row, int col) const {
    const RowEdits* edits = edits_[static_cast<std::size_t>(row)].get();
    if (!edits)
        return nullptr;
    for (const auto& [c, text] : *edits)
        if (c == col)
            return &text;
    return nullptr;
}

std::string RecordTable::Cell(int row, int col) const {
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColumnCount())
        return {};
    // The number is the row's present place, not its record's, so the rows below a deletion are
    // renumbered.
    if (col == 0)
        return std::to_string(row + 1);
    if (const std::string* edit = EditOf(row, col))
        return *edit;
    // Rows and records part after a deletion: with the first 2 rows gone, row 5 shows record 7.
    const std::size_t r = Record(row);
    return relations_ ? RelationCell(source_->relations[r], col) : PointCell(source_->points[r], col);
}

bool RecordTable::IsEdited(int row, int col) const {
    return row >= 0 && row < RowCount() && col > 0 && col < ColumnCount() && EditOf(row, col) != nullptr;
}

void RecordTable::SetCell(int row, int col, const std::string& text) {
    if (row < 0 || row >= RowCount() || col <= 0 || col >= ColumnCount())
        return;
    // Typing the text already shown makes no edit and so keeps the exact value: an easting of
    // 1234.56 shows as 1234.6, and entering 1234.6 again leaves 1234.56 in the record.
    if (Cell(row, col) == text)
        return;
    std::unique_ptr<RowEdits>& edits = edits_[static_cast<std::size_t>(row)];
    if (!edits)
        edits = std::make_unique<RowEdits>();
    changed_ = true;
    // A column has at most one edit per row, so a second text replaces the first. Typing the
    // original text back stays an edit, and the table still counts as changed.
    for (auto& [c, old] : *edits)
        if (c == col) {
            old = text;
            return;
        }
    edits->emplace_back(static_cast<std::int8_t>(col), text);
}

void RecordTable::DeleteRows(int first, int count) {
    // The range is cut to the rows there are: with 10 rows, first 8 and count 5 delete 2. The
    // first clamp must precede the second, which uses its result.
    first = std::clamp(first, 0, RowCount());
    count = std::clamp(count, 0, RowCount() - first);
    if (count == 0)
        return;
    const auto from = static_cast<std::ptrdiff_t>(first);
    const auto to = static_cast<std::ptrdiff_t>(first + count);
    // An empty rows_ means row i is record i, so the first deletion has to write that out before
    // it can erase from it. If all rows go, rows_ is empty again, but then no row is left to look
    // up.
    if (rows_.empty()) {
        rows_.resize(edits_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i)
            rows_[i] = static_cast<std::int32_t>(i);
    }
    // Both lists lose the same range, since edits_[i] and rows_[i] must go on describing the same
    // row.
    edits_.erase(edits_.begin() + from, edits_.begin() + to);
    rows_.erase(rows_.begin() + from, rows_.begin() + to);
    changed_ = true;
}

bool RecordTable::StoreInto(TLineData& line, const LineHeaderEdit& header, std::string* refused) const {
    // The rows index the line's records, so another count could lead past their end. After a store
    // that dropped rows the count differs too, and the table must be loaded again before the next
    // store.
    if (!loaded_ || &line != source_ || RecordKind(line) != kind_ ||
        (relations_ ? line.relations.size() : line.points.size()) != sourceCount_)
        return false;
    const std::string fileName = line.owner ? line.owner->name : std::string("the file");
    // A typed text the file cannot hold stores nothing: the whole line stays as it was.
    const auto refuse = [&](const std::string& what, const std::string& typed, const std::string& problem) {
        // Filled for a typed text that does not fit. The other false returns leave it alone, so an
        // empty refused tells them apart.
        if (refused)
            *refused = what + " \"" + typed + "\" cannot be written in " + fileName + ": " + problem + ".";
        return false;
    };
    // An edited text cell as the file's bytes in its columns; any other cell as typed.
    std::string bytes;
    // The result refers to the typed text or to the shared buffer, which the next text cell
    // overwrites, so it is used at once. The problem is set for text cells alone; the loops below
    // return on the first one, so it is empty whenever they go on.
    const auto cellText = [&](int col, const std::string& typed, std::string& problem) -> const std::string& {
        const std::size_t width = TextWidth(line, relations_, col);
        if (width == 0)
            return typed;
        problem = TypedFieldBytes(line.owner, typed, width, bytes);
        return bytes;
    };
    try {
        TLineData stored;
        // Starts as the present name, so that without a typed name the comparison further down
        // finds no change.
        stored.name = line.name;
        if (header.name) {
            const std::string problem = TypedFieldBytes(line.owner, *header.name, LineNameWidth(line), stored.name);
            if (!problem.empty())
                return refuse("The name", *header.name, problem);
        }
        std::string problem;
        if (relations_) {
            Domain::SPS::RelationList records;
            records.reserve(edits_.size());
            // Copied in row order without the deleted ones, so from here on records[r] and
            // edits_[r] belong together.
            for (int row = 0; row < RowCount(); ++row)
                records.push_back(line.relations[Record(row)]);
            for (std::size_t r = 0; r < records.size(); ++r) {
                const RowEdits* edits = edits_[r].get();
                if (!edits)
                    continue;
                // Collected over all edits of the row, as name and number may have been typed in
                // either order. A number typed in the same row wins over the one looked up for the
                // new name.
                bool renamed = false, numbered = false;
                for (const auto& [col, text] : *edits) {
                    const std::string& value = cellText(col, text, problem);
                    if (!problem.empty())
                        return refuse("Row " + std::to_string(r + 1) + ", " + RelationTitles[col] + ",", text, problem);
                    ApplyRelationCell(records[r], col, value);
                    renamed = renamed || col == 10;
                    numbered = numbered || col == 11;
                }
                // A receiver line given another name is the line of that name.
                if (renamed && !numbered && line.owner)
                    records[r].rcvLineNumber = line.owner->RelationLineNumber(records[r].rcvLineName.view(), true);
            }
            stored.relations = std::move(records);
        } else {
            Domain::SPS::PointList records;
            records.reserve(edits_.size());
            for (int row = 0; row < RowCount(); ++row)
                records.push_back(line.points[Record(row)]);
            for (std::size_t r = 0; r < records.size(); ++r) {
                if (const RowEdits* edits = edits_[r].get())
                    for (const auto& [col, text] : *edits) {
                        const std::string& value = cellText(col, text, problem);
                        if (!problem.empty())
                            return refuse("Row " + std::to_string(r + 1) + ", " + PointTitles[col] + ",", text, problem);
                        ApplyPointCell(records[r], col, value, precise_);
                    }
                // Positions are counted again from 0, with or without edits, which closes the gaps
                // that deleted rows left.
                records[r].posInLine = static_cast<std::int32_t>(r);
            }
            stored.points = std::move(records);
        }
        // Nothing below allocates or throws: the line changes all at once or not at all.
        const bool renamed = stored.name != line.name;
        line.name.swap(stored.name);
        line.points.swap(stored.points);
        line.relations.swap(stored.relations);
        if (header.sequence)
            line.sequence = Integer(*header.sequence);
        if (header.number)
            line.lineNumber = Real(*header.number);
        // Runs after the typed sequence and number are in, so what a changed name yields is set on
        // top of them. A name left as it was does not disturb the typed values.
        if (renamed)
            DeriveLineIdentity(line);
    } catch (const std::bad_alloc&) {
        return false;
    }
    SummariseEditedLine(line);
    // The line now holds its edits, hence saved; the file on disk does not, hence unsaved on the
    // owner.
    line.saved = true;
    if (line.owner)
        line.owner->unsaved = true;
    return true;
}

void DeriveLineIdentity(TLineData& line) {
    // Relation lines take no number from their name, and without an owner the columns to read are
    // unknown. The sequence is read for source lines alone.
    if (!line.owner || line.recordType == 'X')
        return;
    Domain::SPS::TFileData& file = *line.owner;
    line.SetLineNumber(file.lineNumCol, file.lineNumLen, file.parms.overrideV2Cols);
    if (line.recordType == 'S')
        line.SetSequence(file.seqNumCol, file.seqNumLen);
}

void MarkLineUnsaved(TLineData& line) {
    // Clears the line's own flag as well, unlike StoreInto, which sets it.
    line.saved = false;
    if (line.owner)
        line.owner->unsaved = true;
}

// First and last follow the order of the records, minimum and maximum their values: points 105,
// 103, 101 give first 105, last 101, minimum 101 and maximum 105.
void SummariseEditedLine(TLineData& line) {
    if (line.recordType == 'X') {
        line.firstPoint = line.relations.empty() ? Domain::SPS::NoValue : line.relations.front().srcPointNumber;
        line.lastPoint = line.relations.empty() ? Domain::SPS::NoValue : line.relations.back().srcPointNumber;
    } else {
        line.firstPoint = line.points.empty() ? Domain::SPS::NoValue : line.points.front().pointNumber;
        line.lastPoint = line.points.empty() ? Domain::SPS::NoValue : line.points.back().pointNumber;
        // Started afresh, so that a deleted extreme point does not linger. A line without points
        // keeps these values, with the minimum above the maximum.
        line.minPoint = 1e300;
        line.maxPoint = -1e300;
        for (const point_struct& p : line.points) {
            line.minPoint = std::min(line.minPoint, p.pointNumber);
            line.maxPoint = std::max(line.maxPoint, p.pointNumber);
        }
        line.UpdateTimeRange();
        line.ResetQCRange();
    }
    // Comes last, when the line's own figures are already renewed.
    if (line.owner)
        line.owner->UpdateSummary(line);
}

}  // namespace Database
