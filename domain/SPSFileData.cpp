#include "domain/SPSFileData.h"

#include "app/DataSource.h"
#include "app/FileAccessError.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "app/CarvedMemory.h"
#include "app/FreshMemory.h"
#include "domain/SPSFields.h"
#include "domain/SPSReadHooks.h"
#include "domain/SPSUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <type_traits>
#include <unordered_map>

namespace Domain::SPS {

// Lines and points move, never copy, when their vectors grow.
static_assert(std::is_nothrow_move_constructible_v<point_struct>);
static_assert(std::is_nothrow_move_constructible_v<TLineData>);

namespace {

std::atomic<std::int32_t> serialCounter{0};

constexpr int ProgressStep = 1000;

int ClampColumn(int column) { return std::min(std::max(column, 2), 18); }
int ClampLength(int length, int column) { return std::min(std::max(length, 2), 19 - column); }

bool IsPointType(char c) { return c == 'S' || c == 'R'; }

std::int32_t FileTypeOf(char recordType) { return recordType == 'S' ? 0 : (recordType == 'R' ? 1 : 2); }

// "archive.zip > member": the folder is that of the archive, whatever the member's name holds.
void SplitFileText(std::string text, std::string& folder, std::string& name) {
    const std::size_t member = text.find(" > ");
    const std::string file = member == std::string::npos ? text : text.substr(0, member);
    folder = Utils::ExtractDirectory(file);
    name = Utils::ExtractFileName(file) + (member == std::string::npos ? "" : text.substr(member));
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A factor written after a unit name: the field starts one column before the first digit from
// `from`, so a sign or a leading decimal point is kept. False when the record holds no number.
bool UnitFactor(std::string_view record, int from, double& factor) {
    int digit = 0;
    for (int c = from; c <= 80 && c <= static_cast<int>(record.size()); ++c)
        if (Fields::IsDigit(record[static_cast<std::size_t>(c - 1)])) {
            digit = c;
            break;
        }
    if (digit == 0)
        return false;
    const double value = Fields::ToReal(Utils::Trim(Fields::Cut(record, digit - 1, 10)));
    if (value == 0.0)
        return false;
    factor = value;
    return true;
}

// Lines of one read found by name; a name is looked up only when it differs from the previous
// record's.
// The line of each record by its name: the previous record's line while the name stays, else the
// line of that name met before, else a new one that make(name) creates and gives the position of.
class LineFinder {
public:
    // switched: the name differs from the previous record's. -1 when accept(name), asked only where
    // the name changes, refuses it.
    template <class Make, class Accept>
    int Find(std::string_view name, Make&& make, bool& switched, Accept&& accept) {
        // Names no wider than the pool's texts, which record fields are, compare as keys.
        const bool keyed = name.size() <= TextPool::MaxLength;
        TextPool::Key key;
        if (keyed)
            key = TextPool::Key::Of(name);
        else
            key.size = ~std::uint64_t{0};  // matches no key
        switched = current_ < 0 || (keyed ? !(key == previousKey_) : name != previous_);
        if (!switched)
            return current_;
        if (!accept(name))
            return -1;
        previous_.assign(name);
        previousKey_ = key;
        const auto it = index_.find(previous_);
        if (it != index_.end()) {
            current_ = it->second;
        } else {
            current_ = make(previous_);
            index_.emplace(previous_, current_);
        }
        return current_;
    }

    // The line just made for the name is not kept.
    void Forget() {
        index_.erase(previous_);
        previous_.clear();
        previousKey_ = {};
        current_ = -1;
    }

private:
    std::unordered_map<std::string, int> index_;
    std::string previous_;
    TextPool::Key previousKey_;
    int current_ = -1;
};

// The last column of the northing: a point record that ends before it has no position.
constexpr std::size_t CoordinatesEnd = 65;

// A line is taken as a record only when it looks like one: its point number and its coordinates (a
// relation's receivers) hold numbers where its revision puts them, and its line names are names.
// Anything else (a binary file, another format, a broken line) would become a point at a made-up
// place.
//
// A line name, which both revisions write as text (L1001, 1001A, non-ASCII letters): something
// besides blanks and no control characters, of which a binary file is full.
bool HoldsNameBytes(std::string_view field) {
    bool control = false;
    bool named = false;
    for (const char c : field) {
        const unsigned char u = static_cast<unsigned char>(c);
        control |= u < 0x20 || u == 0x7f;
        named |= c != ' ';
    }
    return named && !control;
}

// The same for a name field of 8 to 16 bytes, as two words that together cover it, without a
// branch: a relation's receiver line is checked on every record.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline bool HoldsName(std::string_view field) {
    const std::size_t n = field.size();
    if (n < 8 || n > 16)
        return HoldsNameBytes(field);
    std::uint64_t head = 0, tail = 0;
    std::memcpy(&head, field.data(), 8);
    std::memcpy(&tail, field.data() + n - 8, 8);
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = ones * 0x80;
    // A byte below 0x20 in w, or 0x7f; bytes from 0x80 on, which non-ASCII names use, are neither.
    const auto control = [](std::uint64_t w) {
        const std::uint64_t del = w ^ (ones * 0x7f);
        return (((w - ones * 0x20) & ~w) | ((del - ones) & ~del)) & highs;
    };
    constexpr std::uint64_t blanks = ones * 0x20;
    return (control(head) | control(tail)) == 0 && ((head ^ blanks) | (tail ^ blanks)) != 0;
}

// A NUL byte (at which the line reader cuts the line) or another control character: what a refused
// record is reported for before anything else.
bool HoldsControl(std::string_view line, bool cutAtZero) {
    return cutAtZero || std::any_of(line.begin(), line.end(), [](char c) {
               const unsigned char u = static_cast<unsigned char>(c);
               return u < 0x20 || u == 0x7f;
           });
}

// The records of each line name in the rest of a source, from where it stands; the source then
// stands there again. It looks at the record type only: a line that the reader refuses later costs
// room, not a record.
template <class IsRecord>
std::unordered_map<std::string, std::size_t> CountRestByLine(App::TDataSource& source, IsRecord&& isRecord,
                                                             int nameColumn, int nameWidth) {
    std::unordered_map<std::string, std::size_t> counts;
    const std::int64_t from = source.GetPosition();
    std::string previous;
    std::size_t* count = nullptr;
    std::string_view line;
    while (source.ReadLine(line) > 0) {
        line = line.substr(0, std::min<std::size_t>(line.size(), SPSLineWidth));
        if (line.empty() || !isRecord(line))
            continue;
        const std::string_view name = Fields::Cut(line, nameColumn, nameWidth);
        if (!count || name != previous) {
            previous.assign(name);
            count = &counts[previous];
        }
        ++*count;
    }
    // Back to where the count began: a plain file by position, an archive member by reading up to it.
    if (!source.LimitTo(from, source.FileSize)) {
        source.Rewind();
        while (source.GetPosition() < from && source.ReadLine(line) > 0) {
        }
    }
    return counts;
}

// A read in one pass. The records of the line being read go to a list of their own, no larger than
// the cache holds, which every run of records reuses; when a record of another line comes, or the
// file ends, they move to their line's list, which then takes exactly their room, carved from a
// block (app/CarvedMemory.h) in the order the lines are met. A block is sized from the bytes left to
// read and the records per byte so far, is only mapped where written, gives back what it does not
// hold when the read ends, and is followed by another if it proves too small.
//
// That holds while each line's records follow one another and fit the staging list. When a line is
// taken up again (lines read in time order, shot by several crews), or a run of one line outgrows
// the staging list (a few long lines), the rest of the file is counted once, as a quick pass over its
// names, and every line gets its whole room from there on: staged records move on whenever the
// staging list is full, and nothing grows. A long run staged whole would cost a second list of its
// size in fresh memory, and moving it out of the cache.
template <class Record, class List>
class RunStage {
public:
    using Counter = std::function<std::unordered_map<std::string, std::size_t>()>;
    // Records staged at most: a run that outgrows them moves on in pieces of this size.
    static constexpr std::size_t StageRecords = (std::size_t{1} << 20) / sizeof(Record);

