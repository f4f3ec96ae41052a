#pragma once
// Replaces the files of a shapefile set (".shp", ".shx", ".dbf", ".prj", ".cpg") by a staged set so
// that a kill at any moment leaves the old set or the new one. One rename per file cannot do that
// alone: the staged files are made complete and durable first, a small marker beside the set then
// names them with their sizes, and only then are they renamed one by one; the marker goes last.
// Whoever opens or writes the set next and finds a marker finishes that swap when every staged
// file is complete, and drops it otherwise.
#include <string>
#include <vector>

namespace App::Shapefiles {

// The extensions of a set's files: the only files a swap may name or replace.
inline constexpr const char* SET_EXTENSIONS[] = {"shp", "shx", "dbf", "prj", "cpg"};

class ShapeSetSwap {
public:
    // setName: any file of the set (its extension is replaced). stagingDir: a folder in the set's
    // folder holding the new files under the set's own base name.
    ShapeSetSwap(const std::string& setName, const std::string& stagingDir);

    // The files of the set with these extensions are replaced by the staged ones; those in
    // `remove` are deleted (a file an older set had and the new one lacks). False, with the reason
    // in `error`, when the swap could not be recorded or made.
    bool Commit(const std::vector<std::string>& move, const std::vector<std::string>& remove, std::string& error);
    // After a failed Commit: the marker was written, so the staged files must stay for Recover.
    bool LeftPending() const { return pending_; }

    // Finishes or drops the swap an earlier run left on the set. False, with the reason in
    // `error`, only when a pending swap is there and cannot be carried out.
    static bool Recover(const std::string& setName, std::string& error);

    // Removes what writes of the set killed before their swap left behind (staging folders, a
    // half-written marker) once nothing in it has changed for `idleSeconds`: younger ones may
    // belong to a write still running.
    // Staging folders of the set whose writer is gone (its lock is free) are removed, and so are
    // empty ones without a lock; those of older versions, without a lock, once idle for idleSeconds.
    static void DropAbandoned(const std::string& setName, long idleSeconds);
    // Takes the lock a writer holds on its staging folder while it lives; the descriptor, or -1.
    static int LockStaging(const std::string& stagingDir);
    // Settles every set of a folder: pending swaps finished or dropped, abandoned staging removed.
    static void RecoverFolder(const std::string& folder, long idleSeconds);

    // The marker's path for a set.
    static std::string MarkerPath(const std::string& setName);

    // Tests stop every later swap after this many renames, as a kill there would; negative: none.
    static void StopAfterRenamesForTests(int renames);

private:
    std::string setName_;
    std::string stagingDir_;
    bool pending_ = false;
};

}  // namespace App::Shapefiles
