#pragma once
// Shared pieces of the Utilities tests: fixtures copied into a scratch folder, a progress that
// records and can stop, and a revision asker that records what it was asked.
#include "domain/SPSReadHooks.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace UtilTest {

inline std::filesystem::path Fixture(const std::string& name) { return TestSupport::FixturesDir() / "utils" / name; }

inline std::string CopyFixture(const TestSupport::TempDir& dir, const std::string& name, const std::string& as = {}) {
    const std::filesystem::path target = dir.Path() / (as.empty() ? name : as);
    std::filesystem::copy_file(Fixture(name), target, std::filesystem::copy_options::overwrite_existing);
    return target.string();
}

inline std::string Bytes(const std::filesystem::path& p) { return TestSupport::ReadFileBytes(p); }

// Calls the hook (when set) at every report; stops when it returns false.
class RecordingProgress : public Domain::SPS::IReadProgress {
public:
    std::function<bool(std::int64_t, std::int64_t)> Hook;
    std::vector<std::int64_t> Done;
    bool Progress(std::int64_t done, std::int64_t total) override {
        Done.push_back(done);
        return Hook ? Hook(done, total) : true;
    }
};

// Files left in a folder, by name.
inline std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace UtilTest
