/*
 * Checks opening, saving, creating and choosing projects against real files in a temporary folder,
 * with a host that records messages instead of showing them. A test builds a Fixture, puts project
 * files on disk, drives the session and then compares the in-memory state, the current-project
 * setting and the bytes on disk. That setting is shared state: the tests and the session reach it
 * through separate Settings objects, so the fixture first points the default settings file into
 * the temporary folder. The last test covers the startup functions, which choose the path a
 * session opens afterwards.
 */
#include "domain/SPSFileData.h"
#include "project/OpenProjectState.h"
#include "project/ProjectPaths.h"
#include "project/ProjectSession.h"
#include "project/ProjectStartup.h"
#include "project/SPSStoreLoader.h"
#include "project/VelmorProjectFile.h"
#include "tests/project/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using ProjectTest::RecordingHost;
using TestSupport::ReadFileBytes;

// Members are built in this order and destroyed in reverse, and both matter. The folder comes
// first because the settings file and the program folder lie in it, and the session comes last
// because it is built from state, host and programFolder.
struct Fixture {
    TestSupport::TempDir dir;
    ProjectTest::ScratchSettings settings{dir};
    App::OpenProjectState state;
    RecordingHost host;
    // Only a path at this point: nothing is created there, which lets one test put a regular file
    // in its place.
    std::string programFolder = (dir.Path() / "program").string();
    App::ProjectSession session{state, host, programFolder};
    // Tests index SFileData[0] directly, so the slots must exist beforehand. Opening alone gets by
    // without them, as the second state in the round-trip test shows.
    Fixture() { state.AllocateSlots(); }
};

TEST(ProjectSession, OpenSaveOpenRoundTripKeepsTheFileAndSaveAsNamesTheSameFolders) {
    Fixture f;
    const std::string prj = ProjectTest::CopyDemo(f.dir);
    const std::string original = ReadFileBytes(prj);
    ASSERT_TRUE(f.session.OpenProject(prj));
    EXPECT_EQ(Settings().GetCurrentProject(), prj);
    EXPECT_EQ(f.state.NumSFiles, 1);
    ASSERT_TRUE(f.session.SaveProject());
    // Comparing bytes rather than values means that a save must also reproduce the order, number
    // formats and line ends of the file it read.
    EXPECT_EQ(ReadFileBytes(prj), original);
    // An empty path means the project named by the current-project setting, which the first open
    // set to prj.
    ASSERT_TRUE(f.session.OpenProject(std::string()));
    ASSERT_TRUE(f.session.SaveProject());
    EXPECT_EQ(ReadFileBytes(prj), original);

    // Save As elsewhere: the new file names the project after itself and still finds its files.
    fs::create_directories(f.dir.Path() / "elsewhere");
    const std::string copy = (f.dir.Path() / "elsewhere" / "Survey2.prj").string();
    ASSERT_TRUE(f.session.SaveProjectAs(copy));
    EXPECT_EQ(Settings().GetCurrentProject(), copy);
    EXPECT_EQ(f.state.ProjParms.NAME, "Survey2");
    EXPECT_EQ(ReadFileBytes(prj), original);
    // A second state and session read the copy from disk, so nothing remembered by the first
    // session can make the checks below pass.
    App::OpenProjectState reopened;
    App::ProjectSession other(reopened, f.host, f.programFolder);
    ASSERT_TRUE(other.OpenProject(copy));
    EXPECT_EQ(reopened.ProjParms.NAME, "Survey2");
    // The copy lies in elsewhere, yet its folders must still resolve to demo and demo/SPS. Folders
    // written relative to the old file and resolved against the new one would end up under
    // elsewhere.
    EXPECT_EQ(reopened.ResolvedFolder(App::KIND_SOURCE), (f.dir.Path() / "demo" / "SPS").string());
    EXPECT_EQ(reopened.ResolvedProjectFolder(), (f.dir.Path() / "demo").string());
}

TEST(ProjectSession, AFailedOpenLeavesTheOpenProjectAsItWas) {
    Fixture f;
    const std::string prj = ProjectTest::CopyDemo(f.dir);
    ASSERT_TRUE(f.session.OpenProject(prj));
    // Load the data first: DataLoaded still being true further down then proves that the failed
    // open did not clear it.
    ASSERT_TRUE(App::SPSStoreLoader(f.state, f.host).LoadDatabase());
    // OpenProjectFile reports its failure through the host's ShowWarning, while the next test
    // reads the failure of OpenProject from OpenFailure().
    EXPECT_FALSE(f.session.OpenProjectFile(f.dir.File("missing.prj")));
    ASSERT_EQ(f.host.warnings.size(), 1u);
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
    // same idiom is used for the other messages.
    EXPECT_EQ(f.host.warnings[0].rfind("Errors reading project file", 0), 0u);
    EXPECT_EQ(f.state.ProjParms.NAME, "Demo");
    EXPECT_EQ(Settings().GetCurrentProject(), prj);
    EXPECT_TRUE(f.state.DataLoaded);
    EXPECT_EQ(f.state.NumSFiles, 1);

    // A readable one clears the loaded data first.
    EXPECT_TRUE(f.session.OpenProjectFile(prj));
    EXPECT_FALSE(f.state.DataLoaded);
    // Opening fills the file lists but reads no lines, so LoadDatabase has to run again after an
    // open before the slots hold data.
    EXPECT_TRUE(f.state.SFileData[0].lines.empty());
}

