/*
 * Runs SQL on one SQLite connection: text is compiled to a statement, a filter's values are bound
 * to it, and rows are stepped and read column by column. Statements come from a pool that the
 * connection shares with its queries and results; cached queries compile their own and keep it.
 * SQLite errors are raised as exceptions that carry its code and message. Transactions nest by a
 * counter: just the outermost level begins and ends one in SQLite, and a rollback at an inner
 * level makes the whole fail.
 */
#include "db/SQLiteWrapper.h"

#include "app/DateUtils.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace DB {

namespace {

// SQLite may return null for a text, and building a std::string from null is undefined.
std::string SafeText(const char* text) { return text ? std::string(text) : std::string(); }

using RealFunction = std::function<double(double)>;

// Called by SQLite for each use of a function in a statement. A standard exception becomes an SQL
// error here, because it must not unwind through SQLite's C code. A null argument arrives as 0.0,
// and an empty function gives null.
void CallRealFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    const auto& function = *static_cast<const RealFunction*>(sqlite3_user_data(context));
    if (!function) {
        sqlite3_result_null(context);
        return;
    }
    try {
        sqlite3_result_double(context, function(sqlite3_value_double(arguments[0])));
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

void DeleteRealFunction(void* function) {
    delete static_cast<RealFunction*>(function);
}

}  // namespace

// Idle prepared statements of one connection, by SQL text. A statement is idle only while nobody
// steps it, so a query that runs while another of the same text is still on its rows (references
// resolved inside a row loop) is given a statement of its own. Idle statements are reset with their
// bindings cleared. A statement that a schema change left behind is compiled again by SQLite when it
// next runs, so it sees added columns and fails on a dropped table as a new one would.
class StatementPool {
public:
    explicit StatementPool(sqlite3* handle) : handle_(handle) {}
    StatementPool(const StatementPool&) = delete;
    StatementPool& operator=(const StatementPool&) = delete;
    ~StatementPool() { Close(); }

    // The statement leaves the idle list while it is in use, so two running queries never share
    // one. The caller owes it back through Release or must finalize it.
    sqlite3_stmt* Acquire(const std::string& sql) {
        auto found = idle_.find(std::string_view(sql));
        if (found != idle_.end()) {
            auto& statements = found->second;
            if (!statements.empty()) {
                sqlite3_stmt* statement = statements.back();
                statements.pop_back();
                return statement;
            }
        } else if (open_) {
            // Texts with values pasted in never repeat; a full pool starts over rather than grow.
            if (idle_.size() >= MaxTexts)
                FinalizeIdle();
            // Release keeps a statement only if its text has an entry, so the entry is made here,
            // before compiling. A statement in use while the pool starts over finds its entry gone
            // and is finalized, unless the text was asked for again meanwhile.
            idle_.try_emplace(sql);
        }
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            // The exception copies code and message first, since later calls on the connection can
            // replace them. Finalizing a null statement does nothing.
            SQLiteException error("SQL command failed", handle_);
            sqlite3_finalize(statement);
            throw error;
        }
        return statement;
    }

    void Release(sqlite3_stmt* statement) noexcept {
        if (!statement)
            return;
        if (open_) {
            // A failed step reports its error again from the reset; it was raised already.
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
            const char* text = sqlite3_sql(statement);
            auto found = text ? idle_.find(std::string_view(text)) : idle_.end();
            // With five queries of one text running at once, the first four handed back are kept
            // and the fifth is finalized.
            if (found != idle_.end() && found->second.size() < MaxPerText) {
                found->second.push_back(statement);
                return;
            }
        }
        sqlite3_finalize(statement);
    }

    // Statements handed back after this are finalized at once.
    void Close() noexcept {
        // Idle statements must be gone before sqlite3_close, which refuses while any is left. The
        // pool object can live longer than the connection, as queries and results share its
        // ownership.
        FinalizeIdle();
        open_ = false;
    }

private:
    static constexpr std::size_t MaxTexts = 256;
    static constexpr std::size_t MaxPerText = 4;