    RunStage(List TLineData::*member, std::int64_t fileSize, Counter countRest)
        : member_(member), fileSize_(fileSize), countRest_(std::move(countRest)) {
        staged_.reserve(StageRecords);
    }

    // The records from here on are those of lines[line]; `position` is the bytes read so far, up to
    // and including the line's next record.
    void Start(std::vector<TLineData>& lines, int line, std::int64_t position) {
        if (line == line_) {
            if (staged_.size() < StageRecords)
                return;
            if (!counted_)
                CountRest(lines, line);
            Flush(lines, position);
            return;
        }
        Flush(lines, position);
        line_ = line;
        List& list = lines[static_cast<std::size_t>(line)].*member_;
        if (!counted_ && !list.empty())
            CountRest(lines, line);
        else if (counted_ && list.capacity() == 0)
            Reserve(list, Remaining(lines[static_cast<std::size_t>(line)].name));
    }
    // Start(lines, line) will count the rest of the file, which moves the source on: a record read
    // from it must be kept first.
    bool WillCount(const std::vector<TLineData>& lines, int line) const {
        if (counted_)
            return false;
        if (line == line_)
            return staged_.size() >= StageRecords;
        return !(lines[static_cast<std::size_t>(line)].*member_).empty();
    }
    // The line's records read before those staged.
    const List& Moved(const std::vector<TLineData>& lines) const {
        return lines[static_cast<std::size_t>(line_)].*member_;
    }
    std::vector<Record>& Staged() { return staged_; }
    // The records of the current line so far.
    std::size_t Count(const std::vector<TLineData>& lines) const { return Moved(lines).size() + staged_.size(); }
    // The record before the last staged one, or null.
    const Record* BeforeLast(const std::vector<TLineData>& lines) const {
        if (staged_.size() >= 2)
            return &staged_[staged_.size() - 2];
        const List& moved = Moved(lines);
        return staged_.size() == 1 && !moved.empty() ? &moved.back() : nullptr;
    }
    // The current line, which holds no record, goes.
    void Drop() {
        staged_.clear();
        line_ = -1;
    }
    // The staged records into their line's list, the block's spare room back to the system.
    void Finish(std::vector<TLineData>& lines, std::int64_t position) {
        Flush(lines, position);
        line_ = -1;
        carving_.reset();
    }

private:
    void Flush(std::vector<TLineData>& lines, std::int64_t position) {
        if (line_ < 0 || staged_.empty())
            return;
        List& list = lines[static_cast<std::size_t>(line_)].*member_;
        const std::size_t count = staged_.size();
        read_ += count;
        if (list.capacity() - list.size() < count) {
            // Only a line read before the count grows, and only here.
            const std::size_t room = list.empty() ? count : std::max(list.size() + count, 2 * list.capacity());
            Make(room * sizeof(Record), position);
            Reserve(list, room);
        }
        list.insert(list.end(), std::make_move_iterator(staged_.begin()), std::make_move_iterator(staged_.end()));
        staged_.clear();
    }
    void Reserve(List& list, std::size_t room) {
        if (room <= list.capacity())
            return;
        const std::size_t held = list.size();
        list.reserve(room);
        Utils::Memory::MapInAdvance(list.data() + held, (room - held) * sizeof(Record));
    }
    // A block with room for `bytes` and the records the rest of the file holds at the rate so far.
    void Make(std::size_t bytes, std::int64_t position) {
        if (carving_ && carving_->Fits(bytes))
            return;
        carving_.reset();
        const double left = static_cast<double>(std::max<std::int64_t>(fileSize_ - position, 0));
        const double perByte = static_cast<double>(read_) / static_cast<double>(std::max<std::int64_t>(position, 1));
        // A quarter more, for shorter records in the rest of the file and a header per line.
        const double records = left * perByte * 1.25;
        const double room = records * static_cast<double>(sizeof(Record)) + static_cast<double>(bytes) + 65536.0;
        carving_.emplace(static_cast<std::size_t>(std::min(room, 1e15)));
    }
    std::size_t Remaining(const std::string& name) const {
        const auto it = remaining_.find(name);
        return it == remaining_.end() ? 0 : it->second;
    }
    // Every line read so far gets the room for all its records, and so do the lines to come, when
    // they start; `current` is the line of the record just read, which is not staged yet. The staged
    // records count with their line.
    void CountRest(std::vector<TLineData>& lines, int current) {
        counted_ = true;
        remaining_ = countRest_();
        std::size_t bytes = 0;
        const auto piece = [](std::size_t records) {
            return records > 0 ? Utils::Memory::Carving::PieceBytes(records * sizeof(Record)) : 0;
        };
        std::unordered_map<std::string, std::size_t> rooms;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const List& list = lines[i].*member_;
            const std::size_t room = list.size() + (static_cast<int>(i) == current ? 1 : 0) +
                                     (static_cast<int>(i) == line_ ? staged_.size() : 0) + Remaining(lines[i].name);
            rooms[lines[i].name] = room;
            if (room > list.capacity())
                bytes += piece(room);
        }
        for (const auto& [name, records] : remaining_)
            if (rooms.find(name) == rooms.end())
                bytes += piece(records);
        carving_.reset();
        carving_.emplace(bytes);
        for (TLineData& line : lines)
            Reserve(line.*member_, rooms[line.name]);
    }

