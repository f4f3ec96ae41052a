/*
 * Turns stored rows into linked entity objects: given a code, it reads the row, copies its columns
 * and follows the codes in it to further entities. The Load template holds the common path, and
 * the functions around it supply the table, the key column, a fill step that copies columns and a
 * resolve step that follows references. They share one cache, so two references to the same code
 * end in the same object. Unreadable dates and reference cycles are collected in errors while
 * loading goes on, and a reference that cannot be loaded becomes null.
 */
#include "epsg/db/EntityLoader.h"

#include <algorithm>

#include "epsg/projections/EPSGNumbers.h"

namespace Domain::EPSG {

// A missing column and an empty one both give empty text; callers that must tell them apart ask
// Has first.
std::string EntityRow::Text(const std::string& column) const {
    const auto it = values.find(column);
    return it == values.end() ? std::string() : it->second;
}

int EntityRow::Int(const std::string& column) const {
    // Goes through double and checks the range before the cast, because casting a double that does
    // not fit an int is undefined. 4326.7 becomes 4326, while 3000000000 becomes 0, which Load
    // treats as no reference.
    const double v = TextToDouble(Text(column), 0.0);
    return (v >= -2147483648.0 && v <= 2147483647.0) ? static_cast<int>(v) : 0;
}

double EntityRow::Real(const std::string& column) const {
    return TextToDouble(Text(column), 0.0);
}

// Gives the entity of one code, from the cache or built from its first row. fill must run before
// resolve, which works from the codes that fill has stored. Null means code 0, no row, or a
// reference cycle.
template <typename T, typename Fill, typename Resolve>
std::shared_ptr<T> EntityLoader::Load(EntityType type, int code, const char* table, const char* key_column,
                                      Fill fill, Resolve resolve) {
    if (code == 0) return nullptr;
    // The type is part of the key because entities of different types may share a number.
    const Key key{static_cast<int>(type), code};
    if (const auto it = cache.find(key); it != cache.end()) return std::dynamic_pointer_cast<T>(it->second);
    // An entity enters the cache only after its references are resolved, so meeting its key here
    // means it is still being built further up the call chain. Example: CRS 5000 with
    // base_crs_code 5000 starts resolving, asks for 5000 again and gets null as its base, and the
    // message is noted on CRS 5000 itself.
    if (resolving.count(key)) {
        const std::string message = "reference cycle: " + EntityTypeLongName(key.first) + " " +
                                    std::to_string(code) + " refers back to itself";
        errors.push_back(std::string(table) + " " + std::to_string(code) + ": " + message);
        if (referrer) referrer->AddIntegrityError(message);
        return nullptr;
    }
    const std::vector<EntityRow> rows = source.ReadRows(table, key_column, code, "");
    // Nothing is cached for a missing row, so the next request for this code reads the table
    // again.
    if (rows.empty()) return nullptr;
    auto entity = std::make_shared<T>();
    fill(*entity, rows.front());
    ReadMetaData(*entity, rows.front(), table);
    resolving.insert(key);
    // Nested loads put their own entity here and restore the outer one afterwards, so a cycle is
    // noted on the entity whose resolve step is running.
    Entity* outer = std::exchange(referrer, entity.get());
    resolve(*entity);
    referrer = outer;
    resolving.erase(key);
    cache[key] = entity;
    return entity;
}

void EntityLoader::ReadMetaData(Entity& entity, const EntityRow& row, const char* table) {
    EntityMetaData& m = entity.meta_data;
    m.remarks = row.Text("remarks");
    m.information_source = row.Text("information_source");
    // Without this column the entity keeps its default data source, whereas the other texts become
    // empty.
    if (row.Has("data_source")) m.data_source = row.Text("data_source");
    m.change_id = row.Text("change_id");
    m.deprecated = row.Bool("deprecated");
    // A table without the column is no error: the date keeps its default.
    if (!row.Has("revision_date")) return;
    try {
        m.revision_date = ParseRevisionDate(row.Text("revision_date"));
    } catch (const RevisionDateError& e) {
        // An unreadable date costs just the date: the entity is kept with 0 and the problem is
        // listed.
        m.revision_date = 0;
        errors.push_back(std::string(table) + " " + entity.GetCodeText() + ": revision date " + e.what());
    }
}

void EntityLoader::ResolveUsage(const char* table, int code, ExtentPtr& extent, ScopePtr& scope) {
    // Object codes can repeat between tables, so the rows of one code are filtered by table name.
    // The first match in usage_code order is used and later ones are ignored. Without a match,
    // extent and scope stay as they were.
    for (const EntityRow& row : source.ReadRows("epsg_usage", "object_code", code, "usage_code")) {
        if (row.Text("object_table_name") != table) continue;
        extent = LoadExtent(row.Int("extent_code"));
        scope = LoadScope(row.Int("scope_code"));
        return;
    }
}

UOMPtr EntityLoader::LoadUOM(int code) {
    return Load<UOM>(
        EntityType::UOM, code, "epsg_unitofmeasure", "uom_code",
        [](UOM& u, const EntityRow& r) {
            u.uom_code = r.Int("uom_code");
            u.unit_of_meas_name = r.Text("unit_of_meas_name");
            // The column holds words and the entity an index, so the text is translated on
            // reading. Datum, coordinate system, CRS and operation types are treated the same way.
            u.unit_of_meas_type = UOMTypeIndex(r.Text("unit_of_meas_type"));
            u.target_uom_code = r.Int("target_uom_code");
            u.factor_b = r.Real("factor_b");
            u.factor_c = r.Real("factor_c");
        },
        [this](UOM& u) {
            // A base unit may name itself as its target. Following that code would be reported as
            // a reference cycle.
            if (u.IsBaseUnit()) return;
            u.target_uom = LoadUOM(u.target_uom_code);
        });
}

EllipsoidPtr EntityLoader::LoadEllipsoid(int code) {
    return Load<Ellipsoid>(
        EntityType::Ellipsoid, code, "epsg_ellipsoid", "ellipsoid_code",
        [](Ellipsoid& e, const EntityRow& r) {
            e.ellipsoid_code = r.Int("ellipsoid_code");
            e.ellipsoid_name = r.Text("ellipsoid_name");
            e.semi_major_axis = r.Real("semi_major_axis");
            e.uom_code = r.Int("uom_code");
            e.inv_flattening = r.Real("inv_flattening");
            e.semi_minor_axis = r.Real("semi_minor_axis");
            e.ellipsoid_shape = r.Bool("ellipsoid_shape");
        },
        [this](Ellipsoid& e) { e.uom = LoadUOM(e.uom_code); });
}

PrimeMeridianPtr EntityLoader::LoadPrimeMeridian(int code) {
    return Load<PrimeMeridian>(
        EntityType::PrimeMeridian, code, "epsg_primemeridian", "prime_meridian_code",
        [](PrimeMeridian& p, const EntityRow& r) {
            p.prime_meridian_code = r.Int("prime_meridian_code");
            p.prime_meridian_name = r.Text("prime_meridian_name");
            p.greenwich_longitude = r.Real("greenwich_longitude");
            p.uom_code = r.Int("uom_code");
        },
        [this](PrimeMeridian& p) { p.uom = LoadUOM(p.uom_code); });
}

// Gives an ensemble the ellipsoid, prime meridian, origin and epochs of its first member by
// datum_sequence, replacing its own. If ensemble 6326 has datum 1152 as first member, as
// EnsureWGS84CRS stores them in an empty database, its codes become 7030 and 8901. With no member,
// or a first one that does not load, the ensemble keeps its values.
void EntityLoader::CopyFromFirstMember(Datum& d) {
    const std::vector<EntityRow> members =
        source.ReadRows("epsg_datumensemblemember", "datum_ensemble_code", d.datum_code, "datum_sequence");
    if (members.empty()) return;
    const DatumPtr first = LoadDatum(members.front().Int("datum_code"));
    if (!first) return;
    d.ellipsoid_code = first->ellipsoid_code;
    d.prime_meridian_code = first->prime_meridian_code;
    d.origin_description = first->origin_description;
    d.SetEpochText(first->GetEpochText(false));
    d.frame_reference_epoch = first->frame_reference_epoch;
}

DatumPtr EntityLoader::LoadDatum(int code) {
    return Load<Datum>(
        EntityType::Datum, code, "epsg_datum", "datum_code",
        [](Datum& d, const EntityRow& r) {
            d.datum_code = r.Int("datum_code");
            d.datum_name = r.Text("datum_name");
            d.datum_type = DatumTypeIndex(r.Text("datum_type"));
            d.origin_description = r.Text("origin_description");
            d.realization_epoch = r.Text("realization_epoch");
            d.ellipsoid_code = r.Int("ellipsoid_code");
            d.prime_meridian_code = r.Int("prime_meridian_code");
            d.area_of_use_code = r.Int("area_of_use_code");
            d.datum_scope = r.Text("datum_scope");
            d.conventional_rs_code = r.Int("conventional_rs_code");
            d.publication_date = r.Text("publication_date");
            d.frame_reference_epoch = r.Real("frame_reference_epoch");
            d.realization_method_code = r.Int("realization_method_code");
            d.anchor_epoch = r.Real("anchor_epoch");
        },
        [this](Datum& d) {
            // Must come before the two loads below, which use the codes it copies.
            if (d.IsEnsemble()) CopyFromFirstMember(d);
            d.ellipsoid = LoadEllipsoid(d.ellipsoid_code);
            d.prime_meridian = LoadPrimeMeridian(d.prime_meridian_code);
            // Looked up by the datum's own code, so an ensemble does not take over the extent and
            // scope of its member.
            ResolveUsage("epsg_datum", d.datum_code, d.extent, d.scope);
        });
}

ExtentPtr EntityLoader::LoadExtent(int code) {
    return Load<Extent>(
        EntityType::Extent, code, "epsg_extent", "extent_code",
        [](Extent& e, const EntityRow& r) {
            e.extent_code = r.Int("extent_code");
            e.extent_name = r.Text("extent_name");
            e.extent_description = r.Text("extent_description");
            e.bbox_south_bound_lat = r.Real("bbox_south_bound_lat");
            e.bbox_west_bound_lon = r.Real("bbox_west_bound_lon");
            e.bbox_north_bound_lat = r.Real("bbox_north_bound_lat");
            e.bbox_east_bound_lon = r.Real("bbox_east_bound_lon");
            e.area_polygon_file_ref = r.Text("area_polygon_file_ref");
            e.iso_a2_code = r.Text("iso_a2_code");
            e.iso_a3_code = r.Text("iso_a3_code");
            e.iso_n_code = r.Text("iso_n_code");
            e.vertical_extent_min = r.Real("vertical_extent_min");
            e.vertical_extent_max = r.Real("vertical_extent_max");
            // Stays a code and is not followed. A CRS loads its extent while resolving, so a link
            // from here back to that CRS would be a cycle.
            e.vertical_extent_crs_code = r.Int("vertical_extent_crs_code");
            e.temporal_extent_begin = r.Text("temporal_extent_begin");
            e.temporal_extent_end = r.Text("temporal_extent_end");
        },
        [](Extent&) {});
}

ScopePtr EntityLoader::LoadScope(int code) {
    return Load<Scope>(
        EntityType::Scope, code, "epsg_scope", "scope_code",
        [](Scope& s, const EntityRow& r) {
            s.scope_code = r.Int("scope_code");
            s.scope = r.Text("scope");
        },
        [](Scope&) {});
}

CoordAxisNamePtr EntityLoader::LoadCoordAxisName(int code) {
    return Load<CoordAxisName>(
        EntityType::CoordAxisName, code, "epsg_coordinateaxisname", "coord_axis_name_code",
        [](CoordAxisName& n, const EntityRow& r) {
            n.coord_axis_name_code = r.Int("coord_axis_name_code");
            n.coord_axis_name = r.Text("coord_axis_name");
            n.description = r.Text("description");
        },
        [](CoordAxisName&) {});
}

void EntityLoader::ResolveAxes(CoordSys& cs) {
    // These rows serve to find the axis codes. Load then reads each axis by its own code, so axes
    // are cached and get their metadata like other entities.
    for (const EntityRow& r : source.ReadRows("epsg_coordinateaxis", "coord_sys_code", cs.coord_sys_code,
                                              "coord_axis_order")) {
        const CoordAxisPtr axis = Load<CoordAxis>(
            EntityType::CoordAxis, r.Int("coord_axis_code"), "epsg_coordinateaxis", "coord_axis_code",
            [](CoordAxis& a, const EntityRow& row) {
                a.coord_axis_code = row.Int("coord_axis_code");
                // The axis keeps the code of its system but no pointer to it, as the system is
                // still being resolved at this point.
                a.coord_sys_code = row.Int("coord_sys_code");
                a.coord_axis_name_code = row.Int("coord_axis_name_code");
                a.coord_axis_orientation = row.Text("coord_axis_orientation");
                a.coord_axis_abbreviation = row.Text("coord_axis_abbreviation");
                a.uom_code = row.Int("uom_code");
                a.coord_axis_order = row.Int("coord_axis_order");
            },
            [this](CoordAxis& a) {
                a.axis_name = LoadCoordAxisName(a.coord_axis_name_code);
                a.uom = LoadUOM(a.uom_code);
            });
        if (!axis) continue;
        // The slot comes from coord_axis_order, not from the position of the row. In a system of
        // dimension 2 an axis of order 3 is dropped, and of two axes with the same order the later
        // row stays.
        const int order = axis->coord_axis_order;
        if (order == 1 && cs.dimension >= 1) cs.axis1 = axis;
        if (order == 2 && cs.dimension >= 2) cs.axis2 = axis;
        if (order == 3 && cs.dimension >= 3) cs.axis3 = axis;
    }
}

CoordSysPtr EntityLoader::LoadCoordSys(int code) {
    return Load<CoordSys>(
        EntityType::CoordSys, code, "epsg_coordinatesystem", "coord_sys_code",
        [](CoordSys& c, const EntityRow& r) {
            c.coord_sys_code = r.Int("coord_sys_code");
            c.coord_sys_name = r.Text("coord_sys_name");
            c.coord_sys_type = CoordSysTypeIndex(r.Text("coord_sys_type"));
            c.dimension = r.Int("dimension");
        },
        [this](CoordSys& c) {
            ResolveAxes(c);
        });
}

CoordRefSysPtr EntityLoader::LoadCoordRefSys(int code) {
    return Load<CoordRefSys>(
        EntityType::CoordRefSys, code, "epsg_coordinatereferencesystem", "coord_ref_sys_code",
        [](CoordRefSys& c, const EntityRow& r) {
            c.coord_ref_sys_code = r.Int("coord_ref_sys_code");
            c.coord_ref_sys_name = r.Text("coord_ref_sys_name");
            c.area_of_use_code = r.Int("area_of_use_code");
            c.coord_ref_sys_kind = CRSKindIndex(r.Text("coord_ref_sys_kind"));
            c.coord_sys_code = r.Int("coord_sys_code");
            c.datum_code = r.Int("datum_code");
            c.base_crs_code = r.Int("base_crs_code");
            c.projection_conv_code = r.Int("projection_conv_code");
            c.cmpd_horizcrs_code = r.Int("cmpd_horizcrs_code");
            c.cmpd_vertcrs_code = r.Int("cmpd_vertcrs_code");
            c.crs_scope = r.Text("crs_scope");
            // A table without this column hides nothing: absent means shown. show_operation
            // follows the same rule.
            c.show_crs = !r.Has("show_crs") || r.Bool("show_crs");
        },
        [this](CoordRefSys& c) {
            ResolveUsage("epsg_coordinatereferencesystem", c.coord_ref_sys_code, c.extent, c.scope);
            c.coord_sys = LoadCoordSys(c.coord_sys_code);
            c.datum = LoadDatum(c.datum_code);
            // The same calls serve every kind of CRS, because a code of 0 gives a null pointer. A
            // compound CRS without a base code, for example, simply ends up with no base.
            c.base_crs = LoadCoordRefSys(c.base_crs_code);
            // This CRS is still being resolved, so a conversion that is not yet cached and names
            // it as source or target gets null for that link and a cycle message.
            c.projection_conv = LoadCoordOp(c.projection_conv_code);
            c.cmpd_horizcrs = LoadCoordRefSys(c.cmpd_horizcrs_code);
            c.cmpd_vertcrs = LoadCoordRefSys(c.cmpd_vertcrs_code);
        });
}

CoordOpParmPtr EntityLoader::LoadCoordOpParm(int code) {
    return Load<CoordOpParm>(
        EntityType::CoordOpParm, code, "epsg_coordoperationparam", "parameter_code",
        [](CoordOpParm& p, const EntityRow& r) {
            p.parameter_code = r.Int("parameter_code");
            p.parameter_name = r.Text("parameter_name");
            p.description = r.Text("description");
        },
        [](CoordOpParm&) {});
}

CoordOpMethodPtr EntityLoader::LoadCoordOpMethod(int code) {
    return Load<CoordOpMethod>(
        EntityType::CoordOpMethod, code, "epsg_coordoperationmethod", "coord_op_method_code",
        [](CoordOpMethod& m, const EntityRow& r) {
            m.coord_op_method_code = r.Int("coord_op_method_code");
            m.coord_op_method_name = r.Text("coord_op_method_name");
            m.reverse_op = r.Bool("reverse_op");
            m.formula = r.Text("formula");
            m.example = r.Text("example");
        },
        [this](CoordOpMethod& m) {
            // The usage rows tie a method to its parameters, and sort_order sets the order that
            // ResolveParameterValues follows later. A parameter that does not load is left out.
            for (const EntityRow& u : source.ReadRows("epsg_coordoperationparamusage", "coord_op_method_code",
                                                      m.coord_op_method_code, "sort_order")) {
                const CoordOpParmPtr parm = LoadCoordOpParm(u.Int("parameter_code"));
                if (!parm) continue;
                parm->param_sign_reversal = u.Text("param_sign_reversal") == "Yes";
                m.parameters.push_back(parm);
            }
        });
}

// Reads the values of an operation and arranges them after its method, which must be loaded
// already. Example: values 8801, 8802 and 8805 arrive in code order; a method that lists 8802 and
// then 8801 turns them into 8802, 8801, 8805.
void EntityLoader::ResolveParameterValues(CoordOp& op) {
    std::vector<CoordOpParmValPtr> values;
    for (const EntityRow& r : source.ReadRows("epsg_coordoperationparamvalue", "coord_op_code", op.coord_op_code,
                                              "parameter_code")) {
        // A value is named by operation and parameter together and has no single code for the
        // cache key, so it is built directly instead of through Load.
        auto v = std::make_shared<CoordOpParmVal>();
        v->coord_op_code = r.Int("coord_op_code");
        v->coord_op_method_code = r.Int("coord_op_method_code");
        v->parameter_code = r.Int("parameter_code");
        v->parameter_value = r.Real("parameter_value");
        v->param_value_file_ref = r.Text("param_value_file_ref");
        v->uom_code = r.Int("uom_code");
        v->uom = LoadUOM(v->uom_code);
        values.push_back(v);
    }
    // In the order of the method's parameters; values the method does not list go last.
    if (op.method) {
        for (const CoordOpParmPtr& parm : op.method->parameters) {
            // The null test passes over values that an earlier parameter has already taken.
            const auto it = std::find_if(values.begin(), values.end(), [&](const CoordOpParmValPtr& v) {
                return v && v->parameter_code == parm->parameter_code;
            });
            // A parameter without a stored value gets no entry, so positions in parameter_values
            // need not match those in the method's list.
            if (it == values.end()) continue;
            (*it)->param_sign_reversal = parm->param_sign_reversal;
            op.parameter_values.push_back(*it);
            // Empties the slot, so the last loop appends just what no parameter has claimed and no
            // value appears twice.
            it->reset();
        }
    }
    for (const CoordOpParmValPtr& v : values)
        if (v) op.parameter_values.push_back(v);
}

void EntityLoader::ResolveSteps(CoordOp& op) {
    // Steps come in the order of op_path_step, and an operation without path rows keeps an empty
    // list. A step that does not load is left out, so the list can be shorter than the stored
    // path. A path that leads back to this operation ends as a reference cycle.
    for (const EntityRow& r : source.ReadRows("epsg_coordoperationpath", "concat_operation_code", op.coord_op_code,
                                              "op_path_step"))
        if (const CoordOpPtr step = LoadCoordOp(r.Int("single_operation_code"))) op.steps.push_back(step);
}

CoordOpPtr EntityLoader::LoadCoordOp(int code) {
    return Load<CoordOp>(
        EntityType::CoordOp, code, "epsg_coordoperation", "coord_op_code",
        [](CoordOp& o, const EntityRow& r) {
            o.coord_op_code = r.Int("coord_op_code");
            o.coord_op_name = r.Text("coord_op_name");
            o.coord_op_type = CoordOpTypeIndex(r.Text("coord_op_type"));
            o.source_crs_code = r.Int("source_crs_code");
            o.target_crs_code = r.Int("target_crs_code");
            o.coord_tfm_version = r.Text("coord_tfm_version");
            o.coord_op_variant = r.Int("coord_op_variant");
            o.area_of_use_code = r.Int("area_of_use_code");
            o.coord_op_scope = r.Text("coord_op_scope");
            o.coord_op_accuracy = r.Real("coord_op_accuracy");
            o.coord_op_method_code = r.Int("coord_op_method_code");
            o.uom_code_source_coord_diff = r.Int("uom_code_source_coord_diff");
            o.uom_code_target_coord_diff = r.Int("uom_code_target_coord_diff");
            o.show_operation = !r.Has("show_operation") || r.Bool("show_operation");
        },
        [this](CoordOp& o) {
            // A CRS loaded here may in turn load its projection conversion. If that is this same
            // operation, the CRS gets null for it and the cycle message.
            o.source_crs = LoadCoordRefSys(o.source_crs_code);
            o.target_crs = LoadCoordRefSys(o.target_crs_code);
            ResolveUsage("epsg_coordoperation", o.coord_op_code, o.extent, o.scope);
            o.method = LoadCoordOpMethod(o.coord_op_method_code);
            o.uom_source_coord_diff = LoadUOM(o.uom_code_source_coord_diff);
            o.uom_target_coord_diff = LoadUOM(o.uom_code_target_coord_diff);
            ResolveSteps(o);
            // Runs after the method is loaded, because the values take their order from it.
            // Without a method they stay in the order of their parameter codes.
            ResolveParameterValues(o);
        });
}

}  // namespace Domain::EPSG
