#pragma once
// The state of the one open project that the tools read directly: its parameters, the SPS files
// loaded into memory (slot arrays per kind), the listed and loaded counts and the SPS revision
// chosen per file. The main window drives its life (AllocateSlots at start-up, FreeSlots when it
// closes); ProjectState() is the process-wide instance every tool reaches.
//
// Other names callers know these members by: "SPSStore" is the four slot arrays with their
// counts; "SPSFileRevisionMap" is FileRevisionMap with RememberedRevisionAnswer; "SourcePointCount"
// and "ReceiverPointCount" are the point totals below, kept with the main window's state.
//
// Background graphics overlays are not here: they belong to the map layer, above this one.
#include "project/ProjectParms.h"
#include "project/ProjectPaths.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Domain::SPS {
class TFileData;
}

namespace App {

// SPS file kinds, the same numbers everywhere (the Setup window's page tags included).
enum SPSFileKind : int {
    KIND_SOURCE = 0,
    KIND_RECEIVER = 1,
    KIND_RELATION = 2,
    KIND_AUXILIARY = 3,
    KIND_INTERSECTION = 4,
};
inline constexpr int SPS_FILE_KIND_COUNT = 4;  // the kinds a project lists
inline constexpr int MAX_SPS_FILES = 4096;     // slots per kind
// The record-type letter handed to the SPS reader per kind; auxiliary files take theirs from content.
inline constexpr char KIND_LETTERS[SPS_FILE_KIND_COUNT] = {'S', 'R', 'X', 0};

// Fixed-size array of slots whose objects are made on first use: 4 x 4096 files would otherwise be
// built at start-up whether a project uses them or not. The deleter travels with each slot, so
// holders need not see the full type of T.
template <typename T>
class SlotArray {
public:
    using Slot = std::unique_ptr<T, void (*)(T*)>;

    SlotArray() = default;
    explicit SlotArray(std::size_t size) { Allocate(size); }

    void Allocate(std::size_t size) {
        slots_.clear();
        slots_.reserve(size);
        // An empty slot needs no deleter; the one that frees the object comes with the object.
        for (std::size_t i = 0; i < size; ++i) slots_.emplace_back(nullptr, nullptr);
    }
    // Destroys every slot; afterwards the array holds none and any access throws.
    void Free() {
        slots_.clear();
        slots_.shrink_to_fit();
    }
    bool IsAllocated() const { return !slots_.empty(); }
    std::size_t Size() const { return slots_.size(); }

    // The slot, made on first use. Throws std::out_of_range past the end or after Free.
    T& operator[](std::size_t i) {
        Slot& slot = slots_.at(i);
        if (!slot) slot = Slot(new T(), &Delete);
        return *slot;
    }
    // The slot when it was ever used, else null; never makes one.
    T* Find(std::size_t i) const { return i < slots_.size() ? slots_[i].get() : nullptr; }
    // Moves objects between slots without copying a file's data.
    void Swap(std::size_t a, std::size_t b) { std::swap(slots_.at(a), slots_.at(b)); }
    // Orders the slots 0 to count - 1 by less(a, b); slots never used go last.
    template <typename Less>
    void Sort(std::size_t count, Less less) {
        count = std::min(count, slots_.size());
        std::stable_sort(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(count),
                         [&less](const Slot& a, const Slot& b) { return a && (!b || less(*a, *b)); });
    }

private:
    static void Delete(T* p) { delete p; }
    std::vector<Slot> slots_;
};

// The lowest slot that holds no loaded file, -1 when every slot does: a project that lists more files
// of a kind than there are slots never makes a load overwrite an occupied one.
template <typename T>
int LowestFreeSlot(const SlotArray<T>& array) {
    for (std::size_t i = 0; i < array.Size(); ++i) {
        const T* slot = array.Find(i);
        if (!slot || !slot->loaded) return static_cast<int>(i);
    }
    return -1;
}

// A source point by its place in the store: file slot, line and point positions. File -1: none.
struct replay_position_struct {
    std::int32_t file = -1;
    std::int32_t line = 0;
    std::int32_t point = 0;
    bool operator==(const replay_position_struct&) const = default;
};

inline constexpr int NUM_PLOT_INDEX_FLAGS = 100;

class OpenProjectState {
public:
    using FileSlots = SlotArray<Domain::SPS::TFileData>;

    // A fresh state: the constructor values of the parameters, no slots, every count 0.
    OpenProjectState();
    ~OpenProjectState();
    OpenProjectState(const OpenProjectState&) = delete;
    OpenProjectState& operator=(const OpenProjectState&) = delete;

