#pragma once
// Base of the table access objects of an EPSG database: summary listings, record-to-record
// navigation, user codes and code tests, on the table's name and key columns alone.
#include <string>
#include <vector>

#include "db/SQLiteWrapper.h"
#include "epsg/db/EPSGFilters.h"
#include "epsg/EntityTypes.h"

namespace Domain::EPSG {

class EPSG_DAO_Observer {
public:
    // Entities of the type were saved or deleted through a DAO.
    virtual void OnEntityChanged(EntityType type) = 0;

protected:
    ~EPSG_DAO_Observer() = default;
};

// The user range: codes above USER_CODE_LOW and below USER_CODE_HIGH.
inline constexpr int USER_CODE_LOW = 32999;
inline constexpr int USER_CODE_HIGH = 60000000;
// CRS codes from here to EPSG_CRS_HIGH belong to the dataset but are not "last" in navigation.
inline constexpr int EPSG_CRS_HIGH = 70000000;

class EPSG_DAO {
public:
    // The connection is the database's; the DAO never closes it.
    EPSG_DAO(DB::SQLite* connection, std::string table, std::string code_column, std::string name_column,
             std::string description_column, bool has_deprecated, int user_code_base);
    virtual ~EPSG_DAO() = default;
    EPSG_DAO(const EPSG_DAO&) = delete;
    EPSG_DAO& operator=(const EPSG_DAO&) = delete;

    virtual void ClearCache() = 0;
    // The summary query; a where text that contains "where" adds ordering by code.
    virtual std::string GetSummarySQL(const std::string& where) const;

    // The where text may hold "?" placeholders for the values bound.
    void GetSummariesWhere(std::vector<EntitySummary>& summaries, const std::string& where,
                           const DB::SQLiteFilter& values = DB::SQLiteFilter());
    void GetAllSummaries(std::vector<EntitySummary>& summaries);
    void GetSummaries(std::vector<EntitySummary>& summaries, Filter filter);

    bool IsFirstCode(int code);
    bool IsLastCode(int code);
    // 0 when there is none.
    int GetNextCode(int code);
    int GetPreviousCode(int code);

    int GetUserCodeBase() const { return user_code_base; }
    // The highest code of the user range, 0 when none.
    int GetLastUserCode();
    int GetNextUserCode();
    bool CodeExists(int code);

    void EnableCache() { caching_enabled = true; }
    void DisableCache() { caching_enabled = false; }
    bool IsCacheEnabled() const { return caching_enabled; }
    void AddObserver(EPSG_DAO_Observer* observer) { observers.push_back(observer); }
    void NotifyChanged(EntityType type);

    DB::SQLite* GetConnection() const { return connection; }
    const std::string& GetTable() const { return table; }
    const std::string& GetCodeColumn() const { return code_column; }
    const std::string& GetOrderColumn() const { return order_column; }

protected:
    void SetOrderColumn(const std::string& column) { order_column = column; }
    // Column 0 of the first row as int; 0 without a row.
    int QueryCode(const std::string& sql, const DB::SQLiteFilter& values = DB::SQLiteFilter::Disabled());
    // "select * from <table> where <code column> = ?", built once: the same text for every code lets
    // the connection reuse one prepared statement.
    const std::string& SelectByCodeSQL();

    DB::SQLite* connection;
    std::string table;
    std::string code_column;
    std::string name_column;
    std::string description_column;
    std::string order_column;
    bool has_deprecated;
    int user_code_base;
    bool caching_enabled = true;
    std::vector<EPSG_DAO_Observer*> observers;

private:
    std::string select_by_code_sql;
};

}  // namespace Domain::EPSG
