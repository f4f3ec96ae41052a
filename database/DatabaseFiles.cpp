/*
 * Carries SPS files, their header records and the project's file lists between the open project
 * state and the disk. RenameFile and NewFile change the file lists in memory, and
 * SaveProjectFileLists is the step that writes those lists into the project file. The text of a
 * header page passes through SplitHeaderText and HeaderRecordsOf to become records, which
 * ReplaceHeaderRecords can then put at the start of a file. Checks come before changes throughout,
 * and memory follows the disk only after the disk operation worked.
 */
#include "database/DatabaseFiles.h"

#include "app/EightBitText.h"
#include "app/FileUtils.h"
#include "app/StringUtils.h"
#include "app/ZipArchive.h"
#include "app/AtomicFileWriter.h"
#include "domain/SPSFileData.h"
#include "project/VelmorProjectFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <system_error>
#include <unordered_map>

namespace Database {

using Domain::SPS::TFileData;
namespace fs = std::filesystem;

bool IsArchiveMemberFile(const TFileData& file) {
    return App::NamesArchive(file.fullPath);
}

FileOutcome SaveFile(TFileData& file, const std::string& path, Domain::SPS::IReadProgress* progress) {
    // Naming the file's own path counts as saving in place, so the archive check and the refresh
    // of the file in memory apply to it too.
    const bool inPlace = path.empty() || path == file.fullPath;
    if (inPlace && IsArchiveMemberFile(file))
        return {false, "SPS file:\n\n" + file.fullPath +
                           "\n\nis read from a ZIP archive and cannot be written there.\nUse Save As to write it as a new file."};
    // Write works with a copy of the headers; the file's own list is assigned from it only after
    // an in-place save succeeded.
    std::vector<std::string> headers = file.headerLines;
    bool stopped = false;
    // No message is set here, so stopped is what tells a stop from a failed write.
    if (!file.Write(inPlace ? std::string() : path, true, headers, progress, &stopped))
        return {false, {}, stopped};
    if (inPlace) {
        file.headerLines = headers;
        // The attributes held so far describe the file before this write, so they are read again.
        file.searchRec = Utils::GetFileAttr(file.fullPath);
    }
    return {true, {}};
}

std::string CheckFileName(const std::string& name) {
    const std::string trimmed = Utils::Trim(name);
    if (trimmed.empty())
        return "A file name is required";
    // Trimming serves only the tests for an empty or dotted name: " .. " is refused, while outer
    // spaces in any other name stay as typed.
    if (name.find_first_of("/\\") != std::string::npos || trimmed == "." || trimmed == "..")
        return "The name \"" + name + "\" is not a file name: it may not hold \"/\" or \"\\\" or be \".\" or \"..\"";
    // The parameter is unsigned because bytes from 128 up would be negative in a signed char, and
    // accented letters would then count as control characters.
    if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 32; }))
        return "The name \"" + name + "\" holds control characters";
    return {};
}

// Returns a reference into the state, so changes reach the project parameters directly. Any
// category without a case of its own gets the source list, so callers check the range first.
std::vector<file_data_struct>& ProjectFileList(App::OpenProjectState& state, int category) {
    proj_parms_struct& p = state.ProjParms;
    switch (category) {
    case App::KIND_RECEIVER:
        return p.R_Files;
    case App::KIND_RELATION:
        return p.X_Files;
    case App::KIND_AUXILIARY:
        return p.A_Files;
    default:
        return p.S_Files;
    }
}

