#pragma once
// Databases for the geodetic window tests: the v10.019 reference database, and working databases
// that hold its rows (a copy of the file opened as a project's working database); closing windows for good.
#include <filesystem>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include "epsg/db/EPSG_DB.h"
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
