#pragma once
// Units of measure (epsg_unitofmeasure).
#include "epsg/db/EPSGEntityDao.h"
#include "epsg/UOM.h"

namespace Domain::EPSG {

class UOM_EPSG_DAO : public EPSG_Entity_DAO<UOM> {
public:
    UOM_EPSG_DAO(DB::SQLite* connection, int schema_state);

protected:
    // A unit that is its own base unit names itself by code; any other gets its target unit.
    void ResolveReferences(UOM* entity) override;
    bool Update(UOM* entity) override;
    bool Insert(UOM* entity) override;
};

}  // namespace Domain::EPSG