    // The transparent hash lets the map be searched with a string_view, so Release looks up
    // SQLite's own copy of the text without building a string.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };

    void FinalizeIdle() noexcept {
        for (auto& [text, statements] : idle_)
            for (sqlite3_stmt* statement : statements) sqlite3_finalize(statement);
        idle_.clear();
    }

    sqlite3* handle_;
    bool open_ = true;
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>, TextHash, std::equal_to<>> idle_;
};

// Raises std::invalid_argument, not SQLiteException, when the parts do not encode; a handler for
// SQLiteException alone lets it pass.
DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
    double value = 0.0;
    if (!Utils::TryEncodeDateTime(year, month, day, hour, minute, second, msec, value)) {
        char text[96];
        std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d.%03d is not a valid date and time", year,
                      month, day, hour, minute, second, msec);
        throw std::invalid_argument(text);
    }
    return value;
}

// Gives the zero-padded form that ColumnDateTime reads, such as 2024-03-05 07:08:09.010. For
// four-digit years, text order is therefore time order.
std::string FormatDateTime(DateTime value) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    Utils::DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month, day, hour, minute, second,
                  msec);
    return text;
}

// --- SQLiteException -------------------------------------------------------------------------------

std::string SQLiteException::BuildMessage(const std::string& text) { return "DB error: " + text; }

SQLiteException::SQLiteException(const std::string& text) : std::runtime_error(BuildMessage(text)) {}

// Reads everything from the connection at once, while it still describes the failed call. A
// missing table gives, for example: DB error: "/data/QC.DB" - SQL command failed - no such table:
// t,1. A null handle is reported as out of memory, which is when SQLite opens without giving one.
SQLiteException::Details SQLiteException::Describe(const std::string& text, sqlite3* handle) {
    Details d;
    d.code = handle ? sqlite3_errcode(handle) : SQLITE_NOMEM;
    d.file = handle ? SafeText(sqlite3_db_filename(handle, "main")) : std::string();
    d.sqliteMessage = handle ? SafeText(sqlite3_errmsg(handle)) : SafeText(sqlite3_errstr(d.code));
    std::string detail;
    if (!d.file.empty())
        detail = "\"" + d.file + "\" - ";
    d.message = BuildMessage(detail + text + " - " + d.sqliteMessage + "," + std::to_string(d.code));
    return d;
}

SQLiteException::SQLiteException(Details details)
    : std::runtime_error(details.message),
      errorCode_(details.code),
      fileName_(std::move(details.file)),
      sqliteMessage_(std::move(details.sqliteMessage)) {}

SQLiteException::SQLiteException(const std::string& text, sqlite3* handle) : SQLiteException(Describe(text, handle)) {}

// --- SQLiteFilter -----------------------------------------------------------------------------------

SQLiteFilter SQLiteFilter::Disabled() {
    // GetSQL and GetStatement both skip a disabled filter, so it adds neither text nor bindings.
    SQLiteFilter filter;
    filter.enabled_ = false;
    return filter;
}

SQLiteFilter& SQLiteFilter::AddChar(char value) {
    // A zero character is bound as empty text, which ColumnChar reads back as zero.
    return Push(value == 0 ? std::string() : std::string(1, value));
}

// --- SQLiteQuery ------------------------------------------------------------------------------------

SQLiteQuery::SQLiteQuery(sqlite3* handle, const std::string& sql, const SQLiteFilter& filter,
                         std::shared_ptr<StatementPool> pool)
    : handle_(handle), sql_(sql), filter_(filter), pool_(std::move(pool)) {
    Prepare();
}

SQLiteQuery::~SQLiteQuery() {
    // Null after ReleaseStatement, when a result owns the statement and will give it back itself.
    if (!statement_)
        return;
    if (pool_)
        pool_->Release(statement_);
    else
        sqlite3_finalize(statement_);
}

