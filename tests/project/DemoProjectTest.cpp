#include "project/ProjectPaths.h"
#include "project/VelmorProjectFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The demo that ./run.sh opens must load and name files that are there, from wherever the
// repository lies.
TEST(DemoProject, LoadsAndItsFilesResolveFromItsOwnFolder) {
    const std::filesystem::path demo = TestSupport::FixturesDir().parent_path().parent_path() / "examples/demo/Demo.prj";
    ASSERT_TRUE(std::filesystem::exists(demo)) << demo;
    proj_parms_struct p;
    ASSERT_TRUE(VelmorProjectFile(demo.string()).Load(p));
    EXPECT_EQ(p.NAME, "Demo");
    ASSERT_EQ(p.QCParms.size(), 4u);
    EXPECT_EQ(p.QCParms[0].Plots_Per_Page, 4);
    const struct {
        const std::string& folder;
        const std::vector<file_data_struct>& files;
    } kinds[] = {{p.S_Folder, p.S_Files}, {p.R_Folder, p.R_Files}, {p.X_Folder, p.X_Files}};
    for (const auto& kind : kinds) {
        ASSERT_EQ(kind.files.size(), 1u);
        const std::string folder = App::ResolveProjectPath(demo.string(), kind.folder);
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(folder) / kind.files[0].FileName))
            << folder << " " << kind.files[0].FileName;
    }
    EXPECT_TRUE(std::filesystem::is_directory(App::ResolveProjectPath(demo.string(), p.DIR)));

    // The generator writes what the program itself would write, so a save changes nothing.
    TestSupport::TempDir dir;
    ASSERT_TRUE(VelmorProjectFile(dir.File("Demo.prj")).Save(p));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("Demo.prj")), TestSupport::ReadFileBytes(demo));
}

}  // namespace
