/*
 * Reads code-keyed EPSG tables through SQL built from the table and column names given to the
 * constructor, and groups writes so that they succeed or fail together. Most single-code lookups
 * go through QueryCode, which turns an empty result into 0, and callers treat 0 as "none". Summary
 * lists share one query builder and one reading loop. EPSGSavePoint wraps a save: it opens a
 * transaction or a nested savepoint, and undoes the work on destruction unless Release was called
 * first.
 */
#include "epsg/db/EPSGDao.h"

#include <algorithm>
#include <cctype>

#include "app/StringUtils.h"

namespace Domain::EPSG {

// The order column copies this->code_column, since the parameter of that name has already been
// moved from. This needs code_column to be declared before order_column in the class, as members
// are initialised in declaration order.
EPSG_DAO::EPSG_DAO(DB::SQLite* connection, std::string table, std::string code_column, std::string name_column,
                   std::string description_column, bool has_deprecated, int user_code_base)
    : connection(connection),
      table(std::move(table)),
      code_column(std::move(code_column)),
      name_column(std::move(name_column)),
      description_column(std::move(description_column)),
      order_column(this->code_column),
      has_deprecated(has_deprecated),
      user_code_base(user_code_base) {}

// The caller's clause is appended as it stands. Sorting is added only when the text contains
// "where" in either case, so an unfiltered list comes in whatever order SQLite yields, and a
// filter must not bring its own "order by".
std::string EPSG_DAO::GetSummarySQL(const std::string& where) const {
    const std::string deprecated_part = has_deprecated ? ", deprecated " : "";
    const std::string description_part =
        description_column.empty() ? "" : ", " + description_column + " as description ";
    std::string sql = "select " + code_column + "," + name_column + deprecated_part + description_part + " from " +
                      table + " " + where;
    std::string lower = sql;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find("where") != std::string::npos)
        sql += " order by " + code_column;
    return sql;
}

void EPSG_DAO::GetSummariesWhere(std::vector<EntitySummary>& summaries, const std::string& where,
                                 const DB::SQLiteFilter& values) {
    const std::string sql = GetSummarySQL(where);
    // Cleared before the query runs, so the caller's old entries do not survive an empty result or
    // an exception.
    summaries.clear();
    auto result = connection->QueryFiltered(sql, values);
    if (!result)
        return;
    // The deprecated flag sits in column 2 whenever a description follows in column 3.
    const bool with_description = !description_column.empty();
    // A step that fails part way is raised: a shortened list would pass for the whole table.
    std::vector<EntitySummary> read;
    // The result already stands on its first row, so the row is read before Next is called; a
    // while loop on Next would skip it.
    do {
        EntitySummary summary;
        summary.code = result->ColumnInt(0);
        summary.name = result->ColumnText(1);
        if (has_deprecated)
            summary.deprecated = result->ColumnInt(2) > 0;
        if (with_description)
            summary.description = result->ColumnText(3);
        read.push_back(std::move(summary));
    } while (result->Next());
    summaries = std::move(read);
}

void EPSG_DAO::GetAllSummaries(std::vector<EntitySummary>& summaries) { GetSummariesWhere(summaries, ""); }

void EPSG_DAO::GetSummaries(std::vector<EntitySummary>& summaries, Filter filter) {
    GetSummariesWhere(summaries, filter.GetSQL(), filter.GetBoundValues());
}

// Gives the first column of the first row. A stored code of 0 could not be told from no row at
// all.
int EPSG_DAO::QueryCode(const std::string& sql, const DB::SQLiteFilter& values) {
    auto result = connection->QueryFiltered(sql, values);
    return result ? result->ColumnInt(0) : 0;
}

// Built on first use and then kept. Names are joined into the text because SQL parameters cannot
// stand for tables or columns; the code itself stays a parameter.
const std::string& EPSG_DAO::SelectByCodeSQL() {
    if (select_by_code_sql.empty())
        select_by_code_sql = "select * from " + table + " where " + code_column + " = ?";
    return select_by_code_sql;
}

namespace {

DB::SQLiteFilter BoundCode(int code) {
    DB::SQLiteFilter bound;
    bound.AddValue(std::int32_t{code});
    return bound;
}

}  // namespace

// In an empty table the query gives 0, so no other code counts as the first.
bool EPSG_DAO::IsFirstCode(int code) {
    return QueryCode("select " + code_column + " from " + table + " order by " + code_column + " LIMIT 1") == code;
}

bool EPSG_DAO::IsLastCode(int code) {
    // For this table, codes from USER_CODE_HIGH up to and including EPSG_CRS_HIGH are left out, so
    // the last code is the highest one outside that band.
    if (table == "epsg_coordinatereferencesystem")
        return QueryCode("select " + code_column + " from " + table + " where " + code_column + " < " +
                         std::to_string(USER_CODE_HIGH) + " or " + code_column + " > " +
                         std::to_string(EPSG_CRS_HIGH) + "  order by " + code_column + " desc LIMIT 1") == code;
    return QueryCode("select " + code_column + " from " + table + " order by " + code_column + " desc LIMIT 1") ==
           code;
}

