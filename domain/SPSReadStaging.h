#pragma once
// What the point and relation file readers share to put each record in its line: the line finder,
// the count of the rest of a file and the staging of a line's run of records.
#include "app/CarvedMemory.h"
#include "app/DataSource.h"
#include "app/FileAccessError.h"
#include "app/FreshMemory.h"
#include "domain/SPSFields.h"
#include "domain/SPSLineData.h"
#include "domain/SPSUtils.h"
#include "domain/TextPool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Domain::SPS::Reading {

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

// The records still to come in a run of one line name, from a line start of a plain file on, found
// from a few lines looked at ahead instead of a read up to the run's end: a long run (a file of a few
// long lines) then gets its room at once, and the rest of the file is not counted. The looks go out
// in steps that double, then halve the step in which the run ends; between two looks that meet the
// run's name, the lines are taken to be the run's. The answer is an estimate with a small margin,
// which the reader may yet find short (it counts the rest of the file then); none for an archive
// member, or when the file cannot be looked at so.
template <class IsRecord>
class RunEnds {
public:
    using Open = std::function<std::unique_ptr<App::TDataSource>()>;
    // Bytes looked at for one line: the rest of the line met there and the line after it.
    static constexpr std::int64_t Window = 1024;

    RunEnds(Open open, IsRecord isRecord, int nameColumn, int nameWidth)
        : open_(std::move(open)), isRecord_(std::move(isRecord)), nameColumn_(nameColumn), nameWidth_(nameWidth) {}

    // The run of `name` holds `runRecords` records in the `runBytes` bytes before `from`.
    std::optional<std::size_t> RecordsAhead(std::string_view name, std::int64_t from, std::int64_t runBytes,
                                            std::size_t runRecords) {
        if (runRecords == 0 || runBytes <= 0)
            return std::nullopt;
        // Nothing the looks meet is the user's business: the read itself reports a file it cannot read.
        App::ThreadFileAccessErrorScope quiet([](const std::string&, const std::string&) {});
        if (!source_) {
            if (tried_)
                return std::nullopt;
            tried_ = true;
            source_ = open_();
            if (!source_ || source_->IsZipMember()) {
                source_.reset();
                return std::nullopt;
            }
        }
        const std::int64_t size = source_->FileSize;
        if (from >= size)
            return 0;
        std::int64_t lo = from, hi = size;
        for (std::int64_t step = std::max(runBytes, 4 * Window); from + step < size; step *= 2) {
            const Look look = At(name, from + step);
            if (look == Look::Failed)
                return std::nullopt;
            if (look == Look::Other) {
                hi = from + step;
                break;
            }
            lo = from + step;
        }
        while (hi - lo > Window / 8) {
            const std::int64_t middle = lo + (hi - lo) / 2;
            const Look look = At(name, middle);
            if (look == Look::Failed)
                return std::nullopt;
            (look == Look::Same ? lo : hi) = middle;
        }
        // The run ends before the first line after hi. A little more, for lines a little shorter than
        // those read so far.
        const double records = static_cast<double>(hi - from) * static_cast<double>(runRecords) /
                               static_cast<double>(runBytes);
        return static_cast<std::size_t>(records * (1.0 + 1.0 / 128.0)) + 32;
    }

private:
    enum class Look { Same, Other, Failed };

    // Whether the first line that starts after `offset` is a record of the run; a line longer than
    // the window counts as another.
    Look At(std::string_view name, std::int64_t offset) {
        const std::int64_t end = std::min(offset + Window, source_->FileSize);
        if (!source_->LimitTo(offset, end))
            return Look::Failed;
        std::string_view line;
        // The line met at the offset, whole or in part.
        if (source_->ReadLine(line) <= 0)
            return source_->HasError() ? Look::Failed : Look::Other;
        if (source_->ReadLine(line) <= 0)
            return source_->HasError() ? Look::Failed : Look::Other;
        // Cut by the window's end, unless the file ends there.
        if (source_->GetPosition() >= end && end < source_->FileSize)
            return Look::Other;
        line = line.substr(0, std::min<std::size_t>(line.size(), SPSLineWidth));
        return !line.empty() && isRecord_(line) && Fields::Cut(line, nameColumn_, nameWidth_) == name ? Look::Same
                                                                                                       : Look::Other;
    }

