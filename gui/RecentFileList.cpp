/*
 * Each change to the list ends in Normalise, which drops repeats and then cuts the length, so the
 * limit counts distinct files.
 */
#include "gui/RecentFileList.h"

#include <algorithm>
#include <unordered_set>

namespace Gui {

void RemoveDuplicateStrings(std::vector<std::string>& strings) {
    std::unordered_set<std::string> seen;
    // insert() reports false for a text already seen, so later copies go and the order stays.
    strings.erase(std::remove_if(strings.begin(), strings.end(),
                                 [&seen](const std::string& s) { return !seen.insert(s).second; }),
                  strings.end());
}

void RecentFileList::SetFiles(std::vector<std::string> files) {
    files_ = std::move(files);
    Normalise();
}

bool RecentFileList::AddFile(const std::string& file) {
    if (file.empty()) return false;
    files_.insert(files_.begin(), file);
    Normalise();
    return true;
}

bool RecentFileList::Choose(int index, const std::function<bool(const std::string&)>& open) {
    if (files_.empty() || index < 0 || static_cast<std::size_t>(index) >= files_.size()) return false;
    // A copy, because open() may change the list while it runs.
    const std::string chosen = files_[static_cast<std::size_t>(index)];
    if (!open(chosen)) return false;
    // Already in front, as with index 0, so the file was opened but the list is unchanged.
    if (files_.front() == chosen) return false;
    return AddFile(chosen);
}

void RecentFileList::Normalise() {
    // The copy just put in front wins over its older place.
    RemoveDuplicateStrings(files_);
    // One more for the current file: a maximum of 4 keeps 5 entries.
    const std::size_t limit = static_cast<std::size_t>(maximum_) + 1;
    if (files_.size() > limit) files_.resize(limit);
}

}  // namespace Gui
