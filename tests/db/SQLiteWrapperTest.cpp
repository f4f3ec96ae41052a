/*
 * Checks the SQLite wrapper: opening, exceptions, bound values, date texts, kept statements,
 * functions supplied by the program, and nested transactions. Two helpers attach to SQLite through
 * the raw handle. One records the statement texts and the other counts compiled selects, so a test
 * can check what reaches SQLite and not just the result. Both hand SQLite a pointer to themselves
 * and must be destroyed before the connection closes. The fixture opens a new file with one table
 * t for each test that uses it.
 */
#include "db/SQLiteWrapper.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using DB::SQLite;
using DB::SQLiteException;
using DB::SQLiteFilter;

// Every statement text SQLite is handed, as the connection sends it.
class StatementTrace {
public:
    // SQLite keeps this pointer and passes it to Record, so the object must stay where it is while
    // the trace is on.
    explicit StatementTrace(SQLite& db) : handle_(db.Handle()) {
        sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &StatementTrace::Record, this);
    }
    // An empty mask and a null callback end the trace, so SQLite does not call into a dead object.
    ~StatementTrace() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    // The transaction statements only, in order.
    std::vector<std::string> Transactions() const {
        // rfind with position 0 tests how a text begins. The wrapper ends a transaction with END,
        // and COMMIT is matched because it means the same in SQL.
        std::vector<std::string> found;
        for (const auto& s : texts_)
            if (s.rfind("BEGIN", 0) == 0 || s.rfind("END", 0) == 0 || s.rfind("COMMIT", 0) == 0 ||
                s.rfind("ROLLBACK", 0) == 0)
                found.push_back(s);
        return found;
    }

private:
    // Static, because SQLite takes a plain function pointer; the object comes back as the second
    // argument. For this kind of event the last argument is the statement text, which is copied
    // because it belongs to the statement.
    static int Record(unsigned, void* self, void*, void* sql) {
        static_cast<StatementTrace*>(self)->texts_.emplace_back(static_cast<const char*>(sql));
        return 0;
    }
    sqlite3* handle_;
    std::vector<std::string> texts_;
};

class SQLiteConnection : public ::testing::Test {
protected:
    // The unique name lets tests provoke a constraint failure by inserting the same name twice.
    void SetUp() override {
        db = std::make_unique<SQLite>(dir.File("test.db"), SQLite::ReadWrite);
        db->Execute("create table t(id integer primary key, name text unique, value real, flag int)");
    }
    std::int32_t Count() { return db->ExecuteScalar("select count(*) from t"); }

    // Declared before db, so the connection closes before the folder object is destroyed.
    TestSupport::TempDir dir;
    std::unique_ptr<SQLite> db;
};

