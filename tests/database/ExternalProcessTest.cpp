/*
 * Checks that import and correction settings are stored beside a project, taken over from an
 * earlier binary record, and tested before use. ExternalProcessParmsFile gets a mode and the
 * project path and forms a file name from both; Read fills the parameters and tells whether it
 * found any. It prefers the parameter file and turns to the binary one only when that is absent,
 * so the order in which files are written decides what a test gets. CheckExprocParms needs no
 * project and returns one message, or an empty text when all is well.
 */
#include "database/ExternalProcess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Domain;

TEST(ExternalProcessParmsFile, RoundTripBesideTheProject) {
    TestSupport::TempDir dir;
    const std::string project = dir.File("Survey.prj");
    ExprocParms parms;
    parms.Type = Bathymetry;
    parms.DataFilePath = "/data/bathy.txt";
    parms.Format = "XYZtdhms";
    parms.Delimited = true;
    parms.Delimiter = "\t";
    parms.StartRecord = 3;
    parms.SearchRadius = 250;
    parms.InterpolateReceivers = true;
    parms.NewVelocity = 1487.25;
    ASSERT_TRUE(ExternalProcessParmsFile(ImportBathymetryMode, project).Write(parms));
    // The project's extension is replaced by one that belongs to the mode: ".epb" for bathymetry,
    // ".epa" for the data import. Settings of different modes for one project therefore do not
    // overwrite each other.
    EXPECT_TRUE(std::filesystem::exists(dir.File("Survey.epb")));
    ExprocParms back;
    // A new object does the reading, so the values compared below have gone through the file.
    ASSERT_TRUE(ExternalProcessParmsFile(ImportBathymetryMode, project).Read(back));
    EXPECT_EQ(back.Type, Bathymetry);
    EXPECT_EQ(back.DataFilePath, "/data/bathy.txt");
    EXPECT_EQ(back.Format, "XYZtdhms");
    EXPECT_TRUE(back.Delimited);
    EXPECT_EQ(back.StartRecord, 3);
    EXPECT_EQ(back.SearchRadius, 250);
    EXPECT_TRUE(back.InterpolateReceivers);
    EXPECT_DOUBLE_EQ(back.NewVelocity, 1487.25);

    // Another mode has no file yet and leaves the defaults.
    ExprocParms other;
    EXPECT_FALSE(ExternalProcessParmsFile(ImportDataMode, project).Read(other));
    EXPECT_EQ(other.ExistingVelocity, 1500.0);
    EXPECT_EQ(other.Delimiter, ",");
}

// Without a project nothing is read or written: never the program's own settings file.
TEST(ExternalProcessParmsFile, EmptyBasePathWritesNothing) {
    ExprocParms parms;
    EXPECT_TRUE(ExternalProcessParmsFile(ImportDataMode, "").FilePath().empty());
    // A path of blanks counts as no path, just like the empty one.
    EXPECT_FALSE(ExternalProcessParmsFile(ImportDataMode, "  ").Write(parms));
    EXPECT_FALSE(ExternalProcessParmsFile(ImportDataMode, "").Read(parms));
}

// Builds a record of 556 bytes with fixed places: the format text from 0, the data path in 256
// bytes from 256, the delimiter in 11 bytes from 513. Without termination the path and delimiter
// fields are filled to their last byte, so that no NUL marks their end.
std::string OldRecord(const std::string& format, const std::string& path, bool terminated) {
    std::string record(556, '\0');
    // Each replace takes out as many bytes as it puts in. The record keeps its length that way,
    // and the offsets below stay right.
    record.replace(0, format.size(), format);
    record.replace(256, path.size(), path);
    if (!terminated) std::fill(record.begin() + 256, record.begin() + 512, 'p');
    record[512] = 1;
    // The length of 11 is needed for the NULs after the comma, which would otherwise be cut off
    // and shorten the record.
    record.replace(513, 11, terminated ? std::string(",\0\0\0\0\0\0\0\0\0\0", 11) : std::string(11, ';'));
    // The low byte comes first: 0x2C is 44, and 0x01 in the next byte adds 256.
    record[536] = 0x2C, record[537] = 0x01;  // search radius 300
    record[541] = 1;
    record[544] = 60;
    record[548] = 1;
    return record;
}