// The open project is written only over the file it was read from, or over one the user agreed
// to replace in Save As: a current-project setting naming another file (one an older version took
// for a project) leaves that file whole.
TEST(ProjectSession, SavingNeverWritesOverAFileNotReadAsTheProject) {
    Fixture f;
    const std::string prj = ProjectTest::CopyDemo(f.dir);
    ASSERT_TRUE(f.session.OpenProject(prj));
    // The first entry is world.prj, and its position in the list matters: the name "world" is
    // expected at the end of this test.
    const ProjectTest::NotAProject world = ProjectTest::FilesThatAreNoProjects().front();
    const std::string path = f.dir.File(world.name);
    TestSupport::WriteFileBytes(path, world.bytes);
    EXPECT_FALSE(f.session.OpenProject(path));
    EXPECT_EQ(f.session.OpenFailure(),
              "Errors reading project file\n\n    " + path + "\n\nNot a project file: " + world.reason);
    EXPECT_EQ(Settings().GetCurrentProject(), prj);

    // Changing the setting behind the session's back makes the save target differ from the file
    // the session read. SaveProject takes its target from the setting, so it has to notice the
    // difference and refuse.
    Settings().SetCurrentProject(path);
    EXPECT_FALSE(f.session.SaveProject());
    ASSERT_EQ(f.host.errors.size(), 1u);
    EXPECT_EQ(f.host.errors[0], "Unable to write project parms\n\n    " + path +
                                    "\n\nwas not read as the open project's file; it is left as it is");
    EXPECT_EQ(ReadFileBytes(path), world.bytes);

    // Save As may replace the very file that SaveProject refused. The host has no prepared
    // answers, so it says Yes to whatever it is asked.
    ASSERT_TRUE(f.session.SaveProjectAs(path));
    proj_parms_struct saved;
    EXPECT_TRUE(VelmorProjectFile(path).Load(saved));
    // The project is renamed after the file without its extension: world.prj gives "world".
    EXPECT_EQ(saved.NAME, "world");
}

TEST(ProjectSession, NewProjectCarriesNothingOverFromTheLoadedOne) {
    Fixture f;
    const std::string prj = ProjectTest::CopyDemo(f.dir);
    ASSERT_TRUE(f.session.OpenProject(prj));
    // Plant a killed code and a file revision in the open project, so that the emptiness checks
    // below fail if NewProject builds on the old values.
    f.state.ProjParms.Killed_Codes = {"K"};
    f.state.FileRevisionMap["SPS\\Demo.s01"] = 2;
    ASSERT_TRUE(App::SPSStoreLoader(f.state, f.host).LoadDatabase());

    proj_parms_struct dialog;
    dialog.NAME = "Fresh";
    dialog.DIR = f.dir.File("fresh");
    dialog.StartDate = "01/02/2027";
    ASSERT_TRUE(f.session.NewProject(dialog));
    // The project file goes under the program folder, not into the folder given in the dialog:
    // name "Fresh" gives <program>/Project/Fresh.prj, while DIR only records where the survey's
    // data lies.
    const std::string path = App::ProjectFilePath(App::ProjectsFolder(f.programFolder), "Fresh");
    EXPECT_EQ(f.session.GetProjectPath(), path);
    EXPECT_EQ(Settings().GetCurrentProject(), path);
    const proj_parms_struct& p = f.state.ProjParms;
    EXPECT_EQ(p.NAME, "Fresh");
    EXPECT_EQ(p.DIR, dialog.DIR);
    EXPECT_TRUE(p.S_Files.empty() && p.R_Files.empty() && p.X_Files.empty());
    EXPECT_TRUE(p.Killed_Codes.empty());
    EXPECT_TRUE(p.Format_List.empty());
    EXPECT_TRUE(f.state.FileRevisionMap.empty());
    EXPECT_EQ(p.Sp_Inc, 0.0);
    EXPECT_FALSE(f.state.DataLoaded);
    EXPECT_EQ(f.state.NumSFiles, 0);
    // The load above made this count 1, so 0 shows that the loaded slots were given up together
    // with the file lists.
    EXPECT_EQ(f.state.LoadedFileCount[0], 0);
    EXPECT_TRUE(f.state.SFileData[0].lines.empty());

    // The file holds the defaults: the same as a default project of that name and date.
    proj_parms_struct expected;
    // The version is taken from the new project so that both files agree on it, and DIR is set by
    // hand because SetDefaults is given no folder. Another field that NewProject leaves at a
    // non-default value shows up as a byte difference.
    VelmorProjectFile::SetDefaults(expected, p.Version, "Fresh", "01/02/2027");
    expected.DIR = dialog.DIR;
    const std::string reference = f.dir.File("reference.prj");
    ASSERT_TRUE(VelmorProjectFile(reference).Save(expected));
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(reference));
}

