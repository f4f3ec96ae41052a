#pragma once
// Databases in memory for the EPSG database tests.
#include "db/SQLiteWrapper.h"
#include "epsg/db/EPSGSchema.h"
#include "epsg/db/EPSG_DB.h"

#include <memory>
#include <string>

namespace EPSGTest {

// A working EPSG database that lives in memory only.
inline std::unique_ptr<Domain::EPSG::EPSG_DB> InMemory() {
    return std::make_unique<Domain::EPSG::EPSG_DB>(Domain::EPSG::EPSG_DB_WORKING, "", "", true, false);
}

// The rows of a table, or those of its rows that meet `where`.
inline int Count(Domain::EPSG::EPSG_DB& db, const std::string& table, const std::string& where = "") {
    return db.GetConnection()->ExecuteScalar("select count(*) from " + table + (where.empty() ? "" : " where " + where));
}

// A bare SQLite database in memory holding the EPSG tables, empty.
inline std::unique_ptr<DB::SQLite> NewDatabase() {
    auto db = std::make_unique<DB::SQLite>(":memory:", DB::SQLite::ReadWrite);
    db->ExecuteUTF8(Domain::EPSG::SchemaScript());
    return db;
}

}  // namespace EPSGTest