// The parts are joined as they are, so one of them must bring the blank: "from t" and "where a=?"
// would give "from twhere a=?".
std::string SQLiteQuery::GetSQL() const { return filter_.IsEnabled() ? sql_ + filter_.GetSQL() : sql_; }

void SQLiteQuery::Prepare() {
    const std::string text = GetSQL();
    if (pool_) {
        statement_ = pool_->Acquire(text);
        return;
    }
    const int rc = sqlite3_prepare_v2(handle_, text.c_str(), -1, &statement_, nullptr);
    if (rc != SQLITE_OK) {
        SQLiteException error("SQL command failed", handle_);
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        throw error;
    }
}

// Bindings go by position: each success moves on to the next parameter, and a failed one raises
// without moving.
void SQLiteQuery::Check(int rc) {
    if (rc != SQLITE_OK)
        throw SQLiteException("SQL command failed", handle_);
    ++bindIndex_;
}

sqlite3_stmt* SQLiteQuery::ReleaseStatement() {
    sqlite3_stmt* statement = statement_;
    statement_ = nullptr;
    return statement;
}

void SQLiteQuery::BindValue(const SQLiteFilter::Value& value) {
    std::visit(
        [this](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::int32_t>)
                BindInt(v);
            else if constexpr (std::is_same_v<V, std::int64_t>)
                BindInt64(v);
            else if constexpr (std::is_same_v<V, double>)
                BindDouble(v);
            else
                BindText(v);
        },
        value);
}

// Filter values follow whatever was bound by hand: after two BindInt calls on a reset query, the
// filter's first value goes to parameter 3. A second call without Reset would carry on behind the
// last parameter and raise, so call it once per run.
sqlite3_stmt* SQLiteQuery::GetStatement() {
    if (filter_.IsEnabled())
        for (const auto& value : filter_.Values())
            BindValue(value);
    return statement_;
}

// The compiled text stays, so the new values must match its placeholders in number and order. One
// too many raises on binding; a missing one leaves its parameter null.
void SQLiteQuery::SetFilterValues(const SQLiteFilter& filter) {
    filter_.SetValues(filter.Values());
}

void SQLiteQuery::Reset() {
    // A failed previous step reports its error here again; the statement is reset all the same.
    const int rc = sqlite3_reset(statement_);
    bindIndex_ = 1;
    if (rc != SQLITE_OK)
        throw SQLiteException("SQL command failed", handle_);
    // sqlite3_reset keeps the bindings. Without this, a parameter not bound again would silently
    // reuse the value of the previous run.
    if (sqlite3_clear_bindings(statement_) != SQLITE_OK)
        throw SQLiteException("SQL command failed", handle_);
}

void SQLiteQuery::BindInt(std::int32_t value) { Check(sqlite3_bind_int(statement_, bindIndex_, value)); }

void SQLiteQuery::BindInt64(std::int64_t value) {
    Check(sqlite3_bind_int64(statement_, bindIndex_, static_cast<sqlite3_int64>(value)));
}

void SQLiteQuery::BindDouble(double value) { Check(sqlite3_bind_double(statement_, bindIndex_, value)); }

void SQLiteQuery::BindChar(char value) {
    const char text[2] = {value, 0};
    // SQLITE_TRANSIENT makes SQLite copy the text, as this buffer ends with the call.
    Check(sqlite3_bind_text(statement_, bindIndex_, text, -1, SQLITE_TRANSIENT));
}

void SQLiteQuery::BindBool(bool value) { BindInt(value ? 1 : 0); }

void SQLiteQuery::BindText(const std::string& value) {
    // The length is given in bytes, so text with a zero byte inside is not cut short; ColumnText
    // takes its length from SQLite for the same reason.
    Check(sqlite3_bind_text(statement_, bindIndex_, value.c_str(), static_cast<int>(value.size()),
                            SQLITE_TRANSIENT));
}

void SQLiteQuery::BindDateTime(DateTime value) { BindDouble(value); }

