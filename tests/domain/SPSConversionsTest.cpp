/*
 * Runs the SPS and P1/90 conversions on fixture files and compares the output byte for byte. Each
 * conversion returns whether it succeeded and, when given a ConversionIO, reports through it: an
 * error text, a file kept on the user's word, points the target format cannot hold, and lines
 * whose number could not be read. Some tests write their own input into a temporary folder to
 * reach edge cases, such as overlong records, a full disk or an output that already exists.
 */
#include "domain/SPSConversions.h"
#include "SPSTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string Fixture(const std::string& name) {
    return (TestSupport::FixturesDir() / "domain" / "conversions" / name).string();
}

std::string Bytes(const std::string& path) { return TestSupport::ReadFileBytes(path); }

// Each test gets a new temporary folder for its outputs and a sink whose list of warnings it can
// check.
class SPSConversions : public ::testing::Test {
protected:
    TestSupport::TempDir dir;
    SPSTest::RecordingSink sink;
};

TEST_F(SPSConversions, SPS21ToP190ReportsPointsItCannotHold) {
    const std::string out = dir.File("out.p190");
    Domain::SPS::ConversionIO io;
    ASSERT_TRUE(Domain::SPS::ConvertSPS21ToP190(Fixture("sps21.s01"), out, false, &io));
    EXPECT_EQ(Bytes(out), Bytes(Fixture("sps21.p190")));
    // The two points that do not fit have a number of seven digits and a number with a fraction.
    // Both are listed here, but they raise a single warning.
    EXPECT_EQ(io.Unrepresentable, (std::vector<std::string>{"line 1001.00 point 1234567.00", "line 1001.00 point 101.50"}));
    ASSERT_EQ(sink.warnings.size(), 1u);

    // Appending adds the same records after the first run's.
    ASSERT_TRUE(Domain::SPS::ConvertSPS21ToP190(Fixture("sps21.s01"), out, true));
    EXPECT_EQ(Bytes(out), Bytes(Fixture("sps21.p190")) + Bytes(Fixture("sps21.p190")));
}

TEST_F(SPSConversions, SPS1ToP190SkipsRelations) {
    const std::string out = dir.File("out.p190");
    Domain::SPS::ConversionIO io;
    // The entry left from an earlier use must be gone afterwards, so a ConversionIO can be used
    // again without carrying old reports over.
    io.Unrepresentable = {"stale"};
    ASSERT_TRUE(Domain::SPS::ConvertSPS1ToP190(Fixture("sps1.x01"), out, false, &io));
    EXPECT_EQ(Bytes(out), Bytes(Fixture("sps1.p190")));
    EXPECT_TRUE(io.Unrepresentable.empty());
    EXPECT_TRUE(sink.warnings.empty());
}

TEST_F(SPSConversions, SPS1ToSPS21) {
    const std::string out = dir.File("out.sps");
    // The first two numbers are the first character and the length of the number in a source line
    // name: 2 and 4 read "1001" from "L1001".
    ASSERT_TRUE(Domain::SPS::ConvertSPS1ToSPS21(Fixture("sps1.x01"), out, false, 2, 4, 3, 3));
    EXPECT_EQ(Bytes(out), Bytes(Fixture("sps1.sps21")));

    // Appending writes no header or comment record.
    const std::string appended = dir.File("appended.sps");
    ASSERT_TRUE(Domain::SPS::ConvertSPS1ToSPS21(Fixture("sps1.x01"), appended, true, 2, 4, 3, 3));
    const std::string expected = Bytes(Fixture("sps1.sps21"));
    // A record is 80 characters plus CR LF, so 2 * 82 skips the header and the comment record that
    // the appended file lacks.
    EXPECT_EQ(Bytes(appended), expected.substr(2 * 82));
}

