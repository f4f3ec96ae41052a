/*
 * Runs the tide, datum and velocity corrections on small SPS files in temporary folders and
 * compares what is written byte by byte. Tides are read first by ReadTides, then passed with the
 * chosen corrections to CorrectSPSFiles, whose result feeds the message shown at the end. A
 * corrected file is written beside its input with "_corrected" in its name, and the input stays as
 * it was. When a value does not fit its fixed columns, or a setting cannot be used, the file is
 * refused and no output remains.
 */
#include "main/UtilBathymetry.h"

#include "UtilTestSupport.h"
#include "app/DateUtils.h"
#include "database/ExternalProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace MainUtil;
using UtilTest::Bytes;

// With these values a depth loses 2.0 for the datum and is then scaled by 1530 / 1500 = 1.02. The
// year is fixed so that the outcome does not depend on the day the test runs.
BathyParms AllCorrections() {
    BathyParms parms;
    parms.ApplyTide = true;
    parms.ApplyDatum = true;
    parms.ExistingDatum = 2.0;
    parms.NewDatum = 0.0;
    parms.ApplyVelocity = true;
    parms.ExistingVelocity = 1500.0;
    parms.NewVelocity = 1530.0;
    parms.CurrentYear = 2014;
    return parms;
}

// The fixture's tide file: fixed columns after a heading line.
Domain::ExdatParms TideFile(const std::string& path, const std::string& format = "yyyy-MM-dd hh:mm:ss xxxx") {
    Domain::ExdatParms parms;
    parms.DataFilePath = path;
    parms.Format = format;
    // Reading starts at the second line, past the heading.
    parms.StartRecord = 2;
    return parms;
}

TEST(UtilBathymetry, TideDatumAndVelocityOnAFixture) {
    TestSupport::TempDir dir;
    const std::string input = UtilTest::CopyFixture(dir, "bathy.s01");
    std::vector<TideRecord> tides;
    std::vector<std::string> errors;
    ASSERT_TRUE(ReadTides(TideFile(UtilTest::Fixture("tide.txt").string()), tides, errors));
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(tides.size(), 2u);
    // The second record lies exactly 60 s, the limit, from a tide and takes it. The third lies 120 s
    // from the nearest tide: it keeps its elevation, and the empty line before it does not end the pass.
    const BathyRunResult result = CorrectSPSFiles({input}, AllCorrections(), tides, nullptr, nullptr, nullptr);
    // A record without a tide near enough is no error: the file still counts as processed, and
    // only the message tells of it.
    EXPECT_TRUE(result.Errors.empty());
    EXPECT_EQ(result.Processed, 1);
    EXPECT_EQ(Bytes(dir.Path() / "bathy_corrected.s01"), Bytes(UtilTest::Fixture("bathy_corrected.s01")));
    EXPECT_EQ(Bytes(input), Bytes(UtilTest::Fixture("bathy.s01")));
    bool warning = false;
    // The proposed 120 is the distance in seconds of the record that found no tide within the
    // limit of 60.
    EXPECT_EQ(BathyRunMessage(result, warning),
              "1 files processed.\n\nA new tidal value was not found for 1 record.\n\nTry increasing the maximum "
              "time difference to 120.");
    EXPECT_TRUE(warning);
}

// Two digits up to 68 belong to the 2000s and from 69 on to the 1900s. Anything from 100 up is
// taken as written, so 114 stays 114 and does not become 2014.
TEST(UtilBathymetry, TwoDigitYearsPivotAndLongYearsStandAsWritten) {
    struct Case {
        int field, year;
    };
    for (const Case& c : {Case{0, 2026}, Case{14, 2014}, Case{68, 2068}, Case{69, 1969}, Case{99, 1999},
                          Case{100, 100}, Case{114, 114}, Case{2014, 2014}})
        EXPECT_EQ(RecordYear(c.field, 2026), c.year) << c.field;
}

// One revision 1.0 record whose water depth and elevation are given.
std::string Rev10Record(const char* depth, const char* elevation) {
    // Everything stands in fixed columns: depth has to be four characters and elevation six, which
    // puts them in columns 43-46 and 66-71 of an 80 column record.
    return "S5001            " "   101.01E1   0 5.0   012" + std::string(depth) + " 450262.5 6199825.0" +
           std::string(elevation) + "349080000";
}

