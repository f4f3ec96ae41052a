/*
 * Exercises the disk side of the database: saving, renaming and creating survey files, and
 * exporting lines as a text table. Tests that need real files load a scratch copy of the demo
 * survey, run an operation on the in-memory file and compare the disk with the memory. SaveFile
 * with an empty path writes to the path the file was read from, while a given path makes a copy.
 * RenameFile and NewFile also keep the project's file list in step with the disk. For the export,
 * each line is loaded into a RecordTable and handed to one writer, which is opened first and
 * closed before its output is read.
 */
#include "database/DatabaseFiles.h"
#include "database/RecordTable.h"
#include "database/TableExport.h"
#include "app/StringUtils.h"
#include "tests/database/DatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Database;

// Keeps the lines that begin with H, in file order. A file that cannot be opened gives an empty
// list, not an error.
std::vector<std::string> HeaderRecords(const fs::path& file) {
    std::vector<std::string> headers;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("H")) headers.push_back(line);
    return headers;
}

// Each file is written with its own header records, to the file it was read from.
TEST(DatabaseFiles, SaveWritesEachFileWithItsOwnHeaderToItsOwnPath) {
    DatabaseTest::LoadedDemo demo;
    const auto receiverHeaders = HeaderRecords(demo.sps / "Demo.r01");
    // The two headers have to differ at the start, or the check after the save could not tell
    // whose header was written.
    ASSERT_NE(receiverHeaders, HeaderRecords(demo.sps / "Demo.s01"));

    Domain::SPS::TFileData& receivers = demo.Receivers();
    RecordTable table;
    table.Load(receivers.lines[0]);
    // The edit reaches the line through StoreInto. Column 12 of a receiver table is the value read
    // back below as attributes[4].
    table.SetCell(0, 12, "12.5");
    ASSERT_TRUE(table.StoreInto(receivers.lines[0], {}));
    ASSERT_TRUE(SaveFile(receivers, "").ok);
    EXPECT_FALSE(receivers.HoldsUnsavedEdits());
    EXPECT_EQ(HeaderRecords(demo.sps / "Demo.r01"), receiverHeaders);

    Domain::SPS::TFileData back;
    ASSERT_TRUE(DatabaseTest::ReadSPS('R', demo.sps / "Demo.r01", back));
    EXPECT_EQ(back.lines[0].points[0].attributes[4], 12.5);
    EXPECT_EQ(back.lines.size(), receivers.lines.size());
}

std::vector<std::string> DataRecords(const fs::path& file, char type) {
    std::vector<std::string> records;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(type)) records.push_back(line);
    return records;
}

// A source file that also holds receiver records keeps them as receiver records through a save.
TEST(DatabaseFiles, SaveKeepsEachRecordsType) {
    DatabaseTest::LoadedDemo demo;
    std::vector<std::string> sources = DataRecords(demo.sps / "Demo.s01", 'S');
    std::vector<std::string> receivers = DataRecords(demo.sps / "Demo.r01", 'R');
    // With fewer than 20 records, resize would pad the lists with empty strings instead of cutting
    // them.
    ASSERT_GE(sources.size(), 20u);
    ASSERT_GE(receivers.size(), 20u);
    sources.resize(20);
    receivers.resize(20);
    const fs::path mixed = demo.sps / "Mixed.s01";
    {
        // Binary mode keeps each "\n" as one byte on every platform. The enclosing block closes
        // the stream, so all records are on disk before ReadSPS opens the file.
        std::ofstream out(mixed, std::ios::binary);
        for (const std::string& h : HeaderRecords(demo.sps / "Demo.s01")) out << h << "\n";
        // Source and receiver records alternate, so a save that gave the whole file one type would
        // lose the receiver records or turn them into sources.
        for (std::size_t i = 0; i < 20; ++i) out << sources[i] << "\n" << receivers[i] << "\n";
    }
    Domain::SPS::TFileData file;
    ASSERT_TRUE(DatabaseTest::ReadSPS('S', mixed, file));
    ASSERT_TRUE(SaveFile(file, "").ok);
    // Type, line and point of each record.
    const auto keys = [](std::vector<std::string> records) {
        for (std::string& r : records) r = r.substr(0, 21);
        return records;
    };
    EXPECT_EQ(keys(DataRecords(mixed, 'R')), keys(receivers));
    // The file holds 40 data records; a count of 20 shows that no receiver record was written as a
    // source.
    EXPECT_EQ(DataRecords(mixed, 'S').size(), 20u);
}

