/*
 * Checks the demo project in two ways: through its project file, which is loaded, resolved to real
 * folders and saved again, and through its SPS files, which are opened directly with the reader.
 * Both tests find the demo relative to the fixtures folder and only read it; the saved copy goes
 * to a temporary folder. The expected counts are tied to the demo's contents, so regenerating it
 * with other data means changing them here.
 */
#include "app/StringUtils.h"
#include "domain/SPSFileData.h"
#include "project/ProjectPaths.h"
#include "project/VelmorProjectFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

// The demo that ./run.sh opens must load and name files that are there, from wherever the
// repository lies.
TEST(DemoProject, LoadsAndItsFilesResolveFromItsOwnFolder) {
    const std::filesystem::path demo = TestSupport::FixturesDir().parent_path().parent_path() / "examples/demo/Demo.prj";
    ASSERT_TRUE(std::filesystem::exists(demo)) << demo;
    proj_parms_struct p;
    ASSERT_TRUE(VelmorProjectFile(demo.string()).Load(p));
    EXPECT_EQ(p.NAME, "Demo");
    EXPECT_EQ(p.ProjectCRSCode, 32631) << "WGS 84 / UTM zone 31N, as its headers say";
    // Stops the test on a wrong size, since the next line reads the first element.
    ASSERT_EQ(p.QCParms.size(), 4u);
    EXPECT_EQ(p.QCParms[0].Plots_Per_Page, 4);
    // Holds references into p, so p must stay alive and its lists unchanged while kinds is used.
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
    // Saves p exactly as loaded; a change to p before this point would break the byte comparison
    // below.
    ASSERT_TRUE(VelmorProjectFile(dir.File("Demo.prj")).Save(p));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("Demo.prj")), TestSupport::ReadFileBytes(demo));
}

// The faults the demo promises are in the data as the SPS reader sees them.
TEST(DemoProject, HoldsItsDeliberateFaults) {
    const std::filesystem::path sps = TestSupport::FixturesDir().parent_path().parent_path() / "examples/demo/SPS";
    // A failed ASSERT inside a lambda leaves only the lambda, so the test itself goes on with a
    // file that did not open.
    auto open = [&](char type, const char* name, Domain::SPS::TFileData& file) {
        Domain::SPS::SPSFileData_parms_struct parms;
        parms.recordType = type;
        parms.folder = sps.string();
        parms.fileName = name;
        parms.openMode = 1;
        int forAll = -1;
        ASSERT_TRUE(file.Open(parms, {}, &forAll)) << name;
        EXPECT_EQ(file.revision, 2) << name;
    };
    // The return type is spelled out to give a reference and not a copy. A missing line throws,
    // which fails the test with its name.
    auto line = [](const Domain::SPS::TFileData& file, const std::string& name) -> const Domain::SPS::TLineData& {
        for (const auto& l : file.lines)
            if (Utils::Trim(l.name) == name) return l;
        throw std::runtime_error("no line " + name);
    };
    Domain::SPS::TFileData receivers, sources, relations;
    open('R', "Demo.r01", receivers);
    open('S', "Demo.s01", sources);
    open('X', "Demo.x01", relations);
    ASSERT_EQ(receivers.lines.size(), 4u);
    EXPECT_EQ(line(receivers, "2001.00").points.size(), 40u);
    EXPECT_EQ(line(receivers, "2002.00").points.size(), 39u) << "station 1017 is missing";
    // The reader keeps a repeated shot as a point of its own: 20 different shots and one repeat
    // give 21.
    EXPECT_EQ(line(sources, "5002.00").points.size(), 21u) << "shot 110 is there twice";
    double t114 = 0, t115 = 0;
    for (const auto& p : line(sources, "5003.00").points) {
        if (p.pointNumber == 114) t114 = p.timeOfYear();
        if (p.pointNumber == 115) t115 = p.timeOfYear();
    }
    EXPECT_LT(t115, t114) << "shot 115 is timed before shot 114";
    std::size_t records = 0;
    // Relation records hang under their lines, so the total has to be summed over them.
    for (const auto& l : relations.lines) records += l.relations.size();
    EXPECT_EQ(records, 60u * 4u);
}

}  // namespace
