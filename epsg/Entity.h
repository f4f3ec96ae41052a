#pragma once
// Base of the entity classes of the EPSG model.
//
// Ownership: every entity lives in a std::shared_ptr. A database's caches own the entities they read
// by holding one shared pointer each; an entity observes the entities it refers to through shared
// pointers too, so a cache clear or a delete can never leave a dangling reference behind: a referred
// entity lives on until its last holder (cache, caller or referring entity) lets it go. References
// never form a cycle: loaders refuse a reference cycle in stored data with an error, and a unit that
// is its own base unit names itself by code, not by pointer (UOM::GetTargetUOM). An entity that a
// caller builds is the caller's until a save or an add hands a pointer to a cache.
#include <memory>
#include <string>
#include <vector>

#include "epsg/EntityTypes.h"

namespace Domain::EPSG {

class Entity;
using EntityPtr = std::shared_ptr<Entity>;

class EntityObserver {
public:
    virtual ~EntityObserver() = default;
    virtual void ReloadEntity(Entity* entity) = 0;
};

class Entity {
public:
    virtual ~Entity() = default;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    int GetCode() const { return GetCodeImpl(); }
    void SetCode(int code) { SetCodeImpl(code); }
    std::string GetName() const { return GetNameImpl(); }
    void SetName(const std::string& name) { SetNameImpl(name); }
    std::string GetCodeText() const { return std::to_string(GetCode()); }
    std::string GetCodeAndName(const std::string& separator) const;
    EntityType GetEntityType() const { return entity_type; }
    std::string GetEntityTypeName() const;

    // Lines "level,type text,label,value", this entity's first, then what it refers to at level + 1.
    void AppendProperties(std::vector<std::string>& lines, unsigned level) const;

    void SetIntegrityStatus(int status) { meta_data.integrity_status = status; }
    int GetIntegrityStatus() const { return meta_data.integrity_status; }
    void AddIntegrityError(const std::string& message) { meta_data.integrity_errors.push_back(message); }
    std::vector<std::string> GetIntegrityErrors() const { return meta_data.integrity_errors; }
    void ClearIntegrityErrors();
    bool HasIntegrityErrors() const { return !meta_data.integrity_errors.empty(); }
    // Adds a message per missing required reference; clears nothing.
    void Validate() { ValidateImpl(); }
    // Depth first: this entity, then each resolved reference followed by everything below it.
    void CollectIntegrityErrors(std::vector<IntegrityError>& errors, int level) const;
    // Copies the metadata and, for an entity of the same class, the table fields; references stay.
    void Assign(const Entity& other);

    void SetObserver(EntityObserver* o) { observer = o; }
    EntityObserver* GetObserver() const { return observer; }
    void NotifyObserver();

    EntityMetaData meta_data;

protected:
    explicit Entity(EntityType type) : entity_type(type) {}

    virtual int GetCodeImpl() const = 0;
    virtual void SetCodeImpl(int code) = 0;
    virtual std::string GetNameImpl() const = 0;
    virtual void SetNameImpl(const std::string& name) = 0;
    virtual void AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const = 0;
    virtual void CopyFields(const Entity& other) = 0;
    virtual void CollectReferencedErrors(std::vector<IntegrityError>& errors, int level) const;
    virtual void ValidateImpl() {}

    static void AddLine(std::vector<std::string>& lines, unsigned level, const char* type_text,
                        const std::string& label, const std::string& value);
    static void AppendReference(const Entity* reference, std::vector<std::string>& lines, unsigned level);
    static void CollectReference(const Entity* reference, std::vector<IntegrityError>& errors, int level);

private:
    EntityType entity_type;
    EntityObserver* observer = nullptr;
    // Set while this entity writes its properties or collects errors, so a cycle built by hand ends.
    mutable bool visiting = false;
};

}  // namespace Domain::EPSG
