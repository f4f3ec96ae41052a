#pragma once
// The program's layer over the SQLite C interface: one connection, prepared statements with
// positional binding, results with typed column readers, where-clause filters whose values are
// always bound, and the one exception type of the layer. SQL and values are UTF-8 throughout.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace DB {

class StatementPool;

// A date-time as a day-based real: days since 1899-12-30, the fraction being the time of day.
using DateTime = double;

// Text of a date-time as the tables store it: "yyyy-mm-dd hh:mm:ss.zzz".
std::string FormatDateTime(DateTime value);
// The day-based real of a calendar date and clock time; throws std::invalid_argument when they name
// no valid date or time.
DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);

class SQLiteException : public std::runtime_error {
public:
    // A failure with no connection involved: error code 0.
    explicit SQLiteException(const std::string& text);
    // A failure of a statement on the connection: the message names the database file and carries
    // SQLite's message and error code.
    SQLiteException(const std::string& text, sqlite3* handle);

    int ErrorCode() const { return errorCode_; }
    const std::string& FileName() const { return fileName_; }
    const std::string& SQLiteMessage() const { return sqliteMessage_; }

private:
    struct Details {
        std::string message;
        int code = 0;
        std::string file;
        std::string sqliteMessage;
    };
    explicit SQLiteException(Details details);
    static Details Describe(const std::string& text, sqlite3* handle);
    static std::string BuildMessage(const std::string& text);

    int errorCode_ = 0;
    std::string fileName_;
    std::string sqliteMessage_;
};

// An optional SQL suffix (typically a where-clause with placeholders) and the values bound to its
// placeholders, in order, after the statement's own binds. Values never become SQL text.
class SQLiteFilter {
public:
    using Value = std::variant<std::int32_t, std::int64_t, double, std::string>;

    SQLiteFilter() = default;
    explicit SQLiteFilter(std::string sql) : sql_(std::move(sql)) {}
    virtual ~SQLiteFilter() = default;
    SQLiteFilter(const SQLiteFilter&) = default;
    SQLiteFilter& operator=(const SQLiteFilter&) = default;

    // Adds no SQL and binds nothing.
    static SQLiteFilter Disabled();

    const std::string& GetSQL() const { return sql_; }
    void SetSQL(std::string sql) { sql_ = std::move(sql); }
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool HasValue() const { return !values_.empty(); }
    const std::vector<Value>& Values() const { return values_; }
    void ClearValues() { values_.clear(); }
    void SetValues(const std::vector<Value>& values) { values_ = values; }

    SQLiteFilter& AddValue(std::int32_t value) { return Push(value); }
    SQLiteFilter& AddValue(std::int64_t value) { return Push(value); }
    SQLiteFilter& AddValue(double value) { return Push(value); }
    SQLiteFilter& AddValue(const std::string& value) { return Push(value); }
    SQLiteFilter& AddValue(const char* value) { return Push(std::string(value)); }
    // A one-character text, as characters are stored; the character 0 is the empty text.
    SQLiteFilter& AddChar(char value);

private:
    template <class V>
    SQLiteFilter& Push(V&& value) {
        values_.emplace_back(std::forward<V>(value));
        return *this;
    }

    bool enabled_ = true;
    std::string sql_;
    std::vector<Value> values_;
};

// One prepared statement, bound by position. Deleting it finalizes the statement or hands it back to its pool.
class SQLiteQuery {
public:
    // With a pool the statement is drawn from it and handed back to it, reset, when done.
    SQLiteQuery(sqlite3* handle, const std::string& sql, const SQLiteFilter& filter,
                std::shared_ptr<StatementPool> pool = nullptr);
    ~SQLiteQuery();
    SQLiteQuery(const SQLiteQuery&) = delete;
    SQLiteQuery& operator=(const SQLiteQuery&) = delete;

