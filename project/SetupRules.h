#pragma once
// The rules behind the Setup window's pages, apart from the window: which map information boxes stay
// ticked, colour-key counts and interpolation, station codes and switches, killed-index lines, the
// file pages' moves, sorting, prompts and revision keys, column previews and the current-file list.
// The window only binds controls to these.
#include "app/Definitions.h"
#include "domain/CurrentRecords.h"
#include "project/ProjectParms.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Domain::SPS {
class TLineData;
}

namespace App {

// --- the window -------------------------------------------------------------------------------------

// Projects written by versions up to this one hold no usable Setup placement.
inline constexpr double SETUP_PLACEMENT_VERSION = 6.58;
// A stored window placement brought wholly inside a screen's available area: height and width 1/4
// to all of the area's (never below the window's least size), then moved in as far as needed so that
// no edge lies outside it (a window half off the screen hides its buttons). A window larger than the
// area keeps its top-left corner in it.
win_parms_struct FitPlacement(const win_parms_struct& stored, int screenLeft, int screenTop, int screenWidth,
                              int screenHeight, int minWidth = 0, int minHeight = 0);

// --- Map page ---------------------------------------------------------------------------------------

inline constexpr int MAX_MAP_INFO_SELECTED = 4;
// After box `changed` of the information boxes changed: the box to untick so that at most four stay
// ticked (the highest-numbered ticked one other than the changed box), -1 when none.
int MapInfoBoxToUncheck(const std::array<bool, NUM_MAP_INFO_ITEMS>& checked, int changed);

// --- Colour Keys page -------------------------------------------------------------------------------

// The entry count a "No. of keys" text stands for: the number when it is 1 to 20, else 20.
int KeyCountFromText(const std::string& text);
bool IsValidKeyCount(const std::string& text);
// Where entry k lies between entries first and last (0 at first, 1 at last). A range of one entry
// gives 0, so that entry keeps the first value and colour.
double InterpolationFraction(int k, int first, int last);
double InterpolateKeyValue(int k, int first, int last, double startValue, double endValue);

// --- Stations page ----------------------------------------------------------------------------------

inline constexpr int MAX_STATION_CODES = 100;
inline constexpr int MAX_STATION_INDEXES = 100;
inline constexpr std::uint32_t INDEX_COLOUR_UNSET_OPENS_AS = 0x00FFFFFF;
inline constexpr int SHOWN_INDEX_COLOURS = NUM_INDEX_COLOURS - 1;  // indexes 1 to 99

// "n", and for n >= 10 " (c)" with the index character (a blank from 62 up): "10 (A)", "36 (a)".
std::string IndexCaption(int index);
// The colour an index-colour row opens with: an entry of 0 opens as white.
std::uint32_t OpenedIndexColour(std::uint32_t stored);

// One killed-index line as stored: a leading letter is its base-62 digit ("A" 10 ... "z" 61), anything
// else the integer it holds (0 when none). An empty or blank line stands for no index.
bool ParseKilledIndexLine(const std::string& line, std::int32_t& index);
std::vector<std::int32_t> ParseKilledIndexes(const std::vector<std::string>& lines);

// The point codes of one kind in the order they were first met, at most MAX_STATION_CODES, with a
// draw switch per code. The switch belongs to the code: refilling the list in another order keeps
// each code's switch, and a code never seen before draws.
class StationCodeList {
public:
    enum class AddResult { Known, Added, Refused };