FileOutcome RenameFile(App::OpenProjectState& state, int category, TFileData& file, const std::string& newName) {
    if (const std::string problem = CheckFileName(newName); !problem.empty())
        return {false, problem};
    // Has to come before the test for an existing file, which would find the file itself and
    // refuse.
    if (newName == file.name)
        return {true, {}};
    if (IsArchiveMemberFile(file))
        return {false, "SPS file:\n\n" + file.fullPath + "\n\nis read from a ZIP archive and cannot be renamed"};
    const fs::path oldPath(file.fullPath);
    const fs::path newPath = oldPath.parent_path() / newName;
    std::error_code error;
    // symlink_status looks at a link itself, so a link with a missing target also counts as a
    // taken name. The test is needed because a rename can silently replace an existing file on
    // some platforms.
    if (fs::exists(fs::symlink_status(newPath, error)))
        return {false, "A file of this name already exists"};
    fs::rename(oldPath, newPath, error);
    if (error)
        return {false, "Cannot rename " + oldPath.string() + " to " + newPath.string() + "\n\n" + error.message()};

    // The list entry and the revision entry are still filed under the old name, so it is kept for
    // finding them.
    const std::string oldName = file.name;
    file.name = newName;
    file.fullPath = newPath.string();
    file.parms.fileName = newName;
    file.searchRec = Utils::GetFileAttr(file.fullPath);
    for (auto& line : file.lines)
        line.filePath = file.fullPath;
    // A file opened from another folder may share its name with a project file, so the project's
    // entries follow only when the folder is the category's own. The range test keeps an unknown
    // category from reaching the source list.
    if (category >= 0 && category < App::SPS_FILE_KIND_COUNT && file.dirName == state.ResolvedFolder(category)) {
        for (file_data_struct& entry : ProjectFileList(state, category))
            if (entry.FileName == oldName)
                entry.FileName = newName;
        const std::string folder = state.KindFolder(category);
        const auto found = state.FileRevisionMap.find(App::OpenProjectState::RevisionKey(folder, oldName));
        if (found != state.FileRevisionMap.end()) {
            // The revision is copied out first because erasing the entry invalidates the iterator.
            const std::int32_t revision = found->second;
            state.FileRevisionMap.erase(found);
            state.FileRevisionMap[App::OpenProjectState::RevisionKey(folder, newName)] = revision;
            state.StoreRevisionMap();
        }
    }
    return {true, {}};
}

int NewFile(App::OpenProjectState& state, int category, std::string& message) {
    // Indexed by category, so the order must follow the category numbers; the range check below
    // guards the index.
    static constexpr char Types[] = {'S', 'R', 'X'};
    if (category < 0 || category > App::KIND_RELATION) {
        message = "New files are source, receiver or relation files";
        return -1;
    }
    App::OpenProjectState::FileSlots& slots = state.Files(category);
    // Loaded files fill the slots from 0, so their count is also the index of the next free slot:
    // with 3 loaded, the new file takes slot 3.
    const int slot = state.LoadedFileCount[static_cast<std::size_t>(category)];
    if (slot < 0 || slot >= static_cast<int>(slots.Size())) {
        message = "No room for another file: the database holds " + std::to_string(slots.Size()) + " files of this kind";
        return -1;
    }
    TFileData& file = slots[static_cast<std::size_t>(slot)];
    Domain::SPS::SPSFileData_parms_struct parms;
    parms.recordType = Types[category];
    parms.folder = state.ResolvedFolder(category);
    parms.fileName = "New File";
    parms.openMode = 2;
    parms.category = category;
    parms.colour = 0xFFFFFF;
    // Listed as visible, it is drawn from the start, not only after the next load of the store.
    parms.shown = true;
    std::map<std::string, int> revisions(state.FileRevisionMap.begin(), state.FileRevisionMap.end());
    if (!file.Open(parms, revisions, &state.RememberedRevisionAnswer)) {
        // Open may have filled part of the slot. It is emptied, and since the counts are not yet
        // raised, the slot stays free.
        file.Clear();
        message = "Cannot create a new file in " + parms.folder;
        return -1;
    }
    file.loaded = true;
    ++state.LoadedFileCount[static_cast<std::size_t>(category)];
    state.ListedFileCount(category) = state.LoadedFileCount[static_cast<std::size_t>(category)];
    file_data_struct entry;
    // The name is taken from the opened file, as it can differ from the "New File" asked for.
    entry.FileName = file.name;
    entry.Colour = 0xFFFFFF;
    ProjectFileList(state, category).push_back(entry);
    return slot;
}

