/*
 * Turns the text of an edit list into missing points, finds those points in the loaded SPS lines,
 * deletes them or codes them "KL", and saves the files that changed. ReadEditList loads a file and
 * passes its text to ParseEditListText; ApplyEditLists takes the resulting entries with the target
 * lines and matches on base name and line number before it looks at points. The other functions
 * keep two folder names in a fixed 512-byte record.
 */
#include "database/EditLists.h"

#include "app/AtomicFileWriter.h"
#include "app/FileUtils.h"
#include "app/IniSettings.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "database/BinaryFields.h"
#include "domain/SPSFileData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>
#include <utility>

namespace Database {

namespace {

// The base name of a path written on Windows or here: no folder, no extension.
std::string BaseName(std::string_view path) {
    std::string name(path);
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    // The folder is already gone, so a dot in a folder name is not taken for the extension. The
    // last dot counts: "C:\nav.old\L10.a.p190" gives "L10.a".
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return Utils::Trim(name);
}

// atof of the text from a 1-based position: 0 past the end.
double NumberAt(std::string_view line, std::size_t position) {
    if (line.size() < position)
        return 0.0;
    // atof needs a terminated string, which a view into the line is not, hence the copy. It stops
    // at the first character that cannot belong to the number.
    const std::string rest(line.substr(position - 1));
    return std::atof(rest.c_str());
}

}  // namespace

std::vector<MissingPoint> ParseEditListText(std::string_view text) {
    std::vector<MissingPoint> entries;
    std::string navigation;
    bool named = false;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view whole = text.substr(from, end - from);
        if (!whole.empty() && whole.back() == '\r')
            whole.remove_suffix(1);
        from = end + 1;
        // Read 255 characters at a time: the rest of a longer line counts as a line of its own.
        for (std::size_t at = 0; at < whole.size() || (at == 0 && whole.empty()); at += 255) {
            // A line of 300 characters is read as 255 and then 45, and both parts are tested for
            // the two prefixes.
            const std::string_view line = whole.substr(at, 255);
            if (line.substr(0, 15) == "Navigation file") {
                navigation = BaseName(line.size() > 16 ? line.substr(16, 19) : std::string_view());
                named = true;
            } else if (line.substr(0, 11) == "  - Missing" && named) {
                // Columns are fixed: the line number starts at column 18 and the point number at
                // column 27.
                entries.push_back({navigation, NumberAt(line, 18), NumberAt(line, 27)});
            }
            if (whole.empty())
                break;
        }
    }
    return entries;
}

bool ReadEditList(const std::string& path, std::vector<MissingPoint>& entries, std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "Cannot open edit list " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        problem = "Cannot read edit list " + path;
        return false;
    }
    // Replaces what entries held; after a failure above it is left as it was.
    entries = ParseEditListText(text.str());
    return true;
}

EditOutcome ApplyEditLists(const std::vector<MissingPoint>& entries, const std::vector<EditTarget>& targets,
                           EditAction action) {
    EditOutcome outcome;
    if (entries.empty()) {
        outcome.problems.push_back("The edit lists name no missing points: no SPS file was changed");
        return outcome;
    }
    // The listed points of each navigation file and line: a walk over every entry for each line
    // would cost the lines times the entries. A line number that is not a number matches none.
    std::map<std::pair<std::string, double>, std::vector<double>> listed;
    // A NaN in a key would break the ordering the map relies on, so such entries stay out here and
    // such target lines are skipped below.
    for (const MissingPoint& entry : entries)
        if (!std::isnan(entry.line))
            listed[{entry.navigation, entry.line}].push_back(entry.point);
    std::vector<Domain::SPS::TFileData*> changed;
    for (const EditTarget& target : targets) {
        if (!target.file || !target.line || std::isnan(target.line->lineNumber))
            continue;
        const std::string base = BaseName(target.line->filePath.empty() ? target.file->fullPath : target.line->filePath);
        const auto found = listed.find({base, target.line->lineNumber});
        if (found == listed.end())
            continue;
        // How often the lists name each point: a point is counted once for each time.
        std::unordered_map<double, int> times;
        for (const double point : found->second)
            ++times[point];
        bool lineChanged = false;
        for (Domain::SPS::point_struct& p : target.line->points) {
            const auto named = times.find(p.pointNumber);
            if (named == times.end())
                continue;
            if (action == EditAction::Delete)
                p.deleteMark = 1;
            else
                p.pointCode = "KL";
            // A point named twice in the lists adds 2 for one record, and two records with that
            // number on the line add 2 apiece.
            outcome.pointsMarked += named->second;
            lineChanged = true;
        }
        if (!lineChanged)
            continue;
        // Points are marked during the walk and removed after it, since taking them out inside the
        // range-for could invalidate its iterators.
        if (action == EditAction::Delete)
            target.line->RemoveMarkedRecords();
        target.line->saved = false;
        // A file with several changed lines enters the list once, so it is saved once, after its
        // last line was edited.
        if (std::find(changed.begin(), changed.end(), target.file) == changed.end())
            changed.push_back(target.file);
    }
    for (Domain::SPS::TFileData* file : changed) {
        if (file->Save(std::string(), true))
            ++outcome.filesWritten;
        else
            outcome.problems.push_back(file->fullPath);
    }
    return outcome;
}

std::string SPSEditParmsPath() { return Utils::CombinePath(App::IniSettings::GetDefaultFolder(), "spsedit.prm"); }

spsedit_parms_struct ReadSPSEditParms(const std::string& path) {
    spsedit_parms_struct parms;
    std::ifstream in(path, std::ios::binary);
    char record[512] = {};
    if (!in)
        return parms;
    in.read(record, sizeof record);
    // A short file makes the read fail, but gcount still tells how many bytes arrived. With 300
    // bytes the first folder gets its full 256-byte field and the second the remaining 44.
    const std::size_t got = static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0));
    const auto text = [&](std::size_t offset) {
        if (got <= offset)
            return std::string();
        return TextField(record + offset, std::min<std::size_t>(256, got - offset));
    };
    parms.spsFolder = text(0);
    parms.scriptFolder = text(256);
    return parms;
}

bool WriteSPSEditParms(const std::string& path, const spsedit_parms_struct& parms) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    char record[512] = {};
    // At most 255 bytes are copied, so the last byte of each field stays 0 and ends the text.
    std::memcpy(record, parms.spsFolder.data(), std::min<std::size_t>(parms.spsFolder.size(), 255));
    std::memcpy(record + 256, parms.scriptFolder.data(), std::min<std::size_t>(parms.scriptFolder.size(), 255));
    App::AtomicFileWriter writer(path);
    std::FILE* out = writer.Create() ? writer.Stream() : nullptr;
    // The order of the tests matters: a short write gives false before Commit is reached.
    return out && std::fwrite(record, 1, sizeof record, out) == sizeof record && writer.Commit();
}

}  // namespace Database
