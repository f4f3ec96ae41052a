/*
 * Follows an edit list from its text to the survey files: the text is parsed into missing points,
 * these are matched with target lines, and the matches are killed or deleted and the changed files
 * written. The outcome counts marked points and written files, which shows that a file with
 * several matches is written once. The small settings file with the two folders is checked on its
 * own.
 */
#include "database/EditLists.h"
#include "domain/SPSFileData.h"
#include "tests/database/DatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Database;
namespace fs = std::filesystem;

TEST(EditLists, ParserTable) {
    const std::string text =
        "  - Missing   5001.00  101.00 (before any name: dropped)\r\n"
        "Navigation file C:\\nav\\Demo.p190  extra beyond nineteen\r\n"
        "  - Missing      5001     103.5\n"
        "  - missing      5001     104\n"
        "Other text\n"
        "Navigation file averyveryverylongnavigationname.p1\n"
        "  - Missing      5002     105\n";
    // Of the four missing entries, the first comes before any navigation name and the lower-case
    // one is not recognised, so two remain. The name loses its folder and extension, and each new
    // navigation line replaces it for the entries that follow.
    const auto entries = ParseEditListText(text);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].navigation, "Demo");
    EXPECT_EQ(entries[0].line, 5001);
    EXPECT_EQ(entries[0].point, 103.5);
    EXPECT_EQ(entries[1].navigation, "averyveryverylongna") << "cut to 19 characters";
    EXPECT_EQ(entries[1].line, 5002);
    EXPECT_EQ(entries[1].point, 105);
}

struct EditDemo : DatabaseTest::LoadedDemo {
    // The targets point into the lines of the loaded files. Deleting can move or remove what they
    // point to, so the list is made afresh for each call.
    std::vector<EditTarget> Targets() {
        std::vector<EditTarget> targets;
        for (auto* file : {&Sources(), &Receivers()})
            for (auto& line : file->lines) targets.push_back({file, &line});
        return targets;
    }
};

TEST(EditLists, DeleteAndKillWriteEachFileOnce) {
    EditDemo demo;
    // Two points match in the source file and one in the receiver file; the "Other" entry matches
    // nothing. That makes 3 points in 2 files.
    const std::vector<MissingPoint> entries = {{"Demo", 5001, 103}, {"Demo", 5001, 104}, {"Demo", 2001, 1010}, {"Other", 5002, 105}};
    const std::size_t before = demo.Sources().lines[0].points.size();
    const std::string receivers = TestSupport::ReadFileBytes(demo.sps / "Demo.r01");
    EditOutcome outcome = ApplyEditLists(entries, demo.Targets(), EditAction::Kill);
    EXPECT_EQ(outcome.pointsMarked, 3);
    EXPECT_EQ(outcome.filesWritten, 2);
    EXPECT_EQ(demo.Sources().lines[0].points.size(), before);
    // A killed point stays in its line and only gets the code KL. Index 2 is point 103.
    EXPECT_EQ(demo.Sources().lines[0].points[2].pointCode.view(), "KL");
    EXPECT_NE(TestSupport::ReadFileBytes(demo.sps / "Demo.r01"), receivers);

    // Point 103 was killed above but is still in the line, so it can be deleted now.
    outcome = ApplyEditLists({{"Demo", 5001, 103}}, demo.Targets(), EditAction::Delete);
    EXPECT_EQ(outcome.filesWritten, 1);
    Domain::SPS::TFileData back;
    ASSERT_TRUE(DatabaseTest::ReadSPS('S', demo.sps / "Demo.s01", back));
    EXPECT_EQ(back.lines[0].points.size(), before - 1);
    EXPECT_EQ(back.headerLines, demo.Sources().headerLines);

    // A point two lists name is counted for each; a line no list names stays as it was.
    const std::size_t second = demo.Sources().lines[1].points.size(), third = demo.Sources().lines[2].points.size();
    outcome = ApplyEditLists({{"Demo", 5001, 106}, {"Demo", 5003, 101}, {"Demo", 5001, 106}}, demo.Targets(), EditAction::Delete);
    EXPECT_EQ(outcome.pointsMarked, 3);
    EXPECT_EQ(outcome.filesWritten, 1);
    // Point 106 was counted twice but removed once, so the line is only one point shorter than
    // after the deletion of 103.
    EXPECT_EQ(demo.Sources().lines[0].points.size(), before - 2);
    EXPECT_EQ(demo.Sources().lines[1].points.size(), second);
    EXPECT_EQ(demo.Sources().lines[2].points.size(), third - 1);
}

TEST(EditLists, EmptyListWritesNothingAndSaysSo) {
    EditDemo demo;
    const std::string sources = TestSupport::ReadFileBytes(demo.sps / "Demo.s01");
    // Writing the same content again would leave the bytes equal, so the file time is compared as
    // well.
    const auto before = fs::last_write_time(demo.sps / "Demo.s01");
    const EditOutcome outcome = ApplyEditLists({}, demo.Targets(), EditAction::Delete);
    EXPECT_EQ(outcome.filesWritten, 0);
    ASSERT_EQ(outcome.problems.size(), 1u);
    EXPECT_EQ(TestSupport::ReadFileBytes(demo.sps / "Demo.s01"), sources);
    EXPECT_EQ(fs::last_write_time(demo.sps / "Demo.s01"), before);
}

TEST(EditLists, AListThatCannotBeOpenedIsAnError) {
    std::vector<MissingPoint> entries;
    std::string problem;
    EXPECT_FALSE(ReadEditList("/nonexistent/list.txt", entries, problem));
    EXPECT_NE(problem.find("/nonexistent/list.txt"), std::string::npos);
}

TEST(EditLists, ParmsFileInTheSettingsFolder) {
    EXPECT_EQ(fs::path(SPSEditParmsPath()).filename(), "spsedit.prm");
    EXPECT_TRUE(fs::path(SPSEditParmsPath()).is_absolute());
    TestSupport::TempDir dir;
    const std::string path = dir.File("spsedit.prm");
    ASSERT_TRUE(WriteSPSEditParms(path, {"/data/sps", "/data/qvx"}));
    // The file has a fixed size: two folder fields of 256 bytes each.
    EXPECT_EQ(fs::file_size(path), 512u);
    const spsedit_parms_struct back = ReadSPSEditParms(path);
    EXPECT_EQ(back.spsFolder, "/data/sps");
    EXPECT_EQ(back.scriptFolder, "/data/qvx");
    // With 300 bytes and no terminator, the first field takes 256 and the second the 44 that
    // remain. Reading must stop at the end of the data.
    TestSupport::WriteFileBytes(path, std::string(300, 'a'));
    const spsedit_parms_struct shortFile = ReadSPSEditParms(path);
    EXPECT_EQ(shortFile.spsFolder, std::string(256, 'a'));
    EXPECT_EQ(shortFile.scriptFolder, std::string(44, 'a'));
    // A missing file gives empty folders, not an error.
    EXPECT_TRUE(ReadSPSEditParms(dir.File("missing.prm")).spsFolder.empty());
}

}  // namespace
