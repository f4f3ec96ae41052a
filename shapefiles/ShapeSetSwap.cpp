/*
 * Swaps a staged set of shapefile files into place so that an interrupted run can be finished
 * later. Commit measures and syncs the staged files, writes a Plan out as a marker, and hands the
 * Plan to CarryOut; Recover rebuilds the Plan from the marker and either hands it to the same
 * CarryOut or drops it. The steps of CarryOut therefore have to stay repeatable from any point.
 * Abandoned staging folders are told from live ones by a file lock first and by age second.
 * Recover has to run before DropAbandoned, which does not look at the marker.
 */
#include "shapefiles/ShapeSetSwap.h"

#include <cerrno>
#include <algorithm>
#include <sys/file.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "app/AtomicFileWriter.h"
#include "shapefiles/ShapeText.h"

namespace App::Shapefiles {

namespace fs = std::filesystem;

namespace {

// Lies inside the staging folder, so it disappears together with it.
constexpr const char* LOCK_NAME = ".lock";

// Shared by the whole process; the count it is compared with starts again at 0 in each CarryOut.
int stopAfterRenames = -1;

// First line of a marker. ParseMarker refuses a different one, so changing this text makes markers
// already on disk be dropped instead of finished.
constexpr const char* MARKER_HEADING = "shapefile set swap";

// The size is the byte count taken at Commit; it is what later tells the new file from an old or
// cut one.
struct Move {
    std::string ext;
    std::uintmax_t size = 0;
};

// folder and stem come from the set's name, the rest from Commit's arguments or from a marker.
// Both must be filled in before ParseMarker runs, which checks the staging name against stem.
struct Plan {
    fs::path folder;
    std::string stem;
    std::string staging;  // a folder name inside `folder`
    std::vector<Move> moves;
    std::vector<std::string> removes;

