/*
 * Does the work of an entity that does not depend on its class: walking its references, copying
 * metadata and telling the observer. A walk marks the entity as visiting, then calls a virtual
 * method for the class's own part, which can pass on to referred entities through AppendReference
 * or CollectReference. Both walks share the one mark without a lock, so an entity must not be
 * walked from two threads at once.
 */
#include "epsg/Entity.h"

namespace Domain::EPSG {
namespace {

// Lowers the flag on every way out of the scope, an exception included; a flag left up would make
// later walks treat the entity as already being visited.
class VisitGuard {
public:
    explicit VisitGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~VisitGuard() { flag_ = false; }
    VisitGuard(const VisitGuard&) = delete;
    VisitGuard& operator=(const VisitGuard&) = delete;

private:
    bool& flag_;
};

}  // namespace

std::string Entity::GetCodeAndName(const std::string& separator) const {
    return GetCodeText() + separator + GetName();
}

std::string Entity::GetEntityTypeName() const {
    return EntityTypeLongName(static_cast<int>(entity_type));
}

void Entity::AppendProperties(std::vector<std::string>& lines, unsigned level) const {
    if (visiting) return;
    VisitGuard guard(visiting);
    AppendPropertiesImpl(lines, level);
}

void Entity::ClearIntegrityErrors() {
    meta_data.integrity_errors.clear();
    meta_data.integrity_status = 0;
}

void Entity::CollectIntegrityErrors(std::vector<IntegrityError>& errors, int level) const {
    // The mark holds only while the entity is on the current path. A to B to A ends with a
    // "reference cycle" entry for the second A, but an entity reached by two separate paths is
    // listed twice.
    if (visiting) {
        errors.emplace_back(GetCode(), GetName(), std::vector<std::string>{"reference cycle"}, level);
        return;
    }
    VisitGuard guard(visiting);
    errors.emplace_back(GetCode(), GetName(), meta_data.integrity_errors, level);
    CollectReferencedErrors(errors, level);
}

void Entity::CollectReferencedErrors(std::vector<IntegrityError>&, int) const {}

void Entity::Assign(const Entity& other) {
    meta_data.remarks = other.meta_data.remarks;
    meta_data.information_source = other.meta_data.information_source;
    meta_data.data_source = other.meta_data.data_source;
    meta_data.revision_date = other.meta_data.revision_date;
    meta_data.unreadable_revision_date = other.meta_data.unreadable_revision_date;
    meta_data.change_id = other.meta_data.change_id;
    if (&other != this) meta_data.integrity_errors = other.meta_data.integrity_errors;
    meta_data.deprecated = other.meta_data.deprecated;
    meta_data.integrity_status = other.meta_data.integrity_status;
    CopyFields(other);  // each class ignores an entity of another class
}

void Entity::NotifyObserver() {
    if (observer) observer->ReloadEntity(this);
}

// Nothing is escaped. The value comes last, so a reader that splits at the first three commas
// keeps commas inside it.
void Entity::AddLine(std::vector<std::string>& lines, unsigned level, const char* type_text,
                     const std::string& label, const std::string& value) {
    lines.push_back(std::to_string(level) + "," + type_text + "," + label + "," + value);
}

void Entity::AppendReference(const Entity* reference, std::vector<std::string>& lines, unsigned level) {
    if (reference) reference->AppendProperties(lines, level);
}

void Entity::CollectReference(const Entity* reference, std::vector<IntegrityError>& errors, int level) {
    if (reference) reference->CollectIntegrityErrors(errors, level);
}

}  // namespace Domain::EPSG
