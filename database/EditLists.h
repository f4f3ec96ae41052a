#pragma once
// QVX edit lists: the points a navigation report names as missing, found among listed SPS lines
// and deleted or killed, and the small file that remembers the window's two folders.
#include <string>
#include <string_view>
#include <vector>

namespace Domain::SPS {
class TFileData;
class TLineData;
}  // namespace Domain::SPS

namespace Database {

struct MissingPoint {
    // The navigation file's base name as the list writes it (19 characters at most).
    std::string navigation;
    double line = 0.0;
    double point = 0.0;
};

// The entries of an edit list's text: "Navigation file" lines set the name, "  - Missing" lines
// name a point of it; entries before the first name are dropped.
std::vector<MissingPoint> ParseEditListText(std::string_view text);
// The same from a file; false with the reason naming the file when it cannot be read.
bool ReadEditList(const std::string& path, std::vector<MissingPoint>& entries, std::string& problem);

struct EditTarget {
    Domain::SPS::TFileData* file = nullptr;
    Domain::SPS::TLineData* line = nullptr;
};

enum class EditAction { Delete, Kill };

struct EditOutcome {
    int pointsMarked = 0;
    int filesWritten = 0;
    // A file that could not be written (the writer shows why), or why nothing was done.
    std::vector<std::string> problems;
};

// Marks the missing points of every target line whose file's base name equals the entry's name
// (letter case included) and whose number equals the entry's line; deletes them or codes them
// "KL"; then writes each file that changed once, keeping its header records. Without entries
// nothing is changed or written.
EditOutcome ApplyEditLists(const std::vector<MissingPoint>& entries, const std::vector<EditTarget>& targets,
                           EditAction action);

// "spsedit.prm" in the program's settings folder: the SPS folder and the edit-list folder.
std::string SPSEditParmsPath();
struct spsedit_parms_struct {
    std::string spsFolder;
    std::string scriptFolder;
};
// Missing or short files leave what they do not hold empty; texts end at NUL or their field.
spsedit_parms_struct ReadSPSEditParms(const std::string& path);
bool WriteSPSEditParms(const std::string& path, const spsedit_parms_struct& parms);

}  // namespace Database
