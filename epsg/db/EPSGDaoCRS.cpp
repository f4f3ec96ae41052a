/*
 * Reads, links, saves and deletes the records that describe coordinate reference systems and what
 * they depend on. ResolveReferences completes a record by turning its stored codes into objects
 * through the DAOs of other tables, for instance from CRS to datum to ellipsoid. Reference systems
 * and operations look each other up, so such a chain can come back to a record still being
 * resolved. The schema state decides where the region of validity comes from: an area code in the
 * record for state 0, rows of the usage table otherwise. Saving an operation also writes its
 * parameter values and its path.
 */
#include "epsg/db/EPSGDaoCRS.h"

#include "epsg/db/EPSGDaoEllipsoid.h"
#include "epsg/db/EPSGDaoMethods.h"
#include "epsg/db/EPSGDaoUOM.h"

namespace Domain::EPSG {

namespace {

// These names are also the values compared with epsg_usage.object_table_name, so they must match
// the text in those rows exactly. The header spells the same three strings in the getters of
// Usage_EPSG_DAO; a change here has to be made there too.
const char* const CRS_TABLE = "epsg_coordinatereferencesystem";
const char* const DATUM_TABLE = "epsg_datum";
const char* const OP_TABLE = "epsg_coordoperation";

// The lowest extent or scope code among an object's usage rows that name a stored one. A scalar
// minimum needs no temporary table, which "code in (select ...)" builds on every call.
std::string FirstOfUsageSQL(const std::string& kind) {
    // The kind names both the column and the table: "extent" gives extent_code and epsg_extent.
    const std::string code = kind + "_code";
    // A minimum without "group by" yields one row even when nothing matches, with null in it. The
    // outer "where first is not null" turns that into no row, so the caller can tell "none" from a
    // code. Example: usages that name extents 1300, 1200 and 1100, of which 1100 is not stored,
    // give 1200.
    return "select first from (select min(u." + code + ") as first from epsg_usage u where u.object_code = ? and "
           "u.object_table_name = ? and exists (select 1 from epsg_" + kind + " k where k." + code + " = u." + code +
           ")) where first is not null";
}

// The extent or scope of an object's first usage row, through the DAO and so shared with its cache:
// most objects share a few extents and scopes, which are then read once.
template <class T, class Dao>
std::shared_ptr<T> ReadFirstOfUsage(Dao& dao, DB::SQLite& connection, const std::string& sql,
                                    const std::string& table_name, int object_code) {
    // The values are bound in the order of the placeholders in FirstOfUsageSQL: object code first,
    // then table name.
    DB::SQLiteFilter bound;
    bound.AddValue(std::int32_t{object_code});
    bound.AddValue(table_name);
    auto result = connection.QueryFiltered(sql, bound);
    // No row means that the object has no usage naming a stored extent or scope.
    if (!result)
        return nullptr;
    // The code is copied out and the result released before Get, which may run a query of its own
    // on the same connection.
    const int code = result->ColumnInt(0);
    result.reset();
    return dao.Get(code);
}

}  // namespace

// --- Extents, scopes, usages -------------------------------------------------------------------------

Extent_EPSG_DAO::Extent_EPSG_DAO(DB::SQLite* connection, int schema_state)
    : EPSG_Entity_DAO(connection, "epsg_extent", "extent_code", "extent_name", "", true, 47000,
                      std::make_unique<Extent_DBMapper>(connection, schema_state)) {}

// The SQL text is built on the first call and then shared by all instances. As it stays the same
// for every object, with the code and table name bound, the connection can reuse one prepared
// statement.
ExtentPtr Extent_EPSG_DAO::GetObjectExtent(const std::string& table_name, int object_code) {
    static const std::string sql = FirstOfUsageSQL("extent");
    return ReadFirstOfUsage<Extent>(*this, *connection, sql, table_name, object_code);
}

// The scope text itself serves as the name column, so summaries show it in place of a name.
Scope_EPSG_DAO::Scope_EPSG_DAO(DB::SQLite* connection, int schema_state)
    : EPSG_Entity_DAO(connection, "epsg_scope", "scope_code", "scope", "", true, 48000,
                      std::make_unique<Scope_DBMapper>(connection, schema_state)) {}

// Works as GetObjectExtent does, on the scope_code column and the epsg_scope table.
ScopePtr Scope_EPSG_DAO::GetObjectScope(const std::string& table_name, int object_code) {
    static const std::string sql = FirstOfUsageSQL("scope");
    return ReadFirstOfUsage<Scope>(*this, *connection, sql, table_name, object_code);
}

// A usage row has no name, so the table name of its object fills that role, and it is declared as
// having no deprecated flag.
Usage_EPSG_DAO::Usage_EPSG_DAO(DB::SQLite* connection, int schema_state)
    : EPSG_Entity_DAO(connection, "epsg_usage", "usage_code", "object_table_name", "", false, 49000,
                      std::make_unique<Usage_DBMapper>(connection, schema_state)) {}

// Looks up by code and table name together, because the same number may be in use in several
// tables: code 5000 can be both a datum and an operation.
UsagePtr Usage_EPSG_DAO::GetObjectUsage(const std::string& table_name, int code) {
    std::vector<UsagePtr> usages;
    GetList(usages, CombinedFilter(FilterFieldByCode("object_code", code),
                                   FilterFieldByString("object_table_name", table_name)));
    if (!usages.empty())
        return usages.front();
    // Nothing is written here. The new usage carries its key and the link to its object, and
    // becomes a row only if the caller saves it.
    auto usage = std::make_shared<Usage>();
    usage->usage_code = GetNextUserCode();
    usage->object_table_name = table_name;
    usage->object_code = code;
    return usage;
}

// Deletes the rows with one statement and then drops the same usages from the cache, so that a
// later Get cannot answer with a deleted one.
void Usage_EPSG_DAO::DeleteObjectUsages(const std::string& table_name, int object_code) {
    std::vector<UsagePtr> usages;
    // The list has to be read before the delete; afterwards the usage codes to drop from the cache
    // could no longer be found.
    GetList(usages, CombinedFilter(FilterFieldByCode("object_code", object_code),
                                   FilterFieldByString("object_table_name", table_name)));
    DB::SQLiteFilter bound;
    bound.AddValue(table_name);
    auto query = connection->PrepareQuery(
        "delete from epsg_usage where object_code = " + std::to_string(object_code) + " and object_table_name = ?",
        bound);
    // If the delete throws, the loop below is not reached and the cache still agrees with the
    // table.
    connection->ExecutePrepared(*query);
    for (const auto& usage : usages) RemoveFromCache(usage->usage_code);
}

// --- Prime meridians, ensemble members, coordinate systems --------------------------------------------

PrimeMeridian_EPSG_DAO::PrimeMeridian_EPSG_DAO(DB::SQLite* connection, int schema_state, UOM_EPSG_DAO* uom_dao)
    : EPSG_Entity_DAO(connection, "epsg_primemeridian", "prime_meridian_code", "prime_meridian_name", "", true, 44000,
                      std::make_unique<PrimeMeridian_DBMapper>(connection, schema_state)),
      uom_dao(uom_dao) {}

// Without a unit DAO the uom field is left as it was.
void PrimeMeridian_EPSG_DAO::ResolveReferences(PrimeMeridian* entity) {
    if (entity && uom_dao)
        entity->uom = uom_dao->Get(entity->uom_code);
}

// The code column is datum_code, which does not identify a row by itself, since a datum may be a
// member of several ensembles. Write and GetCacheKey therefore use the pair of codes.
DatumEnsembleMember_EPSG_DAO::DatumEnsembleMember_EPSG_DAO(DB::SQLite* connection, int schema_state)
    : EPSG_Entity_DAO(connection, "epsg_datumensemblemember", "datum_code", "", "", false, 50000,
                      std::make_unique<DatumEnsembleMember_DBMapper>(connection, schema_state)) {
    // Members are listed by their sequence instead of their code.
    // Datum_EPSG_DAO::ResolveReferences counts on this when it takes the front member as the first
    // one.
    SetOrderColumn("datum_sequence");
}

// An ensemble without rows, or a code that is not an ensemble, gives an empty list.
std::vector<DatumEnsembleMemberPtr> DatumEnsembleMember_EPSG_DAO::GetMembers(int ensemble_code) {
    std::vector<DatumEnsembleMemberPtr> members;
    GetList(members, FilterFieldByCode("datum_ensemble_code", ensemble_code));
    return members;
}

// Counts in the table and builds no member objects, which makes it cheaper than GetMembers for a
// yes or no.
bool DatumEnsembleMember_EPSG_DAO::HasMembers(int ensemble_code) {
    return connection->ExecuteScalar("select count(*) from " + table + " where datum_ensemble_code = " +
                                     std::to_string(ensemble_code)) > 0;
}

// Serves both Update and Insert: whether the row exists is decided by looking for the pair of
// codes, not by which of the two was called. An SQLite error is reported as false.
bool DatumEnsembleMember_EPSG_DAO::Write(DatumEnsembleMember* entity) {
    if (!entity)
        return false;
    try {
        const std::string pair = " where datum_ensemble_code = " + std::to_string(entity->datum_ensemble_code) +
                                 " and datum_code = " + std::to_string(entity->datum_code);
        // For an existing pair the sequence alone is written, as the two codes are the key.
        // Example: datum 7 in ensembles 10 and 20 has two rows, and saving the member (10, 7)
        // leaves the row (20, 7) untouched.
        if (connection->ExecuteScalar("select count(*) from epsg_datumensemblemember" + pair) > 0) {
            connection->Execute("update epsg_datumensemblemember set datum_sequence = " +
                                std::to_string(entity->datum_sequence) + pair);
            return true;
        }
        return GetMapper().Insert(entity);
    } catch (const DB::SQLiteException&) {
        return false;
    }
}

CoordSys_EPSG_DAO::CoordSys_EPSG_DAO(DB::SQLite* connection, int schema_state, CoordAxis_EPSG_DAO* axis_dao)
    : EPSG_Entity_DAO(connection, "epsg_coordinatesystem", "coord_sys_code", "coord_sys_name", "", true, 41000,
                      std::make_unique<CoordSys_DBMapper>(connection, schema_state)),
      axis_dao(axis_dao) {}

// Fills the axis fields from the axis table by coordinate system code and position, not from codes
// held in the record.
void CoordSys_EPSG_DAO::ResolveReferences(CoordSys* entity) {
    if (!entity)
        return;
    // Cleared before the check for the axis DAO, so that no axis remains from an earlier state of
    // the object, for example after the dimension went from 3 to 2.
    entity->axis1 = nullptr;
    entity->axis2 = nullptr;
    entity->axis3 = nullptr;
    if (!axis_dao)
        return;
    // Pointers to the three fields let the loop address them by position: order 1 sets axis1,
    // order 3 sets axis3.
    CoordAxisPtr* axes[3] = {&entity->axis1, &entity->axis2, &entity->axis3};
    // Bounded by the three fields as well as by the dimension: dimension 2 fills axis1 and axis2
    // and leaves axis3 null, and a dimension above 3 still stops at axis3.
    for (int order = 1; order <= 3 && order <= entity->dimension; ++order)
        *axes[order - 1] = axis_dao->GetAxisByOrder(entity->coord_sys_code, order);
}

// --- Datums --------------------------------------------------------------------------------------

Datum_EPSG_DAO::Datum_EPSG_DAO(DB::SQLite* connection, int schema_state, Ellipsoid_EPSG_DAO* ellipsoid_dao,
                               PrimeMeridian_EPSG_DAO* pm_dao, Area_EPSG_DAO* area_dao,
                               DatumEnsembleMember_EPSG_DAO* member_dao, Extent_EPSG_DAO* extent_dao,
                               Scope_EPSG_DAO* scope_dao, Usage_EPSG_DAO* usage_dao)
    : EPSG_Entity_DAO(connection, DATUM_TABLE, "datum_code", "datum_name", "", true, 42000,
                      std::make_unique<Datum_DBMapper>(connection, schema_state)),
      ellipsoid_dao(ellipsoid_dao),
      pm_dao(pm_dao),
      area_dao(area_dao),
      member_dao(member_dao),
      extent_dao(extent_dao),
      scope_dao(scope_dao),
      usage_dao(usage_dao) {}

// The order matters. An ensemble first takes over the codes of its first member, and the ellipsoid
// and prime meridian are looked up from those codes afterwards.
void Datum_EPSG_DAO::ResolveReferences(Datum* entity) {
    if (!entity)
        return;
    if (entity->IsEnsemble() && member_dao) {
        const auto members = member_dao->GetMembers(entity->datum_code);
        // An ensemble listed as its own first member is not followed, since that would ask for the
        // very datum being resolved.
        if (!members.empty() && members.front()->datum_code != entity->datum_code) {
            // If the member cannot be read, the ensemble keeps the values from its own row.
            if (auto first = Get(members.front()->datum_code)) {
                entity->ellipsoid_code = first->ellipsoid_code;
                entity->prime_meridian_code = first->prime_meridian_code;
                entity->origin_description = first->origin_description;
                entity->SetEpochText(first->GetEpochText(false));
                entity->frame_reference_epoch = first->frame_reference_epoch;
            }
        }
    }
    if (ellipsoid_dao)
        entity->ellipsoid = ellipsoid_dao->Get(entity->ellipsoid_code);
    if (pm_dao)
        entity->prime_meridian = pm_dao->Get(entity->prime_meridian_code);
    // In schema state 0 the record itself holds the code of its area. In other states extent and
    // scope are found through the usage table, and area is not set.
    if (GetMapper().GetSchemaState() == 0) {
        if (area_dao)
            entity->area = area_dao->Get(entity->area_of_use_code);
        return;
    }
    if (extent_dao)
        entity->extent = extent_dao->GetObjectExtent(DATUM_TABLE, entity->datum_code);
    if (scope_dao)
        entity->scope = scope_dao->GetObjectScope(DATUM_TABLE, entity->datum_code);
}

// Schema state 0 does not work with usages, so there is nothing to remove. The answer is true in
// either case, and an error while deleting leaves as an exception.
bool Datum_EPSG_DAO::DeleteDependents(int code) {
    if (usage_dao && GetMapper().GetSchemaState() != 0)
        usage_dao->DeleteObjectUsages(DATUM_TABLE, code);
    return true;
}

// --- Reference systems ---------------------------------------------------------------------------

CoordRefSys_EPSG_DAO::CoordRefSys_EPSG_DAO(DB::SQLite* connection, int schema_state, Area_EPSG_DAO* area_dao,
                                           Extent_EPSG_DAO* extent_dao, CoordSys_EPSG_DAO* cs_dao,
                                           Datum_EPSG_DAO* datum_dao, Scope_EPSG_DAO* scope_dao,
                                           Usage_EPSG_DAO* usage_dao)
    : EPSG_Entity_DAO(connection, CRS_TABLE, "coord_ref_sys_code", "coord_ref_sys_name", "coord_ref_sys_kind", true,
                      40000, std::make_unique<CoordRefSys_DBMapper>(connection, schema_state)),
      area_dao(area_dao),
      extent_dao(extent_dao),
      cs_dao(cs_dao),
      datum_dao(datum_dao),
      scope_dao(scope_dao),
      usage_dao(usage_dao) {}

// Reads the directly referenced objects first, then the other reference systems this one is built
// on, through Get of this same DAO. A projected CRS 32633 with base code 4326 thus brings in 4326
// with its own datum and coordinate system.
void CoordRefSys_EPSG_DAO::ResolveReferences(CoordRefSys* entity) {
    if (!entity)
        return;
    if (cs_dao)
        entity->coord_sys = cs_dao->Get(entity->coord_sys_code);
    if (datum_dao)
        entity->datum = datum_dao->Get(entity->datum_code);
    // The operation DAO is null until SetCoordOpDAO is called; until then projection_conv is not
    // filled.
    if (op_dao)
        entity->projection_conv = op_dao->Get(entity->projection_conv_code);
    if (GetMapper().GetSchemaState() != 0) {
        if (extent_dao)
            entity->extent = extent_dao->GetObjectExtent(CRS_TABLE, entity->coord_ref_sys_code);
        if (scope_dao)
            entity->scope = scope_dao->GetObjectScope(CRS_TABLE, entity->coord_ref_sys_code);
    } else if (area_dao) {
        entity->area = area_dao->Get(entity->area_of_use_code);
    }
    // A CRS that names itself as base or as a compound part is not looked up, and that field is
    // left unchanged.
    const int own = entity->GetCode();
    if (entity->base_crs_code != own)
        entity->base_crs = Get(entity->base_crs_code);
    if (entity->cmpd_horizcrs_code != own)
        entity->cmpd_horizcrs = Get(entity->cmpd_horizcrs_code);
    if (entity->cmpd_vertcrs_code != own)
        entity->cmpd_vertcrs = Get(entity->cmpd_vertcrs_code);
}

bool CoordRefSys_EPSG_DAO::DeleteDependents(int code) {
    if (usage_dao && GetMapper().GetSchemaState() != 0)
        usage_dao->DeleteObjectUsages(CRS_TABLE, code);
    return true;
}

// --- Operations ------------------------------------------------------------------------------------

CoordOp_EPSG_DAO::CoordOp_EPSG_DAO(DB::SQLite* connection, int schema_state, Area_EPSG_DAO* area_dao,
                                   Extent_EPSG_DAO* extent_dao, CoordRefSys_EPSG_DAO* crs_dao,
                                   CoordOpMethod_EPSG_DAO* method_dao, CoordOpParmVal_EPSG_DAO* value_dao,
                                   Scope_EPSG_DAO* scope_dao, UOM_EPSG_DAO* uom_dao, Usage_EPSG_DAO* usage_dao)
    : EPSG_Entity_DAO(connection, OP_TABLE, "coord_op_code", "coord_op_name", "", true, 35000,
                      std::make_unique<CoordOp_DBMapper>(connection, schema_state)),
      area_dao(area_dao),
      extent_dao(extent_dao),
      crs_dao(crs_dao),
      method_dao(method_dao),
      value_dao(value_dao),
      scope_dao(scope_dao),
      uom_dao(uom_dao),
      usage_dao(usage_dao) {}

// Besides the single references, this loads the parameter values and, for a concatenated
// operation, the steps in path order.
void CoordOp_EPSG_DAO::ResolveReferences(CoordOp* op) {
    if (!op)
        return;
    if (crs_dao) {
        op->source_crs = crs_dao->Get(op->source_crs_code);
        op->target_crs = crs_dao->Get(op->target_crs_code);
    }
    if (method_dao)
        op->method = method_dao->Get(op->coord_op_method_code);
    if (uom_dao) {
        op->uom_source_coord_diff = uom_dao->Get(op->uom_code_source_coord_diff);
        op->uom_target_coord_diff = uom_dao->Get(op->uom_code_target_coord_diff);
    }
    if (GetMapper().GetSchemaState() == 0) {
        if (area_dao)
            op->area = area_dao->Get(op->area_of_use_code);
    } else {
        if (extent_dao)
            op->extent = extent_dao->GetObjectExtent(OP_TABLE, op->coord_op_code);
        if (scope_dao)
            op->scope = scope_dao->GetObjectScope(OP_TABLE, op->coord_op_code);
    }
    // The method code is passed along with the operation code, and the values go straight into the
    // list of the operation.
    if (value_dao)
        value_dao->GetValues(op->coord_op_code, op->coord_op_method_code, op->parameter_values);
    // Cleared before the check, so that resolving an object again does not append its steps twice
    // and an operation that is not concatenated has none.
    op->steps.clear();
    if (!op->IsConcatenated())
        return;
    // The codes are collected first and the steps read after the result is gone. A step may itself
    // be concatenated, and its Get would then run this same query text while the outer one was
    // still being read.
    std::vector<int> codes;
    DB::SQLiteFilter bound;
    bound.AddValue(std::int32_t{op->coord_op_code});
    if (auto result = connection->QueryFiltered("select single_operation_code from epsg_coordoperationpath  where "
                                                "concat_operation_code = ? order by op_path_step",
                                                bound)) {
        // A result that is not null already stands on its first row, hence the test at the end of
        // the loop.
        do {
            codes.push_back(result->ColumnInt(0));
        } while (result->Next());
    }
    // A step that leads back to this operation is cut off by Get, which answers null for it.
    for (int code : codes)
        if (auto step = Get(code))
            op->steps.push_back(step);
}

bool CoordOp_EPSG_DAO::Update(CoordOp* op) { return Write(op, true); }

bool CoordOp_EPSG_DAO::Insert(CoordOp* op) { return Write(op, false); }

// Saves in the order row, parameter values, path. The first part that fails skips the rest.
bool CoordOp_EPSG_DAO::Write(CoordOp* op, bool update) {
    bool ok = update ? GetMapper().Update(op) : GetMapper().Insert(op);
    if (ok && value_dao)
        ok = value_dao->SaveValues(op->coord_op_code, op->coord_op_method_code, op->parameter_values);
    if (ok)
        ok = SavePath(op);
    // The caller's save point undoes the values with the rest; their cache must not outlive them.
    if (!ok && value_dao)
        value_dao->ForgetOperation(op->coord_op_code);
    return ok;
}

// Replaces the stored path as a whole: the old rows are deleted and the present steps inserted, so
// removed or reordered steps need no comparison.
bool CoordOp_EPSG_DAO::SavePath(CoordOp* op) {
    if (!op)
        return false;
    // Opened before the delete and released only after the last insert, so that both count as one
    // unit.
    EPSGSavePoint save_point(*connection);
    connection->Execute("delete from epsg_coordoperationpath where concat_operation_code = " +
                        std::to_string(op->coord_op_code));
    // For an operation that is not concatenated the delete above is the whole job; rows from a
    // time when it was concatenated disappear.
    if (op->IsConcatenated()) {
        try {
            for (size_t i = 0; i < op->steps.size(); ++i) {
                const auto& step = op->steps[i];
                // A null step is skipped but keeps its position: steps A, null, B are stored with
                // op_path_step 1 and 3. Reading sorts by that column, so the gap does not change
                // the order.
                if (!step)
                    continue;
                auto query = connection->PrepareQuery(
                    "insert into epsg_coordoperationpath (concat_operation_code,single_operation_code,op_path_step) "
                    "VALUES (:concat_operation_code, :single_operation_code, :op_path_step );");
                // Bound by position, so the order of these calls must follow the order of the
                // placeholders.
                query->BindInt(op->coord_op_code);
                query->BindInt(step->coord_op_code);
                query->BindInt(static_cast<int>(i + 1));
                connection->ExecutePrepared(*query);
            }
        } catch (const DB::SQLiteException&) {
            return false;
        }
    }
    return save_point.Release();
}

// The parameter values go first, and a failure there ends the deletion with false before path and
// usages are touched. The path rows removed are those this operation owns, not those where it is a
// step of another.
bool CoordOp_EPSG_DAO::DeleteDependents(int code) {
    if (value_dao && !value_dao->DeleteValues(code))
        return false;
    connection->Execute("delete from epsg_coordoperationpath where concat_operation_code = " + std::to_string(code));
    if (usage_dao && GetMapper().GetSchemaState() != 0)
        usage_dao->DeleteObjectUsages(OP_TABLE, code);
    return true;
}

// Expects the columns code, name and deprecated in this order. The list is emptied first, so a
// query without rows leaves it empty instead of keeping old entries.
void CoordOp_EPSG_DAO::ReadSummaries(const std::string& sql, std::vector<EntitySummary>& summaries,
                                     const DB::SQLiteFilter& values) {
    summaries.clear();
    auto result = connection->QueryFiltered(sql, values);
    if (!result)
        return;
    do {
        EntitySummary summary;
        summary.code = result->ColumnInt(0);
        summary.name = result->ColumnText(1);
        summary.deprecated = result->ColumnInt(2) > 0;
        summaries.push_back(summary);
    } while (result->Next());
}

// Lists operations of whatever type that start from or lead to the CRS. The code is bound twice
// because the query has one placeholder for each side.
void CoordOp_EPSG_DAO::GetSummariesForCRS(int crs_code, std::vector<EntitySummary>& summaries,
                                          bool include_deprecated) {
    DB::SQLiteFilter bound;
    bound.AddValue(std::int32_t{crs_code});
    bound.AddValue(std::int32_t{crs_code});
    // The parentheses around the "or" are needed: without them the deprecated condition would
    // apply to the target side alone, and deprecated operations that start from the CRS would be
    // listed.
    ReadSummaries(std::string("select coord_op_code, coord_op_name, deprecated from epsg_coordoperation where "
                              "(source_crs_code = ? or target_crs_code = ?) ") +
                      (include_deprecated ? "" : " and (deprecated = 0) ") + "order by coord_op_code",
                  summaries, bound);
}

void CoordOp_EPSG_DAO::GetTransformationSummaries(int crs_code, std::vector<EntitySummary>& summaries,
                                                  bool include_deprecated) {
    // With a CRS code the list is not limited to the type "transformation"; conversions that use
    // the CRS appear as well.
    if (crs_code != 0) {
        GetSummariesForCRS(crs_code, summaries, include_deprecated);
        return;
    }
    ReadSummaries(std::string("select coord_op_code, coord_op_name, deprecated from epsg_coordoperation  where "
                              "(coord_op_type = 'transformation')") +
                      (include_deprecated ? "" : " and (deprecated = 0) ") + " order by coord_op_code",
                  summaries);
}

}  // namespace Domain::EPSG
