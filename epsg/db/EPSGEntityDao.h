#pragma once
// The access object of one entity class T: entities read by code or through a filter with the
// table's row mapper, one shared object per key in a cache while caching is on, saves that update or
// insert, adds with the next free user code, deletes with dependent rows, and a change notice after
// each successful save or delete.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/SQLiteWrapper.h"
#include "epsg/db/EPSGDao.h"
#include "epsg/db/EPSGFilters.h"
#include "epsg/db/RowMappers.h"

namespace Domain::EPSG {

// One unit of work on the connection, undone alone when it is not released: a transaction of its
// own, or inside a caller's transaction a savepoint, so that a failed save in a batch leaves the
// rest of the batch as it was.
class EPSGSavePoint {
public:
    explicit EPSGSavePoint(DB::SQLite& connection);
    ~EPSGSavePoint();
    EPSGSavePoint(const EPSGSavePoint&) = delete;
    EPSGSavePoint& operator=(const EPSGSavePoint&) = delete;
    // Keeps the work; false when it was rolled back all the same (a level inside it failed).
    bool Release();

private:
    DB::SQLite& connection;
    bool outermost;
    bool open = true;
};

template <class T>
class EPSG_Entity_DAO : public EPSG_DAO {
public:
    using Ptr = std::shared_ptr<T>;

    EPSG_Entity_DAO(DB::SQLite* connection, std::string table, std::string code_column, std::string name_column,
                    std::string description_column, bool has_deprecated, int user_code_base,
                    std::unique_ptr<EntityDBMapper<T>> mapper)
        : EPSG_DAO(connection, std::move(table), std::move(code_column), std::move(name_column),
                   std::move(description_column), has_deprecated, user_code_base),
          mapper(std::move(mapper)) {}
    ~EPSG_Entity_DAO() override = default;

    // Null for code 0 (no query) and for a code without a row. A code asked for again while its own
    // references are being resolved (a reference cycle in stored data) also gives null, and the
    // entity at the start of the cycle carries an integrity error naming it.
    Ptr Get(int code) {
        if (code == 0)
            return nullptr;
        const std::int64_t key = code;
        const auto found = cache.find(key);
        if (found != cache.end() && found->second)
            return found->second;
        if (const auto cycle = resolving.find(key); cycle != resolving.end()) {
            cycle->second->AddIntegrityError("reference cycle: " + cycle->second->GetEntityTypeName() + " " +
                                             std::to_string(code) + " refers back to itself");
            return nullptr;
        }
        DB::SQLiteFilter bound;
        bound.AddValue(std::int32_t{code});
        auto result = connection->QueryFiltered(SelectByCodeSQL(), bound);
        if (!result)
            return nullptr;
        auto entity = std::make_shared<T>();
        mapper->ReadRow(*result, entity.get());
        result.reset();
        Resolve(entity, key);
        AddToCache(entity);
        return entity;
    }

    // The entity the cache holds for the code, null when it holds none; reads nothing from the database.
    Ptr FindCached(int code) const {
        const auto found = cache.find(std::int64_t{code});
        return found != cache.end() ? found->second : nullptr;
    }

    void GetList(std::vector<Ptr>& entities, Filter filter) {
        entities.clear();
        auto result = connection->QueryFiltered(
            "select * from " + table + " " + filter.GetSQL() + " " + "order by " + order_column,
            filter.GetBoundValues());
        if (!result)
            return;
        // Rows first, references after: resolving runs queries of its own on the same connection.
        // A step that fails part way is raised: a shortened list would pass for the whole table.
        std::vector<Ptr> read;
        do {
            auto entity = std::make_shared<T>();
            mapper->ReadRow(*result, entity.get());
            read.push_back(entity);
        } while (result->Next());
        result.reset();
        for (auto& entity : read) {
            const std::int64_t key = KeyOf(entity.get());
            const auto found = cache.find(key);
            if (found != cache.end() && found->second) {
                entity = found->second;
                continue;
            }
            Resolve(entity, key);
            AddToCache(entity);
        }
        entities = std::move(read);
    }

    void GetAll(std::vector<Ptr>& entities) { GetList(entities, NoFilter()); }

    // Updates the row when the code exists, else inserts it and caches the entity. A save that
    // fails leaves nothing of its statements behind.
    bool Save(const Ptr& entity) {
        if (!entity)
            return false;
        bool ok = false;
        bool inserted = false;
        {
            EPSGSavePoint save_point(*connection);
            if (CodeExists(entity->GetCode())) {
                ok = Update(entity.get());
            } else {
                ok = Insert(entity.get());
                inserted = ok;
            }
            if (ok)
                ok = save_point.Release();
        }
        if (!ok)
            return false;
        if (inserted)
            AddToCache(entity);
        if (caching_enabled)
            ResolveReferences(entity.get());
        NotifyChanged(entity->GetEntityType());
        return true;
    }

    // A code of 0 takes the next free user code. Null when saving failed.
    Ptr Add(Ptr entity) {
        if (!entity)
            entity = std::make_shared<T>();
        if (entity->GetCode() == 0)
            entity->SetCode(GetNextUserCode());
        if (entity->GetCode() != 0 && !Save(entity))
            return nullptr;
        return entity;
    }

    // The dependent rows and the row go together or not at all.
    bool Delete(int code) {
        if (!CodeExists(code))
            return false;
        {
            EPSGSavePoint save_point(*connection);
            if (!DeleteDependents(code))
                return false;
            connection->Execute("delete from " + table + " where " + code_column + " = " + std::to_string(code));
            if (!save_point.Release())
                return false;
        }
        RemoveFromCache(code);
        NotifyChanged(T().GetEntityType());
        return true;
    }

    void AddToCache(const Ptr& entity) {
        if (!caching_enabled || !entity)
            return;
        cache[KeyOf(entity.get())] = entity;
    }

    // The cached entity of a key; null when none.
    Ptr Cached(std::int64_t key) const {
        const auto found = cache.find(key);
        return found == cache.end() ? nullptr : found->second;
    }

    void RemoveFromCache(std::int64_t key) {
        if (!caching_enabled)
            return;
        cache.erase(key);
    }

    std::int64_t KeyOf(const T* entity) const { return GetCacheKey(entity); }
    void ClearCache() override { cache.clear(); }
    size_t CacheSize() const { return cache.size(); }
    EntityDBMapper<T>& GetMapper() { return *mapper; }

protected:
    virtual void ResolveReferences(T* entity) = 0;
    virtual bool Update(T* entity) = 0;
    virtual bool Insert(T* entity) = 0;
    virtual bool DeleteDependents(int /*code*/) { return true; }
    virtual std::int64_t GetCacheKey(const T* entity) const { return entity->GetCode(); }

private:
    void Resolve(const Ptr& entity, std::int64_t key) {
        resolving[key] = entity.get();
        try {
            ResolveReferences(entity.get());
        } catch (...) {
            resolving.erase(key);
            throw;
        }
        resolving.erase(key);
    }

    std::map<std::int64_t, Ptr> cache;
    std::unique_ptr<EntityDBMapper<T>> mapper;
    std::map<std::int64_t, T*> resolving;
};

}  // namespace Domain::EPSG
