#pragma once
// What outside the databases relies on their entities, such as the open project, which reads its CRS
// from its working database: an entity it uses there is not deleted.
#include <string>
#include <vector>

#include "epsg/EntityTypes.h"

namespace Domain::EPSG {

class EPSG_DB;

class EntityHolders {
public:
    // One line naming each holder that uses the entity of db; none when nothing outside holds it.
    virtual std::vector<std::string> HoldersOf(const EPSG_DB& db, EntityType type, int code) const = 0;

protected:
    ~EntityHolders() = default;
};

}  // namespace Domain::EPSG
