/*
 * Joins a fixed head, the table name and a filter's SQL into statement text and binds the filter's
 * values separately, so they never become part of the SQL. The existence check and the delete turn
 * exceptions into false, and the delete also keeps the reason for the caller.
 */
#include "db/SQLiteDBDao.h"

namespace DB {

SQLiteFilter SQLiteDBDao::FilterValues(const SQLiteFilter& where) {
    // The SQL is blanked because SQLiteQuery appends a filter's SQL to its own text; left in, the
    // where-clause would stand there twice.
    SQLiteFilter values = where.IsEnabled() ? where : SQLiteFilter::Disabled();
    values.SetSQL(std::string());
    return values;
}

std::string SQLiteDBDao::StatementText(const std::string& head, const SQLiteFilter& where) const {
    std::string text = head + " " + tableName_;
    if (where.IsEnabled() && !where.GetSQL().empty())
        text += " " + where.GetSQL();
    return text;
}

std::int32_t SQLiteDBDao::LastInsertId() { return connection_->ExecuteScalar("select last_insert_rowid()"); }

bool SQLiteDBDao::Exists(const SQLiteFilter& where) {
    try {
        return connection_->ExecuteScalarFiltered(StatementText("select count(*) from", where), FilterValues(where)) > 0;
    } catch (...) {
        return false;
    }
}

bool SQLiteDBDao::Failed(const std::exception& error) {
    const auto* sqlite = dynamic_cast<const SQLiteException*>(&error);
    lastError_ = sqlite && !sqlite->SQLiteMessage().empty() ? sqlite->SQLiteMessage() : error.what();
    return false;
}

bool SQLiteDBDao::Delete(const SQLiteFilter& where) {
    ClearLastError();
    try {
        SQLiteTransaction transaction(*connection_);
        auto query = connection_->PrepareQuery(StatementText("delete from", where), FilterValues(where));
        connection_->ExecutePrepared(*query);
        // The statement goes back to the pool before the transaction level ends.
        query.reset();
        return transaction.Commit();
    } catch (const std::exception& error) {
        return Failed(error);
    } catch (...) {
        return false;
    }
}

}  // namespace DB