// An earlier binary file is converted once, with the letters of today's formats.
TEST(ExternalProcessParmsFile, EarlierBinaryFileConvertedOnce) {
    TestSupport::TempDir dir;
    const std::string project = dir.File("Survey.prj");
    TestSupport::WriteFileBytes(dir.File("Survey.ebp"), OldRecord("XYZ TTT DDDHHMMSS", "/data/b.txt", true));
    ExprocParms parms;
    ASSERT_TRUE(ExternalProcessParmsFile(ImportBathymetryMode, project).Read(parms));
    // XYZ keeps its capitals while the tide and time letters become small. Case has to be right
    // here, since a capital and a small letter name different fields.
    EXPECT_EQ(parms.Format, "XYZ ttt dddhhmmss");
    EXPECT_EQ(parms.DataFilePath, "/data/b.txt");
    EXPECT_TRUE(parms.Delimited);
    EXPECT_EQ(parms.Delimiter, ",");
    EXPECT_EQ(parms.SearchRadius, 300);
    EXPECT_TRUE(parms.InterpolateReceivers);
    EXPECT_FALSE(parms.InterpolateSources);
    EXPECT_EQ(parms.TideInterpLimit, 60);
    EXPECT_TRUE(parms.DepthsAreReduced);
    EXPECT_EQ(parms.NewVelocity, 1500.0);

    // The parameter file now wins: a changed earlier file is not converted again.
    TestSupport::WriteFileBytes(dir.File("Survey.ebp"), OldRecord("Q", "/other", true));
    ExprocParms again;
    ASSERT_TRUE(ExternalProcessParmsFile(ImportBathymetryMode, project).Read(again));
    EXPECT_EQ(again.DataFilePath, "/data/b.txt");
    // The second argument selects which letters are exchanged: under 0 an "i" becomes "p", under 2
    // a "z" becomes "x". Blanks and other letters stay in place, so the columns of a fixed format
    // do not move.
    EXPECT_EQ(ExternalProcessParmsFile::ConvertFormatLetters("ii x", 0), "pp x");
    EXPECT_EQ(ExternalProcessParmsFile::ConvertFormatLetters("zz", 2), "xx");
}

TEST(ExternalProcessParmsFile, ShortOrUnterminatedEarlierFilesAreSafe) {
    TestSupport::TempDir dir;
    const std::string project = dir.File("Survey.prj");
    // The first 300 of 556 bytes end inside the path field. Nothing is taken from such a record,
    // and no parameter file is written that a later Read would prefer.
    TestSupport::WriteFileBytes(dir.File("Survey.edp"), OldRecord("px", "/data/a.txt", true).substr(0, 300));
    ExprocParms parms;
    EXPECT_FALSE(ExternalProcessParmsFile(ImportDataMode, project).Read(parms)) << "a short file is refused";
    EXPECT_FALSE(std::filesystem::exists(dir.File("Survey.epa")));

    TestSupport::WriteFileBytes(dir.File("Survey.edt"), OldRecord("zz", "", false));
    ASSERT_TRUE(ExternalProcessParmsFile(TideCorrectionMode, project).Read(parms));
    EXPECT_EQ(parms.DataFilePath, std::string(256, 'p')) << "a text without NUL ends at its field";
    EXPECT_EQ(parms.Delimiter, std::string(11, ';'));
    EXPECT_EQ(parms.Format, "xx");
}

// The window's checks in order; the first failing one is the only one reported.
TEST(ExternalProcessParms, Checks) {
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.File("tide.txt"), "2001 306 06 24 09 1.5\n");
    // One set of parameters is changed step by step, so each check also sees what the steps before
    // it have left behind.
    ExprocParms parms;
    parms.DataFilePath = dir.File("tide.txt");
    EXPECT_EQ(CheckExprocParms(parms, ImportDataMode), "");
    EXPECT_EQ(CheckExprocParms(parms, ImportBathymetryMode), "Search radius must be greater than 1");
    parms.SearchRadius = 1;
    EXPECT_EQ(CheckExprocParms(parms, ImportBathymetryMode), "");
    parms.Attribute = -1;
    EXPECT_EQ(CheckExprocParms(parms, ImportDataMode), "Select attribute");
    parms.Attribute = 0;
    parms.Operation = -1;
    EXPECT_EQ(CheckExprocParms(parms, ImportDataMode), "Select Operation");
    // Operation is still -1 from the step before, yet the tide correction does not complain:
    // attribute and operation are checked for the import only, velocities when their correction is
    // switched on.
    parms.ApplyVelocityCorrection = true;
    parms.ExistingVelocity = 0;
    EXPECT_EQ(CheckExprocParms(parms, TideCorrectionMode), "Velocities must be greater than 0");
    parms.ApplyTideCorrection = true;
    EXPECT_EQ(CheckExprocParms(parms, TideCorrectionMode), "Velocities must be greater than 0");
    parms.ExistingVelocity = 1500;
    EXPECT_EQ(CheckExprocParms(parms, TideCorrectionMode), "");
    parms.DataFilePath = dir.File("missing.txt");
    EXPECT_EQ(CheckExprocParms(parms, TideCorrectionMode), "Data file does not exist:\n\n" + dir.File("missing.txt"));
    parms.ApplyTideCorrection = false;
    EXPECT_EQ(CheckExprocParms(parms, TideCorrectionMode), "") << "no tide, no data file needed";
}

}  // namespace
