/*
 * Checks SQLiteDB, which wraps a SQLite connection and reports failures as collected texts and
 * false results where the bare connection throws. The first tests cover opening, the settings of
 * writable and read-only connections, and recovery after a process dies in a transaction. The
 * schema test registers statement texts and has CreateSchema run them as one unit. The fixture at
 * the end builds a parent and a child table to check the table helper, above all how a refused
 * delete acts on an enclosing transaction.
 */
#include "db/SQLiteDB.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using DB::SQLiteDB;
using DB::SQLiteFilter;

// Needs a database that opened, since Connection() is null after a failed open.
std::int32_t Scalar(SQLiteDB& db, const std::string& sql) { return db.Connection()->ExecuteScalar(sql); }

TEST(SQLiteDBOpen, PathsItCannotUseGiveOneClearError) {
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.Path() / "plain", "x");
    // The expected text is the whole error, so the path has to appear in it as it was given.
    const struct {
        std::string path;
        int mode;
        std::string error;
    } cases[] = {
        {"", 0, "No DB path given"},
        {"bare.db", 0, "Unable to create directory at bare.db"},
        {dir.File("plain") + "/sub/q.db", 0, "Unable to create directory at " + dir.File("plain") + "/sub/q.db"},
        {dir.File("missing.db"), 1, "DB path not found"},
    };
    for (const auto& c : cases) {
        SQLiteDB db(c.path, c.mode);
        EXPECT_EQ(db.GetErrors(), std::vector<std::string>{c.error}) << c.path;
        // An object whose open failed can still be asked: it has no connection, counts as
        // read-only even with mode 0, reports version 0 and refuses statements without throwing.
        EXPECT_EQ(db.Connection(), nullptr);
        EXPECT_TRUE(db.IsReadOnly());
        EXPECT_EQ(db.GetUserVersion(), 0);
        EXPECT_FALSE(db.Execute("create table t(a)"));
    }
    // SQLite could create an empty file when it opens a path, which a read-only open must not do.
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing.db")));
    // Even a read-only open creates the missing folder before it finds no file.
    SQLiteDB nested(dir.File("new/folder/q.db"), 1);
    EXPECT_EQ(nested.GetErrorText(), "DB path not found\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("new/folder")));
    // A mode other than 0 or 1 throws, unlike the path errors above, which are collected.
    EXPECT_THROW(SQLiteDB(dir.File("q.db"), 2), DB::SQLiteException);
}

TEST(SQLiteDBOpen, WritableFilesKeepTheirJournalOnDiskAndSurviveAPowerCut) {
    TestSupport::TempDir dir;
    {
        SQLiteDB db(dir.File("q.db"), 0);
        ASSERT_FALSE(db.HasErrors());
        // The rollback journal is in use until UseWriteAheadJournal is called.
        EXPECT_EQ(db.Connection()->Query("pragma journal_mode")->ColumnText(0), "delete");
        EXPECT_EQ(Scalar(db, "pragma foreign_keys"), 1);
        EXPECT_EQ(Scalar(db, "pragma synchronous"), 2);  // full
        db.UseWriteAheadJournal();
        EXPECT_EQ(db.Connection()->Query("pragma journal_mode")->ColumnText(0), "wal");
        EXPECT_EQ(Scalar(db, "pragma synchronous"), 1);  // normal
        EXPECT_EQ(Scalar(db, "pragma busy_timeout"), 60000);
        EXPECT_EQ(Scalar(db, "pragma cache_size"), 10000);
        EXPECT_EQ(Scalar(db, "pragma temp_store"), 2);
        EXPECT_EQ(db.GetUserVersion(), 0);
    }
    SQLiteDB readOnly(dir.File("q.db"), 1);
    EXPECT_TRUE(readOnly.IsReadOnly());
    // The waiting time for locks applies to readers too, but the settings for writing do not:
    // foreign keys stay off and the cache keeps SQLite's usual -2000.
    EXPECT_EQ(Scalar(readOnly, "pragma busy_timeout"), 60000);
    EXPECT_EQ(Scalar(readOnly, "pragma foreign_keys"), 0);
    EXPECT_EQ(Scalar(readOnly, "pragma cache_size"), -2000);
}

TEST(SQLiteDBOpen, AProgramDyingInsideATransactionLeavesTheFileWhole) {
    TestSupport::TempDir dir;
    const std::string path = dir.File("q.db");
    {
        // The scope closes this connection before the fork, because SQLite connections must not be
        // carried into a child process.
        SQLiteDB db(path, 0);
        ASSERT_TRUE(db.Execute("create table t(id integer primary key, payload text)"));
        // The recursive query counts from 1 to 2000 and so makes 2000 rows.
        ASSERT_TRUE(db.ExecuteUTF8("with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
                                   "insert into t(payload) select 'kept' from n;"));
    }
    TestSupport::ChildProcess child = TestSupport::ChildProcess::Fork("a writer of " + path + " that dies", [&] {
        SQLiteDB db(path, 0);
        // A tiny cache makes SQLite write changed pages into the file before the commit.
        db.Execute("pragma cache_size = 5");
        db.BeginTransaction();
        // 300 random bytes become 600 hex characters, so 2000 rows take about 1.2 MB, far more
        // than five pages of cache can hold.
        db.Execute("update t set payload = hex(randomblob(300))");
        // Leaves without running destructors, so nothing rolls back or closes and the journal
        // stays beside the half-written file.
        _exit(0);
    });
    ASSERT_TRUE(child.Wait());
    // SQLite finds the journal left behind and restores the old pages from it before the first
    // read.
    SQLiteDB db(path, 0);
    ASSERT_FALSE(db.HasErrors());
    EXPECT_EQ(db.Connection()->Query("pragma integrity_check")->ColumnText(0), "ok");
    // One changed row would mean that part of the unfinished update had survived.
    EXPECT_EQ(Scalar(db, "select count(*) from t where payload = 'kept'"), 2000);
}

