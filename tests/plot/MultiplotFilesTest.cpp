/*
 * Pins down the two files the multiplot window keeps: its INI settings, with their defaults and
 * repairs, and the binary store of plot attributes. Settings tests load against a fixed work area
 * and compare fields or exact bytes. Attribute tests build store entries by hand, or save through
 * PlotAttributesManager, and then read them into new data, so a value can only have come from the
 * file. Plots share an entry when their names give the same key, so several tests are about which
 * names must meet and which must stay apart.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "plot/MultiplotParms.h"
#include "plot/PlotAttributesManager.h"
#include "support/TestSupport.h"

namespace {

// A work area 1600 wide and 1000 high at the origin. The expected geometry follows from it: the
// default top of 150 and height of 850 end exactly at 1000.
const MultiplotParms::WorkArea AREA{0, 0, 1600, 1000};

TEST(MultiplotSettings, DefaultsAndGoldenFile) {
    TestSupport::TempDir dir;
    multiplot_parms_struct parms;
    parms.SettingsFile = dir.File("multiplotwinparms.ini");
    // The temporary folder has no such file yet, so each field gets its default.
    MultiplotParms::LoadWindowSettings(parms, AREA);
    EXPECT_EQ(parms.Window.Top, 150);
    EXPECT_EQ(parms.Window.Left, 0);
    EXPECT_EQ(parms.Window.Height, 850);
    EXPECT_EQ(parms.Window.Width, 1600);  // the default one pixel wider comes back clamped
    EXPECT_EQ(parms.NumVizPlots, 4);
    EXPECT_EQ(parms.DPolyOrder, 5);
    EXPECT_TRUE(parms.ListShowing);
    EXPECT_EQ(parms.HotKeysText(), "qazu");
    EXPECT_EQ(parms.AuxPanelAlign, 2);
    EXPECT_EQ(parms.AuxPanelHeight, 200);
    parms.PaletteFile = "/tmp/p.pal";
    parms.ListShowing = false;
    MultiplotParms::SaveWindowSettings(parms);
    // Compared byte for byte: key order, CRLF line ends and the blank line that closes the section
    // are all part of the format.
    EXPECT_EQ(TestSupport::ReadFileBytes(parms.SettingsFile),
              "[MULTIPLOT]\r\n"
              "Window_Top=150\r\nWindow_Left=0\r\nWindow_Height=850\r\nWindow_Width=1600\r\nWindow_State=0\r\n"
              "Window_Visible=1\r\n"
              "PlotListWindow_Top=0\r\nPlotListWindow_Left=0\r\nPlotListWindow_Height=0\r\nPlotListWindow_Width=0\r\n"
              "PlotListWindow_State=0\r\nPlotListWindow_Visible=1\r\n"
              "HotKeys=qazu\r\nNumVizPlots=4\r\nDPolyOrder=5\r\nListShowing=0\r\nPaletteFile=/tmp/p.pal\r\n"
              "AuxPanelAlign=2\r\nAuxPanelHeight=200\r\nAuxPanelWidth=200\r\n\r\n");
}

TEST(MultiplotSettings, HotKeysSurviveASaveAndReload) {
    // Outer blanks and control characters are what plain INI text tends to lose: a space at either
    // end could be trimmed on reading.
    for (const char* keys : {" az ", "\tqa\x01", "q z\x7F"}) {
        TestSupport::TempDir dir;
        multiplot_parms_struct parms;
        parms.SettingsFile = dir.File("s.ini");
        // Five bytes are the four keys and the closing zero.
        std::memcpy(parms.HotKeys.data(), keys, 5);
        MultiplotParms::SaveWindowSettings(parms);
        multiplot_parms_struct back;
        back.SettingsFile = parms.SettingsFile;
        MultiplotParms::LoadWindowSettings(back, AREA);
        EXPECT_EQ(back.HotKeysText(), parms.HotKeysText()) << keys;
    }
}

TEST(MultiplotSettings, RepairsOnLoad) {
    struct Case {
        const char* lines;
        int top, left, height, width;
        const char* hotKeys;
        int order;
    };
    // At left 1500 only 100 pixels would show, so it moves to 1200 and leaves 400 on screen.
    // Height 5000 is cut to the area's 1000, which forces the top from 150 to 0, and width 10
    // grows to 400. Three hot keys come back as "qazu", seven are cut to four, and order 0 returns
    // to 5 while 30 stands.
    const std::vector<Case> cases = {
        {"Window_Top=-500\nWindow_Left=1500\n", -0, 1200, 850, 1600, "qazu", 5},
        {"Window_Width=10\nWindow_Height=5000\nHOTKEYS=qaz\n", 150, 0, 1000, 400, "qazu", 5},
        {"HotKeys=abcdefg\nDPolyOrder=0\n", 150, 0, 850, 1600, "abcd", 5},
        {"HotKeys=\nDPolyOrder=30\n", 150, 0, 850, 1600, "qazu", 30},
    };
    for (const Case& c : cases) {
        TestSupport::TempDir dir;
        multiplot_parms_struct parms;
        parms.SettingsFile = dir.File("s.ini");
        TestSupport::WriteFileBytes(parms.SettingsFile, std::string("[MULTIPLOT]\n") + c.lines);
        MultiplotParms::LoadWindowSettings(parms, AREA);
        EXPECT_EQ(parms.Window.Top, c.top) << c.lines;
        EXPECT_EQ(parms.Window.Left, c.left) << c.lines;
        EXPECT_EQ(parms.Window.Height, c.height) << c.lines;
        EXPECT_EQ(parms.Window.Width, c.width) << c.lines;
        EXPECT_EQ(parms.HotKeysText(), c.hotKeys) << c.lines;
        EXPECT_EQ(parms.DPolyOrder, c.order) << c.lines;
    }
}

TEST(MultiplotSettings, TheStandardFilesAreInTheUsersDataAndConfigFolders) {
    // Both variables are set for this test alone, so the result does not hang on the user's own
    // environment. Settings go under the data folder, attributes under the config folder.
    TestSupport::ScopedEnv data("XDG_DATA_HOME", "/data");
    TestSupport::ScopedEnv config("XDG_CONFIG_HOME", "/config");
    EXPECT_EQ(MultiplotParms::DefaultSettingsPath(), "/data/velmor/multiplt.prm");
    EXPECT_EQ(MultiplotParms::StandardSettingsPath(), "/data/velmor/multiplotwinparms.ini");
    EXPECT_EQ(MultiplotParms::StandardAttributePath(), "/config/velmor/multiplotparms.ini");
}

// ---- attribute store ----

std::string Entry(const std::string& key, std::int32_t scaleBy, std::vector<std::int32_t> shown,
                  std::vector<std::int32_t> overlays, std::int32_t shownCount = -1, std::int32_t overlayCount = -1) {
    // Builds one stored entry: a 64 byte key field filled up with zeros, ten 4 byte values, then
    // the shown series and the overlays at 4 bytes each. The fixed part is 104 bytes, so an entry
    // with one shown series takes 108. The key may be at most 64 bytes; at exactly 64 it has no
    // closing zero.
    std::string e(64, '\0');
    std::memcpy(e.data(), key.data(), key.size());
    const auto put = [&](std::uint32_t v) {
        // Writes the lowest byte first whatever the machine's own order, so the expected bytes are
        // fixed: 3 becomes 03 00 00 00.
        for (int i = 0; i < 4; ++i) e.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto putf = [&](float f) {
        std::uint32_t v;
        // Copies the float's bits unchanged; a cast would turn the number into an integer.
        std::memcpy(&v, &f, 4);
        put(v);
    };
    put(static_cast<std::uint32_t>(scaleBy));
    putf(-1000.0f);
    putf(1000.0f);
    putf(100.0f);
    putf(50.0f);
    put(0);
    // A negative count means the list's real length. Another value is stored as given, which lets
    // a test claim more items than follow.
    put(static_cast<std::uint32_t>(shownCount < 0 ? static_cast<std::int32_t>(shown.size()) : shownCount));
    put(static_cast<std::uint32_t>(overlayCount < 0 ? static_cast<std::int32_t>(overlays.size()) : overlayCount));
    put(static_cast<std::uint32_t>(-1));
    put(0);
    for (auto v : shown) put(static_cast<std::uint32_t>(v));
    for (auto v : overlays) put(static_cast<std::uint32_t>(v));
    return e;
}

MultiplotData MakeData(std::vector<std::string> names) {
    MultiplotData data;
    data.PlotNames = std::move(names);
    // The names have been moved away by now, so the size comes from data.PlotNames. The three
    // lists run in parallel, one row for each plot.
    data.Plots.resize(data.PlotNames.size());
    data.Overlays.resize(data.PlotNames.size());
    return data;
}

TEST(PlotAttributes, GoldenBytesOfAStore) {
    TestSupport::TempDir dir;
    const std::string file = dir.File("multiplotparms.ini");
    MultiplotData data = MakeData({"1 Depth", "2 Depth", "Gun"});
    // Only the second "Depth" row is given values. The first has the same key and keeps its
    // defaults, so the store shows which of the two was written.
    data.Plots[1].Attributes.ScaleBy = 3;
    data.Plots[1].Attributes.ScaleMin = -1000.0f;
    data.Plots[1].Attributes.ScaleMax = 1000.0f;
    data.Plots[1].Attributes.MeanRange = 100.0f;
    data.Plots[1].Attributes.NominalRange = 50.0f;
    data.Plots[1].Attributes.ShownSeries = {0, 2};
    // The overlays to be saved are set in the data's own Overlays list, not in the attributes.
    data.Overlays[1] = {0};
    data.Plots[2].Attributes = data.Plots[1].Attributes;
    data.Plots[2].Attributes.ShownSeries = {1};
    data.Overlays[2] = {};
    PlotAttributesManager(data).SaveAttributes(file, 3);
    // Sorted keys: "" (Gun), then "Depth" (the later row wins).
    EXPECT_EQ(TestSupport::ReadFileBytes(file), Entry("", 3, {1}, {}) + Entry("Depth", 3, {0, 2}, {0}));
}

TEST(PlotAttributes, ApplyDefaultsCapsTruncationAndTrim) {
    TestSupport::TempDir dir;
    const std::string file = dir.File("a.ini");
    {  // no file: defaults, false
        MultiplotData data = MakeData({"1 A"});
        EXPECT_FALSE(PlotAttributesManager(data).LoadAttributes(file, 1, 3));
        // The default ScaleBy is the number of series passed in, here 3, and the first series is
        // shown.
        EXPECT_EQ(data.Plots[0].Attributes.ScaleBy, 3);
        EXPECT_EQ(data.Plots[0].Attributes.ShownSeries, std::vector<std::int32_t>{0});
    }
    {  // an empty file: defaults, true
        TestSupport::WriteFileBytes(file, "");
        MultiplotData data = MakeData({"1 A"});
        EXPECT_TRUE(PlotAttributesManager(data).LoadAttributes(file, 1, 3));
        EXPECT_EQ(data.Plots[0].Attributes.ScaleBy, 3);
    }
    {  // 12 shown series and 60 overlays: the first 10 and 50 enter, the next entry is read whole
        std::vector<std::int32_t> twelve(12, 1);
        std::vector<std::int32_t> sixty(60, 2);
        PlotAttributesManager::AttributeMap map;
        // If the reader skipped only the 10 and 50 values it keeps, it would look for B inside A's
        // lists and miss the 7.
        TestSupport::WriteFileBytes(file, Entry("A", 0, twelve, sixty) + Entry("B", 7, {1}, {}));
        ASSERT_TRUE(PlotAttributesManager::ReadFile(file, map));
        ASSERT_EQ(map.size(), 2u);
        EXPECT_EQ(map["A"].ShownSeries.size(), 10u);
        EXPECT_EQ(map["A"].Overlays.size(), 50u);
        EXPECT_EQ(map["B"].ScaleBy, 7);
    }
    {  // a truncated entry and a hostile count are not read past; earlier entries stay
        PlotAttributesManager::AttributeMap map;
        const std::string whole = Entry("A", 1, {0}, {}) + Entry("B", 2, {0, 1}, {});
        // Three bytes short, B's last shown value is incomplete, so the whole of B is dropped
        // rather than half filled.
        TestSupport::WriteFileBytes(file, whole.substr(0, whole.size() - 3));
        ASSERT_TRUE(PlotAttributesManager::ReadFile(file, map));
        EXPECT_EQ(map.size(), 1u);
        EXPECT_EQ(map.count("A"), 1u);
        // Emptied so that A in the second result can only come from the second file.
        map.clear();
        // The entry claims 2147483647 shown series with one present; it is left out and A before
        // it is kept.
        TestSupport::WriteFileBytes(file, Entry("A", 1, {0}, {}) + Entry("C", 2, {0}, {}, 0x7FFFFFFF));
        ASSERT_TRUE(PlotAttributesManager::ReadFile(file, map));
        EXPECT_EQ(map.size(), 1u);
    }
    {  // {0,3,5} and {2,6} with 4 series and a stored count of 3: series 5 goes, overlay row 6 of 10 stays
        TestSupport::WriteFileBytes(file, Entry("A", 1, {0, 3, 5}, {2, 6}));
        std::vector<std::string> names(10, "x A");
        MultiplotData data = MakeData(names);
        EXPECT_TRUE(PlotAttributesManager(data).LoadAttributes(file, 10, 4));
        EXPECT_EQ(data.Plots[0].Attributes.ShownSeries, (std::vector<std::int32_t>{0, 3}));
        EXPECT_EQ(data.Plots[0].Attributes.Overlays, (std::vector<std::int32_t>{2, 6}));
        EXPECT_EQ(data.Overlays[0], (std::vector<std::int32_t>{2, 6}));
        // Three series were stored and the window has four, so the stored scale of 1 gives way to
        // the default, 4. In the second half four meet four and the stored 1 holds.
        EXPECT_EQ(data.Plots[0].Attributes.ScaleBy, 4);
        // Rows this window lacks are dropped even when the series count matches.
        TestSupport::WriteFileBytes(file, Entry("A", 1, {0, 3, 1, 2}, {2, 60}));
        MultiplotData few = MakeData({"x A", "y A", "z A"});
        EXPECT_TRUE(PlotAttributesManager(few).LoadAttributes(file, 3, 4));
        // With three plots only rows 0 to 2 exist, so overlay 2 stays and 60 goes.
        EXPECT_EQ(few.Overlays[0], std::vector<std::int32_t>{2});
        EXPECT_EQ(few.Plots[0].Attributes.ScaleBy, 1);
    }
}

TEST(PlotAttributes, AKeyAndItsPrefixKeepTheirOwnEntries) {
    TestSupport::TempDir dir;
    const std::string file = dir.File("a.ini");
    // The keys crowd the longest that fits, 63 bytes: one is exactly that, one is a byte longer,
    // one far longer, and one has a two byte character across the boundary. Plain cutting would
    // make the first three equal.
    const std::vector<std::string> names = {"1 " + std::string(64, 'k'), "2 " + std::string(63, 'k'),
                                            "3 " + std::string(200, 'k'), "4 " + std::string(62, 'k') + "\xC3\xA9"};
    {
        MultiplotData data = MakeData(names);
        PlotAttributesManager manager(data);
        // There is no file yet, so this only sets the defaults. One shown series out of one also
        // lets the stored scales apply on the later load.
        manager.LoadAttributes(file, 4, 1);
        // A different scale marks each plot, so a mixed-up entry shows as another plot's number.
        for (int i = 0; i < 4; ++i) data.Plots[static_cast<std::size_t>(i)].Attributes.ScaleBy = i + 1;
        ASSERT_TRUE(manager.SaveAttributes(file, 4));
    }
    MultiplotData data = MakeData(names);
    PlotAttributesManager(data).LoadAttributes(file, 4, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(data.Plots[static_cast<std::size_t>(i)].Attributes.ScaleBy, i + 1) << i;
    PlotAttributesManager::AttributeMap map;
    ASSERT_TRUE(PlotAttributesManager::ReadFile(file, map));
    // Four entries mean that no two long keys fell together.
    EXPECT_EQ(map.size(), 4u);
    EXPECT_TRUE(map.count(std::string(63, 'k'))) << "a key that fits is stored as it is";
}

TEST(PlotAttributes, FullFieldsAndMultiByteKeysKeepTheirOwnEntries) {
    TestSupport::TempDir dir;
    const std::string file = dir.File("a.ini");
    // A field another writer filled to its end, of bytes that are never the start of a character.
    const std::string filled(64, '\xB0');
    // Each euro sign is 3 bytes, so 21 of them make 63, the longest key that fits. The accents are
    // 2 bytes each and come to 64, one too many.
    std::string euros;
    for (int i = 0; i < 21; ++i) euros += "\xE2\x82\xAC";
    std::string accents;
    for (int i = 0; i < 32; ++i) accents += "\xC3\xA9";
    const std::vector<std::string> names = {"1 " + filled, "Solo", "2 " + accents, "3 Tiefe \xC2\xB0" "C",
                                            "4 " + euros, "5 " + euros + "\xE2\x82\xAC"};
    // "Solo" has no number in front, so its key is empty and it takes the second entry.
    TestSupport::WriteFileBytes(file, Entry(filled, 5, {0}, {}) + Entry("", 2, {0}, {}));
    for (int round = 0; round < 3; ++round) {
        MultiplotData data = MakeData(names);
        PlotAttributesManager manager(data);
        // One series, which every entry shows: the stored scale is applied untouched (1 is the default).
        ASSERT_TRUE(manager.LoadAttributes(file, 6, 1));
        for (std::size_t i = 0; i < names.size(); ++i) {
            // In the first round only the two entries written above are known, 5 and 2, and the
            // others have the default 1. Later rounds must return the scale set in the round
            // before, 10 to 15.
            const int stored = round > 0 ? static_cast<int>(i) + 10 : i == 0 ? 5 : i == 1 ? 2 : 1;
            EXPECT_EQ(data.Plots[i].Attributes.ScaleBy, stored) << "round " << round << ", plot " << i;
            data.Plots[i].Attributes.ScaleBy = static_cast<int>(i) + 10;
        }
        ASSERT_TRUE(manager.SaveAttributes(file, 6));
        PlotAttributesManager::AttributeMap map;
        ASSERT_TRUE(PlotAttributesManager::ReadFile(file, map));
        EXPECT_EQ(map.size(), names.size()) << round;
        // Six entries of 108 bytes, 648 in all, in each round: a key that changed between reading
        // and saving would add an entry and make the file grow.
        EXPECT_EQ(TestSupport::ReadFileBytes(file).size(), names.size() * (104u + 4u)) << round;
    }
}

TEST(PlotAttributes, AFullDiskIsToldWithTheFileAndTheReason) {
    TestSupport::TempDir dir;
    const std::string file = dir.File("a.ini");
    MultiplotData data = MakeData({"1 Gun depth", "2 Gun pressure"});
    PlotAttributesManager manager(data);
    manager.LoadAttributes(file, 2, 2);
    multiplot_parms_struct parms;
    parms.SettingsFile = dir.File("s.ini");
    std::string attributesError, settingsError;
    {
        // Sixteen bytes are too few for either file, so both saves fail while writing. The limit
        // ends with the block, before the messages are checked.
        TestSupport::ScopedFileSizeLimit full(16);
        EXPECT_FALSE(manager.SaveAttributes(file, 2, &attributesError));
        EXPECT_FALSE(MultiplotParms::SaveWindowSettings(parms, &settingsError));
    }
    EXPECT_EQ(attributesError, "cannot write " + file + ": File too large");
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // and lets the message say more after it.
    EXPECT_EQ(settingsError.rfind("cannot write " + parms.SettingsFile + ": File too large", 0), 0u) << settingsError;
    // The failed save must not leave a partial store behind for a later load to read.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(PlotAttributes, LongKeysAreCutSoTheFileDoesNotGrow) {
    TestSupport::TempDir dir;
    const std::string file = dir.File("a.ini");
    const std::string name = "1 " + std::string(80, 'k');
    for (int round = 0; round < 3; ++round) {
        MultiplotData data = MakeData({name});
        PlotAttributesManager manager(data);
        manager.LoadAttributes(file, 1, 2);
        if (round > 0) {
            // The default for two series would be 2, so a 1 must have come from the file.
            EXPECT_EQ(data.Plots[0].Attributes.ScaleBy, 1) << "stored attributes apply again";
        }
        data.Plots[0].Attributes.ScaleBy = 1;
        // Both series are shown, so the stored count matches the window's two and the stored scale
        // is kept on the next load.
        data.Plots[0].Attributes.ShownSeries = {0, 1};
        manager.SaveAttributes(file, 1);
        // One entry with two shown series is 104 + 8 = 112 bytes. If the shortened key were not
        // found again, each round would add another.
        EXPECT_EQ(TestSupport::ReadFileBytes(file).size(), 104u + 8u) << round;
    }
    EXPECT_EQ(PlotAttributesManager::PlotKey(name).size(), 63u);
    EXPECT_EQ(PlotAttributesManager::PlotKey("Solo"), "");
    // The leading number and the blanks around the rest are dropped. A name without a number in
    // front gives the empty key.
    EXPECT_EQ(PlotAttributesManager::PlotKey("12  Gun depth "), "Gun depth");
}

}  // namespace
