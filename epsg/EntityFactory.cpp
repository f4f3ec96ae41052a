/*
 * Turns plain field values into entities, either in memory only or saved at once. Each Create
 * method builds through the matching Make method and passes the result to Store, which hands it to
 * the EntityStore and casts back what that returns. NewEntity stands apart: it picks the class for
 * an entity type and leaves the fields to the caller. Only the Create methods need a store.
 */
#include "epsg/EntityFactory.h"

#include "epsg/AreaEntities.h"
#include "epsg/CoordOpEntities.h"
#include "epsg/CoordRefSys.h"
#include "epsg/DatumEntities.h"

namespace Domain::EPSG {

EntityPtr NewEntity(EntityType type) {
    // Without a default label, a compiler can warn about an enumerator that has no case. An
    // integer cast from outside the enumeration matches nothing and reaches the null below.
    switch (type) {
    case EntityType::Area: return std::make_shared<Area>();
    case EntityType::CoordAxis: return std::make_shared<CoordAxis>();
    case EntityType::CoordAxisName: return std::make_shared<CoordAxisName>();
    case EntityType::CoordOp: return std::make_shared<CoordOp>();
    case EntityType::CoordOpMethod: return std::make_shared<CoordOpMethod>();
    case EntityType::CoordOpParm: return std::make_shared<CoordOpParm>();
    case EntityType::CoordOpParmVal: return std::make_shared<CoordOpParmVal>();
    case EntityType::CoordRefSys: return std::make_shared<CoordRefSys>();
    case EntityType::CoordSys: return std::make_shared<CoordSys>();
    case EntityType::Datum: return std::make_shared<Datum>();
    case EntityType::DatumEnsembleMember: return std::make_shared<DatumEnsembleMember>();
    case EntityType::Ellipsoid: return std::make_shared<Ellipsoid>();
    case EntityType::Extent: return std::make_shared<Extent>();
    case EntityType::PrimeMeridian: return std::make_shared<PrimeMeridian>();
    case EntityType::Scope: return std::make_shared<Scope>();
    case EntityType::UOM: return std::make_shared<UOM>();
    case EntityType::Usage: return std::make_shared<Usage>();
    }
    return nullptr;
}

// Takes no metadata, unlike the other Make methods: the axis keeps what its constructor left
// there. A caller that wants other values builds with this method and calls SetMetaData before
// storing.
CoordAxisPtr EPSG_EntityFactory::MakeCoordAxis(int code, int coord_sys_code, int axis_name_code,
                                               const std::string& orientation, const std::string& abbreviation,
                                               int uom_code, int order) {
    auto axis = std::make_shared<CoordAxis>();
    axis->SetCode(code);
    axis->coord_sys_code = coord_sys_code;
    axis->coord_axis_name_code = axis_name_code;
    axis->coord_axis_orientation = orientation;
    axis->coord_axis_abbreviation = abbreviation;
    axis->coord_axis_order = order;
    // The seed data's "degree (supplier to define representation)" is stored as the plain degree.
    axis->uom_code = uom_code == 9122 ? 9102 : uom_code;
    return axis;
}

// type_index is a position in the vocabulary of CoordSysTypeName, for example 3 for "ellipsoidal".
// It is stored unchecked, as is the dimension.
CoordSysPtr EPSG_EntityFactory::MakeCoordSys(int code, const std::string& name, int type_index, int dimension,
                                             EntityMetaData meta_data) {
    auto cs = std::make_shared<CoordSys>();
    cs->SetCode(code);
    cs->coord_sys_name = name;
    cs->coord_sys_type = type_index;
    cs->dimension = dimension;
    SetMetaData(cs.get(), std::move(meta_data));
    return cs;
}

// type_index is a position in the vocabulary of UOMTypeName: 0 is "length", 1 is "angle". The
// target unit is set by code alone; no pointer to it is looked up here.
UOMPtr EPSG_EntityFactory::MakeUOM(int code, const std::string& name, int type_index, int target_uom_code,
                                   double factor_b, double factor_c, EntityMetaData meta_data) {
    auto uom = std::make_shared<UOM>();
    uom->SetCode(code);
    uom->unit_of_meas_name = name;
    uom->unit_of_meas_type = type_index;
    uom->target_uom_code = target_uom_code;
    uom->factor_b = factor_b;
    uom->factor_c = factor_c;
    SetMetaData(uom.get(), std::move(meta_data));
    return uom;
}

// Replaces the whole record, integrity status and errors included; nothing of the former metadata
// is merged in. A null entity is ignored.
void EPSG_EntityFactory::SetMetaData(Entity* entity, EntityMetaData meta_data) {
    if (entity) entity->meta_data = std::move(meta_data);
}

// Callers get the entity that Add returns, which need not be the object passed in. The result is
// null without a store, when Add returns null, or when it returns an entity of another class; an
// exception from Add passes through.
template <typename T>
std::shared_ptr<T> EPSG_EntityFactory::Store(std::shared_ptr<T> entity) {
    if (!store) return nullptr;
    return std::dynamic_pointer_cast<T>(store->Add(std::move(entity)));
}

CoordAxisPtr EPSG_EntityFactory::CreateCoordAxis(int code, int coord_sys_code, int axis_name_code,
                                                 const std::string& orientation, const std::string& abbreviation,
                                                 int uom_code, int order) {
    return Store(MakeCoordAxis(code, coord_sys_code, axis_name_code, orientation, abbreviation, uom_code, order));
}

CoordSysPtr EPSG_EntityFactory::CreateCoordSys(int code, const std::string& name, int type_index, int dimension,
                                               EntityMetaData meta_data) {
    return Store(MakeCoordSys(code, name, type_index, dimension, std::move(meta_data)));
}

UOMPtr EPSG_EntityFactory::CreateUOM(int code, const std::string& name, int type_index, int target_uom_code,
                                     double factor_b, double factor_c, EntityMetaData meta_data) {
    return Store(MakeUOM(code, name, type_index, target_uom_code, factor_b, factor_c, std::move(meta_data)));
}

}  // namespace Domain::EPSG
