#pragma once
// Base of every table access object: the table's name and the database's connection, with the
// helpers every table shares. Where-clauses are filters: a constant "where ..." text with bound
// values, no ordering (the access objects add their own).
#include "db/SQLiteWrapper.h"

#include <cstdint>
#include <exception>
#include <string>

namespace DB {

class SQLiteDBDao {
public:
    explicit SQLiteDBDao(std::string tableName) : tableName_(std::move(tableName)) {}
    virtual ~SQLiteDBDao() = default;
    SQLiteDBDao(const SQLiteDBDao&) = delete;
    SQLiteDBDao& operator=(const SQLiteDBDao&) = delete;

    void SetConnection(SQLite* connection) { connection_ = connection; }
    SQLite* Connection() const { return connection_; }
    const std::string& TableName() const { return tableName_; }

    // Raises SQLiteException.
    std::int32_t LastInsertId();
    // A row matches the where-clause (disabled filter: the table has any row); false on failure.
    bool Exists(const SQLiteFilter& where);
    // Deletes the matching rows in a transaction level of its own; false on failure, which marks an
    // enclosing transaction as failed.
    bool Delete(const SQLiteFilter& where);
    // Why the last write of this object failed, in SQLite's words ("database or disk is full");
    // empty after a write that succeeded.
    const std::string& LastError() const { return lastError_; }

protected:
    // "<head> <table> <where>" as statement text; the filter's values are bound separately.
    std::string StatementText(const std::string& head, const SQLiteFilter& where) const;
    // The filter's values without its SQL, which StatementText has put into the text.
    static SQLiteFilter FilterValues(const SQLiteFilter& where);
    // Keeps the reason of a failed write for LastError; always false.
    bool Failed(const std::exception& error);
    void ClearLastError() { lastError_.clear(); }

private:
    std::string tableName_;
    SQLite* connection_ = nullptr;
    std::string lastError_;
};

// Access to several tables joined; no database of the program has one yet.
class SQLiteDBJoinDao {
public:
    virtual ~SQLiteDBJoinDao() = default;
};

}  // namespace DB