    // The four kinds get MAX_SPS_FILES slots each, the intersection store one.
    void AllocateSlots();
    // Destroys the slots of the four kinds; the intersection store stays.
    void FreeSlots();

    // KIND_SOURCE ... KIND_INTERSECTION; throws std::out_of_range for another number.
    FileSlots& Files(int kind);
    const FileSlots& Files(int kind) const { return const_cast<OpenProjectState*>(this)->Files(kind); }
    // Listed-file count of a kind (NumSFiles ...), or NumIntersectionFiles for KIND_INTERSECTION.
    std::int32_t& ListedFileCount(int kind);
    std::int32_t ListedFileCount(int kind) const { return const_cast<OpenProjectState*>(this)->ListedFileCount(kind); }
    // The project's folder and file list of a kind.
    const std::string& KindFolder(int kind) const;
    // The folder of a kind as a path of this system: DIR when the kind's folder is empty, a relative
    // folder taken from the folder of the project file.
    std::string ResolvedFolder(int kind) const;
    // DIR the same way.
    std::string ResolvedProjectFolder() const;
    const std::vector<file_data_struct>& KindFiles(int kind) const;

    // FileRevisionMap key of a file: the folder trimmed of surrounding blanks, "\", the name. The
    // backslash is what project files written on Windows hold in Format_List.
    static std::string RevisionKey(const std::string& folder, const std::string& name);
    // From the project's Format_List ("key=code" entries; a malformed entry is skipped).
    void RebuildRevisionMap();
    // Back into ProjParms.Format_List, in map order.
    void StoreRevisionMap();
    // What a slot's RevisionOverride must be: the mapped code when it is 1 or 2, else -1.
    std::int32_t RevisionOverrideFor(const std::string& key) const;

    // The main window's drawing copies of the project's colours, in DrawingColours order.
    void TakeDrawingColours();

    // Whether the path is one of the files the project lists or has loaded (any spelling of it).
    bool HoldsFile(const std::string& path) const;
    // The loaded file at the path (any spelling of it); none when it is not loaded.
    const Domain::SPS::TFileData* LoadedFile(const std::string& path) const;

    proj_parms_struct ProjParms;
    // The project file ProjParms was read from or last written to; relative folders hang off it.
    std::string ProjectFilePath;

    FileSlots SFileData;
    FileSlots RFileData;
    FileSlots XFileData;
    FileSlots AFileData;
    FileSlots IntersectionFileData;

    // Entries of the project's lists when it was opened, missing files included; walk slots 0 to
    // count - 1. Loaders walk LoadedFileCount instead.
    std::int32_t NumSFiles = 0;
    std::int32_t NumRFiles = 0;
    std::int32_t NumXFiles = 0;
    std::int32_t NumAFiles = 0;
    std::int32_t NumIntersectionFiles = 0;  // 0 or 1

    FileRevisionMapType FileRevisionMap;
    // The answer the user asked the revision prompt to remember, -1 when none.
    std::int32_t RememberedRevisionAnswer = -1;

    // Slots in use after the last load, per kind S, R, X, A.
    std::array<std::int32_t, SPS_FILE_KIND_COUNT> LoadedFileCount{};
    bool DataLoaded = false;
    // Source, active source, receiver, active receiver, auxiliary, killed, selected, absolute current,
    // crossline current and background colours.
    std::array<std::uint32_t, 10> DrawingColours{};
    // What the Setup window lists after a load, per kind S, R, X, A (X stays empty): the point
    // indexes from 1 to the largest one met, and the point codes met.
    std::array<std::vector<std::string>, SPS_FILE_KIND_COUNT> PointIndexLists;
    std::array<std::vector<std::string>, SPS_FILE_KIND_COUNT> PointCodeLists;
    // The map's selection and the replay: the selected (last played) source point, the points the
    // running replay has played (the map draws that many source points grey), and whether a source
    // or a receiver point is selected.
    replay_position_struct ReplayPosition;
    std::int32_t PlayedPointCount = 0;
    bool SourceSelected = false;
    bool ReceiverSelected = false;
    // The Setup window's plot switches of the source point indexes: flag i for index i + 1, 1 plots.
    std::array<std::int32_t, NUM_PLOT_INDEX_FLAGS> SourceIndexPlotFlags = [] {
        std::array<std::int32_t, NUM_PLOT_INDEX_FLAGS> flags{};
        flags.fill(1);
        return flags;
    }();
    // Loaded source and receiver points, counted when the store is loaded.
    std::int64_t SourcePointCount = 0;
    std::int64_t ReceiverPointCount = 0;
};

// The process-wide open project.
OpenProjectState& ProjectState();

}  // namespace App