TEST(SQLiteDBSchema, AFailingTextLeavesNothingAndNoVersion) {
    TestSupport::TempDir dir;
    SQLiteDB db(dir.File("q.db"), 0);
    // One text may hold several statements.
    db.AddSchemaStatement("create table a(x); create table b(y);");
    db.AddSchemaStatement("create table broken(");
    db.AddSchemaStatement("create table c(z);");
    EXPECT_FALSE(db.CreateSchema(3));
    ASSERT_EQ(db.GetErrors().size(), 1u);
    // rfind with position 0 tests for a prefix; the rest of the message comes from SQLite.
    EXPECT_EQ(db.GetErrors()[0].rfind("Unable to create schema part (1), 1 in " + dir.File("q.db") + ": ", 0), 0u)
        << db.GetErrors()[0];
    EXPECT_NE(db.GetErrors()[0].find("incomplete input"), std::string::npos) << db.GetErrors()[0];
    // Tables a and b from the first text are gone too, so the texts take effect together or not at
    // all.
    EXPECT_EQ(Scalar(db, "select count(*) from sqlite_master"), 0);
    EXPECT_EQ(db.GetUserVersion(), 0);
    EXPECT_EQ(Scalar(db, "pragma foreign_keys"), 1);

    SQLiteDB good(dir.File("g.db"), 0);
    good.AddSchemaStatement("create table a(x); create table b(y);");
    good.AddSchemaStatement("create table c(z);");
    EXPECT_TRUE(good.CreateSchema(3));
    EXPECT_EQ(Scalar(good, "select count(*) from sqlite_master"), 3);
    EXPECT_EQ(good.GetUserVersion(), 3);

    SQLiteDB readOnly(dir.File("g.db"), 1);
    readOnly.AddSchemaStatement("create table d(z);");
    // On a read-only database CreateSchema returns false without recording an error, and version 3
    // is kept instead of 9.
    EXPECT_FALSE(readOnly.CreateSchema(9));
    EXPECT_FALSE(readOnly.HasErrors());
    EXPECT_EQ(readOnly.GetUserVersion(), 3);
}

class TableHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<SQLiteDB>(dir.File("q.db"), 0);
        db->AddSchemaStatement(
            "create table parent(id integer primary key, name text);"
            "create table child(id integer primary key, parent_id integer references parent(id));");
        ASSERT_TRUE(db->CreateSchema(1));
        // The database takes ownership of the helper, so this pointer is valid only as long as db.
        parents = db->AddDao(std::make_unique<DB::SQLiteDBDao>("parent"));
        ASSERT_TRUE(db->Execute("insert into parent values(1, 'O''Neil'), (2, 'Åsa')"));
        // The child refers to parent 1 alone: deleting O'Neil must be refused, while Åsa can go.
        ASSERT_TRUE(db->Execute("insert into child values(1, 1)"));
    }
    static SQLiteFilter ByName(const std::string& name) {
        SQLiteFilter f("where name = ?");
        f.AddValue(name);
        return f;
    }

    // Declared before db, so the database is closed before the folder object is destroyed.
    TestSupport::TempDir dir;
    std::unique_ptr<SQLiteDB> db;
    DB::SQLiteDBDao* parents = nullptr;
};

TEST_F(TableHelpers, ExistsAndDeleteMatchBoundValues) {
    EXPECT_TRUE(parents->Exists(SQLiteFilter::Disabled()));
    EXPECT_TRUE(parents->Exists(ByName("O'Neil")));
    EXPECT_TRUE(parents->Exists(ByName("Åsa")));
    // Pasted into the statement, this text would match any row; as a bound value it is merely a
    // name that nobody has.
    EXPECT_FALSE(parents->Exists(ByName("x' or '1'='1")));
    DB::SQLiteDBDao missing("no_table");
    // A helper that was not added through AddDao needs its connection set by hand.
    missing.SetConnection(db->Connection());
    // A missing table counts as no match and does not throw.
    EXPECT_FALSE(missing.Exists(SQLiteFilter::Disabled()));

    // Deleting no rows is a success; false is kept for a delete that failed.
    EXPECT_TRUE(parents->Delete(ByName("nobody")));
    EXPECT_TRUE(parents->Delete(ByName("Åsa")));
    EXPECT_FALSE(parents->Exists(ByName("Åsa")));
}

TEST_F(TableHelpers, RefusedDeleteLeavesTheDepthAndFailsTheEnclosingTransaction) {
    EXPECT_FALSE(parents->Delete(ByName("O'Neil")));  // a child still refers to it
    // The level that the delete opened must be closed again on failure, or the next insert would
    // sit in a transaction that nobody ends.
    EXPECT_EQ(db->Connection()->TransactionDepth(), 0);
    EXPECT_TRUE(db->Execute("insert into parent values(3, 'later')"));
    EXPECT_TRUE(parents->Exists(ByName("later")));

    db->BeginTransaction();
    EXPECT_TRUE(db->Execute("insert into parent values(4, 'inside')"));
    EXPECT_FALSE(parents->Delete(ByName("O'Neil")));
    EXPECT_EQ(db->Connection()->TransactionDepth(), 1);
    // The refused delete has marked the outer transaction as failed, so its end rolls back,
    // returns false and takes the row 'inside' with it.
    EXPECT_FALSE(db->EndTransaction());
    EXPECT_FALSE(parents->Exists(ByName("inside")));
    EXPECT_TRUE(parents->Exists(ByName("O'Neil")));
}

}  // namespace