    List TLineData::*member_;
    std::int64_t fileSize_;
    Counter countRest_;
    std::vector<Record> staged_;
    int line_ = -1;
    std::size_t read_ = 0;  // records moved so far
    bool counted_ = false;
    std::unordered_map<std::string, std::size_t> remaining_;
    std::optional<Utils::Memory::Carving> carving_;
};

// No line of its own for a record that is not one: the line that the refused record made goes.
template <class Stage>
void ForgetMadeLine(bool made, std::vector<TLineData>& lines, LineFinder& finder, Stage& stage) {
    if (!made)
        return;
    lines.pop_back();
    finder.Forget();
    stage.Drop();
}

// "line 4", "lines 3 and 5", "lines 3, 5, 9 and 2 more".
std::string LineListText(const std::vector<std::int32_t>& shown, std::int32_t count) {
    std::string text = shown.size() == 1 && count == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i > 0)
            text += i + 1 == shown.size() && static_cast<std::int32_t>(shown.size()) == count ? " and " : ", ";
        text += std::to_string(shown[i]);
    }
    if (count > static_cast<std::int32_t>(shown.size()))
        text += " and " + std::to_string(count - static_cast<std::int32_t>(shown.size())) + " more";
    return text;
}

// How many lines are named in a message: enough to find the first of them.
constexpr std::size_t LinesNamed = 10;

// Records of the type read that were not taken: counted, the first of them named. `one` and
// `many` end "<n> record(s) ..." in a file that gave records, `reason` and `reasons` name the
// refusal among the lines of a file that gave none.
class RefusedRecords {
public:
    RefusedRecords(const char* one, const char* many, const char* reason, const char* reasons)
        : one_(one), many_(many), reason_(reason), reasons_(reasons) {}
    void Note(std::int32_t lineNumber) {
        if (shown_.size() < LinesNamed)
            shown_.push_back(lineNumber);
        ++count_;
    }
    std::int32_t Count() const { return count_; }
    const std::vector<std::int32_t>& Shown() const { return shown_; }
    const char* Reason() const { return count_ == 1 ? reason_ : reasons_; }
    void Report(const std::string& path) const {
        if (count_ == 0)
            return;
        GetMessageSink().ShowWarning(path + ": " + Utils::CountText(count_, "record", "records") + " " +
                                     (count_ == 1 ? one_ : many_) + " (" + LineListText(shown_, count_) + ")");
    }

private:
    const char* one_;
    const char* many_;
    const char* reason_;
    const char* reasons_;
    std::vector<std::int32_t> shown_;
    std::int32_t count_ = 0;
};

// Lines that are neither header records nor records of the type read, by what they begin with, for
// the message of a file that gave no record at all.
class IgnoredLines {
public:
    void Note(std::string_view line, std::int32_t lineNumber) {
        if (line.find_first_not_of(" \t\r\x1a") == std::string_view::npos || line.starts_with("EOF") ||
            line.starts_with("eof"))
            return;
        const char c = line[0];
        if (c == 'S' || c == 'R' || c == 'X')
            ++typed_[c == 'S' ? 0 : (c == 'R' ? 1 : 2)];
        else if (c == ' ' || c == '\t')
            ++blank_;
        else
            ++other_;
        if (shown_.size() < LinesNamed)
            shown_.push_back(lineNumber);
        ++count_;
    }
    // "<path>: no relation records read; 3 lines ignored (2 are S records, 1 begins with a blank;
    // lines 4, 7 and 9)"; records of the type read that were refused count among them, and the
    // first lines of all are named.
    void Report(const std::string& path, const char* kind, std::initializer_list<const RefusedRecords*> refused) const {
        int count = count_;
        std::vector<std::int32_t> shown = shown_;
        std::string reasons;
        const auto add = [&reasons](int n, const std::string& why) {
            if (n == 0)
                return;
            reasons += (reasons.empty() ? "" : ", ") + std::to_string(n) + " " + why;
        };
        for (const RefusedRecords* records : refused) {
            count += records->Count();
            shown.insert(shown.end(), records->Shown().begin(), records->Shown().end());
            add(records->Count(), records->Reason());
        }
        if (count == 0)
            return;
        for (int i = 0; i < 3; ++i) {
            const std::string type(1, "SRX"[i]);
            add(typed_[i], (typed_[i] == 1 ? "is an " : "are ") + type + (typed_[i] == 1 ? " record" : " records"));
        }
        add(blank_, blank_ == 1 ? "begins with a blank" : "begin with a blank");
        add(other_, other_ == 1 ? "begins with another character" : "begin with another character");
        // Each list holds the first lines of its kind, so the first of all are among them.
        std::sort(shown.begin(), shown.end());
        shown.resize(std::min(shown.size(), LinesNamed));
        GetMessageSink().ShowWarning(path + ": no " + kind + " records read; " +
                                     Utils::CountText(count, "line", "lines") + " ignored (" + reasons + "; " +
                                     LineListText(shown, count) + ")");
    }

private:
    int typed_[3] = {0, 0, 0};
    int blank_ = 0;
    int other_ = 0;
    int count_ = 0;
    std::vector<std::int32_t> shown_;
};