TEST(UtilBathymetry, DepthsAreWrittenInTheirFieldOrTheFileIsRefused) {
    struct Case {
        const char* depth;
        double existingDatum;
        const char* written;  // null: refused
    };
    // The second case gives (99.9 + 21) × 1.02 = 123.3, too wide with its decimal, so 123 is
    // written. The last gives (99.9 + 9900) × 1.02 = 10199.9, which needs five columns even
    // without one.
    const Case cases[] = {
        {"50.0", 2.0, "49.0"},   // (50 - 2) / 1500 × 1530 = 48.96
        {"99.9", -21.0, " 123"},  // above 99.94 the whole metres are written
        {" 0.0", 9.9, "-9.9"},
        {" 0.0", 10.0, nullptr},  // -10.2 needs five columns
        {"99.9", -9900.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        TestSupport::TempDir dir;
        const std::string input = dir.File("d.s01");
        const std::string record = Rev10Record(c.depth, "  11.5");
        ASSERT_EQ(record.size(), 80u);
        TestSupport::WriteFileBytes(input, "H00 SPS format version num.     SPS001\n" + record + "\n");
        BathyParms parms;
        parms.ApplyDatum = parms.ApplyVelocity = true;
        parms.ExistingDatum = c.existingDatum;
        // The "-9.9" case keeps the velocity at 1500, a factor of 1. With 1530 it would become
        // -10.1 and no longer fit four columns.
        parms.NewVelocity = c.written && std::string(c.written) == "-9.9" ? 1500.0 : 1530.0;
        const BathyRunResult result = CorrectSPSFiles({input}, parms, {}, nullptr, nullptr, nullptr);
        const fs::path output = dir.Path() / "d_corrected.s01";
        if (!c.written) {
            EXPECT_EQ(result.Processed, 0);
            ASSERT_EQ(result.Errors.size(), 1u);
            EXPECT_NE(result.Errors[0].find(input), std::string::npos) << result.Errors[0];
            // The message has to name both the file and the columns, so the user can find the
            // record.
            EXPECT_NE(result.Errors[0].find("columns 43-46"), std::string::npos) << result.Errors[0];
            EXPECT_FALSE(fs::exists(output));
            continue;
        }
        ASSERT_EQ(result.Processed, 1) << (result.Errors.empty() ? "" : result.Errors[0]);
        const std::string bytes = Bytes(output);
        std::string expected = record;
        // Offset 42, counted from zero, is column 43. Nothing but the depth may differ from the
        // input record.
        expected.replace(42, 4, c.written);
        // The input ends its lines with a line feed alone, the output with both characters.
        // Searching with them on both sides proves that the record is a whole line.
        EXPECT_NE(bytes.find("\r\n" + expected + "\r\n"), std::string::npos) << bytes;
    }
}

// The velocity correction divides by the existing velocity, so zero cannot be used.
// CheckBathyParms answers with a message, and CorrectSPSFiles refuses by itself even if nobody
// asked for that check.
TEST(UtilBathymetry, AVelocityOfZeroOrAnElevationTooWideIsRefused) {
    BathyParms zero;
    zero.ApplyVelocity = true;
    zero.ExistingVelocity = 0.0;
    EXPECT_FALSE(CheckBathyParms(zero).empty());
    TestSupport::TempDir dir;
    const std::string input = UtilTest::CopyFixture(dir, "bathy.s01");
    BathyRunResult result = CorrectSPSFiles({input}, zero, {}, nullptr, nullptr, nullptr);
    EXPECT_EQ(result.Processed, 0);
    EXPECT_FALSE(fs::exists(dir.Path() / "bathy_corrected.s01"));

    BathyParms tide;
    tide.ApplyTide = true;
    tide.CurrentYear = 2014;
    // One tide at 08:00 on 15 December 2014. With its decimal 12345.0 is seven characters, one
    // more than the elevation field holds.
    result = CorrectSPSFiles({input}, tide, {{Utils::EncodeDate(2014, 12, 15) + 8 / 24.0, 12345.0}}, nullptr, nullptr, nullptr);
    ASSERT_EQ(result.Errors.size(), 1u);
    EXPECT_NE(result.Errors[0].find("columns 66-71"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.Path() / "bathy_corrected.s01"));
}

TEST(UtilBathymetry, TideFileFailuresAreReported) {
    TestSupport::TempDir dir;
    std::vector<TideRecord> tides;
    std::vector<std::string> errors;
    EXPECT_FALSE(ReadTides(TideFile(dir.File("none.txt")), tides, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("none.txt"), std::string::npos) << errors[0];

    // A tide is found by time: a format without one is refused before reading.
    errors.clear();
    // Cleared before this call so that the count below covers its errors alone. The blanks in the
    // format keep the value in the same columns as the normal one, leaving the absent time as the
    // only difference.
    const std::string fixture = UtilTest::Fixture("tide.txt").string();
    EXPECT_FALSE(ReadTides(TideFile(fixture, "                    xxxx"), tides, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("needs a time"), std::string::npos);

    // The window's other settings, its chosen corrections, come across as they are.
    Domain::ExprocParms chosen;
    chosen.ApplyTideCorrection = true;
    chosen.TideInterpLimit = 90;
    chosen.ApplyDatumCorrection = true;
    chosen.ExistingDatum = 2.5;
    const BathyParms parms = BathyParmsFrom(chosen);
    EXPECT_TRUE(parms.ApplyTide && parms.ApplyDatum && !parms.ApplyVelocity);
    // The limit goes over unchanged as seconds, and a correction not chosen stays off.
    EXPECT_EQ(parms.TideLimitSeconds, 90);
    EXPECT_DOUBLE_EQ(parms.ExistingDatum, 2.5);
}

}  // namespace
