#pragma once
// Databases for the geodetic window tests: the v10.019 reference database, and working databases
// that hold its rows (a copy of the file opened as a project's working database); closing windows for good.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include "app/Definitions.h"
#include "epsg/CoordRefSys.h"
#include "epsg/db/EPSG_DB.h"
#include "epsg/db/ProjectionFromCRS.h"
#include "epsg/projections/Projection.h"
#include "support/TestSupport.h"

namespace GeoWin {

inline std::unique_ptr<Domain::EPSG::EPSG_DB> OpenReference() {
    const std::string path = TestSupport::ReferenceDatabasePath();
    if (path.empty())
        return nullptr;
    return Domain::EPSG::EPSG_DB::CreateReference(path, std::filesystem::path(path).parent_path().string());
}

// The reference rows in a working database of the folder (named "working.db" unless told).
inline std::unique_ptr<Domain::EPSG::EPSG_DB> WorkingFromReference(const TestSupport::TempDir& dir,
                                                                   const std::string& name = "working.db") {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (reference.empty())
        return nullptr;
    const std::string path = dir.File(name);
    std::filesystem::copy_file(reference, path, std::filesystem::copy_options::overwrite_existing);
    auto db = Domain::EPSG::EPSG_DB::CreateWorking(path, dir.Path().string(), false);
    if (db->IsInError())
        return nullptr;
    return db;
}

// The grid point PROJ's cs2cs gives for a longitude and latitude (degrees) on the Airy ellipsoid in
// the "+proj=..." definition; false when cs2cs is not installed or says nothing readable.
inline bool ProjAiryGrid(double longitude, double latitude, const std::string& definition, double& e, double& n) {
    if (TestSupport::CommandOutput("command -v cs2cs").empty())
        return false;
    char input[64];
    std::snprintf(input, sizeof input, "%.9f %.9f", longitude, latitude);
    const std::string out = TestSupport::CommandOutput("echo '" + std::string(input) +
                                                       "' | cs2cs -f %.6f +proj=longlat +ellps=airy +to " + definition +
                                                       " +ellps=airy");
    return std::sscanf(out.c_str(), "%lf %lf", &e, &n) == 2;
}

// A CRS made with the Transverse Mercator values of the wizard tests (origin 49N 2W, scale
// 0.9996012717, false origin 400000 -100000) on OSGB 1936 projects a point in England as PROJ does.
inline void ExpectTestGridLikeProj(const Domain::EPSG::CoordRefSys& crs) {
    std::string message;
    const auto projection = Domain::EPSG::CreateProjection(&crs, message);
    ASSERT_NE(projection, nullptr) << message;
    double e = 0, n = 0;
    ASSERT_TRUE(projection->GeographicToGrid(52.5 * DEG_TO_RAD, -1.5 * DEG_TO_RAD, e, n));
    double pe = 0, pn = 0;
    if (!ProjAiryGrid(-1.5, 52.5, "+proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000", pe, pn))
        GTEST_SKIP() << "cs2cs (proj-bin) not installed";
    EXPECT_NEAR(e, pe, 1e-3);
    EXPECT_NEAR(n, pn, 1e-3);
}

// Deletes the windows that closed, as the event loop would.
inline void Flush() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace GeoWin

#define GEOWIN_NEED(db)                                                    \
    if (!(db))                                                             \
    GTEST_SKIP() << "EPSG reference database not available"

// A test on a working database that holds the reference rows, in a folder of its own.
class WorkingDBTest : public ::testing::Test {
protected:
    void SetUp() override {
        working = GeoWin::WorkingFromReference(dir);
        GEOWIN_NEED(working);
    }
    TestSupport::TempDir dir;
    std::unique_ptr<Domain::EPSG::EPSG_DB> working;
};