constexpr const char* ControlsOne = "not read: it holds a NUL byte or a control character";
constexpr const char* ControlsMany = "not read: they hold NUL bytes or control characters";
constexpr const char* ControlsReason = "holds a NUL byte or a control character";
constexpr const char* ControlsReasons = "hold NUL bytes or control characters";

std::size_t RecordsOf(const std::vector<TLineData>& lines) {
    std::size_t records = 0;
    for (const TLineData& line : lines)
        records += static_cast<std::size_t>(line.RecordCount());
    return records;
}

}  // namespace

TFileData::TFileData() : serial(serialCounter++) {}

void TFileData::ResetContent() {
    maxEasting = maxNorthing = -1e300;
    minEasting = minNorthing = 1e300;
    gridUnitFactor = sourceDepthFactor = depthTideFactor = 1.0;
    hundredthsCoords = false;
    firstTime = 1e300;
    lastTime = -1e300;
    firstDay = 99999;
    lastDay = 0;
    minSequence = 99999;
    maxSequence = 0;
    minLineNumber = 1e300;
    maxLineNumber = -1e300;
    linesSorted = false;
    skippedRecords = 0;
    firstSkippedLine = 0;
}

void TFileData::Clear() {
    headerLines.clear();
    lines.clear();
    name.clear();
    loaded = false;
    firstTime = 1e300;
    recType = NoRecordType;
}

std::unique_ptr<App::TDataSource> TFileData::OpenSource(bool report) {
    openProblem_.clear();
    App::FileAccessErrorHandler previous = App::SetFileAccessErrorHandler(
        [this](const std::string&, const std::string& message) { openProblem_ = message; });
    std::unique_ptr<App::TDataSource> source = App::OpenDataSourceFromText(fullPath, SPSLineWidth);
    App::SetFileAccessErrorHandler(std::move(previous));
    if (!source && report)
        ReportCannotOpen();
    return source;
}

void TFileData::ReportCannotOpen() const {
    GetMessageSink().ShowError("Cannot open " + fullPath + (openProblem_.empty() ? "" : "\n\n" + openProblem_));
}

bool TFileData::DetectRecordType() {
    std::unique_ptr<App::TDataSource> source = OpenSource(false);
    if (!source)
        return false;
    recType = 0;
    std::string_view line;
    // Every line counts, a short last record too.
    while (source->ReadLine(line) > 0) {
        if (!line.empty() && (line[0] == 'R' || line[0] == 'S' || line[0] == 'X')) {
            recType = line[0];
            break;
        }
    }
    return true;
}

std::int32_t CompareFilesByFirstShot(const TFileData& a, const TFileData& b) {
    if (a.firstDay != b.firstDay)
        return a.firstDay - b.firstDay;
    return a.firstTime < b.firstTime ? -1 : (a.firstTime > b.firstTime ? 1 : 0);
}

void TFileData::UpdateColumns() {
    auto configured = [](int column, int length, std::int32_t& outColumn, std::int32_t& outLength) {
        outColumn = ClampColumn(column);
        outLength = ClampLength(length, outColumn);
    };
    if (kind == 1) {
        configured(parms.kind1LineCol, parms.kind1LineLen, lineNumCol, lineNumLen);
        seqNumCol = seqNumLen = 1;
    } else if (kind == 2) {
        configured(parms.kind2LineCol, parms.kind2LineLen, lineNumCol, lineNumLen);
        seqNumCol = seqNumLen = 1;
    } else if (fileCategory == 3) {
        configured(parms.alineCol, parms.alineLen, lineNumCol, lineNumLen);
        configured(parms.seqCol, parms.seqLen, seqNumCol, seqNumLen);
    } else if (recType == 'S') {
        configured(parms.slineCol, parms.slineLen, lineNumCol, lineNumLen);
        configured(parms.seqCol, parms.seqLen, seqNumCol, seqNumLen);
    } else if (recType == 'R') {
        configured(parms.rlineCol, parms.rlineLen, lineNumCol, lineNumLen);
    } else if (recType == 'X') {
        lineNumCol = lineNumLen = seqNumCol = seqNumLen = 1;
        const bool rev1 = revision == Revision10;
        xSrcLineCol = std::min(std::max(parms.slineCol + (rev1 ? 12 : 16), 14), 29);
        xSrcLineLen = parms.slineLen;
        xRcvLineCol = std::min(std::max(parms.rlineCol + (rev1 ? 46 : 48), 48), 63);
        xRcvLineLen = parms.rlineLen;
    }
    if (revision == Revision21 && !parms.overrideV2Cols) {
        lineNumCol = 2;
        lineNumLen = 10;
        xSrcLineCol = 18;
        xSrcLineLen = 10;
        xRcvLineCol = 50;
        xRcvLineLen = 10;
    }
}

