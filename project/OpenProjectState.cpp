/*
 * Maps a file kind number to the open project's slot array, counts, folder and file list, and
 * answers which files the project knows. The switch accessors pick the member, and the path and
 * lookup methods build on them. LoadedFileCount bounds the search through loaded slots, while
 * HoldsFile also compares the project's lists through ResolvedFolder. Format_List and
 * FileRevisionMap hold the same codes in two forms that do not follow each other:
 * RebuildRevisionMap has to run after the list changes, and StoreRevisionMap before the list is
 * written out.
 */
#include "project/OpenProjectState.h"

#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "domain/SPSFileData.h"

#include <filesystem>

namespace App {

OpenProjectState::OpenProjectState() = default;

OpenProjectState::~OpenProjectState() = default;

// A second call destroys the files held by the four kinds, because Allocate clears the array
// before filling it with empty slots.
void OpenProjectState::AllocateSlots() {
    for (int kind = 0; kind < SPS_FILE_KIND_COUNT; ++kind) Files(kind).Allocate(MAX_SPS_FILES);
    // FreeSlots leaves this store alone, so it may still hold its object here; allocating again
    // would destroy it.
    if (!IntersectionFileData.IsAllocated()) IntersectionFileData.Allocate(1);
}

void OpenProjectState::FreeSlots() {
    for (int kind = 0; kind < SPS_FILE_KIND_COUNT; ++kind) Files(kind).Free();
}

OpenProjectState::FileSlots& OpenProjectState::Files(int kind) {
    switch (kind) {
        case KIND_SOURCE: return SFileData;
        case KIND_RECEIVER: return RFileData;
        case KIND_RELATION: return XFileData;
        case KIND_AUXILIARY: return AFileData;
        case KIND_INTERSECTION: return IntersectionFileData;
        default: throw std::out_of_range("no SPS file kind " + std::to_string(kind));
    }
}

std::int32_t& OpenProjectState::ListedFileCount(int kind) {
    switch (kind) {
        case KIND_SOURCE: return NumSFiles;
        case KIND_RECEIVER: return NumRFiles;
        case KIND_RELATION: return NumXFiles;
        case KIND_AUXILIARY: return NumAFiles;
        case KIND_INTERSECTION: return NumIntersectionFiles;
        default: throw std::out_of_range("no SPS file kind " + std::to_string(kind));
    }
}

// Unlike Files, this refuses KIND_INTERSECTION, for which a project keeps no folder, so loops over
// kinds must stop below SPS_FILE_KIND_COUNT.
const std::string& OpenProjectState::KindFolder(int kind) const {
    switch (kind) {
        case KIND_SOURCE: return ProjParms.S_Folder;
        case KIND_RECEIVER: return ProjParms.R_Folder;
        case KIND_RELATION: return ProjParms.X_Folder;
        case KIND_AUXILIARY: return ProjParms.A_Folder;
        default: throw std::out_of_range("no project folder for SPS file kind " + std::to_string(kind));
    }
}

const std::vector<file_data_struct>& OpenProjectState::KindFiles(int kind) const {
    switch (kind) {
        case KIND_SOURCE: return ProjParms.S_Files;
        case KIND_RECEIVER: return ProjParms.R_Files;
        case KIND_RELATION: return ProjParms.X_Files;
        case KIND_AUXILIARY: return ProjParms.A_Files;
        default: throw std::out_of_range("no project file list for SPS file kind " + std::to_string(kind));
    }
}

namespace {

// "/data/demo/./SPS/" reads as "/data/demo/SPS", so that folders compare and show as one text.
std::string Normalised(const std::string& path) {
    if (path.empty()) return path;
    // Works on the text alone, so the folder need not exist and links are not followed. A trailing
    // slash survives it, hence the loop below, which stops at one character to keep the root "/".
    std::string text = std::filesystem::path(path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

std::string OpenProjectState::ResolvedFolder(int kind) const {
    // Trimmed first, so a folder of blanks counts as empty and falls back to DIR.
    const std::string folder = Utils::Trim(KindFolder(kind));
    return Normalised(ResolveProjectPath(ProjectFilePath, folder.empty() ? ProjParms.DIR : folder));
}

std::string OpenProjectState::ResolvedProjectFolder() const {
    return Normalised(ResolveProjectPath(ProjectFilePath, ProjParms.DIR));
}

// The texts are joined without normalising: " C:\SPS " and "a.s01" give "C:\SPS\a.s01", but
// "C:\SPS\" gives a double backslash and so a different key.
std::string OpenProjectState::RevisionKey(const std::string& folder, const std::string& name) {
    return Utils::Trim(folder) + "\\" + name;
}

void OpenProjectState::RebuildRevisionMap() {
    FileRevisionMap.clear();
    for (const std::string& entry : ProjParms.Format_List) {
        // The key is a path and may itself hold "="; the code is what follows the last one.
        const std::size_t eq = entry.rfind('=');
        // Without "=" there is no code, and with it in first place the key would be empty.
        if (eq == std::string::npos || eq == 0) continue;
        std::int32_t code = 0;
        if (!Utils::TryParseInt(Utils::Trim(std::string_view(entry).substr(eq + 1)), code)) continue;
        // "C:\a=b\x.s01=2" is stored as key "C:\a=b\x.s01" with code 2. When a key occurs twice,
        // the later entry wins.
        FileRevisionMap[entry.substr(0, eq)] = code;
    }
}

void OpenProjectState::StoreRevisionMap() {
    // The list is replaced as a whole, so entries that RebuildRevisionMap skipped are gone after a
    // rebuild and a store.
    ProjParms.Format_List.clear();
    for (const auto& [key, code] : FileRevisionMap) ProjParms.Format_List.push_back(key + "=" + std::to_string(code));
}

std::int32_t OpenProjectState::RevisionOverrideFor(const std::string& key) const {
    const auto it = FileRevisionMap.find(key);
    // A stored 0 or 3 reads as -1, just like an absent key, yet it stays in the map and is written
    // back by StoreRevisionMap.
    return it != FileRevisionMap.end() && (it->second == 1 || it->second == 2) ? it->second : -1;
}

void OpenProjectState::TakeDrawingColours() {
    const proj_parms_struct& p = ProjParms;
    // Filled by position, so this order must match the one given at DrawingColours. These are
    // copies: a later colour change in ProjParms shows here only after another call.
    DrawingColours = {p.Source_Colour,   p.Active_Source_Colour, p.Receiver_Colour,     p.Active_Receiver_Colour,
                      p.Aux_Pnt_Colour,  p.Kl_Colour,            p.Selected_Pnt_Colour, p.Abs_Current_Colour,
                      p.Cross_Current_Colour, p.Background_Colour};
}

OpenProjectState& ProjectState() {
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static OpenProjectState state;
    return state;
}

// A listed file counts even when it was not loaded; the loaded slots are asked last, for files at
// a path the lists do not give.
bool OpenProjectState::HoldsFile(const std::string& path) const {
    for (int kind = 0; kind < SPS_FILE_KIND_COUNT; ++kind)
        for (const file_data_struct& f : KindFiles(kind))
            if (Utils::IsSameFile(path, Utils::CombinePath(ResolvedFolder(kind), f.FileName))) return true;
    return LoadedFile(path) != nullptr;
}

// The slot keeps ownership. The pointer survives Swap and Sort, which move only the owning
// pointers, but not FreeSlots or another AllocateSlots.
const Domain::SPS::TFileData* OpenProjectState::LoadedFile(const std::string& path) const {
    for (int kind = 0; kind < SPS_FILE_KIND_COUNT; ++kind) {
        const FileSlots& slots = Files(kind);
        // FreeSlots does not reset LoadedFileCount, so a freed kind may still have a count; it is
        // passed over here.
        if (!slots.IsAllocated()) continue;
        for (std::int32_t i = 0; i < LoadedFileCount[static_cast<std::size_t>(kind)]; ++i)
            if (const Domain::SPS::TFileData* file = slots.Find(static_cast<std::size_t>(i));
                file && file->loaded && Utils::IsSameFile(path, file->fullPath))
                return file;
    }
    return nullptr;
}

}  // namespace App
