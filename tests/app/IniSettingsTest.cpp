/*
 * Exercises the settings store through real files in temporary folders. A typical test writes
 * values in an inner block, lets the end of that block destroy the store and so save it, then
 * checks the raw bytes or reads the values through a new store. Others keep several stores open on
 * one file, or make opening or saving fail, to pin down what reaches the disk and what stays in
 * memory. The scopes therefore matter: reading the file before the writer is destroyed or told to
 * update would show the old content.
 */
#include "app/IniSettings.h"

#include "app/PathUtils.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using App::IniSettings;
using TestSupport::ReadFileBytes;
using TestSupport::TempDir;
using TestSupport::WriteFileBytes;

// 14 December 2023 10:05:07.250 as a day-based date-time.
constexpr double kDecember14 = 45274.0 + (10 * 3600 + 5 * 60 + 7.25) / 86400.0;

// Both directions are checked apart: first the bytes in the file, then the values a new store
// reads from them. A mistake made alike in writing and reading would otherwise cancel out.
TEST(IniSettings, TypedValuesAreStoredAsTheirExactText) {
    TempDir dir;
    const std::string file = dir.File("typed.ini");
    {
        IniSettings ini(file, 100);
        ASSERT_TRUE(ini.IsOk()) << ini.GetErrorText();
        ini.WriteString("S", "Text", "  padded  ");
        ini.WriteString("S", "Quoted", "a b", true);
        // The literal 2147483648 does not fit an int, so the smallest value is spelled as a
        // subtraction.
        ini.WriteInteger("S", "Int", -2147483647 - 1);
        ini.WriteBool("S", "True", true);
        ini.WriteBool("S", "False", false);
        ini.WriteColour("S", "Blue", 0x00FF0000);
        ini.WriteColour("S", "High", 0x80000001);
        ini.WriteDouble("S", "D3", 2.5, 3);
        // 0.125 is an exact tie at two decimals and goes up to 0.13, just as 1.25f becomes 1.3
        // below. A result that rounds to zero, like -0.0001, loses its minus sign.
        ini.WriteDouble("S", "Half", 0.125, 2);
        ini.WriteDouble("S", "NegZero", -0.0001, 2);
        ini.WriteDouble("S", "Big", -1234567.891, 1);
        ini.WriteFloat("S", "F1", 1.25f, 1);
        ini.WriteDateTime("S", "When", kDecember14);
        // A date-time this far out has no text form: the value is stored empty, and reading it
        // gives the caller's default.
        ini.WriteDateTime("S", "Never", 1e9);
        // -1.25 is day -1, 1899-12-29, plus a quarter day, so 06:00 on that date and not 18:00 on
        // the day before.
        ini.WriteDateTime("S", "Old", -1.25);  // before day 0 the fraction still counts from midnight
        ini.WriteWindowPlacement("W", "Main", win_parms_struct{1, 2, 300, 400, 2, false});
    }
    const std::string text = ReadFileBytes(file);
    // In these literals \xFF is one byte and x20 is plain text after it: a blank at the edge of a
    // value is stored as that escape, while the blank inside <<a b>> stays as it is. The line
    // break at the end of a string makes sure that nothing follows the value.
    for (const char* line :
         {"[S]\r\n", "Text=\xFFx20\xFFx20padded\xFFx20\xFFx20\r\n", "Quoted=<<a b>>\r\n", "Int=-2147483648\r\n", "True=1\r\n", "False=0\r\n",
          "Blue=0x00FF0000\r\n", "High=0x80000001\r\n", "D3=2.500\r\n", "Half=0.13\r\n", "NegZero=0.00\r\n",
          "Big=-1234567.9\r\n", "F1=1.3\r\n", "When=2023-12-14T10:05:07.250Z\r\n", "Never=\r\n",
          "Old=1899-12-29T06:00:00.000Z\r\n", "Main_Top=1\r\n",
          "Main_Left=2\r\n", "Main_Height=300\r\n", "Main_Width=400\r\n", "Main_State=2\r\n", "Main_Visible=0\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    IniSettings ini(file, 100);
    // Section and key names match without regard to case.
    EXPECT_EQ(ini.ReadString("s", "TEXT", "x"), "  padded  ");  // blanks around a value are kept
    EXPECT_EQ(ini.ReadString("S", "Quoted", "", true), "a b");
    EXPECT_EQ(ini.ReadString("S", "Quoted", ""), "<<a b>>");
    EXPECT_EQ(ini.ReadInteger("S", "Int", 0), -2147483647 - 1);
    EXPECT_TRUE(ini.ReadBool("S", "True", false));
    EXPECT_FALSE(ini.ReadBool("S", "False", true));
    EXPECT_EQ(ini.ReadColour("S", "Blue", 7), 0x00FF0000u);
    EXPECT_EQ(ini.ReadTColor("S", "High", 7), 0x80000001u);
    EXPECT_DOUBLE_EQ(ini.ReadDouble("S", "D3", 0), 2.5);
    // The precision given up in writing is gone: 1.25 was stored with one decimal and comes back
    // as 1.3.
    EXPECT_FLOAT_EQ(ini.ReadFloat("S", "F1", 0), 1.3f);
    EXPECT_NEAR(ini.ReadDateTime("S", "When", 0), kDecember14, 1e-9);
    EXPECT_EQ(ini.ReadDateTime("S", "Never", -1), -1);
    EXPECT_EQ(ini.ReadDateTime("S", "Old", 0), -1.25);
    const win_parms_struct w = ini.ReadWindowPlacement("w", "main", win_parms_struct{});
    EXPECT_EQ(w.Top, 1);
    EXPECT_EQ(w.Width, 400);
    EXPECT_EQ(w.State, 2);
    EXPECT_FALSE(w.Visible);
    // Room for three characters and the terminating null, so the text is cut to two blanks and the
    // p.
    char buffer[4];
    ini.ReadAnsiString("S", "Text", "", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "  p");
}

TEST(IniSettings, EmptyMissingAndUnreadableValues) {
    TempDir dir;
    const std::string file = dir.File("values.ini");
    WriteFileBytes(file,
                   "[V]\nEmpty=\n  Spaced Key  =  7  \nWord=abc\nHex=0x1F\nDollar=$10\nFrac=1.5\n"
                   "Comma=1,5\nDay=2023-12-14\nOffset=2023-12-14T11:05:07.250+01:00\nBad=2023-02-30T00:00:00Z\n"
                   "Legacy=14/12/2023 10:05:07\n");
    IniSettings ini(file, 100);
    struct Case {
        const char* key;
        std::string text;       // ReadString with default "dflt"
        std::int32_t integer;   // default -1
        std::uint32_t colour;   // default 99
        double real;            // ReadDouble, default -1
        float single;           // ReadFloat, default -1
        bool flag;              // default true
    };
    // The readers differ on text they cannot parse. For Word the integer and float readers return
    // the default, but the colour and double readers return 0. An empty value gives colour 0 as
    // well, while a missing key gives the default 99.
    const Case cases[] = {
        {"Empty", "", -1, 0, -1, -1, true},     {"Missing", "dflt", -1, 99, -1, -1, true},
        {"spaced key", "7", 7, 7, 7, 7, true},  {"Word", "abc", -1, 0, 0.0, -1, true},
        {"Hex", "0x1F", 31, 31, 0.0, -1, true}, {"Dollar", "$10", 16, 16, 0.0, -1, true},
        {"Frac", "1.5", -1, 0, 1.5, 1.5f, true}, {"Comma", "1,5", -1, 0, 0.0, -1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadString("v", c.key, "dflt"), c.text) << c.key;
        EXPECT_EQ(ini.ReadInteger("V", c.key, -1), c.integer) << c.key;
        EXPECT_EQ(ini.ReadColour("V", c.key, 99), c.colour) << c.key;
        EXPECT_EQ(ini.ReadDouble("V", c.key, -1), c.real) << c.key;
        EXPECT_EQ(ini.ReadFloat("V", c.key, -1), c.single) << c.key;
        EXPECT_EQ(ini.ReadBool("V", c.key, true), c.flag) << c.key;
    }
    // A date without a time means midnight, hence a whole number of days.
    EXPECT_EQ(ini.ReadDateTime("V", "Day", -1), 45274.0);
    // 11:05:07.250 at +01:00 is 10:05:07.250 UTC, the same moment as kDecember14.
    EXPECT_NEAR(ini.ReadDateTime("V", "Offset", -1), kDecember14, 1e-9);
    // 30 February does not exist, so Bad is refused. Legacy has to be tried here, before the next
    // read converts it to the new form.
    for (const char* key : {"Bad", "Word", "Empty", "Missing", "Legacy"})
        EXPECT_EQ(ini.ReadDateTime("V", key, -1), -1) << key;
    // The last argument admits the old day/month/year form, which has no fraction of a second,
    // hence the 0.25 s taken off. The read also replaces the stored text with the new form, as the
    // next check shows.
    EXPECT_NEAR(ini.ReadDateTime("V", "Legacy", -1, true), kDecember14 - 0.25 / 86400, 1e-9);
    EXPECT_EQ(ini.ReadString("V", "Legacy", ""), "2023-12-14T10:05:07.000Z");
}

TEST(IniSettings, ListsEraseOldEntriesAndReadSparsely) {
    TempDir dir;
    const std::string file = dir.File("lists.ini");
    std::string stored = "[L]\nBig_Count=150\n";
    for (int i = 0; i < 150; ++i) stored += "Big_" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    stored += "Small_Count=5\nSmall_0=a\nSmall_4=e\nSmall_120=kept\nSmall_007=odd\n";
    stored += "Sparse_Count=4\nSparse_0=x\nSparse_3=y\nNoCount_0=1\nNoCount_1=0\nNoCount_2=1\nNoCount_100=1\n";
    WriteFileBytes(file, stored);

    IniSettings ini(file, 100);
    // Three entries replace 150, so Big_3 to Big_149 have to go as well; left behind, they would
    // be stale entries of a longer list.
    ini.WriteIntegerList("L", "Big", {7, 8, 9});
    ini.WriteStringList("L", "Small", {"p", "q", "r"});
    EXPECT_EQ(ini.ReadIntegerList("L", "Big"), (std::vector<std::int32_t>{7, 8, 9}));
    EXPECT_EQ(ini.ReadString("L", "Big_149", "gone"), "gone");
    EXPECT_EQ(ini.ReadString("L", "Small_4", "gone"), "gone");
    EXPECT_EQ(ini.ReadString("L", "Small_120", ""), "kept");  // beyond both the count and the erase count
    EXPECT_EQ(ini.ReadString("L", "Small_007", ""), "odd");   // not an entry key
    EXPECT_EQ(ini.ReadStringList("l", "SMALL"), (std::vector<std::string>{"p", "q", "r"}));
    // Gaps are skipped and not filled: entries 0 and 3 come back as positions 0 and 1, although
    // the count says 4.
    EXPECT_EQ(ini.ReadStringList("L", "Sparse"), (std::vector<std::string>{"x", "y"}));
    // Without a count key the entries are still found, but NoCount_100 is not among them.
    EXPECT_EQ(ini.ReadBoolList("L", "NoCount"), (std::vector<bool>{true, false, true}));

    // With false as the last argument the index follows the name directly, Plain1 in place of
    // Plain_1; the read passes the same flag.
    ini.WriteStringList("L", "Plain", {"u", "v"}, false);
    EXPECT_EQ(ini.ReadString("L", "Plain1", ""), "v");
    EXPECT_EQ(ini.ReadStringList("L", "Plain", false), (std::vector<std::string>{"u", "v"}));

    ini.WriteColourList("L", "Colours", {0xFF, 0xFFFFFFFF});
    // Three values to start with, so that a reader which appended, or overwrote just the first
    // two, would be noticed.
    std::vector<std::uint32_t> colours{1, 2, 3};
    ini.ReadColourList("L", "Colours", colours);
    EXPECT_EQ(colours, (std::vector<std::uint32_t>{0xFF, 0xFFFFFFFF}));
    EXPECT_EQ(ini.ReadString("L", "Colours_1", ""), "0xFFFFFFFF");
    EXPECT_EQ(IniSettings::CountKeyName("Files"), "Files_Count");

    // A corrupt count costs no time: only the entries that are there are visited.
    ini.WriteInteger("L", "Sparse_Count", 2147483647);
    EXPECT_EQ(ini.ReadStringList("L", "Sparse").size(), 2u);
    // Erasing also has to work while the huge count is still stored.
    ini.EraseListKeys("L", "Sparse");
    EXPECT_TRUE(ini.ReadStringList("L", "Sparse").empty());
}

TEST(IniSettings, LargeListSurvivesTheFile) {
    TempDir dir;
    const std::string file = dir.File("big.ini");
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i) names.push_back("/survey/line" + std::to_string(i) + ".sps");
    {
        IniSettings ini(file, 100);
        ini.WriteStringList("Files", "File", names);
        // Writing the same list again first clears the old entries; the result must still be the
        // 5000 names, none lost or doubled.
        ini.WriteStringList("Files", "File", names);
    }
    IniSettings ini(file, 100);
    EXPECT_EQ(ini.ReadStringList("Files", "File"), names);
}

// Opening a writable store makes the missing folders and an empty file at once, before a value is
// written.
TEST(IniSettings, OpeningCreatesFoldersOrFailsCleanly) {
    TempDir dir;
    const std::string nested = dir.File("a/b/c/new.ini");
    {
        IniSettings ini(nested, 100);
        EXPECT_TRUE(ini.IsOk());
        EXPECT_EQ(ini.GetFileName(), nested);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(nested));
    EXPECT_EQ(std::filesystem::file_size(nested), 0u);

    WriteFileBytes(dir.File("plain"), "x");
    // The cases rest on the steps above: "plain" is a file and cannot serve as a folder, and "a"
    // became a folder when the nested store was opened.
    const struct {
        std::string path;
        std::string error;
    } failures[] = {{dir.File("plain/sub/x.ini"), "cannot create folder"},
                    {dir.File("plain/x.ini"), "cannot create folder"},
                    {"Q:\\Nolt\\x.ini", "cannot find drive Q:"},
                    {dir.File("a"), "it is a folder"}};
    for (const auto& f : failures) {
        IniSettings ini(f.path, 100);
        EXPECT_FALSE(ini.IsOk()) << f.path;
        EXPECT_NE(ini.GetErrorText().find(f.error), std::string::npos) << ini.GetErrorText();
        ini.WriteString("S", "K", "v");  // ignored without a loaded file
        // The default shows that the write before it was dropped, not held in memory.
        EXPECT_EQ(ini.ReadString("S", "K", "dflt"), "dflt");
    }
    EXPECT_EQ(ReadFileBytes(dir.File("plain")), "x");
}

TEST(IniSettings, WritesOnlyChangesAndKeepsOtherWritersKeys) {
    TempDir dir;
    const std::string file = dir.File("shared.ini");
    const std::string original = "; kept comment\r\n[A]\r\nOne=1\r\nTwo=2\r\n\r\n[Gone]\r\nX=1\r\n\r\n";
    WriteFileBytes(file, original);
    // An hour back, so that a rewrite would change the time even where the file system keeps it
    // coarsely. The stamp is then read back, since the stored time may be rounded.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    const auto stamp = std::filesystem::last_write_time(file);
    {
        IniSettings reader(file, 100);
        EXPECT_EQ(reader.ReadInteger("A", "One", 0), 1);
        reader.UpdateFile();
    }
    EXPECT_EQ(std::filesystem::last_write_time(file), stamp);  // nothing changed, nothing written

    {
        // Locals are destroyed in reverse order, so this store goes last. It still holds the
        // original values and must not put them back over the changes of the other two.
        IniSettings idle(file, 100);  // opened before the writers, destroyed after them
        IniSettings first(file, 100);
        // Both writers have loaded the original file before either saves. When second saves, its
        // own copy still says One=1, yet One=10 must survive: a save applies a store's own changes
        // to the file as it is by then.
        IniSettings second(file, 100);
        first.WriteInteger("A", "One", 10);
        first.WriteString("New", "Key", "first");
        second.WriteInteger("A", "Two", 20);
        second.EraseSection("gone");
        first.UpdateFile();
        second.UpdateFile();
        EXPECT_EQ(second.ReadString("New", "Key", ""), "first");  // the merge is visible to the writer
    }
    const std::string text = ReadFileBytes(file);
    EXPECT_EQ(text, "; kept comment\r\n[A]\r\nOne=10\r\nTwo=20\r\n\r\n[New]\r\nKey=first\r\n\r\n");
    // Saving goes through a temporary file, which must not remain in the folder.
    std::vector<std::string> leftovers;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        leftovers.push_back(entry.path().filename());
    EXPECT_EQ(leftovers, std::vector<std::string>{"shared.ini"});
}

TEST(IniSettings, FailedWriteKeepsTheFileAndTheValues) {
    TempDir dir;
    const std::string file = dir.File("f.ini");
    WriteFileBytes(file, "[S]\r\nK=old\r\n");
    IniSettings ini(file, 100);
    ini.WriteString("S", "K", "new");
    // The folder goes away under the store: the temporary file cannot be made.
    std::filesystem::rename(dir.Path(), dir.Path().string() + ".moved");
    // The save fails, but the pending value stays readable in the store, and the error is reported
    // through IsOk and GetErrorText.
    ini.UpdateFile();
    EXPECT_FALSE(ini.IsOk());
    EXPECT_FALSE(ini.GetErrorText().empty());
    EXPECT_EQ(ini.ReadString("S", "K", ""), "new");
    // The folder has to be back under its old name before the file can be read through the same
    // path.
    std::filesystem::rename(dir.Path().string() + ".moved", dir.Path());
    EXPECT_EQ(ReadFileBytes(file), "[S]\r\nK=old\r\n");
}

TEST(IniSettings, DefaultFileIsInTheUsersConfigurationFolderNeverBesideTheProgram) {
    TempDir dir;
    // Points the configuration folder at the temporary one, so the test does not touch the
    // settings of the user running it.
    TestSupport::ScopedEnv config("XDG_CONFIG_HOME", dir.Path().c_str());
    EXPECT_EQ(IniSettings::GetDefaultFileName(), "test_app.ini");
    const std::string userFolder = dir.File("velmor");
    EXPECT_EQ(IniSettings::GetDefaultFolder(), userFolder);
    EXPECT_EQ(IniSettings::GetDefaultPath(), userFolder + "/test_app.ini");
    // A new installation gets its file there at once.
    EXPECT_TRUE(IniSettings().IsOk());
    EXPECT_TRUE(std::filesystem::is_regular_file(userFolder + "/test_app.ini"));
    WriteFileBytes(userFolder + "/test_app.ini", "[Options]\r\nUpdateCheckFrequency=7\r\n");
    // A value of 7 against the default 3 shows that a store made without a path reads this file.
    EXPECT_EQ(IniSettings().ReadInteger("options", "updatecheckfrequency", 3), 7);
    EXPECT_FALSE(std::filesystem::exists(Utils::GetProgramFolder() + "/test_app.ini"));
}

TEST(IniSettings, ValuesKeepTheirBytesThroughASaveAndReload) {
    TempDir dir;
    const std::string file = dir.File("bytes.ini");
    // The string with a null byte needs its length, or it would end after the a. "\xFFx41" looks
    // like an escape of the store's own and must come back as those four bytes, not as the letter
    // A.
    const std::string values[] = {" ",         "\t",        "q a ",        " \x01z",     std::string("a\0b", 3),
                                  "x\xFF\xFF", "\r\nline", "\xFFx41",     "tail\x1F",   "plain text"};
    {
        IniSettings ini(file, 100);
        for (std::size_t i = 0; i < std::size(values); ++i) ini.WriteString("S", "K" + std::to_string(i), values[i]);
    }
    IniSettings ini(file, 100);
    for (std::size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(ini.ReadString("S", "K" + std::to_string(i), "?"), values[i]) << i;
    // Values that need nothing are written as they are, as other programs write them.
    EXPECT_NE(ReadFileBytes(file).find("K9=plain text\r\n"), std::string::npos);
    // An escape that is not one of ours is read as written.
    WriteFileBytes(file, "[S]\r\nK=\xFFxZZ\xFFq\r\n");
    // Z is no hex digit and q does not start an escape, so both sequences pass through unchanged.
    EXPECT_EQ(IniSettings(file, true, 100).ReadString("S", "K", ""), "\xFFxZZ\xFFq");
}

TEST(IniSettings, ReadOnlyStoreNeverWrites) {
    TempDir dir;
    const std::string missing = dir.File("sub/none.ini");
    {
        // A missing file is no error for a read-only store. Writes change the values in memory,
        // but neither UpdateFile nor the destructor makes the file or its folder.
        IniSettings ini(missing, true, 100);
        EXPECT_TRUE(ini.IsOk());
        ini.WriteString("S", "K", "v");
        EXPECT_EQ(ini.ReadString("S", "K", ""), "v");
        ini.UpdateFile();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("sub")));
}

}  // namespace