TEST(SQLiteOpen, BadModeAndMissingReadOnlyFileAreRefusedWithThePath) {
    TestSupport::TempDir dir;
    const std::string path = dir.File("none.db");
    try {
        SQLite db(path, 2);
        FAIL() << "mode 2 accepted";
    } catch (const SQLiteException& e) {
        EXPECT_EQ(std::string(e.what()), "DB error: invalid DB mode when accessing \"" + path + "\"");
        // The mode is refused before SQLite is asked, so there is no SQLite code to report.
        EXPECT_EQ(e.ErrorCode(), 0);
    }
    try {
        SQLite db(path, SQLite::ReadOnly);
        FAIL() << "opened a missing file read-only";
    } catch (const SQLiteException& e) {
        EXPECT_NE(std::string(e.what()).find("Unable to open database file \"" + path + "\""), std::string::npos);
        // This time SQLite itself refused the file, and its code is passed on.
        EXPECT_NE(e.ErrorCode(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SQLiteConnection, ExceptionNamesTheFileAndCarriesSQLiteMessageAndCode) {
    db->Execute("insert into t(name) values('a')");
    try {
        db->Execute("insert into t(name) values('a')");
        FAIL();
    } catch (const SQLiteException& e) {
        // The message holds the path as SQLite resolved it. The temporary folder may be reached
        // through a symbolic link, so the expected path is resolved as well. The 19 after the
        // comma is the value of SQLITE_CONSTRAINT.
        const std::string expected = "DB error: \"" + std::filesystem::canonical(dir.File("test.db")).string() +
                                     "\" - SQL command failed - UNIQUE constraint failed: t.name,19";
        EXPECT_EQ(std::string(e.what()), expected);
        EXPECT_EQ(e.ErrorCode(), SQLITE_CONSTRAINT);
        EXPECT_EQ(e.SQLiteMessage(), "UNIQUE constraint failed: t.name");
        EXPECT_FALSE(e.FileName().empty());
    }
    // The connection stays usable after a failed statement.
    EXPECT_EQ(Count(), 1);
}

TEST_F(SQLiteConnection, ExecuteScalarAndQueryKeepToTheirKindOfStatement) {
    db->Execute("pragma user_version = 7");
    EXPECT_THROW(db->Execute("PRAGMA user_version"), SQLiteException);
    EXPECT_EQ(db->ExecuteScalar("PRAGMA user_version"), 7);
    try {
        db->ExecuteScalar("pragma temp_store = memory;");
        FAIL();
    } catch (const SQLiteException& e) {
        EXPECT_NE(std::string(e.what()).find("execute scalar sql \"pragma temp_store = memory;\" failed"),
                  std::string::npos);
    }
    // An empty result is a null pointer and a failed statement is an exception, so callers can
    // tell them apart.
    EXPECT_EQ(db->Query("select * from t"), nullptr);
    EXPECT_THROW(db->Query("select * from no_such_table"), SQLiteException);
    // Several statements only through the script form.
    db->ExecuteUTF8("insert into t(name) values('x'); insert into t(name) values('y');");
    EXPECT_EQ(Count(), 2);
}

TEST_F(SQLiteConnection, FilterValuesAreBoundNeverSpliced) {
    // Pasted into the statement, this would turn the condition into one that holds for any row.
    const std::string hostile = "x' or '1'='1";
    auto insert = db->PrepareQuery("insert into t(name, value) values(?, ?)");
    insert->Bind(hostile);
    insert->Bind(1.5);
    db->ExecutePrepared(*insert);
    // Sets the bind position back to the first parameter, so the same statement can be filled and
    // run again.
    insert->Reset();
    insert->Bind(std::string("plain"));
    insert->Bind(2.5);
    db->ExecutePrepared(*insert);

    SQLiteFilter byName(" where name = ?");
    byName.AddValue("x");
    // No row has the name x, so any result here would mean that the quotes had been read as SQL.
    EXPECT_EQ(db->QueryFiltered("select value from t", byName), nullptr);
    SQLiteFilter exact(" where name = ?");
    exact.AddValue(hostile);
    auto row = db->QueryFiltered("select value from t", exact);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->ColumnDouble(0), 1.5);
    EXPECT_FALSE(row->Next());

    // The filter's values follow the caller's own binds.
    SQLiteFilter after(" and value > ?");
    after.AddValue(2.0);
    // The filter text is appended to the query. Its value 2.0 must therefore go to the second
    // question mark, although the first is bound later by the caller.
    auto query = db->PrepareQuery("select name from t where name <> ?", after);
    EXPECT_EQ(query->GetSQL(), "select name from t where name <> ? and value > ?");
    query->Bind(hostile);
    auto rows = db->QueryPrepared(*query);
    // The first condition drops the hostile name and the second asks for more than 2.0, which
    // leaves plain with 2.5.
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->ColumnText(0), "plain");
}

TEST_F(SQLiteConnection, BindIndexesAndStoredForms) {
    // Without declared types the columns store the values in the form in which they were bound.
    db->Execute("create table v(a, b, c, d, e)");
    auto q = db->PrepareQuery("insert into v values(?, ?, ?, ?, ?)");
    q->Bind(true);
    q->Bind('R');
    q->Bind(std::string());
    // The index names the next parameter to bind: 4 after three binds, and 1 again after Reset.
    EXPECT_EQ(q->BindIndex(), 4);
    q->Reset();
    EXPECT_EQ(q->BindIndex(), 1);
    // These binds replace the values of the first round, so column a holds 2 and not true.
    q->Bind(2);
    q->Bind(char(0));
    q->Bind(std::string());
    q->BindDateTimeText(DB::EncodeDateTime(2021, 3, 4, 5, 6, 7, 89));
    // Two to the power of 40 does not fit in 32 bits, so a narrowing on the way in or out would
    // show.
    q->Bind(std::int64_t{1} << 40);
    try {
        q->Bind(1);
        FAIL() << "bound past the last parameter";
    } catch (const SQLiteException& e) {
        EXPECT_NE(std::string(e.what()).find("SQL command failed"), std::string::npos);
    }
    // The refused bind does not move the index, and the statement can still run with its five
    // values.
    EXPECT_EQ(q->BindIndex(), 6);
    db->ExecutePrepared(*q);
    q.reset();

    auto r = db->Query("select a, b, c, d, e, typeof(c), null, -1 from v");
    ASSERT_NE(r, nullptr);
    bool flag = true;
    // Column 0 holds 2, which counts as true.
    r->GetBool(0, flag);
    EXPECT_TRUE(flag);
    // Column 7 is -1, which must read as false, so the rule is not simply that anything but zero
    // is true.
    r->GetBool(7, flag);
    EXPECT_FALSE(flag);
    EXPECT_EQ(r->ColumnChar(1), 0);
    EXPECT_EQ(r->ColumnText(5), "text");  // an empty text is not NULL
    // A null reads as an empty text; typeof is needed above to tell the two apart.
    EXPECT_EQ(r->ColumnText(6), "");
    EXPECT_EQ(r->ColumnText(3), "2021-03-04 05:06:07.089");
    EXPECT_EQ(DB::FormatDateTime(r->ColumnDateTime(3)), "2021-03-04 05:06:07.089");
    EXPECT_EQ(r->ColumnInt64(4), std::int64_t{1} << 40);
}

TEST(SQLiteDateTime, TextFormsAndDayNumbers) {
    // The numbers count days from 1899-12-30, with the time as a fraction. Six o'clock is 0.25, so
    // the day before day zero at six is -1 - 0.25 = -1.25. A text without a time, such as
    // 2021-03-04, gives 44259 as a date but 0.0 as date and time.
    const struct {
        const char* text;
        double dateTime;  // NaN: ColumnDateTime throws
        double date;
    } cases[] = {
        {"1899-12-30 00:00:00.000", 0.0, 0.0},
        {"1899-12-30 12:00:00.000", 0.5, 0.0},
        {"2021-03-04", 0.0, 44259.0},
        {"1899-12-29 06:00:00.000", -1.25, -1.0},  // before day zero the time counts away from zero
        {"", 0.0, 0.0},
        {"2021-02-30 00:00:00.000", std::nan(""), std::nan("")},
    };
    TestSupport::TempDir dir;
    SQLite db(dir.File("d.db"), SQLite::ReadWrite);
    for (const auto& c : cases) {
        // The text is bound and selected straight back, so no table is needed.
        SQLiteFilter text("");
        text.AddValue(c.text);
        auto r = db.QueryFiltered("select ?", text);
        ASSERT_NE(r, nullptr);
        // NaN is not equal even to itself, so it has to be tested with isnan.
        if (std::isnan(c.dateTime)) {
            EXPECT_THROW(r->ColumnDateTime(0), std::invalid_argument) << c.text;
            EXPECT_THROW(r->ColumnDate(0), std::invalid_argument) << c.text;
            continue;
        }
        EXPECT_DOUBLE_EQ(r->ColumnDateTime(0), c.dateTime) << c.text;
        EXPECT_DOUBLE_EQ(r->ColumnDate(0), c.date) << c.text;
        // Texts that read as 0.0 are skipped, since the empty text and the bare date could not be
        // formatted back from that number.
        if (c.dateTime != 0.0) {
            EXPECT_EQ(DB::FormatDateTime(c.dateTime), c.text);
        }
    }
    // Milliseconds that round up to the next day carry into the date.
    EXPECT_EQ(DB::FormatDateTime(1.0 - 1e-10), "1899-12-31 00:00:00.000");
}

TEST_F(SQLiteConnection, FailedStepInsideAReadIsAnError) {
    db->ExecuteUTF8("insert into t(id) values(1); insert into t(id) values(2); insert into t(id) values(3);");
    // abs() of the smallest integer overflows: the second row cannot be produced.
    auto r = db->Query(
        "select case when id = 2 then abs(-9223372036854775807 - 1) else id end from t order by id");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ColumnInt(0), 1);
    // Returning false here would make a read that broke off look like one that reached its end.
    EXPECT_THROW(r->Next(), SQLiteException);
}

