#pragma once
// Files: the standard report of a file that cannot be accessed, 8-bit path buffers cut in place, C
// file handles, folder listings and the size text of file lists.
#include <cstdint>
#include <cstdio>
#include <sys/types.h>
#include <string>
#include <vector>

namespace Utils {

struct FileAttr {
    std::string FullPath;
    std::string FileName;
    std::string Extension;  // without its dot
    bool IsFolder = false;
    std::int64_t Size = 0;      // 0 for folders
    double ModifiedTime = 0.0;  // local day-based date-time; 0 when unknown
};

// "Unable to access file - <path>" when errno is 0, else "File: <path> - <message of errno>". errno is
// read, not cleared.
std::string FileAccessErrorText(const std::string& path);
// Shows FileAccessErrorText in an error box with OK and Cancel; 1 for OK, 2 for Cancel.
int ShowFileAccessError(const std::string& path);
int ShowFileAccessErrorAnsi(const char* path);
// The window kit installs the error box; without one the text goes to stderr and the answer is OK.
using FileAccessErrorPresenter = int (*)(const std::string& text);
void SetFileAccessErrorPresenter(FileAccessErrorPresenter presenter);

// 8-bit path buffers cut in place ('dir/file.tar.gz': base 'file.tar', name 'file.tar.gz', extension
// '.gz', without extension 'dir/file.tar', folder 'dir/'); each returns the buffer.
char* StripToBaseNameAnsi(char* path);
char* StripToFileNameAnsi(char* path);
char* StripToExtensionAnsi(char* path);
char* StripExtensionAnsi(char* path);
char* StripToFolderAnsi(char* path);

std::string GetFileName(const std::string& path);
std::string GetFileBaseName(const std::string& path);
std::string GetExtensionWithoutDot(const std::string& path);
// Folder and base name; one separator for a file in the root.
std::string RemoveExtension(const std::string& path);

// Opens with the C library's modes; a read mode opens only an existing file, and then leaves errno
// alone when there is none.
std::FILE* OpenStdFileAnsi(const char* path, const char* mode);
std::FILE* OpenStdFile(const std::string& path, const std::string& mode);
// Closes and clears the handle; the close result, or 0 when there was none.
int CloseStdFile(std::FILE*& file);
// Size by seeking to the end; the position is kept.
std::int64_t GetFileSize(std::FILE* file);
// 0 when no readable file is there.
std::int64_t GetFileSizeByName(const std::string& path);
// Local day-based date-time of the last write; 0 for a folder or a missing path.
double GetFileModifiedTime(const std::string& path);

// Names, without folder, of every entry matching CombinePath(folder, pattern) ("*" and "?", case-blind,
// "*.*" for all), hidden ones included, "." and ".." left out, in the file system's order.
std::vector<std::string> ListFileNames(const std::string& folder, const std::string& pattern);
std::vector<FileAttr> ListFolder(const std::string& folder, const std::string& pattern);
FileAttr GetFileAttr(const std::string& path);

// True when both paths name the same file, the one that is there or the one that would be made.
bool IsSameFile(const std::string& a, const std::string& b);

// Whether the file can be opened for writing; creates a missing file, leaves an existing one as it is.
bool CanWriteFile(const std::string& path);

// '0 KB', '1 KB' up to 2047 bytes, whole KB and MB, then GB with at most one decimal ('1.5 GB').
std::string FileSizeText(std::int64_t size);
std::string Int64ToString(std::int64_t value);

// The permissions a newly created file gets: 0666 less the process's file-creation mask as it was
// when the program started.
mode_t NewFileMode();

// "cannot <what> <path>: <the system's reason for error>".
std::string SystemReason(const std::string& what, const std::string& path, int error);

// Replaces the file's content through a temporary file in the same folder renamed over it, so that a
// failure leaves the old file whole. The file keeps its permissions. On failure errorText names the
// file and the system's reason.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* errorText = nullptr);
// The whole file; false with errorText set when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* errorText = nullptr);

}  // namespace Utils
