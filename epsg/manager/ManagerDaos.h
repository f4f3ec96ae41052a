/*
 * Picks, at compile time, the getter of EPSG_DB that belongs to an entity type, so that a template
 * knowing only T can reach its records with DaoOf<T>(db). Each specialisation just forwards to the
 * database it is given and keeps nothing itself.
 */
#pragma once
// The typed access object of an entity class in one database, for the code that copies, checks and
// walks entities generically.
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoEllipsoid.h"
#include "epsg/db/EPSGDaoMethods.h"
#include "epsg/db/EPSGDaoUOM.h"
#include "epsg/db/EPSG_DB.h"

namespace Domain::EPSG {

// Declared without a body, so a type that has no specialisation below still compiles and fails
// only at link time. A new entity class needs its specialisation here, ahead of its first use.
template <class T>
EPSG_Entity_DAO<T>* DaoOf(EPSG_DB& db);

// A full specialisation is an ordinary function, not a template, so it needs inline to be defined
// in a header that several source files include.
template <> inline EPSG_Entity_DAO<Area>* DaoOf<Area>(EPSG_DB& db) { return db.GetAreaDAO(); }
template <> inline EPSG_Entity_DAO<CoordAxis>* DaoOf<CoordAxis>(EPSG_DB& db) { return db.GetCoordAxisDAO(); }
template <> inline EPSG_Entity_DAO<CoordAxisName>* DaoOf<CoordAxisName>(EPSG_DB& db) {
    return db.GetCoordAxisNameDAO();
}
template <> inline EPSG_Entity_DAO<CoordOp>* DaoOf<CoordOp>(EPSG_DB& db) { return db.GetCoordOpDAO(); }
template <> inline EPSG_Entity_DAO<CoordOpMethod>* DaoOf<CoordOpMethod>(EPSG_DB& db) {
    return db.GetCoordOpMethodDAO();
}
template <> inline EPSG_Entity_DAO<CoordRefSys>* DaoOf<CoordRefSys>(EPSG_DB& db) { return db.GetCoordRefSysDAO(); }
template <> inline EPSG_Entity_DAO<CoordSys>* DaoOf<CoordSys>(EPSG_DB& db) { return db.GetCoordSysDAO(); }
template <> inline EPSG_Entity_DAO<Datum>* DaoOf<Datum>(EPSG_DB& db) { return db.GetDatumDAO(); }
template <> inline EPSG_Entity_DAO<Ellipsoid>* DaoOf<Ellipsoid>(EPSG_DB& db) { return db.GetEllipsoidDAO(); }
template <> inline EPSG_Entity_DAO<Extent>* DaoOf<Extent>(EPSG_DB& db) { return db.GetExtentDAO(); }
template <> inline EPSG_Entity_DAO<PrimeMeridian>* DaoOf<PrimeMeridian>(EPSG_DB& db) {
    return db.GetPrimeMeridianDAO();
}
template <> inline EPSG_Entity_DAO<Scope>* DaoOf<Scope>(EPSG_DB& db) { return db.GetScopeDAO(); }
template <> inline EPSG_Entity_DAO<UOM>* DaoOf<UOM>(EPSG_DB& db) { return db.GetUOMDAO(); }
template <> inline EPSG_Entity_DAO<Usage>* DaoOf<Usage>(EPSG_DB& db) { return db.GetUsageDAO(); }

// Being inline, these are one object shared by all source files that include the header.
inline constexpr const char* CRS_TABLE_NAME = "epsg_coordinatereferencesystem";
inline constexpr const char* OP_TABLE_NAME = "epsg_coordoperation";
inline constexpr const char* DATUM_TABLE_NAME = "epsg_datum";

}  // namespace Domain::EPSG