TEST_F(SQLiteConnection, CachedStatementsAreReusedUncachedAreFresh) {
    auto a = db->PrepareQuery("select 1");
    auto b = db->PrepareQuery("select 1");
    // Both statements are still held, so they have to be two objects even with the same text.
    EXPECT_NE(a.get(), b.get());
    DB::SQLiteQuery& first = db->PrepareCachedQuery("insert into t(name) values(?)", 7);
    first.Bind(std::string("one"));
    db->ExecutePrepared(first);
    // The number 7 alone selects the kept statement: the new text is not compiled, and the
    // statement comes back with its bind position at 1.
    DB::SQLiteQuery& second = db->PrepareCachedQuery("ignored", 7);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.BindIndex(), 1);
    second.Bind(std::string("two"));
    db->ExecutePrepared(second);
    EXPECT_EQ(Count(), 2);
}

// Counts the select statements SQLite compiles on a connection: the authorizer is asked only while a
// statement is prepared, never while a prepared one runs again.
class PrepareCounter {
public:
    explicit PrepareCounter(SQLite& db) : handle_(db.Handle()) {
        sqlite3_set_authorizer(handle_, &PrepareCounter::Authorize, this);
    }
    ~PrepareCounter() { sqlite3_set_authorizer(handle_, nullptr, nullptr); }
    int selects = 0;

private:
    // Asked for each select while a statement is compiled, including one nested in another. It
    // returns SQLITE_OK for any action, so counting changes nothing.
    static int Authorize(void* self, int action, const char*, const char*, const char*, const char*) {
        if (action == SQLITE_SELECT)
            ++static_cast<PrepareCounter*>(self)->selects;
        return SQLITE_OK;
    }
    sqlite3* handle_;
};

