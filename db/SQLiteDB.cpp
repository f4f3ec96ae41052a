#include "db/SQLiteDB.h"

#include <filesystem>
#include <system_error>

namespace DB {

SQLiteDB::SQLiteDB(const std::string& path, int mode) : path_(path) {
    if (path.empty()) {
        AddError("No DB path given");
        return;
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
        std::filesystem::create_directories(folder, error);
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
        AddError("Unable to create directory at " + path);
        return;
    }
    if (mode == SQLite::ReadOnly && !std::filesystem::is_regular_file(path, error)) {
        AddError("DB path not found");
        return;
    }
    connection_ = std::make_unique<SQLite>(path, mode);
    SetPragmas();
}

SQLiteDB::~SQLiteDB() {
    connection_.reset();
    daos_.clear();
    joinDaos_.clear();
}

bool SQLiteDB::IsReadOnly() const { return !connection_ || connection_->IsReadOnly(); }

void SQLiteDB::SetPragmas() {
    if (!connection_)
        return;
    ExecuteScalar("pragma locking_mode = normal;");
    Execute("pragma temp_store = memory;");
    ExecuteScalar("pragma busy_timeout = 60000;");
    ExecuteScalar("pragma threads = 4;");
    if (IsReadOnly())
        return;
    // Without syncs a power cut can leave a corrupt file; with the rollback journal only "full"
    // keeps it whole. UseWriteAheadJournal makes that cheap.
    Execute("pragma synchronous = full;");
    Execute("pragma foreign_keys = on;");
    // The rollback journal stays on disk: with a journal in memory, a crash in the middle of a
    // transaction leaves a corrupt file.
    ExecuteScalar("pragma journal_mode = delete;");
    Execute("pragma cache_size = 10000;");
}

void SQLiteDB::UseWriteAheadJournal() {
    if (IsReadOnly())
        return;
    // The write-ahead journal syncs at checkpoints, not at every commit, so "normal" costs little and
    // still leaves the file whole after a killed process or a power cut; a power cut may only take
    // the last transactions committed before it. The mode stays with the file.
    ExecuteScalar("pragma journal_mode = wal;");
    Execute("pragma synchronous = normal;");
}

bool SQLiteDB::Execute(const std::string& sql) {
    if (!connection_)
        return false;
    try {
        connection_->Execute(sql);
        return true;
    } catch (...) {
        return false;
    }
}

bool SQLiteDB::ExecuteUTF8(const std::string& sql) {
    if (!connection_)
        return false;
    try {
        connection_->ExecuteUTF8(sql);
        return true;
    } catch (...) {
        return false;
    }
}

std::int32_t SQLiteDB::ExecuteScalar(const std::string& sql) {
    if (!connection_)
        return 0;
    try {
        return connection_->ExecuteScalar(sql);
    } catch (...) {
        return 0;
    }
}

std::int32_t SQLiteDB::GetUserVersion() { return ExecuteScalar("PRAGMA user_version"); }

bool SQLiteDB::RunSchemaStatements() {
    bool ok = true;
    for (std::size_t i = 0; i < schema_.size(); ++i) {
        // The database's own reason comes with the file, so that a full disk or a read-only folder
        // reads as such rather than as a broken schema.
        try {
            if (!connection_) throw std::runtime_error("the database is not open");
            connection_->ExecuteUTF8(schema_[i]);
        } catch (const std::exception& e) {
            AddError("Unable to create schema part (1), " + std::to_string(i) + " in " + path_ + ": " + e.what());
            ok = false;
        }
    }
    return ok;
}

bool SQLiteDB::CreateSchema(std::int32_t version) {
    if (IsReadOnly()) {
        SetPragmas();
        return false;
    }
    bool created = false;
    try {
        SQLiteTransaction transaction(*connection_);
        if (RunSchemaStatements()) {
            connection_->Execute("pragma user_version = " + std::to_string(version) + ";");
            created = transaction.Commit();
        }
    } catch (const SQLiteException& e) {
        AddError("Unable to create schema (2) in " + path_ + ": " + e.what());
        created = false;
    }
    SetPragmas();
    return created;
}

}  // namespace DB