TEST(ProjectSession, ANewProjectThatCannotBeWrittenKeepsTheOpenOne) {
    Fixture f;
    const std::string prj = ProjectTest::CopyDemo(f.dir);
    ASSERT_TRUE(f.session.OpenProject(prj));
    // A regular file where a parent folder is needed makes the write fail with "Not a directory"
    // whatever rights the user running the test has, which a read-only folder would not do for
    // root.
    TestSupport::WriteFileBytes(f.programFolder, "a file where the program folder should be");
    proj_parms_struct dialog;
    dialog.NAME = "Fresh";
    EXPECT_FALSE(f.session.NewProject(dialog));
    ASSERT_EQ(f.host.errors.size(), 1u);
    EXPECT_EQ(f.host.errors[0].rfind("Unable to write project parms", 0), 0u);
    // The whole path of the file and the system's reason.
    EXPECT_NE(f.host.errors[0].find(f.programFolder + "/Project for " + f.programFolder + "/Project/Fresh.prj: Not a directory"),
              std::string::npos)
        << f.host.errors[0];
    // The new project may replace the open one only after its file has been written, so both the
    // state and the setting must still name Demo.
    EXPECT_EQ(f.state.ProjParms.NAME, "Demo");
    EXPECT_EQ(Settings().GetCurrentProject(), prj);
}

TEST(ProjectSession, AProjectWithoutNameTakesItsFolderAndItsOldGeodeticDatabaseMovesIn) {
    Fixture f;
    const fs::path folder = f.dir.Path() / "Survey A";
    proj_parms_struct p;
    // The empty name forces the fallback: the project takes the last part of DIR, here "Survey A".
    VelmorProjectFile::SetDefaults(p, 8.7, "", "");
    p.DIR = folder.string();
    const std::string prj = f.dir.File("a.prj");
    ASSERT_TRUE(VelmorProjectFile(prj).Save(p));
    // The database lies beside the project file and shares its stem. Opening must move it to
    // Survey A/Database/Survey A.gpf, renamed after the project, and neither of those folders is
    // made by this test.
    TestSupport::WriteFileBytes(f.dir.File("a.gpf"), "database");
    ASSERT_TRUE(f.session.OpenProject(prj));
    EXPECT_EQ(f.state.ProjParms.NAME, "Survey A");
    EXPECT_EQ(ReadFileBytes(folder / "Database" / "Survey A.gpf"), "database");
    EXPECT_FALSE(fs::exists(f.dir.File("a.gpf")));
    // What was moved is no database: opening it is reported, naming it.
    ASSERT_EQ(f.host.errors.size(), 1u);
    EXPECT_NE(f.host.errors[0].find("Survey A.gpf"), std::string::npos);
    // Cleared so that errors[0] below belongs to the second project.
    f.host.errors.clear();

    // A move that cannot be made is reported.
    TestSupport::WriteFileBytes(f.dir.File("b.gpf"), "database");
    TestSupport::WriteFileBytes(f.dir.File("plain"), "x");
    // DIR now names a regular file, so no Database folder can be made under it. The open still
    // succeeds, because a failed move is reported but does not stop it, and b.gpf stays where it
    // was.
    p.DIR = f.dir.File("plain");
    ASSERT_TRUE(VelmorProjectFile(f.dir.File("b.prj")).Save(p));
    EXPECT_TRUE(f.session.OpenProject(f.dir.File("b.prj")));
    ASSERT_FALSE(f.host.errors.empty());
    EXPECT_NE(f.host.errors[0].find("Unable to move"), std::string::npos);
    EXPECT_NE(f.host.errors[0].find("b.gpf"), std::string::npos);
    EXPECT_TRUE(fs::exists(f.dir.File("b.gpf")));
}

