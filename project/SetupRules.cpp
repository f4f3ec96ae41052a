/*
 * Answers the Setup pages' questions from plain values: callers pass in counts, texts and lists,
 * and get back a decision, a text or a changed list. Most functions keep no state. StationCodeList
 * remembers draw switches across loads: Clear starts a load, CollectCodes feeds it lines through
 * Add, and the switches are then read by position or code. FileListSorter holds the click state:
 * ClickColumn picks the column and direction that Compare and Sort then use.
 * CopyFirstArchiveMember is the one that touches files, and it closes what it opened on every
 * return path.
 */
#include "project/SetupRules.h"

#include "app/DateUtils.h"
#include "app/StringUtils.h"
#include "app/ZipArchive.h"
#include "domain/SPSLineData.h"
#include "domain/SharedRecords.h"
#include "domain/SPSUtils.h"
#include "project/OpenProjectState.h"
#include "project/VelmorDefinitions.h"

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <cctype>
#include <cstdio>

namespace App {

win_parms_struct FitPlacement(const win_parms_struct& stored, int screenLeft, int screenTop, int screenWidth,
                              int screenHeight, int minWidth, int minHeight) {
    win_parms_struct placed = stored;
    // The inner max keeps the upper bound of clamp from falling below the lower one when the
    // screen height is 0. The minimum is applied last, so it wins over the screen: a window may
    // end up larger than the area.
    placed.Height = std::max(std::clamp(stored.Height, screenHeight / 4, std::max(screenHeight, 1)), minHeight);
    placed.Width = std::max(std::clamp(stored.Width, screenWidth / 4, std::max(screenWidth, 1)), minWidth);
    // Uses the fitted size, so height and width must be settled first. On a screen 1920 wide
    // starting at 0, a window 800 wide stored at Left 1800 moves to 1120. For a window larger than
    // the area the outer max makes both bounds equal to the screen's edge.
    placed.Top = std::clamp(stored.Top, screenTop, std::max(screenTop, screenTop + screenHeight - placed.Height));
    placed.Left = std::clamp(stored.Left, screenLeft, std::max(screenLeft, screenLeft + screenWidth - placed.Width));
    return placed;
}

int MapInfoBoxToUncheck(const std::array<bool, NUM_MAP_INFO_ITEMS>& checked, int changed) {
    // Unticking a box can't exceed the limit, so only a box that is now ticked goes further.
    if (changed < 0 || changed >= NUM_MAP_INFO_ITEMS || !checked[static_cast<std::size_t>(changed)]) return -1;
    const auto count = std::count(checked.begin(), checked.end(), true);
    if (count <= MAX_MAP_INFO_SELECTED) return -1;
    // One box is given per call, which is enough when boxes change one at a time. With 0, 1, 2 and
    // 4 ticked, ticking 3 gives 4; ticking 4 after 0 to 3 gives 3.
    for (int i = NUM_MAP_INFO_ITEMS - 1; i >= 0; --i)
        if (i != changed && checked[static_cast<std::size_t>(i)]) return i;
    return -1;
}

bool IsValidKeyCount(const std::string& text) {
    std::int32_t count = 0;
    return Utils::TryParseInt(Utils::Trim(text), count) && count >= 1 && count <= NUM_COLOUR_KEY_ENTRIES;
}

// Surrounding blanks don't count: " 7 " gives 7, while "0", "21" and "abc" give 20.
int KeyCountFromText(const std::string& text) {
    return IsValidKeyCount(text) ? Utils::ToInt(Utils::Trim(text), NUM_COLOUR_KEY_ENTRIES) : NUM_COLOUR_KEY_ENTRIES;
}

double InterpolationFraction(int k, int first, int last) {
    // Avoids dividing zero by zero for a range of one entry.
    if (first == last) return 0.0;
    return static_cast<double>(k - first) / static_cast<double>(last - first);
}

// Entry 5 of the range 2 to 10 lies at 3/8, so values 100 to 200 give 137.5 there. A k outside the
// range is not clamped and extrapolates.
double InterpolateKeyValue(int k, int first, int last, double startValue, double endValue) {
    return startValue + (endValue - startValue) * InterpolationFraction(k, first, last);
}

std::string IndexCaption(int index) {
    std::string caption = std::to_string(index);
    if (index >= 10) {
        caption += " (";
        caption += Domain::SPS::PointIndexChar(static_cast<unsigned>(index));
        caption += ")";
    }
    return caption;
}

// A stored black can't be told from an unset entry, so it opens as white too.
std::uint32_t OpenedIndexColour(std::uint32_t stored) { return stored == 0 ? INDEX_COLOUR_UNSET_OPENS_AS : stored; }

bool ParseKilledIndexLine(const std::string& line, std::int32_t& index) {
    const std::string text = Utils::Trim(line);
    if (text.empty()) return false;
    // isalpha is undefined for negative values, which a plain char above 127 can have.
    const unsigned char first = static_cast<unsigned char>(text[0]);
    // Only the first letter counts, so "AB" gives 10 just as "A" does. A line starting with a
    // digit is read as a whole decimal number: "12" is 12, not two base-62 digits.
    index = std::isalpha(first) ? Utils::CharToBase62Digit(text[0]) : Utils::ToInt(text, 0);
    return true;
}

std::vector<std::int32_t> ParseKilledIndexes(const std::vector<std::string>& lines) {
    std::vector<std::int32_t> indexes;
    for (const std::string& line : lines) {
        std::int32_t index = 0;
        // Blank lines are skipped, but a line without a number still adds index 0. Order and
        // duplicates are kept.
        if (ParseKilledIndexLine(line, index)) indexes.push_back(index);
    }
    return indexes;
}

void StationCodeList::Clear() {
    codes_.clear();
    overflowed_ = false;
}

StationCodeList::AddResult StationCodeList::Add(const std::string& code) {
    // Looked up before the limit is tested, so a full list still answers Known for its own codes
    // and overflows only on a new one.
    if (std::find(codes_.begin(), codes_.end(), code) != codes_.end()) return AddResult::Known;
    if (Count() >= MAX_STATION_CODES) {
        overflowed_ = true;
        return AddResult::Refused;
    }
    codes_.push_back(code);
    // try_emplace leaves an existing entry alone: a code switched off before Clear is still off
    // when it is added again. Plain assignment would turn it back on.
    switches_.try_emplace(code, true);
    return AddResult::Added;
}

bool StationCodeList::Switch(int position) const {
    // A position outside the list draws, the same answer as for an unknown code.
    if (position < 0 || position >= Count()) return true;
    return SwitchOfCode(codes_[static_cast<std::size_t>(position)]);
}

void StationCodeList::SetSwitch(int position, bool draw) {
    if (position < 0 || position >= Count()) return;
    switches_[codes_[static_cast<std::size_t>(position)]] = draw;
}

// A refused code may have no entry in the map, and then draws. find is used because operator[]
// would insert one.
bool StationCodeList::SwitchOfCode(const std::string& code) const {
    const auto it = switches_.find(code);
    return it == switches_.end() || it->second;
}

bool CollectCodes(const Domain::SPS::TLineData& line, StationCodeList& codes) {
    // Taken before the loop so that only the call in which the flag turns true reports it; later
    // lines of the same load return false.
    const bool before = codes.Overflowed();
    // A line's points mostly share their code: only a change of code is looked up.
    const Domain::SPS::point_struct* previous = nullptr;
    for (const auto& point : line.points) {
        // Compares views, so no string is built for a repeat. Points coded A, A, B, B, A lead to
        // three Add calls, the last answered Known.
        if (previous && previous->pointCode.view() == point.pointCode.view()) continue;
        codes.Add(point.pointCode.str());
        previous = &point;
    }
    return !before && codes.Overflowed();
}

// Keeps the order of the selection. With 98 files in the target, a cap of 100 and items 3, 5 and 8
// selected, 3 and 5 move and 8 stays.
MovePlan PlanMove(int targetCount, const std::vector<int>& selected, int cap) {
    MovePlan plan;
    int room = std::max(0, cap - targetCount);
    for (int item : selected) {
        if (room > 0) {
            plan.Moved.push_back(item);
            --room;
        } else {
            plan.Refused.push_back(item);
        }
    }
    return plan;
}

std::string FileLimitMessage(int cap) { return "Maximum files supported is " + std::to_string(cap); }

// A remembered row 7 with five rows left becomes row 4.
int SelectionAfterMove(int remembered, int remainingCount) {
    if (remainingCount <= 0) return -1;
    if (remembered < 0) return 0;
    return std::min(remembered, remainingCount - 1);
}

FileListSorter::FileListSorter(std::vector<Column> columns) : columns_(std::move(columns)) {}

FileListSorter FileListSorter::FolderList() {
    return FileListSorter({{FileColumnKind::Name, 1}, {FileColumnKind::Modified, 1}, {FileColumnKind::Size, 1}});
}

// A column's place here is also its index into Texts, so this order must match the order in which
// the rows' texts are filled.
FileListSorter FileListSorter::ProjectList() {
    return FileListSorter({{FileColumnKind::Name, 1},
                           {FileColumnKind::Modified, 1},
                           {FileColumnKind::Size, 1},
                           {FileColumnKind::Text, 0},
                           {FileColumnKind::Text, 1},
                           {FileColumnKind::Text, 1},
                           {FileColumnKind::Text, 1},
                           {FileColumnKind::Text, 1},
                           {FileColumnKind::Colour, 0}});
}

FileListSorter FileListSorter::RelationList() {
    return FileListSorter({{FileColumnKind::Name, 1},
                           {FileColumnKind::Modified, 1},
                           {FileColumnKind::Size, 1},
                           {FileColumnKind::Text, 0}});
}

FileListSorter FileListSorter::GraphicsList() {
    return FileListSorter({{FileColumnKind::Name, 1},
                           {FileColumnKind::Modified, 1},
                           {FileColumnKind::Size, 1},
                           {FileColumnKind::Colour, 0}});
}

int FileListSorter::ClickColumn(int column) {
    Column& c = columns_.at(static_cast<std::size_t>(column));
    // Columns start at 1, so the first click sorts descending and returns 1. A factor of 0 stays
    // 0. A bad column throws at the lookup above, before any state changes.
    c.Factor = -c.Factor;
    sortColumn_ = column;
    return c.Factor == -1 ? 1 : 0;
}

namespace {

template <typename T>
int Sign(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The empty text is static so that the returned reference outlives the call. A row with too few
// texts sorts as if the missing one were empty.
const std::string& TextAt(const FileListRow& row, std::size_t column) {
    static const std::string empty;
    return column < row.Texts.size() ? row.Texts[column] : empty;
}

}  // namespace

int FileListSorter::Compare(const FileListRow& a, const FileListRow& b) const {
    const Column& c = columns_.at(static_cast<std::size_t>(sortColumn_));
    const auto column = static_cast<std::size_t>(sortColumn_);
    int order = 0;
    switch (c.Kind) {
        // Byte order, letter case significant: names and point numbers sort as 8-bit text.
        case FileColumnKind::Name: order = Sign(a.Data.FileName, b.Data.FileName); break;
        case FileColumnKind::Modified: order = Sign(a.Data.FileDate, b.Data.FileDate); break;
        case FileColumnKind::Size: order = Sign(a.Data.FileSize, b.Data.FileSize); break;
        case FileColumnKind::Text: order = Sign(TextAt(a, column), TextAt(b, column)); break;
        case FileColumnKind::Colour: order = Sign(a.Data.Colour, b.Data.Colour); break;
    }
    // A factor of 0 makes all rows equal, and the stable sort then leaves their order as it was.
    return order * c.Factor;
}

void FileListSorter::Sort(std::vector<FileListRow>& rows) const {
    std::stable_sort(rows.begin(), rows.end(),
                     [this](const FileListRow& a, const FileListRow& b) { return Compare(a, b) < 0; });
}

std::string DeletePromptText(int selectedCount, const std::string& caption) {
    if (selectedCount == 1) return caption + "  will be permanently deleted\n\nConfirm delete?";
    return std::to_string(selectedCount) + "  files will be permanently deleted\n\nConfirm delete?";
}

std::string ListItemRevisionKey(const std::string& folder, const std::string& caption, bool captionIsPath) {
    if (captionIsPath) return caption;
    return OpenProjectState::RevisionKey(folder, caption);
}

std::string ModifiedText(double dateTime) {
    if (dateTime == 0.0) return {};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    Utils::DecodeDateTime(dateTime, year, month, day, hour, minute, second, ms);
    char text[32];
    // Two-digit year: 2024 shows as 24. Milliseconds are dropped, not rounded.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", day, month, year % 100, hour, minute, second);
    return text;
}

std::string RevisionName(std::int32_t code) {
    return code == 1 || code == 2 ? Domain::FileFormatName(code, false, false) : std::string("Unknown Format");
}

bool CopyFirstArchiveMember(const std::string& archive, const std::string& outPath, std::string& problem,
                            std::string* member) {
    std::vector<std::string> members;
    if (!ListArchiveMembers(archive, members) || members.empty()) {
        problem = ArchiveOpenErrorMessage(archive);
        return false;
    }
    // Set before the member is opened, so the caller has the name even when a later step fails.
    if (member) *member = members.front();
    ArchiveHandle handle = nullptr;
    ArchiveMemberInfo info;
    if (!OpenArchiveMember(archive, members.front(), handle, info, &problem)) {
        CloseArchive(handle);
        return false;
    }
    // Opened only once the archive member is open, because "wb" empties an existing file. A
    // failure after this leaves what was written so far at outPath.
    std::FILE* out = std::fopen(outPath.c_str(), "wb");
    if (!out) {
        problem = "Cannot write " + outPath + ": " + std::strerror(errno);
        CloseArchive(handle);
        return false;
    }
    std::vector<char> buffer(1 << 16);
    std::int64_t delivered = 0;
    bool ok = true;
    for (;;) {
        const int n = ReadArchiveMember(handle, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            problem = archive + ": " + ArchiveErrorText(n);
            ok = false;
            break;
        }
        if (n == 0) break;
        delivered += n;
        if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n)) {
            problem = "Cannot write " + outPath + ": " + std::strerror(errno);
            ok = false;
            break;
        }
    }
    if (ok) {
        // Checks the end of the member against the bytes delivered and the size the archive
        // states; an empty text means success.
        const std::string finish = FinishArchiveMember(handle, delivered, info.UncompressedSize);
        if (!finish.empty()) {
            problem = finish;
            ok = false;
        }
    }
    // Buffered data may reach the disk only here, so a full disk can show up first at the close.
    // The file is closed in either case, but an earlier problem keeps its own message.
    if (std::fclose(out) != 0 && ok) {
        problem = "Cannot write " + outPath + ": " + std::strerror(errno);
        ok = false;
    }
    CloseArchive(handle);
    return ok;
}

