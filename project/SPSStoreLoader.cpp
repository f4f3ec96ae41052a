/*
 * Brings the slots of each file kind in line with the project's lists: files no longer listed are
 * dropped, new ones read into free slots, changed ones read again, and the loaded slots then
 * packed to the front. LoadDatabase runs these steps kind by kind, then applies forced revisions,
 * sorts the source files and rebuilds the point counts and lists. Worker threads may read ahead,
 * but each fills a private object; the calling thread moves the results into the store and replays
 * their messages in list order. Both ways of reading rely on the loaded slots lying without gaps
 * from index 0, which Compact restores after each step that can free one.
 */
#include "project/SPSStoreLoader.h"

#include "app/FileAccessError.h"
#include "app/FileUtils.h"
#include "app/FreshMemory.h"
#include "app/PathUtils.h"
#include "app/SystemUtils.h"
#include "app/WorkerSlots.h"
#include "app/StringUtils.h"
#include "domain/SPSFileData.h"
#include "domain/SPSReadHooks.h"
#include "domain/SPSUtils.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include <cstdio>
#include <exception>
#include <sys/stat.h>

namespace App {

using Domain::SPS::TFileData;

namespace {

// Indexed by kind. LoadDatabase lowers the first letter by ASCII arithmetic, so each word must
// begin with a capital A to Z.
constexpr const char* KIND_WORDS[SPS_FILE_KIND_COUNT] = {"Source", "Receiver", "Relational", "Auxiliary"};

// Anything of that name counts; what cannot be read as a file fails its read and is reported then.
bool IsOnDisk(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string InFolder(const std::string& folder, const std::string& name) { return Utils::CombinePath(folder, name); }

}  // namespace

// Checks the disk anew on each call, so two calls during one load can differ. ReadJob::entry is an
// index into this filtered list, not into the project's full one, which is why Take compares it
// before a planned read is used.
std::vector<file_data_struct> ListedFilesOnDisk(const OpenProjectState& state, int kind) {
    const std::string folder = state.ResolvedFolder(kind);
    std::vector<file_data_struct> files;
    for (const file_data_struct& entry : state.KindFiles(kind))
        if (!entry.FileName.empty() && IsOnDisk(InFolder(folder, entry.FileName))) files.push_back(entry);
    return files;
}

bool HoldsAsOnDisk(const OpenProjectState& state, int kind, const std::string& path) {
    const OpenProjectState::FileSlots& slots = state.Files(kind);
    if (!slots.IsAllocated()) return false;
    for (std::int32_t i = 0; i < state.LoadedFileCount[static_cast<std::size_t>(kind)]; ++i) {
        const TFileData* slot = slots.Find(static_cast<std::size_t>(i));
        if (!slot || !slot->loaded || !Utils::IsSameFile(path, slot->fullPath)) continue;
        const Utils::FileAttr now = Utils::GetFileAttr(path);
        // The first loaded slot with this path decides. Time and size must both equal those
        // recorded in the slot; the contents are not compared.
        return now.ModifiedTime == slot->searchRec.ModifiedTime && now.Size == slot->searchRec.Size;
    }
    return false;
}

std::vector<std::string> ListedFilesMissing(const OpenProjectState& state) {
    std::vector<std::string> missing;
    std::set<std::string> seen;
    for (int kind = 0; kind < SPS_FILE_KIND_COUNT; ++kind) {
        const std::string folder = state.ResolvedFolder(kind);
        for (const file_data_struct& entry : state.KindFiles(kind)) {
            if (entry.FileName.empty()) continue;
            const std::string path = InFolder(folder, entry.FileName);
            // The set removes repeats while the vector keeps the order of first meeting. The disk
            // test comes first, so a path enters the set only once it is known to be missing.
            if (!IsOnDisk(path) && seen.insert(path).second) missing.push_back(path);
        }
    }
    return missing;
}

std::string MissingFilesMessage(const std::vector<std::string>& paths) {
    // With 23 missing paths the heading says 23, 20 are written out and the last line reads "and 3
    // more"; with exactly 20 there is no last line.
    constexpr std::size_t SHOWN = 20;
    if (paths.empty()) return {};
    std::string text = paths.size() == 1 ? "This file of the project was not found and is not loaded:\n"
                                         : "These " + std::to_string(paths.size()) +
                                               " files of the project were not found and are not loaded:\n";
    for (std::size_t i = 0; i < paths.size() && i < SHOWN; ++i) text += "\n    " + paths[i];
    if (paths.size() > SHOWN) text += "\n\n    and " + std::to_string(paths.size() - SHOWN) + " more";
    return text;
}

std::string DatabaseCountText(long long lines, long long files) {
    // The longest text fits: two numbers of up to 20 characters each, 16 characters of words and
    // plural letters, and the terminator make 57. A count of 1 leaves a blank where the "s" would
    // be, so 1 and 2 give "1 line  in 2 files" with two spaces after "line".
    char text[96];
    std::snprintf(text, sizeof text, "%lld line%c in %lld file%c", lines, lines == 1 ? ' ' : 's', files,
                  files == 1 ? ' ' : 's');
    return text;
}

// Packs in one pass and keeps the loaded files in their order. With slots 0, 2 and 3 loaded, slot
// 2 is swapped with 1, then 3 with 2, and the count becomes 3. It scans every slot rather than
// trusting the old count, and slot indexes taken before the call may name another file after it.
void SPSStoreLoader::Compact(int kind) {
    OpenProjectState::FileSlots& slots = state_.Files(kind);
    std::int32_t& loaded = state_.LoadedFileCount[static_cast<std::size_t>(kind)];
    std::size_t next = 0;
    for (std::size_t i = 0; i < slots.Size(); ++i) {
        const TFileData* slot = slots.Find(i);
        if (!slot || !slot->loaded) continue;
        if (i != next) slots.Swap(i, next);
        ++next;
    }
    loaded = static_cast<std::int32_t>(next);
    // ListedFileCount is set to the same number, so from here on it counts slots in memory rather
    // than entries in the project's list.
    state_.ListedFileCount(kind) = loaded;
}

// Works on the slots below the loaded count and frees them in place, so that indexes hold during
// the loop; Compact closes the gaps at the end. A load can run this twice for one kind, first
// while planning the worker reads and again in LoadDatabase.
void SPSStoreLoader::DropUnlistedFiles(int kind) {
    OpenProjectState::FileSlots& slots = state_.Files(kind);
    const std::vector<file_data_struct> listed = ListedFilesOnDisk(state_, kind);
    const std::string folder = state_.ResolvedFolder(kind);
    const std::int32_t loaded = state_.LoadedFileCount[static_cast<std::size_t>(kind)];
    for (std::int32_t i = 0; i < loaded; ++i) {
        TFileData* slot = slots.Find(static_cast<std::size_t>(i));
        if (!slot) continue;
        bool kept = false;
        // Name and folder must both match, so after the project's folder changes, a file of the
        // same name loaded from the old folder is dropped and the new one is read.
        for (const file_data_struct& entry : listed) kept = kept || (entry.FileName == slot->name && slot->dirName == folder);
        // A file the user chose to keep is remembered by full path, so the second pass of the same
        // load does not ask about it again.
        if (kept || keptUnlisted_.count(slot->fullPath)) continue;
        // Edits in memory are never thrown away without the user's word; No keeps the file loaded
        // with them, so that they can still be saved.
        if (slot->HoldsUnsavedEdits() || host_.HoldsWindowEdits(*slot)) {
            // The question differs because a file still on disk could be loaded again without its
            // edits, while for a missing one the copy in memory is what remains.
            const std::string why = IsOnDisk(slot->fullPath)
                                        ? "holds edits that are not saved; removing it from the project discards them"
                                        : "is no longer on disk; its edits that are not saved are lost";
            if (!host_.AskYesNo(slot->fullPath + "\n\n" + why + ".\n\nDiscard them? No keeps it loaded with its edits")) {
                keptUnlisted_.insert(slot->fullPath);
                continue;
            }
        }
        // A window's edits of its lines would be left over freed ones.
        host_.DropWindowEdits(*slot);
        slot->Clear();
    }
    Compact(kind);
}

namespace {

// Collects by value what a read needs from the project. For a worker read this happens on the
// calling thread, before the worker starts, so the worker does not look into the project state.
// The progress pointer is not owned and must stay valid for as long as the parameters are used.
Domain::SPS::SPSFileData_parms_struct ReadParms(const OpenProjectState& state, int kind, const file_data_struct& entry,
                                                Domain::SPS::IReadProgress* progress) {
    const proj_parms_struct& p = state.ProjParms;
    Domain::SPS::SPSFileData_parms_struct parms;
    parms.recordType = KIND_LETTERS[static_cast<std::size_t>(kind)];
    parms.folder = state.ResolvedFolder(kind);
    parms.fileName = entry.FileName;
    parms.progress = progress;
    parms.openMode = 1;
    parms.fileKind = 0;
    parms.category = kind;
    parms.shown = entry.Visible;
    parms.colour = static_cast<std::int32_t>(entry.Colour);
    parms.twoDigitPointIndex = p.Two_Digit_Point_Index;
    parms.slineCol = p.Sline_Col;
    parms.slineLen = p.Sline_Len;
    parms.rlineCol = p.Rline_Col;
    parms.rlineLen = p.Rline_Len;
    parms.alineCol = p.Aline_Col;
    parms.alineLen = p.Aline_Len;
    parms.seqCol = p.Seq_Col;
    parms.seqLen = p.Seq_Len;
    parms.overrideV2Cols = p.Override_V2_Cols;
    parms.keepLinename = p.Keep_linename;
    return parms;
}

// The revision the project forces for a listed file; -1 to detect it.
std::int32_t ForcedRevision(const OpenProjectState& state, int kind, const std::string& fileName) {
    // The key is built from the folder as the project stores it, trimmed, not from the resolved
    // one. ApplyFileRevisions builds the same key; if the two differed, it would see a changed
    // revision and read files again for nothing.
    return state.RevisionOverrideFor(OpenProjectState::RevisionKey(Utils::Trim(state.KindFolder(kind)), fileName));
}

}  // namespace

// Named, not anonymous: the loader's own ConcurrentReads holds these jobs.
namespace store_loader_reads {

// One file read on a worker: what the read would have shown, in order, and how it ended.
struct ReadJob final : Domain::SPS::IReadProgress, Domain::SPS::IMessageSink, Domain::SPS::IRevisionResolver {
    enum class Said { Error, Warning, FileAccess };
    // The path is filled for file access messages and left empty for the other two, which carry
    // text alone.
    struct Message {
        Said said;
        std::string path, text;
    };

