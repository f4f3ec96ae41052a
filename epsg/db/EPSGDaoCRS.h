/*
 * Declares one access class per table, each adding to the common entity DAO what its table needs:
 * which references to resolve, how to save, and what to delete along with a record. The classes
 * are wired together by pointers given to the constructors, which they use but do not own. Extent,
 * scope, usage and ensemble member resolve nothing, while datum, CRS and operation build on them.
 * The CRS DAO and the operation DAO need each other, so the first is constructed without the
 * second and receives it through SetCoordOpDAO.
 */
#pragma once
// Access objects of reference systems, operations, coordinate systems, datums, ensemble members,
// prime meridians, extents, scopes and usages.
#include <string>
#include <vector>

#include "epsg/AreaEntities.h"
#include "epsg/CoordOpEntities.h"
#include "epsg/CoordRefSys.h"
#include "epsg/CoordSysEntities.h"
#include "epsg/DatumEntities.h"
#include "epsg/db/EPSGEntityDao.h"

namespace Domain::EPSG {

// Forward declarations are enough here because the classes hold mere pointers; the source file
// includes the full definitions. CoordOp_EPSG_DAO is among them because CoordRefSys_EPSG_DAO
// refers to it before it is defined below.
class Area_EPSG_DAO;
class CoordAxis_EPSG_DAO;
class CoordOpMethod_EPSG_DAO;
class CoordOpParmVal_EPSG_DAO;
class CoordOp_EPSG_DAO;
class Ellipsoid_EPSG_DAO;
class UOM_EPSG_DAO;

// Extents refer to no other table, so there is nothing to resolve. Objects reach them through
// usage rows, not through a code of their own.
class Extent_EPSG_DAO : public EPSG_Entity_DAO<Extent> {
public:
    Extent_EPSG_DAO(DB::SQLite* connection, int schema_state);
    // The extent of the first usage row of the object; null without one.
    ExtentPtr GetObjectExtent(const std::string& table_name, int object_code);

protected:
    void ResolveReferences(Extent*) override {}
    // A plain save of one row through the mapper. CoordOp_EPSG_DAO and
    // DatumEnsembleMember_EPSG_DAO replace this pair with a Write of their own.
    bool Update(Extent* entity) override { return GetMapper().Update(entity); }
    bool Insert(Extent* entity) override { return GetMapper().Insert(entity); }
};

class Scope_EPSG_DAO : public EPSG_Entity_DAO<Scope> {
public:
    Scope_EPSG_DAO(DB::SQLite* connection, int schema_state);
    // The stored scope with the lowest code among the usages of the object; null without one.
    ScopePtr GetObjectScope(const std::string& table_name, int object_code);

protected:
    void ResolveReferences(Scope*) override {}
    bool Update(Scope* entity) override { return GetMapper().Update(entity); }
    bool Insert(Scope* entity) override { return GetMapper().Insert(entity); }
};

// A usage ties an extent and a scope to an object, which is identified by table name and code
// together.
class Usage_EPSG_DAO : public EPSG_Entity_DAO<Usage> {
public:
    Usage_EPSG_DAO(DB::SQLite* connection, int schema_state);
    // The usage with the lowest code, or a new unsaved one with the next user code; never null.
    UsagePtr GetCRSUsage(int code) { return GetObjectUsage("epsg_coordinatereferencesystem", code); }
    // The table name must equal the one stored in the usage rows, as for the other two getters.
    UsagePtr GetDatumUsage(int code) { return GetObjectUsage("epsg_datum", code); }
    UsagePtr GetCoordOpUsage(int code) { return GetObjectUsage("epsg_coordoperation", code); }
    // Removes the usage rows of an object (it is being deleted).
    void DeleteObjectUsages(const std::string& table_name, int object_code);

protected:
    void ResolveReferences(Usage*) override {}
    bool Update(Usage* entity) override { return GetMapper().Update(entity); }
    bool Insert(Usage* entity) override { return GetMapper().Insert(entity); }

private:
    // Private, so that callers go through the three getters above, which fix the table name.
    UsagePtr GetObjectUsage(const std::string& table_name, int code);
};

class PrimeMeridian_EPSG_DAO : public EPSG_Entity_DAO<PrimeMeridian> {
public:
    PrimeMeridian_EPSG_DAO(DB::SQLite* connection, int schema_state, UOM_EPSG_DAO* uom_dao);

protected:
    void ResolveReferences(PrimeMeridian* entity) override;
    bool Update(PrimeMeridian* entity) override { return GetMapper().Update(entity); }
    bool Insert(PrimeMeridian* entity) override { return GetMapper().Insert(entity); }

private:
    // May be null; the unit is then not looked up.
    UOM_EPSG_DAO* uom_dao;
};

// Rows are keyed by ensemble and member datum together: a datum may belong to several ensembles.
class DatumEnsembleMember_EPSG_DAO : public EPSG_Entity_DAO<DatumEnsembleMember> {
public:
    DatumEnsembleMember_EPSG_DAO(DB::SQLite* connection, int schema_state);
    // In order of datum_sequence; empty without members.
    std::vector<DatumEnsembleMemberPtr> GetMembers(int ensemble_code);
    bool HasMembers(int ensemble_code);

protected:
    void ResolveReferences(DatumEnsembleMember*) override {}
    // Both go to Write, which finds out by itself whether the row exists.
    bool Update(DatumEnsembleMember* entity) override { return Write(entity); }
    bool Insert(DatumEnsembleMember* entity) override { return Write(entity); }
    // Puts the ensemble code in the upper and the datum code in the lower 32 bits: ensemble 2 with
    // datum 5 gives 8589934597. With the datum code alone, memberships of one datum in two
    // ensembles would share a cache entry. The cast to unsigned keeps a negative datum code from
    // spreading its sign over the upper half.
    std::int64_t GetCacheKey(const DatumEnsembleMember* entity) const override {
        return (static_cast<std::int64_t>(entity->datum_ensemble_code) << 32) |
               static_cast<std::uint32_t>(entity->datum_code);
    }

private:
    bool Write(DatumEnsembleMember* entity);
};

// Holds no axis codes; up to three axes are found by system code and order.
class CoordSys_EPSG_DAO : public EPSG_Entity_DAO<CoordSys> {
public:
    CoordSys_EPSG_DAO(DB::SQLite* connection, int schema_state, CoordAxis_EPSG_DAO* axis_dao);

protected:
    void ResolveReferences(CoordSys* entity) override;
    bool Update(CoordSys* entity) override { return GetMapper().Update(entity); }
    bool Insert(CoordSys* entity) override { return GetMapper().Insert(entity); }

private:
    CoordAxis_EPSG_DAO* axis_dao;
};

class Datum_EPSG_DAO : public EPSG_Entity_DAO<Datum> {
public:
    Datum_EPSG_DAO(DB::SQLite* connection, int schema_state, Ellipsoid_EPSG_DAO* ellipsoid_dao,
                   PrimeMeridian_EPSG_DAO* pm_dao, Area_EPSG_DAO* area_dao, DatumEnsembleMember_EPSG_DAO* member_dao,
                   Extent_EPSG_DAO* extent_dao, Scope_EPSG_DAO* scope_dao, Usage_EPSG_DAO* usage_dao);

protected:
    void ResolveReferences(Datum* entity) override;
    bool Update(Datum* entity) override { return GetMapper().Update(entity); }
    bool Insert(Datum* entity) override { return GetMapper().Insert(entity); }
    // Removes the usage rows of the datum, except in schema state 0.
    bool DeleteDependents(int code) override;

private:
    Ellipsoid_EPSG_DAO* ellipsoid_dao;
    PrimeMeridian_EPSG_DAO* pm_dao;
    // Used in schema state 0 alone; extent_dao and scope_dao take its place in other states.
    Area_EPSG_DAO* area_dao;
    // May be null; an ensemble then keeps the values of its own row.
    DatumEnsembleMember_EPSG_DAO* member_dao;
    Extent_EPSG_DAO* extent_dao;
    Scope_EPSG_DAO* scope_dao;
    Usage_EPSG_DAO* usage_dao;
};

class CoordRefSys_EPSG_DAO : public EPSG_Entity_DAO<CoordRefSys> {
public:
    CoordRefSys_EPSG_DAO(DB::SQLite* connection, int schema_state, Area_EPSG_DAO* area_dao,
                         Extent_EPSG_DAO* extent_dao, CoordSys_EPSG_DAO* cs_dao, Datum_EPSG_DAO* datum_dao,
                         Scope_EPSG_DAO* scope_dao, Usage_EPSG_DAO* usage_dao);
    // To be called before reference systems are read: one that was resolved earlier has had no
    // projection_conv looked up.
    void SetCoordOpDAO(CoordOp_EPSG_DAO* dao) { op_dao = dao; }

protected:
    void ResolveReferences(CoordRefSys* entity) override;
    bool Update(CoordRefSys* entity) override { return GetMapper().Update(entity); }
    bool Insert(CoordRefSys* entity) override { return GetMapper().Insert(entity); }
    bool DeleteDependents(int code) override;

private:
    Area_EPSG_DAO* area_dao;
    Extent_EPSG_DAO* extent_dao;
    CoordSys_EPSG_DAO* cs_dao;
    Datum_EPSG_DAO* datum_dao;
    Scope_EPSG_DAO* scope_dao;
    Usage_EPSG_DAO* usage_dao;
    // Null until SetCoordOpDAO, because the operation DAO takes this DAO in its constructor and so
    // is created later.
    CoordOp_EPSG_DAO* op_dao = nullptr;
};

// An operation spans several tables: its own row, its parameter values and, when concatenated, its
// path. Saving and deleting cover them together.
class CoordOp_EPSG_DAO : public EPSG_Entity_DAO<CoordOp> {
public:
    CoordOp_EPSG_DAO(DB::SQLite* connection, int schema_state, Area_EPSG_DAO* area_dao, Extent_EPSG_DAO* extent_dao,
                     CoordRefSys_EPSG_DAO* crs_dao, CoordOpMethod_EPSG_DAO* method_dao,
                     CoordOpParmVal_EPSG_DAO* value_dao, Scope_EPSG_DAO* scope_dao, UOM_EPSG_DAO* uom_dao,
                     Usage_EPSG_DAO* usage_dao);