TEST_F(SQLiteConnection, ARepeatedQueryIsPreparedOnceAndBoundAfreshEachTime) {
    db->ExecuteUTF8("insert into t(id, name) values(1, 'a'); insert into t(id, name) values(2, 'b');"
                    "insert into t(id, name) values(3, 'c');");
    PrepareCounter counter(*db);
    for (int round = 0; round < 2; ++round)
        for (int id = 1; id <= 3; ++id) {
            auto r = db->QueryFiltered("select name from t where id = ?", SQLiteFilter().AddValue(id));
            ASSERT_NE(r, nullptr) << id;
            EXPECT_EQ(r->ColumnText(0), std::string(1, static_cast<char>('a' + id - 1)));
            // Next returns false after the single row, and the result ends with the loop body,
            // which frees the statement for the next round.
            EXPECT_FALSE(r->Next());
        }
    // A query that finds nothing has to give its statement back as well; this seventh run still
    // needs no second compile.
    EXPECT_EQ(db->QueryFiltered("select name from t where id = ?", SQLiteFilter().AddValue(9)), nullptr);
    EXPECT_EQ(counter.selects, 1);
    // A statement handed out again carries none of the values of its last use.
    EXPECT_EQ(db->ExecuteScalarFiltered("select ? is null", SQLiteFilter().AddValue(5)), 0);
    EXPECT_EQ(db->ExecuteScalar("select ? is null"), 1);
    EXPECT_EQ(counter.selects, 2);
}

