/*
 * Reads and writes units, each derived unit linked to its target unit.
 */
#include "epsg/db/EPSGDaoUOM.h"

namespace Domain::EPSG {

UOM_EPSG_DAO::UOM_EPSG_DAO(DB::SQLite* connection, int schema_state)
    : EPSG_Entity_DAO(connection, "epsg_unitofmeasure", "uom_code", "unit_of_meas_name", "", true, 45000,
                      std::make_unique<UOM_DBMapper>(connection, schema_state)) {}

void UOM_EPSG_DAO::ResolveReferences(UOM* entity) {
    // Get comes back here for the target, and the chain ends at a base unit, which would otherwise
    // look itself up.
    if (!entity || entity->IsBaseUnit())
        return;
    entity->target_uom = Get(entity->target_uom_code);
}

bool UOM_EPSG_DAO::Update(UOM* entity) { return GetMapper().Update(entity); }

bool UOM_EPSG_DAO::Insert(UOM* entity) { return GetMapper().Insert(entity); }

}  // namespace Domain::EPSG
