#pragma once
// A recording host and a scratch copy of the demo project for the project tests.
#include "domain/SPSReadHooks.h"
#include "project/ProjectHost.h"
#include "project/Settings.h"
#include "support/TestSupport.h"

#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace ProjectTest {

struct RecordingHost : App::IProjectHost {
    std::vector<std::string> errors, warnings, questions;
    std::deque<bool> answers;  // Yes once they run out
    void ShowError(const std::string& m) override { errors.push_back(m); }
    void ShowWarning(const std::string& m) override { warnings.push_back(m); }
    bool AskYesNo(const std::string& q) override {
        questions.push_back(q);
        if (answers.empty()) return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void SetStatus(const std::string&) override {}
    void SetProgressTotal(std::int64_t) override {}
    bool Progress(std::int64_t, std::int64_t) override { return true; }
};

// The readers' messages, recorded for the length of a test.
struct RecordingSink : Domain::SPS::IMessageSink {
    std::vector<std::string> errors, warnings;
    Domain::SPS::IMessageSink* previous;
    RecordingSink() : previous(Domain::SPS::SetMessageSink(this)) {}
    ~RecordingSink() override { Domain::SPS::SetMessageSink(previous); }
    void ShowError(const std::string& m) override { errors.push_back(m); }
    void ShowWarning(const std::string& m) override { warnings.push_back(m); }
};

// Settings in the scratch folder for the length of a test.
struct ScratchSettings {
    explicit ScratchSettings(const TestSupport::TempDir& dir) { Settings::SetDefaultFilePath(dir.File("Velmor.ini")); }
    ~ScratchSettings() { Settings::SetDefaultFilePath(std::string()); }
};

inline std::filesystem::path DemoFolder() {
    return TestSupport::FixturesDir().parent_path().parent_path() / "examples/demo";
}

// examples/demo copied into folder/demo; returns the copied Demo.prj.
inline std::string CopyDemo(const TestSupport::TempDir& dir) {
    const std::filesystem::path target = dir.Path() / "demo";
    std::filesystem::create_directories(target / "SPS");
    std::filesystem::copy_file(DemoFolder() / "Demo.prj", target / "Demo.prj");
    for (const char* name : {"Demo.s01", "Demo.r01", "Demo.x01"})
        std::filesystem::copy_file(DemoFolder() / "SPS" / name, target / "SPS" / name);
    return (target / "Demo.prj").string();
}

// Files with a project's extension that are no projects, each with why it is refused: the
// coordinate system beside a public world shapefile (its 145 bytes), random bytes and an empty file.
struct NotAProject {
    const char* name;
    std::string bytes;
    const char* reason;
};
inline std::vector<NotAProject> FilesThatAreNoProjects() {
    std::string random(4096, '\0');
    std::mt19937 generator(105);
    for (char& c : random) c = static_cast<char>(generator());
    return {{"world.prj",
             "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
             "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]",
             "it holds a coordinate reference system, as the .prj file of a shapefile does"},
            {"Garbage.prj", random,
             "it holds none of the sections of a project file ([APPLICATION], [PROJECT], [FILES] and the others)"},
            {"Empty.prj", "", "it is empty"}};
}

// The stores write CR LF line ends; the expectations read better without them.
inline std::string FileText(const std::string& path) {
    std::string text = TestSupport::ReadFileBytes(path);
    std::erase(text, '\r');
    return text;
}

}  // namespace ProjectTest
