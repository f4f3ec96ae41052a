// The open project's module data: its working geodetic database, the CRS it keeps, the stored QC
// results and current data a load attaches, and what the main window does with them.
#include "db/QCDBManager.h"
#include "domain/SPSFileData.h"
#include "epsg/db/EPSGModuleData.h"
#include "epsg/db/EPSG_DB.h"
#include "main/MainTestSupport.h"
#include "project/ModuleData.h"
#include "project/OpenProjectState.h"

#include <QStatusBar>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(ModuleData, OpensAndCreatesTheWorkingDatabaseAndClosesItBeforeTheNext) {
    TestSupport::TempDir dir;
    Domain::ModuleData data;
    const std::string first = dir.File("A/Database/A.gpf");
    ASSERT_TRUE(data.Open(first, 0, dir.Path().string())) << data.GetErrorText();
    EXPECT_TRUE(fs::exists(first));
    ASSERT_NE(data.GetWorkingDB(), nullptr);
    EXPECT_TRUE(data.GetWorkingDB()->IsV10Model());
    // A project without a CRS keeps none: no CRS of the database is picked for it.
    EXPECT_EQ(data.GetProjectCRSCode(), 0);
    EXPECT_EQ(data.GetEPSGModuleData()->GetProjectedCRS(), nullptr);
    EXPECT_EQ(data.GetEPSGModuleData()->GetErrorText().find("projected CRS"), std::string::npos);

    const std::string second = dir.File("B/Database/B.gpf");
    ASSERT_TRUE(data.Open(second, 0, dir.Path().string()));
    EXPECT_EQ(data.GetWorkingDB()->GetPath(), second);
    data.Release();
    EXPECT_FALSE(data.IsOpen());
    EXPECT_EQ(data.GetWorkingDB(), nullptr);
}

TEST(ModuleData, AWorkingDatabaseThatCannotBeMadeGivesNoCRSAndFailingConversions) {
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.File("plain"), "x");
    Domain::ModuleData data;
    const std::string path = dir.File("plain/Database/P.gpf");
    EXPECT_FALSE(data.Open(path, 32631, dir.Path().string()));
    EXPECT_NE(data.GetErrorText().find(dir.File("plain")), std::string::npos) << data.GetErrorText();
    EXPECT_FALSE(data.IsOpen());
    EXPECT_EQ(data.GetProjectCRSCode(), 0);
    double e = 7.0, n = 8.0, lat = 1.0, lon = 2.0;
    EXPECT_FALSE(data.GeographicToGrid(0.5, 0.1, e, n));
    EXPECT_FALSE(data.GridToGeographic(500000.0, 6000000.0, lat, lon));
    EXPECT_EQ(e, 7.0);
    EXPECT_EQ(n, 8.0);
    EXPECT_EQ(lat, 1.0);
    EXPECT_EQ(lon, 2.0);
    // A code the working database does not hold is kept, never swapped for another.
    ASSERT_TRUE(data.Open(dir.File("Q/Database/Q.gpf"), 32631, dir.Path().string()));
    EXPECT_EQ(data.GetProjectCRSCode(), 32631);
    EXPECT_FALSE(data.GeographicToGrid(0.5, 0.1, e, n));
}

TEST(ModuleData, StoredResultsAndCurrentDataComeFromTheProjectsQCDatabase) {
    TestSupport::TempDir dir;
    Domain::ModuleData data;
    App::OpenProjectState::FileSlots files(4);
    // No files: the QC database is still opened (and made) and closed.
    EXPECT_TRUE(data.ReadQCResults({{&files, 0}}, 0, 14, dir.Path().string()));
    EXPECT_TRUE(fs::exists(dir.Path() / "Database"));
    for (std::size_t i = 0; i < 2; ++i) {
        files[i].loaded = true;
        files[i].name = "F" + std::to_string(i);
    }
    struct Case {
        std::size_t unread;
        std::string message;
    } cases[] = {
        {0, "as given"},
        {1, "Read current data for lines: 1 files with no data"},
        {2, "Read current data for lines: 2 files with no data"},
    };
    for (const Case& c : cases) {
        // The loaded files are read together, in one call.
        std::vector<std::vector<std::string>> asked;
        data.SetCurrentLinesReader([&](DB::QCDBManager&, const std::vector<Domain::SPS::TFileData*>& read) {
            asked.emplace_back();
            for (const auto* file : read) asked.back().push_back(file->name);
            return c.unread;
        });
        std::string message = "as given";
        EXPECT_TRUE(data.ReadCurrentData(files, 3, dir.Path().string(), message));
        EXPECT_EQ(asked, (std::vector<std::vector<std::string>>{{"F0", "F1"}}));
        EXPECT_EQ(message, c.message);
    }
    std::string message = "as given";
    EXPECT_TRUE(data.ReadCurrentData(files, 0, dir.Path().string(), message));
    EXPECT_EQ(message, "as given");
}

TEST(ModuleData, TheMainWindowOpensItWithTheProjectAndSavesNoCRSItDoesNotHave) {
    MainTest::MainFixture f;
    f.DropDemoCRS();
    f.StartDemo();
    EXPECT_TRUE(fs::exists(f.demo / "Database" / "Demo.gpf"));
    EXPECT_TRUE(f.main->Session().GetModuleData().IsOpen());
    EXPECT_EQ(f.main->statusBar()->currentMessage().toStdString(), "No project CRS is set");
    // The load attached the stored comparison values: none stored yet, so the points hold none and
    // read as no value.
    Domain::SPS::TLineData& first = App::ProjectState().SFileData[0].lines[0];
    EXPECT_TRUE(first.points[0].compareValues().empty());
    EXPECT_EQ(first.GetCompareValue(0, 11), Domain::SPS::NoValue);
    ASSERT_TRUE(f.main->SaveProject());
    EXPECT_EQ(Settings().GetProjectCRSCode(), 0);

    // A project whose folder cannot hold its database says so and keeps no CRS.
    TestSupport::WriteFileBytes(f.dir.File("plain"), "x");
    App::ProjectState().ProjParms.DIR = f.dir.File("plain");
    ASSERT_TRUE(f.main->SaveProject());
    ASSERT_TRUE(f.main->OpenProject(f.prj));
    ASSERT_FALSE(f.Errors().empty());
    EXPECT_NE(f.Errors().back().find("working geodetic database"), std::string::npos);
    EXPECT_FALSE(f.main->Session().GetModuleData().IsOpen());
}

}  // namespace
