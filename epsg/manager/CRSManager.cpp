/*
 * Creates, imports and deletes coordinate reference systems, projections and transformations in an
 * EPSG database, and finds what uses an entity. A creation checks its options, opens a
 * ScopedUpdate, copies referenced entities into the target with ImportReferenced, writes scope and
 * usage, settles the new code and stores the new row; leaving before Commit rolls the rows back.
 * Deletion asks FindUsers first and refuses while something still needs the entity. Failures are
 * told through the return value with a text in last_error, while imports and deletions are
 * recorded in log, which these methods only append to.
 */
#include "epsg/manager/CRSManager.h"

#include <algorithm>
#include <cmath>

#include "app/StringUtils.h"
#include "domain/GeoFileReader.h"
#include "epsg/MethodCatalogue.h"
#include "epsg/manager/ManagerDaos.h"
#include "epsg/manager/UkooaToEPSGMapper.h"

namespace Domain::EPSG {

namespace {

// Names an entity by type and code alone, so the refusal and failure texts can also speak of one
// that cannot be loaded.
std::string Subject(EntityType type, int code) {
    return EntityTypeLongName(static_cast<int>(type)) + " code " + std::to_string(code);
}

// Takes type, code and name from an entity already in memory, giving the same entry that
// AddUsersByField builds from a table row, so both kinds can stand in one list.
UsageSummary SummaryOf(const Entity& entity) {
    UsageSummary entry;
    entry.type = entity.GetEntityType();
    entry.summary.code = entity.GetCode();
    entry.summary.name = entity.GetName();
    return entry;
}

// Units whose texts are sexagesimal or hemisphere forms rather than plain numbers.
bool IsAngleFormUnit(int uom_code) {
    switch (uom_code) {
        case 9107:
        case 9108:
        case 9110:
        case 9115:
        case 9116:
        case 9117:
        case 9118:
        case 9119:
        case 9120: return true;
        default: return false;
    }
}

// The number a parameter text stands for in its unit; false when it is no number.
bool ParseParameterText(const UOM* unit, const std::string& text, double& value) {
    // Without a unit the text is read as a plain number. The angle forms go to the unit's own
    // parser, because a plain number reader would refuse a hemisphere letter or take a sexagesimal
    // text for a decimal value. Both ways end in a finite test, so NaN and infinity count as no
    // number.
    if (unit && IsAngleFormUnit(unit->uom_code)) {
        value = unit->ParseValue(text);
        return std::isfinite(value);
    }
    return Utils::TryParseDouble(Utils::Trim(text), value) && std::isfinite(value);
}

std::string ParameterText(int parameter_code) {
    return std::to_string(parameter_code) + ": " + GetParameterName(parameter_code);
}

std::string NotANumber(int parameter_code, const std::string& text) {
    return "value of method parm " + ParameterText(parameter_code) + " is not a number: " + text;
}

}  // namespace

// The line shown to the user in refusals: code 4326 with the name WGS 84 gives the long name of
// the type followed by ": 4326 - WGS 84".
std::string UsageSummary::ToString() const {
    return EntityTypeLongName(static_cast<int>(type)) + ": " + std::to_string(summary.code) + " - " + summary.name;
}

// --- Shared services ---------------------------------------------------------------------------------

bool CRSManager::ImportReferenced(EPSG_DB& target, const EntitySource& source, EntityType type, int& code) {
    // Gives in code the number by which target knows the source entity. Nothing is copied when
    // there is no source database, when it equals the target, or when the source code is 0: the
    // code is then passed on as it stands and the call succeeds, which is how an optional
    // reference stays 0. Otherwise the entity is imported and code becomes the imported number,
    // which may differ from the one in the source. On failure code keeps its old value.
    if (!source.database || *source.database == target || source.code == 0) {
        code = source.code;
        return true;
    }
    Importer importer(source.database, &target);
    const int imported = importer.Import(source.code, type);
    // The importer's entries are taken over before the result is looked at, so a failed import
    // leaves its trace in the log too.
    const CRSManagerLog entries = importer.GetLog();
    log.insert(log.end(), entries.begin(), entries.end());
    if (imported == 0) {
        last_error = "unable to import " + EntityTypeLongName(static_cast<int>(type)) + " " +
                     std::to_string(source.code);
        return false;
    }
    code = imported;
    return true;
}

// Saves a new scope and then the usage row that ties it and the extent to the object. It needs
// only the object's code, not its row, so callers run it before the object is stored; if that code
// changes later, SettleCode has to correct the usage. It opens no update of its own and relies on
// the caller's to take the scope back when the extent import or the usage fails.
bool CRSManager::AddScopeAndUsage(EPSG_DB& target, const std::string& table, int object_code,
                                  const EntitySource& extent, const std::string& scope_text) {
    Scope_EPSG_DAO* scopes = target.GetScopeDAO();
    Usage_EPSG_DAO* usages = target.GetUsageDAO();
    if (!scopes || !usages) {
        last_error = "unable to access scope and usage tables";
        return false;
    }
    auto scope = std::make_shared<Scope>();
    scope->scope_code = scopes->GetNextUserCode();
    scope->scope = scope_text;
    if (!scopes->Save(scope)) {
        last_error = "unable to save scope to database";
        return false;
    }
    // Stays 0 when the caller gave no extent; the usage is then written with extent code 0.
    int extent_code = 0;
    if (!ImportReferenced(target, extent, EntityType::Extent, extent_code))
        return false;
    auto usage = std::make_shared<Usage>();
    // Asked for only after the extent import, so the code is free whatever rows that import has
    // written.
    usage->usage_code = usages->GetNextUserCode();
    usage->object_table_name = table;
    usage->object_code = object_code;
    usage->extent_code = extent_code;
    usage->scope_code = scope->scope_code;
    if (!usages->Save(usage)) {
        last_error = "unable to save usage to database";
        return false;
    }
    return true;
}

bool CRSManager::CheckSourceDatabase(const EntitySource& source) {
    if (source.database)
        return true;
    last_error = "invalid database for " + source.GetLabel();
    return false;
}

// Tells three failures apart: no table access, no code given, and a code the table lacks. Code 0
// gets its own message only after the lookup has failed, so a table that does hold a row 0 would
// pass.
bool CRSManager::CheckEntityExists(int code, EPSG_DAO* dao, const std::string& role) {
    if (!dao) {
        last_error = "unable to access database for " + role;
        return false;
    }
    if (dao->CodeExists(code))
        return true;
    if (code == 0)
        last_error = "code not given for " + role;
    else
        last_error = "unable to find " + role + " with code " + std::to_string(code) + " in database";
    return false;
}

// A user entity imported on the way takes the table's next free code; the code fixed for the new
// entity must then move on (with the usage already written for it), or saving the new entity would
// write over that import.
namespace {

template <class T>
int SettleCode(EPSG_DB& target, EPSG_Entity_DAO<T>& dao, const std::string& table, int fixed) {
    // Call this after the last import and just before the new entity is added. Say 5001 was fixed
    // for a new CRS and the import of its base CRS then took 5001: the next free code, 5002, is
    // fetched, the usage rows written for 5001 in this table are moved to 5002, and 5002 is
    // returned. When nothing took the code, it comes back unchanged and no usage is touched.
    if (!dao.CodeExists(fixed))
        return fixed;
    const int code = dao.GetNextUserCode();
    Usage_EPSG_DAO& usages = *target.GetUsageDAO();
    std::vector<UsagePtr> list;
    // Both conditions are needed: codes are counted per table, so an operation and a CRS can bear
    // the same object code.
    usages.GetList(list, CombinedFilter(FilterFieldByCode("object_code", fixed),
                                        FilterFieldByString("object_table_name", table)));
    for (const UsagePtr& usage : list) {
        usage->object_code = code;
        usages.Save(usage);
    }
    return code;
}

}  // namespace

// --- Creating a CRS ----------------------------------------------------------------------------------

bool CRSManager::CheckCoordSys(const EntitySource& coord_sys, int expected_type, int expected_dimension) {
    // Reads the system from its source database, as validation runs before anything is imported. A
    // missing database ends in the same message as an unknown code.
    CoordSysPtr cs = coord_sys.database ? coord_sys.database->GetCoordSysDAO()->Get(coord_sys.code) : nullptr;
    const std::string code = std::to_string(coord_sys.code);
    if (!cs) {
        last_error = "unable to find coordinate system with code " + code;
        return false;
    }
    if (cs->coord_sys_type != expected_type) {
        last_error = "coordinate system " + code + " is type " + CoordSysTypeName(cs->coord_sys_type) +
                     " but expected " + CoordSysTypeName(expected_type);
        return false;
    }
    if (cs->dimension != expected_dimension) {
        last_error = "coordinate system " + code + " has " + std::to_string(cs->dimension) +
                     " dimensions but expected " + std::to_string(expected_dimension);
        return false;
    }
    return true;
}

// Checks the options for the given kind of CRS without writing anything. The kinds are 0 compound,
// 1 engineering, 3 and 4 geographic in 2D and 3D, 6 projected and 7 vertical; CreateCRS switches
// over the same numbers, so a new kind has to be added in both places.
bool CRSManager::ValidateCRSOptions(CRSOptions& o) {
    // Dereferences the database without a test. Each chain below therefore has to put
    // CheckSourceDatabase before the first use of this lambda on the same source; the short
    // circuit of && then keeps a null pointer from being reached.
    const auto dao = [](const EntitySource& s, EntityType type) { return s.database->GetDAO(type); };
    switch (o.coord_ref_sys_kind) {
        case 0:
            return CheckSourceDatabase(o.horizontal_crs) && CheckSourceDatabase(o.vertical_crs) &&
                   CheckEntityExists(o.horizontal_crs.code, dao(o.horizontal_crs, EntityType::CoordRefSys),
                                     "horizontal CRS") &&
                   CheckEntityExists(o.vertical_crs.code, dao(o.vertical_crs, EntityType::CoordRefSys),
                                     "vertical CRS");
        case 3:
        case 4: {
            // Both kinds share coordinate system type 3 and differ in the axes: kind 4 asks for a
            // dimension of 3, kind 3 for a dimension of 2.
            const bool three_d = o.coord_ref_sys_kind == 4;
            return CheckSourceDatabase(o.geodetic_datum) && CheckSourceDatabase(o.coord_sys) &&
                   CheckEntityExists(o.geodetic_datum.code, dao(o.geodetic_datum, EntityType::Datum),
                                     "geographic datum") &&
                   CheckEntityExists(o.coord_sys.code, dao(o.coord_sys, EntityType::CoordSys),
                                     three_d ? "ellipsoidal 3D coordinate system"
                                             : "ellipsoidal 2D coordinate system") &&
                   CheckCoordSys(o.coord_sys, 3, three_d ? 3 : 2);
        }
        case 6:
            // The projection does not exist yet in this case, so its method and parameter values
            // are checked in its place. An extent is optional for it: with code 0 its database is
            // not asked for.
            if (o.create_projection) {
                ProjectionOptions& p = o.projection_options;
                return CheckSourceDatabase(o.base_crs) && CheckSourceDatabase(o.coord_sys) &&
                       CheckSourceDatabase(p.method) && (p.extent.code == 0 || CheckSourceDatabase(p.extent)) &&
                       CheckEntityExists(o.base_crs.code, dao(o.base_crs, EntityType::CoordRefSys),
                                         "base geographic CRS") &&
                       CheckEntityExists(p.method.code, dao(p.method, EntityType::CoordOpMethod),
                                         "projection method") &&
                       CheckEntityExists(o.coord_sys.code, dao(o.coord_sys, EntityType::CoordSys),
                                         "cartesian 2D coordinate system") &&
                       CheckCoordSys(o.coord_sys, 0, 2) && CheckMethodParameterValues(p.method, p.parameters);
            }
            return CheckSourceDatabase(o.base_crs) && CheckSourceDatabase(o.projection) &&
                   CheckSourceDatabase(o.coord_sys) &&
                   CheckEntityExists(o.base_crs.code, dao(o.base_crs, EntityType::CoordRefSys),
                                     "base geographic CRS") &&
                   CheckEntityExists(o.projection.code, dao(o.projection, EntityType::CoordOp), "projection") &&
                   CheckEntityExists(o.coord_sys.code, dao(o.coord_sys, EntityType::CoordSys),
                                     "cartesian 2D coordinate system") &&
                   CheckCoordSys(o.coord_sys, 0, 2);
        case 7:
            return CheckSourceDatabase(o.vertical_datum) && CheckSourceDatabase(o.coord_sys) &&
                   CheckEntityExists(o.vertical_datum.code, dao(o.vertical_datum, EntityType::Datum),
                                     "vertical datum") &&
                   CheckEntityExists(o.coord_sys.code, dao(o.coord_sys, EntityType::CoordSys),
                                     "vertical coordinate system") &&
                   CheckCoordSys(o.coord_sys, 9, 1);
        case 1:
            return CheckSourceDatabase(o.engineering_datum) && CheckSourceDatabase(o.coord_sys) &&
                   CheckEntityExists(o.engineering_datum.code, dao(o.engineering_datum, EntityType::Datum),
                                     "engineering datum") &&
                   CheckEntityExists(o.coord_sys.code, dao(o.coord_sys, EntityType::CoordSys),
                                     "affine coordinate system") &&
                   CheckCoordSys(o.coord_sys, 11, 2);
        default: return false;
    }
}

// Validates, then writes the new CRS together with everything it refers to as one unit. On success
// the stored CRS is put in the options and the observer is told; on failure neither happens.
bool CRSManager::CreateCRS(EPSG_DB& target, CRSOptions& o) {
    last_error.clear();
    if (!ValidateCRSOptions(o))
        return false;
    CoordRefSys_EPSG_DAO* crss = target.GetCoordRefSysDAO();
    if (!crss) {
        last_error = "unable to save new CRS to database";
        return false;
    }
    // Opened before the first row is written. Any return before Commit ends its scope and so
    // undoes the scope, usage and imported rows as well.
    EPSG_DB::ScopedUpdate update(target);
    auto crs = std::make_shared<CoordRefSys>();
    crs->coord_ref_sys_code = crss->GetNextUserCode();
    crs->coord_ref_sys_name = o.name;
    crs->coord_ref_sys_kind = o.coord_ref_sys_kind;
    crs->meta_data = o.meta_data;
    // The code the usage is written for. The imports below can take it for one of their own
    // entities, as a projected CRS and its base CRS share a table; SettleCode compares against
    // this value afterwards.
    const int fixed = crs->coord_ref_sys_code;
    if (!AddScopeAndUsage(target, CRS_TABLE_NAME, fixed, o.extent, o.scope))
        return false;
    bool ok = true;
    switch (o.coord_ref_sys_kind) {
        case 0:
            // The imported codes go straight into the fields of the new CRS, so it refers to the
            // rows in target and never to the numbers of the source databases.
            ok = ImportReferenced(target, o.horizontal_crs, EntityType::CoordRefSys, crs->cmpd_horizcrs_code) &&
                 ImportReferenced(target, o.vertical_crs, EntityType::CoordRefSys, crs->cmpd_vertcrs_code);
            break;
        case 1:
            ok = ImportReferenced(target, o.coord_sys, EntityType::CoordSys, crs->coord_sys_code) &&
                 ImportReferenced(target, o.engineering_datum, EntityType::Datum, crs->datum_code);
            break;
        case 3:
        case 4:
            ok = ImportReferenced(target, o.coord_sys, EntityType::CoordSys, crs->coord_sys_code) &&
                 ImportReferenced(target, o.geodetic_datum, EntityType::Datum, crs->datum_code);
            break;
        case 6:
            ok = ImportReferenced(target, o.coord_sys, EntityType::CoordSys, crs->coord_sys_code) &&
                 ImportReferenced(target, o.base_crs, EntityType::CoordRefSys, crs->base_crs_code);
            if (ok && o.create_projection) {
                // The variant without its own update is used here, so that the projection is
                // committed or rolled back together with the CRS. Its row is already in target,
                // hence the code is taken over without an import.
                const CoordOpPtr projection = CreateProjectionInBatch(target, o.projection_options);
                ok = projection != nullptr;
                if (ok)
                    crs->projection_conv_code = projection->coord_op_code;
            } else if (ok) {
                ok = ImportReferenced(target, o.projection, EntityType::CoordOp, crs->projection_conv_code);
            }
            break;
        case 7:
            ok = ImportReferenced(target, o.coord_sys, EntityType::CoordSys, crs->coord_sys_code) &&
                 ImportReferenced(target, o.vertical_datum, EntityType::Datum, crs->datum_code);
            break;
        default: break;
    }
    if (!ok)
        return false;  // the update's end rolls back every row written so far
    // All imports are done at this point, so the code settled here is still free when Add stores
    // the row.
    crs->coord_ref_sys_code = SettleCode(target, *crss, CRS_TABLE_NAME, fixed);
    CoordRefSysPtr stored = crss->Add(crs);
    if (!stored || !update.Commit()) {
        last_error = "unable to save new CRS to database";
        return false;
    }
    o.created_crs = stored;
    // Told only after the commit succeeded, with the code of the stored row, which may not be the
    // one fixed at the start.
    if (observer)
        observer->OnCRSCreated(target.GetKind(), stored->coord_ref_sys_code);
    return true;
}

// --- Projections and parameter values ----------------------------------------------------------------

bool CRSManager::CheckMethodParameterValues(const EntitySource& method_source, ParmOptionsMap& parameters) {
    CoordOpMethodPtr method =
        method_source.database ? method_source.database->GetCoordOpMethodDAO()->Get(method_source.code) : nullptr;
    if (!method) {
        last_error = "unable to find method with code " + std::to_string(method_source.code);
        return false;
    }
    for (const CoordOpParmPtr& parm : method->parameters) {
        if (!parm)
            continue;
        const ParmOptions& entry = parameters[parm->parameter_code];
        if (entry.value.empty()) {
            last_error = "no value for method parm " + ParameterText(parm->parameter_code);
            return false;
        }
        // The text of a file parameter is a file reference: it must not be empty, but it is not
        // read as a number.
        if (parm->IsFileParameter())
            continue;
        // The unit comes from the database the method was chosen in, since nothing has been
        // imported yet. When that database lacks it, the text is read as a plain number.
        const UOMPtr unit = method_source.database->GetUOMDAO()->Get(entry.uom_code);
        double value = 0;
        if (!ParseParameterText(unit.get(), entry.value, value)) {
            last_error = NotANumber(parm->parameter_code, entry.value);
            return false;
        }
    }
    return true;
}

// Turns the entered texts into the value rows of op, in the order of the method's parameters.
// Values op had before are dropped. On a text that is no number it returns false with the rows
// made so far still in op, so the caller must not store it then.
bool CRSManager::BuildParameterValues(EPSG_DB& target, EPSG_DB* unit_source, const CoordOpMethod& method,
                                      ParmOptionsMap& parameters, CoordOp& op) {
    op.parameter_values.clear();
    for (const CoordOpParmPtr& parm : method.parameters) {
        if (!parm)
            continue;
        const ParmOptions& entry = parameters[parm->parameter_code];
        auto value = std::make_shared<CoordOpParmVal>();
        value->parameter_code = parm->parameter_code;
        value->uom_code = entry.uom_code;
        // The text is read in its unit as the check read it: the target's unit, else the one of the
        // database the method was chosen in.
        UOMPtr unit = target.GetUOMDAO()->Get(entry.uom_code);
        if (!unit && unit_source)
            unit = unit_source->GetUOMDAO()->Get(entry.uom_code);
        // A file parameter keeps its text as a reference and leaves the numeric value alone; all
        // others are parsed into the number and leave the reference empty.
        if (parm->IsFileParameter()) {
            value->param_value_file_ref = entry.value;
        } else if (!ParseParameterText(unit.get(), entry.value, value->parameter_value)) {
            last_error = NotANumber(parm->parameter_code, entry.value);
            return false;
        }
        op.parameter_values.push_back(value);
    }
    return true;
}

// Stands on its own: wraps CreateProjectionInBatch in an update and commits it. It neither clears
// last_error first nor runs the checks that CreateCRS does, so read last_error only when nullptr
// comes back.
CoordOpPtr CRSManager::CreateProjection(EPSG_DB& target, ProjectionOptions& options) {
    EPSG_DB::ScopedUpdate update(target);
    CoordOpPtr op = CreateProjectionInBatch(target, options);
    if (!op)
        return nullptr;
    if (!update.Commit()) {
        last_error = "unable to save new Projection to database";
        return nullptr;
    }
    return op;
}

// Does the whole work of creating a projection but neither opens nor commits an update. The caller
// must have one open, since a nullptr can come after scope, usage or method rows have been
// written.
CoordOpPtr CRSManager::CreateProjectionInBatch(EPSG_DB& target, ProjectionOptions& options) {
    CoordOp_EPSG_DAO* ops = target.GetCoordOpDAO();
    if (!ops) {
        last_error = "unable to save new Projection to database";
        return nullptr;
    }
    auto op = std::make_shared<CoordOp>();
    op->coord_op_name = options.name;
    op->coord_op_code = ops->GetNextUserCode();
    const int fixed = op->coord_op_code;
    if (!ImportReferenced(target, options.method, EntityType::CoordOpMethod, op->coord_op_method_code))
        return nullptr;
    op->meta_data = options.meta_data;
    if (!AddScopeAndUsage(target, OP_TABLE_NAME, fixed, options.extent, options.scope))
        return nullptr;
    // Loaded from the target by its imported code, so the value rows follow the parameters of the
    // method the new operation will refer to.
    const CoordOpMethodPtr method = target.GetCoordOpMethodDAO()->Get(op->coord_op_method_code);
    if (!method) {
        last_error = "unable to find method with code " + std::to_string(op->coord_op_method_code);
        return nullptr;
    }
    if (!BuildParameterValues(target, options.method.database, *method, options.parameters, *op))
        return nullptr;
    // Moves the code and its usage on if an import above has taken it in the operation table.
    op->coord_op_code = SettleCode(target, *ops, OP_TABLE_NAME, fixed);
    CoordOpPtr stored = ops->Add(op);
    if (!stored) {
        last_error = "unable to save new Projection to database";
        return nullptr;
    }
    return stored;
}

// --- Transformations ---------------------------------------------------------------------------------

bool CRSManager::ValidateTransformationOptions(TransformationOptions& o) {
    // Needs a database that is not null, which is why each use below comes after
    // CheckSourceDatabase in the same condition.
    const auto dao = [](const EntitySource& s, EntityType type) { return s.database->GetDAO(type); };
    if (!CheckSourceDatabase(o.source_crs) ||
        !CheckEntityExists(o.source_crs.code, dao(o.source_crs, EntityType::CoordRefSys), "source CRS"))
        return false;
    if (!CheckSourceDatabase(o.target_crs) ||
        !CheckEntityExists(o.target_crs.code, dao(o.target_crs, EntityType::CoordRefSys), "target CRS"))
        return false;
    if (o.coord_op_type == 2) {
        for (const EntitySource& step : o.steps) {
            if (!CheckSourceDatabase(step) ||
                !CheckEntityExists(step.code, dao(step, EntityType::CoordOp), "concat step"))
                return false;
        }
        return true;
    }
    return CheckSourceDatabase(o.method) &&
           CheckEntityExists(o.method.code, dao(o.method, EntityType::CoordOpMethod), "method") &&
           CheckMethodParameterValues(o.method, o.parameters);
}

// Follows the same course as CreateCRS: validate, import, write the usage, settle the code, add
// and commit, then tell the observer. The source and target CRS are imported here before the usage
// is written.
bool CRSManager::CreateTransformation(EPSG_DB& target, TransformationOptions& o) {
    last_error.clear();
    if (!ValidateTransformationOptions(o))
        return false;
    CoordOp_EPSG_DAO* ops = target.GetCoordOpDAO();
    if (!ops) {
        last_error = "unable to save new Transformation to database";
        return false;
    }
    EPSG_DB::ScopedUpdate update(target);
    auto op = std::make_shared<CoordOp>();
    op->coord_op_name = o.name;
    op->coord_op_code = ops->GetNextUserCode();
    op->coord_op_type = o.coord_op_type;
    const int fixed = op->coord_op_code;
    if (!ImportReferenced(target, o.source_crs, EntityType::CoordRefSys, op->source_crs_code) ||
        !ImportReferenced(target, o.target_crs, EntityType::CoordRefSys, op->target_crs_code))
        return false;
    // A concatenated operation without a method gets through as well: ImportReferenced takes a
    // source with no database or with code 0 as it is.
    if (!ImportReferenced(target, o.method, EntityType::CoordOpMethod, op->coord_op_method_code))
        return false;
    if (op->IsConcatenated()) {
        for (const EntitySource& step : o.steps) {
            int step_code = 0;
            if (!ImportReferenced(target, step, EntityType::CoordOp, step_code))
                return false;
            // Read back from target by the imported code, so that the steps are the target's own
            // operations and not those of the source database.
            op->steps.push_back(ops->Get(step_code));
        }
    }
    if (!AddScopeAndUsage(target, OP_TABLE_NAME, fixed, o.extent, o.scope))
        return false;
    op->meta_data = o.meta_data;
    // A method is not required at this point, unlike in CreateProjectionInBatch: when none is
    // found, the operation is stored without parameter values.
    if (const CoordOpMethodPtr method = target.GetCoordOpMethodDAO()->Get(op->coord_op_method_code)) {
        if (!BuildParameterValues(target, o.method.database, *method, o.parameters, *op))
            return false;
    }
    // Importing the steps is the likeliest way for the fixed code to be taken, since they go into
    // the very table the new operation will be saved in.
    op->coord_op_code = SettleCode(target, *ops, OP_TABLE_NAME, fixed);
    CoordOpPtr stored = ops->Add(op);
    if (!stored || !update.Commit()) {
        last_error = "unable to save new Transformation to database";
        return false;
    }
    o.created_op = stored;
    if (observer)
        observer->OnTransformationCreated(target.GetKind(), stored->coord_op_code);
    return true;
}

// --- Users and exclusive components ------------------------------------------------------------------

void CRSManager::AddUsersByField(EPSG_DAO* dao, EntityType type, const std::string& column, int code,
                                 UsageSummaryList& users) {
    if (!dao)
        return;
    std::vector<EntitySummary> rows;
    dao->GetSummaries(rows, FilterFieldByCode(column, code));
    for (const EntitySummary& row : rows) users.push_back({type, row});
}

// The steps are a list on the operation and not a column to filter by, so the operations are
// loaded and searched in memory. An operation that uses the code in several steps is added once.
void CRSManager::AddConcatenatedUsers(EPSG_DB& db, int code, UsageSummaryList& users) {
    std::vector<CoordOpPtr> concatenated;
    db.GetCoordOpDAO()->GetList(concatenated, FilterCoordOp(3));
    for (const CoordOpPtr& op : concatenated) {
        const bool uses = std::any_of(op->steps.begin(), op->steps.end(),
                                      [code](const CoordOpPtr& step) { return step && step->GetCode() == code; });
        if (uses)
            users.push_back(SummaryOf(*op));
    }
}

// Lists the entities that refer directly to the given one and returns whether there are any; the
// list is emptied first. Users of users are not followed. Types without a case here come back with
// no users.
bool CRSManager::FindUsers(EPSG_DB& db, EntityType type, int code, UsageSummaryList& users) {
    users.clear();
    EPSG_DAO* ops = db.GetDAO(EntityType::CoordOp);
    EPSG_DAO* crss = db.GetDAO(EntityType::CoordRefSys);
    EPSG_DAO* datums = db.GetDAO(EntityType::Datum);
    switch (type) {
        case EntityType::Area:
            AddUsersByField(ops, EntityType::CoordOp, "area_of_use_code", code, users);
            AddUsersByField(crss, EntityType::CoordRefSys, "area_of_use_code", code, users);
            AddUsersByField(datums, EntityType::Datum, "area_of_use_code", code, users);
            break;
        case EntityType::CoordOp:
            AddUsersByField(crss, EntityType::CoordRefSys, "projection_conv_code", code, users);
            AddConcatenatedUsers(db, code, users);
            break;
        case EntityType::CoordRefSys:
            // Only CRSs built on this one count as users. Operations from or to it are left out on
            // purpose of this list, as Delete removes them along with the CRS.
            AddUsersByField(crss, EntityType::CoordRefSys, "base_crs_code", code, users);
            AddUsersByField(crss, EntityType::CoordRefSys, "cmpd_horizcrs_code", code, users);
            AddUsersByField(crss, EntityType::CoordRefSys, "cmpd_vertcrs_code", code, users);
            break;
        case EntityType::Datum: AddUsersByField(crss, EntityType::CoordRefSys, "datum_code", code, users); break;
        case EntityType::Ellipsoid:
            AddUsersByField(datums, EntityType::Datum, "ellipsoid_code", code, users);
            break;
        case EntityType::PrimeMeridian:
            AddUsersByField(datums, EntityType::Datum, "prime_meridian_code", code, users);
            break;
        case EntityType::Extent: {
            if (db.GetSchemaState() == 0)
                break;
            std::vector<UsagePtr> usages;
            // Extents are reached through the usage table: each usage names a table and an object
            // code, and the object is then looked up there for its name. Usages of other tables
            // are passed over, and an object with two usages of the extent appears twice.
            db.GetUsageDAO()->GetList(usages, FilterFieldByCode("extent_code", code));
            for (const UsagePtr& usage : usages) {
                if (usage->object_table_name == OP_TABLE_NAME)
                    AddUsersByField(ops, EntityType::CoordOp, "coord_op_code", usage->object_code, users);
                else if (usage->object_table_name == CRS_TABLE_NAME)
                    AddUsersByField(crss, EntityType::CoordRefSys, "coord_ref_sys_code", usage->object_code, users);
                else if (usage->object_table_name == DATUM_TABLE_NAME)
                    AddUsersByField(datums, EntityType::Datum, "datum_code", usage->object_code, users);
            }
            break;
        }
        default: break;
    }
    return !users.empty();
}

// Adds the component when exactly one user is found and it is the owner. A component with a second
// user is left out, for deleting it would be refused anyway; a null component is ignored.
void CRSManager::AddIfExclusive(EPSG_DB& db, int owner, const Entity* component, UsageSummaryList& components) {
    if (!component)
        return;
    UsageSummaryList users;
    FindUsers(db, component->GetEntityType(), component->GetCode(), users);
    if (users.size() == 1 && users.front().summary.code == owner)
        components.push_back(SummaryOf(*component));
}

// Lists what could be deleted after the given CRS or datum because nothing else uses it. Entries
// are appended, so the caller passes an empty list if it wants only these. The set of visited CRSs
// lives for one call.
void CRSManager::GetExclusiveComponents(EPSG_DB& db, EntityType type, int code, UsageSummaryList& components) {
    std::set<int> visited;
    CollectExclusiveComponents(db, type, code, components, visited);
}

// Walks down from a CRS through its base or its two parts to the datum, and from there to
// ellipsoid and prime meridian. The walk goes on below a component even when that one was not
// added, so every entry is exclusive to its direct owner, which need not be the CRS the walk began
// with. Types other than CRS and datum add nothing.
void CRSManager::CollectExclusiveComponents(EPSG_DB& db, EntityType type, int code, UsageSummaryList& components,
                                            std::set<int>& visited) {
    if (type == EntityType::Datum) {
        const DatumPtr datum = db.GetDatumDAO()->Get(code);
        if (!datum)
            return;
        AddIfExclusive(db, code, datum->ellipsoid.get(), components);
        AddIfExclusive(db, code, datum->prime_meridian.get(), components);
        return;
    }
    if (type != EntityType::CoordRefSys)
        return;
    const CoordRefSysPtr crs = db.GetCoordRefSysDAO()->Get(code);
    if (!crs)
        return;
    // A CRS met again on the way down is its own component: stop there and say so on the record.
    if (!visited.insert(code).second) {
        crs->AddIntegrityError("component cycle: " + Subject(EntityType::CoordRefSys, code) +
                               " is a component of itself");
        crs->SetIntegrityStatus(3);
        return;
    }
    // The first branch that fits decides: a projected CRS goes by its base CRS even if it also
    // carries a datum. Its conversion is not listed here; Delete takes care of that through
    // GetUnsharedConversion.
    if (crs->IsProjected()) {
        AddIfExclusive(db, code, crs->base_crs.get(), components);
        CollectExclusiveComponents(db, EntityType::CoordRefSys, crs->base_crs_code, components, visited);
    } else if (crs->datum) {
        // The datum itself goes too when nothing else uses it, or its ellipsoid could not follow.
        AddIfExclusive(db, code, crs->datum.get(), components);
        CollectExclusiveComponents(db, EntityType::Datum, crs->datum_code, components, visited);
    } else if (crs->IsCompound()) {
        AddIfExclusive(db, code, crs->cmpd_horizcrs.get(), components);
        CollectExclusiveComponents(db, EntityType::CoordRefSys, crs->cmpd_horizcrs_code, components, visited);
        AddIfExclusive(db, code, crs->cmpd_vertcrs.get(), components);
        CollectExclusiveComponents(db, EntityType::CoordRefSys, crs->cmpd_vertcrs_code, components, visited);
    }
}

// --- Deleting ----------------------------------------------------------------------------------------

std::string CRSManager::UsersRefusal(const std::string& subject, const std::vector<std::string>& lines) const {
    std::string text = subject + " cannot be deleted because it is still used by the following:\n\n";
    for (const std::string& line : lines) text += line + "\n\n";
    return text;
}

// Puts what the optional holders object reports ahead of the users found in the database. A single
// line from either is enough for Delete to refuse.
std::vector<std::string> CRSManager::FindUserLines(EPSG_DB& db, EntityType type, int code) {
    std::vector<std::string> lines;
    if (holders)
        lines = holders->HoldersOf(db, type, code);
    UsageSummaryList users;
    FindUsers(db, type, code, users);
    for (const UsageSummary& user : users) lines.push_back(user.ToString());
    return lines;
}

// Deletes one row with no check of its users; Delete has made those checks before. The types
// handled here must stay the same as those its switch lets through.
bool CRSManager::DeleteOne(EPSG_DB& db, EntityType type, int code) {
    switch (type) {
        case EntityType::Area: return db.GetAreaDAO()->Delete(code);
        case EntityType::CoordOp: return db.GetCoordOpDAO()->Delete(code);
        case EntityType::CoordRefSys: return db.GetCoordRefSysDAO()->Delete(code);
        case EntityType::Datum: return db.GetDatumDAO()->Delete(code);
        case EntityType::Ellipsoid: return db.GetEllipsoidDAO()->Delete(code);
        case EntityType::Extent: return db.GetExtentDAO()->Delete(code);
        case EntityType::PrimeMeridian: return db.GetPrimeMeridianDAO()->Delete(code);
        default: return false;
    }
}

// Gives the conversion of a projected CRS if that CRS is its only user, else 0. A conversion
// shared with a second CRS or used as a step of a concatenated operation has two users and
// therefore stays.
int CRSManager::GetUnsharedConversion(EPSG_DB& db, int crs_code) {
    const CoordRefSysPtr crs = db.GetCoordRefSysDAO()->Get(crs_code);
    if (!crs || !crs->IsProjected() || crs->projection_conv_code == 0)
        return 0;
    const int conv = crs->projection_conv_code;
    UsageSummaryList users;
    FindUsers(db, EntityType::CoordOp, conv, users);
    // The type is compared as well as the code, since a concatenated operation can bear the same
    // number as the CRS.
    return users.size() == 1 && users.front().type == EntityType::CoordRefSys && users.front().summary.code == crs_code
               ? conv
               : 0;
}

// Works in two halves: first it finds out all that has to go and whether anything forbids it,
// without writing; then it deletes in one update. A refusal therefore leaves the database
// untouched, and last_error lists the users that stand in the way.
bool CRSManager::Delete(EPSG_DB& db, EntityType type, int code) {
    const std::string subject = Subject(type, code);
    if (const std::vector<std::string> users = FindUserLines(db, type, code); !users.empty()) {
        last_error = UsersRefusal(subject, users);
        return false;
    }
    const std::string unable = "Unable to delete " + subject + " from database";
    EPSG_DAO* dao = db.GetDAO(type);
    // Lets through the types DeleteOne can handle and turns the others away before any lookup in
    // their table.
    switch (type) {
        case EntityType::Area:
        case EntityType::CoordOp:
        case EntityType::CoordRefSys:
        case EntityType::Datum:
        case EntityType::Ellipsoid:
        case EntityType::Extent:
        case EntityType::PrimeMeridian: break;
        default: last_error = unable; return false;
    }
    if (!dao || !dao->CodeExists(code)) {
        last_error = unable;
        return false;
    }

    // What goes with a CRS: the operations from and to it and a conversion no other CRS uses. One of
    // them that something staying still needs refuses the whole deletion.
    std::vector<int> operations;
    int conversion = 0;
    if (type == EntityType::CoordRefSys) {
        std::vector<EntitySummary> summaries;
        db.GetCoordOpDAO()->GetSummariesForCRS(code, summaries, true);
        for (const EntitySummary& s : summaries) operations.push_back(s.code);
        conversion = GetUnsharedConversion(db, code);
        // Keeps the conversion apart from the operations, so that no code is in line for deletion
        // twice.
        if (std::find(operations.begin(), operations.end(), conversion) != operations.end())
            conversion = 0;
        for (const int op : operations) {
            UsageSummaryList op_users;
            FindUsers(db, EntityType::CoordOp, op, op_users);
            // Concatenated operations that go in the same deletion do not hold an operation back.
            std::erase_if(op_users, [&](const UsageSummary& u) {
                return u.type == EntityType::CoordOp &&
                       std::find(operations.begin(), operations.end(), u.summary.code) != operations.end();
            });
            // What is left in the list would stay behind and lose an operation it needs: a CRS
            // that has it as conversion, or a concatenated operation that does not go too. The
            // first such case ends the whole deletion.
            if (!op_users.empty()) {
                const CoordOpPtr held = db.GetCoordOpDAO()->Get(op);
                last_error = subject + " cannot be deleted because its operation " +
                             (held ? SummaryOf(*held).ToString() : Subject(EntityType::CoordOp, op)) +
                             " is still used by the following:\n\n";
                for (const UsageSummary& user : op_users) last_error += user.ToString() + "\n\n";
                return false;
            }
        }
    }

    // Entries are gathered here and join the log only after the commit, so that a rolled back
    // deletion is not recorded as done.
    CRSManagerLog deleted;
    const auto entry = [&](EntityType t, int c) {
        CRSManagerLogEntry e;
        e.toKind = db.GetKind();
        e.toCode = c;
        e.entityType = static_cast<int>(t);
        e.action = LOG_DELETED;
        deleted.push_back(e);
    };
    {
        EPSG_DB::ScopedUpdate update(db);
        // The operations go first because they refer to the CRS, and the conversion goes last
        // because the CRS refers to it. If one step fails, the return leaves the update
        // uncommitted and the rows deleted before it come back.
        for (const int op : operations) {
            if (!DeleteOne(db, EntityType::CoordOp, op)) {
                last_error = "Unable to delete " + Subject(EntityType::CoordOp, op) + " from database";
                return false;
            }
            entry(EntityType::CoordOp, op);
        }
        if (!DeleteOne(db, type, code)) {
            last_error = unable;
            return false;
        }
        // Only CRSs and operations get a log entry; a deleted datum, ellipsoid, area, extent or
        // prime meridian leaves none.
        if (type == EntityType::CoordRefSys || type == EntityType::CoordOp)
            entry(type, code);
        if (conversion != 0) {
            if (!DeleteOne(db, EntityType::CoordOp, conversion)) {
                last_error = "Unable to delete " + Subject(EntityType::CoordOp, conversion) + " from database";
                return false;
            }
            entry(EntityType::CoordOp, conversion);
        }
        if (!update.Commit()) {
            last_error = unable;
            return false;
        }
    }
    log.insert(log.end(), deleted.begin(), deleted.end());
    return true;
}

// Takes the entries in list order and goes on after a refusal, so the outcome of a single deletion
// is not reported. An entry that an earlier deletion already took along is simply no longer found.
void CRSManager::DeleteUsersOfType(EPSG_DB& db, EntityType type, const UsageSummaryList& list) {
    for (const UsageSummary& entry : list) {
        if (entry.type == type)
            Delete(db, type, entry.summary.code);
    }
}

void CRSManager::DeleteUsers(EPSG_DB& db, const UsageSummaryList& list) {
    // Runs from users down to what they use, because Delete refuses an entity still in use: a
    // datum tried before its CRS would stay. A conversion still used by a CRS is refused in the
    // first round, but goes with that CRS in the second if no other uses it. Within one type the
    // list order counts, so a base CRS has to stand after the CRS built on it.
    for (const EntityType type : {EntityType::CoordOp, EntityType::CoordRefSys, EntityType::Datum,
                                  EntityType::Ellipsoid, EntityType::PrimeMeridian, EntityType::Area,
                                  EntityType::Extent})
        DeleteUsersOfType(db, type, list);
}

// --- Import entry points -----------------------------------------------------------------------------

bool CRSManager::GetGeoFileNames(const std::string& file_name, std::string& geographic_crs_name,
                                 std::string& projected_crs_name, std::string& transformation_name,
                                 std::string& ellipsoid_name) {
    geographic_crs_name.clear();
    projected_crs_name.clear();
    transformation_name.clear();
    ellipsoid_name.clear();
    datum_struct datum;
    projection_struct projection;
    height_struct height;
    GeoFileReader reader;
    if (!reader.Read(file_name, datum, projection, height)) {
        last_error = reader.GetErrorText();
        return false;
    }
    geographic_crs_name = datum.datumName;
    projected_crs_name = projection.projectionName;
    ellipsoid_name = datum.spheroidName;
    // A shift is named only for a datum that has a name and is not WGS 84 itself. The direction
    // decides the wording: for a datum ED50, direction 0 gives "From ED50 to WGS 84" and any other
    // value "From WGS 84 to ED50".
    if (!geographic_crs_name.empty() && !datum.IsWGS84()) {
        transformation_name = datum.shiftDirection == 0 ? "From " + datum.datumName + " to WGS 84"
                                                        : "From WGS 84 to " + datum.datumName;
    }
    return true;
}

// Reads the file afresh, as GetGeoFileNames keeps nothing of it, and leaves the creation of the
// entities to the mapper, which gets the four names from the caller. An error of the mapper is
// passed on with the file name in front.
bool CRSManager::ImportGeoFile(EPSG_DB& target, const std::string& file_name,
                               const std::string& geographic_crs_name, const std::string& projected_crs_name,
                               const std::string& transformation_name, const std::string& ellipsoid_name) {
    datum_struct datum;
    projection_struct projection;
    height_struct height;
    GeoFileReader reader;
    if (!reader.Read(file_name, datum, projection, height)) {
        last_error = reader.GetErrorText();
        return false;
    }
    UkooaToEPSGMapper mapper(target);
    mapper.SetNames(geographic_crs_name, projected_crs_name, transformation_name, ellipsoid_name);
    if (!mapper.Map(datum, projection, false)) {
        last_error = "unable to import " + file_name + ": " + mapper.GetLastError();
        return false;
    }
    return true;
}

// Copies one entity from source to target and returns the importer's result, the code in target or
// 0 on failure. What the importer logged is added to log in either case.
int CRSManager::Import(EPSG_DB& source, EPSG_DB& target, EntityType type, int code) {
    Importer importer(&source, &target);
    const int result = importer.ImportWithLog(code, type, log);
    const CRSManagerLog entries = importer.GetLog();
    log.insert(log.end(), entries.begin(), entries.end());
    return result;
}

// Brings an entity into the working database from the one that kind points to: 0 the reference
// database, 1 the user's, 2 the working one itself, where nothing is copied and the code stays the
// same. The result is the code in working, or 0 when a database needed for it is null or the kind
// is unknown.
int CRSManager::ImportFromKind(int kind, EntityType type, int code, EPSG_DB* reference, EPSG_DB* user,
                               EPSG_DB* working) {
    if (!working)
        return 0;
    switch (kind) {
        case 0: return reference ? Import(*reference, *working, type, code) : 0;
        case 1: return user ? Import(*user, *working, type, code) : 0;
        case 2: return working->GetCoordRefSysDAO()->CodeExists(code) ? code : 0;
        default: return 0;
    }
}

}  // namespace Domain::EPSG