bool TFileData::ParsePointRecord(point_struct& point, std::string_view record, double& timeOfDay, bool microseconds,
                                 bool* numbers) {
    using namespace Fields;
    point.recordType = record.empty() ? '\0' : record[0];
    const double coordinateScale = hundredthsCoords ? 0.01 : 1.0;
    // Checked first, so that a refused record neither reads further nor widens the file's extent.
    if (numbers) {
        point.easting = CheckedReal(record, 47, 9, *numbers) * coordinateScale;
        point.northing = CheckedReal(record, 56, 10, *numbers) * coordinateScale;
        point.pointNumber =
            revision == Revision10 ? CheckedReal(record, 18, 8, *numbers) : CheckedReal(record, 12, 10, *numbers);
        if (!*numbers) {
            timeOfDay = 0.0;
            return false;
        }
    } else {
        point.easting = Real(record, 47, 9) * coordinateScale;
        point.northing = Real(record, 56, 10) * coordinateScale;
        point.pointNumber = revision == Revision10 ? Real(record, 18, 8) : Real(record, 12, 10);
    }
    maxEasting = std::max(maxEasting, point.easting);
    minEasting = std::min(minEasting, point.easting);
    maxNorthing = std::max(maxNorthing, point.northing);
    minNorthing = std::min(minNorthing, point.northing);
    point.attributes.resize(StoredAttributeCount);
    if (revision == Revision10) {
        point.pointIndex = std::max(IndexOfChar(At(record, 26)), 1);
        point.pointCode = Cut(record, 27, 2);
        point.attributes[0] = Real(record, 29, 4);
        point.attributes[1] = Real(record, 33, 4) * sourceDepthFactor;
        point.attributes[2] = Real(record, 37, 4);
        point.attributes[3] = Real(record, 41, 2);
        point.attributes[4] = Real(record, 43, 4) * depthTideFactor;
    } else {
        point.indexText = Cut(record, 23, 2);
        point.pointIndex = parms.twoDigitPointIndex ? Integer(record, 23, 2) : IndexOfChar(At(record, 24));
        point.pointCode = Cut(record, 25, 2);
        point.attributes[0] = Real(record, 27, 4);
        point.attributes[1] = Real(record, 31, 4) * sourceDepthFactor;
        point.attributes[2] = Real(record, 35, 4);
        point.attributes[3] = Real(record, 39, 2);
        point.attributes[4] = Real(record, 41, 6) * depthTideFactor;
    }
    point.attributes[5] = Real(record, 66, 6) * depthTideFactor;
    // Three and two digits: the narrow fields hold every value the columns can.
    point.dayOfYear = static_cast<std::int16_t>(Integer(record, 72, 3));
    point.hour = static_cast<std::int8_t>(Integer(record, 75, 2));
    point.minute = static_cast<std::int8_t>(Integer(record, 77, 2));
    point.seconds = Real(record, 79, microseconds ? 9 : 2);
    point.timed = true;
    point.preciseTime = microseconds;
    // A shot at 00:00:00 still lies on its day; only a record without any time counts as 0.
    point.SettleTime();
    // Whole seconds from 0 to 59; compared as reals first, since a field may hold any exponent.
    const bool valid = point.hour >= 0 && point.hour <= 23 && point.minute >= 0 && point.minute <= 59 &&
                       point.seconds > -1.0 && point.seconds < 60.0;
    const int wholeSeconds = valid ? static_cast<int>(point.seconds) : 0;
    timeOfDay = valid ? (point.hour * 3600 + point.minute * 60 + wholeSeconds) / 86400.0 : 0.0;
    point.relationMark = false;
    point.deleteMark = 0;
    return valid;
}

void TFileData::ParseRelationRecord(relation_struct& relation, std::string_view record, bool* numbers,
                                    RelationTexts* last) {
    using namespace Fields;
    // Texts of its own for a record read alone; built only then, as they cost more to clear than a
    // record to read.
    if (!last) {
        RelationTexts none;
        ParseRelationRecord(relation, record, numbers, &none);
        return;
    }
    RelationTexts& texts = *last;
    // Revision 2.1 numbers are checked as they are read; revision 1.0 writes receivers as integers,
    // so its fields are checked on their own. Receiver line names are text in both.
    bool whole = true;
    relation.tapeNumber.assign(Cut(record, 2, 6), texts.tape);
    relation.srcLineNumber = Real(record, xSrcLineCol, xSrcLineLen);
    if (revision == Revision10) {
        relation.fieldRecord = Integer(record, 8, 4);
        relation.recordIncrement = Integer(record, 12, 1);
        relation.instrumentCode = At(record, 13);
        relation.srcLineName.assign(Cut(record, 14, 16), texts.sourceLine);
        relation.srcPointNumber = Real(record, 30, 8);
        relation.srcPointIndex = Integer(record, 38, 1);
        relation.rcvLineNumber = Real(record, xRcvLineCol, xRcvLineLen);
        relation.fromChannel = Integer(record, 39, 4);
        relation.toChannel = Integer(record, 43, 4);
        relation.channelIncrement = Integer(record, 47, 1);
        relation.rcvLineName.assign(Cut(record, 48, 16), texts.receiverLine);
        relation.fromReceiver = Integer(record, 64, 8);
        relation.toReceiver = Integer(record, 72, 8);
        relation.rcvIndex = std::max(IndexOfChar(At(record, 80)), 1);
        if (numbers)
            whole = HoldsNumber(Cut(record, 30, 8)) && HoldsName(Cut(record, 48, 16)) &&
                    HoldsNumber(Cut(record, 64, 8)) && HoldsNumber(Cut(record, 72, 8));
    } else {
        const bool twoDigit = parms.twoDigitPointIndex;
        relation.fieldRecord = Integer(record, 8, 8);
        relation.recordIncrement = Integer(record, 16, 1);
        relation.instrumentCode = At(record, 17);
        relation.srcLineName.assign(Cut(record, 18, 10), texts.sourceLine);
        const int width = twoDigit ? 9 : 10;
        relation.srcPointNumber = numbers ? CheckedReal(record, 28, width, whole) : Real(record, 28, width);
        relation.srcPointIndex = twoDigit ? Integer(record, 37, 2) : Integer(record, 38, 1);
        // The usual columns as constants: the field is then read without a look at its width.
        relation.rcvLineNumber = xRcvLineCol == 50 && xRcvLineLen == 10 ? Real(record, 50, 10)
                                                                       : Real(record, xRcvLineCol, xRcvLineLen);
        if (numbers)
            whole = HoldsName(Cut(record, 50, 10)) && whole;
        relation.fromChannel = Integer(record, 39, 5);
        relation.toChannel = Integer(record, 44, 5);
        relation.channelIncrement = Integer(record, 49, 1);
        relation.rcvLineName.assign(Cut(record, 50, 10), texts.receiverLine);
        relation.fromReceiver = numbers ? CheckedReal(record, 60, width, whole) : Real(record, 60, width);
        relation.toReceiver = numbers ? CheckedReal(record, 70, width, whole) : Real(record, 70, width);
        relation.rcvIndex = twoDigit ? Integer(record, 79, 2) : std::max(IndexOfChar(At(record, 80)), 1);
    }
    relation.deleteMark = 0;
    if (numbers)
        *numbers = whole;
}

