/*
 * Changes real files and counts how often the watcher calls its reload and refresh handlers.
 * Changes reach the watcher from the disk or through NotifySaved, and its calls come later from
 * the event loop, so the tests wait with qWait, which keeps that loop running. A loaded file's
 * change leads to a reload, another name only to a refresh.
 */
#include "main/UtilFileWatch.h"

#include "UtilTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

struct WatchFixture {
    TestSupport::TempDir dir;
    std::string loaded = dir.File("line.s01");
    TFileChangeWatcher watcher{nullptr, 500};
    int reloads = 0;
    int refreshes = 0;

    WatchFixture() {
        // The file is written before watching begins, so its creation is not one of the changes
        // counted.
        TestSupport::WriteFileBytes(loaded, "S 1\r\n");
        watcher.SetReloadHandler([this] { ++reloads; });
        watcher.SetRefreshHandler([this] { ++refreshes; });
        watcher.SetWatched({loaded}, {dir.Path().string()});
    }
    // An editor's save: a new file renamed over the old one.
    void SaveByRename(const std::string& bytes) {
        // In the same folder, so that the rename replaces the loaded file in one step.
        const std::string temp = loaded + ".new";
        TestSupport::WriteFileBytes(temp, bytes);
        fs::rename(temp, loaded);
    }
};

TEST(UtilFileWatch, ABurstOfSavesOfALoadedFileReloadsOnce) {
    WatchFixture f;
    TestSupport::WriteFileBytes(f.loaded, "S 2\r\n");
    // Short against the wait after the last save, so that the three saves count as one burst.
    QTest::qWait(50);
    f.SaveByRename("S 3\r\n");
    QTest::qWait(50);
    TestSupport::WriteFileBytes(f.loaded, "S 4\r\n");
    QTest::qWait(1200);
    EXPECT_EQ(f.reloads, 1);

    // The file replaced by rename is still watched.
    TestSupport::WriteFileBytes(f.loaded, "S 5\r\n");
    QTest::qWait(1200);
    EXPECT_EQ(f.reloads, 2);
}

TEST(UtilFileWatch, ASaveUnderAnotherNameRefreshesTheSetupListsOnly) {
    WatchFixture f;
    f.watcher.NotifySaved(f.dir.File("LINE.S01"));  // letter case counts
    f.watcher.NotifySaved(f.dir.File("other.s01"));
    QTest::qWait(1000);
    // Two saves in quick succession make a single refresh.
    EXPECT_EQ(f.refreshes, 1);
    EXPECT_EQ(f.reloads, 0);
    // The notice alone is enough for a reload; nothing on disk has changed here.
    f.watcher.NotifySaved(f.loaded);
    QTest::qWait(1000);
    EXPECT_EQ(f.reloads, 1);
}

TEST(UtilFileWatch, AReloadDueWhileHeldWaitsForTheHoldToEnd) {
    WatchFixture f;
    f.watcher.SetHeld(true);
    TestSupport::WriteFileBytes(f.loaded, "S 2\r\n");
    QTest::qWait(1200);
    // The wait is as long as the one that brings a reload elsewhere, so the zero is due to the
    // hold.
    EXPECT_EQ(f.reloads, 0);
    f.watcher.SetHeld(false);
    QTest::qWait(1200);
    EXPECT_EQ(f.reloads, 1);
}

}  // namespace