// --- SQLiteResult -----------------------------------------------------------------------------------

SQLiteResult::SQLiteResult(sqlite3* handle, sqlite3_stmt* statement, bool ownsStatement,
                           std::shared_ptr<StatementPool> pool)
    : handle_(handle), statement_(statement), ownsStatement_(ownsStatement), pool_(std::move(pool)) {}

SQLiteResult::~SQLiteResult() {
    // A borrowed statement, as QueryPrepared hands out, stays with its query.
    if (!ownsStatement_)
        return;
    if (pool_)
        pool_->Release(statement_);
    else
        sqlite3_finalize(statement_);
}

// A result from Query or QueryPrepared already stands on its first row. Read that row before
// calling Next, as in a do-while loop; calling Next first skips it.
bool SQLiteResult::Next() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw SQLiteException("reading the next row failed", handle_);
}

std::int32_t SQLiteResult::ColumnInt(int column) const { return sqlite3_column_int(statement_, column); }

std::int64_t SQLiteResult::ColumnInt64(int column) const { return sqlite3_column_int64(statement_, column); }

double SQLiteResult::ColumnDouble(int column) const { return sqlite3_column_double(statement_, column); }

char SQLiteResult::ColumnChar(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    return text ? static_cast<char>(text[0]) : 0;
}

