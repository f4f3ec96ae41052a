/*
 * Gives access to areas, axes, operation methods, parameters and parameter values, for single
 * entities through Get and Save of the base class. Parameter lists and value lists take their own
 * path: a joined query fills them, and a save replaces the stored rows inside a savepoint. Axis
 * orders, method parameters and operation values are cached here beside the base class's cache, so
 * a write has to bring these caches up to date as well.
 */
#include "epsg/db/EPSGDaoMethods.h"

#include "epsg/db/EPSGDaoUOM.h"

namespace Domain::EPSG {

Area_EPSG_DAO::Area_EPSG_DAO(DB::SQLite* connection, int schema_state)
    : EPSG_Entity_DAO(connection, "epsg_area", "area_code", "area_name", "", true, 46000,
                      std::make_unique<Area_DBMapper>(connection, schema_state)) {}

CoordAxisName_EPSG_DAO::CoordAxisName_EPSG_DAO(DB::SQLite* connection, int schema_state)
    : EPSG_Entity_DAO(connection, "epsg_coordinateaxisname", "coord_axis_name_code", "coord_axis_name", "", true,
                      34000, std::make_unique<CoordAxisName_DBMapper>(connection, schema_state)) {}

// --- Axes ------------------------------------------------------------------------------------------

CoordAxis_EPSG_DAO::CoordAxis_EPSG_DAO(DB::SQLite* connection, int schema_state, CoordAxisName_EPSG_DAO* name_dao,
                                       UOM_EPSG_DAO* uom_dao)
    : EPSG_Entity_DAO(connection, "epsg_coordinateaxis", "coord_axis_code", "coord_axis_name_code", "", false, 33000,
                      std::make_unique<CoordAxis_DBMapper>(connection, schema_state)),
      name_dao(name_dao),
      uom_dao(uom_dao) {}

// The order picks one of three maps from coordinate system code to axis code: order 2 of system
// 4400 looks in order_memo[1][4400]. A code found there saves the query, and Get then supplies the
// axis.
CoordAxisPtr CoordAxis_EPSG_DAO::GetAxisByOrder(int coord_sys_code, int order) {
    if (order < 1 || order > 3)
        return nullptr;
    // Indexing adds a 0 for a system not met before. A 0 means not known, so a missing axis is
    // queried again on each call, and one added later is found.
    int& memo = order_memo[static_cast<size_t>(order - 1)][coord_sys_code];
    int axis_code = memo;
    if (axis_code <= 0) {
        DB::SQLiteFilter bound;
        bound.AddValue(std::int32_t{coord_sys_code});
        bound.AddValue(std::int32_t{order});
        axis_code = QueryCode("select coord_axis_code from epsg_coordinateaxis where coord_sys_code = ? and "
                              "coord_axis_order = ?",
                              bound);
    }
    if (axis_code == 0)
        return nullptr;
    auto axis = Get(axis_code);
    // Get may have run queries that changed the memo map; store through a fresh look-up.
    order_memo[static_cast<size_t>(order - 1)][coord_sys_code] = axis_code;
    return axis;
}

// Builds labels such as "E - Easting(east) - metre". The left joins keep an axis whose name or
// unit row is missing, though its label is then null, as joining text with null gives null in SQL.
// The where text needs a table prefix on columns that two of the tables share, such as uom_code.
std::string CoordAxis_EPSG_DAO::GetSummarySQL(const std::string& where) const {
    return "select ca.coord_axis_code, ca.coord_axis_abbreviation || ' - ' || can.coord_axis_name || '(' || "
           "ca.coord_axis_orientation || ')' || ' - ' || uom.unit_of_meas_name as 'display_name' from "
           "epsg_coordinateaxis ca left join epsg_coordinateaxisname can on (ca.coord_axis_name_code = "
           "can.coord_axis_name_code) left join epsg_unitofmeasure uom on (ca.uom_code = uom.uom_code) " +
           where + " order by ca.coord_axis_code";
}

void CoordAxis_EPSG_DAO::ResolveReferences(CoordAxis* entity) {
    if (!entity)
        return;
    if (name_dao)
        entity->axis_name = name_dao->Get(entity->coord_axis_name_code);
    if (uom_dao)
        entity->uom = uom_dao->Get(entity->uom_code);
}

// Clears all systems, because a changed axis carries only its new system and order and not the
// place it had before.
void CoordAxis_EPSG_DAO::ForgetOrders() {
    for (auto& memo : order_memo) memo.clear();
}

bool CoordAxis_EPSG_DAO::Update(CoordAxis* entity) {
    ForgetOrders();
    return GetMapper().Update(entity);
}

bool CoordAxis_EPSG_DAO::Insert(CoordAxis* entity) {
    ForgetOrders();
    return GetMapper().Insert(entity);
}

// Delete calls this before it removes the axis row. No dependent rows are deleted here; the hook
// only serves to drop the memos, and true lets the delete go on.
bool CoordAxis_EPSG_DAO::DeleteDependents(int /*code*/) {
    ForgetOrders();
    return true;
}

// --- Methods and parameters --------------------------------------------------------------------------

CoordOpParm_EPSG_DAO::CoordOpParm_EPSG_DAO(DB::SQLite* connection, int schema_state)
    : EPSG_Entity_DAO(connection, "epsg_coordoperationparam", "parameter_code", "parameter_name", "", true, 37000,
                      std::make_unique<CoordOpParm_DBMapper>(connection, schema_state)) {}

void CoordOpParm_EPSG_DAO::ClearCache() {
    EPSG_Entity_DAO::ClearCache();
    usage_cache.clear();
}

// Joins usage rows with parameter rows. The sign reversal stands on the usage row, so these
// objects live in usage_cache, apart from those Get returns: parameter 5 in methods 1 and 2 is
// kept as (1,5) and (2,5).
void CoordOpParm_EPSG_DAO::GetMethodParameters(int method_code, std::vector<CoordOpParmPtr>& parameters) {
    parameters.clear();
    DB::SQLiteFilter bound;
    bound.AddValue(std::int32_t{method_code});
    auto result = connection->QueryFiltered(
        "select p.parameter_code, p.parameter_name, p.description, u.param_sign_reversal, p.information_source, "
        "p.data_source, p.revision_date, p.change_id, p.deprecated from epsg_coordoperationparamusage u join "
        "epsg_coordoperationparam p on (p.parameter_code = u.parameter_code) where u.coord_op_method_code = ? "
        "order by u.sort_order",
        bound);
    if (!result)
        return;
    do {
        const int code = result->ColumnInt(0);
        const std::pair<int, int> key{method_code, code};
        CoordOpParmPtr parameter;
        const auto found = usage_cache.find(key);
        if (found != usage_cache.end()) {
            parameter = found->second;
        } else {
            parameter = std::make_shared<CoordOpParm>();
            parameter->parameter_code = code;
            parameter->parameter_name = result->ColumnText(1);
            parameter->description = result->ColumnText(2);
            parameter->param_sign_reversal = result->ColumnText(3) == "Yes";
            if (caching_enabled)
                usage_cache[key] = parameter;
        }
        // Read again even for a cached parameter, while its other fields stay as cached. Columns 0
        // to 3 hold code, name, description and sign, so the metadata starts at column 4.
        GetMapper().ReadMetaData(*result, parameter->meta_data, 4, false);
        parameters.push_back(parameter);
    } while (result->Next());
}

// Touches the cache only after the savepoint's block has ended and unreleased work is undone.
// Failure drops the method's entries; success stores the caller's own objects, which
// GetMethodParameters then hands out.
bool CoordOpParm_EPSG_DAO::SaveMethodParameters(int method_code, std::vector<CoordOpParmPtr>& parameters) {
    bool ok = false;
    {
        EPSGSavePoint save_point(*connection);
        ok = WriteMethodParameters(method_code, parameters);
        if (ok)
            ok = save_point.Release();
    }
    if (!ok) {
        // What was cached for this method may describe rows that were undone.
        std::erase_if(usage_cache, [&](const auto& entry) { return entry.first.first == method_code; });
        return false;
    }
    for (auto& parameter : parameters)
        if (parameter && caching_enabled)
            usage_cache[{method_code, parameter->parameter_code}] = parameter;
    NotifyChanged(EntityType::CoordOpMethod);
    return true;
}

// Can stop half way with rows already deleted or inserted, so it needs the savepoint its caller
// opens.
bool CoordOpParm_EPSG_DAO::WriteMethodParameters(int method_code, std::vector<CoordOpParmPtr>& parameters) {
    try {
        for (auto& parameter : parameters) {
            if (!parameter)
                continue;
            // Parameters that already have a row are left as stored; a changed name or description
            // in the object is not written.
            if (!CodeExists(parameter->parameter_code) && !GetMapper().Insert(parameter.get()))
                return false;
        }
        if (!DeleteMethodUsages(method_code))
            return false;
        int position = 0;
        for (auto& parameter : parameters) {
            // Counted before the null check, so a null entry uses up a position: a list of A,
            // null, B stores sort orders 1 and 3.
            ++position;
            if (!parameter)
                continue;
            // No column names are given, so the four values must follow the table's column order.
            auto query = connection->PrepareQuery("insert into epsg_coordoperationparamusage values (?,?,?,?);");
            query->BindInt(method_code);
            query->BindInt(parameter->parameter_code);
            query->BindInt(position);
            query->BindText(parameter->param_sign_reversal ? "Yes" : "No");
            connection->ExecutePrepared(*query);
        }
    } catch (const DB::SQLiteException&) {
        return false;
    }
    return true;
}

bool CoordOpParm_EPSG_DAO::DeleteMethodUsages(int method_code) {
    try {
        connection->Execute("delete from epsg_coordoperationparamusage where coord_op_method_code = " +
                            std::to_string(method_code));
    } catch (const DB::SQLiteException&) {
        return false;
    }
    return true;
}

CoordOpMethod_EPSG_DAO::CoordOpMethod_EPSG_DAO(DB::SQLite* connection, int schema_state,
                                               CoordOpParm_EPSG_DAO* parm_dao)
    : EPSG_Entity_DAO(connection, "epsg_coordoperationmethod", "coord_op_method_code", "coord_op_method_name", "",
                      true, 36000, std::make_unique<CoordOpMethod_DBMapper>(connection, schema_state)),
      parm_dao(parm_dao) {}

// Fills the parameter list. Save runs this again while caching is on and so replaces the list in
// memory with the stored one; changes to the list need SaveMethodParameters first.
void CoordOpMethod_EPSG_DAO::ResolveReferences(CoordOpMethod* entity) {
    if (entity && parm_dao)
        parm_dao->GetMethodParameters(entity->coord_op_method_code, entity->parameters);
}

// --- Parameter values ------------------------------------------------------------------------------

CoordOpParmVal_EPSG_DAO::CoordOpParmVal_EPSG_DAO(DB::SQLite* connection, int schema_state,
                                                 CoordOpParm_EPSG_DAO* parm_dao, UOM_EPSG_DAO* uom_dao)
    : EPSG_Entity_DAO(connection, "epsg_coordoperationparamvalue", "", "", "", false, -1,
                      std::make_unique<CoordOpParmVal_DBMapper>(connection, schema_state)),
      parm_dao(parm_dao),
      uom_dao(uom_dao) {}

void CoordOpParmVal_EPSG_DAO::ClearCache() {
    EPSG_Entity_DAO::ClearCache();
    value_cache.clear();
}

void CoordOpParmVal_EPSG_DAO::ResolveReferences(CoordOpParmVal* entity) {
    if (entity && uom_dao)
        entity->uom = uom_dao->Get(entity->uom_code);
}

bool CoordOpParmVal_EPSG_DAO::HasValues(int op_code) {
    DB::SQLiteFilter bound;
    bound.AddValue(std::int32_t{op_code});
    return connection->QueryFiltered("select 1 from epsg_coordoperationparamvalue where coord_op_code = ?", bound) !=
           nullptr;
}

// The inner join supplies the sort order and sign reversal from the usage row; a value whose
// parameter is not in the method's usage is left out.
void CoordOpParmVal_EPSG_DAO::GetValues(int op_code, int method_code, std::vector<CoordOpParmValPtr>& values) {
    values.clear();
    DB::SQLiteFilter bound;
    bound.AddValue(std::int32_t{op_code});
    bound.AddValue(std::int32_t{method_code});
    auto result = connection->QueryFiltered(
        "select pv.parameter_code as parameter_code, pv.coord_op_code as coord_op_code, pv.coord_op_method_code as "
        "coord_op_method_code, pv.parameter_value as parameter_value, pv.param_value_file_ref as "
        "param_value_file_ref, pv.uom_code as uom_code, pu.param_sign_reversal as param_sign_reversal from "
        "epsg_coordoperationparamvalue pv inner join epsg_coordoperationparamusage pu on     (pu.parameter_code = "
        "pv.parameter_code and pu.coord_op_method_code = pv.coord_op_method_code) where pv.coord_op_code = ? and "
        "pv.coord_op_method_code = ? order by pu.sort_order",
        bound);
    if (!result)
        return;
    std::vector<CoordOpParmValPtr> fresh;
    do {
        auto value = std::make_shared<CoordOpParmVal>();
        GetMapper().ReadRow(*result, value.get());
        const auto found = value_cache.find(KeyFor(*value));
        if (found != value_cache.end()) {
            values.push_back(found->second);
            continue;
        }
        values.push_back(value);
        fresh.push_back(value);
    } while (result->Next());
    // Closed before the new values are resolved, because looking up a unit runs queries on the
    // same connection.
    result.reset();
    for (auto& value : fresh) {
        ResolveReferences(value.get());
        if (caching_enabled)
            value_cache[KeyFor(*value)] = value;
    }
}

void CoordOpParmVal_EPSG_DAO::ForgetOperation(int op_code) {
    std::erase_if(value_cache, [&](const auto& entry) { return std::get<0>(entry.first) == op_code; });
}

bool CoordOpParmVal_EPSG_DAO::SaveValues(int op_code, int method_code, std::vector<CoordOpParmValPtr>& values) {
    bool ok = false;
    {
        EPSGSavePoint save_point(*connection);
        ok = WriteValues(op_code, method_code, values);
        if (ok)
            ok = save_point.Release();
    }
    // Runs on both outcomes. After a success, old entries may describe parameters no longer
    // stored; after a failure, a cached object may be the very one the caller edited and no longer
    // match the restored row.
    ForgetOperation(op_code);
    if (!ok)
        return false;
    // WriteValues refuses a null entry, so after a success each value can be dereferenced.
    for (auto& value : values) {
        ResolveReferences(value.get());
        if (caching_enabled)
            value_cache[KeyFor(*value)] = value;
    }
    return true;
}

// Deletes the operation's rows under any method first, so a change of method leaves none of the
// old ones behind. A failure part way is undone by the savepoint in SaveValues.
bool CoordOpParmVal_EPSG_DAO::WriteValues(int op_code, int method_code, std::vector<CoordOpParmValPtr>& values) {
    if (HasValues(op_code) && !DeleteValues(op_code))
        return false;
    for (auto& value : values) {
        if (!value)
            return false;
        // The codes come from the arguments, whatever the value held before, and SaveValues builds
        // its cache keys from them. They stay set on the object even if the save fails.
        value->coord_op_code = op_code;
        value->coord_op_method_code = method_code;
        if (!GetMapper().Insert(value.get()))
            return false;
    }
    return true;
}

// The cached values go only after the delete has run; on an exception both the rows and the cache
// stay.
bool CoordOpParmVal_EPSG_DAO::DeleteValues(int op_code) {
    try {
        connection->Execute("delete from epsg_coordoperationparamvalue where  coord_op_code = " +
                            std::to_string(op_code));
    } catch (const DB::SQLiteException&) {
        return false;
    }
    ForgetOperation(op_code);
    return true;
}

}  // namespace Domain::EPSG