FileOutcome ReplaceHeaderRecords(const std::string& path, const std::vector<std::string>& headers) {
    // Binary mode, since text mode would translate line ends on some platforms and the other
    // records would not keep their bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {false, Utils::FileAccessErrorText(path)};
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    // The first record that is no header record, at the start of its line.
    std::size_t start = 0;
    // Only the unbroken run of H lines at the top is skipped. For "H00\r\nH01\r\nS1" start goes 0,
    // 5, 10 and stops at the S; an H line further down is kept. A last header without a line feed
    // moves start to the end.
    while (start < bytes.size() && bytes[start] == 'H') {
        const std::size_t end = bytes.find('\n', start);
        start = end == std::string::npos ? bytes.size() : end + 1;
    }
    App::AtomicFileWriter writer(path);
    std::FILE* out = writer.Create() ? writer.Stream() : nullptr;
    if (!out)
        return {false, Utils::FileAccessErrorText(path)};
    bool ok = true;
    for (const std::string& header : headers) {
        const std::string line = header + "\r\n";
        ok = ok && std::fwrite(line.data(), 1, line.size(), out) == line.size();
    }
    // When the file holds nothing but headers, this writes 0 bytes and 0 equals 0, so it still
    // counts as success.
    ok = ok && std::fwrite(bytes.data() + start, 1, bytes.size() - start, out) == bytes.size() - start;
    errno = 0;
    // Commit stands last so that it is not reached after a short or failed write.
    if (!ok || std::ferror(out) != 0 || !writer.Commit())
        return {false, Utils::FileAccessErrorText(path)};
    return {true, {}};
}

// The project file is loaded afresh and only the lists are replaced, so other unsaved changes in
// the state's parameters are not written along.
FileOutcome SaveProjectFileLists(const App::OpenProjectState& state) {
    if (state.ProjectFilePath.empty())
        return {true, {}};
    VelmorProjectFile file(state.ProjectFilePath);
    proj_parms_struct stored;
    if (!file.Load(stored))
        return {false, "Cannot read the project file " + state.ProjectFilePath};
    stored.S_Files = state.ProjParms.S_Files;
    stored.R_Files = state.ProjParms.R_Files;
    stored.X_Files = state.ProjParms.X_Files;
    stored.A_Files = state.ProjParms.A_Files;
    // The format list is written together with the four file lists.
    stored.Format_List = state.ProjParms.Format_List;
    if (!file.Save(stored))
        return {false, file.GetErrorText().empty() ? "Cannot write the project file " + state.ProjectFilePath
                                                   : file.GetErrorText()};
    return {true, {}};
}

std::string HeaderRecordsOf(const std::string& text, const std::vector<std::string>& shown,
                            std::vector<std::string>& records) {
    // Maps each record's UTF-8 text to the record itself. The pointers lead into shown, so records
    // must not be the same vector: clearing it would destroy what they point to.
    std::unordered_map<std::string, const std::string*> asShown;
    Utils::TextForm form = Utils::TextForm::Ascii;
    for (const std::string& record : shown) {
        // emplace keeps the first entry, so of two records that show as the same text the first
        // one supplies the bytes.
        asShown.emplace(Utils::EightBitToUtf8(record), &record);
        form = Utils::Joined(form, Utils::TextFormOf(record));
    }
    records.clear();
    for (const std::string& line : SplitHeaderText(text)) {
        if (const auto same = asShown.find(line); same != asShown.end()) {
            records.push_back(*same->second);
            continue;
        }
        std::string bytes, problem;
        // On failure records already holds the lines before this one, so it is of use only when
        // the returned text is empty.
        if (!Utils::Utf8ToEightBit(line, form, bytes, problem))
            return "The header line \"" + line + "\" cannot be written in the SPS files: " + problem + ".";
        records.push_back(std::move(bytes));
    }
    return {};
}

// Blank lines inside the text are kept: "H1\r\n\nH2\n" gives "H1", "" and "H2".
std::vector<std::string> SplitHeaderText(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.push_back(std::move(line));
            // A moved-from string has no guaranteed content, so it is cleared before the next line
            // is gathered.
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

}  // namespace Database