TEST(ProjectSession, HeadersComeFromTheFirstFileWithHeaderRecords) {
    Fixture f;
    const fs::path sps = f.dir.Path() / "sps";
    fs::create_directories(sps);
    const std::string record = "S      5001.00          101  1V1                              ";
    TestSupport::WriteFileBytes(sps / "plain.s01", record + "\r\n");
    // The first source file has no H records, so this second one supplies the headers. SRecord1
    // must come from here too: "S2", not the record in plain.s01.
    TestSupport::WriteFileBytes(sps / "headed.s01", "H00 SPS 2.1\r\nH31 line format       5.2\r\nS2\r\n");
    // The source file has already supplied H31, so this one must not replace it. The first R
    // record is still taken from here, giving "R1" and not "R2".
    TestSupport::WriteFileBytes(sps / "a.r01", "H31 ignored\r\nR1\r\nR2\r\n");
    proj_parms_struct p;
    VelmorProjectFile::SetDefaults(p, 8.7, "H", "");
    p.DIR = sps.string();
    p.S_Files = {{"plain.s01", 0, 0, 0, true}, {"headed.s01", 0, 0, 0, true}};
    p.R_Files = {{"a.r01", 0, 0, 0, true}};
    const std::string prj = f.dir.File("h.prj");
    ASSERT_TRUE(VelmorProjectFile(prj).Save(p));
    ASSERT_TRUE(f.session.OpenProject(prj));
    const App::file_headers& h = f.session.GetHeaders();
    EXPECT_EQ(h.H31, "H31 line format       5.2");
    EXPECT_EQ(h.SRecord1, "S2");
    EXPECT_EQ(h.RRecord1, "R1");
    EXPECT_EQ(h.ARecord1, "");
}

TEST(ProjectStartup, NoSettingsMakesTheDefaultProjectAndAnArgumentIsOpenedUnmoved) {
    Fixture f;
    // The empty result does not mean failure: the default project's path went into the setting,
    // and opening with an empty path picks it up from there.
    EXPECT_EQ(App::ChooseStartupProject(f.programFolder, {}, f.host), "");
    const std::string defaultPath = App::DefaultProjectPath(f.programFolder);
    EXPECT_EQ(Settings().GetCurrentProject(), defaultPath);
    ASSERT_TRUE(f.session.OpenProject(std::string()));
    EXPECT_EQ(f.state.ProjParms.NAME, "Default");

    // A default project that exists is never written over.
    TestSupport::WriteFileBytes(defaultPath, ReadFileBytes(defaultPath) + "; kept\r\n");
    const std::string kept = ReadFileBytes(defaultPath);
    // A setting that names a missing file leads back to the default project, the case in which an
    // existing default could be overwritten.
    Settings().SetCurrentProject(f.dir.File("gone.prj"));
    App::ChooseStartupProject(f.programFolder, {}, f.host);
    EXPECT_EQ(ReadFileBytes(defaultPath), kept);

    // The working folder's stray project files move, the one given on the command line stays; a
    // folder with nothing to move is left as it is.
    const fs::path work = f.dir.Path() / "work";
    fs::create_directories(work);
    TestSupport::WriteFileBytes(work / "Given.prj", kept);
    const std::string givenFirst = (work / "Given.prj").string();
    // Given.prj is the only candidate and is excluded, so no Project folder may appear.
    EXPECT_TRUE(App::TidyWorkingFolder(work.string(), givenFirst).empty());
    EXPECT_FALSE(fs::exists(work / "Project"));
    TestSupport::WriteFileBytes(work / "Stray.prj", kept);
    // A shapefile's coordinate system (and any other ".prj" that is no project) stays beside its
    // shapefile.
    const ProjectTest::NotAProject world = ProjectTest::FilesThatAreNoProjects().front();
    TestSupport::WriteFileBytes(work / world.name, world.bytes);
    const std::string given = (work / "Given.prj").string();
    EXPECT_EQ(App::ChooseStartupProject(f.programFolder, {given}, f.host), given);
    const auto lines = App::TidyWorkingFolder(work.string(), given);
    // Three .prj files lie in the folder but only one line comes back: the given file and the
    // coordinate system are passed over without a message.
    EXPECT_EQ(lines, (std::vector<std::string>{"Moved file " + (work / "Stray.prj").string() + " to " + (work / "Project").string() + "/"}));
    EXPECT_TRUE(fs::exists(given));
    EXPECT_TRUE(fs::exists(work / "Project" / "Stray.prj"));
    EXPECT_EQ(ReadFileBytes(work / world.name), world.bytes);

    // A move that fails says so.
    TestSupport::WriteFileBytes(work / "Stray.prj", kept);
    const auto failed = App::TidyWorkingFolder(work.string(), given);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].rfind("Unable to move file " + (work / "Stray.prj").string() + " to ", 0), 0u) << failed[0];
    EXPECT_NE(failed[0].find("File exists"), std::string::npos) << failed[0];
    EXPECT_TRUE(fs::exists(work / "Stray.prj"));

    // A missing argument gives no path: the main window tells of it and offers the recent projects.
    EXPECT_EQ(App::ChooseStartupProject(f.programFolder, {f.dir.File("none.prj")}, f.host), "");
}

}  // namespace