    std::size_t entry = 0;  // in the kind's list of files on disk
    // The slot the file is expected to land in. Take hands the job over only if that is still the
    // slot being filled.
    int slot = 0;
    // The worker reads into this object and not into the store, so the store changes on the
    // calling thread alone.
    std::unique_ptr<TFileData> file;
    Domain::SPS::SPSFileData_parms_struct parms;
    std::map<std::string, int> revisions;
    // Each job starts with no answer remembered for all files, matching the -1 that LoadDatabase
    // sets before each kind.
    int forAll = -1;
    // Noted on the calling thread while planning. The job stands in as resolver only if there was
    // one, so a read on the worker takes the same path as one on the calling thread.
    bool hasResolver = false;
    std::vector<Message> messages;
    // Plain flags, written by the worker before it sets done. The calling thread may read them,
    // and the messages, only after Wait has returned true.
    bool read = false, threw = false, asked = false;
    std::atomic<bool> done{false}, cancel{false};
    std::atomic<std::int64_t> bytesRead{0}, totalBytes{0};
    // Counts the reports, so Wait can tell a new one from an old one even when the byte numbers
    // are equal. Zero means the read reported no progress, and then none is passed to the host.
    std::atomic<std::int64_t> reports{0};

    bool Progress(std::int64_t bytes, std::int64_t total) override {
        bytesRead = bytes;
        totalBytes = total;
        // Raised after both numbers are stored, so whoever sees the new count also sees numbers at
        // least as recent.
        ++reports;
        return !cancel;
    }
    void ShowError(const std::string& message) override { messages.push_back({Said::Error, {}, message}); }
    void ShowWarning(const std::string& message) override { messages.push_back({Said::Warning, {}, message}); }
    // A question cannot be asked from here: the read ends and is done again on the calling thread.
    int AskRevision(const std::string&, int& revisionForAll) override {
        // The flag makes ReadNewFiles discard this result and read the file itself, where the
        // question can be put to the user. Cancelling makes the next Progress call return false,
        // which tells the reader to stop.
        asked = true;
        cancel = true;
        revisionForAll = -1;
        return 2;
    }