void TFileData::SettleRevision(App::TDataSource& source, int& sequence) {
    char firstType = 0;
    revision = DetectRevision(source, sequence, firstType);
    if (revisionOverride == Revision10 || revisionOverride == Revision21)
        revision = revisionOverride;
    if (revision == RevisionUnknown && revisionForAll &&
        (*revisionForAll == Revision10 || *revisionForAll == Revision21))
        revision = *revisionForAll;
    if (revision == RevisionUnknown && !revisionMap.empty()) {
        const int remembered = revisionMap[fullPath];
        if (remembered == Revision10 || remembered == Revision21)
            revision = remembered;
    }
    if (revision == RevisionUnknown) {
        if (IRevisionResolver* resolver = GetRevisionResolver()) {
            int forAll = -1;
            const int answer = resolver->AskRevision(fullPath, forAll);
            revision = answer == Revision10 ? Revision10 : Revision21;
            if (revisionForAll)
                *revisionForAll = forAll == Revision10 || forAll == Revision21 ? forAll : -1;
        }
    }
    if (!revisionMap.empty() && revision != RevisionUnknown)
        revisionMap[fullPath] = revision;
    UpdateColumns();
}

void ReadingFactors::Interpret(std::string_view record) {
    if (record.starts_with("H201")) {
        const double value = Fields::Real(record, 33, 24);
        if (value == 0.0) {
            gridUnitFactor = 1.0;
        } else if (value == 0.01) {
            gridUnitFactor = 1.0;
            hundredthsCoords = true;
        } else {
            gridUnitFactor = value;
        }
    } else if (record.starts_with("H26 Depth/tide units")) {
        UnitFactor(record, 22, depthTideFactor);
    } else if (record.starts_with("H26 Source depth units")) {
        UnitFactor(record, 24, sourceDepthFactor);
    }
}

void TFileData::InterpretHeader(std::string_view record) {
    ReadingFactors factors{gridUnitFactor, hundredthsCoords, sourceDepthFactor, depthTideFactor};
    factors.Interpret(record);
    gridUnitFactor = factors.gridUnitFactor;
    hundredthsCoords = factors.hundredthsCoords;
    sourceDepthFactor = factors.sourceDepthFactor;
    depthTideFactor = factors.depthTideFactor;
}

bool TFileData::FinishRead(App::TDataSource& source, bool cancelled) {
    if (cancelled || source.HasError()) {
        if (!cancelled)
            GetMessageSink().ShowError(source.GetErrorText());
        lines.clear();
        headerLines.clear();
        return false;
    }
    return true;
}

template <class OnRecord>
bool TFileData::ReadRecords(App::TDataSource& source, IReadProgress* progress, bool interpretHeaders,
                            OnRecord&& onRecord) {
    const std::size_t width = static_cast<std::size_t>(SPSLineWidth);
    std::int32_t lineCount = 0;
    std::string_view raw;
    while (source.ReadLine(raw) > 0) {
        ++lineCount;
        if (progress && lineCount % ProgressStep == 0 && !progress->Progress(source.GetPosition(), source.FileSize))
            return false;
        const std::string_view line = raw.substr(0, std::min(raw.size(), width));
        if (line.empty())
            continue;
        if (line[0] == 'H') {
            headerLines.emplace_back(line);
            if (interpretHeaders)
                InterpretHeader(line);
            continue;
        }
        onRecord(line, lineCount);
    }
    return true;
}

TLineData& TFileData::StartLine(const std::string& lineName) {
    TLineData& created = lines.emplace_back();
    created.owner = this;
    created.posInFile = static_cast<std::int32_t>(lines.size() - 1);
    created.name = lineName;
    created.filePath = fullPath;
    created.recordType = recType;
    created.fileType = fileType;
    created.fileCategory = fileCategory;
    created.revision = revision;
    created.drawColour = drawColour;
    return created;
}