    // Empties the list for a new load; the switches of the codes stay.
    void Clear();
    AddResult Add(const std::string& code);
    // True once a code was refused since the last Clear.
    bool Overflowed() const { return overflowed_; }
    const std::vector<std::string>& Codes() const { return codes_; }
    int Count() const { return static_cast<int>(codes_.size()); }
    bool Switch(int position) const;
    void SetSwitch(int position, bool draw);
    bool SwitchOfCode(const std::string& code) const;

private:
    std::vector<std::string> codes_;
    std::map<std::string, bool> switches_;
    bool overflowed_ = false;
};

// Adds every point code of the line not yet listed. True when this call refused the list's first
// surplus code, so the caller tells the user once per load.
bool CollectCodes(const Domain::SPS::TLineData& line, StationCodeList& codes);

// --- File pages -------------------------------------------------------------------------------------

// What a move of selected items into a list that already holds targetCount items does: the first
// ones are taken up to the cap, the rest stay behind; the message is shown once when any stay.
struct MovePlan {
    std::vector<int> Moved;
    std::vector<int> Refused;
    bool ShowLimitMessage() const { return !Refused.empty(); }
};
MovePlan PlanMove(int targetCount, const std::vector<int>& selected, int cap);
std::string FileLimitMessage(int cap);
// The folder-list row selected after ">": the remembered first selected row (0 when none) clamped to
// the last remaining row; -1 when no row is left.
int SelectionAfterMove(int remembered, int remainingCount);

enum class FileColumnKind { Name, Modified, Size, Text, Colour };

struct FileListRow {
    file_data_struct Data;
    // The texts of every column, caption first.
    std::vector<std::string> Texts;
};

// The column sorts of one list: each column has a direction factor that a click negates. "Version"
// and "Colour" start at 0, so they never reorder the list.
class FileListSorter {
public:
    struct Column {
        FileColumnKind Kind;
        int Factor;
    };
    explicit FileListSorter(std::vector<Column> columns);

    // The layouts of the four kinds of list.
    static FileListSorter FolderList();
    static FileListSorter ProjectList();  // source, receiver, auxiliary
    static FileListSorter RelationList();
    static FileListSorter GraphicsList();

    // Negates the column's factor and makes it the sort column; the sort mark: 1 for -1, else 0.
    int ClickColumn(int column);
    int Factor(int column) const { return columns_.at(static_cast<std::size_t>(column)).Factor; }
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    // Negative, zero or positive by the sort column.
    int Compare(const FileListRow& a, const FileListRow& b) const;
    void Sort(std::vector<FileListRow>& rows) const;

private:
    std::vector<Column> columns_;
    int sortColumn_ = 0;
};

// The delete question for the selection; the caption is the current item's.
std::string DeletePromptText(int selectedCount, const std::string& caption);
// The revision-map key of an item; a graphics item is keyed by its own path.
std::string ListItemRevisionKey(const std::string& folder, const std::string& caption, bool captionIsPath);
// "dd/mm/yy hh:nn:ss" of a day-based date-time; empty for 0 (unknown).
std::string ModifiedText(double dateTime);
// The "Version" column: "SPS 1", "SPS 2.1", else "Unknown Format".
std::string RevisionName(std::int32_t code);

// Copies the first member of a ZIP archive byte for byte into the file at outPath (records of any
// length whole, line ends as stored); `member` (when given) gets its name in the archive. False with
// the reason in `problem` when it cannot.
bool CopyFirstArchiveMember(const std::string& archive, const std::string& outPath, std::string& problem,
                            std::string* member = nullptr);

// --- Format page ------------------------------------------------------------------------------------

// The n characters of the record from column c (1-based) when the field ends inside the record
// (c > 0 and c + n < length + 2), else empty.
std::string ColumnPreview(const std::string& record, int column, int length);
// "Num_Components" as the page opens it.
int ClampComponentCount(int count);

// --- Current page -----------------------------------------------------------------------------------

// Adds the chosen files to the list: an entry with the same name (folder ignored) is replaced when its
// size or time differs and kept as it is otherwise; a new name is appended.
void MergeCurrentFiles(std::vector<Domain::current_file_struct>& files,
                       const std::vector<Domain::current_file_struct>& chosen);
// Removes the entries at the given rows (any order, rows past the end ignored).
void RemoveCurrentFiles(std::vector<Domain::current_file_struct>& files, std::vector<int> rows);
std::string CurrentStatusName(std::int32_t status);

}  // namespace App