// The given code need not exist: with rows 5 and 9, both 5 and 7 lead to 9. Past the last row the
// answer is 0.
int EPSG_DAO::GetNextCode(int code) {
    return QueryCode("select " + code_column + " from " + table + " where " + code_column + " > ? order by " +
                         code_column + " LIMIT 1",
                     BoundCode(code));
}

int EPSG_DAO::GetPreviousCode(int code) {
    return QueryCode("select " + code_column + " from " + table + " where " + code_column + " < ? order by " +
                         code_column + " desc LIMIT 1",
                     BoundCode(code));
}

// Both limits are exclusive, so the user range runs from USER_CODE_LOW + 1 to USER_CODE_HIGH - 1.
int EPSG_DAO::GetLastUserCode() {
    return QueryCode("select " + code_column + " from " + table + " where " + code_column + " < " +
                     std::to_string(USER_CODE_HIGH) + " and " + code_column + " > " +
                     std::to_string(USER_CODE_LOW) + " order by " + code_column + " desc LIMIT 1");
}

// The code is only found, not reserved: a second call before the row is inserted returns the same
// one.
int EPSG_DAO::GetNextUserCode() {
    const int last = GetLastUserCode();
    if (last == 0)
        return user_code_base;
    if (last + 1 < USER_CODE_HIGH)
        return last + 1;
    // The top of the range is taken: a gap further down is the only code that overwrites nothing.
    // The lowest free code: the bottom of the range when no row holds it, else the smallest code just
    // above a taken one whose successor no row holds.
    std::string sql =
        "select ?1 where not exists (select 1 from {table} where {code} = ?1) "
        "union all "
        "select t.{code} + 1 from {table} as t "
        "where t.{code} >= ?1 and t.{code} < ?2 "
        "  and not exists (select 1 from {table} where {code} = t.{code} + 1) "
        "order by 1 limit 1";
    sql = Utils::ReplaceText(Utils::ReplaceText(sql, "{table}", table, true), "{code}", code_column, true);
    DB::SQLiteFilter range;
    range.AddValue(std::int32_t{USER_CODE_LOW + 1});
    range.AddValue(std::int32_t{USER_CODE_HIGH - 1});
    // With the lowest two codes and the top one taken, the first branch yields nothing and the
    // second gives USER_CODE_LOW + 3. The bound t < ?2 keeps the successor inside the range; a
    // full range gives 0.
    const int free_code = QueryCode(sql, range);
    if (free_code == 0)
        throw DB::SQLiteException("no free user code left in " + table);
    return free_code;
}

bool EPSG_DAO::CodeExists(int code) {
    return connection->ExecuteScalarFiltered("select count(*) from " + table + " where " + code_column + " = ?",
                                             BoundCode(code)) > 0;
}

// Observers are told one after another within this call, and an exception from one leaves those
// after it untold.
void EPSG_DAO::NotifyChanged(EntityType type) {
    for (auto* observer : observers) observer->OnEntityChanged(type);
}

}  // namespace Domain::EPSG

#include "epsg/db/EPSGEntityDao.h"

namespace Domain::EPSG {

// The depth is read before anything is opened, and the answer decides how the destructor and
// Release finish. Nested objects can share one savepoint name because SQLite resolves it to the
// most recent one, so they have to end in reverse order of creation.
EPSGSavePoint::EPSGSavePoint(DB::SQLite& connection)
    : connection(connection), outermost(connection.TransactionDepth() == 0) {
    if (outermost)
        connection.BeginTransaction();
    else
        connection.Execute("SAVEPOINT epsg_save;");
}

EPSGSavePoint::~EPSGSavePoint() {
    if (!open)
        return;
    try {
        if (outermost) {
            connection.RollbackTransaction();
            return;
        }
        // ROLLBACK TO undoes the work but leaves the savepoint on the stack, so it has to be
        // released as well. Errors are caught because an exception leaving a destructor would end
        // the program.
        connection.Execute("ROLLBACK TO epsg_save;");
        connection.Execute("RELEASE epsg_save;");
    } catch (const DB::SQLiteException&) {
        // SQLite has already undone the work when it refuses the rollback.
    }
}

bool EPSGSavePoint::Release() {
    // Cleared first, so the destructor attempts no rollback from here on, whatever the commit
    // returns or throws.
    open = false;
    if (outermost)
        return connection.EndTransaction();
    // This only merges the work into the enclosing transaction; a rollback there still undoes it,
    // even though true is returned here.
    connection.Execute("RELEASE epsg_save;");
    return true;
}

}  // namespace Domain::EPSG
