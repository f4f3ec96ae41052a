#pragma once
// The recent-files rule behind the recent-projects menu. Entry 0 is the current file and is not
// offered; entries 1 and up are the recent files, newest first. No entry appears twice (exact,
// case-sensitive) and the list holds at most maximum + 1 entries.
#include <functional>
#include <string>
#include <vector>

namespace Gui {

// Keeps the first occurrence of each text, in order.
void RemoveDuplicateStrings(std::vector<std::string>& strings);

class RecentFileList {
public:
    explicit RecentFileList(int maximum) : maximum_(maximum < 0 ? 0 : maximum) {}

    int Maximum() const { return maximum_; }
    const std::vector<std::string>& Files() const { return files_; }

    void SetFiles(std::vector<std::string> files);
    // An empty text changes nothing and returns false.
    bool AddFile(const std::string& file);
    // Opens entry index through open(); when that succeeds the entry becomes the current file.
    // Returns true when the list changed.
    bool Choose(int index, const std::function<bool(const std::string&)>& open);

private:
    void Normalise();

    int maximum_;
    std::vector<std::string> files_;
};

}  // namespace Gui
