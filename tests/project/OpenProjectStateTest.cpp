/*
 * Exercises the state that an open project keeps: slot arrays for the files of each kind, the map
 * of remembered revisions and the lookups from a kind to its project members. Slots go through
 * allocation, first use and release, and a small counting type makes the lifetime of their objects
 * visible. The revision map is built from the project's text list and written back to it.
 */
#include "project/OpenProjectState.h"

#include "domain/SPSFileData.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using App::OpenProjectState;
using App::SlotArray;

// Stands in for an SPS file: counts how many are alive.
struct FakeFile {
    // Shared by all instances, so a test sets it to zero before counting. Copies are not counted
    // when made, only when destroyed, so the count holds only while none are made.
    static inline int alive = 0;
    bool loaded = false;
    FakeFile() { ++alive; }
    ~FakeFile() { --alive; }
};

TEST(OpenProjectState, FreshStateHoldsNothing) {
    OpenProjectState state;
    // Includes the intersection kind, which has slots but, as the last check shows, no folder.
    for (int kind = 0; kind <= App::KIND_INTERSECTION; ++kind) {
        EXPECT_EQ(state.ListedFileCount(kind), 0);
        EXPECT_FALSE(state.Files(kind).IsAllocated());
    }
    EXPECT_EQ(state.LoadedFileCount, (std::array<std::int32_t, 4>{}));
    EXPECT_TRUE(state.FileRevisionMap.empty());
    EXPECT_FALSE(state.DataLoaded);
    EXPECT_EQ(state.RememberedRevisionAnswer, -1);
    EXPECT_THROW(state.Files(5), std::out_of_range);
    EXPECT_THROW(state.KindFolder(App::KIND_INTERSECTION), std::out_of_range);
}

TEST(OpenProjectState, SlotsAreMadeOnFirstUseAndFreedAtClose) {
    OpenProjectState state;
    state.AllocateSlots();
    for (int kind = 0; kind < App::SPS_FILE_KIND_COUNT; ++kind) EXPECT_EQ(state.Files(kind).Size(), 4096u);
    EXPECT_EQ(state.IntersectionFileData.Size(), 1u);
    EXPECT_EQ(state.SFileData.Find(4095), nullptr) << "no file object until a slot is used";
    state.FreeSlots();
    for (int kind = 0; kind < App::SPS_FILE_KIND_COUNT; ++kind) EXPECT_FALSE(state.Files(kind).IsAllocated());
    EXPECT_TRUE(state.IntersectionFileData.IsAllocated()) << "the intersection store outlives the close";

    FakeFile::alive = 0;
    {
        SlotArray<FakeFile> slots(App::MAX_SPS_FILES);
        EXPECT_EQ(FakeFile::alive, 0);
        // Indexing creates the object on first use, while Find only looks. Two slots used out of
        // 4096 therefore give two living objects.
        slots[0].loaded = true;
        slots[4095].loaded = true;
        EXPECT_EQ(FakeFile::alive, 2);
        EXPECT_EQ(&slots[0], slots.Find(0));
        // Slot 1 has no object yet and counts as free, just like one whose loaded flag is false.
        EXPECT_EQ(App::LowestFreeSlot(slots), 1);
        EXPECT_THROW(slots[4096], std::out_of_range) << "the search stops at the last slot";
        slots.Free();
        EXPECT_EQ(FakeFile::alive, 0);
        EXPECT_THROW(slots[0], std::out_of_range) << "nothing reads slots after the close";
        EXPECT_EQ(slots.Find(0), nullptr);
    }
    SlotArray<FakeFile> full(3);
    for (std::size_t i = 0; i < 3; ++i) full[i].loaded = true;
    EXPECT_EQ(App::LowestFreeSlot(full), -1);
    // The object stays in its slot; clearing the flag is enough to make the slot free again.
    full[1].loaded = false;
    EXPECT_EQ(App::LowestFreeSlot(full), 1);
}

TEST(OpenProjectState, SlotsHoldRealSPSFiles) {
    OpenProjectState state;
    state.AllocateSlots();
    Domain::SPS::TFileData& first = state.RFileData[0];
    EXPECT_FALSE(first.loaded);
    // Using a slot does not take it: slot 0 has an object by now but is still the lowest free one
    // until loaded is set.
    EXPECT_EQ(App::LowestFreeSlot(state.RFileData), 0);
    first.loaded = true;
    EXPECT_EQ(App::LowestFreeSlot(state.RFileData), 1);
    state.FreeSlots();
}

TEST(OpenProjectState, RevisionMapFollowsTheFormatList) {
    OpenProjectState state;
    EXPECT_EQ(OpenProjectState::RevisionKey("  C:\\SPS\\Src ", "a.s"), "C:\\SPS\\Src\\a.s");
    // The code follows the last equals sign, so "/odd=name\\c.s=0" gives the path "/odd=name\\c.s"
    // and code 0. Entries with no equals sign, no path or no numeric code are dropped, leaving
    // four of the seven.
    state.ProjParms.Format_List = {"/sps\\b.s=2", "/sps\\a.s=1", "/odd=name\\c.s=0", "/sps\\d.s=-1",
                                   "no code", "=2", "/sps\\e.s=x"};
    state.RebuildRevisionMap();
    EXPECT_EQ(state.FileRevisionMap,
              (App::FileRevisionMapType{{"/sps\\b.s", 2}, {"/sps\\a.s", 1}, {"/odd=name\\c.s", 0}, {"/sps\\d.s", -1}}));
    EXPECT_EQ(state.RevisionOverrideFor("/sps\\a.s"), 1);
    EXPECT_EQ(state.RevisionOverrideFor("/sps\\b.s"), 2);
    // A stored 0 stays in the map but gives no override, the same -1 as an unknown file.
    EXPECT_EQ(state.RevisionOverrideFor("/odd=name\\c.s"), -1);
    EXPECT_EQ(state.RevisionOverrideFor("/sps\\d.s"), -1);
    EXPECT_EQ(state.RevisionOverrideFor("/unknown"), -1);
    state.StoreRevisionMap();
    EXPECT_EQ(state.ProjParms.Format_List,
              (std::vector<std::string>{"/odd=name\\c.s=0", "/sps\\a.s=1", "/sps\\b.s=2", "/sps\\d.s=-1"}))
        << "written back in map order";
}

TEST(OpenProjectState, KindsReachTheirProjectMembers) {
    OpenProjectState state;
    state.ProjParms.R_Folder = "/rcv";
    state.ProjParms.X_Files.resize(3);
    // Auxiliary files are counted by this number and not by the length of a list.
    state.NumAFiles = 7;
    EXPECT_EQ(state.KindFolder(App::KIND_RECEIVER), "/rcv");
    EXPECT_EQ(state.KindFiles(App::KIND_RELATION).size(), 3u);
    EXPECT_EQ(state.ListedFileCount(App::KIND_AUXILIARY), 7);
    EXPECT_EQ(&state.Files(App::KIND_RELATION), &state.XFileData);
    state.ProjParms.Kl_Colour = 0x123;
    state.ProjParms.Background_Colour = 0x456;
    // Copies the project's colours into the array by fixed position.
    state.TakeDrawingColours();
    EXPECT_EQ(state.DrawingColours[5], 0x123u);
    EXPECT_EQ(state.DrawingColours[9], 0x456u);
    EXPECT_EQ(&App::ProjectState(), &App::ProjectState());
}

}  // namespace
