#pragma once
// The three in-place rewrites of a project's source, receiver and relation files: attach a header,
// remove the header records, convert line ends to CR LF. Each file is rewritten whole through a
// temporary file and replaced only once the rewrite is complete.
#include "main/UtilCommon.h"

#include <array>
#include <string>
#include <vector>

namespace MainUtil {

enum HeaderOperation : int { ATTACH_HEADER = 0, REMOVE_HEADERS = 1, UNIX_TO_DOS = 2 };

struct ProjectDataFile {
    int Kind = 0;  // 0 source, 1 receiver, 2 relation
    std::string Path;
};

struct HeaderRunResult : RunResult {
    // Files rewritten, per kind S, R, X.
    std::array<int, 3> Counts{};
};

// The lines of a header file as they stand (empty lines left out); false with an error naming the
// file when it cannot be read.
bool ReadHeaderFile(const std::string& path, std::vector<std::string>& lines, std::string& error);

// Rewrites each file in order. Attach and remove leave out the lines starting with 'H'; attach
// writes `header` first. Empty lines are dropped; every line is written whole with CR LF. A file
// that cannot be read or replaced keeps its content, is not counted and gets an error; so does a ZIP
// archive or archive member, which is never rewritten.
HeaderRunResult ProcessDatabaseFiles(int operation, const std::vector<std::string>& header,
                                     const std::vector<ProjectDataFile>& files,
                                     Domain::SPS::IReadProgress* progress);

// "Attach Header", "Remove Headers", "Unix to DOS Conversion".
const char* HeaderOperationName(int operation);
// The confirmation asked before the operation; empty when none.
const char* HeaderOperationWarning(int operation);
// The closing message of a run.
std::string HeaderRunMessage(int operation, const HeaderRunResult& result);

}  // namespace MainUtil
