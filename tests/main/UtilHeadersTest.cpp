#include "main/UtilHeaders.h"

#include "UtilTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace MainUtil;
using UtilTest::Bytes;

TEST(UtilHeaders, EachOperationRewritesTheFileWholeWithCrLf) {
    struct Case {
        int operation;
        const char* expected;
    };
    // The fixture mixes LF and CR LF, has an empty line, a last line without a line end and a record
    // of 111 columns, which must come through whole.
    for (const Case& c : {Case{ATTACH_HEADER, "mixed.attached.s01"}, Case{REMOVE_HEADERS, "mixed.removed.s01"},
                          Case{UNIX_TO_DOS, "mixed.dos.s01"}}) {
        SCOPED_TRACE(c.expected);
        TestSupport::TempDir dir;
        const std::string path = UtilTest::CopyFixture(dir, "mixed.s01");
        std::vector<std::string> header;
        std::string error;
        ASSERT_TRUE(ReadHeaderFile(UtilTest::Fixture("header.txt").string(), header, error)) << error;
        const HeaderRunResult result = ProcessDatabaseFiles(c.operation, header, {{0, path}}, nullptr);
        EXPECT_TRUE(result.Errors.empty());
        EXPECT_EQ(result.Counts[0], 1);
        EXPECT_EQ(Bytes(path), Bytes(UtilTest::Fixture(c.expected)));
        EXPECT_EQ(UtilTest::FileNames(dir.Path()), std::vector<std::string>{"mixed.s01"});  // no temporary left
    }
}

TEST(UtilHeaders, AFileThatCannotBeReadOrReplacedKeepsItsContentAndIsNotCounted) {
    TestSupport::TempDir dir;
    const std::string good = UtilTest::CopyFixture(dir, "mixed.s01", "good.r01");
    TestSupport::WriteFileBytes(dir.Path() / "plain", "x");
    const std::string unreadable = (dir.Path() / "plain" / "missing.s01").string();
    const HeaderRunResult result = ProcessDatabaseFiles(REMOVE_HEADERS, {}, {{0, unreadable}, {1, good}}, nullptr);
    EXPECT_EQ(result.Counts[0], 0);
    EXPECT_EQ(result.Counts[1], 1);
    ASSERT_EQ(result.Errors.size(), 1u);
    EXPECT_NE(result.Errors[0].find(unreadable), std::string::npos);
    EXPECT_NE(HeaderRunMessage(REMOVE_HEADERS, result).find("\n\nErrors encountered"), std::string::npos);

    // A replace that fails at the end (the target turned into a folder meanwhile) counts nothing.
    const std::string big = (dir.Path() / "big.x01").string();
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "X   5001.00    101.00  1\n";
    TestSupport::WriteFileBytes(big, text);
    UtilTest::RecordingProgress progress;
    int calls = 0;
    progress.Hook = [&](std::int64_t, std::int64_t) {
        // The first report comes before the file is opened, the second from inside it.
        if (++calls == 2) {
            fs::remove(big);
            fs::create_directories(fs::path(big) / "inside");
        }
        return true;
    };
    const HeaderRunResult failed = ProcessDatabaseFiles(UNIX_TO_DOS, {}, {{2, big}}, &progress);
    EXPECT_EQ(failed.Counts[2], 0);
    ASSERT_EQ(failed.Errors.size(), 1u);
    EXPECT_NE(failed.Errors[0].find(big), std::string::npos);
}

TEST(UtilHeaders, CancelInsideAFileLeavesItAsItWas) {
    TestSupport::TempDir dir;
    const std::string big = (dir.Path() / "big.s01").string();
    std::string text = "H00 header\n";
    for (int i = 0; i < 5000; ++i) text += "S   5001.00    101.00  1\n";
    TestSupport::WriteFileBytes(big, text);
    UtilTest::RecordingProgress progress;
    progress.Hook = [n = 0](std::int64_t, std::int64_t) mutable { return ++n < 2; };
    const HeaderRunResult result = ProcessDatabaseFiles(REMOVE_HEADERS, {}, {{0, big}}, &progress);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(result.Counts[0], 0);
    EXPECT_EQ(Bytes(big), text);
    EXPECT_EQ(UtilTest::FileNames(dir.Path()), std::vector<std::string>{"big.s01"});
}

// "Processed" only for a run that went to its end; a stopped one says how many files it finished.
TEST(UtilHeaders, ClosingMessageCountsEachKind) {
    HeaderRunResult result;
    result.Counts = {1, 0, 2};
    result.Processed = 3;
    result.Files = 4;
    EXPECT_EQ(HeaderRunMessage(UNIX_TO_DOS, result),
              "Unix to DOS Conversion\n\n1 S file \n0 R files\n2 X files\n\nProcessed" + std::string(40, ' '));
    result.Cancelled = true;
    EXPECT_EQ(HeaderRunMessage(UNIX_TO_DOS, result),
              "Unix to DOS Conversion\n\n1 S file \n0 R files\n2 X files\n\nUnix to DOS Conversion stopped: 3 of 4 "
              "files finished" + std::string(40, ' '));
}

}  // namespace