    // Lists operations with the CRS as source or target, ordered by code; the previous content of
    // the list is dropped.
    void GetSummariesForCRS(int crs_code, std::vector<EntitySummary>& summaries, bool include_deprecated);
    // CRS code 0: every transformation.
    void GetTransformationSummaries(int crs_code, std::vector<EntitySummary>& summaries, bool include_deprecated);
    // Rewrites the path rows from op->steps. False for a null operation or a failed insert.
    bool SavePath(CoordOp* op);

protected:
    void ResolveReferences(CoordOp* entity) override;
    bool Update(CoordOp* entity) override;
    bool Insert(CoordOp* entity) override;
    bool DeleteDependents(int code) override;

private:
    void ReadSummaries(const std::string& sql, std::vector<EntitySummary>& summaries,
                       const DB::SQLiteFilter& values = DB::SQLiteFilter::Disabled());
    // The flag chooses between update and insert for the operation row; values and path are saved
    // the same way in both cases.
    bool Write(CoordOp* op, bool update);

    Area_EPSG_DAO* area_dao;
    Extent_EPSG_DAO* extent_dao;
    CoordRefSys_EPSG_DAO* crs_dao;
    CoordOpMethod_EPSG_DAO* method_dao;
    CoordOpParmVal_EPSG_DAO* value_dao;
    Scope_EPSG_DAO* scope_dao;
    UOM_EPSG_DAO* uom_dao;
    Usage_EPSG_DAO* usage_dao;
};

}  // namespace Domain::EPSG