TEST(DatabaseFiles, SaveOfAFileFromAnotherFolderWritesThatFile) {
    DatabaseTest::LoadedDemo demo;
    const fs::path elsewhere = demo.dir.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    // Both folder and name differ from the project's file, so a save that built its path from the
    // project folder would not reach this copy.
    fs::copy_file(demo.sps / "Demo.s01", elsewhere / "Other.s01");
    Domain::SPS::TFileData file;
    ASSERT_TRUE(DatabaseTest::ReadSPS('S', elsewhere / "Other.s01", file));
    // The shift makes the saved content differ from the demo file, so unchanged bytes in Demo.s01
    // prove that it was not the target.
    file.lines[0].points[0].easting += 10.0;
    const std::string original = TestSupport::ReadFileBytes(demo.sps / "Demo.s01");
    ASSERT_TRUE(SaveFile(file, "").ok);
    EXPECT_EQ(TestSupport::ReadFileBytes(demo.sps / "Demo.s01"), original);
    Domain::SPS::TFileData back;
    ASSERT_TRUE(DatabaseTest::ReadSPS('S', elsewhere / "Other.s01", back));
    EXPECT_EQ(back.lines[0].points[0].easting, file.lines[0].points[0].easting);
}

TEST(DatabaseFiles, SaveAsElsewhereLeavesTheFileUnsaved) {
    DatabaseTest::LoadedDemo demo;
    Domain::SPS::TFileData& file = demo.Sources();
    MarkLineUnsaved(file.lines[0]);
    ASSERT_TRUE(SaveFile(file, demo.dir.File("copy.s01")).ok);
    EXPECT_TRUE(fs::exists(demo.dir.File("copy.s01")));
    // The edit is now in the copy but not in the file's own place on disk, so the file and its
    // line must still count as unsaved.
    EXPECT_TRUE(file.unsaved);
    EXPECT_FALSE(file.lines[0].saved);
}

TEST(DatabaseFiles, ArchiveMemberIsNotWrittenInPlace) {
    Domain::SPS::TFileData file;
    // The " > " form names a member inside an archive. Nothing is loaded here, so the refusal
    // rests on the path, and the message has to repeat that path and point to Save As.
    file.fullPath = "/data/survey.zip > Demo.s01";
    const FileOutcome outcome = SaveFile(file, "");
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.message.find("/data/survey.zip > Demo.s01"), std::string::npos);
    EXPECT_NE(outcome.message.find("Save As"), std::string::npos);
}

TEST(DatabaseFiles, TypedNames) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"Line 5.s01", true}, {"a/b.s01", false}, {"..", false}, {".", false},
                 {"..\\up.s01", false}, {"", false}, {"  ", false}, {"x\ty", false}};
    // CheckFileName returns the complaint, so an empty string means that the name is accepted. An
    // inner space is allowed; separators of both kinds, dot folders, blank names and a tab are
    // not.
    for (const auto& c : cases) EXPECT_EQ(CheckFileName(c.name).empty(), c.ok) << c.name;
}

// Header lines as shown keep the bytes they were read with, whatever the other lines hold; a typed
// line takes the bytes of the shown lines' form, or is refused by its characters.
TEST(DatabaseFiles, HeaderRecordsOfAHeaderPage) {
    // The first shown line holds the single byte 0xFC, which is not valid UTF-8, and the second
    // holds the UTF-8 pair 0xC3 0x9C. The page is UTF-8 throughout, so its 0xC3 0xBC has to be
    // matched back to 0xFC, while its second line stays as it is.
    const std::vector<std::string> shown = {"H01 M\xFCller", "H02 \xC3\x9C"};
    std::vector<std::string> records;
    const std::string page = "H01 M\xC3\xBCller\nH02 \xC3\x9C\nH03 \xC3\xA9\n";
    EXPECT_EQ(HeaderRecordsOf(page, shown, records), "");
    // H03 is not among the shown lines. Its 0xC3 0xA9 becomes the one byte 0xE9 because the shown
    // lines are not all UTF-8.
    EXPECT_EQ(records, (std::vector<std::string>{"H01 M\xFCller", "H02 \xC3\x9C", "H03 \xE9"}));
    EXPECT_EQ(HeaderRecordsOf("H03 \xC3\xA9\n", {"H01 \xC3\x9C"}, records), "");
    EXPECT_EQ(records, (std::vector<std::string>{"H03 \xC3\xA9"})) << "UTF-8 headers take UTF-8";
    // The function returns its complaint, empty on success. U+4E2D has no 8-bit form, so the
    // answer names both the header line and the character.
    EXPECT_EQ(HeaderRecordsOf(page + "H04 \xE4\xB8\xAD\n", shown, records),
              "The header line \"H04 \xE4\xB8\xAD\" cannot be written in the SPS files: 8-bit text holds no \xE4\xB8\xAD "
              "(U+4E2D).");
}

