/*
 * Checks how a database load brings the in-memory slots into line with the project's file lists
 * and the files on disk. Each load runs through a new SPSStoreLoader on the same state, so slots
 * and counts carry over from one load to the next through that state. Between loads the tests
 * change the lists, the file times or the lines in memory, then look at what the slots hold and
 * which questions the host was asked. Messages from the file readers take another path, a sink
 * that a test must install before the load. The last test checks the count text alone.
 */
#include "domain/SPSFileData.h"
#include "project/OpenProjectState.h"
#include "project/ProjectSession.h"
#include "project/SPSStoreLoader.h"
#include "tests/project/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;
using ProjectTest::RecordingHost;

// Despite its name this opens the demo without loading it; a test calls Load() when its files and
// lists are ready. The scratch settings and the copied project must exist before the constructor
// body opens the project, which the member order ensures.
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
        // ASSERT_TRUE returns from the function it is in and cannot be used in a constructor, so a
        // failed open is recorded and the test runs on.
        EXPECT_TRUE(session.OpenProject(prj));
    }
    bool Load() { return App::SPSStoreLoader(state, host).LoadDatabase(); }
    // Moves the time forward from the file's own stamp, so the change shows at once even on a file
    // system with coarse times. The contents stay the same.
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
    // Placed in front of the good file, so Demo.s01 lands in slot 0 only if the failed file gives
    // its slot back.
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
    // Unlike a line put straight into the vector, one added through AddLine makes the slot hold
    // unsaved edits. It now has 3 + 1 = 4 lines.
    slot.AddLine(Domain::SPS::TLineData(), true);

    // Changed on disk while edited: asked about that file, and No keeps the edits.
    demo.Touch(demo.sps / "Demo.s01");
    // The host says Yes once its answers run out, so a No has to be queued before the load.
    demo.host.answers = {false};
    demo.Load();
    ASSERT_EQ(demo.host.questions.size(), 1u);
    EXPECT_NE(demo.host.questions[0].find((demo.sps / "Demo.s01").string()), std::string::npos);
    EXPECT_NE(demo.host.questions[0].find("has changed on disk"), std::string::npos);
    EXPECT_EQ(demo.state.SFileData[0].lines.size(), 4u);

    // Yes reads the file again.
    demo.host.questions.clear();
    // The earlier No did not make the file count as current, so this load asks again without
    // another touch.
    demo.host.answers = {true};
    ASSERT_TRUE(demo.Load());
    EXPECT_EQ(demo.host.questions.size(), 1u);
    EXPECT_EQ(demo.state.SFileData[0].lines.size(), 3u);
    EXPECT_FALSE(demo.state.SFileData[0].HoldsUnsavedEdits());

    // Edited and unchanged on disk: the kind's question, once.
    demo.state.SFileData[0].lines[0].deleteMark = true;
    demo.state.SFileData[0].DeleteMarkedLines();
    demo.host.questions.clear();
    demo.host.answers = {false};
    demo.Load();
    ASSERT_EQ(demo.host.questions.size(), 1u);
    EXPECT_EQ(demo.host.questions[0], "Re-load existing Source files?\n\nChanges made to database will be discarded");
}