TEST(IniSettings, ValuesWithLineBreaksComeBackWholeAndTouchNoOtherKey) {
    TempDir dir;
    const std::string file = dir.File("settings.ini");
    WriteFileBytes(file, "[Settings]\r\nDatabasesFolder=/real\r\nWindowsPath=C:\\new\\rates\r\n"
                         "Latin=caf\xE9\r\n[Recent]\r\nFile_Count=0\r\n");
    // Written raw, the first name would open a second [Settings] section and plant a
    // ProjectsFolder key in it.
    const std::vector<std::string> names = {"/tmp/a\n[Settings]\nProjectsFolder=/x", "two\r\nlines\r",
                                            "\n", "\xFFn is no line feed\xFF", "plain"};
    {
        IniSettings ini(file, 100);
        ini.WriteStringList("Recent", "File", names);
        ini.WriteString("Settings", "Note", "first\nDatabasesFolder=/y");
    }
    IniSettings ini(file, 100);
    EXPECT_EQ(ini.ReadStringList("Recent", "File"), names);
    EXPECT_EQ(ini.ReadString("Settings", "Note", ""), "first\nDatabasesFolder=/y");
    // What other programs and earlier versions wrote reads as it stands.
    EXPECT_EQ(ini.ReadString("Settings", "DatabasesFolder", ""), "/real");
    EXPECT_EQ(ini.ReadString("Settings", "ProjectsFolder", "none"), "none");
    // A backslash is an ordinary character in the file, so \new is not taken for a line feed.
    EXPECT_EQ(ini.ReadString("Settings", "WindowsPath", ""), "C:\\new\\rates");
    EXPECT_EQ(ini.ReadString("Settings", "Latin", ""), "caf\xE9");
    const std::string text = ReadFileBytes(file);
    EXPECT_NE(text.find("WindowsPath=C:\\new\\rates\r\n"), std::string::npos);
    EXPECT_NE(text.find("File_4=plain\r\n"), std::string::npos);
    // Every value stays on its own line: the file still holds exactly its two sections.
    int sections = 0;
    std::istringstream lines(text);
    // A raw line break in the first name would put its [Settings] at the start of a line and make
    // the count 3.
    for (std::string line; std::getline(lines, line);) sections += line.starts_with('[');
    EXPECT_EQ(sections, 2) << text;
}