    Open open_;
    IsRecord isRecord_;
    int nameColumn_;
    int nameWidth_;
    std::unique_ptr<App::TDataSource> source_;
    bool tried_ = false;
};

// A read in one pass. The records of the line being read go to a list of their own, no larger than
// the cache holds, which every run of records reuses; when a record of another line comes, or the
// file ends, they move to their line's list, which then takes exactly their room, carved from a
// block (app/CarvedMemory.h) in the order the lines are met. A block is sized from the bytes left to
// read and the records per byte so far, is only mapped where written, gives back what it does not
// hold when the read ends, and is followed by another if it proves too small.
//
// That holds while each line's records follow one another and fit the staging list. A run of one
// line that outgrows the staging list (a few long lines) gets the room of the records its run still
// holds from a look ahead in the file (RunEnds), and its records are made in its list from then on.
// When a line is taken up again (lines read in time order, shot by several crews), when a run
// outgrows that room, or when the file cannot be looked at ahead (an archive member), the rest of the
// file is counted once, as a quick pass over its names, and every line gets its whole room from
// there on: records are made in their line's list from then on, and nothing grows. A long run staged
// whole would cost a second list of its size in fresh memory, and moving it out of the cache.
//
// While every run of a line new to the read has had one length, no more than the staging holds (a
// survey of equal lines), a new line gets the room of that length at its start and its records are
// made in its list instead of being staged and moved. The first run of another length, or a new line
// that is not kept, ends that for the rest of the read: at most one line keeps more room than its
// records take.
//
// With Ordered, the stage also keeps the current line's record count and the record before the last
// one made, for a reader that checks the order of its records; a reader that does not pays nothing
// for them.
template <class Record, class List, bool Ordered = false>
class RunStage {
public:
    using Counter = std::function<std::unordered_map<std::string, std::size_t>()>;
    // The records still to come in the run of a name from a position on, given the records and bytes
    // of the run so far (RunEnds::RecordsAhead); none when unknown.
    using Prober = std::function<std::optional<std::size_t>(std::string_view name, std::int64_t from,
                                                            std::int64_t runBytes, std::size_t runRecords)>;
    // Records staged at most: a run that outgrows them has the rest of the file counted, and moves on.
    static constexpr std::size_t StageRecords = (std::size_t{1} << 20) / sizeof(Record);

    RunStage(List TLineData::*member, std::int64_t fileSize, Counter countRest, Prober probe)
        : member_(member), fileSize_(fileSize), countRest_(std::move(countRest)), probe_(std::move(probe)) {
        staged_.reserve(StageRecords);
    }

