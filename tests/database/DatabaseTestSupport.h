#pragma once
// A scratch copy of the demo survey loaded into a store of its own, for the database tests.
#include "domain/SPSFileData.h"
#include "project/OpenProjectState.h"
#include "project/ProjectSession.h"
#include "project/SPSStoreLoader.h"
#include "tests/project/ProjectTestSupport.h"

#include <filesystem>
#include <string>

namespace DatabaseTest {

struct LoadedDemo {
    TestSupport::TempDir dir;
    ProjectTest::ScratchSettings settings{dir};
    std::string prj = ProjectTest::CopyDemo(dir);
    std::filesystem::path sps = dir.Path() / "demo" / "SPS";
    App::OpenProjectState state;
    ProjectTest::RecordingHost host;
    App::ProjectSession session{state, host, dir.Path().string()};
    LoadedDemo() {
        state.AllocateSlots();
        session.OpenProject(prj);
        App::SPSStoreLoader(state, host).LoadDatabase();
    }
    Domain::SPS::TFileData& Sources() { return state.SFileData[0]; }
    Domain::SPS::TFileData& Receivers() { return state.RFileData[0]; }
    Domain::SPS::TFileData& Relations() { return state.XFileData[0]; }
};

// Reads a file as the program does.
inline bool ReadSPS(char type, const std::filesystem::path& path, Domain::SPS::TFileData& file) {
    Domain::SPS::SPSFileData_parms_struct parms;
    parms.recordType = type;
    parms.folder = path.parent_path().string();
    parms.fileName = path.filename().string();
    parms.openMode = 1;
    int forAll = -1;
    return file.Open(parms, {}, &forAll);
}

}  // namespace DatabaseTest
