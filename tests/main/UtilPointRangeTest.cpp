/*
 * Checks the extraction of records by point number: which records are kept, how the output is
 * named, how it is packed into an archive and what happens when a file cannot be written. Each run
 * works on a copy of a fixture in a temporary folder, puts its output next to the input and
 * reports through counts and error texts. The last test calls the parser of the point number
 * directly.
 */
#include "main/UtilPointRange.h"

#include "UtilTestSupport.h"
#include "app/ZipArchive.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace MainUtil;
using UtilTest::Bytes;

TEST(UtilPointRange, EitherOrderSelectsTheSameRecordsAndTheNameKeepsTheOrderTyped) {
    // The third member asks for a ZIP archive; it is off here, so the plain output can be
    // compared.
    for (const PointRange& range : {PointRange{1000, 1200, false}, PointRange{1200, 1000, false}}) {
        TestSupport::TempDir dir;
        const std::string input = UtilTest::CopyFixture(dir, "range.s01");
        const PointRangeRunResult result = ExtractPointRange({input}, range, nullptr, nullptr, nullptr);
        EXPECT_EQ(result.Processed, 1);
        EXPECT_TRUE(result.Errors.empty());
        const std::string name = range.First == 1000 ? "range_1000.00-1200.00.S01" : "range_1200.00-1000.00.S01";
        // Bounds included, the record that is no number (0) left out, header, empty line and
        // relation record kept, the long record whole.
        EXPECT_EQ(Bytes(dir.Path() / name), Bytes(UtilTest::Fixture("range_expected.S01")));
    }
}

TEST(UtilPointRange, ZipLeavesOnlyTheArchiveAndAFailedArchiveKeepsTheOutput) {
    // Remembered because packing must leave the working folder of the process as it was, after
    // success and after failure alike.
    const fs::path workingFolder = fs::current_path();
    TestSupport::TempDir dir;
    const std::string input = UtilTest::CopyFixture(dir, "range.s01");
    PointRangeRunResult result = ExtractPointRange({input}, {1000, 1200, true}, nullptr, nullptr, nullptr);
    EXPECT_TRUE(result.Errors.empty());
    EXPECT_EQ(UtilTest::FileNames(dir.Path()), (std::vector<std::string>{"range.s01", "range_1000.00-1200.00.S01.zip"}));
    std::vector<std::string> members;
    ASSERT_TRUE(App::ListArchiveMembers(dir.File("range_1000.00-1200.00.S01.zip"), members));
    EXPECT_EQ(members, std::vector<std::string>{"range_1000.00-1200.00.S01"});
    EXPECT_EQ(fs::current_path(), workingFolder);

    // A folder in the archive's place: the archive cannot be written.
    fs::create_directories(dir.Path() / "range_1.00-2.00.S01.zip" / "x");
    result = ExtractPointRange({input}, {1, 2, true}, nullptr, nullptr, nullptr);
    // A failed archive still counts the file as processed, since the extracted output itself was
    // written and is kept; only the error tells of it.
    EXPECT_EQ(result.Processed, 1);
    ASSERT_EQ(result.Errors.size(), 1u);
    EXPECT_NE(result.Errors[0].find("range_1.00-2.00.S01.zip"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(dir.Path() / "range_1.00-2.00.S01"));
    EXPECT_EQ(fs::current_path(), workingFolder);
}

TEST(UtilPointRange, AnOutputThatIsItsInputIsRefused) {
    TestSupport::TempDir dir;
    const std::string input = UtilTest::CopyFixture(dir, "range.s01");
    // The writer writes through a link: the output would replace the input.
    fs::create_symlink(input, dir.Path() / "range_1000.00-1200.00.S01");
    const PointRangeRunResult result = ExtractPointRange({input}, {1000, 1200, false}, nullptr, nullptr, nullptr);
    // Refused before anything is written, so the input keeps its full content.
    EXPECT_EQ(result.NotProcessed, 1);
    ASSERT_EQ(result.Errors.size(), 1u);
    EXPECT_EQ(Bytes(input), Bytes(UtilTest::Fixture("range.s01")));
}

TEST(UtilPointRange, PointColumnsFollowTheRevision) {
    // The same kind of record holds its point number in different columns per revision, so the
    // caller has to pass the right one. A record that ends before those columns gives 0, as the
    // last check shows.
    EXPECT_EQ(RecordPointNumber("S5001              1234.5", 1), 1234.5);
    EXPECT_EQ(RecordPointNumber("S   5001.00   1000.00  1", 2), 1000.0);
    EXPECT_EQ(RecordPointNumber("S   5001.00", 2), 0.0);
}

}  // namespace
