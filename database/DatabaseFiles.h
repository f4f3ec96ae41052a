#pragma once
// What the database window does to SPS files on disk: writing a file back, giving it a new name,
// creating a new empty one in a category, and listing a category folder. Each operation either
// completes or leaves memory and disk as they were, and a failure names the file.
#include "project/OpenProjectState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Domain::SPS {
class IReadProgress;
class TFileData;
}

namespace Database {

struct FileOutcome {
    bool ok = false;
    // Why it failed, naming the file; empty when the writer showed its own message or was stopped.
    std::string message;
    // The progress said stop: nothing was written and the file on disk is as it was.
    bool stopped = false;
};

// A member of a ZIP archive is read in place and cannot be rewritten there.
bool IsArchiveMemberFile(const Domain::SPS::TFileData& file);

// Writes the file with its own header records: to the path it was read from when path is empty,
// else to path. Writing to another path leaves the file in memory as unsaved as it was, since its
// own disk copy did not change. With a progress, a stop leaves the file in memory as unsaved as it was.
FileOutcome SaveFile(Domain::SPS::TFileData& file, const std::string& path,
                     Domain::SPS::IReadProgress* progress = nullptr);

// Empty when the typed name can be a file in the file's folder, else why not.
std::string CheckFileName(const std::string& name);
// The file gets the new name on disk first and in memory only once that worked, with the project's
// list entry and revision entry following it.
FileOutcome RenameFile(App::OpenProjectState& state, int category, Domain::SPS::TFileData& file,
                       const std::string& newName);

// A new empty file of the category (0 source, 1 receiver, 2 relation) named "New File" (or the
// next free numbered variant) in the category folder, added to the store and the project's list.
// The index of its slot, or -1 with the reason when the store is full or the file cannot be made;
// nothing is counted then.
int NewFile(App::OpenProjectState& state, int category, std::string& message);

// Rewrites the file on disk with these header records in place of the ones at its start; its
// other records stay byte for byte as they are on disk.
FileOutcome ReplaceHeaderRecords(const std::string& path, const std::vector<std::string>& headers);

// Writes the four file lists of the state into its project file, every other entry of the file as
// it stands there. True without a project file.
FileOutcome SaveProjectFileLists(const App::OpenProjectState& state);

// The text lines of a header page: line ends CR LF, LF or CR; no empty last line.
std::vector<std::string> SplitHeaderText(const std::string& text);
// The header records of a header page's text (UTF-8) that shows the records `shown`: a line as
// shown keeps the bytes it was read with, a typed one takes the bytes of the records' form
// (Utils::Utf8ToEightBit). Empty when every line can be held, else why the first that cannot is not.
std::string HeaderRecordsOf(const std::string& text, const std::vector<std::string>& shown,
                            std::vector<std::string>& records);

// The project's file list of a category.
std::vector<file_data_struct>& ProjectFileList(App::OpenProjectState& state, int category);

}  // namespace Database