    fs::path Staged(const std::string& ext) const { return folder / staging / (stem + "." + ext); }
    fs::path Target(const std::string& ext) const { return folder / (stem + "." + ext); }
};

// A bare "roads.shp" has an empty parent path, which cannot be opened or listed, so it becomes
// ".".
fs::path FolderOf(const std::string& setName)
{
    fs::path folder = fs::path(setName).parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// Only the last extension goes: "data/roads.v2.dbf" gives "roads.v2".
std::string StemOf(const std::string& setName) { return fs::path(ChangeExtension(setName, "shp")).stem().string(); }

bool IsSetExtension(const std::string& ext)
{
    for (const char* e : SET_EXTENSIONS)
        if (ext == e)
            return true;
    return false;
}

// A staging folder of this set, beside it: never a path that leads elsewhere.
bool IsStagingName(const std::string& name, const std::string& stem)
{
    // For the stem "roads" the prefix is ".roads.", and at least one more character must follow
    // it. Refusing both slashes keeps the name a single folder directly beside the set.
    const std::string prefix = "." + stem + ".";
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

// Syncing a file makes its contents durable, syncing a folder makes the names in it durable; a
// rename needs the second.
bool SyncPath(const fs::path& path, bool directory)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A file that is missing or cannot be examined counts as the wrong size.
bool SizeIs(const fs::path& path, std::uintmax_t size)
{
    std::error_code ec;
    const std::uintmax_t actual = fs::file_size(path, ec);
    return !ec && actual == size;
}

// Looks at the link itself, so a dangling symbolic link still counts as present.
bool Exists(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Gives lines such as "staging .roads.a1B2c3", "move shp 1204" and "remove prj" under the heading.
// ParseMarker reads exactly this form, so the two must change together.
std::string MarkerText(const Plan& plan)
{
    std::string text = std::string(MARKER_HEADING) + "\nstaging " + plan.staging + "\n";
    for (const Move& m : plan.moves)
        text += "move " + m.ext + " " + std::to_string(m.size) + "\n";
    for (const std::string& r : plan.removes)
        text += "remove " + r + "\n";
    return text;
}

// False for anything but a marker this unit wrote for this set.
bool ParseMarker(const std::string& text, Plan& plan)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != MARKER_HEADING)
        return false;
    if (!std::getline(in, line) || line.rfind("staging ", 0) != 0)
        return false;
    plan.staging = line.substr(8);
    if (!IsStagingName(plan.staging, plan.stem))
        return false;
    // One bad line rejects the whole marker. A blank line is bad too, since its empty extension is
    // not one of the set's.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string verb, ext, size, rest;
        words >> verb >> ext;
        if (!IsSetExtension(ext))
            return false;
        if (verb == "move") {
            words >> size;
            // Nineteen digits are at most 9999999999999999999, below the 64-bit limit of
            // 18446744073709551615, so stoull cannot throw here.
            if (size.empty() || size.size() > 19 || size.find_first_not_of("0123456789") != std::string::npos)
                return false;
            plan.moves.push_back({ext, std::stoull(size)});
        } else if (verb == "remove") {
            plan.removes.push_back(ext);
        } else {
            return false;
        }
        if (words >> rest)
            return false;
    }
    return !plan.moves.empty();
}

// Every file to move is whole, either still staged or already at its name.
bool Complete(const Plan& plan)
{
    for (const Move& m : plan.moves) {
        const fs::path staged = plan.Staged(m.ext);
        // A staged file decides by itself; the target is consulted only once the staged one is
        // gone. After a kill between two renames, shp is thus checked at its final name and shx
        // still in staging.
        if (Exists(staged) ? !SizeIs(staged, m.size) : !SizeIs(plan.Target(m.ext), m.size))
            return false;
    }
    return true;
}

void DropStaging(const Plan& plan)
{
    std::error_code ec;
    fs::remove_all(plan.folder / plan.staging, ec);
}

// Renames what is still staged, removes what the new set lacks, then the marker. Safe to repeat
// after any interruption.
bool CarryOut(const Plan& plan, const fs::path& marker, std::string& error)
{
    int renames = 0;
    auto stopped = [&]() {
        if (stopAfterRenames < 0 || renames < stopAfterRenames)
            return false;
        error = "Stopped after " + std::to_string(renames) + " renames";
        return true;
    };
    for (const Move& m : plan.moves) {
        const fs::path staged = plan.Staged(m.ext);
        // No longer staged means an earlier run has already renamed it.
        if (!Exists(staged))
            continue;
        if (stopped())
            return false;
        const fs::path target = plan.Target(m.ext);
        // Another process finishing the same swap may have moved it meanwhile.
        if (::rename(staged.c_str(), target.c_str()) != 0 && !(errno == ENOENT && SizeIs(target, m.size))) {
            error = "Unable to write " + target.string() + ": " + std::strerror(errno);
            return false;
        }
        ++renames;
    }
    // Asked once more so that a test can stop after the last rename, with the removals and the
    // marker still to do.
    if (stopped())
        return false;
    // A file already gone counts as removed, which lets a repeated run pass over it.
    for (const std::string& ext : plan.removes) {
        const fs::path target = plan.Target(ext);
        if (::unlink(target.c_str()) != 0 && errno != ENOENT) {
            error = "Unable to remove " + target.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    // The renames are synced before the marker is unlinked. In the other order a power loss could
    // keep the unlink but lose a rename, leaving a mixed set with no marker to repair it.
    SyncPath(plan.folder, true);
    if (::unlink(marker.c_str()) != 0 && errno != ENOENT) {
        error = "Unable to remove " + marker.string() + ": " + std::strerror(errno);
        return false;
    }
    DropStaging(plan);
    return true;
}

// Whether the writer of a staging folder is gone: 1 when its lock can be taken, 0 when the folder has
// no lock (an older version's, or one being set up), -1 while its writer holds it.
int WriterGone(const fs::path& staging)
{
    const std::string path = (staging / LOCK_NAME).string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // The lock is only a probe and closing the descriptor gives it back. flock belongs to the open
    // file, so a writer within this same process is seen as alive too.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free ? 1 : -1;
}

}  // namespace

ShapeSetSwap::ShapeSetSwap(const std::string& setName, const std::string& stagingDir)
    : setName_(setName), stagingDir_(stagingDir)
{
}

// Any file of the set leads to the same marker: "data/roads.dbf" and "data/roads.shp" both give
// "data/.roads.swap".
std::string ShapeSetSwap::MarkerPath(const std::string& setName)
{
    return (FolderOf(setName) / ("." + StemOf(setName) + ".swap")).string();
}

void ShapeSetSwap::DropAbandoned(const std::string& setName, long idleSeconds)
{
    const fs::path folder = FolderOf(setName);
    const std::string stem = StemOf(setName);
    // For "roads" this is "..roads.swap.", the marker's own name with a dot on either side.
    const std::string markerTemp = "." + fs::path(MarkerPath(setName)).filename().string() + ".";
    const auto limit = fs::file_time_type::clock::now() - std::chrono::seconds(idleSeconds);
    // mkstemp and mkdtemp add six characters.
    auto temporary = [](const std::string& name, const std::string& prefix) {
        // The exact length keeps sets with similar names apart: ".roads.old.a1B2c3" begins with
        // ".roads." but is 17 characters long, not 13, so it is not taken for one of "roads".
        return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
    };
    std::error_code ec;
    std::vector<fs::path> abandoned;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool staging = temporary(name, "." + stem + ".") && it->is_directory(ec);
        if (!staging && !(temporary(name, markerTemp) && it->is_regular_file(ec)))
            continue;
        if (staging) {
            const int free = WriterGone(it->path());
            // The lock outranks age: a held one keeps the folder however old it is, a free one
            // condemns it however young. Only a folder without a lock goes on to the tests below.
            if (free != 0) {
                if (free > 0)
                    abandoned.push_back(it->path());
                continue;
            }
            // A writer killed between making its folder and locking it left the folder empty.
            // Removing an empty folder is one step that fails once anything is in it; a writer
            // still setting up that loses its folder makes another.
            std::error_code empty;
            if (fs::remove(it->path(), empty))
                continue;
        }
        bool idle = it->last_write_time(ec) < limit && !ec;
        // Writing into an existing file does not touch the folder's own time, so each entry's time
        // counts as well. An entry whose time cannot be read is taken as in use.
        if (staging)
            for (fs::directory_iterator f(it->path(), ec); idle && !ec && f != end; f.increment(ec))
                idle = f->last_write_time(ec) < limit && !ec;
        if (idle)
            abandoned.push_back(it->path());
    }
    for (const fs::path& path : abandoned)
        fs::remove_all(path, ec);
}

// The caller must keep the returned descriptor open for as long as it writes; closing it frees the
// lock and makes the folder look abandoned.
int ShapeSetSwap::LockStaging(const std::string& stagingDir)
{
    // Locked before it gets its name, so no other process ever sees the lock free while we live.
    const std::string path = (fs::path(stagingDir) / LOCK_NAME).string();
    const std::string unnamed = path + ".new";
    // O_EXCL makes this fail if the temporary name is already there, rather than share another
    // writer's file.
    const int fd = ::open(unnamed.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(unnamed.c_str(), path.c_str()) != 0) {
        ::close(fd);
        ::unlink(unnamed.c_str());
        return -1;
    }
    return fd;
}

void ShapeSetSwap::RecoverFolder(const std::string& folder, long idleSeconds)
{
    std::error_code ec;
    std::vector<std::string> sets;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // ".<stem>.swap" markers and ".<stem>.XXXXXX" staging folders name the sets they belong to.
        if (name.size() < 3 || name[0] != '.')
            continue;
        // The last dot is the one that counts, since a stem may hold dots: ".roads.v2.a1B2c3"
        // belongs to "roads.v2". A name whose only dot is the leading one names no set.
        const std::size_t dot = name.rfind('.');
        if (dot == 0)
            continue;
        // Without the added ".shp", StemOf would take the "v2" of "roads.v2" for an extension and
        // look for the set "roads".
        const std::string set = (fs::path(folder) / (name.substr(1, dot - 1) + ".shp")).string();
        if (std::find(sets.begin(), sets.end(), set) == sets.end())
            sets.push_back(set);
    }
    // Done after the walk because both calls change the folder being listed. An error is not
    // passed on, so one set that cannot be settled does not hold up the others.
    for (const std::string& set : sets) {
        std::string error;
        Recover(set, error);
        DropAbandoned(set, idleSeconds);
    }
}

void ShapeSetSwap::StopAfterRenamesForTests(int renames) { stopAfterRenames = renames; }

bool ShapeSetSwap::Commit(const std::vector<std::string>& move, const std::vector<std::string>& remove,
                          std::string& error)
{
    Plan plan;
    plan.folder = FolderOf(setName_);
    plan.stem = StemOf(setName_);
    // Only the last component is kept, so the staging folder has to lie directly in the set's
    // folder.
    plan.staging = fs::path(stagingDir_).filename().string();
    plan.removes = remove;
    for (const std::string& ext : move) {
        const fs::path staged = plan.Staged(ext);
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(staged, ec);
        // The marker may only name files that will survive a crash whole.
        if (ec || !SyncPath(staged, false)) {
            error = "Unable to write " + plan.Target(ext).string() + (ec ? ": " + ec.message() : "");
            return false;
        }
        plan.moves.push_back({ext, size});
    }
    // Makes the names inside the staging folder durable before a marker refers to them.
    SyncPath(plan.folder / plan.staging, true);

    const std::string marker = MarkerPath(setName_);
    AtomicFileWriter out(marker);
    const std::string text = MarkerText(plan);
    std::FILE* f = out.Create() ? out.Stream() : nullptr;
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || !out.Commit()) {
        error = "Unable to write " + marker + ": " + std::strerror(errno);
        return false;
    }
    // Set before the first rename, so that a failure at any step of CarryOut leaves it true.
    pending_ = true;
    if (!CarryOut(plan, marker, error))
        return false;
    pending_ = false;
    return true;
}

bool ShapeSetSwap::Recover(const std::string& setName, std::string& error)
{
    const fs::path marker = MarkerPath(setName);
    if (!Exists(marker))
        return true;
    Plan plan;
    plan.folder = FolderOf(setName);
    plan.stem = StemOf(setName);
    std::string text;
    {
        // The block closes the marker before it is unlinked. A marker shorter than the buffer ends
        // the read early, and gcount tells how much came.
        std::ifstream in(marker, std::ios::binary);
        char buffer[4096];
        in.read(buffer, sizeof buffer);
        text.assign(buffer, static_cast<size_t>(in.gcount()));
    }
    const bool parsed = ParseMarker(text, plan);
    if (parsed && Complete(plan))
        return CarryOut(plan, marker, error);
    // Not a whole new set to finish: what stands under the set's names stays, the rest goes.
    if (parsed)
        DropStaging(plan);
    // If the marker did not parse, its staging name cannot be relied on, so only the marker itself
    // is deleted.
    if (::unlink(marker.c_str()) != 0 && errno != ENOENT) {
        error = "Unable to remove " + marker.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace App::Shapefiles