bool TFileData::ReadPointFile(IReadProgress* progress) {
    ResetContent();
    std::unique_ptr<App::TDataSource> source = OpenSource(true);
    if (!source)
        return false;
    int sequence = -1;
    SettleRevision(*source, sequence);
    headerLines.clear();
    lines.clear();

    const bool rev1 = revision == Revision10;
    const int nameWidth = rev1 ? 16 : 10;
    const auto isRecord = [](std::string_view line) { return IsPointType(line[0]) && line.size() >= CoordinatesEnd; };
    RunStage<point_struct, PointList> stage(&TLineData::points, source->FileSize,
                                            [&] { return CountRestByLine(*source, isRecord, 2, nameWidth); });
    std::string held;  // a record kept while the rest of the file is counted
    int micro = -1;  // not yet settled
    LineFinder finder;
    bool switched = false;
    RefusedRecords shortRecords("too short to hold its coordinates not read",
                                "too short to hold their coordinates not read",
                                "is too short to hold its coordinates", "are too short to hold their coordinates");
    RefusedRecords malformed(
        "not read: its line name is blank or its point number or coordinates are not numbers",
        "not read: their line names are blank or their point numbers or coordinates are not numbers",
        "does not read as a record", "do not read as records");
    RefusedRecords controls(ControlsOne, ControlsMany, ControlsReason, ControlsReasons);
    // A refused record that holds a NUL byte or a control character is reported as such: that is
    // what a user would look for. Whether the line reader cut it at a NUL byte is asked as the
    // record is read, since counting the rest of the file moves the source on.
    bool cutAtZero = false;
    const auto refuse = [&](RefusedRecords& why, std::string_view line, std::int32_t lineCount) {
        (HoldsControl(line, cutAtZero) ? controls : why).Note(lineCount);
    };
    IgnoredLines ignored;

    const bool cancelled = !ReadRecords(*source, progress, true, [&](std::string_view line, std::int32_t lineCount) {
        if (!IsPointType(line[0])) {
            ignored.Note(line, lineCount);
            return;
        }
        cutAtZero = source->LineCutAtZero();
        // A record cut before its northing (a file cut short, a broken line) would become a point at 0 / 0.
        if (line.size() < CoordinatesEnd) {
            refuse(shortRecords, line, lineCount);
            return;
        }
        if (!IsPointType(recType)) {
            // A cleared object read again: the first record tells.
            recType = line[0];
            fileType = FileTypeOf(recType);
            UpdateColumns();
        }
        if (micro < 0)
            micro = Fields::At(line, 81) == '.' ? 1 : 0;
        bool made = false;
        const int current = finder.Find(
            Fields::Cut(line, 2, nameWidth),
            [&](const std::string& name) {
                const int position = static_cast<int>(lines.size());
                made = true;
                TLineData& created = StartLine(name);
                created.gridUnitFactor = gridUnitFactor;
                created.preciseSeconds = micro == 1;
                created.firstRecord.assign(line);
                created.lineNumber = Fields::Real(line, lineNumCol, lineNumLen);
                created.sequence = recType == 'S' ? Fields::Integer(line, seqNumCol, seqNumLen) : 0;
                created.sorted = true;
                return position;
            },
            switched, HoldsName);
        if (current < 0) {
            refuse(malformed, line, lineCount);
            return;
        }
        if (stage.WillCount(lines, current)) {
            held.assign(line);
            line = held;
        }
        stage.Start(lines, current, source->GetPosition());
        TLineData& target = lines[static_cast<std::size_t>(current)];
        std::vector<point_struct>& staged = stage.Staged();
        point_struct& point = staged.emplace_back();
        const std::size_t count = stage.Count(lines);
        point.posInLine = static_cast<std::int32_t>(count - 1);
        point.fileLineNumber = lineCount;
        double timeOfDay = 0.0;
        bool numbers = true;
        if (!ParsePointRecord(point, line, timeOfDay, micro == 1, &numbers)) {
            staged.pop_back();
            if (!numbers) {
                refuse(malformed, line, lineCount);
                ForgetMadeLine(made, lines, finder, stage);
                return;
            }
            if (skippedRecords++ == 0)
                firstSkippedLine = lineCount;
            return;
        }
        if (count == 1) {
            target.firstPoint = target.lastPoint = target.minPoint = target.maxPoint = point.pointNumber;
        } else {
            target.lastPoint = point.pointNumber;
            target.minPoint = std::min(target.minPoint, point.pointNumber);
            target.maxPoint = std::max(target.maxPoint, point.pointNumber);
        }
        if (timeOfDay != 0.0) {
            const std::int32_t day = point.dayOfYear;
            if (day < target.firstDay) {
                target.firstDay = day;
                target.firstTime = timeOfDay;
            }
            if (day > target.lastDay) {
                target.lastDay = day;
                target.lastTime = timeOfDay;
            }
            if (day == target.firstDay)
                target.firstTime = std::min(target.firstTime, timeOfDay);
            if (day == target.lastDay)
                target.lastTime = std::max(target.lastTime, timeOfDay);
        }
        if (const point_struct* before = target.sorted ? stage.BeforeLast(lines) : nullptr) {
            const point_struct& last = *before;
            if (recType == 'S')
                target.sorted = !(point.timeOfYear < last.timeOfYear);
            else
                target.sorted = !(point.pointNumber < last.pointNumber ||
                                  (point.pointNumber == last.pointNumber && point.pointIndex < last.pointIndex));
        }
    });
    stage.Finish(lines, source->GetPosition());
    if (!FinishRead(*source, cancelled))
        return false;
    source.reset();
    if (RecordsOf(lines) == 0) {
        ignored.Report(fullPath, "source or receiver", {&controls, &malformed, &shortRecords});
    } else {
        controls.Report(fullPath);
        shortRecords.Report(fullPath);
        malformed.Report(fullPath);
    }
    // Every line once, also those that were taken up again after another line.
    for (TLineData& line : lines)
        SummariseLine(line);
    SortLines(1);
    if (skippedRecords > 0)
        GetMessageSink().ShowWarning(fullPath + ": " + Utils::CountText(skippedRecords, "record", "records") +
                                     " with an impossible time of day skipped (the first on line " +
                                     std::to_string(firstSkippedLine) + ")");
    return true;
}

bool TFileData::ReadRelationFile(IReadProgress* progress) {
    const double keptFirstTime = firstTime;
    ResetContent();
    firstTime = keptFirstTime;
    std::unique_ptr<App::TDataSource> source = OpenSource(true);
    if (!source)
        return false;
    int sequence = -1;
    SettleRevision(*source, sequence);
    headerLines.clear();
    lines.clear();

    const bool rev1 = revision == Revision10;
    const int nameColumn = rev1 ? 14 : 18;
    const int nameWidth = rev1 ? 16 : 10;
    const auto isRecord = [](std::string_view line) { return line[0] == 'X'; };
    RunStage<relation_struct, RelationList> stage(&TLineData::relations, source->FileSize,
                                                  [&] { return CountRestByLine(*source, isRecord, nameColumn, nameWidth); });
    std::string held;  // a record kept while the rest of the file is counted
    IgnoredLines ignored;
    RefusedRecords malformed("not read: a line name is blank or its point number or receivers are not numbers",
                             "not read: line names are blank or their point numbers or receivers are not numbers",
                             "does not read as a record", "do not read as records");
    RefusedRecords controls(ControlsOne, ControlsMany, ControlsReason, ControlsReasons);
    bool cutAtZero = false;  // as in ReadPointFile
    const auto refuse = [&](std::string_view line, std::int32_t lineCount) {
        (HoldsControl(line, cutAtZero) ? controls : malformed).Note(lineCount);
    };
    LineFinder finder;
    bool switched = false;
    // The previous record's shot; a new shot starts when either differs.
    double previousPoint = -32767.0;
    std::int32_t previousIndex = -32767;
    RelationTexts lastTexts;

    const bool cancelled = !ReadRecords(*source, progress, false, [&](std::string_view line, std::int32_t lineCount) {
        if (line[0] != 'X') {
            ignored.Note(line, lineCount);
            return;
        }
        cutAtZero = source->LineCutAtZero();
        bool made = false;
        const int current = finder.Find(
            Fields::Cut(line, nameColumn, nameWidth),
            [&](const std::string& name) {
                const int position = static_cast<int>(lines.size());
                made = true;
                TLineData& created = StartLine(name);
                created.lineNumber = Fields::Real(line, xSrcLineCol, xSrcLineLen);
                created.sequence = std::max(sequence, 0);
                created.firstTime = 1e300;
                created.shotCount = 0;
                return position;
            },
            switched, HoldsName);
        if (current < 0) {
            refuse(line, lineCount);
            return;
        }
        if (switched) {
            previousPoint = -32767.0;
            previousIndex = -32767;
        }
        if (stage.WillCount(lines, current)) {
            held.assign(line);
            line = held;
        }
        stage.Start(lines, current, source->GetPosition());
        TLineData& target = lines[static_cast<std::size_t>(current)];
        std::vector<relation_struct>& staged = stage.Staged();
        relation_struct& relation = staged.emplace_back();
        relation.posInLine = static_cast<std::int32_t>(stage.Count(lines) - 1);
        relation.fileLineNumber = lineCount;
        bool numbers = true;
        ParseRelationRecord(relation, line, &numbers, &lastTexts);
        if (!numbers) {
            staged.pop_back();
            refuse(line, lineCount);
            ForgetMadeLine(made, lines, finder, stage);
            return;
        }
        // Fractional shot points (151.5) are compared whole, not by their integer part.
        if (relation.srcPointNumber != previousPoint || relation.srcPointIndex != previousIndex)
            ++target.shotCount;
        previousPoint = relation.srcPointNumber;
        previousIndex = relation.srcPointIndex;
    });
    stage.Finish(lines, source->GetPosition());
    if (!FinishRead(*source, cancelled))
        return false;
    if (RecordsOf(lines) == 0) {
        ignored.Report(fullPath, "relation", {&controls, &malformed});
    } else {
        controls.Report(fullPath);
        malformed.Report(fullPath);
    }
    return true;
}

