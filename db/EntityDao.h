#pragma once
// Generic row operations of a table access object, written once over the four operations each table
// gives: its update and insert texts, binding a record, reading a row.
#include "db/SQLiteDBDao.h"
#include "db/SQLiteWrapper.h"

#include <cstdint>
#include <string>
#include <vector>

namespace DB {

template <class T>
class EntityDao : public SQLiteDBDao {
public:
    using SQLiteDBDao::SQLiteDBDao;
    ~EntityDao() override = default;

    virtual std::string UpdateSQL() const = 0;
    virtual std::string InsertSQL() const = 0;
    // Binds the stored members at the next parameters: for an insert those of InsertSQL, for an
    // update those of UpdateSQL. May normalise derived members of the entity (a series' spec text).
    virtual void BindEntity(SQLiteQuery& query, T& entity, bool forUpdate) = 0;
    // Column k of the row into the member of the table's k-th column.
    virtual void ReadEntity(SQLiteResult& result, T& entity) = 0;
    // Rows come back in the order they were written, so that lists read back as they were stored.
    virtual std::string OrderBy() const { return "id"; }

    // The first matching row; false when none or on any failure.
    bool Get(T& entity, const SQLiteFilter& where) {
        try {
            auto result = Connection()->QueryFiltered(SelectText(where), FilterValues(where));
            if (!result)
                return false;
            ReadEntity(*result, entity);
            return true;
        } catch (...) {
            return false;
        }
    }

    // Replaces the list by the matching rows; false when none came back or a read failed (the rows
    // read before the failure stay).
    bool GetList(std::vector<T>& entities, const SQLiteFilter& where) {
        entities.clear();
        try {
            auto result = Connection()->QueryFiltered(SelectText(where), FilterValues(where));
            if (!result)
                return false;
            do {
                T entity{};
                ReadEntity(*result, entity);
                entities.push_back(std::move(entity));
            } while (result->Next());
            return true;
        } catch (...) {
            return false;
        }
    }
    bool GetList(std::vector<T>& entities) { return GetList(entities, SQLiteFilter::Disabled()); }

    // The matching rows in order. A failed read raises SQLiteException rather than reading as no
    // rows, so that a writer never takes stored rows for missing ones.
    std::vector<T> Select(const SQLiteFilter& where) {
        std::vector<T> entities;
        auto result = Connection()->QueryFiltered(SelectText(where), FilterValues(where));
        if (result)
            do {
                ReadEntity(*result, entities.emplace_back());
            } while (result->Next());
        return entities;
    }

    // With fetchId the entity gets the new row's id.
    bool Insert(T& entity, bool fetchId) {
        ClearLastError();
        const std::string sql = InsertSQL();
        if (sql.empty())
            return false;
        try {
            auto query = Connection()->PrepareQuery(sql);
            BindEntity(*query, entity, false);
            Connection()->ExecutePrepared(*query);
            if (fetchId)
                AssignId(entity, LastInsertId());
            return true;
        } catch (const SQLiteException& error) {
            return Failed(error);
        }
    }

    // All rows in one transaction level with one prepared statement. On the first failure the level
    // fails and the whole transaction is rolled back, so nothing of the batch stays.
    bool InsertAll(std::vector<T>& entities, bool fetchIds = false) {
        ClearLastError();
        const std::string sql = InsertSQL();
        if (sql.empty())
            return false;
        try {
            SQLiteTransaction transaction(*Connection());
            auto query = Connection()->PrepareQuery(sql);
            bool first = true;
            for (auto& entity : entities) {
                if (!first)
                    query->Reset();
                first = false;
                BindEntity(*query, entity, false);
                Connection()->ExecutePrepared(*query);
                if (fetchIds)
                    AssignId(entity, LastInsertId());
            }
            query.reset();
            return transaction.Commit();
        } catch (const SQLiteException& error) {
            return Failed(error);
        }
    }

    // True when the statement ran, also when no row matched.
    bool Update(T& entity) {
        ClearLastError();
        const std::string sql = UpdateSQL();
        if (sql.empty())
            return false;
        try {
            auto query = Connection()->PrepareQuery(sql);
            BindEntity(*query, entity, true);
            Connection()->ExecutePrepared(*query);
            return true;
        } catch (const SQLiteException& error) {
            return Failed(error);
        }
    }

private:
    static void AssignId(T& entity, std::int32_t id) {
        if constexpr (requires { entity.id; })
            entity.id = id;
    }

    std::string SelectText(const SQLiteFilter& where) const {
        return StatementText("select * from", where) + " order by " + OrderBy();
    }
};

}  // namespace DB
