#pragma once
// The reference dataset opened once per test program, and empty user and working databases in a
// scratch folder per test.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "epsg/db/EPSG_DB.h"
#include "epsg/manager/ManagerDaos.h"
#include "support/TestSupport.h"

namespace ManagerTest {

using namespace Domain::EPSG;

// Null when the dataset is not there; the reference database is opened read only.
inline EPSG_DB* Reference() {
    static std::unique_ptr<EPSG_DB> reference = [] {
        const std::string path = TestSupport::ReferenceDatabasePath();
        if (path.empty())
            return std::unique_ptr<EPSG_DB>();
        auto db = EPSG_DB::CreateReference(path, std::filesystem::path(path).parent_path().string());
        return db->IsInError() ? std::unique_ptr<EPSG_DB>() : std::move(db);
    }();
    return reference.get();
}

// The whole database as SQL text, as the sqlite3 shell writes it. A dump without the schema is a
// failure: two empty dumps would make every before-and-after comparison pass.
inline std::string Dump(const std::string& path) {
    const std::string command = "sqlite3 '" + path + "' .dump";
    const std::string text = TestSupport::RunCommand(command).output;
    EXPECT_NE(text.find("CREATE TABLE"), std::string::npos) << "no dump of " << path << " (is sqlite3 installed?)";
    return text;
}

inline int Count(EPSG_DB& db, const std::string& sql) { return db.GetConnection()->ExecuteScalar(sql); }

// A bare CRS row, for reference loops and other shapes the windows cannot build.
inline CoordRefSysPtr AddCRS(EPSG_DB& db, int code, const std::string& name, int kind, int base_crs = 0,
                             int horizontal_crs = 0) {
    auto crs = std::make_shared<CoordRefSys>();
    crs->coord_ref_sys_code = code;
    crs->coord_ref_sys_name = name;
    crs->coord_ref_sys_kind = kind;
    crs->base_crs_code = base_crs;
    crs->cmpd_horizcrs_code = horizontal_crs;
    return db.GetCoordRefSysDAO()->Add(crs);
}

class DatabasesTest : public ::testing::Test {
protected:
    void SetUp() override {
        user = EPSG_DB::CreateUser(dir.File("user.db"), dir.Path().string(), false);
        working = EPSG_DB::CreateWorking(dir.File("working.db"), dir.Path().string(), false);
        ASSERT_FALSE(user->IsInError()) << user->GetErrorText();
        ASSERT_FALSE(working->IsInError()) << working->GetErrorText();
    }
    // For tests that need the dataset.
    bool NeedReference() {
        reference = Reference();
        return reference != nullptr;
    }

    TestSupport::TempDir dir;
    EPSG_DB* reference = nullptr;
    std::unique_ptr<EPSG_DB> user;
    std::unique_ptr<EPSG_DB> working;
};

#define NEED_REFERENCE()                                           \
    do {                                                           \
        if (!NeedReference()) GTEST_SKIP() << "no EPSG reference database"; \
    } while (0)

}  // namespace ManagerTest
