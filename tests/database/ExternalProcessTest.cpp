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
    EXPECT_TRUE(std::filesystem::exists(dir.File("Survey.epb")));
    ExprocParms back;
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
    EXPECT_FALSE(ExternalProcessParmsFile(ImportDataMode, "  ").Write(parms));
    EXPECT_FALSE(ExternalProcessParmsFile(ImportDataMode, "").Read(parms));
}

TEST(ExternalProcessParms, Checks) {
    ExprocParms parms;
    parms.DataFilePath = "/data/tide.txt";
    EXPECT_EQ(CheckExprocParms(parms, ImportDataMode), "");
    EXPECT_EQ(CheckExprocParms(parms, ImportBathymetryMode), "Search radius must be greater than 1");
    parms.ApplyVelocityCorrection = true;
    parms.ExistingVelocity = 0;
    EXPECT_EQ(CheckExprocParms(parms, TideCorrectionMode), "Velocities must be greater than 0");
    parms.ExistingVelocity = 1500;
    EXPECT_EQ(CheckExprocParms(parms, TideCorrectionMode), "");
    parms.DataFilePath.clear();
    EXPECT_EQ(CheckExprocParms(parms, ImportDataMode), "Specify the data file");
}

}  // namespace
