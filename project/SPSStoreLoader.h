#pragma once
// Brings the in-memory SPS store of the open project in line with its file lists: clears the slots
// of files no longer listed, reads the files that joined, re-reads files changed on disk, orders the
// source files and counts lines and points. A file that cannot be read gets no slot, so the counts
// say how many files are really in memory and a later load tries it again.
#include "project/ModuleData.h"
#include "project/OpenProjectState.h"
#include "project/ProjectHost.h"

#include <array>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace App {

// The entries of a kind's project list whose file is on disk, in list order: these are the files
// the project shows and loads; a listed file that is missing is left out until it is back.
std::vector<file_data_struct> ListedFilesOnDisk(const OpenProjectState& state, int kind);

// Whether a loaded file of the kind is the one at the path, read whole and unchanged on disk since:
// a file a stopped read did not finish, or one that changed after it was read, is not.
bool HoldsAsOnDisk(const OpenProjectState& state, int kind, const std::string& path);

// The full paths of the listed files that are not on disk, every kind in turn, each path once.
std::vector<std::string> ListedFilesMissing(const OpenProjectState& state);
// One message for all of them, empty when none is missing; a long list is cut so the box fits a
// screen, with the count of those left out.
std::string MissingFilesMessage(const std::vector<std::string>& paths);

// "%d line%c in %d file%c", the plural letters blank for a count of 1.
std::string DatabaseCountText(long long lines, long long files);

// The Setup window's point-index list of a kind: one entry per index from 1 to the largest index of
// the loaded files, "7" for 1 to 9 and "36 (a)" from 10 on.
std::vector<std::string> PointIndexList(const OpenProjectState& state, int kind);
// The point codes of the loaded files of a kind, each once, in the order first met.
std::vector<std::string> PointCodeList(const OpenProjectState& state, int kind);

class SPSStoreLoader {
public:
    // With module data, a load attaches the stored QC results and current data to the loaded lines.
    SPSStoreLoader(OpenProjectState& state, IProjectHost& host, Domain::ModuleData* moduleData = nullptr)
        : state_(state), host_(host), moduleData_(moduleData) {}

    // True when every listed file is in memory as it is on disk (or the user chose to keep edits);
    // DataLoaded is set only then.
    // With more than one core, the new source, receiver and relation files are read on worker
    // threads; every message, question and progress report still comes from the calling thread in
    // the order of a load on one thread, and a read that would need the user's answer is done again
    // on the calling thread. Off: everything is read on the calling thread.
    // Stopped by the user, the files read whole stay loaded and counted, the one being read is
    // dropped, no other is read, and DataLoaded stays clear, so that the next tool reads the rest.
    bool LoadDatabase();
    void SetConcurrentReads(bool on) { concurrentReads_ = on; }
    // Files whose unsaved edits the user gave up already, by letting the program replace them: read
    // again once changed on disk, without the question about their edits.
    void SetEditsGivenUp(std::vector<std::string> paths) { editsGivenUp_ = std::move(paths); }
    // After a stopped load, "Reading stopped: 2 of 3 source files read" for the kind it stopped in;
    // empty otherwise.
    const std::string& StopNote() const { return stopNote_; }

    void DropUnlistedFiles(int kind);
    bool ReadNewFiles(int kind);
    bool ReloadChangedFiles(int kind);
    // Gives every loaded source, receiver and relation file the revision the project forces for it
    // (FileRevisionMap) and re-reads the files whose forced revision changed. Auxiliary files keep
    // theirs. False when a re-read failed.
    bool ApplyFileRevisions();
    // The line-name and sequence columns of the project handed to every loaded file, which derives
    // its line numbers anew without being re-read.
    void ApplyColumnParmsToLoadedFiles();

    // The four count labels (S, R, X, A) for the loaded slots.
    std::array<std::string, SPS_FILE_KIND_COUNT> DatabaseCounts() const;

    struct ConcurrentReads;

private:
    bool ReadNewFiles(int kind, ConcurrentReads* reads);
    // The reads of the files ReadNewFiles would read next, started on worker threads; null when
    // there is not enough to share out.
    std::unique_ptr<ConcurrentReads> StartConcurrentReads();
    bool Reload(Domain::SPS::TFileData& slot);
    // Moves loaded slots down over free ones; the kind's counts become the slots in use.
    void Compact(int kind);

    OpenProjectState& state_;
    IProjectHost& host_;
    Domain::ModuleData* moduleData_;
    bool concurrentReads_ = true;
    std::vector<std::string> editsGivenUp_;
    // Files no longer listed or on disk that the user kept loaded for their edits: asked once a load.
    std::set<std::string> keptUnlisted_;
    std::string stopNote_;
};

}  // namespace App
