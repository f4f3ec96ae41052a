#pragma once
// Ellipsoids (epsg_ellipsoid), with their units read through the unit DAO of the same database.
#include "epsg/DatumEntities.h"
#include "epsg/db/EPSGEntityDao.h"

namespace Domain::EPSG {

class UOM_EPSG_DAO;

class Ellipsoid_EPSG_DAO : public EPSG_Entity_DAO<Ellipsoid> {
public:
    // The unit DAO is borrowed from the same database.
    Ellipsoid_EPSG_DAO(DB::SQLite* connection, int schema_state, UOM_EPSG_DAO* uom_dao);

protected:
    void ResolveReferences(Ellipsoid* entity) override;
    bool Update(Ellipsoid* entity) override;
    bool Insert(Ellipsoid* entity) override;

private:
    UOM_EPSG_DAO* uom_dao;
};

}  // namespace Domain::EPSG