std::string SQLiteResult::ColumnText(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    if (!text)
        return {};
    // The byte count is asked for after the text, so it is the length of the UTF-8 form just
    // returned.
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

DateTime SQLiteResult::ColumnDateTime(int column) const {
    const std::string text = ColumnText(column);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    // All seven fields must match. Null, or a date alone such as 2024-03-05 with its three fields,
    // gives 0.0, while matching text that does not encode raises from EncodeDateTime.
    if (std::sscanf(text.c_str(), "%d-%2d-%2d %2d:%2d:%2d.%3d", &y, &mo, &d, &h, &mi, &s, &ms) != 7)
        return 0.0;
    return EncodeDateTime(y, mo, d, h, mi, s, ms);
}

DateTime SQLiteResult::ColumnDate(int column) const {
    const std::string text = ColumnText(column);
    int y = 0, mo = 0, d = 0;
    // Only the leading date counts, so 2024-03-05 07:08:09.010 gives that day at midnight.
    if (std::sscanf(text.c_str(), "%d-%2d-%2d", &y, &mo, &d) != 3)
        return 0.0;
    return EncodeDateTime(y, mo, d, 0, 0, 0, 0);
}

// --- SQLite -----------------------------------------------------------------------------------------

SQLite::SQLite(const std::string& path, int mode) : path_(path), mode_(mode) {
    int flags = 0;
    if (mode == ReadWrite)
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    else if (mode == ReadOnly)
        flags = SQLITE_OPEN_READONLY;
    else
        throw SQLiteException("invalid DB mode when accessing \"" + path + "\"");
    const int rc = sqlite3_open_v2(path.c_str(), &handle_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails. The error is read from
        // it, then it is closed here, because the destructor does not run for a constructor that
        // raises.
        SQLiteException error("Unable to open database file \"" + path + "\"", handle_);
        sqlite3_close(handle_);
        handle_ = nullptr;
        throw error;
    }
    pool_ = std::make_shared<StatementPool>(handle_);
}

SQLite::~SQLite() {
    // Cached queries hold statements outside the pool, so they go first, then the idle ones; any
    // left over would make sqlite3_close fail.
    statementCache_.clear();
    pool_->Close();
    if (transactionDepth_ > 0 && !sqlite3_get_autocommit(handle_))
        sqlite3_exec(handle_, "ROLLBACK TRANSACTION;", nullptr, nullptr, nullptr);
    if (sqlite3_close(handle_) != SQLITE_OK) {
        std::fprintf(stderr, "DB error: \"%s\" - SQL command failed - %s,%d\n", path_.c_str(),
                     sqlite3_errmsg(handle_), sqlite3_errcode(handle_));
        // SQLite closes the file once the caller's last statement is finalized.
        sqlite3_close_v2(handle_);
    }
}

void SQLite::Check(int rc, int expected) {
    if (rc != expected)
        throw SQLiteException("SQL command failed", handle_);
}

void SQLite::Execute(const std::string& sql) {
    SQLiteQuery query(handle_, sql, SQLiteFilter::Disabled(), pool_);
    Check(sqlite3_step(query.GetStatement()), SQLITE_DONE);
}

void SQLite::ExecuteUTF8(const std::string& sql) {
    // sqlite3_exec runs all statements in the text and ignores their rows, which suits schema
    // scripts.
    Check(sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
}

std::int32_t SQLite::ExecuteScalar(const std::string& sql) {
    return ExecuteScalarFiltered(sql, SQLiteFilter::Disabled());
}

// No row raises, while a null in the first column reads as 0. The value is fetched before the
// query's destructor resets the statement.
std::int32_t SQLite::ExecuteScalarFiltered(const std::string& sql, const SQLiteFilter& filter) {
    SQLiteQuery query(handle_, sql, filter, pool_);
    if (sqlite3_step(query.GetStatement()) != SQLITE_ROW)
        throw SQLiteException("execute scalar sql \"" + query.GetSQL() + "\" failed", handle_);
    return sqlite3_column_int(query.statement_, 0);
}

std::unique_ptr<SQLiteResult> SQLite::Query(const std::string& sql) {
    return QueryFiltered(sql, SQLiteFilter::Disabled());
}

// Null means no rows, so callers must test the result before reading it. With a row, the statement
// moves into the result, which can then outlive the query.
std::unique_ptr<SQLiteResult> SQLite::QueryFiltered(const std::string& sql, const SQLiteFilter& filter) {
    SQLiteQuery query(handle_, sql, filter, pool_);
    const int rc = sqlite3_step(query.GetStatement());
    if (rc == SQLITE_ROW)
        return std::make_unique<SQLiteResult>(handle_, query.ReleaseStatement(), true, pool_);
    if (rc == SQLITE_DONE)
        return nullptr;
    throw SQLiteException("execute query sql \"" + query.GetSQL() + "\" failed", handle_);
}

std::unique_ptr<SQLiteQuery> SQLite::PrepareQuery(const std::string& sql, const SQLiteFilter& filter) {
    return std::make_unique<SQLiteQuery>(handle_, sql, filter, pool_);
}

// Queries are found by id alone: on a later call the SQL passed in is ignored, so an id must stand
// for one text. Reusing an id also resets the statement, which ends any result still reading from
// it.
SQLiteQuery& SQLite::PrepareCachedQuery(const std::string& sql, int cacheId, const SQLiteFilter& filter) {
    auto found = statementCache_.find(cacheId);
    if (found == statementCache_.end())
        return *statementCache_.emplace(cacheId, std::make_unique<SQLiteQuery>(handle_, sql, filter))
                    .first->second;
    SQLiteQuery& query = *found->second;
    query.Reset();
    // Without new values the query keeps its earlier ones, and GetStatement binds them again.
    if (filter.IsEnabled() && filter.HasValue())
        query.SetFilterValues(filter);
    return query;
}

// The statement is left stepped, so Reset must come before the query is bound and run again.
void SQLite::ExecutePrepared(SQLiteQuery& query) { Check(sqlite3_step(query.GetStatement()), SQLITE_DONE); }

// The result borrows the query's statement: the query must outlive it and must not be reset while
// rows are being read.
std::unique_ptr<SQLiteResult> SQLite::QueryPrepared(SQLiteQuery& query) {
    const int rc = sqlite3_step(query.GetStatement());
    if (rc == SQLITE_ROW)
        return std::make_unique<SQLiteResult>(handle_, query.statement_, false);
    if (rc == SQLITE_DONE)
        return nullptr;
    throw SQLiteException("execute query sql \"" + query.GetSQL() + "\" failed", handle_);
}

void SQLite::DefineFunction(const std::string& name, std::function<double(double)> function) {
    // Replaced in place: registering a name again would expire every prepared statement.
    if (const auto found = functions_.find(name); found != functions_.end()) {
        *found->second = std::move(function);
        return;
    }
    // SQLite owns the slot and frees it through DeleteRealFunction; the map just points to it.
    // Calls go through the slot, so replacing its content also reaches statements compiled
    // earlier.
    auto* slot = new RealFunction(std::move(function));
    // On failure SQLite frees the slot itself.
    Check(sqlite3_create_function_v2(handle_, name.c_str(), 1, SQLITE_UTF8, slot, &CallRealFunction, nullptr, nullptr,
                                     &DeleteRealFunction),
          SQLITE_OK);
    functions_.emplace(name, slot);
}

void SQLite::BeginTransaction() {
    if (transactionDepth_ == 0) {
        try {
            Execute("BEGIN TRANSACTION;");
        } catch (const SQLiteException&) {
            throw SQLiteException("begin transaction failed", handle_);
        }
        transactionFailed_ = false;
    }
    // Counted only once BEGIN has succeeded, so a failed begin needs no matching end.
    ++transactionDepth_;
}

bool SQLite::EndTransaction() {
    if (transactionDepth_ <= 0)
        return true;
    // Read before FinishOutermost clears the flag. Example: two begins make depth 2, an inner
    // rollback sets the flag and leaves 1, and the outer end then rolls back and returns false. At
    // an inner level, true only means that nothing has failed so far.
    const bool committed = !transactionFailed_;
    if (--transactionDepth_ == 0)
        FinishOutermost(committed);
    return committed;
}

void SQLite::RollbackTransaction() {
    if (transactionDepth_ <= 0)
        return;
    // An inner rollback undoes nothing yet: its changes stay visible on this connection until the
    // outermost level ends and rolls back everything.
    transactionFailed_ = true;
    if (--transactionDepth_ == 0)
        FinishOutermost(false);
}

void SQLite::FinishOutermost(bool commit) {
    // The depth is already zero here, and clearing the flag first means an exception below leaves
    // no old failure for the next transaction.
    transactionFailed_ = false;
    if (commit) {
        try {
            Execute("END TRANSACTION;");
            return;
        } catch (const SQLiteException&) {
            // Built before the rollback, which would replace SQLite's reason for refusing the
            // commit.
            SQLiteException error("end transaction failed", handle_);
            // A commit that SQLite refused (busy, full disk) leaves the transaction open.
            if (!sqlite3_get_autocommit(handle_))
                sqlite3_exec(handle_, "ROLLBACK TRANSACTION;", nullptr, nullptr, nullptr);
            throw error;
        }
    }
    // SQLite may already have rolled back by itself after an I/O or memory error.
    if (sqlite3_get_autocommit(handle_))
        return;
    try {
        Execute("ROLLBACK TRANSACTION;");
    } catch (const SQLiteException&) {
        throw SQLiteException("rollback transaction failed", handle_);
    }
}

// --- SQLiteTransaction ------------------------------------------------------------------------------

SQLiteTransaction::~SQLiteTransaction() {
    // Still open when neither Commit nor Rollback was called, as after an exception or early
    // return; the level is then rolled back.
    if (!open_)
        return;
    try {
        connection_.RollbackTransaction();
    } catch (...) {
        // A destructor must not throw; SQLite ends the transaction when the connection closes.
    }
}

bool SQLiteTransaction::Commit() {
    // Cleared before the call because the level is used up even if the commit fails or raises. A
    // further rollback from the destructor would, when nested, lower the depth twice and end the
    // enclosing level.
    open_ = false;
    return connection_.EndTransaction();
}

// Unlike the destructor, this passes a failed rollback on to the caller.
void SQLiteTransaction::Rollback() {
    open_ = false;
    connection_.RollbackTransaction();
}

}  // namespace DB