std::string ColumnPreview(const std::string& record, int column, int length) {
    const auto size = static_cast<long long>(record.size());
    // The sum is taken in long long so that it can't overflow int. In a record of 10 characters,
    // column 8 with length 3 gives 11 < 12 and is shown; length 4 gives 12 and is empty.
    if (column <= 0 || static_cast<long long>(column) + length >= size + 2 || length < 1) return {};
    return record.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length));
}

int ClampComponentCount(int count) { return std::clamp(count, 1, 4); }

void MergeCurrentFiles(std::vector<Domain::current_file_struct>& files,
                       const std::vector<Domain::current_file_struct>& chosen) {
    for (const Domain::current_file_struct& entry : chosen) {
        bool named = false;
        for (Domain::current_file_struct& file : files) {
            if (file.name != entry.name) continue;
            named = true;
            // Replaces the whole record, not just size and time. The loop goes on after a match,
            // so every entry of that name is brought up to date.
            if (file.size != entry.size || file.date_time != entry.date_time) file = entry;
        }
        // Appended after the inner loop has ended, since push_back may invalidate its iterators. A
        // name repeated in chosen meets the entry added here and is merged into it.
        if (!named) files.push_back(entry);
    }
}

void RemoveCurrentFiles(std::vector<Domain::current_file_struct>& files, std::vector<int> rows) {
    std::sort(rows.begin(), rows.end());
    // A row given twice would otherwise also remove the entry that moved into its place.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Goes from the highest row down, so an erase doesn't shift the rows still to come: for 1 and
    // 3, row 3 goes first.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it >= 0 && *it < static_cast<int>(files.size())) files.erase(files.begin() + *it);
}

std::string CurrentStatusName(std::int32_t status) {
    if (status < 0 || status >= static_cast<std::int32_t>(ProcessingStatusText.size())) return {};
    return ProcessingStatusText[static_cast<std::size_t>(status)];
}

}  // namespace App