    // The records from here on are those of lines[line]; `position` is the bytes read so far, up to
    // and including the line's next record.
    void Start(std::vector<TLineData>& lines, int line, std::int64_t position) {
        const std::int64_t before = before_;
        before_ = position;
        if (line == line_) {
            // The same line: no line was made since the last record, so list_ still stands.
            if (staged_.size() < StageRecords)
                return;
            if (!counted_ && !RoomAhead(lines, position))
                CountRest(lines, line);
            Flush(lines, position);
            return;
        }
        Flush(lines, position);
        if (line_ >= 0 && !lookedAhead_.empty() && lookedAhead_.back() == line_)
            GiveBackMargin(lines[static_cast<std::size_t>(line_)].*member_);
        EndRun(lines);
        line_ = line;
        runFrom_ = before;
        List& list = lines[static_cast<std::size_t>(line)].*member_;
        list_ = &list;
        newRun_ = list.empty();
        if (!counted_ && !list.empty()) {
            CountRest(lines, line);
        } else if (counted_ && list.capacity() == 0) {
            Reserve(list, Remaining(lines[static_cast<std::size_t>(line)].name));
        } else if (!counted_ && runLength_ > 0) {
            // Every run of a new line so far has had this length.
            Make(lines, runLength_ * sizeof(Record), position);
            Reserve(list, runLength_);
        }
        if constexpr (Ordered)
            count_ = list.size();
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
    // A new empty record of the current line, the last of its records. Once the line's list has the
    // room of the records to come (the rest of the file counted, its run looked at ahead, or the
    // length of the runs before it), the record is made there: it then needs no move.
    Record& Add() {
        List& list = *list_;
        if (staged_.empty() && list.size() < list.capacity()) {
            Record& made = list.emplace_back();
            if constexpr (Ordered) {
                ++count_;
                previous_ = &made != list.data() ? &made - 1 : nullptr;
            }
            return made;
        }
        Record& made = staged_.emplace_back();
        if constexpr (Ordered) {
            ++count_;
            previous_ = &made != staged_.data() ? &made - 1 : (list.empty() ? nullptr : &list.back());
        }
        return made;
    }
    // The record Add made last is not kept. Add makes a record in the line's list only while nothing
    // is staged, so the record is the last staged one, if any, else the list's last.
    void RemoveLast() {
        if constexpr (Ordered)
            --count_;
        if (staged_.empty())
            list_->pop_back();
        else
            staged_.pop_back();
    }
    // The records of the current line so far.
    std::size_t Count() const
        requires Ordered
    {
        return count_;
    }
    // The record of the current line before the one Add made last, or null.
    const Record* BeforeLast() const
        requires Ordered
    {
        return previous_;
    }
    // The current line, which holds no record, goes. The room it may have had is not given to lines
    // to come.
    void Drop() {
        runEnded_ = true;
        runLength_ = 0;
        staged_.clear();
        line_ = -1;
        list_ = nullptr;
        count_ = 0;
    }
    // The staged records into their line's list, the block's spare room back to the system. A line
    // whose look ahead took in another line's records as well gives back the room it did not fill; the
    // others keep their margin's room, its pages given back.
    void Finish(std::vector<TLineData>& lines, std::int64_t position) {
        Flush(lines, position);
        line_ = -1;
        list_ = nullptr;
        count_ = 0;
        for (const int line : lookedAhead_) {
            List& list = lines[static_cast<std::size_t>(line)].*member_;
            if (list.capacity() > list.size() + list.size() / 8 + 16)
                list.shrink_to_fit();
            else
                GiveBackMargin(list);
        }
        carving_.reset();
    }

private:
    void Flush(std::vector<TLineData>& lines, std::int64_t position) {
        if (line_ < 0 || staged_.empty())
            return;
        List& list = lines[static_cast<std::size_t>(line_)].*member_;
        const std::size_t count = staged_.size();
        if (list.capacity() - list.size() < count) {
            // Only a line read before the count grows, and only here: a run whose look ahead fell short
            // takes just the room of its records, since the rest of the file is counted should the
            // line come again.
            const std::size_t room = list.empty() || !counted_ ? list.size() + count
                                                               : std::max(list.size() + count, 2 * list.capacity());
            Make(lines, room * sizeof(Record), position);
            Reserve(list, room);
        }
        list.insert(list.end(), std::make_move_iterator(staged_.begin()), std::make_move_iterator(staged_.end()));
        staged_.clear();
    }
    // The room a look ahead gave beyond the records of its run was mapped in advance: its pages go
    // back as the run ends, so that the lines read after it do not pile up margins. The room stays
    // the line's, should the line come again.
    static void GiveBackMargin(const List& list) {
        Utils::Memory::GiveBackPages(list.data() + list.size(), (list.capacity() - list.size()) * sizeof(Record));
    }
    void Reserve(List& list, std::size_t room) {
        if (room <= list.capacity())
            return;
        const std::size_t held = list.size();
        list.reserve(room);
        Utils::Memory::MapInAdvance(list.data() + held, (room - held) * sizeof(Record));
    }
    // A block with room for `bytes` and the records the rest of the file holds at the rate so far.
    void Make(const std::vector<TLineData>& lines, std::size_t bytes, std::int64_t position) {
        if (carving_ && carving_->Fits(bytes))
            return;
        carving_.reset();
        std::size_t read = staged_.size();
        for (const TLineData& line : lines)
            read += (line.*member_).size();
        const double left = static_cast<double>(std::max<std::int64_t>(fileSize_ - position, 0));
        const double perByte = static_cast<double>(read) / static_cast<double>(std::max<std::int64_t>(position, 1));
        // A quarter more, for shorter records in the rest of the file and a header per line.
        const double records = left * perByte * 1.25;
        const double room = records * static_cast<double>(sizeof(Record)) + static_cast<double>(bytes) + 65536.0;
        carving_.emplace(static_cast<std::size_t>(std::min(room, 1e15)));
    }
    // The room of the records still to come in the current run, from a look ahead, for a line read
    // for the first time; false when the look tells nothing. `position` is as for Start.
    bool RoomAhead(std::vector<TLineData>& lines, std::int64_t position) {
        TLineData& target = lines[static_cast<std::size_t>(line_)];
        List& list = target.*member_;
        if (!probe_ || !newRun_)
            return false;
        // The run's records, in the line's list and staged, and the one just read.
        const std::size_t held = list.size() + staged_.size() + 1;
        const std::optional<std::size_t> more = probe_(target.name, position, position - runFrom_, held);
        if (!more)
            return false;
        const std::size_t room = held + *more;
        Make(lines, room * sizeof(Record), position);
        Reserve(list, room);
        lookedAhead_.push_back(line_);
        return true;
    }
    // The run of lines[line_] has ended: the length that new lines get their room for at their start.
    void EndRun(const std::vector<TLineData>& lines) {
        if (line_ < 0 || !newRun_ || (runEnded_ && runLength_ == 0))
            return;
        const std::size_t records = (lines[static_cast<std::size_t>(line_)].*member_).size();
        if (!runEnded_) {
            runEnded_ = true;
            runLength_ = records <= StageRecords ? records : 0;
        } else if (records != runLength_) {
            runLength_ = 0;
        }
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
    Prober probe_;
    std::vector<Record> staged_;
    int line_ = -1;
    List* list_ = nullptr;        // the list of lines[line_]
    std::size_t count_ = 0;       // records of the current line, moved and staged
    const Record* previous_ = nullptr;  // see BeforeLast
    std::int64_t before_ = 0;   // the position Start was last given
    std::int64_t runFrom_ = 0;  // where the current run's first record starts
    std::vector<int> lookedAhead_;  // lines whose room came from a look ahead
    bool newRun_ = false;           // the current run's line had no records before it
    // The length of every run of a new line so far, once one has ended; 0 when runs of other lengths
    // (or a new line not kept) have ended that.
    std::size_t runLength_ = 0;
    bool runEnded_ = false;  // a run of a new line has ended, or a new line was not kept
    bool counted_ = false;
    std::unordered_map<std::string, std::size_t> remaining_;
    std::optional<Utils::Memory::Carving> carving_;
};

// The code spans (TLineData::CodeSpan) of each line's points, noted in read order as the points are
// kept, so that the code bearings need no second pass over the points.
class CodeSpanNotes {
public:
    // Point `index` of lines[line] has code character `code`.
    void Note(std::size_t line, char code, std::size_t index) {
        if (line >= lines_.size())
            lines_.resize(line + 1);
        Line& notes = lines_[line];
        // Mostly the character of the line's previous point.
        if (notes.recent < notes.spans.size() && notes.spans[notes.recent].code == code) {
            notes.spans[notes.recent].last = index;
            return;
        }
        for (std::size_t i = 0; i < notes.spans.size(); ++i)
            if (notes.spans[i].code == code) {
                notes.spans[i].last = index;
                notes.recent = i;
                return;
            }
        notes.recent = notes.spans.size();
        notes.spans.push_back({code, index, index});
    }
    // The spans of lines[line]; null when none of its points was noted.
    const std::vector<TLineData::CodeSpan>* Of(std::size_t line) const {
        return line < lines_.size() && !lines_[line].spans.empty() ? &lines_[line].spans : nullptr;
    }

private:
    struct Line {
        std::vector<TLineData::CodeSpan> spans;
        std::size_t recent = 0;  // the span of the last point noted
    };
    std::vector<Line> lines_;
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

}  // namespace Domain::SPS::Reading