TEST_F(SQLiteConnection, AQueryInsideTheRowsOfTheSameTextGetsAStatementOfItsOwn) {
    db->ExecuteUTF8("insert into t(id) values(1); insert into t(id) values(2); insert into t(id) values(3);");
    const std::string sql = "select id from t where id >= ? order by id";
    std::vector<int> outer, inner;
    auto r = db->QueryFiltered(sql, SQLiteFilter().AddValue(1));
    ASSERT_NE(r, nullptr);
    do {
        outer.push_back(r->ColumnInt(0));
        // The outer result is still on a row of this very text. Sharing its statement would bind a
        // new value under it and move it away from its place.
        auto nested = db->QueryFiltered(sql, SQLiteFilter().AddValue(r->ColumnInt(0)));
        ASSERT_NE(nested, nullptr);
        do inner.push_back(nested->ColumnInt(0));
        while (nested->Next());
    } while (r->Next());
    EXPECT_EQ(outer, (std::vector<int>{1, 2, 3}));
    // Starting at 1 the inner query gives 1, 2, 3, at 2 it gives 2, 3, and at 3 just 3.
    EXPECT_EQ(inner, (std::vector<int>{1, 2, 3, 2, 3, 3}));
}

TEST_F(SQLiteConnection, AFunctionOfTheProgramGivesItsValuePerRow) {
    db->ExecuteUTF8("insert into t(id, value) values(1, 1); insert into t(id, value) values(2, 2);");
    PrepareCounter counter(*db);
    // Runs the same text each time, so a second call uses the statement kept from the first.
    const auto values = [&] {
        std::vector<double> found;
        for (auto r = db->Query("select velmor_f(value) from t order by id"); r;) {
            found.push_back(r->ColumnDouble(0));
            if (!r->Next())
                break;
        }
        return found;
    };
    db->DefineFunction("velmor_f", [](double x) { return 10 * x; });
    EXPECT_EQ(values(), (std::vector<double>{10, 20}));
    // Redefined in place: the statement made for the first stays good and sees the new one.
    db->DefineFunction("velmor_f", [](double x) { return x + 0.5; });
    EXPECT_EQ(values(), (std::vector<double>{1.5, 2.5}));
    // One compile for both runs shows that the redefinition did not cost the kept statement.
    EXPECT_EQ(counter.selects, 1);
    // NaN and an empty function give NULL; a throw fails the statement with its text.
    db->DefineFunction("velmor_f", [](double) { return std::nan(""); });
    EXPECT_EQ(db->ExecuteScalar("select velmor_f(1) is null"), 1);
    db->DefineFunction("velmor_f", nullptr);
    EXPECT_EQ(db->ExecuteScalar("select velmor_f(1) is null"), 1);
    // The return type is spelled out because the body only throws and would otherwise be taken as
    // returning nothing.
    db->DefineFunction("velmor_f", [](double) -> double { throw std::runtime_error("no value here"); });
    try {
        db->ExecuteScalar("select velmor_f(1)");
        ADD_FAILURE() << "no exception";
    } catch (const DB::SQLiteException& error) {
        EXPECT_EQ(error.SQLiteMessage(), "no value here");
    }
}

TEST_F(SQLiteConnection, AReusedStatementFollowsSchemaChanges) {
    db->Execute("insert into t(id, name) values(1, 'a')");
    // The result is dropped at once, which leaves the statement ready for reuse by the same text
    // below.
    ASSERT_NE(db->Query("select * from t"), nullptr);
    db->Execute("alter table t add column extra text");
    db->Execute("update t set extra = 'x'");
    auto r = db->Query("select * from t");
    ASSERT_NE(r, nullptr);
    // The four old columns are 0 to 3, so extra is 4. A kept statement that still used the old
    // list of columns would not have it.
    EXPECT_EQ(r->ColumnText(4), "x");
    // SQLite refuses to drop a table while a statement is still reading, so the result has to go
    // first.
    r.reset();
    db->Execute("drop table t");
    try {
        db->Query("select * from t");
        FAIL() << "a dropped table was read";
    } catch (const SQLiteException& e) {
        EXPECT_EQ(e.SQLiteMessage(), "no such table: t");
    }
}

