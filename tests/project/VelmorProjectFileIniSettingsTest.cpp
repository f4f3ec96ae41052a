/*
 * Checks how lists, arrays, window placements, colour keys and texts are written to and read from
 * a project's settings file. A test either writes with one object and reads back with a second, or
 * puts the bytes down by hand and reads them. Much of it pins what a reader does with its target
 * when keys are absent, which differs from type to type.
 */
#include "project/VelmorProjectFileIniSettings.h"

#include "project/ProjectTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using App::VelmorProjectFileIniSettings;
using ProjectTest::FileText;
using TestSupport::TempDir;
using TestSupport::WriteFileBytes;

// The R list has an entry but no count, so it reads as empty. The vector starts with three records
// to show that the read empties it and does not just leave it alone.
TEST(VelmorProjectFileIniSettings, FileListNeedsItsCount) {
    TempDir dir;
    const std::string path = dir.File("f.prj");
    {
        VelmorProjectFileIniSettings ini(path);
        ini.WriteFileList("FILES", "S_Files", {});
        ini.WriteString("FILES", "0_R_Files_Filename", "orphan");
    }
    EXPECT_EQ(FileText(path), "[FILES]\nS_Files_Count=0\n0_R_Files_Filename=orphan\n\n");
    VelmorProjectFileIniSettings ini(path, true);
    std::vector<file_data_struct> files(3);
    ini.ReadFileList("FILES", "R_Files", files);
    EXPECT_TRUE(files.empty());
}

// The three readers treat places past the end of the list differently: colours take the given
// default, flags become false and integers keep what they held. A list longer than the array is
// cut, so four of the six flags are read. Colours may be hex or decimal.
TEST(VelmorProjectFileIniSettings, ArraysTakeWhatTheListHolds) {
    TempDir dir;
    const std::string path = dir.File("a.prj");
    WriteFileBytes(path,
                   "[K]\nC_Count=3\nC_0=0x1\nC_1=2\nC_2=0x3\n"
                   "F_Count=6\nF_0=1\nF_1=0\nF_2=1\nF_3=1\nF_4=1\nF_5=1\n"
                   "I_Count=2\nI_0=7\nI_1=8\n");
    VelmorProjectFileIniSettings ini(path, true);

    std::array<std::uint32_t, 100> colours{};
    ini.ReadColourArray("K", "C", colours, 0xABCDEF);
    EXPECT_EQ(colours[0], 1u);
    EXPECT_EQ(colours[1], 2u);
    EXPECT_EQ(colours[2], 3u);
    EXPECT_EQ(colours[3], 0xABCDEFu);
    EXPECT_EQ(colours[99], 0xABCDEFu);

    std::array<bool, 4> flags{};
    ini.ReadFlagArray("K", "F", flags);
    EXPECT_EQ(flags, (std::array<bool, 4>{true, false, true, true}));
    std::array<bool, 9> longFlags{};
    // Filled with true first, so that a false at the end must have been written by the read.
    longFlags.fill(true);
    ini.ReadFlagArray("K", "F", longFlags);
    EXPECT_FALSE(longFlags[6]) << "entries beyond the list are false";

    std::array<std::int32_t, 14> ints{};
    ints.fill(20);
    ini.ReadIntArray("K", "I", ints);
    EXPECT_EQ(ints[0], 7);
    EXPECT_EQ(ints[1], 8);
    EXPECT_EQ(ints[2], 20) << "entries beyond the list keep their value";
}

TEST(VelmorProjectFileIniSettings, WindowPlacementDefaultsAndColourKeyDecimals) {
    TempDir dir;
    const std::string path = dir.File("w.prj");
    colour_key_table keys{};
    keys[0][0].Value = 2.5;
    keys[0][1].Value = 1.004;
    keys[13][19] = {0x00FF0000, -3.0};
    {
        VelmorProjectFileIniSettings ini(path);
        ini.WriteColourKeys("COLOUR_KEYS", "Colour_Key_Values", keys);
    }
    const std::string text = FileText(path);
    EXPECT_NE(text.find("0_0_Colour_Key_Values_Value=2.50\n"), std::string::npos);
    EXPECT_NE(text.find("0_1_Colour_Key_Values_Value=1.00\n"), std::string::npos);
    EXPECT_NE(text.find("13_19_Colour_Key_Values_Colour=0x00FF0000\n13_19_Colour_Key_Values_Value=-3.00\n"),
              std::string::npos);

    VelmorProjectFileIniSettings ini(path, true);
    colour_key_table back{};
    ini.ReadColourKeys("COLOUR_KEYS", "Colour_Key_Values", back);
    EXPECT_EQ(back[0][1].Value, 1.0);
    EXPECT_EQ(back[13][19].Colour, 0x00FF0000u);

    // No field starts at its default, so each expectation below shows that the read has set it.
    win_parms_struct w{1, 2, 3, 4, 5, false};
    ini.ReadWindowPlacement("WINDOW", "Setup_Window", w);
    EXPECT_EQ(w.Top, 0);
    EXPECT_EQ(w.Left, 0);
    EXPECT_EQ(w.Height, 600);
    EXPECT_EQ(w.Width, 800);
    EXPECT_EQ(w.State, 0);
    EXPECT_TRUE(w.Visible);
}

// Texts with blanks at an end are stored between << and >>, others as they are. A text that
// already has such marks must still come back whole, and an empty one comes back empty, not as the
// default "?" of an absent key.
TEST(VelmorProjectFileIniSettings, TextsKeepTheirEdgeBlanks) {
    const char* texts[] = {"K ", " K", "   ", "", "plain", "<<looks quoted>>", "ends>>", "a = b", "C:\\Sps\\"};
    TempDir dir;
    const std::string path = dir.File("t.prj");
    {
        VelmorProjectFileIniSettings ini(path);
        for (std::size_t i = 0; i < std::size(texts); ++i) ini.WriteText("S", "k" + std::to_string(i), texts[i]);
    }
    const std::string file = FileText(path);
    EXPECT_NE(file.find("k4=plain\n"), std::string::npos) << "plain texts stay plain";
    EXPECT_NE(file.find("k0=<<K >>\n"), std::string::npos);
    VelmorProjectFileIniSettings ini(path, true);
    for (std::size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(ini.ReadText("S", "k" + std::to_string(i), "?"), texts[i]);
    EXPECT_EQ(ini.ReadText("S", "missing", "dflt"), "dflt");
}

}  // namespace