void TFileData::SummariseLines() {
    if (!lines.empty())
        SummariseLine(lines.back());
}

void TFileData::SummariseLine(TLineData& line) {
    if (line.firstTime == 1e300) {
        line.firstDay = line.lastDay = 0;
        line.firstTime = line.lastTime = 0.0;
    }
    if (!line.sorted)
        line.SortPoints();
    UpdateSummary(line);
    line.ComputeWaypointBearing(headerLines);
    line.ComputeCodeBearings();
    line.ResetQCRange();
    // Records skipped for their time leave a reserve worth giving back on a large line.
    if (line.points.capacity() > line.points.size() + line.points.size() / 8 + 16)
        line.points.shrink_to_fit();
}

void TFileData::UpdateSummary(const TLineData& line) {
    if (line.firstDay < firstDay) {
        firstDay = line.firstDay;
        firstTime = line.firstTime;
    }
    if (line.lastDay > lastDay) {
        lastDay = line.lastDay;
        lastTime = line.lastTime;
    }
    if (line.firstDay == firstDay)
        firstTime = std::min(firstTime, line.firstTime);
    if (line.lastDay == lastDay)
        lastTime = std::max(lastTime, line.lastTime);
    minLineNumber = std::min(minLineNumber, line.lineNumber);
    maxLineNumber = std::max(maxLineNumber, line.lineNumber);
    minSequence = std::min(minSequence, line.sequence);
    maxSequence = std::max(maxSequence, line.sequence);
}

void TFileData::SortLines(int mode) {
    if (mode == 1 || mode == 3) {
        if (recType == 'R')
            std::sort(lines.begin(), lines.end(), LineNumberLess);
        else
            std::sort(lines.begin(), lines.end(), FirstTimeLess);
        linesSorted = true;
    }
    if (mode == 2 || mode == 3)
        for (TLineData& line : lines)
            line.SortPoints();
}

bool TFileData::Open(SPSFileData_parms_struct openParms, const std::map<std::string, int>& revisions, int* forAll) {
    parms = std::move(openParms);
    if (&revisions != &revisionMap)
        revisionMap = revisions;
    revisionForAll = forAll;
    recType = parms.recordType;
    // The folder of an earlier use of the object never leaks into this one.
    dirName = parms.folder;
    if (!parms.fileName.empty())
        name = parms.fileName;
    if (dirName.empty())
        SplitFileText(name, dirName, name);
    fullPath = JoinPath(dirName, name);

    if (recType != 'S' && recType != 'R' && recType != 'X') {
        if (!DetectRecordType()) {
            ReportCannotOpen();
            return false;
        }
        if (recType == 0) {
            GetMessageSink().ShowError("file " + fullPath + "\n\ndoes not contain valid record type (S, R or X)");
            return false;
        }
    }
    fileType = FileTypeOf(recType);
    searchRec = Utils::GetFileAttr(fullPath);
    kind = parms.fileKind;
    fileCategory = parms.category;
    isShown = parms.shown;
    drawColour = parms.colour;
    lines.clear();
    unsaved = false;

    if (parms.openMode == 1) {
        loaded = readOk = recType == 'X' ? ReadRelationFile(parms.progress) : ReadPointFile(parms.progress);
        return readOk;
    }
    if (parms.openMode != 2)
        return false;

    // A new file in a reused object starts without the old file's headers and ranges.
    headerLines.clear();
    ResetContent();
    const std::string givenName = name;
    std::error_code error;
    for (int counter = 1; !parms.overwrite && std::filesystem::exists(fullPath, error); ++counter) {
        name = givenName + "_" + std::to_string(counter);
        fullPath = JoinPath(dirName, name);
    }
    // "x" keeps a file that appears meanwhile.
    std::FILE* file = std::fopen(fullPath.c_str(), parms.overwrite ? "w" : "wx");
    if (!file) {
        Utils::ShowFileAccessError(fullPath);
        return false;
    }
    std::fclose(file);
    searchRec = Utils::GetFileAttr(fullPath);
    revision = -1;
    readOk = true;
    return true;
}

bool TFileData::Reload(IReadProgress* progress) {
    if (recType != 'S' && recType != 'R' && recType != 'X') {
        // A cleared object keeps its path but not its record type.
        const bool opened = DetectRecordType();
        if (!opened || recType == 0) {
            if (opened)
                GetMessageSink().ShowError("file " + fullPath + "\n\ndoes not contain valid record type (S, R or X)");
            else
                ReportCannotOpen();
            loaded = readOk = false;
            return false;
        }
        fileType = FileTypeOf(recType);
    }
    loaded = readOk = recType == 'X' ? ReadRelationFile(progress) : ReadPointFile(progress);
    unsaved = false;
    return readOk;
}

}  // namespace Domain::SPS
