#include "domain/SPSFileData.h"
#include "project/OpenProjectState.h"
#include "project/ProjectSession.h"
#include "project/SPSStoreLoader.h"
#include "tests/project/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using ProjectTest::RecordingHost;

struct LoadedDemo {
    TestSupport::TempDir dir;
    ProjectTest::ScratchSettings settings{dir};
    std::string prj = ProjectTest::CopyDemo(dir);
    fs::path sps = dir.Path() / "demo" / "SPS";
    App::OpenProjectState state;
    RecordingHost host;
    App::ProjectSession session{state, host, dir.Path().string()};
    LoadedDemo() {
        state.AllocateSlots();
        EXPECT_TRUE(session.OpenProject(prj));
    }
    bool Load() { return App::SPSStoreLoader(state, host).LoadDatabase(); }
    void Touch(const fs::path& file) {
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    }
};

TEST(SPSStoreLoader, LoadsTheDemoAndALoadWithoutChangesReadsNothing) {
    LoadedDemo demo;
    ASSERT_TRUE(demo.Load());
    EXPECT_TRUE(demo.state.DataLoaded);
    EXPECT_EQ(demo.state.LoadedFileCount, (std::array<std::int32_t, 4>{1, 1, 1, 0}));
    const auto counts = App::SPSStoreLoader(demo.state, demo.host).DatabaseCounts();
    EXPECT_EQ(counts[0], "3 lines in 1 file ");
    EXPECT_EQ(counts[1], "4 lines in 1 file ");
    EXPECT_EQ(counts[3], "0 lines in 0 files");
    EXPECT_GT(demo.state.SourcePointCount, 0);

    // A marker line survives the second load only when nothing is read again.
    demo.state.SFileData[0].lines.emplace_back();
    ASSERT_TRUE(demo.Load());
    EXPECT_EQ(demo.state.SFileData[0].lines.size(), 4u);
    EXPECT_TRUE(demo.host.questions.empty());

    // A file touched on disk, and not edited, is read again without asking.
    demo.Touch(demo.sps / "Demo.s01");
    ASSERT_TRUE(demo.Load());
    EXPECT_EQ(demo.state.SFileData[0].lines.size(), 3u);
    EXPECT_TRUE(demo.host.questions.empty());
}

TEST(SPSStoreLoader, AnUnreadableSourceFileFailsTheLoadAndTakesNoSlot) {
    LoadedDemo demo;
    ProjectTest::RecordingSink sink;
    fs::create_directory(demo.sps / "Broken.s01");  // there, but no file to read
    auto& files = demo.state.ProjParms.S_Files;
    files.insert(files.begin(), file_data_struct{"Broken.s01", 0, 0, 0, true});
    EXPECT_FALSE(demo.Load());
    EXPECT_FALSE(demo.state.DataLoaded);
    EXPECT_FALSE(sink.errors.empty());
    EXPECT_EQ(demo.state.LoadedFileCount[0], 1);
    EXPECT_EQ(demo.state.NumSFiles, 1);
    EXPECT_EQ(demo.state.SFileData[0].name, "Demo.s01");
    // The other kinds still load.
    EXPECT_EQ(demo.state.NumRFiles, 1);

    // Once the file is readable the next load takes it.
    fs::remove(demo.sps / "Broken.s01");
    fs::copy_file(demo.sps / "Demo.s01", demo.sps / "Broken.s01");
    EXPECT_TRUE(demo.Load());
    EXPECT_TRUE(demo.state.DataLoaded);
    EXPECT_EQ(demo.state.NumSFiles, 2);
}

TEST(SPSStoreLoader, EditsInMemoryAreReloadedOnlyWhenTheUserSaysSo) {
    LoadedDemo demo;
    ASSERT_TRUE(demo.Load());
    auto& slot = demo.state.SFileData[0];
    slot.lines.emplace_back();
    slot.readOk = false;  // edited, not saved

    // Changed on disk while edited: asked about that file, and No keeps the edits.
    demo.Touch(demo.sps / "Demo.s01");
    demo.host.answers = {false};
    demo.Load();
    ASSERT_EQ(demo.host.questions.size(), 1u);
    EXPECT_NE(demo.host.questions[0].find((demo.sps / "Demo.s01").string()), std::string::npos);
    EXPECT_NE(demo.host.questions[0].find("has changed on disk"), std::string::npos);
    EXPECT_EQ(demo.state.SFileData[0].lines.size(), 4u);

    // Yes reads the file again.
    demo.host.questions.clear();
    demo.host.answers = {true};
    ASSERT_TRUE(demo.Load());
    EXPECT_EQ(demo.host.questions.size(), 1u);
    EXPECT_EQ(demo.state.SFileData[0].lines.size(), 3u);
    EXPECT_TRUE(demo.state.SFileData[0].readOk);

    // Edited and unchanged on disk: the kind's question, once.
    demo.state.SFileData[0].readOk = false;
    demo.host.questions.clear();
    demo.host.answers = {false};
    demo.Load();
    ASSERT_EQ(demo.host.questions.size(), 1u);
    EXPECT_EQ(demo.host.questions[0], "Re-load existing Source files?\n\nChanges made to database will be discarded");
}

TEST(SPSStoreLoader, FilesLeavingTheListFreeTheirSlotsAndTheRestMoveDown) {
    LoadedDemo demo;
    for (const char* name : {"A.s01", "B.s01"}) fs::copy_file(demo.sps / "Demo.s01", demo.sps / name);
    auto& files = demo.state.ProjParms.S_Files;
    files.insert(files.begin(), {file_data_struct{"A.s01", 0, 0, 0, true}, file_data_struct{"B.s01", 0, 0, 0, true}});
    ASSERT_TRUE(demo.Load());
    EXPECT_EQ(demo.state.NumSFiles, 3);
    files.erase(files.begin(), files.begin() + 2);
    ASSERT_TRUE(demo.Load());
    EXPECT_EQ(demo.state.NumSFiles, 1);
    EXPECT_EQ(demo.state.LoadedFileCount[0], 1);
    EXPECT_EQ(demo.state.SFileData[0].name, "Demo.s01");
    EXPECT_FALSE(demo.state.SFileData[1].loaded);
}

TEST(SPSStoreLoader, CountTextPlurals) {
    EXPECT_EQ(App::DatabaseCountText(1, 1), "1 line  in 1 file ");
    EXPECT_EQ(App::DatabaseCountText(0, 0), "0 lines in 0 files");
    EXPECT_EQ(App::DatabaseCountText(12, 3), "12 lines in 3 files");
}

}  // namespace
