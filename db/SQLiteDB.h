#pragma once
// A database file made ready for use: folder created, one connection opened, the program's pragmas
// set, the schema of the derived database created and its version stamped, and the database's table
// access objects owned. Reports its own failures in its error list instead of raising.
#include "app/ModuleErrorHandler.h"
#include "db/SQLiteDBDao.h"
#include "db/SQLiteWrapper.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DB {

class SQLiteDB : public App::ModuleErrorHandler {
public:
    // Mode 0 read-write (creates a missing file), 1 read-only. An invalid mode or a failed open raises
    // the connection's SQLiteException.
    SQLiteDB(const std::string& path, int mode);
    virtual ~SQLiteDB();
    SQLiteDB(const SQLiteDB&) = delete;
    SQLiteDB& operator=(const SQLiteDB&) = delete;

    const std::string& Path() const { return path_; }
    // Null when the constructor refused the path.
    SQLite* Connection() const { return connection_.get(); }
    // Also true without a connection.
    bool IsReadOnly() const;

    // Rollback journal on disk with full syncs, foreign keys, cache and time-outs; for a read-only
    // connection only the time-outs and the cache.
    void SetPragmas();
    // The write-ahead journal with normal syncs, for a file whose schema is current: a file it cannot
    // use or upgrade is never switched.
    void UseWriteAheadJournal();
    // False (0) instead of an exception, and without a connection.
    bool Execute(const std::string& sql);
    bool ExecuteUTF8(const std::string& sql);
    std::int32_t ExecuteScalar(const std::string& sql);
    std::int32_t GetUserVersion();

    void AddSchemaStatement(const std::string& text) { schema_.push_back(text); }
    // Runs every schema text and stamps the version in one transaction; when any text fails nothing
    // of it is kept and the version stays. False when the schema was not created.
    bool CreateSchema(std::int32_t version);

    // Need the connection; exceptions pass. See SQLite for the nesting.
    void BeginTransaction() { connection_->BeginTransaction(); }
    bool EndTransaction() { return connection_->EndTransaction(); }
    void RollbackTransaction() { connection_->RollbackTransaction(); }

    // The database owns the object from now on; it gets the connection.
    template <class T>
    T* AddDao(std::unique_ptr<T> dao) {
        T* raw = dao.get();
        raw->SetConnection(connection_.get());
        daos_.push_back(std::move(dao));
        return raw;
    }

protected:
    // Every schema text in order, inside whatever transaction the caller holds; each failing text is
    // reported as "Unable to create schema part (1), " and its index. False when any failed.
    bool RunSchemaStatements();

private:
    std::string path_;
    std::unique_ptr<SQLite> connection_;
    std::vector<std::unique_ptr<SQLiteDBDao>> daos_;
    std::vector<std::unique_ptr<SQLiteDBJoinDao>> joinDaos_;
    std::vector<std::string> schema_;
};

}  // namespace DB