TEST_F(SQLiteConnection, ClosingFinalizesTheKeptStatementsAndOutlivingResultsStaySafe) {
    db->Execute("insert into t(id) values(1)");
    // Repeats two texts so that statements of both kinds are kept when the connection closes.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(db->Query("select id from t"), nullptr);
        db->ExecuteScalar("select count(*) from t");
    }
    testing::internal::CaptureStderr();
    db.reset();  // a close refused for live statements would say so on stderr
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // Opens the same file again; the row with id 1 is still in it.
    db = std::make_unique<SQLite>(dir.File("test.db"), SQLite::ReadWrite);
    auto r = db->Query("select id from t");
    ASSERT_NE(r, nullptr);
    testing::internal::CaptureStderr();
    db.reset();
    // Ends the capture without a check, because a close with a live result may print something.
    testing::internal::GetCapturedStderr();
    // The result must still give its current row after the connection object is gone.
    EXPECT_EQ(r->ColumnInt(0), 1);
    r.reset();  // finalized, not handed back to the closed connection's pool
}

TEST_F(SQLiteConnection, NestedLevelsSendOneBeginAndOneCommit) {
    StatementTrace trace(*db);
    // At depth 0 this must send nothing, which the list of statements below confirms.
    db->EndTransaction();  // nothing to leave
    for (int i = 0; i < 3; ++i)
        db->BeginTransaction();
    db->Execute("insert into t(name) values('a')");
    // The inner levels only count down: two ends succeed and BEGIN is still the only statement
    // sent.
    EXPECT_TRUE(db->EndTransaction());
    EXPECT_TRUE(db->EndTransaction());
    EXPECT_EQ(trace.Transactions(), std::vector<std::string>{"BEGIN TRANSACTION;"});
    EXPECT_TRUE(db->EndTransaction());
    EXPECT_EQ(trace.Transactions(), (std::vector<std::string>{"BEGIN TRANSACTION;", "END TRANSACTION;"}));
    EXPECT_EQ(db->TransactionDepth(), 0);
    db->BeginTransaction();
    db->EndTransaction();
    // The second pair adds its own BEGIN and END to the first two.
    EXPECT_EQ(trace.Transactions().size(), 4u);
    EXPECT_EQ(Count(), 1);
}

TEST_F(SQLiteConnection, FailureAtDepthTwoRollsBackTheWholeTransaction) {
    // Stored outside a transaction, so the rollback below must not touch it.
    db->Execute("insert into t(name) values('kept')");
    StatementTrace trace(*db);
    db->BeginTransaction();
    db->Execute("insert into t(name) values('outer')");
    {
        // Opens the second level; Commit is deliberately not called.
        DB::SQLiteTransaction inner(*db);
        db->Execute("insert into t(name) values('inner')");
        EXPECT_THROW(db->Execute("insert into t(name) values('kept')"), SQLiteException);
        // Leaving the scope without Commit fails the level.
    }
    // The guard has closed its own level and left the outer one open, marked as failed.
    EXPECT_EQ(db->TransactionDepth(), 1);
    // Statements are still accepted, but this row will be lost with the others.
    db->Execute("insert into t(name) values('after')");
    EXPECT_FALSE(db->EndTransaction());
    // SQLite has no nested transactions here, so the failed inner level can only be undone by one
    // rollback of everything since BEGIN.
    EXPECT_EQ(trace.Transactions(), (std::vector<std::string>{"BEGIN TRANSACTION;", "ROLLBACK TRANSACTION;"}));
    EXPECT_EQ(Count(), 1);
    // The next transaction starts clean.
    db->BeginTransaction();
    db->Execute("insert into t(name) values('next')");
    EXPECT_TRUE(db->EndTransaction());
    // The rows kept and next: the failure mark did not carry over to the new transaction.
    EXPECT_EQ(Count(), 2);
}

TEST_F(SQLiteConnection, ClosingWithALiveStatementDoesNotThrow) {
    // A prepared statement belongs to its connection even if it never runs, so SQLite cannot
    // finish closing while it exists.
    auto query = db->PrepareQuery("select * from t");
    EXPECT_NO_THROW(db.reset());
    query.reset();  // SQLite finishes the close now
}

}  // namespace