TEST(DatabaseFiles, RenameMovesTheFileAndFollowsInTheProjectList) {
    DatabaseTest::LoadedDemo demo;
    Domain::SPS::TFileData& file = demo.Sources();
    // The 0 is the category index of the source files, the same index that LoadedFileCount uses.
    ASSERT_TRUE(RenameFile(demo.state, 0, file, "Renamed.s01").ok);
    EXPECT_TRUE(fs::exists(demo.sps / "Renamed.s01"));
    EXPECT_FALSE(fs::exists(demo.sps / "Demo.s01"));
    EXPECT_EQ(file.name, "Renamed.s01");
    EXPECT_EQ(fs::path(file.fullPath), demo.sps / "Renamed.s01");
    EXPECT_EQ(demo.state.ProjParms.S_Files.at(0).FileName, "Renamed.s01");
}

TEST(DatabaseFiles, FailedRenameChangesNothing) {
    DatabaseTest::LoadedDemo demo;
    Domain::SPS::TFileData& file = demo.Sources();
    const std::string path = file.fullPath;

    // Taken name, a name with a folder in it, and a file gone from disk.
    fs::copy_file(demo.sps / "Demo.r01", demo.sps / "Taken.s01");
    EXPECT_EQ(RenameFile(demo.state, 0, file, "Taken.s01").message, "A file of this name already exists");
    EXPECT_FALSE(RenameFile(demo.state, 0, file, "../Up.s01").ok);
    // The file is removed last, so that the two refusals above are due to the new name and not to
    // a missing file.
    fs::remove(path);
    const FileOutcome gone = RenameFile(demo.state, 0, file, "Later.s01");
    EXPECT_FALSE(gone.ok);
    EXPECT_NE(gone.message.find(path), std::string::npos);

    // After three failures the name, the path and the project list must still agree with each
    // other.
    EXPECT_EQ(file.name, "Demo.s01");
    EXPECT_EQ(file.fullPath, path);
    EXPECT_EQ(demo.state.ProjParms.S_Files.at(0).FileName, "Demo.s01");
    EXPECT_FALSE(fs::exists(demo.sps / "Later.s01"));
    EXPECT_FALSE(fs::exists(demo.dir.Path() / "demo" / "Up.s01"));
}

TEST(DatabaseFiles, NewFileTakesTheNextFreeName) {
    DatabaseTest::LoadedDemo demo;
    TestSupport::WriteFileBytes(demo.sps / "New File", "");
    TestSupport::WriteFileBytes(demo.sps / "New File_1", "");
    std::string message;
    const int slot = NewFile(demo.state, 0, message);
    // Demo.s01 holds slot 0, so the new file goes to slot 1 and the count becomes 2. "New File"
    // and "New File_1" are taken on disk, which leaves "New File_2".
    ASSERT_EQ(slot, 1) << message;
    EXPECT_EQ(demo.state.LoadedFileCount[0], 2);
    EXPECT_EQ(demo.state.SFileData[1].name, "New File_2");
    EXPECT_TRUE(demo.state.SFileData[1].loaded);
    EXPECT_TRUE(fs::exists(demo.sps / "New File_2"));
    EXPECT_EQ(demo.state.ProjParms.S_Files.back().FileName, "New File_2");
}