TEST(IniSettings, SavingNeverBringsAnIgnoredFirstLineToLife) {
    // Each start makes the first line something the reader ignores; a save must keep it ignored.
    for (const std::string& start : {std::string("\0\xEF\xBB\xBF", 4), std::string("\xEF\xBB\xBF\xEF\xBB\xBF"),
                                     std::string(" \xEF\xBB\xBF"), std::string("\0\r\n\xEF\xBB\xBF", 6)}) {
        TempDir dir;
        const std::string file = dir.File("settings.ini");
        // The first header is ignored, so /evil belongs to no section and /real is found. If a
        // save dropped the leading bytes, say one of two byte order marks, that header would
        // become valid and /evil could be read.
        WriteFileBytes(file, start + "[Settings]\r\nDatabasesFolder=/evil\r\n[Settings]\r\nDatabasesFolder=/real\r\n");
        {
            IniSettings ini(file, 100);
            EXPECT_EQ(ini.ReadString("Settings", "DatabasesFolder", ""), "/real");
            ini.WriteInteger("Other", "Touched", 1);
        }
        // The second round reads a file that has been saved once more. Touched goes 1, 2, 3, which
        // proves that the saves in between did reach the file.
        for (int reopen = 0; reopen < 2; ++reopen) {
            IniSettings ini(file, 100);
            EXPECT_EQ(ini.ReadString("Settings", "DatabasesFolder", ""), "/real") << reopen;
            EXPECT_EQ(ini.ReadInteger("Other", "Touched", 0), 1 + reopen);
            ini.WriteInteger("Other", "Touched", 2 + reopen);
        }
    }
}