    // The statement's own text followed by the filter's suffix when the filter is enabled.
    std::string GetSQL() const;
    // Binds the filter's values after the caller's binds, then hands out the statement to step.
    sqlite3_stmt* GetStatement();
    void Reset();
    int BindIndex() const { return bindIndex_; }
    void SetFilterValues(const SQLiteFilter& filter);

    void BindInt(std::int32_t value);
    void BindInt64(std::int64_t value);
    void BindDouble(double value);
    void BindChar(char value);
    void BindBool(bool value);
    void BindText(const std::string& value);
    // The day serial number as a real; Bind(DateTime) stores the text form instead.
    void BindDateTime(DateTime value);

    void Bind(bool value) { BindInt(value ? 1 : 0); }
    void Bind(std::int32_t value) { BindInt(value); }
    void Bind(std::int64_t value) { BindInt64(value); }
    void Bind(char value) { BindChar(value); }
    void Bind(const std::string& value) { BindText(value); }
    void Bind(const char* value) { BindText(value); }
    // Doubles bind as reals; a date-time goes through BindDateTimeText.
    void Bind(double value) { BindDouble(value); }
    void BindDateTimeText(DateTime value) { BindText(FormatDateTime(value)); }

private:
    friend class SQLite;
    void Prepare();
    void Check(int rc);
    sqlite3_stmt* ReleaseStatement();
    void BindValue(const SQLiteFilter::Value& value);

    sqlite3* handle_;
    sqlite3_stmt* statement_ = nullptr;
    std::string sql_;
    SQLiteFilter filter_;
    int bindIndex_ = 1;
    std::shared_ptr<StatementPool> pool_;
};

// A statement stepped onto a row. Next raises SQLiteException when the step fails, so a failed read
// is never mistaken for the end of the rows.
class SQLiteResult {
public:
    // An owned statement goes back to the pool when there is one, else it is finalized.
    SQLiteResult(sqlite3* handle, sqlite3_stmt* statement, bool ownsStatement,
                 std::shared_ptr<StatementPool> pool = nullptr);
    ~SQLiteResult();
    SQLiteResult(const SQLiteResult&) = delete;
    SQLiteResult& operator=(const SQLiteResult&) = delete;

    bool Next();

    std::int32_t ColumnInt(int column) const;
    std::int64_t ColumnInt64(int column) const;
    double ColumnDouble(int column) const;
    // The first byte of the column's text; 0 for an empty text or NULL.
    char ColumnChar(int column) const;
    // NULL reads as the empty text.
    std::string ColumnText(int column) const;
    // The text "yyyy-mm-dd hh:mm:ss.zzz"; 0 when it does not hold all seven numbers; throws
    // std::invalid_argument when they name no valid date or time.
    DateTime ColumnDateTime(int column) const;
    // The text "yyyy-mm-dd" (anything after it ignored) at midnight; 0 when it does not scan.
    DateTime ColumnDate(int column) const;

    void GetBool(int column, bool& value) const { value = ColumnInt(column) > 0; }
    void GetInt(int column, std::int32_t& value) const { value = ColumnInt(column); }
    void GetInt64(int column, std::int64_t& value) const { value = ColumnInt64(column); }
    void GetDouble(int column, double& value) const { value = ColumnDouble(column); }
    void GetChar(int column, char& value) const { value = ColumnChar(column); }
    void GetString(int column, std::string& value) const { value = ColumnText(column); }
    void GetDateTime(int column, DateTime& value) const { value = ColumnDateTime(column); }

private:
    sqlite3* handle_;
    sqlite3_stmt* statement_;
    bool ownsStatement_;
    std::shared_ptr<StatementPool> pool_;
};

// The program's handle on one SQLite database file. It sets no pragmas; its owner does.
// Statements of Execute, the Query and Scalar calls and PrepareQuery are kept after use, keyed by
// their SQL text, and reused: lookups run the same few texts many times with other bound values.
class SQLite {
public:
    enum Mode : int { ReadWrite = 0, ReadOnly = 1 };