TEST(DatabaseFiles, NewFileThatCannotBeMadeCountsNothing) {
    DatabaseTest::LoadedDemo demo;
    // A folder under a regular file cannot hold the new file.
    demo.state.ProjParms.R_Folder = (demo.sps / "Demo.r01" / "sub").string();
    std::string message;
    // Failure is -1 because 0 is a valid slot. The count and the project list may grow only once
    // the file exists on disk.
    EXPECT_EQ(NewFile(demo.state, 1, message), -1);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(demo.state.LoadedFileCount[1], 1);
    EXPECT_EQ(demo.state.ProjParms.R_Files.size(), 1u);

    // Raising the counter alone makes the category full, and the refused call must not push it
    // past the limit.
    demo.state.LoadedFileCount[2] = App::MAX_SPS_FILES;
    EXPECT_EQ(NewFile(demo.state, 2, message), -1);
    EXPECT_NE(message.find("No room"), std::string::npos);
    EXPECT_EQ(demo.state.LoadedFileCount[2], App::MAX_SPS_FILES);
}

TEST(TableExport, TwoLinesGiveOneTitleRowAndQuotedDelimiters) {
    DatabaseTest::LoadedDemo demo;
    Domain::SPS::TFileData& file = demo.Sources();
    const std::string path = ExportPath(demo.dir.File("table.txt"), true);
    EXPECT_EQ(fs::path(path).filename(), "table.csv");
    TableExportWriter writer(path, true);
    ASSERT_TRUE(writer.Open());
    std::vector<bool> ticked(16, false);
    ticked[0] = ticked[2] = ticked[3] = true;  // line name, SP, code
    for (int i = 0; i < 2; ++i) {
        RecordTable table;
        table.Load(file.lines[static_cast<std::size_t>(i)]);
        // The comma inside this cell has to come out in quotes, or the row would gain a column.
        if (i == 1) table.SetCell(0, 2, "A,B");
        // Two blanks are added to the name to show that the writer trims it; the rows below are
        // compared with the trimmed name.
        writer.WriteLine(file.lines[static_cast<std::size_t>(i)].name + "  ", table, ticked, true);
    }
    ASSERT_TRUE(writer.Close());
    const std::string text = TestSupport::ReadFileBytes(path);
    const auto rows = Utils::SplitText(text, '\n', false);
    // One title row serves both lines, so the file has the points of both plus 1.
    const std::size_t expected = file.lines[0].points.size() + file.lines[1].points.size() + 1;
    ASSERT_EQ(rows.size(), expected + 1);  // the last line end leaves an empty piece
    // Rows end in CR LF. Splitting at the LF leaves the CR at the end of each piece.
    EXPECT_EQ(rows[0], "Line Name,SP,Code\r");
    EXPECT_EQ(rows[1], Utils::Trim(file.lines[0].name) + ",101.00,E1\r");
    // Row 0 is the title and the first line fills rows 1 to n, so the second line starts at row 1
    // + n.
    EXPECT_EQ(rows[1 + file.lines[0].points.size()].find(Utils::Trim(file.lines[1].name) + ","), 0u);
    EXPECT_NE(rows[1 + file.lines[0].points.size()].find(",\"A,B\""), std::string::npos);
}

TEST(TableExport, PathsAndFields) {
    // A known extension is swapped whatever its case. An unknown one such as .dat counts as part
    // of the name, and the new extension is added after it.
    EXPECT_EQ(ExportPath("/t/a.CSV", false), "/t/a.txt");
    EXPECT_EQ(ExportPath("/t/a.dat", true), "/t/a.dat.csv");
    EXPECT_EQ(ExportPath("/t/a", false), "/t/a.txt");
    RecordTable table;
    Domain::SPS::TLineData line;
    // The record type is set before Load because the table takes its columns from it. The line
    // needs no points for its field names.
    line.recordType = 'R';
    table.Load(line);
    const auto names = ExportFieldNames(table);
    ASSERT_EQ(names.size(), 15u);
    EXPECT_EQ(names[1], "No.");
    EXPECT_EQ(names[2], "Station");
}

TEST(TableExport, AFileThatCannotBeMadeIsNamed) {
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.Path() / "plain", "x");
    // "plain" is a regular file, so nothing can be created beneath it and Open has to fail.
    TableExportWriter writer((dir.Path() / "plain" / "t.csv").string(), true);
    EXPECT_FALSE(writer.Open());
    EXPECT_NE(writer.Problem().find("plain/t.csv"), std::string::npos);
}

}  // namespace