    void Run() {
        // Both objects last as long as the read and route its questions, messages and file access
        // errors into this job, where they wait to be replayed.
        Domain::SPS::ThreadReadHooks hooks(hasResolver ? this : nullptr, *this);
        App::ThreadFileAccessErrorScope access(
            [this](const std::string& path, const std::string& text) { messages.push_back({Said::FileAccess, path, text}); });
        try {
            read = file->Open(parms, revisions, &forAll);
        } catch (...) {
            // An exception leaving a thread's function would end the program. It is noted here
            // instead, and the file is read again on the calling thread, where the handler of
            // ReadNewFiles can report it.
            threw = true;
        }
    }
};

}  // namespace store_loader_reads

using store_loader_reads::ReadJob;

// The planned reads of the source, receiver and relation files, one worker per kind reading its
// files in list order.
struct SPSStoreLoader::ConcurrentReads {
    // Jobs are held by pointer because each one's parameters point back to it as progress
    // receiver, so its address must not change when the vector grows.
    std::array<std::vector<std::unique_ptr<ReadJob>>, SPS_FILE_KIND_COUNT> jobs;
    // Per kind, the next job to hand over; past the end once the kind has gone back to one thread.
    std::array<std::size_t, SPS_FILE_KIND_COUNT> next{};
    // Held for the life of this object. The destructor joins the threads in its body, so the slots
    // are given back after the workers have ended.
    Utils::WorkerSlots slots;
    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable finished;

