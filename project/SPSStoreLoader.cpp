#include "project/SPSStoreLoader.h"

#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "domain/SPSFileData.h"
#include "domain/SPSUtils.h"

#include <algorithm>
#include <set>

#include <cstdio>
#include <exception>
#include <sys/stat.h>

namespace App {

using Domain::SPS::TFileData;

namespace {

constexpr const char* KIND_WORDS[SPS_FILE_KIND_COUNT] = {"Source", "Receiver", "Relational", "Auxiliary"};

// Anything of that name counts; what cannot be read as a file fails its read and is reported then.
bool IsOnDisk(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string InFolder(const std::string& folder, const std::string& name) { return Utils::CombinePath(folder, name); }

}  // namespace

std::vector<file_data_struct> ListedFilesOnDisk(const OpenProjectState& state, int kind) {
    const std::string folder = state.ResolvedFolder(kind);
    std::vector<file_data_struct> files;
    for (const file_data_struct& entry : state.KindFiles(kind))
        if (!entry.FileName.empty() && IsOnDisk(InFolder(folder, entry.FileName))) files.push_back(entry);
    return files;
}

std::string DatabaseCountText(long long lines, long long files) {
    char text[96];
    std::snprintf(text, sizeof text, "%lld line%c in %lld file%c", lines, lines == 1 ? ' ' : 's', files,
                  files == 1 ? ' ' : 's');
    return text;
}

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
    state_.ListedFileCount(kind) = loaded;
}

void SPSStoreLoader::DropUnlistedFiles(int kind) {
    OpenProjectState::FileSlots& slots = state_.Files(kind);
    const std::vector<file_data_struct> listed = ListedFilesOnDisk(state_, kind);
    const std::string folder = state_.ResolvedFolder(kind);
    const std::int32_t loaded = state_.LoadedFileCount[static_cast<std::size_t>(kind)];
    for (std::int32_t i = 0; i < loaded; ++i) {
        TFileData* slot = slots.Find(static_cast<std::size_t>(i));
        if (!slot) continue;
        bool kept = false;
        for (const file_data_struct& entry : listed) kept = kept || (entry.FileName == slot->name && slot->dirName == folder);
        if (!kept) slot->Clear();
    }
    Compact(kind);
}

bool SPSStoreLoader::ReadNewFiles(int kind) {
    OpenProjectState::FileSlots& slots = state_.Files(kind);
    const std::size_t k = static_cast<std::size_t>(kind);
    const std::vector<file_data_struct> listed = ListedFilesOnDisk(state_, kind);
    const std::string folder = state_.ResolvedFolder(kind);
    const std::string storedFolder = Utils::Trim(state_.KindFolder(kind));
    const proj_parms_struct& p = state_.ProjParms;
    bool ok = true;
    std::string caption;
    try {
        for (const file_data_struct& entry : listed) {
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
            Domain::SPS::SPSFileData_parms_struct parms;
            parms.recordType = KIND_LETTERS[k];
            parms.folder = folder;
            parms.fileName = entry.FileName;
            parms.progress = &host_;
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
            // The reader keys its revision memory by full path; the project keys it as stored.
            std::map<std::string, int> revisions;
            const std::string fullPath = InFolder(folder, entry.FileName);
            const std::int32_t forced =
                state_.RevisionOverrideFor(OpenProjectState::RevisionKey(storedFolder, entry.FileName));
            revisions[fullPath] = forced;
            TFileData& slot = slots[static_cast<std::size_t>(free)];
            // A reused slot must not carry the revision forced on the file it held before.
            slot.revisionOverride = kind == KIND_AUXILIARY ? -1 : forced;
            if (slot.Open(parms, revisions, &state_.RememberedRevisionAnswer)) {
                state_.LoadedFileCount[k] = std::max(state_.LoadedFileCount[k], free + 1);
            } else {
                slot.Clear();
                ok = false;
            }
        }
    } catch (const std::exception&) {
        host_.ShowError("Eror reading file " + caption);
        ok = false;
    }
    Compact(kind);
    return ok;
}

bool SPSStoreLoader::Reload(TFileData& slot) {
    host_.SetStatus("Reading " + slot.name);
    const bool ok = slot.Reload(&host_);
    slot.searchRec = Utils::GetFileAttr(slot.fullPath);
    if (!ok) slot.Clear();
    return ok;
}

bool SPSStoreLoader::ReloadChangedFiles(int kind) {
    OpenProjectState::FileSlots& slots = state_.Files(kind);
    const std::size_t k = static_cast<std::size_t>(kind);
    bool ok = true;
    std::vector<bool> decided(static_cast<std::size_t>(state_.LoadedFileCount[k]), false);
    for (std::int32_t i = 0; i < state_.LoadedFileCount[k]; ++i) {
        TFileData& slot = slots[static_cast<std::size_t>(i)];
        if (!IsOnDisk(slot.fullPath)) continue;
        const Utils::FileAttr now = Utils::GetFileAttr(slot.fullPath);
        if (now.ModifiedTime == slot.searchRec.ModifiedTime && now.Size == slot.searchRec.Size) continue;
        // Edits in memory are never thrown away without the user's word.
        if (!slot.readOk) {
            decided[static_cast<std::size_t>(i)] = true;
            if (!host_.AskYesNo(slot.fullPath + "\n\nhas changed on disk and its changes in memory are not saved.\n\n"
                                                "Re-load it? Changes made to database will be discarded"))
                continue;
        }
        ok = Reload(slot) && ok;
    }
    bool asked = false;
    for (std::int32_t i = 0; i < state_.LoadedFileCount[k]; ++i) {
        TFileData* slot = slots.Find(static_cast<std::size_t>(i));
        if (!slot || !slot->loaded || slot->readOk || decided[static_cast<std::size_t>(i)]) continue;
        if (!asked) {
            asked = true;
            if (!host_.AskYesNo("Re-load existing " + std::string(KIND_WORDS[k]) +
                                " files?\n\nChanges made to database will be discarded"))
                break;
        }
        ok = Reload(*slot) && ok;
    }
    Compact(kind);
    return ok;
}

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

bool SPSStoreLoader::LoadDatabase() {
    bool ok = true;
    for (int kind = 0; kind < SPS_FILE_KIND_COUNT; ++kind) {
        state_.RememberedRevisionAnswer = -1;
        DropUnlistedFiles(kind);
        std::int64_t total = 0;
        for (const file_data_struct& entry : ListedFilesOnDisk(state_, kind))
            total += Utils::GetFileAttr(InFolder(state_.ResolvedFolder(kind), entry.FileName)).Size;
        host_.SetProgressTotal(total);
        ok = ReadNewFiles(kind) && ok;
        ok = ReloadChangedFiles(kind) && ok;
    }
    ok = ApplyFileRevisions() && ok;
    state_.SFileData.Sort(static_cast<std::size_t>(state_.NumSFiles), [](const TFileData& a, const TFileData& b) {
        return Domain::SPS::CompareFilesByFirstShot(a, b) < 0;
    });
    if (moduleData_) {
        const std::string folder = state_.ResolvedProjectFolder();
        // The comparison values (display type 0, mode 14) the QC window and the map show.
        moduleData_->ReadQCResults(state_.SFileData, state_.NumSFiles, 0, 14, folder);
        moduleData_->ReadQCResults(state_.RFileData, state_.NumRFiles, 0, 14, folder);
        std::string summary;
        moduleData_->ReadCurrentData(state_.SFileData, state_.NumSFiles, folder, summary);
    }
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
    state_.DataLoaded = ok;
    return ok;
}

namespace {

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
    ForEachLoadedPoint(state, kind, [&](const Domain::SPS::point_struct& p) { largest = std::max(largest, p.pointIndex); });
    std::vector<std::string> entries;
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
        if (seen.insert(p.pointCode.str()).second) codes.push_back(p.pointCode.str());
    });
    return codes;
}

std::array<std::string, SPS_FILE_KIND_COUNT> SPSStoreLoader::DatabaseCounts() const {
    std::array<std::string, SPS_FILE_KIND_COUNT> texts;
    for (int kind = 0; kind < SPS_FILE_KIND_COUNT; ++kind) {
        long long lines = 0;
        const std::int32_t files = state_.ListedFileCount(kind);
        for (std::int32_t i = 0; i < files; ++i)
            if (const TFileData* slot = state_.Files(kind).Find(static_cast<std::size_t>(i)))
                lines += static_cast<long long>(slot->lines.size());
        texts[static_cast<std::size_t>(kind)] = DatabaseCountText(lines, files);
    }
    return texts;
}

}  // namespace App