TEST(SPSStoreLoader, FilesOfRandomBytesGiveNoPointAndSaySo) {
    LoadedDemo demo;
    ProjectTest::RecordingSink sink;
    ASSERT_TRUE(demo.Load());
    // Taken before the noise files join the lists; the totals after the second load must equal
    // these.
    const std::int64_t sourcePoints = demo.state.SourcePointCount;
    const std::int64_t receiverPoints = demo.state.ReceiverPointCount;
    // Every line begins with the kind's letter, as the worst of noise would.
    std::mt19937 random(3);
    const struct {
        const char* name;
        char letter;
        // A reference, so the push_back below adds the file to the open project's own list.
        std::vector<file_data_struct>& list;
        const char* kind;
    } kinds[] = {{"Noise.s01", 'S', demo.state.ProjParms.S_Files, "source or receiver"},
                 {"Noise.r01", 'R', demo.state.ProjParms.R_Files, "source or receiver"},
                 {"Noise.x01", 'X', demo.state.ProjParms.X_Files, "relation"}};
    for (const auto& k : kinds) {
        // Binary mode keeps the bytes as written, and the stream closes at the end of each pass,
        // before the load reads the file.
        std::ofstream out(demo.sps / k.name, std::ios::binary);
        for (int line = 0; line < 30; ++line) {
            out << k.letter;
            for (int i = 0; i < 90; ++i) {
                const char c = static_cast<char>(random() & 0xff);
                // Line ends would break up the lines, so they are replaced, and NUL as well. Each
                // file then has exactly 30 lines of 91 bytes, and the 30 in the expected message
                // comes from other control characters.
                out << (c == '\n' || c == '\r' || c == '\0' ? 'z' : c);
            }
            out << '\n';
        }
        k.list.push_back(file_data_struct{k.name, 0, 0, 0, true});
    }
    std::size_t demoRelations = 0;
    for (const auto& line : demo.state.XFileData[0].lines)
        demoRelations += line.relations.size();
    ASSERT_TRUE(demo.Load());
    EXPECT_EQ(demo.state.SourcePointCount, sourcePoints);
    EXPECT_EQ(demo.state.ReceiverPointCount, receiverPoints);
    for (const auto& k : kinds) {
        // Ten line numbers are listed and the rest are counted: 10 + 20 = 30.
        const std::string said = (demo.sps / k.name).string() + ": no " + k.kind + " records read; 30 lines ignored (30 hold NUL bytes or control characters; lines 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 20 more)";
        EXPECT_NE(std::find(sink.warnings.begin(), sink.warnings.end(), said), sink.warnings.end()) << said;
    }
    std::size_t relations = 0;
    for (std::int32_t f = 0; f < demo.state.NumXFiles; ++f)
        for (const auto& line : demo.state.XFileData[static_cast<std::size_t>(f)].lines)
            relations += line.relations.size();
    // A file that can be read but gives no records still takes a slot, unlike one that cannot be
    // read at all.
    EXPECT_EQ(demo.state.NumXFiles, 2);
    EXPECT_EQ(relations, demoRelations);
}

TEST(SPSStoreLoader, FilesLeavingTheListFreeTheirSlotsAndTheRestMoveDown) {
    LoadedDemo demo;
    for (const char* name : {"A.s01", "B.s01"}) fs::copy_file(demo.sps / "Demo.s01", demo.sps / name);
    auto& files = demo.state.ProjParms.S_Files;
    // With A and B in front, Demo.s01 is loaded into slot 2. Erasing both must bring it down to
    // slot 0, and since the three files have the same contents only the name can show this.
    files.insert(files.begin(), {file_data_struct{"A.s01", 0, 0, 0, true}, file_data_struct{"B.s01", 0, 0, 0, true}});
    ASSERT_TRUE(demo.Load());
    EXPECT_EQ(demo.state.NumSFiles, 3);
    files.erase(files.begin(), files.begin() + 2);
    ASSERT_TRUE(demo.Load());
    EXPECT_EQ(demo.state.NumSFiles, 1);
    EXPECT_EQ(demo.state.LoadedFileCount[0], 1);
    EXPECT_EQ(demo.state.SFileData[0].name, "Demo.s01");
    // The slots themselves remain allocated, so a freed one is recognised by its flag.
    EXPECT_FALSE(demo.state.SFileData[1].loaded);
}

TEST(SPSStoreLoader, CountTextPlurals) {
    // The singular forms are padded with a space, "line " and "file ", to the width of the
    // plurals, so texts with equally long numbers line up.
    EXPECT_EQ(App::DatabaseCountText(1, 1), "1 line  in 1 file ");
    EXPECT_EQ(App::DatabaseCountText(0, 0), "0 lines in 0 files");
    EXPECT_EQ(App::DatabaseCountText(12, 3), "12 lines in 3 files");
}

}  // namespace
