/*
 * Reads and writes ellipsoid rows through the row mapper, while the base class keeps the cache and
 * runs the saves.
 */
#include "epsg/db/EPSGDaoEllipsoid.h"

#include "epsg/db/EPSGDaoUOM.h"

namespace Domain::EPSG {

Ellipsoid_EPSG_DAO::Ellipsoid_EPSG_DAO(DB::SQLite* connection, int schema_state, UOM_EPSG_DAO* uom_dao)
    : EPSG_Entity_DAO(connection, "epsg_ellipsoid", "ellipsoid_code", "ellipsoid_name", "", true, 43000,
                      std::make_unique<Ellipsoid_DBMapper>(connection, schema_state)),
      uom_dao(uom_dao) {}

// Runs once a row has been read; without a unit DAO, uom stays as the mapper left it.
void Ellipsoid_EPSG_DAO::ResolveReferences(Ellipsoid* entity) {
    if (entity && uom_dao)
        entity->uom = uom_dao->Get(entity->uom_code);
}

bool Ellipsoid_EPSG_DAO::Update(Ellipsoid* entity) { return GetMapper().Update(entity); }

bool Ellipsoid_EPSG_DAO::Insert(Ellipsoid* entity) { return GetMapper().Insert(entity); }

}  // namespace Domain::EPSG