    // Mode 0 opens read-write and creates a missing file; mode 1 opens read-only.
    SQLite(const std::string& path, int mode);
    // Never throws: a close that SQLite refuses (statements still alive) is completed by SQLite
    // when the last statement goes.
    ~SQLite();
    SQLite(const SQLite&) = delete;
    SQLite& operator=(const SQLite&) = delete;

    bool IsReadOnly() const { return mode_ == ReadOnly; }
    const std::string& Path() const { return path_; }
    sqlite3* Handle() const { return handle_; }
    int TransactionDepth() const { return transactionDepth_; }

    // One statement that returns no rows.
    void Execute(const std::string& sql);
    // A script of one or more statements, none of which takes bound values.
    void ExecuteUTF8(const std::string& sql);
    // Column 0 of the first row as an integer.
    std::int32_t ExecuteScalar(const std::string& sql);
    // The same with the filter's suffix appended and its values bound.
    std::int32_t ExecuteScalarFiltered(const std::string& sql, const SQLiteFilter& filter);
    // Null when there is no row; otherwise the result stands on the first row.
    std::unique_ptr<SQLiteResult> Query(const std::string& sql);
    std::unique_ptr<SQLiteResult> QueryFiltered(const std::string& sql, const SQLiteFilter& filter);

    // A new statement, owned by the caller.
    std::unique_ptr<SQLiteQuery> PrepareQuery(const std::string& sql,
                                              const SQLiteFilter& filter = SQLiteFilter::Disabled());
    // A statement kept by the connection under the id for reuse: prepared the first time, handed
    // out reset (and given the filter's values, when it has any) after that. The connection owns it.
    SQLiteQuery& PrepareCachedQuery(const std::string& sql, int cacheId,
                                    const SQLiteFilter& filter = SQLiteFilter::Disabled());
    void ExecutePrepared(SQLiteQuery& query);
    // The result does not own the statement; the query keeps it.
    std::unique_ptr<SQLiteResult> QueryPrepared(SQLiteQuery& query);

    // A function of one real that the connection's SQL calls by name, for a value per row that the
    // program holds; a NaN it gives reads as NULL, and so does an empty function. Defining the name
    // again replaces the function.
    void DefineFunction(const std::string& name, std::function<double(double)> function);

    // Transactions nest by counting: only the outermost level talks to SQLite. A level that fails
    // calls RollbackTransaction; the whole transaction is then rolled back when its outermost level
    // is left, whichever way it is left.
    void BeginTransaction();
    // Leaves one level; the outermost commits. False when the transaction was rolled back instead
    // because a level inside it failed.
    bool EndTransaction();
    // Leaves one level and marks the transaction as failed; the outermost rolls back at once.
    void RollbackTransaction();

private:
    void Check(int rc, int expected);
    void FinishOutermost(bool commit);

    std::string path_;
    int mode_;
    sqlite3* handle_ = nullptr;
    int transactionDepth_ = 0;
    bool transactionFailed_ = false;
    std::map<int, std::unique_ptr<SQLiteQuery>> statementCache_;
    // Owned by SQLite, which frees them when the connection closes.
    std::map<std::string, std::function<double(double)>*> functions_;
    std::shared_ptr<StatementPool> pool_;
};

// One transaction level for a block of work: commits with Commit, rolls back when it goes out of
// scope without (an exception or an early return).
class SQLiteTransaction {
public:
    explicit SQLiteTransaction(SQLite& connection) : connection_(connection) { connection_.BeginTransaction(); }
    ~SQLiteTransaction();
    SQLiteTransaction(const SQLiteTransaction&) = delete;
    SQLiteTransaction& operator=(const SQLiteTransaction&) = delete;

    // False when the transaction was rolled back because a level inside it failed.
    bool Commit();
    void Rollback();

private:
    SQLite& connection_;
    bool open_ = true;
};

}  // namespace DB
