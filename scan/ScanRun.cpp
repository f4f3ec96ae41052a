#include "scan/ScanRun.h"

#include "app/AtomicFileWriter.h"
#include "app/CsvText.h"
#include "app/PathUtils.h"
#include "app/SystemUtils.h"
#include "app/VectorUtils.h"
#include "app/WorkerSlots.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "domain/SPSReadHooks.h"
#include "project/OpenProjectState.h"
#include "project/ProjectParms.h"
#include "scan/FormatCheck.h"
#include "scan/Integrity.h"
#include "scan/RelationCheck.h"
#include "scan/RelationMarks.h"
#include "scan/ReportText.h"
#include "scan/ScanStop.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Scan {

using Domain::SPS::point_struct;
using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

namespace {

FileList Slots(App::OpenProjectState::FileSlots& slots, int count) {
    FileList files;
    if (!slots.IsAllocated()) return files;
    for (int i = 0; i < count && static_cast<std::size_t>(i) < slots.Size(); ++i) files.push_back(&slots[static_cast<std::size_t>(i)]);
    return files;
}

// Report and side files are text files with CR LF line ends. The pieces are written one after the
// other through a small buffer instead of being joined and converted first: a relation file's block
// of exceptions can run to hundreds of megabytes, and each whole copy of it costs fresh memory.
class TextFile {
public:
    TextFile(const std::string& path, const char* mode) : file_(std::fopen(path.c_str(), mode)) {}
    ~TextFile() {
        if (file_) std::fclose(file_);
    }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    bool Opened() const { return file_ != nullptr; }
    void Write(std::string_view piece) {
        if (!file_) return;
        while (!piece.empty()) {
            const std::size_t end = piece.find('\n');
            const std::size_t run = end == std::string_view::npos ? piece.size() : end;
            for (std::size_t done = 0; done < run;) {
                if (used_ == sizeof buffer_) Flush();
                const std::size_t n = std::min(run - done, sizeof buffer_ - used_);
                std::copy_n(piece.data() + done, n, buffer_ + used_);
                used_ += n;
                done += n;
            }
            if (end == std::string_view::npos) break;
            if (used_ + 2 > sizeof buffer_) Flush();
            buffer_[used_++] = '\r';
            buffer_[used_++] = '\n';
            piece.remove_prefix(end + 1);
        }
    }
    // Text whose line ends are CR LF already.
    void WriteAsIs(std::string_view piece) {
        if (!file_) return;
        if (piece.size() >= sizeof buffer_) {
            Flush();
            ok_ = ok_ && std::fwrite(piece.data(), 1, piece.size(), file_) == piece.size();
            return;
        }
        while (!piece.empty()) {
            if (used_ == sizeof buffer_) Flush();
            const std::size_t n = std::min(piece.size(), sizeof buffer_ - used_);
            std::copy_n(piece.data(), n, buffer_ + used_);
            used_ += n;
            piece.remove_prefix(n);
        }
    }
    // False when anything could not be written.
    bool Close() {
        if (!file_) return false;
        Flush();
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return closed && ok_;
    }

private:
    void Flush() {
        ok_ = ok_ && std::fwrite(buffer_, 1, used_, file_) == used_;
        used_ = 0;
    }
    std::FILE* file_;
    char buffer_[1 << 16];
    std::size_t used_ = 0;
    bool ok_ = true;
};

bool WriteText(const std::string& path, std::string_view text, const char* mode) {
    TextFile file(path, mode);
    file.Write(text);
    return file.Close();
}

bool AppendText(const std::string& path, const std::string& text) { return WriteText(path, text, "ab"); }
// The CSV side files come with their CR LF line ends: a line end inside a quoted name stays as it is.
// A side file is whole or not there: it is written under a temporary name and then renamed. A large
// one takes a while: it goes in pieces, and a stop seen before a piece leaves no file.
constexpr std::size_t SideFilePiece = std::size_t{64} << 10;
bool WriteNewCsv(const std::string& path, std::string_view text, ScanStop* stop = nullptr) {
    if (stop) stop->Enter(scan_phase::SideFiles);
    App::AtomicFileWriter writer(path);
    if (!writer.Create()) return false;
    std::FILE* file = writer.Stream();
    if (!file) return false;
    for (std::size_t at = 0; at < text.size(); at += SideFilePiece) {
        if (stop && stop->Stopped()) return false;
        const std::size_t piece = std::min(SideFilePiece, text.size() - at);
        if (std::fwrite(text.data() + at, 1, piece, file) != piece) return false;
        if (stop) stop->Did(scan_phase::SideFiles, 1);
    }
    return writer.Commit();
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(static_cast<std::size_t>(std::max(size, 0)), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

// The file and the system's reason, from errno as the failed call left it.
std::string FileError(const std::string& path, int error = errno) {
    return "Unable to open file:\n    " + path + (error > 0 ? std::string("\n\n") + std::strerror(error) : std::string());
}

std::int64_t RecordCount(const TFileData& file) {
    std::int64_t count = 0;
    for (const TLineData& line : file.lines) count += line.RecordCount();
    return count;
}

}  // namespace

std::string SideFilePath(const std::string& reportFile, const std::string& ending) {
    std::string base = reportFile;
    if (base.size() >= 4 && base.compare(base.size() - 4, 4, ".txt") == 0) base.resize(base.size() - 4);
    return base + ending;
}

namespace {

// The text of a gather file; none when stopped.
std::optional<std::string> GatherText(App::OpenProjectState& state, bool shots, IScanHost* host, ScanStop* stop) {
    const scan_phase phase = shots ? scan_phase::ShotGathers : scan_phase::ReceiverGathers;
    if (stop) stop->Enter(phase);
    const std::function<bool()> stopped = [stop] { return stop && stop->Stopped(); };
    if (stopped()) return std::nullopt;
    FileList own = shots ? Slots(state.SFileData, state.NumSFiles) : Slots(state.RFileData, state.NumRFiles);
    FileList other = shots ? Slots(state.RFileData, state.NumRFiles) : Slots(state.SFileData, state.NumSFiles);
    const FileList relations = Slots(state.XFileData, state.NumXFiles);
    std::string text = shots ? Format("%-17s,%10s,%10s,%10s", "Shot Line", "SP", "Index", "Num Rcvrs")
                             : Format("%-17s,%10s,%10s,%10s", "Rcvr Line", "Station", "Index", "Num Shots");
    const std::vector<int> counts = shots ? ShotGatherCounts(own, relations, other, stopped)
                                          : ReceiverGatherCounts(own, relations, other, stopped);
    if (stopped()) return std::nullopt;
    std::int64_t maximum = 0;
    for (TFileData* f : own) maximum += RecordCount(*f);
    if (host) host->SetProgressRange(maximum);
    std::int64_t position = 0;
    std::size_t ordinal = 0;
    const TLineData* lastLine = nullptr;
    for (TFileData* f : own) {
        for (const TLineData& line : f->lines) {
            if (stopped()) return std::nullopt;
            if (stop) stop->Did(phase, 1);
            position += line.RecordCount();
            if (host) {
                host->AdvanceProgress(line.RecordCount());
                host->SetStatus(std::string(shots ? "Calculating shot gathers " : "Calculating receiver gathers ") +
                                std::to_string(maximum > 0 ? position * 100 / maximum : 0) + "%");
            }
            // The name as "%-17s" gives it, quoted when it needs to be.
            std::string name = line.name;
            if (name.size() < 17) name.resize(17, ' ');
            const std::string field = Utils::CsvField(name);
            for (const point_struct& point : line.points) {
                text += "\r\n";
                text += field;
                char row[160];
                const int size = std::snprintf(row, sizeof row, ",%10.2f,%d,%d", point.pointNumber, point.pointIndex,
                                               counts[ordinal++]);
                if (size >= 0 && static_cast<std::size_t>(size) < sizeof row) text.append(row, static_cast<std::size_t>(size));
                else text += Format(",%10.2f,%d,%d", point.pointNumber, point.pointIndex, counts[ordinal - 1]);
            }
            if (!line.points.empty()) lastLine = &line;
        }
    }
    // The map's relational highlight shows the marks of the last point, as a walk point by point leaves them.
    if (stopped()) return std::nullopt;
    if (lastLine) {
        ClearRelationMarks(other);
        for (TFileData* o : other) {
            if (shots) MarkRelatedReceivers(*lastLine, lastLine->points.back(), relations, *o);
            else MarkRelatedSources(*lastLine, lastLine->points.back(), relations, *o);
        }
    }
    return text;
}

// The relation summary file's text. It only reads the loaded lines, so it can be made while the
// integrity checks run, once the source lines are in the order they are left in.
// Stopped, the text is cut short.
std::string RelationSummaryText(App::OpenProjectState& state, ScanStop* stop = nullptr) {
    if (stop) stop->Enter(scan_phase::RelationSummary);
    // The first source line of each name, in file order.
    std::unordered_map<std::string_view, const TLineData*> sourceLines;
    for (TFileData* s : Slots(state.SFileData, state.NumSFiles))
        for (const TLineData& l : s->lines) sourceLines.try_emplace(l.name, &l);
    std::string text = "\r\nRelational File Summary\r\n";
    for (TFileData* x : Slots(state.XFileData, state.NumXFiles)) {
        text += "\r\n" + Utils::CsvField("File: " + x->fullPath) + "\r\n";
        text += "Line,First tape,Last tape,Num tapes,First SP,First SP ndx,Last SP,Last SP ndx,First rec,Last rec,Num "
                "recs,From jd time,To jd time\r\n";
        for (const TLineData& line : x->lines) {
            if (stop && stop->Stopped()) return text;
            if (stop) stop->Did(scan_phase::RelationSummary, 1);
            const auto found = sourceLines.find(line.name);
            const TLineData* source = found == sourceLines.end() ? nullptr : found->second;
            if (!source || line.relations.empty()) {
                text += Utils::CsvField(line.name) + ", not found in source files\r\n";
                continue;
            }
            const auto tapeOf = [](const Domain::SPS::relation_struct& r) {
                return Utils::ToIntTrimmed(r.tapeNumber.str(), 0);
            };
            const auto& first = line.relations.front();
            const auto& last = line.relations.back();
            int tapes = 0, records = 0, previousTape = -1, previousRecord = -1;
            // Records of one tape follow each other: a tape's text is read once.
            std::string_view previousText;
            for (const auto& r : line.relations) {
                const std::string_view tapeText = r.tapeNumber.view();
                const int tape = previousTape != -1 && tapeText == previousText ? previousTape : tapeOf(r);
                previousText = tapeText;
                if (tape != previousTape) ++tapes;
                if (r.fieldRecord != previousRecord) ++records;
                previousTape = tape;
                previousRecord = r.fieldRecord;
            }
            auto timeOf = [&](double number) {
                std::string t;
                for (const point_struct& p : source->points)
                    if (p.pointNumber == number) t = Format("%03d %s", p.dayOfYear, p.timeText().str().c_str());
                return t;
            };
            text += Utils::CsvField(line.name);
            text += Format(",%d,%d,%d,%.2f,%d,%.2f,%d,%d,%d,%d,", tapeOf(first), tapeOf(last), tapes,
                           first.srcPointNumber, first.srcPointIndex, last.srcPointNumber, last.srcPointIndex,
                           first.fieldRecord, last.fieldRecord, records);
            text += Utils::CsvField(timeOf(first.srcPointNumber)) + ',' + Utils::CsvField(timeOf(last.srcPointNumber)) + "\r\n";
        }
    }
    return text;
}

}  // namespace

bool WriteRelationSummaryFile(App::OpenProjectState& state, const std::string& path) {
    return WriteNewCsv(path, RelationSummaryText(state));
}

namespace {

// The increments the chosen checks need; false, with the error shown, when one is missing.
bool CheckIncrements(const proj_parms_struct& parms, const integrity_settings& settings, IScanHost& host) {
    if (settings.SourceIncrement == 0.0 && parms.Check_Sources) {
        host.ShowError("Set Point number increment for Source records in Setup | Format\nor uncheck \"Check Source "
                       "Files\" in Setup | Scan");
        return false;
    }
    if (parms.Check_Receivers) {
        const char* missing = settings.StationIncrement == 0.0 ? "Set Point number increment for Receiver records"
                              : settings.LineIncrement == 0.0  ? "Set Line number increment for Receiver records"
                              : parms.Num_Components == 0      ? "Set Number of Componets for Receiver records"
                                                               : nullptr;
        if (missing) {
            host.ShowError(std::string(missing) + " in Setup | Format\nor uncheck \"Check Receiver Files\" in Setup | Scan");
            return false;
        }
    }
    return true;
}

// A report named without a folder belongs in the project's folder, not wherever the program runs.
std::string InProjectFolder(const std::string& path, const proj_parms_struct& parms) {
    if (path.empty() || parms.DIR.empty() || !Utils::ExtractDirectory(path).empty()) return path;
    return Utils::CombinePath(parms.DIR, path);
}

bool OpensForAppending(const std::string& path) {
    std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "ab");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Deletes the report and makes sure it can be written, falling back to "scanrpt.txt" in the source
// folder, or the project's folder when there is no source folder. False, with the error shown, when
// neither can be written; nothing is ever put at the root of the file system for want of a folder.
bool PrepareReport(proj_parms_struct& parms, IScanHost& host) {
    std::error_code ignored;
    parms.Report_File = InProjectFolder(parms.Report_File, parms);
    if (!parms.Report_File.empty()) std::filesystem::remove(parms.Report_File, ignored);
    if (OpensForAppending(parms.Report_File)) return true;
    const std::string& folder = !parms.S_Folder.empty() ? parms.S_Folder : parms.DIR;
    if (folder.empty()) {
        host.ShowError("Unable to open scan report file:\n    " + parms.Report_File +
                       "\n\nThere is no source or project folder for a new report file");
        return false;
    }
    const std::string fallback = Utils::CombinePath(folder, "scanrpt.txt");
    host.ShowWarning("Unable to open scan report file:\n    " + parms.Report_File +
                     "\n\nCreating new report file:\n    " + fallback);
    parms.Report_File = fallback;
    std::filesystem::remove(fallback, ignored);
    if (OpensForAppending(fallback)) return true;
    host.ShowError(FileError(fallback));
    return false;
}

// How long the thread that runs the scan waits before it looks at the stop again.
constexpr std::chrono::milliseconds StopLook{20};

// Work for other threads, taken in the order given. A job that needs earlier results waits for
// them itself; jobs are taken in order, so what it waits for is already running. While the thread
// that started them waits, it looks at the stop, so that the window sees Esc.
class JobRunner {
public:
    explicit JobRunner(ScanStop& stop) : scanStop_(stop) {}
    ~JobRunner() {
        stop_ = true;
        // Joined before their slots go, so that no thread outlives its slot.
        for (const std::unique_ptr<Worker>& worker : workers_) Join(*worker);
    }
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    std::size_t Add(std::function<void()> job) {
        jobs_.push_back(std::move(job));
        done_.push_back(false);
        failures_.emplace_back();
        return jobs_.size() - 1;
    }
    // A thread for each worker slot to be had (a core each but the one that writes the report), as
    // many as there are jobs; none on a single core, where Wait runs the jobs. A thread that finds no
    // job left ends, and its slot is given back once the starting thread has joined it, in Wait.
    void Start() {
        owner_ = std::this_thread::get_id();
        for (std::size_t i = 0; i < jobs_.size(); ++i) {
            Utils::WorkerSlots slot = Utils::WorkerSlots::Take(1);
            if (slot.Count() == 0) break;
            auto worker = std::make_unique<Worker>();
            worker->slot = std::move(slot);
            Worker& started = *worker;
            workers_.push_back(std::move(worker));
            try {
                started.thread = std::thread([this, &started] {
                    while (RunNext()) {
                    }
                    {
                        std::lock_guard lock(mutex_);
                        started.finished = true;
                        changed_.notify_all();
                    }
                    if (const auto& ending = ScanStop::Watch().threadEnding) ending();
                });
            } catch (const std::system_error&) {
                // No thread to be had: those started, or Wait, run the jobs.
                workers_.pop_back();
                break;
            }
            parallel_ = true;
        }
    }

    // Whether the jobs run on threads of their own; without, a job runs when it is waited for.
    bool Parallel() const { return parallel_; }

    // Waits for a job and rethrows what it threw.
    void Wait(std::size_t job) {
        if (!parallel_)
            while (!Done(job) && RunNext()) {
            }
        const bool owner = std::this_thread::get_id() == owner_;
        std::unique_lock lock(mutex_);
        for (;;) {
            const auto ready = [&] { return done_[job] || (owner && AnyFinished()); };
            if (!owner) {
                changed_.wait(lock, ready);
                break;
            }
            if (!changed_.wait_for(lock, StopLook, ready)) {
                lock.unlock();
                scanStop_.Stopped();
                lock.lock();
                continue;
            }
            if (!AnyFinished()) break;
            std::vector<std::unique_ptr<Worker>> ended;
            for (auto it = workers_.begin(); it != workers_.end();)
                if ((*it)->finished) {
                    ended.push_back(std::move(*it));
                    it = workers_.erase(it);
                } else {
                    ++it;
                }
            lock.unlock();
            for (const std::unique_ptr<Worker>& worker : ended) Join(*worker);
            ended.clear();
            lock.lock();
        }
        if (failures_[job]) std::rethrow_exception(failures_[job]);
    }

private:
    struct Worker {
        std::thread thread;
        Utils::WorkerSlots slot;
        bool finished = false;  // under mutex_
    };

    static void Join(Worker& worker) {
        if (const auto& joining = ScanStop::Watch().threadJoining) joining();
        worker.thread.join();
    }
    bool AnyFinished() const {
        return std::any_of(workers_.begin(), workers_.end(), [](const std::unique_ptr<Worker>& w) { return w->finished; });
    }
    bool Done(std::size_t job) {
        std::lock_guard lock(mutex_);
        return done_[job];
    }
    bool RunNext() {
        if (stop_) return false;
        const std::size_t job = next_++;
        if (job >= jobs_.size()) return false;
        std::exception_ptr failure;
        try {
            jobs_[job]();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        failures_[job] = failure;
        done_[job] = true;
        changed_.notify_all();
        return true;
    }

    ScanStop& scanStop_;
    std::vector<std::function<void()>> jobs_;
    std::vector<bool> done_;
    std::vector<std::exception_ptr> failures_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<std::size_t> next_ = 0;
    std::atomic<bool> stop_ = false;
    // Under mutex_ once started: Wait on the starting thread takes out the ended ones.
    std::vector<std::unique_ptr<Worker>> workers_;
    std::thread::id owner_;
    bool parallel_ = false;
};

// Written blocks of the files' integrity texts, kept for the checks to fill again instead of fresh
// memory.
class SpareBlocks {
public:
    // Only large blocks are kept: the first blocks of each text are small.
    void Give(ReportText::block written) {
        if (written.size < Smallest) return;
        std::lock_guard lock(mutex_);
        if (spares_.size() < Most) spares_.push_back(std::move(written));
    }
    ReportText::block Take() {
        std::lock_guard lock(mutex_);
        if (spares_.empty()) return {};
        ReportText::block spare = std::move(spares_.back());
        spares_.pop_back();
        return spare;
    }

private:
    static constexpr std::size_t Most = 16;
    static constexpr std::size_t Smallest = std::size_t{1} << 20;
    std::mutex mutex_;
    std::vector<ReportText::block> spares_;
};

// Hands the filled blocks of a file's integrity text from its check to the report while the check
// goes on, and written blocks back for the check to fill again: a block of millions of exceptions is
// then neither held whole nor written into fresh memory.
class BlockHandoff : public ReportText::IBlockSink {
public:
    explicit BlockHandoff(SpareBlocks& spares) : spares_(spares) {}
    ReportText::block Filled(ReportText::block full) override {
        {
            std::lock_guard lock(mutex_);
            filled_.push_back(std::move(full));
            changed_.notify_all();
        }
        return spares_.Take();
    }
    // The check is over, whether it ended or failed.
    void Finish() {
        std::lock_guard lock(mutex_);
        finished_ = true;
        changed_.notify_all();
    }
    // Writes the blocks as they are filled until the check is over; the block it was filling when it
    // ended is left in its text. Called by the thread that runs the scan, which looks at the stop
    // meanwhile.
    void WriteUntilFinished(TextFile& file, ScanStop& stop) {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!changed_.wait_for(lock, StopLook, [&] { return finished_ || !filled_.empty(); })) {
                lock.unlock();
                stop.Stopped();
                lock.lock();
                continue;
            }
            if (filled_.empty()) return;
            std::vector<ReportText::block> taken = std::exchange(filled_, {});
            lock.unlock();
            for (ReportText::block& b : taken) {
                file.WriteAsIs({b.text.get(), b.size});
                spares_.Give(std::move(b));
            }
            lock.lock();
        }
    }

private:
    SpareBlocks& spares_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ReportText::block> filled_;
    bool finished_ = false;
};

// A run of lines of a file checked as one job, its text handed to the report while it is checked.
struct file_part {
    std::size_t from = 0, to = 0;  // the lines of a source or receiver file
    std::unique_ptr<BlockHandoff> handoff;
    ReportText text;
    line_counts counts;
    bool scanFailed = false;
    std::size_t job = 0;
};

// What the scan finds in one file, worked out apart from the report and written to it in file order.
struct file_scan {
    TFileData* file = nullptr;
    char kind = 'S';
    std::string compliance;
    std::string openError;
    std::vector<file_part> parts;
    std::unique_ptr<RelationCheck> relation;
    line_counts counts;
    std::vector<HeldOrder> held;
    std::size_t orderJob = 0;
    std::size_t planJob = 0;
    std::size_t complianceJob = 0;
};

struct scan_totals {
    std::int64_t sLines = 0, sPoints = 0, sKilled = 0, rLines = 0, rPoints = 0, rKilled = 0;
};

// A large file's integrity check runs in parts on all cores: enough parts that the cores stay busy
// to the end, none so small that starting it costs more than it checks.
std::size_t MostParts() { return 2 * Utils::UsableCores(); }
constexpr std::size_t SmallestPart = 16384;  // records

// Runs of whole lines of about equal numbers of records.
std::vector<std::pair<std::size_t, std::size_t>> LineRuns(const TFileData& file) {
    const std::int64_t records = RecordCount(file);
    const auto parts = static_cast<std::int64_t>(
        std::clamp<std::size_t>(static_cast<std::size_t>(records) / SmallestPart, 1, MostParts()));
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::size_t from = 0;
    std::int64_t done = 0;
    for (std::size_t l = 0; parts > 1 && l < file.lines.size(); ++l) {
        done += file.lines[l].RecordCount();
        if (done * parts >= records * static_cast<std::int64_t>(runs.size() + 1) && l + 1 < file.lines.size()) {
            runs.emplace_back(from, l + 1);
            from = l + 1;
        }
    }
    runs.emplace_back(from, file.lines.size());
    return runs;
}

class FileScanner {
public:
    FileScanner(const proj_parms_struct& parms, const integrity_settings& settings, const FileList& sources,
                const FileList& receivers, ScanStop& stop)
        : parms_(parms), settings_(settings), options_(FormatCheckOptions(parms)), sources_(sources),
          receivers_(receivers), stop_(stop) {}

    void Compliance(file_scan& scan) const {
        stop_.Enter(scan_phase::Format);
        if (stop_.Stopped()) return;
        std::vector<std::string> lines;
        if (!CheckSPSFormat(scan.file->revision == 1 ? 1 : 2, scan.file->fullPath, parms_.Check_Header_Records,
                            parms_.Check_Data_Records, options_, lines, &scan.openError, &stop_))
            return;
        for (const std::string& l : lines) scan.compliance += l + "\n";
    }

    // The parts of a relation file, planned from its lines alone.
    void Plan(file_scan& scan) const {
        scan.relation = std::make_unique<RelationCheck>(*scan.file, sources_, receivers_, settings_.StationIncrement,
                                                        scan.parts.size(), SmallestPart);
    }

    // After the jobs it waits for; finishes the part's hand-off however the checks end.
    void Integrity(file_scan& scan, std::size_t part, JobRunner& runner, const std::vector<std::size_t>& after) const {
        file_part& p = scan.parts[part];
        try {
            for (std::size_t job : after) runner.Wait(job);
            Check(scan, part);
        } catch (...) {
            p.handoff->Finish();
            throw;
        }
        p.handoff->Finish();
    }

private:
    void Check(file_scan& scan, std::size_t part) const {
        TFileData& file = *scan.file;
        file_part& p = scan.parts[part];
        stop_.Enter(scan_phase::Integrity);
        if (scan.kind == 'S') {
            for (std::size_t l = p.from; l < p.to && !stop_.Stopped(); ++l) {
                const line_counts c =
                    CheckSourceLine(file.lines[l], settings_, p.text, nullptr, &p.scanFailed, &scan.held[l], &stop_);
                stop_.Did(scan_phase::Integrity, 1);
                p.counts.records += c.records;
                p.counts.killed += c.killed;
            }
        } else if (scan.kind == 'R') {
            p.counts = CheckReceiverFile(file, settings_, p.text, nullptr, &scan.held, p.from, p.to, &stop_);
        } else if (part < scan.relation->Parts()) {
            scan.relation->CheckPart(part, p.text, nullptr, &stop_);
        }
    }

    const proj_parms_struct& parms_;
    const integrity_settings& settings_;
    const format_check_options options_;
    const FileList& sources_;
    const FileList& receivers_;
    ScanStop& stop_;
};

// The files the scan checks, in report order: sources, receivers, relations.
std::vector<file_scan> ChosenFiles(const proj_parms_struct& parms, const FileList& sources, const FileList& receivers,
                                   const FileList& relations, SpareBlocks& spares) {
    std::vector<file_scan> scans;
    const std::pair<bool, std::pair<const FileList*, char>> kinds[] = {
        {parms.Check_Sources, {&sources, 'S'}},
        {parms.Check_Receivers, {&receivers, 'R'}},
        {parms.Check_Relational, {&relations, 'X'}}};
    for (const auto& [on, files] : kinds) {
        if (!on) continue;
        for (TFileData* f : *files.first) {
            file_scan scan;
            scan.file = f;
            scan.kind = files.second;
            // A relation file's parts are planned by its check; as many as it may make are made ready.
            const std::size_t records = static_cast<std::size_t>(RecordCount(*f));
            std::vector<std::pair<std::size_t, std::size_t>> runs =
                scan.kind == 'X' ? std::vector<std::pair<std::size_t, std::size_t>>(
                                       std::clamp<std::size_t>(records / SmallestPart, 1, MostParts()))
                                 : LineRuns(*f);
            for (const auto& [from, to] : runs) {
                file_part part;
                part.from = from;
                part.to = to;
                part.handoff = std::make_unique<BlockHandoff>(spares);
                part.text = ReportText(part.handoff.get(), true);
                scan.parts.push_back(std::move(part));
            }
            scans.push_back(std::move(scan));
        }
    }
    return scans;
}

// The jobs of the files. The source and receiver lines are put in record order first, so that the
// relation check, which searches them, can run beside their own checks; the relation files' parts
// are planned. Then come the compliance checks, which read the files again and take longest per
// job, and last the integrity checks in parts.
// `codes` (what the source and receiver checks need first) and `beside`, when given, are work that
// reads the lines in the order they are left in; the job of `beside` is returned.
std::size_t AddScanJobs(std::vector<file_scan>& scans, const FileScanner& scanner, const proj_parms_struct& parms,
                        JobRunner& runner, const std::vector<std::function<void()>>& codes,
                        std::function<void()> beside, ScanStop& stop) {
    std::vector<std::size_t> orderJobs;
    if (parms.Check_Integrity) {
        for (file_scan& scan : scans)
            if (scan.kind != 'X') {
                scan.orderJob = runner.Add([&scan, &stop] { scan.held = PutInRecordOrder(*scan.file, &stop); });
                orderJobs.push_back(scan.orderJob);
            } else {
                scan.planJob = runner.Add([&scanner, &scan] { scanner.Plan(scan); });
            }
    }
    if (parms.Check_Format)
        for (file_scan& scan : scans) scan.complianceJob = runner.Add([&scanner, &scan] { scanner.Compliance(scan); });
    const auto afterOrder = [&](std::function<void()> work) {
        return runner.Add([&runner, orderJobs, work] {
            for (std::size_t job : orderJobs) runner.Wait(job);
            work();
        });
    };
    std::vector<std::size_t> codeJobs;
    if (parms.Check_Integrity)
        for (const auto& work : codes) codeJobs.push_back(afterOrder(work));
    const std::size_t besideJob = beside ? afterOrder(beside) : 0;
    if (parms.Check_Integrity)
        for (file_scan& scan : scans) {
            std::vector<std::size_t> after = codeJobs;
            after.push_back(scan.orderJob);
            if (scan.kind == 'X') {
                after = orderJobs;
                after.push_back(scan.planJob);
            }
            for (std::size_t part = 0; part < scan.parts.size(); ++part)
                scan.parts[part].job = runner.Add([&scanner, &scan, &runner, after, part] {
                    scanner.Integrity(scan, part, runner, after);
                });
        }
    return besideJob;
}

const char* KindName(char kind) { return kind == 'S' ? "Source" : kind == 'R' ? "Receiver" : "Relation"; }

// A stopped scan's report ends with where it stopped (the phase, then `where`: the file checked, the
// side file written); the answer is false.
bool NoteStop(const std::string& report, scan_phase phase, const std::string& where, IScanHost& host,
              scan_result& result) {
    result.stopped = true;
    result.stopNote = std::string("Scan stopped while ") + ScanPhaseWords(phase) + where;
    if (!AppendText(report, "\n" + result.stopNote + "\n")) host.ShowError(FileError(report));
    return false;
}

std::string OfFile(const file_scan& scan) {
    return std::string(" of ") + KindName(scan.kind) + " file " + scan.file->fullPath;
}

// The compliance lines, the "SCANNING" title, the integrity blocks and a closing empty line of every
// chosen file, in file order. The files are checked on other threads where the machine has the cores;
// messages and the report keep the order of the files.
// The report is made ready (PrepareReport) while the checks begin: deleting the last report of a
// large survey takes as long as a part of the checks.
bool ScanFiles(App::OpenProjectState& state, integrity_settings& settings, IScanHost& host, ScanStop& stop,
               scan_totals& totals, std::string* summary, scan_result& result) {
    proj_parms_struct& parms = state.ProjParms;
    const FileList sources = Slots(state.SFileData, state.NumSFiles);
    const FileList receivers = Slots(state.RFileData, state.NumRFiles);
    const FileList relations = Slots(state.XFileData, state.NumXFiles);
    SpareBlocks spares;
    std::vector<file_scan> scans = ChosenFiles(parms, sources, receivers, relations, spares);
    const FileScanner scanner(parms, settings, sources, receivers, stop);
    JobRunner runner(stop);
    // Beside the checks, once the lines are in the order they are left in: the relation summary, and
    // the indexes that the gathers' marks of their last point use.
    const bool gathers = parms.Check_Relational && (parms.Count_Shot_Gathers || parms.Count_Rcvr_Gathers);
    std::function<void()> beside;
    if (summary || gathers)
        beside = [&state, summary, gathers, &sources, &receivers, &relations, &stop] {
            if (summary) *summary = RelationSummaryText(state, &stop);
            if (gathers && !stop.Stopped())
                PrepareRelationMarks(relations, sources, receivers, [&stop] { return stop.Stopped(); });
        };
    const std::vector<std::function<void()>> codes = {
        [&settings, &sources] { settings.SourceCodes = CollectCodes(sources); },
        [&settings, &receivers] { settings.ReceiverCodes = CollectCodes(receivers); }};
    const std::size_t besideJob = AddScanJobs(scans, scanner, parms, runner, codes, beside, stop);
    runner.Start();
    if (!PrepareReport(parms, host)) return false;
    const std::string report = parms.Report_File;
    result.reportPath = report;
    for (file_scan& scan : scans) {
        const scan_phase first = parms.Check_Format ? scan_phase::Format : scan_phase::Integrity;
        if (stop.StoppedNow()) return NoteStop(report, first, OfFile(scan), host, result);
        host.SetStatus(std::string("Checking ") + KindName(scan.kind) + " file " + scan.file->fullPath);
        if (parms.Check_Format) {
            runner.Wait(scan.complianceJob);
            // Its lines are cut short: none of them go in the report.
            if (stop.Stopped()) return NoteStop(report, scan_phase::Format, OfFile(scan), host, result);
            if (!scan.openError.empty()) host.ShowError(scan.openError);
        }
        TextFile file(report, "ab");
        if (file.Opened()) file.Write(scan.compliance);
        if (parms.Check_Integrity) {
            if (file.Opened()) file.Write(Format("SCANNING %s\n", Utils::ExtractFileName(scan.file->fullPath).c_str()));
            bool scanFailed = false;
            for (file_part& part : scan.parts) {
                if (file.Opened()) {
                    // Where the checks have no thread of their own, they run while they are waited for.
                    if (!runner.Parallel()) runner.Wait(part.job);
                    part.handoff->WriteUntilFinished(file, stop);
                }
                runner.Wait(part.job);
                for (std::string_view block : part.text.Blocks()) file.WriteAsIs(block);
                // Written: the part's blocks are given back before the next part's are waited for.
                part.text.Clear();
                if (stop.Stopped()) {
                    if (!file.Close()) host.ShowError(FileError(report));
                    return NoteStop(report, scan_phase::Integrity, OfFile(scan), host, result);
                }
                scanFailed = scanFailed || part.scanFailed;
                scan.counts.records += part.counts.records;
                scan.counts.killed += part.counts.killed;
            }
            if (scanFailed) Domain::SPS::GetMessageSink().ShowError("Error scanning");
            file.Write("\n");
            host.AdvanceProgress(
                static_cast<int>(std::min<std::int64_t>(RecordCount(*scan.file), std::numeric_limits<int>::max())));
        }
        if (!file.Close()) {
            host.ShowError(FileError(report));
            return false;
        }
        std::string().swap(scan.compliance);
        std::vector<HeldOrder>().swap(scan.held);
        const auto lines = static_cast<std::int64_t>(scan.file->lines.size());
        if (scan.kind == 'S') {
            totals.sLines += lines;
            totals.sPoints += scan.counts.records;
            totals.sKilled += scan.counts.killed;
        } else if (scan.kind == 'R') {
            totals.rLines += lines;
            totals.rPoints += scan.counts.records;
            totals.rKilled += scan.counts.killed;
        }
    }
    if (beside) runner.Wait(besideJob);
    if (stop.Stopped()) return NoteStop(report, scan_phase::RelationSummary, "", host, result);
    return true;
}

// The shot gather, receiver gather and relation summary files, as far as each is asked for: each is
// made (a gather counted), then written. A stop in either leaves that file and those after unwritten.
bool WriteSideFiles(App::OpenProjectState& state, const std::string& report, IScanHost& host, ScanStop& stop,
                    scan_result& result, const std::string& summary) {
    const proj_parms_struct& parms = state.ProjParms;
    struct side_file {
        bool on;
        const char* ending;
        scan_phase phase;
    };
    const side_file sides[] = {{parms.Count_Shot_Gathers, ".ShotGather.csv", scan_phase::ShotGathers},
                               {parms.Count_Rcvr_Gathers, ".RcvrGather.csv", scan_phase::ReceiverGathers},
                               {parms.Relational_Stats, ".RelSum.csv", scan_phase::RelationSummary}};
    for (const side_file& side : sides) {
        if (!side.on) continue;
        const std::string path = SideFilePath(report, side.ending);
        const std::string where = " " + path;
        // The relation summary was made beside the checks: what is left of it is its writing.
        const bool made = side.phase == scan_phase::RelationSummary;
        if (stop.StoppedNow())
            return made ? NoteStop(report, scan_phase::SideFiles, where, host, result)
                        : NoteStop(report, side.phase, "", host, result);
        std::optional<std::string> gather;
        if (!made) {
            gather = GatherText(state, side.phase == scan_phase::ShotGathers, &host, &stop);
            if (!gather) return NoteStop(report, side.phase, "", host, result);
        }
        // A large file takes seconds to write: the status says so, in the words a stop here leaves.
        host.SetStatus("Writing the side file" + where);
        if (!WriteNewCsv(path, gather ? std::string_view(*gather) : std::string_view(summary), &stop)) {
            const int error = errno;
            if (stop.Stopped()) return NoteStop(report, scan_phase::SideFiles, where, host, result);
            host.ShowError(FileError(path, error));
            return false;
        }
        result.sideFiles.push_back(path);
    }
    return true;
}

bool WriteTotals(const App::OpenProjectState& state, const scan_totals& t, const std::string& report, IScanHost& host) {
    const auto n = [](std::int64_t value) { return static_cast<long long>(value); };
    const std::string totals =
        Format("\nTOTALS\n\nNumber of source files: %d\nNumber of source lines: %lld\nNumber of source points: "
               "%lld\nNumber of good source points: %lld\nNumber of killed source points: %lld\n",
               state.NumSFiles, n(t.sLines), n(t.sPoints), n(t.sPoints - t.sKilled), n(t.sKilled)) +
        Format("\nNumber of receiver files: %d\nNumber of receiver lines: %lld\nNumber of receiver points: "
               "%lld\nNumber of good receiver points: %lld\nNumber of killed receiver points: %lld\n",
               state.NumRFiles, n(t.rLines), n(t.rPoints), n(t.rPoints - t.rKilled), n(t.rKilled));
    if (AppendText(report, totals)) return true;
    host.ShowError(FileError(report));
    return false;
}

}  // namespace

namespace {

scan_result Run(App::OpenProjectState& state, IScanHost& host, ScanStop& stop) {
    scan_result result;
    proj_parms_struct& parms = state.ProjParms;
    integrity_settings settings = IntegritySettings(parms);
    if (!CheckIncrements(parms, settings, host)) return result;

    std::int64_t total = 0;
    for (App::OpenProjectState::FileSlots* slots : {&state.SFileData, &state.RFileData, &state.XFileData})
        for (TFileData* f : Slots(*slots, slots == &state.SFileData   ? state.NumSFiles
                                          : slots == &state.RFileData ? state.NumRFiles
                                                                      : state.NumXFiles))
            total += RecordCount(*f);
    host.SetProgressRange(total);

    scan_totals totals;
    // The relation summary is made beside the checks.
    std::string summary;
    const bool summarize = parms.Check_Relational && parms.Relational_Stats;
    if (!ScanFiles(state, settings, host, stop, totals, summarize ? &summary : nullptr, result)) return result;
    const std::string report = result.reportPath;
    if (parms.Check_Relational) {
        if (!WriteSideFiles(state, report, host, stop, result, summary)) return result;
        if (parms.Relational_Stats && !WriteTotals(state, totals, report, host)) return result;
    }
    result.completed = true;
    return result;
}

}  // namespace

scan_result RunScan(App::OpenProjectState& state, IScanHost& host) {
    ScanStop stop(&host);
    scan_result result = Run(state, host, stop);
    stop.Report();
    return result;
}

}  // namespace Scan