    // All jobs are cancelled before the first join, so that no worker goes on to another file
    // while this waits. The joins are required: destroying a thread that can still be joined ends
    // the program, and the workers use the mutex and the jobs of this object.
    ~ConcurrentReads() {
        for (auto& kindJobs : jobs)
            for (auto& job : kindJobs) job->cancel = true;
        for (std::thread& worker : workers) worker.join();
    }
    // False when no worker slot is to be had. With fewer slots than kinds, the kinds read last get
    // the workers and the first ones are read on the calling thread, as it comes to them.
    bool Start() {
        unsigned kinds = 0;
        for (const auto& kindJobs : jobs) kinds += kindJobs.empty() ? 0 : 1;
        slots = Utils::WorkerSlots::Take(kinds);
        if (slots.Count() == 0) return false;
        // With three kinds planned and two slots granted, the source jobs go (3 > 2) and the other
        // two kinds stay (2 > 2 and 1 > 2 are false). Empty kinds do not lower the count, because
        // the first test ends the condition.
        for (auto& kindJobs : jobs)
            if (!kindJobs.empty() && kinds-- > slots.Count()) kindJobs.clear();
        for (auto& kindJobs : jobs) {
            if (kindJobs.empty()) continue;
            // The thread keeps a reference to the kind's vector, so neither this object nor the
            // vector may move or change size once the workers run.
            workers.emplace_back([this, &kindJobs] {
                for (auto& job : kindJobs) {
                    // A cancelled job is skipped but still marked done below, so a caller waiting
                    // for it is released.
                    if (!job->cancel) job->Run();
                    {
                        // The flag is set under the mutex so that Wait cannot test it, miss the
                        // notification that follows and sleep out its full interval.
                        std::lock_guard<std::mutex> lock(mutex);
                        job->done = true;
                    }
                    finished.notify_all();
                }
            });
        }
        return true;
    }
    // The job that reads the kind's entry into the slot, or null when that file is read here.
    ReadJob* Take(int kind, std::size_t entry, int slot) {
        auto& kindJobs = jobs[static_cast<std::size_t>(kind)];
        std::size_t& at = next[static_cast<std::size_t>(kind)];
        // Null for a kind without jobs, such as the auxiliary files, and for one that was
        // abandoned or has handed over all its jobs.
        if (at >= kindJobs.size()) return nullptr;
        ReadJob* job = kindJobs[at].get();
        // The plan no longer fits if, for example, a listed file appeared or vanished since it was
        // made, which shifts the entry numbers. The later jobs would then be off as well, so the
        // whole kind is given up.
        if (job->entry != entry || job->slot != slot) {
            Abandon(kind);
            return nullptr;
        }
        ++at;
        return job;
    }
    // The kind's remaining files are read on the calling thread.
    void Abandon(int kind) {
        auto& kindJobs = jobs[static_cast<std::size_t>(kind)];
        // The jobs are cancelled but not destroyed, since the worker may still be inside one.
        // Finished jobs are unaffected, so calling this twice does no harm.
        for (auto& job : kindJobs) job->cancel = true;
        next[static_cast<std::size_t>(kind)] = kindJobs.size();
    }
    // Waits for the job, passing its progress on; false when the host cancelled meanwhile.
    bool Wait(ReadJob& job, IProjectHost& host) {
        std::int64_t reported = 0;
        for (;;) {
            bool done = false;
            {
                std::unique_lock<std::mutex> lock(mutex);
                // Wakes when any job finishes, or after 40 ms to look at the progress. The lock is
                // released before the host is called, so a slow host does not hold up the workers.
                done = finished.wait_for(lock, std::chrono::milliseconds(40), [&] { return job.done.load(); });
            }
            // Read after done was taken, so the last report of a finished job is still passed on
            // before this returns true.
            const std::int64_t reports = job.reports;
            if (reports != reported) {
                reported = reports;
                // Returns without stopping the worker; the caller must abandon the kind, as
                // ReadNewFiles does.
                if (!host.Progress(job.bytesRead, job.totalBytes)) return false;
            }
            if (done) return true;
        }
    }
};

// Foresees which file ReadNewFiles will put into which slot and makes one job for each. Returns
// null, so that everything is read on the calling thread, when the option is off, there are fewer
// than two cores or two files to read, or no worker can be had. The unlisted files may already
// have been dropped by then.
std::unique_ptr<SPSStoreLoader::ConcurrentReads> SPSStoreLoader::StartConcurrentReads() {
    if (!concurrentReads_ || Utils::UsableCores() < 2) return nullptr;
    auto reads = std::make_unique<ConcurrentReads>();
    std::size_t count = 0;
    for (int kind : {KIND_SOURCE, KIND_RECEIVER, KIND_RELATION}) {
        // What ReadNewFiles will find: the unlisted files dropped, the loaded ones at the front.
        DropUnlistedFiles(kind);
        const OpenProjectState::FileSlots& slots = state_.Files(kind);
        const std::int32_t loaded = state_.LoadedFileCount[static_cast<std::size_t>(kind)];
        std::set<std::string> held;
        for (std::int32_t i = 0; i < loaded; ++i)
            if (const TFileData* slot = slots.Find(static_cast<std::size_t>(i))) held.insert(slot->name);
        int slot = loaded;
        const std::vector<file_data_struct> listed = ListedFilesOnDisk(state_, kind);
        for (std::size_t entry = 0; entry < listed.size(); ++entry) {
            // Skips files already loaded and a name listed twice, as ReadNewFiles does. With A
            // loaded and A, B, B, C listed, B becomes entry 1 for slot 1 and C entry 3 for slot 2.
            if (!held.insert(listed[entry].FileName).second) continue;
            // No job is made beyond the last slot; ReadNewFiles reports the lack of room when it
            // gets there.
            if (slot >= static_cast<int>(slots.Size())) break;
            auto job = std::make_unique<ReadJob>();
            job->entry = entry;
            job->slot = slot;
            // A reused slot is read as it is, leftovers and all.
            const TFileData* reused = slots.Find(static_cast<std::size_t>(slot));
            job->file = reused ? std::make_unique<TFileData>(*reused) : std::make_unique<TFileData>();
            job->parms = ReadParms(state_, kind, listed[entry], job.get());
            const std::int32_t forced = ForcedRevision(state_, kind, listed[entry].FileName);
            job->revisions[InFolder(state_.ResolvedFolder(kind), listed[entry].FileName)] = forced;
            job->file->revisionOverride = forced;
            job->hasResolver = Domain::SPS::GetRevisionResolver() != nullptr;
            reads->jobs[static_cast<std::size_t>(kind)].push_back(std::move(job));
            ++slot;
            ++count;
        }
    }
    // With a single file the calling thread would only wait for the worker, so nothing is gained
    // by starting one.
    if (count < 2) return nullptr;
    try {
        if (!reads->Start()) return nullptr;
    } catch (const std::system_error&) {
        return nullptr;  // no thread to be had: the started ones stop, and everything is read here
    }
    return reads;
}

bool SPSStoreLoader::ReadNewFiles(int kind) { return ReadNewFiles(kind, nullptr); }

// Goes through the listed files in order. One already held only has its visibility and colour
// refreshed; any other goes into the lowest free slot, taken from a finished worker read or read
// here. The result is false if a file could not be read or found no slot, but a failed read does
// not keep the files after it from being tried.
bool SPSStoreLoader::ReadNewFiles(int kind, ConcurrentReads* reads) {
    OpenProjectState::FileSlots& slots = state_.Files(kind);
    const std::size_t k = static_cast<std::size_t>(kind);
    const std::vector<file_data_struct> listed = ListedFilesOnDisk(state_, kind);
    const std::string folder = state_.ResolvedFolder(kind);
    bool ok = true;
    // Declared outside the try block so that the handler can name the file being read when the
    // exception came.
    std::string caption;
    try {
        // The stop is checked between files, so those already read stay loaded.
        for (std::size_t at = 0; at < listed.size() && !host_.LoadStopped(); ++at) {
            const file_data_struct& entry = listed[at];
            caption = entry.FileName;
            bool held = false;
            for (std::int32_t i = 0; i < state_.LoadedFileCount[k]; ++i) {
                TFileData& slot = slots[static_cast<std::size_t>(i)];
                if (slot.name != entry.FileName) continue;
                slot.isShown = entry.Visible;
                slot.drawColour = static_cast<std::int32_t>(entry.Colour);
                held = true;
            }
            if (held) continue;
            const int free = LowestFreeSlot(slots);
            if (free < 0) {
                host_.ShowError("No room for more " + std::string(KIND_WORDS[k]) + " files: " + entry.FileName +
                                " is not loaded");
                ok = false;
                break;
            }
            host_.SetStatus("Reading " + entry.FileName);
            if (ReadJob* job = reads ? reads->Take(kind, at, free) : nullptr) {
                // A read that asked, failed, threw or was cancelled is done again here, as are the
                // kind's reads after it.
                if (reads->Wait(*job, host_) && job->read && !job->asked && !job->threw &&
                    (job->reports == 0 || host_.Progress(job->bytesRead, job->totalBytes))) {
                    // The messages kept by the worker go out here, on the calling thread and in
                    // the order they arose, just as if the file had been read at this point.
                    for (const ReadJob::Message& message : job->messages) {
                        if (message.said == ReadJob::Said::Error) Domain::SPS::GetMessageSink().ShowError(message.text);
                        if (message.said == ReadJob::Said::Warning) Domain::SPS::GetMessageSink().ShowWarning(message.text);
                        if (message.said == ReadJob::Said::FileAccess) App::ReportFileError(message.path, message.text);
                    }
                    TFileData& slot = slots[static_cast<std::size_t>(free)];
                    // The job's object has a serial of its own, which the move would bring along;
                    // the slot's serial is saved and put back.
                    const std::int32_t serial = slot.serial;
                    slot = std::move(*job->file);
                    slot.serial = serial;
                    // The job has its own answer variable and progress receiver, and both die with
                    // it. The slot is pointed at the project's and the host's instead, for later
                    // reads.
                    slot.revisionForAll = &state_.RememberedRevisionAnswer;
                    slot.parms.progress = &host_;
                    // Each line points to the file that owns it. After the move that must be the
                    // slot, not the job's object.
                    for (Domain::SPS::TLineData& line : slot.lines) line.owner = &slot;
                    // The count covers the highest slot in use: filling slot 1 while it is 3
                    // leaves it at 3, and filling slot 3 raises it to 4.
                    state_.LoadedFileCount[k] = std::max(state_.LoadedFileCount[k], free + 1);
                    // The staging and read buffers that the read freed stay in its thread's pool
                    // while the other kinds are still read, up to the open's peak.
                    Utils::Memory::GiveBackFreedMemory();
                    continue;
                }
                reads->Abandon(kind);
            }
            // The reader keys its revision memory by full path; the project keys it as stored.
            std::map<std::string, int> revisions;
            const std::int32_t forced = ForcedRevision(state_, kind, entry.FileName);
            revisions[InFolder(folder, entry.FileName)] = forced;
            TFileData& slot = slots[static_cast<std::size_t>(free)];
            // A reused slot must not carry the revision forced on the file it held before.
            slot.revisionOverride = kind == KIND_AUXILIARY ? -1 : forced;
            if (slot.Open(ReadParms(state_, kind, entry, &host_), revisions, &state_.RememberedRevisionAnswer)) {
                state_.LoadedFileCount[k] = std::max(state_.LoadedFileCount[k], free + 1);
            } else {
                // A failed read may leave part of a file behind. Clearing frees the slot for the
                // next file.
                slot.Clear();
                ok = false;
            }
        }
    } catch (const std::exception&) {
        host_.ShowError("Eror reading file " + caption);
        ok = false;
    }
    // Cancels jobs left over when the loop ended early through a stop, a lack of room or an
    // exception. Nobody will take them any more.
    if (reads) reads->Abandon(kind);
    Compact(kind);
    return ok;
}

bool SPSStoreLoader::Reload(TFileData& slot) {
    // A window's edits of the old lines would land on the new ones.
    host_.DropWindowEdits(slot);
    host_.SetStatus("Reading " + slot.name);
    const bool ok = slot.Reload(&host_);
    // The time and size are taken again after the read; otherwise the next load would compare
    // against the old ones and read the file once more.
    slot.searchRec = Utils::GetFileAttr(slot.fullPath);
    // The freed slot leaves a gap, which the callers close with Compact after their loops. Doing
    // it here would shift the slots under those loops.
    if (!ok) slot.Clear();
    return ok;
}

// Makes two passes. The first reads again the files whose time or size on disk differs, asking
// file by file where edits would be lost. The second takes files in memory that were not read
// whole or hold unsaved edits, with one question for the whole kind.
bool SPSStoreLoader::ReloadChangedFiles(int kind) {
    OpenProjectState::FileSlots& slots = state_.Files(kind);
    const std::size_t k = static_cast<std::size_t>(kind);
    bool ok = true;
    // Marks the files the user was already asked about, so the second pass leaves them alone
    // whatever the answer was. The indexes hold for both passes because the slots are packed only
    // at the end.
    std::vector<bool> decided(static_cast<std::size_t>(state_.LoadedFileCount[k]), false);
    // Once stopped, the slots not re-read yet keep what they hold.
    for (std::int32_t i = 0; i < state_.LoadedFileCount[k] && !host_.LoadStopped(); ++i) {
        TFileData& slot = slots[static_cast<std::size_t>(i)];
        if (!IsOnDisk(slot.fullPath)) continue;
        const Utils::FileAttr now = Utils::GetFileAttr(slot.fullPath);
        if (now.ModifiedTime == slot.searchRec.ModifiedTime && now.Size == slot.searchRec.Size) continue;
        // Edits in memory are never thrown away without the user's word.
        const auto givenUp = [&] {
            return std::any_of(editsGivenUp_.begin(), editsGivenUp_.end(),
                               [&](const std::string& path) { return Utils::IsSameFile(path, slot.fullPath); });
        };
        if ((slot.HoldsUnsavedEdits() || host_.HoldsWindowEdits(slot)) && !givenUp()) {
            decided[static_cast<std::size_t>(i)] = true;
            if (!host_.AskYesNo(slot.fullPath + "\n\nhas changed on disk and its changes in memory are not saved.\n\n"
                                                "Re-load it? Changes made to database will be discarded"))
                continue;
        }
        // Reload stands first so that it runs even after an earlier failure; with the operands
        // turned round, one failure would skip all later files.
        ok = Reload(slot) && ok;
    }
    bool asked = false;
    for (std::int32_t i = 0; i < state_.LoadedFileCount[k] && !host_.LoadStopped(); ++i) {
        TFileData* slot = slots.Find(static_cast<std::size_t>(i));
        // A file kept for its edits after it left the project or the disk is not read again over them.
        if (!slot || !slot->loaded || (slot->readOk && !slot->HoldsUnsavedEdits()) || decided[static_cast<std::size_t>(i)] ||
            keptUnlisted_.count(slot->fullPath))
            continue;
        if (!asked) {
            asked = true;
            // Asked once, at the first file that needs it. No ends the pass, and Yes covers the
            // remaining files of the kind.
            if (!host_.AskYesNo("Re-load existing " + std::string(KIND_WORDS[k]) +
                                " files?\n\nChanges made to database will be discarded"))
                break;
        }
        ok = Reload(*slot) && ok;
    }
    Compact(kind);
    return ok;
}

// Compares each loaded file's revision with the one the project forces now and reads again only
// where they differ. A file whose forced revision was removed gets -1 and so goes back to
// detection.
bool SPSStoreLoader::ApplyFileRevisions() {
    bool ok = true;
    for (int kind : {KIND_SOURCE, KIND_RECEIVER, KIND_RELATION}) {
        const std::string storedFolder = Utils::Trim(state_.KindFolder(kind));
        OpenProjectState::FileSlots& slots = state_.Files(kind);
        for (std::int32_t i = 0; i < state_.LoadedFileCount[static_cast<std::size_t>(kind)]; ++i) {
            TFileData* slot = slots.Find(static_cast<std::size_t>(i));
            if (!slot || !slot->loaded) continue;
            const std::int32_t forced = state_.RevisionOverrideFor(OpenProjectState::RevisionKey(storedFolder, slot->name));
            if (forced == slot->revisionOverride) continue;
            slot->revisionOverride = forced;
            // The revision must be set in the slot and in its map, which is keyed by full path,
            // before the file is read again.
            slot->revisionMap[slot->fullPath] = forced;
            ok = Reload(*slot) && ok;
        }
        Compact(kind);
    }
    return ok;
}

void SPSStoreLoader::ApplyColumnParmsToLoadedFiles() {
    const proj_parms_struct& p = state_.ProjParms;
    for (int kind = 0; kind < SPS_FILE_KIND_COUNT; ++kind) {
        OpenProjectState::FileSlots& slots = state_.Files(kind);
        for (std::int32_t i = 0; i < state_.ListedFileCount(kind); ++i) {
            TFileData* slot = slots.Find(static_cast<std::size_t>(i));
            if (!slot || !slot->loaded) continue;
            // Starts from a copy of the slot's own parameters, so that its folder, name, colour
            // and progress receiver stay as they are.
            Domain::SPS::SPSFileData_parms_struct columns = slot->parms;
            columns.rlineCol = p.Rline_Col;
            columns.rlineLen = p.Rline_Len;
            columns.slineCol = p.Sline_Col;
            columns.slineLen = p.Sline_Len;
            columns.alineCol = p.Aline_Col;
            columns.alineLen = p.Aline_Len;
            columns.seqCol = p.Seq_Col;
            columns.seqLen = p.Seq_Len;
            columns.overrideV2Cols = p.Override_V2_Cols;
            columns.keepLinename = p.Keep_linename;
            slot->ApplyColumnParms(columns);
        }
    }
}

// Handles the kinds in order and goes on after a failed file, so as much as possible gets loaded.
// A stop ends the loop, but sorting, counting and the lists still follow, so that they describe
// what is in memory.
bool SPSStoreLoader::LoadDatabase() {
    bool ok = true;
    // Started before the loop, so the later kinds are being read while the first is taken over.
    // The jobs live until this function returns, when any remaining workers are cancelled and
    // joined.
    const std::unique_ptr<ConcurrentReads> reads = StartConcurrentReads();
    for (int kind = 0; kind < SPS_FILE_KIND_COUNT; ++kind) {
        // An answer given for all files holds within one kind; the next kind asks afresh.
        state_.RememberedRevisionAnswer = -1;
        DropUnlistedFiles(kind);
        std::int64_t total = 0;
        // Adds up the sizes of all listed files on disk, including those already loaded that will
        // not be read.
        for (const file_data_struct& entry : ListedFilesOnDisk(state_, kind))
            total += Utils::GetFileAttr(InFolder(state_.ResolvedFolder(kind), entry.FileName)).Size;
        host_.SetProgressTotal(total);
        ok = ReadNewFiles(kind, reads.get()) && ok;
        if (!host_.LoadStopped()) ok = ReloadChangedFiles(kind) && ok;
        if (host_.LoadStopped()) {
            std::string word = KIND_WORDS[static_cast<std::size_t>(kind)];
            // Lowers the capital for use inside the sentence: "Source" becomes "source", as in
            // "Reading stopped: 2 of 3 source files read".
            word[0] = static_cast<char>(word[0] - 'A' + 'a');
            stopNote_ = "Reading stopped: " + std::to_string(state_.LoadedFileCount[static_cast<std::size_t>(kind)]) +
                        " of " + std::to_string(ListedFilesOnDisk(state_, kind).size()) + " " + word + " files read";
            break;
        }
    }
    // Skipped after a stop, since it could start reading files again.
    if (stopNote_.empty()) ok = ApplyFileRevisions() && ok;
    // Comes after the packing, so no free slot lies among the files compared, and before the lists
    // below, because PointCodeList follows slot order.
    state_.SFileData.Sort(static_cast<std::size_t>(state_.NumSFiles), [](const TFileData& a, const TFileData& b) {
        return Domain::SPS::CompareFilesByFirstShot(a, b) < 0;
    });
    if (moduleData_) {
        const std::string folder = state_.ResolvedProjectFolder();
        // The comparison values (display type 0, mode 14) the QC window and the map show.
        moduleData_->ReadQCResults({{&state_.SFileData, state_.NumSFiles}, {&state_.RFileData, state_.NumRFiles}},
                                   0, 14, folder);
        std::string summary;
        moduleData_->ReadCurrentData(state_.SFileData, state_.NumSFiles, folder, summary);
    }
    // Counted from zero over the lines in memory, so files dropped or read again are not counted
    // twice.
    state_.SourcePointCount = state_.ReceiverPointCount = 0;
    for (std::int32_t i = 0; i < state_.NumSFiles; ++i)
        for (const auto& line : state_.SFileData[static_cast<std::size_t>(i)].lines)
            state_.SourcePointCount += static_cast<std::int64_t>(line.points.size());
    for (std::int32_t i = 0; i < state_.NumRFiles; ++i)
        for (const auto& line : state_.RFileData[static_cast<std::size_t>(i)].lines)
            state_.ReceiverPointCount += static_cast<std::int64_t>(line.points.size());
    for (int kind : {KIND_SOURCE, KIND_RECEIVER, KIND_AUXILIARY}) {
        state_.PointIndexLists[static_cast<std::size_t>(kind)] = PointIndexList(state_, kind);
        state_.PointCodeLists[static_cast<std::size_t>(kind)] = PointCodeList(state_, kind);
    }
    Utils::Memory::GiveBackFreedMemory();
    // One failed file or a stop is enough to leave this false, even though the files that were
    // read remain usable.
    state_.DataLoaded = ok && stopNote_.empty();
    return state_.DataLoaded;
}

namespace {

// Visits the points slot by slot, then line by line, and skips free slots. The visitor gets
// references into the store and must not add or remove files or lines meanwhile.
template <class Visit>
void ForEachLoadedPoint(const OpenProjectState& state, int kind, Visit&& visit) {
    const OpenProjectState::FileSlots& slots = state.Files(kind);
    for (std::int32_t i = 0; i < state.ListedFileCount(kind); ++i)
        if (const TFileData* slot = slots.Find(static_cast<std::size_t>(i)); slot && slot->loaded)
            for (const auto& line : slot->lines)
                for (const auto& point : line.points) visit(point);
}

}  // namespace

std::vector<std::string> PointIndexList(const OpenProjectState& state, int kind) {
    std::int32_t largest = 0;
    ForEachLoadedPoint(state, kind, [&](const Domain::SPS::point_struct& p) { largest = std::max<std::int32_t>(largest, p.pointIndex); });
    std::vector<std::string> entries;
    // Runs without gaps up to the largest index: points with indexes 1 and 3 give three entries,
    // "1", "2" and "3". Without points the largest stays 0 and the list is empty.
    for (std::int32_t index = 1; index <= largest; ++index)
        entries.push_back(index < 10 ? std::to_string(index)
                                     : std::to_string(index) + " (" +
                                           std::string(1, Domain::SPS::PointIndexChar(static_cast<unsigned>(index))) + ")");
    return entries;
}

std::vector<std::string> PointCodeList(const OpenProjectState& state, int kind) {
    std::vector<std::string> codes;
    std::set<std::string, std::less<>> seen;
    ForEachLoadedPoint(state, kind, [&](const Domain::SPS::point_struct& p) {
        // The insert succeeds only for a code not met before, so the vector keeps first-met order
        // while the set does the lookup.
        if (seen.insert(p.pointCode.str()).second) codes.push_back(p.pointCode.str());
    });
    return codes;
}

std::array<std::string, SPS_FILE_KIND_COUNT> SPSStoreLoader::DatabaseCounts() const {
    std::array<std::string, SPS_FILE_KIND_COUNT> texts;
    for (int kind = 0; kind < SPS_FILE_KIND_COUNT; ++kind) {
        long long lines = 0;
        // A file without lines still counts as a file, so a kind can show 0 lines in 1 file.
        const std::int32_t files = state_.ListedFileCount(kind);
        for (std::int32_t i = 0; i < files; ++i)
            if (const TFileData* slot = state_.Files(kind).Find(static_cast<std::size_t>(i)))
                lines += static_cast<long long>(slot->lines.size());
        texts[static_cast<std::size_t>(kind)] = DatabaseCountText(lines, files);
    }
    return texts;
}

}  // namespace App
