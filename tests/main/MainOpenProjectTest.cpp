// Opening a project from the main window: a file with a project's extension that is no project (a
// shapefile's coordinate system, random bytes, an empty file) is refused on every road that opens
// one, naming it and why, and the program never writes over it; a project file opens whatever keys
// it lacks.
#include "main/WiredFixture.h"
#include "project/OpenProjectState.h"
#include "tests/project/ProjectTestSupport.h"

#include <QAction>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using MainTest::Label;
using MainTest::MainFixture;
using TestSupport::ReadFileBytes;
using TestSupport::WriteFileBytes;

std::string Refusal(const std::string& path, const ProjectTest::NotAProject& file) {
    return "Errors reading project file\n\n    " + path + "\n\nNot a project file: " + file.reason;
}

// File > Open Project, a recent entry and the first argument at start-up; the quit after each
// saves the open project, or nothing when none could be opened.
TEST(MainOpenProject, AFileThatIsNoProjectIsRefusedOnEveryRoadAndNeverWritten) {
    for (const ProjectTest::NotAProject& c : ProjectTest::FilesThatAreNoProjects()) {
        SCOPED_TRACE(c.name);
        MainFixture f;
        f.StartDemo();
        const std::string path = f.dir.File(c.name);
        WriteFileBytes(path, c.bytes);

        f.recorder.Queue({1, path, {}});
        f.main->MainMenuFileOpenProject->trigger();
        EXPECT_EQ(f.recorder.Last().Text, Refusal(path, c));
        EXPECT_EQ(f.recorder.Last().Icon, "Warning");
        EXPECT_FALSE(f.main->OpenRecentProject(path));
        EXPECT_EQ(f.recorder.Last().Text, Refusal(path, c));
        EXPECT_EQ(Label(f.main->ProjectFileName), "Demo");
        EXPECT_EQ(Settings().GetCurrentProject(), f.prj);
        EXPECT_TRUE(App::ProjectState().DataLoaded);
        EXPECT_EQ(f.main->RecentProjects(), std::vector<std::string>{f.prj});

        f.main->StartProject({path}, f.dir.Path().string());
        EXPECT_EQ(f.recorder.Last().Text, Refusal(path, c));
        EXPECT_EQ(Label(f.main->ProjectFileName), "<No Project>");
        EXPECT_TRUE(f.main->close());
        EXPECT_EQ(ReadFileBytes(path), c.bytes);
        EXPECT_EQ(Settings().GetCurrentProject(), f.prj);
    }
}

// A current-project setting that names a shapefile's coordinate system (as an older version could
// leave it): the start refuses it and leaves it beside its shapefile, and Setup's Apply, which
// saves the project, does not write over it.
TEST(MainOpenProject, ACurrentProjectThatIsNoProjectIsNeitherMovedNorWritten) {
    MainTest::WiredFixture f;
    const ProjectTest::NotAProject world = ProjectTest::FilesThatAreNoProjects().front();
    const std::string path = f.dir.File(world.name);
    WriteFileBytes(path, world.bytes);
    Settings().SetCurrentProject(path);
    f.main->StartProject({}, f.dir.Path().string());
    EXPECT_EQ(f.recorder.Last().Text, Refusal(path, world));
    EXPECT_EQ(Label(f.main->ProjectFileName), "<No Project>");
    EXPECT_FALSE(fs::exists(f.dir.Path() / "Project"));

    const std::size_t before = f.recorder.Asked().size();
    f.setup->OKBtn->click();
    ASSERT_GT(f.recorder.Asked().size(), before);
    EXPECT_EQ(f.recorder.Asked()[before].Text, "Unable to write project parms\n\n    " + path +
                                                   "\n\nwas not read as the open project's file; it is left as it is");
    EXPECT_EQ(f.recorder.Asked()[before].Icon, "Error");
    EXPECT_TRUE(f.main->close());
    EXPECT_EQ(ReadFileBytes(path), world.bytes);
}

// The demo's project, one without its version and an older version's open through the menu, with
// their survey.
TEST(MainOpenProject, ProjectFilesOpenWhateverKeysTheyLack) {
    MainFixture f;
    f.StartDemo();
    const std::string demo = ReadFileBytes(f.prj);
    const std::string versionLine = "[APPLICATION]\r\nVersion=8.70\r\n\r\n";
    ASSERT_EQ(demo.rfind(versionLine, 0), 0u);
    std::string older = demo;
    older.replace(0, versionLine.size(), "[APPLICATION]\r\nVersion=6.20\r\n\r\n");
    const std::pair<const char*, std::string> cases[] = {
        {"Copy.prj", demo}, {"NoVersion.prj", demo.substr(versionLine.size())}, {"Older.prj", older}};
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const std::string path = (f.demo / name).string();
        WriteFileBytes(path, text);
        const std::size_t before = f.recorder.Asked().size();
        f.recorder.Queue({1, path, {}});
        f.main->MainMenuFileOpenProject->trigger();
        EXPECT_EQ(f.recorder.Asked().size(), before + 1) << f.recorder.Last().Text;
        EXPECT_EQ(Settings().GetCurrentProject(), path);
        EXPECT_EQ(Label(f.main->ProjectFileName), "Demo");
        EXPECT_EQ(Label(f.main->NoSLines), "3 lines in 1 file ");
    }
}

}  // namespace
