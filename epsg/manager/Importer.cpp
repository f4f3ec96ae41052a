/*
 * Copies an entity, with what it refers to, from a source EPSG database into a target as one
 * update batch. Import opens the batch and ImportType picks the entity's type; ImportEntity then
 * finds or adds the target row, and the TransferFields overloads fill it, calling ImportReference
 * for each code that must exist in the target too. That recursion shares the imported map, which
 * gives the target code of everything already reached and ends cycles. It also shares the failed
 * flag: once set, further copying stops and Import rolls the batch back. A row therefore needs its
 * target code before its fields are transferred.
 */
#include "epsg/manager/Importer.h"

#include "epsg/EPSGPaths.h"
#include "epsg/db/EPSGSchemaVersions.h"
#include "epsg/manager/ManagerDaos.h"

namespace Domain::EPSG {

namespace {

// The type of the objects a usage names by table; UOM for a table whose objects are not copied.
EntityType ObjectTableType(const std::string& table) {
    if (table == CRS_TABLE_NAME)
        return EntityType::CoordRefSys;
    if (table == OP_TABLE_NAME)
        return EntityType::CoordOp;
    if (table == DATUM_TABLE_NAME)
        return EntityType::Datum;
    return EntityType::UOM;
}

}  // namespace

Importer::Importer(EPSG_DB* source, EPSG_DB* target) : source(source), target(target) {}

// The given log replaces the history of earlier imports and deletions, which FindImportedCRS
// searches to find a CRS that was copied before.
int Importer::ImportWithLog(int code, EntityType type, const CRSManagerLog& given) {
    if (&given != &history)
        history = given;
    return Import(code, type);
}

int Importer::Import(int code, EntityType type) {
    switch (type) {
        // These types have no import of their own: parameters are written with their method,
        // parameter values with their operation and ensemble members with their datum.
        case EntityType::CoordOpParm:
        case EntityType::CoordOpParmVal:
        case EntityType::DatumEnsembleMember: return 0;
        default: break;
    }
    if (code == 0 || static_cast<int>(type) < 0 || static_cast<int>(type) >= ENTITY_TYPE_COUNT)
        return 0;
    if (!source || !target || source->IsInError() || target->IsInError())
        return 0;
    // The log and the map are remembered as they were before the call. If entries of a rolled back
    // batch stayed, a later import on this object would get the code of a row that was never kept.
    const size_t log_size = log.size();
    const auto known = imported;
    const auto restore = [&] {
        log.resize(log_size);
        imported = known;
    };
    // Cleared for each call, since ImportEntity returns at once while it is set and one failure
    // would block every later import.
    failed = false;
    int result = 0;
    try {
        EPSG_DB::ScopedUpdate update(*target);
        result = ImportType(code, type);
        // A result of 0 without the flag means that the source has no such entity or a DAO is
        // missing; that ends the batch the same way as a failed write.
        if (result == 0 || failed) {
            restore();
            return 0;  // the update's end rolls back whatever the call wrote
        }
        if (!update.Commit()) {
            restore();
            return 0;
        }
    } catch (...) {
        // An exception leaves the map and log as they were too, before it goes on to the caller.
        restore();
        throw;
    }
    return result;
}

int Importer::ImportType(int code, EntityType type) {
    switch (type) {
        // Areas take their own path because the target stores them as extents.
        case EntityType::Area: return ImportArea(code);
        case EntityType::CoordAxis: return ImportEntity<CoordAxis>(code);
        case EntityType::CoordAxisName: return ImportEntity<CoordAxisName>(code);
        case EntityType::CoordOp: return ImportEntity<CoordOp>(code);
        case EntityType::CoordOpMethod: return ImportEntity<CoordOpMethod>(code);
        case EntityType::CoordRefSys: return ImportEntity<CoordRefSys>(code);
        case EntityType::CoordSys: return ImportEntity<CoordSys>(code);
        case EntityType::Datum: return ImportEntity<Datum>(code);
        case EntityType::Ellipsoid: return ImportEntity<Ellipsoid>(code);
        case EntityType::Extent: return ImportEntity<Extent>(code);
        case EntityType::PrimeMeridian: return ImportEntity<PrimeMeridian>(code);
        case EntityType::Scope: return ImportEntity<Scope>(code);
        case EntityType::UOM: return ImportEntity<UOM>(code);
        case EntityType::Usage: return ImportEntity<Usage>(code);
        default: return 0;
    }
}

// Gives the target code of a CRS: an EPSG code stands for itself, while a user code is looked up
// in the history. The newest import of that code from the source's kind of database decides. If a
// later entry deletes the resulting CRS from the target's kind, the answer is 0 and the CRS is
// added anew.
int Importer::FindImportedCRS(int code) const {
    if (IsEPSGCode(code))
        return code;
    const int from_kind = source ? source->GetKind() : -1;
    const int to_kind = target ? target->GetKind() : -1;
    for (size_t i = history.size(); i-- > 0;) {
        const CRSManagerLogEntry& entry = history[i];
        if (entry.entityType != static_cast<int>(EntityType::CoordRefSys) || entry.fromKind != from_kind ||
            entry.fromCode != code || entry.action != LOG_IMPORTED)
            continue;
        // Only entries after the import count: an import at index 3 is cancelled by a deletion at
        // index 5, but not by one at index 1, which concerned an earlier row with that code.
        for (size_t j = i; j < history.size(); ++j) {
            const CRSManagerLogEntry& later = history[j];
            if (later.entityType == static_cast<int>(EntityType::CoordRefSys) && later.toKind == to_kind &&
                later.toCode == entry.toCode && later.action == LOG_DELETED)
                return 0;
        }
        return entry.toCode;
    }
    return 0;
}

// Only a CRS is traced through the history. A user-coded entity of another type gives 0, so
// ImportEntity adds a new row for it unless the caller forces a code.
int Importer::TargetCodeFor(EntityType type, int code) const {
    if (type == EntityType::CoordRefSys)
        return FindImportedCRS(code);
    return IsEPSGCode(code) ? code : 0;
}

std::string Importer::ImportedDataSource(const std::string& data_source) {
    if (!data_source.empty() && data_source != "EPSG")
        return data_source;
    // The version is read from the source once and kept, as this runs for every row copied.
    if (!have_version) {
        source_version = DBVersion(*source).version;
        have_version = true;
    }
    return "EPSG " + source_version;
}

template <class T>
int Importer::ImportEntity(int code, int forced_code) {
    if (code == 0 || failed)
        return 0;
    EPSG_Entity_DAO<T>* from = DaoOf<T>(*source);
    EPSG_Entity_DAO<T>* to = DaoOf<T>(*target);
    if (!from || !to)
        return 0;
    const EntityType type = T().GetEntityType();
    // This comes before the forced code is looked at: an entity already copied keeps the code it
    // got first.
    if (const auto known = imported.find({type, code}); known != imported.end())
        return known->second;
    const std::shared_ptr<T> original = from->Get(code);
    if (!original)
        return 0;
    const int chosen = forced_code != 0 ? forced_code : TargetCodeFor(type, code);
    // A row the target already holds is overwritten in place with the source's fields, not
    // duplicated.
    std::shared_ptr<T> copy = chosen != 0 ? to->Get(chosen) : nullptr;
    if (!copy) {
        // The row is added while still empty because its dependants need its code: axes store that
        // of their system, parameter values that of their operation. The code is read back from
        // the added object, as the chosen one may be 0.
        auto fresh = std::make_shared<T>();
        fresh->SetCode(chosen);
        copy = to->Add(fresh);
        if (!copy) {
            failed = true;
            return 0;
        }
    }
    // Must be entered before the fields are transferred. A coordinate system imports its axes and
    // each axis imports its system; the second visit finds the code here instead of recursing
    // without end.
    imported[{type, code}] = copy->GetCode();
    TransferFields(*original, *copy);
    if (failed)
        return 0;
    copy->meta_data = original->meta_data;
    copy->meta_data.data_source = ImportedDataSource(original->meta_data.data_source);
    if (!to->Save(copy)) {
        failed = true;
        return 0;
    }
    // Logged only after the save, so the CRSs and operations an entity refers to come before it in
    // the log.
    if (type == EntityType::CoordRefSys || type == EntityType::CoordOp) {
        CRSManagerLogEntry entry;
        entry.fromKind = source->GetKind();
        entry.toKind = target->GetKind();
        entry.fromCode = code;
        entry.toCode = copy->GetCode();
        entry.entityType = static_cast<int>(type);
        entry.action = LOG_IMPORTED;
        log.push_back(entry);
    }
    return copy->GetCode();
}

// Gives the code to store in a copied row for something it refers to, importing that first. A 0
// stays 0, meaning no reference.
int Importer::ImportReference(EntityType type, int code) {
    if (code == 0)
        return 0;
    const int result = ImportType(code, type);
    if (result != 0 || failed)
        return result;
    // Not in the source: an EPSG code may still name the target's own row; a user code names nothing.
    return IsEPSGCode(code) ? code : 0;
}

// Writes an area of use as an extent with the same code. An extent already there is updated, and
// its vertical and temporal fields stay as they are because nothing here sets them.
int Importer::ImportArea(int code) {
    if (code == 0 || failed)
        return 0;
    Area_EPSG_DAO* from = source->GetAreaDAO();
    Extent_EPSG_DAO* to = target->GetExtentDAO();
    if (!from || !to)
        return 0;
    if (const auto known = imported.find({EntityType::Area, code}); known != imported.end())
        return known->second;
    const AreaPtr area = from->Get(code);
    if (!area)
        return 0;
    ExtentPtr extent = to->Get(code);
    if (!extent) {
        auto fresh = std::make_shared<Extent>();
        fresh->extent_code = code;
        extent = to->Add(fresh);
        if (!extent) {
            failed = true;
            return 0;
        }
    }
    // Kept under the Area type, so rows sharing one area copy it once.
    imported[{EntityType::Area, code}] = code;
    extent->extent_name = area->area_name;
    extent->extent_description = area->area_of_use;
    extent->bbox_south_bound_lat = area->area_south_bound_lat;
    extent->bbox_west_bound_lon = area->area_west_bound_lon;
    extent->bbox_north_bound_lat = area->area_north_bound_lat;
    extent->bbox_east_bound_lon = area->area_east_bound_lon;
    extent->iso_a2_code = area->iso_a2_code;
    extent->iso_a3_code = area->iso_a3_code;
    extent->iso_n_code = area->iso_n_code;
    extent->meta_data = area->meta_data;
    extent->meta_data.data_source = ImportedDataSource(std::string());
    if (!to->Save(extent)) {
        failed = true;
        return 0;
    }
    return code;
}

void Importer::ImportUsages(const std::string& table, int object_code) {
    // In schema state 0 the rows carry an area code themselves, which the TransferFields overloads
    // copy instead of usages.
    if (source->GetSchemaState() == 0 || failed)
        return;
    Usage_EPSG_DAO* from = source->GetUsageDAO();
    Usage_EPSG_DAO* to = target->GetUsageDAO();
    if (!from || !to)
        return;
    // Finds the object's new code, which ImportEntity has entered before the transfer that calls
    // this. An object not copied in this import has no entry, and its usages are left out.
    const auto object_target = imported.find({ObjectTableType(table), object_code});
    if (object_target == imported.end())
        return;
    std::vector<UsagePtr> usages;
    from->GetList(usages, CombinedFilter(FilterFieldByCode("object_code", object_code),
                                         FilterFieldByString("object_table_name", table)));
    if (usages.empty())
        return;
    // Of several usages, the first one listed is the one carried over.
    const int usage_code = usages.front()->usage_code;
    // A user-coded usage lands on the object's usage in the target when it has one, so that copying
    // the same object again does not give it a second usage.
    int forced = 0;
    if (!IsEPSGCode(usage_code)) {
        std::vector<UsagePtr> existing;
        to->GetList(existing, CombinedFilter(FilterFieldByCode("object_code", object_target->second),
                                             FilterFieldByString("object_table_name", table)));
        if (!existing.empty())
            forced = existing.front()->usage_code;
    }
    // The two fields tell the Usage transfer which target object the copy belongs to. They are put
    // back afterwards, so a usage imported later is not tied to this object.
    const std::string outer_table = usage_table;
    const int outer_code = usage_object_code;
    usage_table = table;
    usage_object_code = object_target->second;
    ImportEntity<Usage>(usage_code, forced);
    usage_table = outer_table;
    usage_object_code = outer_code;
}

void Importer::TransferFields(const CoordAxis& from, CoordAxis& to) {
    // Importing a single axis brings in its whole system, and through it the sibling axes. The
    // system's loop comes back to this axis and finds it in the map.
    to.coord_sys_code = ImportReference(EntityType::CoordSys, from.coord_sys_code);
    to.coord_axis_orientation = from.coord_axis_orientation;
    to.coord_axis_abbreviation = from.coord_axis_abbreviation;
    to.coord_axis_order = from.coord_axis_order;
    to.coord_axis_name_code = ImportReference(EntityType::CoordAxisName, from.coord_axis_name_code);
    to.uom_code = ImportReference(EntityType::UOM, from.uom_code);
}

void Importer::TransferFields(const CoordAxisName& from, CoordAxisName& to) {
    to.coord_axis_name = from.coord_axis_name;
    to.description = from.description;
}

void Importer::TransferFields(const CoordOp& from, CoordOp& to) {
    to.coord_op_name = from.coord_op_name;
    to.coord_op_type = from.coord_op_type;
    to.coord_tfm_version = from.coord_tfm_version;
    to.coord_op_variant = from.coord_op_variant;
    to.coord_op_scope = from.coord_op_scope;
    to.coord_op_accuracy = from.coord_op_accuracy;
    to.show_operation = from.show_operation;
    to.source_crs_code = ImportReference(EntityType::CoordRefSys, from.source_crs_code);
    to.target_crs_code = ImportReference(EntityType::CoordRefSys, from.target_crs_code);
    if (source->GetSchemaState() == 0)
        to.area_of_use_code = ImportArea(from.area_of_use_code);
    to.coord_op_method_code = ImportReference(EntityType::CoordOpMethod, from.coord_op_method_code);
    to.uom_code_source_coord_diff = ImportReference(EntityType::UOM, from.uom_code_source_coord_diff);
    to.uom_code_target_coord_diff = ImportReference(EntityType::UOM, from.uom_code_target_coord_diff);
    // Stops before the values and steps, which would be built on references that could not be
    // written.
    if (failed)
        return;

    std::vector<CoordOpParmValPtr> values;
    for (const CoordOpParmValPtr& value : from.parameter_values) {
        if (!value)
            continue;
        // Values are copied rather than shared because they must carry the codes of the target's
        // operation and method, which can differ from the source's. Parameter codes are kept as
        // they are.
        auto copy = std::make_shared<CoordOpParmVal>();
        copy->parameter_code = value->parameter_code;
        copy->coord_op_code = to.coord_op_code;
        copy->coord_op_method_code = to.coord_op_method_code;
        copy->parameter_value = value->parameter_value;
        copy->param_value_file_ref = value->param_value_file_ref;
        copy->param_sign_reversal = value->param_sign_reversal;
        copy->uom_code = ImportReference(EntityType::UOM, value->uom_code);
        values.push_back(copy);
    }
    to.parameter_values = std::move(values);

    std::vector<CoordOpPtr> steps;
    for (const CoordOpPtr& step : from.steps) {
        // An operation listed among its own steps is dropped; the map would otherwise resolve it
        // to the copy, making that a step of itself.
        if (step && step->coord_op_code == from.coord_op_code)
            continue;
        const int step_code = step ? ImportReference(EntityType::CoordOp, step->coord_op_code) : 0;
        // A step that cannot be resolved leaves a null in its place, so the others keep their
        // order: three steps with the second unresolved become first, null, third.
        steps.push_back(step_code != 0 ? target->GetCoordOpDAO()->Get(step_code) : nullptr);
    }
    to.steps = std::move(steps);
    ImportUsages(OP_TABLE_NAME, from.coord_op_code);
}

void Importer::TransferFields(const CoordOpMethod& from, CoordOpMethod& to) {
    to.coord_op_method_name = from.coord_op_method_name;
    to.reverse_op = from.reverse_op;
    to.formula = from.formula;
    to.example = from.example;
    CoordOpParm_EPSG_DAO* parms = target->GetCoordOpParmDAO();
    if (!parms) {
        failed = true;
        return;
    }
    // The method's old parameter links are removed before the new list is written, so a parameter
    // the source no longer gives the method does not remain. An update of an existing method is
    // thus a full replacement.
    if (!parms->DeleteMethodUsages(to.coord_op_method_code)) {
        failed = true;
        return;
    }
    std::vector<CoordOpParmPtr> list;
    for (const CoordOpParmPtr& parm : from.parameters) {
        if (!parm)
            continue;
        auto copy = std::make_shared<CoordOpParm>();
        copy->parameter_code = parm->parameter_code;
        copy->parameter_name = parm->parameter_name;
        copy->description = parm->description;
        copy->param_sign_reversal = parm->param_sign_reversal;
        list.push_back(copy);
        // The returned code is not needed: the call only brings the parameter's default unit into
        // the target.
        ImportReference(EntityType::UOM, parm->GetDefaultUOMCode());
    }
    // The flag is tested here because a unit import inside the loop may have set it.
    if (failed || !parms->SaveMethodParameters(to.coord_op_method_code, list))
        failed = true;
}

void Importer::TransferFields(const CoordRefSys& from, CoordRefSys& to) {
    to.coord_ref_sys_name = from.coord_ref_sys_name;
    to.coord_ref_sys_kind = from.coord_ref_sys_kind;
    to.crs_scope = from.crs_scope;
    to.show_crs = from.show_crs;
    if (source->GetSchemaState() == 0)
        to.area_of_use_code = ImportArea(from.area_of_use_code);
    to.coord_sys_code = ImportReference(EntityType::CoordSys, from.coord_sys_code);
    to.datum_code = ImportReference(EntityType::Datum, from.datum_code);
    // A base or component code equal to the CRS's own is not followed, since the map would answer
    // with the copy's code and make the copy refer to itself.
    const int own = from.coord_ref_sys_code;
    if (from.IsProjected()) {
        if (from.base_crs_code != own)
            to.base_crs_code = ImportReference(EntityType::CoordRefSys, from.base_crs_code);
        // The conversion is an operation with its own row, method and parameter values, and all of
        // it is imported before the CRS is saved.
        to.projection_conv_code = ImportReference(EntityType::CoordOp, from.projection_conv_code);
    }
    if (from.IsCompound()) {
        if (from.cmpd_horizcrs_code != own)
            to.cmpd_horizcrs_code = ImportReference(EntityType::CoordRefSys, from.cmpd_horizcrs_code);
        if (from.cmpd_vertcrs_code != own)
            to.cmpd_vertcrs_code = ImportReference(EntityType::CoordRefSys, from.cmpd_vertcrs_code);
    }
    ImportUsages(CRS_TABLE_NAME, from.coord_ref_sys_code);
}

void Importer::TransferFields(const CoordSys& from, CoordSys& to) {
    to.coord_sys_name = from.coord_sys_name;
    to.coord_sys_type = from.coord_sys_type;
    to.dimension = from.dimension;
    // By the stored rows, not the resolved pointers: a system cached before its axes were written
    // holds none.
    CoordAxis_EPSG_DAO* axes = source->GetCoordAxisDAO();
    CoordAxis_EPSG_DAO* present_axes = target->GetCoordAxisDAO();
    for (int order = 1; order <= 3 && axes; ++order) {
        const CoordAxisPtr axis = axes->GetAxisByOrder(from.coord_sys_code, order);
        if (!axis)
            continue;
        // Releases renumbered the axes of some systems: the axis the target holds at that place
        // takes the source's fields, so the system never ends with two axes of one name.
        const CoordAxisPtr present =
            present_axes && to.coord_sys_code != 0 ? present_axes->GetAxisByOrder(to.coord_sys_code, order) : nullptr;
        // For example, if the source has axis 106 at order 1 and the target has 206 there, 206
        // receives the fields of 106 and the map records 106 as 206. With equal codes, or nothing
        // at that order, the axis goes the ordinary way.
        if (present && present->coord_axis_code != axis->coord_axis_code)
            ImportEntity<CoordAxis>(axis->coord_axis_code, present->coord_axis_code);
        else
            ImportReference(EntityType::CoordAxis, axis->coord_axis_code);
    }
}

void Importer::ImportEnsembleMembers(const Datum& from, Datum& to) {
    DatumEnsembleMember_EPSG_DAO* from_members = source->GetDatumEnsembleMemberDAO();
    DatumEnsembleMember_EPSG_DAO* to_members = target->GetDatumEnsembleMemberDAO();
    // An ensemble that already has members in the target is left as it is, including its ellipsoid
    // and prime meridian.
    if (!from_members || !to_members || to_members->HasMembers(to.datum_code))
        return;
    bool first = true;
    for (const DatumEnsembleMemberPtr& member : from_members->GetMembers(from.datum_code)) {
        const int member_code = ImportReference(EntityType::Datum, member->datum_code);
        if (failed)
            return;
        // The ensemble takes its ellipsoid and prime meridian from its first member's datum. Later
        // members are not consulted, even if the first gave no code.
        if (first && member_code != 0) {
            if (const DatumPtr member_datum = source->GetDatumDAO()->Get(member->datum_code)) {
                to.ellipsoid_code = ImportReference(EntityType::Ellipsoid, member_datum->ellipsoid_code);
                to.prime_meridian_code = ImportReference(EntityType::PrimeMeridian, member_datum->prime_meridian_code);
            }
        }
        first = false;
        auto copy = std::make_shared<DatumEnsembleMember>();
        copy->datum_ensemble_code = to.datum_code;
        copy->datum_code = member_code;
        copy->datum_sequence = member->datum_sequence;
        if (!to_members->Save(copy)) {
            failed = true;
            return;
        }
    }
}

void Importer::TransferFields(const Datum& from, Datum& to) {
    // Members are imported as datums of their own, which is why the ensemble needs its target code
    // by now: each member row stores it.
    if (from.IsEnsemble())
        ImportEnsembleMembers(from, to);
    to.datum_name = from.datum_name;
    to.datum_type = from.datum_type;
    to.origin_description = from.origin_description;
    to.realization_epoch = from.realization_epoch;
    to.datum_scope = from.datum_scope;
    to.conventional_rs_code = from.conventional_rs_code;
    to.publication_date = from.publication_date;
    to.frame_reference_epoch = from.frame_reference_epoch;
    to.realization_method_code = from.realization_method_code;
    if (source->GetSchemaState() == 0)
        to.area_of_use_code = ImportArea(from.area_of_use_code);
    // For an ensemble these two codes come from ImportEnsembleMembers, so its own are not copied
    // over them.
    if (!from.IsEnsemble()) {
        to.ellipsoid_code = ImportReference(EntityType::Ellipsoid, from.ellipsoid_code);
        to.prime_meridian_code = ImportReference(EntityType::PrimeMeridian, from.prime_meridian_code);
    }
    ImportUsages(DATUM_TABLE_NAME, from.datum_code);
}

void Importer::TransferFields(const Ellipsoid& from, Ellipsoid& to) {
    to.ellipsoid_name = from.ellipsoid_name;
    to.semi_major_axis = from.semi_major_axis;
    to.inv_flattening = from.inv_flattening;
    to.semi_minor_axis = from.semi_minor_axis;
    to.ellipsoid_shape = from.ellipsoid_shape;
    to.semi_major_axis_derived = from.semi_major_axis_derived;
    to.semi_minor_axis_derived = from.semi_minor_axis_derived;
    to.inv_flattening_derived = from.inv_flattening_derived;
    // The copy may be an object the target already held with another shape, so the reset follows
    // once the new axes and flattening are in place.
    to.ResetConstants();
    to.uom_code = ImportReference(EntityType::UOM, from.uom_code);
}

void Importer::TransferFields(const Extent& from, Extent& to) {
    to.extent_name = from.extent_name;
    to.extent_description = from.extent_description;
    to.bbox_south_bound_lat = from.bbox_south_bound_lat;
    to.bbox_west_bound_lon = from.bbox_west_bound_lon;
    to.bbox_north_bound_lat = from.bbox_north_bound_lat;
    to.bbox_east_bound_lon = from.bbox_east_bound_lon;
    to.iso_a2_code = from.iso_a2_code;
    to.iso_a3_code = from.iso_a3_code;
    to.iso_n_code = from.iso_n_code;
    to.vertical_extent_min = from.vertical_extent_min;
    to.vertical_extent_max = from.vertical_extent_max;
    to.vertical_extent_crs_code = from.vertical_extent_crs_code;
    to.temporal_extent_begin = from.temporal_extent_begin;
    to.temporal_extent_end = from.temporal_extent_end;
}

void Importer::TransferFields(const PrimeMeridian& from, PrimeMeridian& to) {
    to.prime_meridian_name = from.prime_meridian_name;
    to.greenwich_longitude = from.greenwich_longitude;
    // The longitude is copied without conversion, so it keeps its meaning only together with this
    // unit.
    to.uom_code = ImportReference(EntityType::UOM, from.uom_code);
}

void Importer::TransferFields(const Scope& from, Scope& to) { to.scope = from.scope; }

void Importer::TransferFields(const UOM& from, UOM& to) {
    to.unit_of_meas_name = from.unit_of_meas_name;
    to.unit_of_meas_type = from.unit_of_meas_type;
    to.factor_b = from.factor_b;
    to.factor_c = from.factor_c;
    // A base unit must point to itself, so it takes the copy's own code: a base unit 5 added as 12
    // gets target 12, not 5. Another unit brings its target along, as the factors are relative to
    // it.
    to.target_uom_code = from.IsBaseUnit() ? to.uom_code : ImportReference(EntityType::UOM, from.target_uom_code);
}

void Importer::TransferFields(const Usage& from, Usage& to) {
    to.object_table_name = from.object_table_name;
    // While ImportUsages is running, the object is the row being copied and its target code is
    // already known.
    if (from.object_table_name == usage_table && usage_object_code != 0) {
        to.object_code = usage_object_code;
    } else if (const EntityType type = ObjectTableType(from.object_table_name); type != EntityType::UOM) {
        // A usage imported on its own brings its object with it, so the reference holds in the
        // target.
        to.object_code = ImportReference(type, from.object_code);
    } else {
        // Objects of other tables are not copied, and the code is stored unchanged.
        to.object_code = from.object_code;
    }
    to.extent_code = ImportReference(EntityType::Extent, from.extent_code);
    to.scope_code = ImportReference(EntityType::Scope, from.scope_code);
}

}  // namespace Domain::EPSG