TEST_F(SPSConversions, SPS1ToSPS21KeepsLinesLongerThanTheReaderWidth) {
    const std::string input = dir.File("long.x01");
    // The comment is 120 characters long and the point record has 43 more after its 80. The
    // closing "Z" and "END" show that the last bytes arrive too.
    const std::string comment = "C" + std::string(118, 'c') + "Z";
    const std::string point = "SL1001                1011E1   5 2.5  10 712.5 600000.0 6500000.0   5.0010123456";
    const std::string tail = std::string(40, 't') + "END";
    TestSupport::WriteFileBytes(input, comment + "\r\n" + point + tail + "\r\n");
    const std::string out = dir.File("long.sps");
    ASSERT_TRUE(Domain::SPS::ConvertSPS1ToSPS21(input, out, false, 2, 4, 3, 3));
    const std::string written = Bytes(out);
    EXPECT_NE(written.find("\r\n" + comment + "\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find(tail + "\r\n"), std::string::npos) << written;
}

TEST_F(SPSConversions, P190WithReceiverPositionsFirst) {
    std::string base = dir.File("out.p190");
    // The type list and the base name are passed as variables because the call changes both: the
    // list comes back in upper case, and the base becomes the name of the second receiver file.
    std::string types = "vscetzgr";
    ASSERT_TRUE(Domain::SPS::ConvertP190ToSPS(Fixture("g-first.p190"), base, types, false));
    EXPECT_EQ(types, "VSCETZGR");
    EXPECT_EQ(Bytes(dir.File("out.r01")), Bytes(Fixture("g-first.r01")));
    EXPECT_EQ(Bytes(dir.File("out.r02")), Bytes(Fixture("g-first.r02")));
    EXPECT_EQ(base, dir.File("out.r02"));

    // Without "G" and "R" in the list only the source positions are written, and without "E" the
    // EOF record ends nothing.
    std::string only = dir.File("only.p190");
    std::string source = "S";
    ASSERT_TRUE(Domain::SPS::ConvertP190ToSPS(Fixture("g-first.p190"), only, source, false));
    const std::string written = Bytes(dir.File("only.s01"));
    // Three records of 82 bytes are expected, so offsets 82 and 164 are the starts of the second
    // and third.
    ASSERT_EQ(written.size(), 3u * 82);
    EXPECT_EQ(written.substr(82, 21), "S    301.00    101.00");
    EXPECT_EQ(written.substr(164, 21), "S    302.00    102.00");
    EXPECT_FALSE(std::filesystem::exists(dir.File("only.r01")));
}

// Each failure names the file it could not read or write and why.
TEST_F(SPSConversions, FailuresNameTheFileAndTheReason) {
    const std::string missing = dir.File("missing");
    // The path treats a regular file as a folder, so creating the output fails with ENOTDIR even
    // for a user whom file permissions would not stop.
    const std::string underFile = Fixture("sps21.s01") + "/out";
    const std::string notFound = std::strerror(ENOENT);
    const std::string notFolder = std::strerror(ENOTDIR);
    struct Case {
        const char* what;
        // Every case takes the ConversionIO from the loop, so conversions with different arguments
        // share the same two checks. The lambdas capture by reference, and the paths they use live
        // until the loop is done.
        std::function<bool(Domain::SPS::ConversionIO&)> convert;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"missing SPS input", [&](auto& io) { return Domain::SPS::ConvertSPS21ToP190(missing, dir.File("a"), false, &io); },
         "Cannot open " + missing + ": " + notFound},
        {"P1/90 output under a file",
         [&](auto& io) { return Domain::SPS::ConvertSPS1ToP190(Fixture("sps21.s01"), underFile, false, &io); },
         "Cannot create " + underFile + ": " + notFolder},
        {"missing 1.0 input",
         [&](auto& io) { return Domain::SPS::ConvertSPS1ToSPS21(missing, dir.File("b"), false, 1, 4, 1, 4, &io); },
         "Cannot open " + missing + ": " + notFound},
        {"2.1 output under a file",
         [&](auto& io) { return Domain::SPS::ConvertSPS1ToSPS21(Fixture("sps1.x01"), underFile, false, 2, 4, 3, 3, &io); },
         "Cannot create " + underFile + ": " + notFolder},
        {"missing P1/90 input",
         [&](auto& io) {
             // The conversion writes back to the base name and the type list, so each needs a
             // variable of its own here.
             std::string base = dir.File("x.p190"), types = "S";
             return Domain::SPS::ConvertP190ToSPS(missing, base, types, false, &io);
         },
         "Cannot open " + missing + ": " + notFound},
        {"SPS output under a file",
         [&](auto& io) {
             // The error must name the file really opened, with its extension: ".r01" comes first
             // because this fixture has its receiver positions first.
             std::string base = underFile, types = "VSCETZGR";
             return Domain::SPS::ConvertP190ToSPS(Fixture("g-first.p190"), base, types, false, &io);
         },
         "Cannot create " + Fixture("sps21.s01") + "/out.r01: " + notFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Domain::SPS::ConversionIO io;
        EXPECT_FALSE(c.convert(io));
        EXPECT_EQ(io.Error, c.expected);
    }
}

// A full disk is told with the output's name, not the input's.
TEST_F(SPSConversions, AFullDiskIsToldWithTheOutput) {
    const std::filesystem::path disk = dir.Path() / "disk";
    std::filesystem::create_directories(disk);
    const std::string output = (disk / "t.P190").string();
    // The lambda hands back a text instead of a bool, so that the conversion's error can be
    // compared outside the small file system.
    const auto message = TestSupport::InSmallFileSystem(disk, TestSupport::SmallFileSystem::Full, [] {}, [&] {
        Domain::SPS::ConversionIO io;
        return Domain::SPS::ConvertSPS21ToP190(Fixture("sps21.s01"), output, false, &io) ? std::string("written")
                                                                                          : io.Error;
    });
    // No message means that the file system could not be set up, which says nothing about the
    // conversion, so the test is skipped and not failed.
    if (!message)
        GTEST_SKIP() << "this process may not mount a file system of its own";
    EXPECT_EQ(*message, "Cannot write " + output + ": " + std::strerror(ENOSPC));
}

// No at the question keeps the file as it is; without an asker, or with Yes, it is replaced.
TEST_F(SPSConversions, AnExistingOutputIsReplacedOnlyAfterYes) {
    const std::string out = dir.File("out.s01");
    TestSupport::WriteFileBytes(out, "mine\r\n");
    std::vector<std::string> asked;
    // No has to come first: the file must still hold "mine" when the Yes round replaces it.
    for (const bool yes : {false, true}) {
        Domain::SPS::ConversionIO io;
        io.MayReplace = [&](const std::string& path) {
            asked.push_back(path);
            return yes;
        };
        std::string base = dir.File("out.p190"), types = "S";
        EXPECT_EQ(Domain::SPS::ConvertP190ToSPS(Fixture("g-first.p190"), base, types, false, &io), yes);
        // A refusal makes the call return false without an error text. Kept is what tells it from
        // a failure, by naming the file left alone.
        EXPECT_EQ(io.Kept, yes ? "" : out);
        EXPECT_TRUE(io.Error.empty());
        EXPECT_EQ(Bytes(out) == "mine\r\n", !yes);
    }
    // The question names the file to be written, out.s01, and not the base name out.p190 that was
    // passed in.
    EXPECT_EQ(asked, (std::vector<std::string>{out, out}));
    // A file that is not there is not asked about.
    Domain::SPS::ConversionIO io;
    // This asker would refuse, so a successful conversion and an unchanged count both show that it
    // was not called.
    io.MayReplace = [&](const std::string& path) {
        asked.push_back(path);
        return false;
    };
    EXPECT_TRUE(Domain::SPS::ConvertSPS21ToP190(Fixture("sps21.s01"), dir.File("new.p190"), false, &io));
    EXPECT_EQ(asked.size(), 2u);
}

// The line number's position is checked against every line: none read fails and writes nothing,
// some read names the others.
TEST_F(SPSConversions, SPS1ToSPS21ListsLinesWithoutANumberAtThePosition) {
    const std::string input = dir.File("names.s01");
    const std::string tail = "1011E1   5 2.5  10 712.5 600000.0 6500000.0   5.0010123456";
    // Builds an 80-character point record: "S" and the name padded to 17 characters, five blanks,
    // and the 58 characters of the tail.
    const auto record = [&](const std::string& name) {
        std::string r = "S" + name;
        r.resize(17, ' ');
        return r + "     " + tail;
    };
    // LINE_001 is there twice to show that a name is listed and counted once, however many records
    // carry it.
    TestSupport::WriteFileBytes(input, record("LINE_001") + "\r\n" + record("LINE_001") + "\r\n" + record("L002") +
                                           "\r\n" + record("LX03") + "\r\n");
    const std::string out = dir.File("names.sps");
    Domain::SPS::ConversionIO io;
    // Characters 1-10 take in the letters of each name, so none of the three reads as a number.
    EXPECT_FALSE(Domain::SPS::ConvertSPS1ToSPS21(input, out, false, 1, 10, 1, 10, &io));
    EXPECT_EQ(io.Error, input + ": no line number at characters 1-10 of any source line name");
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(io.UnreadSourceLines, (std::vector<std::string>{"LINE_001", "L002", "LX03"}));

    io = {};
    // Characters 2-4 are "INE", "002" and "X03", so L002 alone gives a number. One readable line
    // is enough for the conversion to go ahead, and SourceLines still counts all three names.
    ASSERT_TRUE(Domain::SPS::ConvertSPS1ToSPS21(input, out, false, 2, 3, 1, 10, &io)) << io.Error;
    EXPECT_EQ(io.SourceLines, 3);
    EXPECT_EQ(io.UnreadSourceLines, (std::vector<std::string>{"LINE_001", "LX03"}));
    // The fourth record is the point of L002, whose "002" is written as 2.00.
    EXPECT_EQ(Bytes(out).substr(82 * 3, 11), "S      2.00");

    io = {};
    // Characters 6-8 are "001" in LINE_001, but lie past the end of the two names of four
    // characters.
    ASSERT_TRUE(Domain::SPS::ConvertSPS1ToSPS21(input, out, false, 6, 3, 1, 10, &io)) << io.Error;
    EXPECT_EQ(io.UnreadSourceLines, (std::vector<std::string>{"L002", "LX03"}));
}

}  // namespace
